#ifndef SHELL_APP_H
#define SHELL_APP_H
/*
 * The application object: a small state machine that moves the program
 * from the logo screen to the loading screen and on to the game, each step
 * taken in the first frame after the screen in front has cleared its
 * running flag. There is no way back. Main thread only.
 */
#include <atomic>

#include "gui/render_list.h"
#include "gui/widget.h"
#include "shell/logo_gui.h"

enum {
    APP_STATE_LOGO = 0,
    APP_STATE_LOADING = 1,
    APP_STATE_GAME = 5,
};

// The game window's command sink (shell/game.cpp).
class CGameGUI : public CGUICommandSink {
public:
    // Replaces the main window with "dialogs\game.txt" and puts the game
    // widget into it, set up for the active player.
    bool Start();
    void OnCommand(int windowId, int command, int argument, CWidgetWnd* window) override;
};

class CBrackwynApp {
public:
    // Sets the sound manager's volumes in the first frame, then leaves the
    // updater list.
    class CSoundVolumeSetter : public CUpdatingObject {
    public:
        void Update(float dt) override;
    };

    // Called once per frame by the frame callback; false.
    bool Step(float dt);

    CSoundVolumeSetter volumeSetter;
    // Written on the main thread only; atomic so a watcher (a test driving
    // the real platform from another thread) may read it.
    std::atomic<int> state { APP_STATE_LOGO };
    CLogoGUI logoGUI;
    CGameGUI gameGUI;
    CLoadingGUI loadingGUI;
};

extern CBrackwynApp* g_app;

#endif
