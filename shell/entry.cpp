/*
 * The program's entry: builds the system, runs the frame loop, tears the
 * system down.
 */
#include "shell/entry.h"

#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "engine/engine_local.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace {

bool FrameFunc()
{
    return false;
}

bool RenderFunc()
{
    if (g_engine->Gfx_BeginScene(0)) {
        g_engine->Gfx_Clear(0);
        g_engine->Gfx_EndScene();
    }
    return false;
}

} // namespace

int GameMain(Platform* platform)
{
    g_platform = platform;
    g_engine = engineCreate(ENGINE_VERSION);
    if (!g_engine) {
        platform->dialogs->MessageBox("Cannot initialize system", "Quillmoor6", MessageBoxIcon::Error);
        return 0;
    }
    g_engine->System_SetStateString(ENGINE_LOGFILE, "Quillmoor6.log");

    int w, h;
    platform->windows->GetScreenSize(&w, &h);
    if (w <= 1366 || h <= 768)
        CanWorkInWindowedMode = false;

    g_engine->System_SetStateString(ENGINE_ICON, MAKEINTRESOURCE(101));
    g_engine->System_SetStateString(ENGINE_TITLE, "Quillmoor 6");
    g_engine->System_SetStateBool(ENGINE_SHOWSPLASH, false);
    g_engine->System_SetStateBool(ENGINE_USESOUND, false);
    g_engine->System_SetStateBool(ENGINE_ZBUFFER, true);
    g_engine->System_SetStateBool(ENGINE_ZTEST, false);
    g_engine->System_SetStateInt(ENGINE_FPS, ENGINE_FPS_VSYNC);
    g_engine->System_SetStateBool(ENGINE_WINDOWED, CanWorkInWindowedMode);
    g_engine->System_SetStateBool(ENGINE_WIDESCREEN, true);
    g_engine->System_SetStateInt(ENGINE_SCREENWIDTH, 1366);
    g_engine->System_SetStateInt(ENGINE_SCREENHEIGHT, 768);
    g_engine->System_SetStateBool(ENGINE_TEXTUREFILTER, false);

    if (!g_engine->System_Initiate()) {
        platform->dialogs->MessageBox("Cannot initialize system, please reinstall", "Dunmere", MessageBoxIcon::Error);
        g_engine->System_Shutdown();
        g_engine->Release();
        g_engine = nullptr;
        g_platform = nullptr;
        return 0;
    }

    g_engine->System_SetStateFunc(ENGINE_FRAMEFUNC, FrameFunc);
    g_engine->System_SetStateFunc(ENGINE_RENDERFUNC, RenderFunc);
    g_engine->System_Start();

    g_engine->System_SetStateFunc(ENGINE_FRAMEFUNC, nullptr);
    g_engine->System_SetStateFunc(ENGINE_RENDERFUNC, nullptr);
    g_engine->System_Shutdown();
    g_engine->Release();
    g_engine = nullptr;
    g_platform = nullptr;
    return 0;
}
