/*
 * The program's spine: the entry builds every singleton in a fixed order,
 * runs the engine's frame loop and tears the system down again; the frame
 * and render callbacks make up one frame.
 *
 * Start-up stops when the engine cannot be made or cannot start, and when
 * the resource pack "data.bin" cannot be read: the game has nothing to show
 * without it. Each of these tells the player (a message box and standard
 * error) and gives a non-zero exit code. A missing sound device leaves the
 * game running silent. Everything runs on the main thread.
 */
#include "shell/entry.h"

#include <cstdio>
#include <string>

#include "effects/effects_loaders.h"
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "engine/engine_local.h"
#include "gui/cursor.h"
#include "gui/render_list.h"
#include "gui/widget.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "platform/window.h"
#include "services/media/shutdown_flag.h"
#include "services/media/sound_manager.h"
#include "services/media/video_clip.h"
#include "services/persistence/profiles.h"
#include "services/persistence/settings.h"
#include "services/resources/resource_cache.h"
#include "services/resources/resource_pack.h"
#include "services/resources/string_table.h"
#include "shell/app.h"
#include "shell/main_menu.h"

bool FrameFunc()
{
    float dt = g_engine->Timer_GetDelta();
    engineInputEvent ev;
    while (g_engine->Input_GetEvent(&ev)) {
        if (!g_settings->OnInputEvent(&ev))
            g_widgetManager->OnInputEvent(ev);
    }
    g_updaters->UpdateAll(dt);
    g_widgetManager->Update(dt);
    g_app->Step(dt);
    g_cursor->Update();
    g_soundManager->Update(double(dt));
    g_widgetManager->DeleteRetiredWindows();
    g_settings->ApplyPendingVideoMode();
    g_profiles->AddTotalTime(double(dt));
    return false;
}

bool RenderFunc()
{
    if (!g_engine->Gfx_BeginScene(0))
        return false;
    g_engine->Gfx_Clear(0);
    g_renderList->RenderAll();
    g_cursor->Render();
    g_engine->Gfx_EndScene();
    return false;
}

namespace {

bool GfxRestoreFunc()
{
    return true;
}

bool FocusLostFunc()
{
    return false;
}

bool FocusGainFunc()
{
    if (g_soundManager)
        g_soundManager->RefreshMusicVolume();
    return false;
}

// Where the engine and the settings reach the layers above them.
void InstallHooks()
{
    g_engineHooks.packGetFile = ResourcePack_GetFile;
    g_engineHooks.getText = Strings_GetText;
    g_engineHooks.setVideoMode = Settings_SetVideoMode;
    g_engineHooks.saveSettings = Settings_Save;
    g_engineHooks.settingsFullscreen = Settings_Fullscreen;
    g_engineHooks.profileFileExists = CProfiles::ProfileFileExists;

    g_settingsHooks.applySoundVolumes = [] {
        if (g_soundManager)
            g_soundManager->ApplySettingsVolumes();
    };
    g_settingsHooks.updateSystemCursor = [] {
        if (g_cursor)
            g_cursor->UpdateSystemCursor();
    };
    g_settingsHooks.rescaleFonts = [] {
        if (g_resourceCache)
            g_resourceCache->RescaleFonts();
    };
    g_settingsHooks.screenResized = [] {
        if (g_widgetManager)
            g_widgetManager->OnScreenResized();
    };
    g_settingsHooks.updateCursorScale = [] {
        if (g_cursor)
            g_cursor->UpdateScale();
    };
}

void RemoveHooks()
{
    g_engineHooks = EngineHooks();
    g_settingsHooks = SettingsHooks();
}

// The pack and the string table live until the end of the run; they are
// freed here so that a run leaves nothing behind (tests run several).
void FreeLongLived()
{
    delete g_resourcePack;
    g_resourcePack = nullptr;
    delete g_strings;
    g_strings = nullptr;
}

// A start that cannot go on: the player is told in a message box and on
// standard error (a box cannot show where no display is).
void ReportStartFailure(Platform* platform, const std::string& text, const char* caption)
{
    std::fprintf(stderr, "Quillmoor6: %s\n", text.c_str());
    platform->dialogs->MessageBox(text.c_str(), caption, MessageBoxIcon::Error);
}

// What a failed start returns to the system.
constexpr int kStartFailed = 1;

} // namespace

