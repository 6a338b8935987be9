#ifndef SHELL_MAIN_MENU_H
#define SHELL_MAIN_MENU_H
/*
 * The main menu ("dialogs\logomenu.xml") and the campaign director.
 *
 * The menu answers its buttons (1 play, 2 options, 3 exit, 4 help, 5 the
 * player list), owns at most one running screen or dialogue and every
 * dialog it opens, and passes input, updates and drawing on to them (the
 * forwarding table is in shell/screens.h). Its layout slides out while a
 * screen runs and after 15 s without mouse activity; while idle it plays an
 * ambient sound every 15 s, never the same twice in a row.
 *
 * The director (director.cpp) starts the screen of the active profile's
 * current stage, the intro dialogue while the profile's intro is pending,
 * and decides what follows each screen's end: the next stage at once, a
 * question or offer, the town's build-up, or the menu.
 *
 * g_mainMenu is the live menu. Main thread only.
 */
#include <array>
#include <memory>

#include "dialogs/personage.h"
#include "gui/message.h"
#include "shell/screens.h"

class CChangeName;
class CHelp;
class CHint;
class COptions;
class CPicturesSet;
class CSoundSample;

// Codes the menu sends its owner.
enum {
    MENU_PLAYER_CHANGED = 1, // the player list chose another player: rebuild everything
};

class CMainMenu : public CMessage, public CPersonageHost {
public:
    CMainMenu();
    // Deletes everything it owns.
    ~CMainMenu() override;

    // Opens the menu for the active profile; owner is the game widget.
    void Start(CMessage* owner);
    // The stage of the active profile (director.cpp).
    void StartNextStage();
    // A screen, a dialogue or one of the campaign's dialogs is open, or the
    // town is building. The player list, the exit question and the notices
    // do not count.
    bool IsScreenActive() const;
    // The running screen fills the whole screen with its own pictures
    // (CRunningScreen::CoversScreen).
    bool CoversScreen() const;
    // dt in seconds.
    void Update(double dt);
    // The board of a running match-3 level and the tiles of a mahjong game.
    void Render();
    // Window-relative positions.
    void OnMouseDown(double x, double y);
    void OnMouseUp(double x, double y);
    void OnMouseMove(double x, double y);
    void OnDoubleClick(double x, double y);
    void OnKeyDown(int key, int character);
    void OnMessage(int code, CPicturesSet* sender) override;
    CMessage* AdoptPersonage(std::unique_ptr<CPersonage> personage) override;

    // The town the director hands build-ups to; null without one. Set by the
    // game widget, which owns it.
    CCity* city = nullptr;

    std::unique_ptr<CChangeName> changeName;
    std::unique_ptr<CPicturesSet> tryMoreGames;
    std::unique_ptr<CPicturesSet> moreChallenge;
    std::unique_ptr<CHelp> help;
    std::unique_ptr<CPicturesSet> layout;
    std::unique_ptr<CPicturesSet> noAudio;
    std::unique_ptr<CPicturesSet> exitConfirm;
    std::unique_ptr<COptions> options;
    std::unique_ptr<CPicturesSet> skipSolitaires;
    std::unique_ptr<CPicturesSet> skipMahjongs;
    std::unique_ptr<CPersonage> personage;
    // The running screen of each kind (at most one runs).
    std::array<std::unique_ptr<CRunningScreen>, SCREEN_KINDS> screens;
    std::unique_ptr<CHint> hint;
    // "dialogs\stage_not_ready.xml": the stage's kind has no screen yet.
    std::unique_ptr<CPicturesSet> notReady;
    double idleTime = 0; // seconds since the last mouse activity
    bool hidden = false; // the layout is slid out
    CMessage* owner = nullptr;
    // "mouse_click.ogg", "coin_taken.ogg", "ambient1.ogg" .. "ambient3.ogg".
    std::array<CSoundSample*, 5> samples {};
    int lastAmbient = 0;
    double ambientTime = 0;

private:
    void ShowLayout();
    void ApplyActivity();
    bool HandleLayoutMessage(int code);
    bool HandleDialogMessage(int code, CPicturesSet* sender);
    void HandleScreenEnd(int kind);
    void HandlePersonageEnd();
    bool StartKind(int kind, int number);
    void HandleCampaignDialog(int code, CPicturesSet* sender);
    // One of the campaign's two-answer dialogs: 1 and 2 fade it out (2 is
    // remembered in its result), its closing deletes it; false when sender is
    // not that dialog.
    bool HandleTwoAnswers(std::unique_ptr<CPicturesSet>& dialog, int code, CPicturesSet* sender,
                          void (*answered)(CMainMenu*, int answer), void (*closed)(CMainMenu*, int result));
    void AfterM3(const ScreenResult& r);
    void MiniGameTail(bool skipped);
    CPicturesSet* OpenDialog(const char* file);
};

extern CMainMenu* g_mainMenu;
// True until the menu has been shown once in this run: the first show opens
// from black.
extern bool g_firstMenuShow;
// A new run of the program: the first show, and "links.txt" to be read.
void MainMenu_NewRun();

#endif
