#ifndef SERVICES_PERSISTENCE_SETTINGS_H
#define SERVICES_PERSISTENCE_SETTINGS_H
/*
 * The user's settings: "Settings.dat" in the per-user folder, and every
 * switch between full screen and window.
 *
 * The fields are public: the sound manager, the cursor, the widgets and the
 * options dialog read them directly. Switches are requested from several
 * places during a frame and carried out once, at the end of the frame
 * callback, by ApplyPendingVideoMode; several requests make one reset with
 * the last values. Main thread only.
 */
#include <string>

struct engineInputEvent;

// Where the settings reach the sound manager, the resource cache, the
// widget manager and the cursor, which live beside or above this layer. The
// start-up fills them in; an empty slot does nothing.
struct SettingsHooks {
    void (*applySoundVolumes)() = nullptr;  // CSoundManager::ApplySettingsVolumes
    void (*updateSystemCursor)() = nullptr; // CCursor::UpdateSystemCursor
    void (*rescaleFonts)() = nullptr;       // CResourceCache::RescaleFonts
    void (*screenResized)() = nullptr;      // CWidgetManager::OnScreenResized
    void (*updateCursorScale)() = nullptr;  // CCursor::UpdateScale
};

extern SettingsHooks g_settingsHooks;

class CSettings {
public:
    // Defaults, no path, nothing pending.
    CSettings();

    // Builds the path, loads the file and pushes the video choices into the
    // engine's states (windowed, widescreen, 1366 by 768, 32-bit colour).
    // The start-up calls Save right after. Always true.
    bool Init();
    // Reads the file; missing keys (or a missing file) give the defaults.
    // VideoModeW and VideoModeH are set to 1366 by 768, never read. True.
    bool Load();
    // Writes all seven keys in their fixed order. Write failures are not
    // reported: true.
    bool Save();

    // The key's integer in the settings file, read as the platform's profile
    // functions read it (leading digits); def when it is missing, and also
    // (with a log line) when its number does not fit an int.
    int ReadInt(const char* section, const char* key, int def) const;
    // Writes the value as "%d"; a failure is ignored.
    void WriteInt(const char* section, const char* key, int value) const;

    // The first consumer of every input event. True when the event was taken:
    // Alt+Enter flips between full screen and window (saved and applied at
    // the end of the frame), a double click on the title bar asks for full
    // screen. Null gives false.
    bool OnInputEvent(const engineInputEvent* event);
    // Records a video mode to apply at the end of the frame; no save.
    void SetVideoMode(int width, int height, bool fullscreen, bool widescreen);
    // Carries out a pending change: engine states, Engine::ResetDevice, the
    // windowed fallback when a full-screen reset fails, then fonts, widgets
    // and cursor are told. Nothing when no change is pending.
    void ApplyPendingVideoMode();
    // Stores the volumes (percent) and applies them to the sound; no save.
    void SetVolumes(int sound, int music);
    // Stores the choice and shows or hides the system cursor; no save.
    void SetCustomCursor(bool on);

    bool IsPending() const { return m_pending; }
    // The full path of "Settings.dat"; empty before Init.
    const std::string& Path() const { return m_path; }

    int SoundVol = 99;    // effects, percent
    int MusicVol = 62;    // music, percent
    int VideoModeW = 1366; // virtual screen, always 1366 by 768
    int VideoModeH = 768;
    bool Fullscreen = true;
    bool Widescreen = true; // widescreen fitting in full screen
    bool CustomCursor = true;

private:
    void MakeFilePath();

    std::string m_path;
    bool m_pending = false;
};

// The settings, made by the start-up before the engine starts.
extern CSettings* g_settings;

// True when the engine runs in full screen (its windowed state is off);
// false without an engine.
bool IsFullscreen();

// Drops the device's managed resources from video memory and gives the
// engine its render state back; the game screen calls it when it starts.
void DiscardManagedResources();

// For g_engineHooks: setVideoMode, saveSettings and settingsFullscreen on
// g_settings; each does nothing (or gives false) without settings.
void Settings_SetVideoMode(int width, int height, bool fullscreen, bool widescreen);
void Settings_Save();
bool Settings_Fullscreen();

#endif
