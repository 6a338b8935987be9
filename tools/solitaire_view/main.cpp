/*
 * solitaire_view [level] [auto]: opens the solitaire screen on the demo
 * content in a 1366 by 768 window on the SDL platform, standing in for the
 * main menu as its owner. When the screen reports its end the next level
 * starts; closing the window ends the tool. With "auto" it plays by
 * itself, a move every 0.6 s (the first card that fits, else the stock),
 * so the end of a game can be watched; with "draw" it only draws, and
 * loses. For trying the screen by hand; not
 * part of the game.
 */
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "effects/effects_loaders.h"
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "gui/render_list.h"
#include "gui/widget.h"
#include "minigames/solitaire/solitaire.h"
#include "platform/platform.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "services/persistence/settings.h"
#include "services/resources/resource_cache.h"
#include "services/resources/resource_pack.h"
#include "services/resources/string_table.h"

namespace {

// The screen's owner: forwards the pointer and the frame as the menu does.
struct Host : CWidget, CMessage {
    void OnMouseDown(double x, double y) override { screen->OnMouseDown(x, y); }
    void OnMouseMove(double x, double y) override { screen->OnMouseMove(x, y); }
    void Update(float dt, bool) override
    {
        if (restart) {
            restart = false;
            screen = std::make_unique<CSolitaire>();
            screen->Start(this, level);
        }
        screen->Update(dt);
        clock += dt;
        if (autoPlay && clock > 0.6) {
            clock = 0;
            AutoMove();
        }
    }
    // Presses where a player would: the first free card that fits, else
    // the top of the stock.
    void AutoMove()
    {
        CSolitaire& g = *screen;
        if (g.ended || g.openIndex < 0)
            return;
        const int openRank = g.cards[size_t(g.openIndex)].value.rank;
        for (const CSolitairePlayCard& c : g.cards)
            if (!drawOnly && (c.state == CARD_ON_TABLE || c.state == CARD_IN_SLOT) && g.IsFree(c)
                && CSolitaire::CardFits(c.value.rank, openRank)) {
                const int before = c.state;
                const double x = c.x + 50, y = c.y + 75;
                g.OnMouseDown(x, y);
                if (c.state == before && before == CARD_ON_TABLE) {
                    // Refused: the tutorial wants a card put aside first.
                    g.OnMessage(5, g.Layout());
                    g.OnMouseDown(x, y);
                }
                return;
            }
        double x = g.pileX + 3.0 * double(g.stock.empty() ? 0 : g.stock.size() - 1);
        for (const CSolitairePlayCard& c : g.cards)
            if (c.state == CARD_DRAWN)
                x = c.x;
        g.OnMouseDown(x + 50, 600);
    }
    void Render() override {}
    void OnMessage(int code, CPicturesSet* sender) override
    {
        if (code != SOLITAIRE_RESULT || sender)
            return;
        std::printf("level %d: %s\n", level, screen->skippedFlag ? "skipped" : "ended");
        screen.reset();
        level = level % SOLITAIRE_LEVELS + 1;
        restart = true;
        screen = std::make_unique<CSolitaire>(); // an idle stand-in until the next frame
    }

    std::unique_ptr<CSolitaire> screen = std::make_unique<CSolitaire>();
    int level = 1;
    bool restart = true;
    bool autoPlay = false;
    bool drawOnly = false; // never takes a card: the game is lost
    double clock = 0;
};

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

bool Render()
{
    if (g_engine->Gfx_BeginScene(0)) {
        g_engine->Gfx_Clear(0);
        g_renderList->RenderAll();
        g_engine->Gfx_EndScene();
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::unique_ptr<Platform> platform = Platform_Create("sdl");
    if (!platform)
        return 1;
    g_platform = platform.get();
    g_engine = engineCreate(ENGINE_VERSION);
    g_engineHooks.packGetFile = ResourcePack_GetFile;
    g_engineHooks.getText = Strings_GetText;
    g_engine->System_SetStateString(ENGINE_TITLE, "Solitaire view");
    g_engine->System_SetStateBool(ENGINE_SHOWSPLASH, false);
    g_engine->System_SetStateBool(ENGINE_USESOUND, false);
    g_engine->System_SetStateBool(ENGINE_ZBUFFER, true);
    g_engine->System_SetStateInt(ENGINE_FPS, ENGINE_FPS_VSYNC);
    g_settings = new CSettings();
    g_settings->Init();
    g_engine->System_SetStateBool(ENGINE_WINDOWED, true);
    g_resourcePack = new CResourcePack();
    g_resourcePack->Open();
    g_strings = new CStringTable();
    g_strings->Load();
    if (!g_engine->System_Initiate()) {
        std::fprintf(stderr, "the engine does not start\n");
        return 1;
    }
    g_renderList = new CRenderList();
    g_widgetManager = new CWidgetManager();
    g_updaters = new CUpdaterList();
    g_resourceCache = new CResourceCache();
    Effects_InstallResourceLoaders();
    g_resourceCache->LoadFonts();
    g_profiles = new CProfiles();
    g_profiles->Load();
    if (g_profiles->GetProfileCount() == 0)
        g_profiles->AddProfile("Viewer", 0);
    g_profiles->SetActiveProfile(0);
    g_soundManager = new CSoundManager();
    g_soundManager->Init();
    g_soundManager->ApplySettingsVolumes();

    bool switchNeeded = false;
    g_widgetManager->SetMainDialog("dialogs\\game.txt", nullptr, &switchNeeded);
    auto* host = new Host();
    host->z = 100;
    host->level = argc > 1 ? std::atoi(argv[1]) : 1;
    host->autoPlay = argc > 2 && (std::string(argv[2]) == "auto" || std::string(argv[2]) == "draw");
    host->drawOnly = argc > 2 && std::string(argv[2]) == "draw";
    g_widgetManager->MainWindow()->AddWidget(host);

    g_engine->System_SetStateFunc(ENGINE_FRAMEFUNC, Frame);
    g_engine->System_SetStateFunc(ENGINE_RENDERFUNC, Render);
    g_engine->System_Start();

    g_engine->System_SetStateFunc(ENGINE_FRAMEFUNC, nullptr);
    g_engine->System_SetStateFunc(ENGINE_RENDERFUNC, nullptr);
    g_widgetManager->Clear();
    delete g_widgetManager;
    g_widgetManager = nullptr;
    g_soundManager->Shutdown();
    delete g_soundManager;
    g_soundManager = nullptr;
    delete g_profiles;
    g_profiles = nullptr;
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
    g_engineHooks = EngineHooks();
    delete g_resourcePack;
    delete g_strings;
    g_platform = nullptr;
    return 0;
}
