#ifndef DIALOGS_OPTIONS_H
#define DIALOGS_OPTIONS_H
/*
 * The options dialog ("dialogs\options.xml"): sound and music volume, full
 * screen, the game's own mouse pointer, the play mode and tutorial hints.
 *
 * The sliders act at once (the music volume on the playing music, the
 * sound volume on a short preview sample); everything else waits for OK,
 * which applies and saves it, while cancel puts the volumes back to what
 * the settings still hold. When the dialog has faded out it sends MSG_DONE
 * to its owner with a null sender, and the owner deletes it.
 *
 * Layout ids: 1 sound slider, 2 music slider (0..1), 3 full-screen box,
 * 4 custom-pointer box, 6 cancel, 7 OK, 10 moves-limit mode, 11 timed mode,
 * 12 normal mode (the three behave as radio buttons), 13 tutorial hints.
 * "dialogs\no_windowed_mode.xml" (2 closes) explains why the full-screen
 * box cannot be cleared on a desktop no larger than the game.
 * Main thread only.
 */
#include <memory>

#include "gui/message.h"

class CPicturesSet;
class CSoundSample;

enum {
    OPTIONS_MODE_NORMAL = 0,
    OPTIONS_MODE_TIMED = 1,
    OPTIONS_MODE_MOVES = 2,
};

class COptions : public CMessage {
public:
    COptions();
    // Deletes both layouts.
    ~COptions() override;

    // Shows the dialog with the current settings and profile modes.
    void Open(CMessage* owner);
    void OnMessage(int code, CPicturesSet* sender) override;

    std::unique_ptr<CPicturesSet> layout;
    std::unique_ptr<CPicturesSet> notice; // while the window notice is shown
    CMessage* owner = nullptr;
    bool initialFullscreen = true;
    bool initialCustomCursor = true;
    double initialSound = 0; // percent, when the dialog opened
    double initialMusic = 0;
    CSoundSample* adjustSample = nullptr; // "volume_adjust.ogg", the sound manager's
    // OK changed the play mode; a running level reads it once the dialog has closed.
    bool modeChanged = false;
    int initialMode = OPTIONS_MODE_NORMAL;
    int mode = OPTIONS_MODE_NORMAL;

private:
    void ShowMode();
    void ReadSliders(int* sound, int* music) const;
    void Apply();
};

#endif
