// A board drawn on the OpenGL device under SDL's offscreen driver (a real
// context on llvmpipe), compared with a stored picture: the board's art and
// its layers (back, checkerboard, a goal tile, walls of three kinds, the
// frame with its inner corner and a notch, the jewels) as a player sees
// them. Blending and filtering may differ by a few steps between drivers,
// so a pixel may be off by 12 steps per channel, and one in two hundred by
// more.
//
// Q6_WRITE_SNAPSHOTS=1 in the environment writes the stored picture anew
// (after a deliberate change of the art or the drawing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "effects/effects_loaders.h"
#include "engine/engine.h"
#include "match3/board_local.h"
#include "platform/files.h"
#include "platform/gfx_device.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "services/persistence/profiles.h"
#include "services/resources/resource_cache.h"
#include "support/gfx_test_support.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The part of the screen the stored picture holds: the board and its frame.
constexpr int kLeft = 450, kTop = 230, kWidth = 466, kHeight = 340;

const char* const kLevel =
    "<Level num=\"1\">\n"
    "  <Item fname=\"fig_ruby\"/><Item fname=\"fig_sapphire\"/><Item fname=\"fig_jade\"/>\n"
    "  <Item fname=\"fig_topaz\" remove_tile1=\"1\"/><Item fname=\"fig_amethyst\"/><Item fname=\"fig_amber\"/>\n"
    // An L with a notch in its top edge: inner corners, short strips, walls.
    "  <Line num=\"3\"><Cell num=\"7\" Item=\"1\"/><Cell num=\"8\" Item=\"2\"/>"
    "<Cell num=\"10\" Item=\"3\"/><Cell num=\"11\" Item=\"4\"/><Cell num=\"12\" Item=\"5\"/></Line>\n"
    "  <Line num=\"4\"><Cell num=\"7\" Item=\"2\" RightWall=\"1\"/><Cell num=\"8\" Item=\"3\"/>"
    "<Cell num=\"9\" Item=\"4\" Tiles=\"1\"/><Cell num=\"10\" Item=\"6\" BottomStones=\"1\"/>"
    "<Cell num=\"11\" Item=\"1\"/><Cell num=\"12\" Item=\"2\"/></Line>\n"
    "  <Line num=\"5\"><Cell num=\"7\" Item=\"3\"/><Cell num=\"8\" Item=\"4\" BottomBoards=\"1\"/>"
    "<Cell num=\"9\" Item=\"5\"/><Cell num=\"10\" Item=\"1\"/><Cell num=\"11\" Item=\"6\"/></Line>\n"
    "  <Line num=\"6\"><Cell num=\"7\" Item=\"4\"/><Cell num=\"8\" Item=\"5\"/><Cell num=\"9\" Item=\"6\"/></Line>\n"
    "</Level>\n";

class BoardSnapshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!GameContentBaked())
            GTEST_SKIP() << "the build baked no content";
        // The board's art from the baked tree, the level written here.
        const fs::path tree = BinaryDir() + "content/tree/";
        for (const char* folder : { "graph/m3", "graph/particles", "particles", "graph/scene_tex", "Hints", "fonts" }) {
            fs::path to = fs::path(program.Path()) / folder;
            fs::create_directories(to);
            fs::copy(tree / folder, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        program.Write("level/levels.xml", "<Levels><Level number=\"1\"/></Levels>\n");
        program.Write("level/001.xml", kLevel);

        platform = Platform_Create("sdl");
        ASSERT_NE(platform, nullptr);
        platform->files = std::make_unique<PlatformFiles>(program.Path(), user.Path());
        g_platform = platform.get();
        engine = engineCreate(ENGINE_VERSION);
        ASSERT_NE(engine, nullptr);
        g_engine = engine;
        engine->System_SetStateBool(ENGINE_WINDOWED, true);
        engine->System_SetStateBool(ENGINE_USESOUND, false);
        engine->System_SetStateBool(ENGINE_SHOWSPLASH, false);
        engine->System_SetStateBool(ENGINE_ZBUFFER, true);
        engine->System_SetStateBool(ENGINE_ZTEST, false);
        engine->System_SetStateBool(ENGINE_TEXTUREFILTER, false);
        engine->System_SetStateInt(ENGINE_SCREENWIDTH, 1366);
        engine->System_SetStateInt(ENGINE_SCREENHEIGHT, 768);
        ASSERT_TRUE(engine->System_Initiate()) << engine->System_GetErrorMessage();
        cache = std::make_unique<CResourceCache>();
        g_resourceCache = cache.get();
        Effects_InstallResourceLoaders();
        cache->LoadFonts();
        profiles = std::make_unique<CProfiles>();
        g_profiles = profiles.get();
        profiles->LoadStageList();
        profiles->AddProfile("Tess", 0);
        profiles->SetActiveProfile(0);
    }
    void TearDown() override
    {
        board.reset();
        g_profiles = nullptr;
        profiles.reset();
        g_resourceCache = nullptr;
        cache.reset();
        if (engine) {
            engine->System_Shutdown();
            engine->Release();
        }
        g_engine = nullptr;
        g_platform = nullptr;
        platform.reset();
    }

    TempDir program, user;
    std::unique_ptr<Platform> platform;
    Engine* engine = nullptr;
    std::unique_ptr<CResourceCache> cache;
    std::unique_ptr<CProfiles> profiles;
    std::unique_ptr<CM3> board;
};

int Channel(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

} // namespace

TEST_F(BoardSnapshot, TheBoardLooksAsStored)
{
    engine->Random_Seed(7);
    board = std::make_unique<CM3>();
    board->Start(nullptr);
    board->InitLevel(1);
    ASSERT_TRUE(board->levelLoaded);
    // Past the intro: every piece has flown in and landed.
    for (int i = 0; i < 160; ++i)
        board->Update(1.0 / 64);
    ASSERT_FALSE(board->intro);

    ASSERT_TRUE(engine->Gfx_BeginScene());
    engine->Gfx_Clear(0xFF203050u);
    board->Render();
    engine->Gfx_EndScene();
    GfxDevice* device = nullptr;
    ASSERT_TRUE(engine->Gfx_GetDevice(&device, nullptr));
    std::vector<uint32_t> screen;
    int w = 0, h = 0;
    ASSERT_TRUE(device->ReadBackBuffer(&screen, &w, &h));
    engine->Gfx_RestoreRenderState();
    ASSERT_EQ(w, 1366);
    ASSERT_EQ(h, 768);
    std::vector<uint32_t> shot(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            shot[size_t(y) * kWidth + size_t(x)] = 0xFF000000u | screen[size_t(kTop + y) * size_t(w) + size_t(kLeft + x)];

    const std::string stored = SourceDir() + "/tests/fixtures/match3/board_snapshot.png";
    if (const char* write = std::getenv("Q6_WRITE_SNAPSHOTS"); write && *write == '1') {
        std::vector<uint8_t> png = MakePngArgb(kWidth, kHeight, shot);
        fs::create_directories(fs::path(stored).parent_path());
        std::ofstream(stored, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        GTEST_SKIP() << "wrote " << stored;
    }
    std::ifstream in(SourcePath("tests/fixtures/match3/board_snapshot.png"), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Image expected;
    ASSERT_TRUE(Image_Decode(bytes.data(), bytes.size(), &expected));
    ASSERT_EQ(expected.width, kWidth);
    ASSERT_EQ(expected.height, kHeight);

    int off = 0, worst = 0;
    double sum = 0;
    for (size_t i = 0; i < shot.size(); ++i) {
        int d = 0;
        for (int shift : { 16, 8, 0 })
            d = std::max(d, std::abs(Channel(shot[i], shift) - Channel(expected.pixels[i], shift)));
        worst = std::max(worst, d);
        sum += d;
        off += d > 12;
    }
    EXPECT_LE(off, int(shot.size() / 200)) << off << " pixels differ by more than 12 steps (worst " << worst << ")";
    EXPECT_LT(sum / double(shot.size()), 2.0) << "the mean difference per pixel";
}
