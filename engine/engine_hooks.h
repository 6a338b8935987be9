#ifndef ENGINE_ENGINE_HOOKS_H
#define ENGINE_ENGINE_HOOKS_H
/*
 * Where the engine reaches the game.
 *
 * The engine sits below the services and the shell, so it never calls them
 * directly: the shell fills in this table at start-up. An empty slot gives
 * the neutral answer noted beside it.
 */
#include <cstdint>

struct EngineHooks {
    // The resource pack's copy of a relative file, freed with
    // Engine::Resource_Free; null when the pack lacks it. Empty: null.
    void* (*packGetFile)(const char* name, uint32_t* size) = nullptr;
    // The localised text of a key. Empty: the key itself.
    const char* (*getText)(const char* key) = nullptr;
    // Records a video mode for the settings to apply. Empty: nothing.
    void (*setVideoMode)(int width, int height, bool fullscreen, bool widescreen) = nullptr;
    // Saves the settings file. Empty: nothing.
    void (*saveSettings)() = nullptr;
    // The settings' Fullscreen flag. Empty: false.
    bool (*settingsFullscreen)() = nullptr;
    // True when "Profiles.dat" exists. Empty: false.
    bool (*profileFileExists)() = nullptr;
    // Sees every line given to Engine::System_Log, formatted (at most 1023
    // bytes). Empty: the line is discarded, as the game writes no log file;
    // tests and tools fill it to read the diagnostics.
    void (*logLine)(const char* line) = nullptr;
};

extern EngineHooks g_engineHooks;

// Cleared at start-up when the desktop is too small for a window; read by the
// engine and the settings. Starts true.
extern bool CanWorkInWindowedMode;

#endif
