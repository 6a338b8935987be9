/*
 * Polls the front screen's running flag each frame to start the next screen, while a one-shot
 * updater sets the sound volumes.
 */
#include "shell/app.h"

#include "services/media/sound_manager.h"

CBrackwynApp* g_app = nullptr;

void CBrackwynApp::CSoundVolumeSetter::Update(float)
{
    if (g_soundManager) {
        g_soundManager->SetVolumes(0, 0);
        g_soundManager->SetVolumes(1, 1);
        g_soundManager->ApplySettingsVolumes();
    }
    // Also reached without a sound manager, so the volumes get one attempt and no retry.
    if (g_updaters)
        g_updaters->Remove(this);
}

bool CBrackwynApp::Step(float)
{
    // One transition at most per call: a loading screen started here is first polled next frame.
    switch (state) {
    case APP_STATE_LOGO:
        if (!logoGUI.running) {
            loadingGUI.Start();
            state = APP_STATE_LOADING;
        }
        break;
    case APP_STATE_LOADING:
        if (!loadingGUI.running) {
            state = APP_STATE_GAME;
            if (g_soundManager)
                g_soundManager->ApplySettingsVolumes();
            gameGUI.Start();
        }
        break;
    // APP_STATE_GAME ends here, with nothing left to poll.
    default:
        break;
    }
    return false;
}