int GameMain(Platform* platform, Engine* (*create)(int version))
{
    if (!create)
        create = engineCreate;
    g_platform = platform;
    g_shuttingDown = false;
    CanWorkInWindowedMode = true;
    MainMenu_NewRun();

    // 1. The engine.
    g_engine = create(ENGINE_VERSION);
    if (!g_engine) {
        ReportStartFailure(platform, "Cannot initialize system", "Quillmoor6");
        g_platform = nullptr;
        return kStartFailed;
    }
    InstallHooks();
    g_engine->System_SetStateString(ENGINE_LOGFILE, "Quillmoor6.log");

    // 3. DPI awareness, where the platform has it (this one does not).
    unsigned major = 0, minor = 0;
    Platform_GetVersion(&major, &minor);
    g_engine->System_Log("Windows version %u.%u", major, minor);
    if (major >= 6 && minor >= 2) {
        if (auto setDpiAware = reinterpret_cast<int (*)()>(Platform_FindSystemFunction("user32.dll", "SetProcessDPIAware"))) {
            g_engine->System_Log("setDPIAware");
            setDpiAware();
        } else {
            g_engine->System_Log("cannot find SetProcessDPIAware");
        }
    }

    // 4. A window only on a desktop larger than the virtual screen.
    int screenW = 0, screenH = 0;
    platform->windows->GetScreenSize(&screenW, &screenH);
    if (screenW <= 1366 || screenH <= 768)
        CanWorkInWindowedMode = false;
    g_engine->System_Log("Initial mode:%dx%d -> CanWorkInWindowedMode=%d", screenW, screenH, CanWorkInWindowedMode ? 1 : 0);

    // 5. Engine states.
    g_engine->System_SetStateString(ENGINE_ICON, MAKEINTRESOURCE(101));
    g_engine->System_SetStateString(ENGINE_TITLE, "Quillmoor 6");
    g_engine->System_SetStateBool(ENGINE_SHOWSPLASH, false);
    g_engine->System_SetStateBool(ENGINE_USESOUND, false);
    g_engine->System_SetStateBool(ENGINE_ZBUFFER, true);
    g_engine->System_SetStateBool(ENGINE_ZTEST, false);
    g_engine->System_SetStateInt(ENGINE_FPS, ENGINE_FPS_VSYNC);

    // 6. - 8. Settings, resource pack, strings.
    g_settings = new CSettings();
    g_settings->Init();
    g_settings->Save();
    g_resourcePack = new CResourcePack();
    if (!g_resourcePack->Open()) {
        // Without its pack the game has nothing to show: it would start on
        // a blank screen and stay there.
        g_engine->System_Log("Error: resource pack init failure");
        ReportStartFailure(platform,
            "The game's data file \"data.bin\" is missing, cut short or cannot be read in the folder \""
                + platform->files->ProgramFolder() + "\". Please reinstall the game.",
            "Quillmoor6");
        delete g_settings;
        g_settings = nullptr;
        g_engine->Release();
        g_engine = nullptr;
        RemoveHooks();
        FreeLongLived();
        g_platform = nullptr;
        return kStartFailed;
    }
    g_strings = new CStringTable();
    g_strings->Load();

    // 9. The system.
    g_engine->System_SetStateBool(ENGINE_TEXTUREFILTER, false);
    if (!g_engine->System_Initiate()) {
        // The engine's own reason (a missing OpenGL 3.3 core context, a
        // window that cannot be made) goes to standard error with it.
        std::fprintf(stderr, "Quillmoor6: the system could not start: %s\n", g_engine->System_GetErrorMessage());
        ReportStartFailure(platform, "Cannot initialize system, please reinstall", "Dunmere");
        delete g_settings;
        g_settings = nullptr;
        g_engine->System_Shutdown();
        g_engine->Release();
        g_engine = nullptr;
        RemoveHooks();
        FreeLongLived();
        g_platform = nullptr;
        return kStartFailed;
    }

    // 10. The singletons.
    g_renderList = new CRenderList();
    g_widgetManager = new CWidgetManager();
    g_updaters = new CUpdaterList();
    g_resourceCache = new CResourceCache();
    Effects_InstallResourceLoaders();
    g_profiles = new CProfiles();
    g_profiles->Load();
    g_cursor = new CCursor();
    g_cursor->Init();
    g_soundManager = new CSoundManager();
    if (!g_soundManager->Init())
        g_engine->System_Log("Error: sound init failure");

    // 11. The callbacks; no exit callback, so closing is never refused.
    g_engine->System_SetStateFunc(ENGINE_FRAMEFUNC, FrameFunc);
    g_engine->System_SetStateFunc(ENGINE_RENDERFUNC, RenderFunc);
    g_engine->System_SetStateFunc(ENGINE_GFXRESTOREFUNC, GfxRestoreFunc);
    g_engine->System_SetStateFunc(ENGINE_FOCUSLOSTFUNC, FocusLostFunc);
    g_engine->System_SetStateFunc(ENGINE_FOCUSGAINFUNC, FocusGainFunc);

    // 12. The application, starting with the logo screen.
    g_app = new CBrackwynApp();
    g_updaters->Add(&g_app->volumeSetter);
    g_app->logoGUI.Start();

    // 13. The frame loop.
    g_engine->System_Log("engine->System_Start();");
    g_engine->System_Start();

    // Tear-down.
    g_shuttingDown = true;
    g_engine->System_SetStateFunc(ENGINE_FRAMEFUNC, nullptr);
    g_engine->System_SetStateFunc(ENGINE_RENDERFUNC, nullptr);
    g_engine->System_SetStateFunc(ENGINE_GFXRESTOREFUNC, nullptr);

    g_widgetManager->Clear();
    delete g_widgetManager;
    g_widgetManager = nullptr;
    delete g_cursor;
    g_cursor = nullptr;
    if (g_profiles->GetProfileCount() > 0)
        g_profiles->Save();
    delete g_profiles;
    g_profiles = nullptr;
    g_soundManager->Shutdown();
    delete g_soundManager;
    g_soundManager = nullptr;
    Video_ReleaseGraph();
    g_updaters->Remove(&g_app->volumeSetter);
    delete g_app;
    g_app = nullptr;
    delete g_renderList;
    g_renderList = nullptr;
    delete g_updaters;
    g_updaters = nullptr;
    delete g_resourceCache;
    g_resourceCache = nullptr;

    delete g_settings;
    g_settings = nullptr;
    g_engine->System_Shutdown();
    g_engine->Release();
    g_engine = nullptr;
    RemoveHooks();
    FreeLongLived();
    g_platform = nullptr;
    return 0;
}
