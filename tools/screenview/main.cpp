/*
 * screenview: the hidden-object or find-the-difference screen alone, on
 * the SDL platform, over the content next to the program (run it from the
 * game's folder after a build):
 *
 *     ./screenview hog 1        ./screenview ftd 2
 *
 * The screen runs as the director would run it; when it reports, the next
 * level starts (the same one after a skip). Escape or closing the window
 * ends the program.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "effects/effects_loaders.h"
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "gui/pictures_set.h"
#include "gui/render_list.h"
#include "gui/widget.h"
#include "minigames/hog_ftd/ftd.h"
#include "minigames/hog_ftd/hog.h"
#include "platform/platform.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "services/persistence/settings.h"
#include "services/resources/resource_cache.h"
#include "services/resources/resource_pack.h"
#include "services/resources/string_table.h"

namespace {

// Set from the command line and kept outside the host; the kind stays fixed, while the level moves
// on with each result that is not a skip.
bool g_hogKind = true;
int g_level = 1;

// The screen's owner and the widget that passes it the window's input and
// frames, as the game widget and the menu do.
class Host : public CWidget, public CMessage {
public:
    // Creates the screen of the chosen kind with this host as its receiver. Expects hog and ftd to
    // be null, as they are at the start and after OnMessage, so that only one exists at a time.
    void Begin()
    {
        if (g_hogKind) {
            hog = std::make_unique<CHog>();
            hog->Start(this, g_level);
        } else {
            ftd = std::make_unique<CFtd>();
            ftd->Start(this, g_level);
        }
        std::printf("%s level %d\n", g_hogKind ? "hidden object" : "find the difference", g_level);
        std::fflush(stdout);
    }
    // Any message, whatever its code, ends the current screen. The next one is only asked for
    // here; Update starts it.
    void OnMessage(int code, CPicturesSet*) override
    {
        // Read before the resets below, which destroy the flag with its screen.
        bool skipped = hog ? hog->skippedFlag : ftd ? ftd->skippedFlag : false;
        std::printf("result %d%s\n", code, skipped ? " (skipped)" : "");
        std::fflush(stdout);
        hog.reset();
        ftd.reset();
        // Swaps between the two levels: 1 % 2 + 1 is 2, and 2 % 2 + 1 is 1.
        if (!skipped)
            g_level = g_level % 2 + 1;
        pending = true;
    }
    void OnMouseDown(double x, double y) override
    {
        // Between a result and the next Update neither screen exists, and a press is dropped.
        if (hog)
            hog->OnMouseDown(x, y);
        if (ftd)
            ftd->OnMouseDown(x, y);
    }
    void OnKeyDown(int key, int) override
    {
        if (key == VK_ESCAPE)
            g_platform->windows->PostQuit(0);
    }
    void Update(float dt, bool) override
    {
        // Cleared before Begin, so that a result reported during Start would set it again and not
        // be lost.
        if (pending) {
            pending = false;
            Begin();
        }
        if (hog)
            hog->Update(dt);
        if (ftd)
            ftd->Update(dt);
    }
    // The host has nothing of its own to draw; the picture comes from g_renderList in the Render
    // function below.
    void Render() override {}

    std::unique_ptr<CHog> hog;
    std::unique_ptr<CFtd> ftd;
    // True from the start, so the first frame opens the first screen, by which time main has set
    // up everything it needs.
    bool pending = true;
};

// One step of the loop: all waiting input, then the updates, then the sound. Windows retired along
// the way are deleted only at the end, once no event or update of this frame can be using them.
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

// A scene that cannot begin is skipped for this frame and must not be ended. False is returned
// either way.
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
    if (argc > 1)
        g_hogKind = std::strcmp(argv[1], "ftd") != 0;
    if (argc > 2)
        g_level = std::atoi(argv[2]);
    std::unique_ptr<Platform> platform = Platform_Create("sdl");
    if (!platform)
        return 1;
    // Borrowed from the local unique_ptr, which outlives every use below.
    g_platform = platform.get();
    g_engine = engineCreate(ENGINE_VERSION);
    if (!g_engine)
        return 1;
    g_engineHooks.packGetFile = ResourcePack_GetFile;
    g_engineHooks.getText = Strings_GetText;
    g_engine->System_SetStateString(ENGINE_TITLE, "screenview");
    g_engine->System_SetStateBool(ENGINE_USESOUND, false);
    g_engine->System_SetStateBool(ENGINE_WINDOWED, true);
    g_engine->System_SetStateBool(ENGINE_DONTSUSPEND, true);
    g_engine->System_SetStateInt(ENGINE_SCREENWIDTH, 1366);
    g_engine->System_SetStateInt(ENGINE_SCREENHEIGHT, 768);
    g_engine->System_SetStateInt(ENGINE_FPS, ENGINE_FPS_VSYNC);
    g_resourcePack = new CResourcePack();
    g_resourcePack->Open();
    g_strings = new CStringTable();
    g_strings->Load();
    g_settings = new CSettings();
    if (!g_engine->System_Initiate())
        return 1;
    // These must all exist before the loop starts, as Frame, Render and the screens work through
    // the globals.
    g_renderList = new CRenderList();
    g_widgetManager = new CWidgetManager();
    g_updaters = new CUpdaterList();
    g_resourceCache = new CResourceCache();
    Effects_InstallResourceLoaders();
    g_resourceCache->LoadFonts();
    g_profiles = new CProfiles();
    g_profiles->Load();
    // Saved profiles are used when there are some. Adding one to an empty list makes sure that
    // index 0 exists for the call below.
    if (g_profiles->GetProfileCount() == 0)
        g_profiles->AddProfile("Viewer", 0);
    g_profiles->SetActiveProfile(0);
    g_soundManager = new CSoundManager();
    g_soundManager->Init();
    g_soundManager->ApplySettingsVolumes();

    // A bare main window is enough here. It has to be set before MainWindow() is asked for it.
    g_widgetManager->SetMainWindow(new CWidgetMainWnd());
    auto* host = new Host();
    // The same size as the screen set above, so presses anywhere fall on the host.
    host->w = 1366;
    host->h = 768;
    g_widgetManager->MainWindow()->AddWidget(host);

    // Installed last, when everything the two functions touch is in place.
    g_engine->System_SetStateFunc(ENGINE_FRAMEFUNC, Frame);
    g_engine->System_SetStateFunc(ENGINE_RENDERFUNC, Render);
    g_engine->System_Start();

    // No frame may run once the teardown begins.
    g_engine->System_SetStateFunc(ENGINE_FRAMEFUNC, nullptr);
    g_engine->System_SetStateFunc(ENGINE_RENDERFUNC, nullptr);
    // Widgets go first, while the sound manager, the render list and the resource cache that they
    // may use still exist.
    g_widgetManager->Clear();
    delete g_widgetManager;
    // Each of these globals is set to null once its object is gone, so that none is left dangling
    // for the steps that follow.
    g_widgetManager = nullptr;
    delete g_profiles;
    g_profiles = nullptr;
    g_soundManager->Shutdown();
    delete g_soundManager;
    g_soundManager = nullptr;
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
    // The hooks lead to the pack and the string table, so they are taken out before those two are
    // deleted.
    g_engineHooks = EngineHooks();
    delete g_resourcePack;
    delete g_strings;
    // The platform itself is destroyed when main returns.
    g_platform = nullptr;
    return 0;
}
