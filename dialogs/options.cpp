/*
 * Shows the current settings in a layout, lets the player change them and writes them back on OK.
 * Open copies the settings, the profile's modes and the real full-screen state into the controls
 * and keeps the starting values, which Apply later compares to find what changed. OnMessage
 * receives the presses of both the dialog and its notice; the play mode lives in a member, and the
 * three mode boxes are redrawn from it. Closing runs in two steps: OK or cancel starts the fade,
 * and MSG_CLOSED then frees the layouts and tells the owner.
 */
#include "dialogs/options.h"

#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "gui/pictures_set.h"
#include "platform/sound_device.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "services/persistence/settings.h"

namespace {

enum {
    ID_SOUND = 1,
    ID_MUSIC = 2,
    ID_FULLSCREEN = 3,
    ID_CURSOR = 4,
    ID_CANCEL = 6,
    ID_OK = 7,
    ID_MODE_MOVES = 10,
    ID_MODE_TIMED = 11,
    ID_MODE_NORMAL = 12,
    ID_HINTS = 13,
    ID_NOTICE_CLOSE = 2,
};

int ModeBox(int mode)
{
    return mode == OPTIONS_MODE_MOVES ? ID_MODE_MOVES : mode == OPTIONS_MODE_TIMED ? ID_MODE_TIMED : ID_MODE_NORMAL;
}

// Adding 0.5 rounds to the nearest percent. 0.29 * 100 comes out just below 29 in a double, and a
// bare cast would make it 28.
int ToPercent(double value)
{
    return int(value * 100.0 + 0.5);
}

} // namespace

COptions::COptions() = default;

COptions::~COptions() = default;

void COptions::Open(CMessage* owner_)
{
    layout = std::make_unique<CPicturesSet>(this, 0);
    layout->Load("dialogs\\options.xml");
    layout->FadeIn(-1);
    owner = owner_;

    initialFullscreen = IsFullscreen();
    initialCustomCursor = g_settings ? g_settings->CustomCursor : true;
    layout->SetChecked(ID_FULLSCREEN, initialFullscreen);
    layout->SetChecked(ID_CURSOR, initialCustomCursor);

    initialSound = g_settings ? g_settings->SoundVol : 0;
    initialMusic = g_settings ? g_settings->MusicVol : 0;
    layout->SetValue(ID_SOUND, initialSound / 100.0);
    layout->SetValue(ID_MUSIC, initialMusic / 100.0);

    adjustSample = g_soundManager ? g_soundManager->GetSample("volume_adjust.ogg") : nullptr;

    mode = OPTIONS_MODE_NORMAL;
    if (g_profiles && g_profiles->IsTimedMode())
        mode = OPTIONS_MODE_TIMED;
    // Tested last, so the moves limit wins if a profile has both modes set.
    if (g_profiles && g_profiles->IsMovesLimitMode())
        mode = OPTIONS_MODE_MOVES;
    initialMode = mode;
    ShowMode();
    layout->SetChecked(ID_HINTS, !(g_profiles && g_profiles->AreHintsOff()));
}

void COptions::ShowMode()
{
    layout->SetChecked(ID_MODE_MOVES, false);
    layout->SetChecked(ID_MODE_TIMED, false);
    layout->SetChecked(ID_MODE_NORMAL, false);
    layout->SetChecked(ModeBox(mode), true);
}

void COptions::ReadSliders(int* sound, int* music) const
{
    *sound = ToPercent(layout->GetValue(ID_SOUND));
    *music = ToPercent(layout->GetValue(ID_MUSIC));
}

void COptions::Apply()
{
    if (!g_settings)
        return;
    bool fullscreen = layout->IsChecked(ID_FULLSCREEN);
    // The video mode is touched only when the box differs from the state at opening.
    if (fullscreen != initialFullscreen)
        g_settings->SetVideoMode(1366, 768, fullscreen, true);
    int sound, music;
    ReadSliders(&sound, &music);
    g_settings->SetVolumes(sound, music);
    g_settings->SetCustomCursor(layout->IsChecked(ID_CURSOR));
    // Saved before the profile check, so the settings are kept even when there are no profiles.
    g_settings->Save();

    if (!g_profiles)
        return;
    g_profiles->SetEnabledHints(layout->IsChecked(ID_HINTS));
    if (mode != initialMode) {
        // Both flags are written every time, so the old mode is cleared with the same two calls:
        // timed gives true and false, normal gives false twice.
        g_profiles->SetTimedMode(mode == OPTIONS_MODE_TIMED);
        g_profiles->SetMovesLimitMode(mode == OPTIONS_MODE_MOVES);
        modeChanged = true;
        g_profiles->Save();
    }
}

void COptions::OnMessage(int code, CPicturesSet* sender)
{
    // The notice's close button has the same number as the music slider, so its messages must end
    // here.
    if (notice && sender == notice.get()) {
        if (code == ID_NOTICE_CLOSE)
            notice->FadeOut(-1);
        else if (code == MSG_CLOSED)
            notice.reset();
        return;
    }
    if (!layout || sender != layout.get())
        return;

    switch (code) {
    case ID_SOUND: {
        int sound, music;
        ReadSliders(&sound, &music);
        if (g_soundManager)
            g_soundManager->SetMusicVolume(music, sound);
        // The preview plays at the volume being chosen, which the settings
        // do not hold yet; a preview still sounding is left to finish.
        if (adjustSample && !adjustSample->IsPlaying()) {
            if (SoundBuffer* buffer = adjustSample->Buffer()) {
                buffer->SetVolume(PercentToAttenuation(sound));
                buffer->SetPosition(0);
                buffer->Play(false);
            }
        }
        break;
    }
    case ID_MUSIC: {
        int sound, music;
        ReadSliders(&sound, &music);
        if (g_soundManager)
            g_soundManager->SetMusicVolume(music, sound);
        break;
    }
    case ID_FULLSCREEN:
        if (!CanWorkInWindowedMode) {
            // Puts the box back to its starting state, so that Apply sees no change of video mode.
            layout->SetChecked(ID_FULLSCREEN, initialFullscreen);
            notice = std::make_unique<CPicturesSet>(this, 0);
            notice->Load("dialogs\\no_windowed_mode.xml");
            notice->FadeIn(-1);
        }
        break;
    case ID_CANCEL:
        // The sliders never wrote to the settings, so these still hold the old volumes.
        if (g_soundManager)
            g_soundManager->ApplySettingsVolumes();
        layout->FadeOut(-1);
        break;
    case ID_OK:
        Apply();
        layout->FadeOut(-1);
        break;
    case ID_MODE_MOVES:
        mode = OPTIONS_MODE_MOVES;
        break;
    case ID_MODE_TIMED:
        mode = OPTIONS_MODE_TIMED;
        break;
    case ID_MODE_NORMAL:
        mode = OPTIONS_MODE_NORMAL;
        break;
    case MSG_CLOSED:
        layout.reset();
        notice.reset();
        // The owner deletes this dialog while handling the report.
        if (owner)
            owner->OnMessage(MSG_DONE, nullptr);
        // Must return rather than break: the owner may have deleted this object, and ShowMode
        // below would use the layout that was just freed.
        return;
    default:
        break;
    }
    // Redrawn after every other message, so a press on the mode box already chosen cannot leave
    // all three unchecked.
    ShowMode();
}
