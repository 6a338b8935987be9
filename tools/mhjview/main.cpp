/*
 * mhjview [level]: the mahjong screen alone on the SDL platform, over the
 * baked content beside the program, for trying it out by hand. The screen's
 * end quits. Not part of the game: the menu starts the screen there.
 */
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "effects/effects_loaders.h"
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "gui/render_list.h"
#include "gui/widget.h"
#include "minigames/mahjong/mhj.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "services/persistence/settings.h"
#include "services/resources/resource_cache.h"
#include "services/resources/resource_pack.h"
#include "services/resources/string_table.h"

namespace {

// Stands where the menu stands: forwards the pointer and the frame to the
// screen and quits on its end.
class Host : public CWidget, public CMessage {
public:
    // The null checks in these forwarders cover the time after the result, when the screen is gone
    // but calls may still arrive before the loop stops.
    void OnMouseDown(double x, double y) override
    {
        if (screen)
            screen->OnMouseDown(x, y);
    }
    void OnMouseMove(double x, double y) override
    {
        if (screen)
            screen->OnMouseMove(x, y);
    }
    void Update(float dt, bool) override
    {
        if (screen)
            screen->Update(dt);
    }
    void Render() override
    {
        if (screen)
            screen->Render();
    }
    // Messages other than the result are ignored. The result prints the outcome, drops the screen
    // and asks the platform to quit.
    void OnMessage(int code, CPicturesSet*) override
    {
        if (code != MHJ_RESULT)
            return;
        // The flags live in the screen, so they are read before the reset below.
        std::printf("mahjong ended: %s\n", screen->wonFlag ? "won" : screen->skippedFlag ? "skipped" : "lost");
        std::fflush(stdout);
        screen.reset();
        g_platform->windows->PostQuit(0);
    }
    std::unique_ptr<CMhj> screen;
};

Host* g_host = nullptr;

// One step of the loop. Input is drained first, so that this frame's updates see it, and retired
// windows are deleted last, when no event or update of this frame can still be using them. It
// always returns false; the end of the game goes through PostQuit instead.
bool Frame()
{
    float dt = g_engine->Timer_GetDelta();
    engineInputEvent ev;
    while (g_engine->Input_GetEvent(&ev))
        g_widgetManager->OnInputEvent(ev);
    g_updaters->UpdateAll(dt);
    g_widgetManager->Update(dt);
    g_soundManager->Update(double(dt));
    g_widgetManager->DeleteRetiredWindows();
    return false;
}

// Draws the render list on a cleared screen. When the scene cannot begin the frame is skipped, and
// Gfx_EndScene is not called either.
bool Render()
{
    if (!g_engine->Gfx_BeginScene(0))
        return false;
    g_engine->Gfx_Clear(0);
    g_renderList->RenderAll();
    g_engine->Gfx_EndScene();
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    int level = argc > 1 ? std::atoi(argv[1]) : 1;
    std::unique_ptr<Platform> platform = Platform_Create("sdl");
    if (!platform)
        return 1;
    // A borrowed pointer: the local unique_ptr owns the platform and keeps it alive until main
    // returns, after the engine is released.
    g_platform = platform.get();
    g_engine = engineCreate(ENGINE_VERSION);
    if (!g_engine)
        return 1;
    // These hooks lead the engine to the game's pack reader and string table. The objects behind
    // them are created further down, before System_Initiate.
    g_engineHooks.packGetFile = ResourcePack_GetFile;
    g_engineHooks.getText = Strings_GetText;
    g_engine->System_SetStateString(ENGINE_TITLE, "mhjview");
    g_engine->System_SetStateBool(ENGINE_USESOUND, false);
    g_engine->System_SetStateBool(ENGINE_WINDOWED, true);
    g_engine->System_SetStateInt(ENGINE_SCREENWIDTH, 1366);
    g_engine->System_SetStateInt(ENGINE_SCREENHEIGHT, 768);
    g_engine->System_SetStateInt(ENGINE_FPS, ENGINE_FPS_VSYNC);
    g_engine->System_SetStateBool(ENGINE_DONTSUSPEND, true);
    g_settings = new CSettings();
    g_resourcePack = new CResourcePack();
    g_resourcePack->Open();
    g_strings = new CStringTable();
    g_strings->Load();
    if (!g_engine->System_Initiate())
        return 1;

    // Frame and Render use these globals without null checks, so all of them must exist before
    // System_Start.
    g_renderList = new CRenderList();
    g_widgetManager = new CWidgetManager();
    g_updaters = new CUpdaterList();
    g_resourceCache = new CResourceCache();
    g_resourceCache->LoadFonts();
    Effects_InstallResourceLoaders();
    g_profiles = new CProfiles();
    g_profiles->LoadStageList();
    // AddProfile returns the index of the new profile, which is made active straight away, so the
    // screen runs with a current profile.
    g_profiles->SetActiveProfile(g_profiles->AddProfile("Viewer", 0));
    g_soundManager = new CSoundManager();
    g_soundManager->Init();

    bool switchNeeded = false;
    // Must come before the host is added, since the host goes into the main window. The value
    // returned in switchNeeded is not used.
    g_widgetManager->SetMainDialog("dialogs\\game.txt", nullptr, &switchNeeded);
    auto* host = new Host();
    g_host = host;
    host->id = 110;
    // Covers the whole 1366 by 768 screen set above, so a press anywhere lies inside the widget.
    host->w = 1366;
    host->h = 768;
    g_widgetManager->MainWindow()->AddWidget(host);
    host->screen = std::make_unique<CMhj>();
    // The host is passed as the receiver of messages, which is how the result reaches
    // Host::OnMessage.
    host->screen->Start(host, level);

    g_engine->System_SetStateFunc(ENGINE_FRAMEFUNC, Frame);
    g_engine->System_SetStateFunc(ENGINE_RENDERFUNC, Render);
    // Runs the loop and comes back once quitting is asked for; everything below is teardown.
    g_engine->System_Start();

    // Takes the callbacks out first, so that no frame can run on objects deleted below.
    g_engine->System_SetStateFunc(ENGINE_FRAMEFUNC, nullptr);
    g_engine->System_SetStateFunc(ENGINE_RENDERFUNC, nullptr);
    // The screen is still alive when the window was closed in mid-game; after a finished game this
    // does nothing. It must come before Clear, after which host may no longer be valid.
    host->screen.reset();
    g_widgetManager->Clear();
    delete g_widgetManager;
    delete g_profiles;
    g_soundManager->Shutdown();
    delete g_soundManager;
    delete g_renderList;
    delete g_updaters;
    delete g_resourceCache;
    delete g_settings;
    // The engine goes after the objects that were built on top of it.
    g_engine->System_Shutdown();
    g_engine->Release();
    g_engine = nullptr;
    return 0;
}
