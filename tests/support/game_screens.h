#ifndef TESTS_SUPPORT_GAME_SCREENS_H
#define TESTS_SUPPORT_GAME_SCREENS_H
/*
 * The game's screens, each put up in the running game by one function:
 * the list that the random player and the frame-time bench go through.
 *
 * The game runs as it does for a player (GameMain on any platform, every
 * singleton of the start-up in place); a screen's open function runs
 * between two frames, on the main thread, once the game has reached its
 * game window. Most screens are reached as the game reaches them (the menu
 * and what its buttons open); a dialog that no screen opens in this build
 * gets the screen host as its owner, a widget of the main window that
 * passes it keys, pointer moves and updates and deletes it when it reports
 * its close.
 *
 * Adding a screen: one entry in GameScreens() (game_screens.cpp) with a
 * function that puts it up (and, where the host cannot tell, one that says
 * whether it is still up). The screens of the campaign's stages (match-3
 * board, solitaire, mahjong, hidden object, find the difference) are in
 * the list already and join it by themselves once the build plugs their
 * start into the director (shell/screens.cpp).
 */
#include <memory>
#include <string>
#include <vector>

#include "gui/message.h"
#include "gui/widget.h"

class CLoadingScreenWidget;

class ScreenHost : public CWidget, public CMessage {
public:
    ScreenHost();
    // Leaves the main window; the open dialog is deleted.
    ~ScreenHost() override;

    // Puts the host into the current main window, unless it is there.
    void Attach();
    // Takes the dialog (after its Show or Open named this host as its
    // owner); an open one is deleted first.
    void Own(std::unique_ptr<CMessage> dialog);
    CMessage* Dialog() const { return m_dialog.get(); }
    // Deletes the open dialog, if any.
    void CloseDialog();

    // What the screen's open function expects to stay up: the application
    // state it set, and the dialog it opened (see Up).
    void Expect(int appState, bool dialog);
    // True while the application is still in the expected state and the
    // expected dialog is still open.
    bool Up() const;

    void OnKeyDown(int key, int chr) override;
    void OnMouseMove(double x, double y) override;
    void Update(float dt, bool active) override;
    void Render() override {}
    // A report with a null sender is a dialog's close: the dialog goes.
    void OnMessage(int code, CPicturesSet* sender) override;

    int closeReports = 0;

private:
    std::unique_ptr<CMessage> m_dialog;
    int m_state = -1;
    bool m_expectDialog = false;
};

struct GameScreen {
    const char* name;
    // Puts the screen up (the game is at its game window, or at a screen
    // opened before); false when it cannot be.
    bool (*open)(ScreenHost& host);
    // True while it is up; null: what open told the host (ScreenHost::Up).
    bool (*up)(const ScreenHost& host) = nullptr;
};

// True while the screen is up.
bool GameScreenUp(const GameScreen& screen, const ScreenHost& host);

const std::vector<GameScreen>& GameScreens();
// The entry of that name, or null.
const GameScreen* FindGameScreen(const std::string& name);

// The loading screen's widget while it is the main window's, else null.
CLoadingScreenWidget* LoadingScreenWidget();

// The application's state (APP_STATE_*), or -1 without an application.
int AppState();

#endif
