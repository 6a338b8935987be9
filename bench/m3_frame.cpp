/*
 * One frame of a full match-3 board, 21 by 11 cells: the game's frame on
 * the headless platform (input, the board's update, its dialogs and panel,
 * every drawing pass of the board to the recording device). The board
 * has goal tiles, walls of both kinds and stones under a third of its
 * cells and plays on between frames, so pieces fall and lines go now and
 * then (a move is made whenever it is calm). BM_M3FullBoardFrame is the
 * CPU side: the recording device keeps the draws and sends nothing to a
 * GPU. BM_M3FullBoardFrameGl is the whole frame on the OpenGL device under
 * SDL's offscreen driver (run it with SDL_VIDEODRIVER=offscreen), with the
 * board's art of the baked content tree named by Q6_CONTENT_TREE
 * (build/tests/content/tree of a test build), up to the finished buffer.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "effects/effects_loaders.h"
#include "engine/engine.h"
#include "match3/board_local.h"
#include "platform/files.h"
#include "platform/gfx_device.h"
#include "platform/platform.h"
#include "services/persistence/profiles.h"
#include "services/resources/resource_cache.h"
#include "support/m3_harness.h"
#include "support/m3_player.h"
#include "support/test_support.h"

namespace {

M3Level FullBoard()
{
    M3Level level;
    for (int y = 0; y < M3_ROWS; ++y) {
        std::string row;
        for (int x = 0; x < M3_COLUMNS; ++x)
            row += "?TWS"[(x * 7 + y * 3) % 4];
        level.rows.push_back(row);
    }
    level.legend['T'] = "AnyItem=\"1\" Tiles=\"1\"";
    level.legend['W'] = "AnyItem=\"1\" RightWall=\"1\"";
    level.legend['S'] = "AnyItem=\"1\" BottomStones=\"1\"";
    level.holdOpen = false;
    return level;
}

void BM_M3FullBoardFrame(benchmark::State& state)
{
    M3Harness h(7);
    h.WriteDialogs();
    CM3* board = h.Load(FullBoard());
    if (!board || !h.RunUntilReady()) {
        state.SkipWithError("the board did not start");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        if (M3_BoardIsCalm(*board)) {
            M3Move m;
            if (M3_PlanMove(*board, &m))
                h.Swap(m.x1, m.y1, m.x2, m.y2);
        }
        h.Play(1);
        ++frames;
    }
    state.SetItemsProcessed(frames);
    state.counters["moves"] = double(board->movesMade);
}
BENCHMARK(BM_M3FullBoardFrame)->Unit(benchmark::kMicrosecond);

// The level file of FullBoard with the content's six jewels.
std::string FullBoardXml()
{
    std::string xml = "<Level num=\"1\">\n";
    for (const char* f : { "fig_ruby", "fig_sapphire", "fig_jade", "fig_topaz", "fig_amethyst", "fig_amber" })
        xml += std::string("<Item fname=\"") + f + "\" remove_tile1=\"1\"/>\n";
    for (int y = 0; y < M3_ROWS; ++y) {
        xml += "<Line num=\"" + std::to_string(y) + "\">";
        for (int x = 0; x < M3_COLUMNS; ++x) {
            static const char* const attrs[4] = { "", " Tiles=\"1\"", " RightWall=\"1\"", " BottomStones=\"1\"" };
            xml += "<Cell num=\"" + std::to_string(x) + "\" AnyItem=\"1\"" + attrs[(x * 7 + y * 3) % 4] + "/>";
        }
        xml += "</Line>\n";
    }
    return xml + "</Level>\n";
}

void BM_M3FullBoardFrameGl(benchmark::State& state)
{
    namespace fs = std::filesystem;
    const char* treeName = std::getenv("Q6_CONTENT_TREE");
    if (!treeName || !fs::exists(fs::path(treeName) / "graph/m3")) {
        state.SkipWithError("Q6_CONTENT_TREE names no baked content tree");
        return;
    }
    TempDir program, user;
    for (const char* folder : { "graph/m3", "graph/particles", "particles", "graph/scene_tex", "Hints", "fonts" }) {
        fs::create_directories(fs::path(program.Path()) / folder);
        fs::copy(fs::path(treeName) / folder, fs::path(program.Path()) / folder,
            fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    program.Write("level/levels.xml", "<Levels><Level number=\"1\"/></Levels>\n");
    program.Write("level/001.xml", FullBoardXml());

    std::unique_ptr<Platform> platform = Platform_Create("sdl");
    platform->files = std::make_unique<PlatformFiles>(program.Path(), user.Path());
    g_platform = platform.get();
    Engine* engine = engineCreate(ENGINE_VERSION);
    g_engine = engine;
    engine->System_SetStateBool(ENGINE_WINDOWED, true);
    engine->System_SetStateBool(ENGINE_USESOUND, false);
    engine->System_SetStateBool(ENGINE_SHOWSPLASH, false);
    engine->System_SetStateInt(ENGINE_SCREENWIDTH, 1366);
    engine->System_SetStateInt(ENGINE_SCREENHEIGHT, 768);
    if (engine->System_Initiate()) {
        auto cache = std::make_unique<CResourceCache>();
        g_resourceCache = cache.get();
        Effects_InstallResourceLoaders();
        cache->LoadFonts();
        auto profiles = std::make_unique<CProfiles>();
        g_profiles = profiles.get();
        profiles->LoadStageList();
        profiles->AddProfile("Tess", 0);
        profiles->SetActiveProfile(0);
        engine->Random_Seed(7);
        auto board = std::make_unique<CM3>();
        board->Start(nullptr);
        board->InitLevel(1);
        for (int i = 0; i < 160; ++i)
            board->Update(1.0 / 64);
        GfxDevice* device = nullptr;
        engine->Gfx_GetDevice(&device, nullptr);
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        for (auto _ : state) {
            if (M3_BoardIsCalm(*board)) {
                M3Move m;
                if (M3_PlanMove(*board, &m))
                    board->TrySwap(m.x1, m.y1, m.x2, m.y2);
            }
            board->Update(1.0 / 60);
            engine->Gfx_BeginScene();
            engine->Gfx_Clear(0xFF203050u);
            board->Render();
            engine->Gfx_EndScene();
            // The read-back waits for the frame to be drawn (its copy of the
            // buffer is counted in).
            if (device)
                device->ReadBackBuffer(&pixels, &w, &h);
            engine->Gfx_RestoreRenderState();
        }
        state.counters["moves"] = double(board->movesMade);
        board.reset();
        g_profiles = nullptr;
        profiles.reset();
        g_resourceCache = nullptr;
        cache.reset();
    } else {
        state.SkipWithError("no OpenGL context");
    }
    engine->System_Shutdown();
    engine->Release();
    g_engine = nullptr;
    g_platform = nullptr;
}
BENCHMARK(BM_M3FullBoardFrameGl)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
