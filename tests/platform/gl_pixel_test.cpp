/*
 * Pixel conformance of the OpenGL device, through the engine, under SDL's
 * offscreen driver (a real context on llvmpipe). Opaque results must match
 * exactly; blended ones within 2 steps per channel.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <thread>

#include "engine/engine.h"
#include "platform/gfx_device.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "support/gfx_test_support.h"
#include "support/test_support.h"

namespace {

// Starts the engine in a 1366 by 768 window on the platform, as the game
// sets it up for drawing.
void StartGlEngine(Platform* platform, Engine** out)
{
    g_platform = platform;
    Engine* e = engineCreate(ENGINE_VERSION);
    ASSERT_NE(e, nullptr);
    g_engine = e;
    *out = e;
    e->System_SetStateBool(ENGINE_WINDOWED, true);
    e->System_SetStateBool(ENGINE_USESOUND, false);
    e->System_SetStateBool(ENGINE_SHOWSPLASH, false);
    e->System_SetStateBool(ENGINE_ZBUFFER, true);
    e->System_SetStateBool(ENGINE_ZTEST, false);
    e->System_SetStateBool(ENGINE_TEXTUREFILTER, false); // anisotropic, as the game runs
    e->System_SetStateInt(ENGINE_SCREENWIDTH, 1366);
    e->System_SetStateInt(ENGINE_SCREENHEIGHT, 768);
    ASSERT_TRUE(e->System_Initiate()) << e->System_GetErrorMessage();
}

class GlPixelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_platform = Platform_Create("sdl").release();
        ASSERT_NE(s_platform, nullptr);
        StartGlEngine(s_platform, &s_engine);
    }
    static void TearDownTestSuite()
    {
        if (s_engine) {
            s_engine->System_Shutdown();
            s_engine->Release();
        }
        s_engine = nullptr;
        g_engine = nullptr;
        delete s_platform;
        s_platform = nullptr;
        g_platform = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(s_engine, nullptr);
        e = s_engine;
    }

    // Reads the back buffer after the frame.
    void ReadBack()
    {
        GfxDevice* dev = nullptr;
        ASSERT_TRUE(e->Gfx_GetDevice(&dev, nullptr));
        ASSERT_TRUE(dev->ReadBackBuffer(&pixels, &width, &height));
        e->Gfx_RestoreRenderState();
    }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFFu; }

    // A texture of w by h pixels, rows top first.
    HTEXTURE Texture(int w, int h, const std::vector<uint32_t>& texels)
    {
        HTEXTURE t = e->Texture_Create(w, h);
        uint32_t* p = e->Texture_Lock(t, false);
        EXPECT_NE(p, nullptr);
        if (p)
            std::copy(texels.begin(), texels.end(), p);
        e->Texture_Unlock(t);
        return t;
    }

    static Platform* s_platform;
    static Engine* s_engine;
    Engine* e = nullptr;
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
};

Platform* GlPixelTest::s_platform = nullptr;
Engine* GlPixelTest::s_engine = nullptr;

int Ch(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance)
{
    for (int shift : { 16, 8, 0 }) {
        if (std::abs(Ch(actual, shift) - Ch(expected, shift)) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof(text), "expected 0x%06X got 0x%06X", expected, actual);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(GlPixelTest, TexelsLandOnTheirPixelsWithLinearFiltering)
{
    // Four distinct texels on four pixels: any half-pixel error would blend them.
    HTEXTURE t = Texture(2, 2, { 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu });
    ASSERT_TRUE(e->Gfx_BeginScene());
    e->Gfx_Clear(0xFF000000u);
    engineQuad q = MakeQuad(10, 20, 2, 2, 0xFFFFFFFFu, t);
    e->Gfx_RenderQuad(&q);
    // A one-pixel-wide column of an untextured quad.
    engineQuad column = MakeQuad(30, 20, 1, 3, 0xFF808080u);
    e->Gfx_RenderQuad(&column);
    e->Gfx_EndScene();
    ReadBack();
    ASSERT_EQ(width, 1366);
    ASSERT_EQ(height, 768);
    EXPECT_EQ(At(10, 20), 0xFF0000u);
    EXPECT_EQ(At(11, 20), 0x00FF00u);
    EXPECT_EQ(At(10, 21), 0x0000FFu);
    EXPECT_EQ(At(11, 21), 0xFFFFFFu);
    EXPECT_EQ(At(9, 20), 0u);
    EXPECT_EQ(At(12, 21), 0u);
    EXPECT_EQ(At(10, 19), 0u);
    EXPECT_EQ(At(10, 22), 0u);
    EXPECT_EQ(At(29, 21), 0u);
    EXPECT_EQ(At(30, 20), 0x808080u);
    EXPECT_EQ(At(30, 22), 0x808080u);
    EXPECT_EQ(At(31, 21), 0u);
    EXPECT_EQ(At(30, 23), 0u);
    e->Texture_Free(t);
}

struct BlendCase {
    const char* name;
    int blend;
    uint32_t expected; // over the background 0x404040
};

TEST_F(GlPixelTest, BlendModesOverAKnownBackground)
{
    // Texel (a 0x80, r 0xFF, g 0x80, b 0x00), vertex colour (a 0xFF, 0x80, 0xFF, 0x40).
    HTEXTURE t = Texture(1, 1, { 0x80FF8000u });
    const uint32_t col = 0xFF80FF40u;
    // a = 128/255 = 0.502; modulated colour = (0x80, 0x80, 0x00).
    const BlendCase cases[] = {
        // 0x80 * 0.502 + 0x40 * 0.498 = 96.1
        { "default: modulate, alpha blend", BLEND_DEFAULT, 0x606020u },
        // the vertex colour with the texture's alpha: 0x80 * .502 + 31.9 = 96.1, 0xFF * .502 + 31.9 = 160, 0x40
        { "vertex colour, alpha blend", BLEND_VERTEXCOLOR | BLEND_ALPHABLEND, 0x60A040u },
        // 0x80 * 0.502 + 0x40 = 128.3
        { "additive", 0, 0x808040u },
        // texture + colour saturates to (0xFF, 0xFF, 0x40): 255 * 0.502 + 31.9 = 159.9, 0x40 * 0.502 + 31.9 = 64
        { "colour add, alpha blend", BLEND_COLORADD | BLEND_ALPHABLEND, 0xA0A040u },
    };
    ASSERT_TRUE(e->Gfx_BeginScene());
    e->Gfx_Clear(0xFF404040u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        engineQuad q = MakeQuad(100 + 10 * float(i), 100, 4, 4, col, t, cases[i].blend);
        e->Gfx_RenderQuad(&q);
    }
    e->Gfx_EndScene();
    ReadBack();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(Near(At(101 + 10 * int(i), 101), cases[i].expected, 2)) << cases[i].name;
    EXPECT_EQ(At(98, 101), 0x404040u);
    e->Texture_Free(t);
}

TEST_F(GlPixelTest, EmptyStageIsWhiteAndAlphaTestDropsClearTexels)
{
    HTEXTURE t = Texture(2, 1, { 0x00FF0000u, 0x01FF0000u });
    ASSERT_TRUE(e->Gfx_BeginScene());
    e->Gfx_Clear(0xFF000080u);
    engineQuad plain = MakeQuad(10, 10, 4, 4, 0xFF00FF00u);
    e->Gfx_RenderQuad(&plain);
    // Without blending a texel's colour is written as it is, unless the
    // alpha test (alpha at least 1) drops it.
    GfxDevice* dev = nullptr;
    ASSERT_TRUE(e->Gfx_GetDevice(&dev, nullptr));
    dev->SetRenderState(GFXRS_ALPHABLENDENABLE, 0);
    e->Gfx_RestoreRenderState();
    engineQuad q = MakeQuad(20, 10, 2, 1, 0xFFFFFFFFu, t);
    e->Gfx_RenderQuad(&q);
    ASSERT_TRUE(e->Gfx_GetDevice(&dev, nullptr));
    dev->SetRenderState(GFXRS_ALPHABLENDENABLE, 1);
    e->Gfx_RestoreRenderState();
    e->Gfx_EndScene();
    ReadBack();
    EXPECT_EQ(At(11, 11), 0x00FF00u);
    EXPECT_EQ(At(20, 10), 0x000080u) << "alpha 0 fails the test";
    EXPECT_EQ(At(21, 10), 0xFF0000u) << "alpha 1 passes";
    e->Texture_Free(t);
}

TEST_F(GlPixelTest, SecondStageBlendsByVertexAlphaAndTheFactorScalesAlpha)
{
    HTEXTURE red = Texture(1, 1, { 0xFFFF0000u });
    HTEXTURE blue = Texture(1, 1, { 0xFF0000FFu });
    HTEXTURE white = Texture(1, 1, { 0xFFFFFFFFu });
    ASSERT_TRUE(e->Gfx_BeginScene());
    e->Gfx_Clear(0xFF000000u);
    // Two pictures blended by the vertex alpha 0x40: a quarter of the second.
    engineQuad2 q {};
    const float xs[4] = { 10, 14, 14, 10 }, ys[4] = { 10, 10, 14, 14 };
    for (int i = 0; i < 4; ++i)
        q.v[i] = engineVertex2 { xs[i], ys[i], 0.5f, 0x40FFFFFFu, 0.5f, 0.5f, 0.5f, 0.5f };
    q.tex0 = red;
    q.tex1 = blue;
    q.blend = BLEND_DEFAULT;
    e->Gfx_RenderQuad2(&q);
    // What the scene renderer does: the texture's colour, its alpha times
    // the texture factor's.
    GfxDevice* dev = nullptr;
    ASSERT_TRUE(e->Gfx_GetDevice(&dev, nullptr));
    dev->SetTextureStageState(0, GFXTSS_COLOROP, GFXTOP_SELECTARG1);
    dev->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
    dev->SetTextureStageState(0, GFXTSS_ALPHAARG2, GFXTA_TFACTOR);
    dev->SetRenderState(GFXRS_TEXTUREFACTOR, 0x80000000u);
    e->Gfx_RestoreRenderState();
    engineQuad w = MakeQuad(20, 10, 4, 4, 0xFF00FF00u, white);
    e->Gfx_RenderQuad(&w);
    ASSERT_TRUE(e->Gfx_GetDevice(&dev, nullptr));
    dev->SetTextureStageState(0, GFXTSS_COLOROP, GFXTOP_MODULATE);
    dev->SetTextureStageState(0, GFXTSS_ALPHAARG2, GFXTA_DIFFUSE);
    e->Gfx_RestoreRenderState();
    e->Gfx_EndScene();
    ReadBack();
    // 0xFF * (1 - 0.251) = 191, 0xFF * 0.251 = 64
    EXPECT_TRUE(Near(At(11, 11), 0xBF0040u, 2));
    // white at half alpha over black, whatever the vertex colour
    EXPECT_TRUE(Near(At(21, 11), 0x808080u, 2));
    e->Texture_Free(red);
    e->Texture_Free(blue);
    e->Texture_Free(white);
}

TEST_F(GlPixelTest, RenderTargetIsDrawnBackTheRightWayUp)
{
    HTARGET target = e->Target_Create(64, 32, false);
    ASSERT_NE(target, 0u) << e->System_GetErrorMessage();
    ASSERT_TRUE(e->Gfx_BeginScene(target));
    e->Gfx_Clear(0xFFFF0000u);
    engineQuad blue = MakeQuad(4, 2, 8, 6, 0xFF0000FFu);
    e->Gfx_RenderQuad(&blue);
    e->Gfx_EndScene();

    ASSERT_TRUE(e->Gfx_BeginScene());
    e->Gfx_Clear(0xFF000000u);
    engineQuad shown = MakeQuad(200, 300, 64, 32, 0xFFFFFFFFu, e->Target_GetTexture(target));
    e->Gfx_RenderQuad(&shown);
    e->Gfx_EndScene();
    ReadBack();
    EXPECT_EQ(At(200, 300), 0xFF0000u);
    EXPECT_EQ(At(204, 302), 0x0000FFu);
    EXPECT_EQ(At(211, 307), 0x0000FFu);
    EXPECT_EQ(At(212, 307), 0xFF0000u);
    EXPECT_EQ(At(204, 308), 0xFF0000u);
    EXPECT_EQ(At(263, 331), 0xFF0000u);
    EXPECT_EQ(At(264, 331), 0u);
    e->Target_Free(target);
}

// A 64 by 32 picture at the top left of the screen or of a target, made of
// what depends on the target's orientation and place: a clear and a quad
// inside a clipping rectangle, culling, and a depth test.
void DrawOrientationScene(Engine* e)
{
    e->Gfx_Clear(0xFFFF0000u);
    e->Gfx_SetClipping(4, 2, 40, 20);
    e->Gfx_Clear(0xFF00FF00u);
    engineQuad over = MakeQuad(0, 0, 30, 30, 0xFF0000FFu);
    e->Gfx_RenderQuad(&over);
    e->Gfx_SetClipping();

    // The quad's triangles turn clockwise on the screen.
    GfxDevice* dev = nullptr;
    ASSERT_TRUE(e->Gfx_GetDevice(&dev, nullptr));
    dev->SetRenderState(GFXRS_CULLMODE, GFXCULL_CW);
    e->Gfx_RestoreRenderState();
    engineQuad culled = MakeQuad(48, 2, 6, 6, 0xFFFFFFFFu);
    e->Gfx_RenderQuad(&culled);
    ASSERT_TRUE(e->Gfx_GetDevice(&dev, nullptr));
    dev->SetRenderState(GFXRS_CULLMODE, GFXCULL_CCW);
    e->Gfx_RestoreRenderState();
    engineQuad kept = MakeQuad(48, 10, 6, 6, 0xFFFFFFFFu);
    e->Gfx_RenderQuad(&kept);

    // The far quad drawn second stays behind the near one.
    ASSERT_TRUE(e->Gfx_GetDevice(&dev, nullptr));
    dev->SetRenderState(GFXRS_CULLMODE, GFXCULL_NONE);
    ASSERT_EQ(dev->Clear(GFXCLEAR_ZBUFFER, 0, 1.0f, 0), GFX_OK);
    dev->SetRenderState(GFXRS_ZENABLE, 1);
    e->Gfx_RestoreRenderState();
    engineQuad nearQuad = MakeQuad(48, 20, 8, 8, 0xFFFFFF00u, 0, BLEND_DEFAULT | BLEND_ZWRITE);
    engineQuad farQuad = MakeQuad(52, 24, 8, 8, 0xFFFF00FFu, 0, BLEND_DEFAULT | BLEND_ZWRITE);
    for (int i = 0; i < 4; ++i) {
        nearQuad.v[i].z = 0.2f;
        farQuad.v[i].z = 0.8f;
    }
    e->Gfx_RenderQuad(&nearQuad);
    e->Gfx_RenderQuad(&farQuad);
    ASSERT_TRUE(e->Gfx_GetDevice(&dev, nullptr));
    dev->SetRenderState(GFXRS_ZENABLE, 0);
    e->Gfx_RestoreRenderState();
}

TEST_F(GlPixelTest, TargetDrawnBackMatchesTheSamePictureOnTheScreen)
{
    HTARGET target = e->Target_Create(64, 32, true);
    ASSERT_NE(target, 0u) << e->System_GetErrorMessage();
    ASSERT_TRUE(e->Gfx_BeginScene(target));
    DrawOrientationScene(e);
    e->Gfx_EndScene();

    ASSERT_TRUE(e->Gfx_BeginScene());
    e->Gfx_Clear(0xFF000000u);
    DrawOrientationScene(e);
    engineQuad shown = MakeQuad(200, 300, 64, 32, 0xFFFFFFFFu, e->Target_GetTexture(target));
    e->Gfx_RenderQuad(&shown);
    e->Gfx_EndScene();
    ReadBack();
    e->Target_Free(target);

    // The picture on the screen, where its pixels belong.
    EXPECT_EQ(At(4, 2), 0x0000FFu);
    EXPECT_EQ(At(29, 21), 0x0000FFu);
    EXPECT_EQ(At(30, 21), 0x00FF00u);
    EXPECT_EQ(At(43, 2), 0x00FF00u);
    EXPECT_EQ(At(3, 2), 0xFF0000u);
    EXPECT_EQ(At(4, 1), 0xFF0000u);
    EXPECT_EQ(At(44, 21), 0xFF0000u);
    EXPECT_EQ(At(29, 22), 0xFF0000u);
    EXPECT_EQ(At(50, 4), 0xFF0000u) << "clockwise culled";
    EXPECT_EQ(At(50, 12), 0xFFFFFFu) << "counter-clockwise culling keeps it";
    EXPECT_EQ(At(53, 25), 0xFFFF00u) << "the near quad stays in front";
    EXPECT_EQ(At(57, 29), 0xFF00FFu);
    // The target drawn back shows every pixel of it the same.
    int differing = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            if (At(200 + x, 300 + y) != At(x, y) && ++differing <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " of the target";
    EXPECT_EQ(differing, 0);
}

TEST_F(GlPixelTest, TextureChangedUnderALockShowsAtTheNextDraw)
{
    HTEXTURE t = Texture(4, 4, std::vector<uint32_t>(16, 0xFF202020u));
    auto draw = [&] {
        ASSERT_TRUE(e->Gfx_BeginScene());
        e->Gfx_Clear(0);
        engineQuad q = MakeQuad(50, 50, 4, 4, 0xFFFFFFFFu, t);
        e->Gfx_RenderQuad(&q);
        e->Gfx_EndScene();
        ReadBack();
    };
    draw();
    EXPECT_EQ(At(52, 52), 0x202020u);

    // Another thread fills a part of it, as the video renderer does.
    std::thread filler([&] {
        uint32_t* p = e->Texture_Lock(t, false, 2, 2, 2, 2);
        ASSERT_NE(p, nullptr);
        p[0] = 0xFF00C000u;
        p[4 + 1] = 0xFFC00000u;
        e->Texture_Unlock(t);
    });
    filler.join();
    draw();
    EXPECT_EQ(At(51, 51), 0x202020u);
    EXPECT_EQ(At(52, 52), 0x00C000u);
    EXPECT_EQ(At(53, 53), 0xC00000u);
    e->Texture_Free(t);
}

TEST_F(GlPixelTest, SnapshotIsTheBackBuffer)
{
    TempDir dir;
    ASSERT_TRUE(e->Gfx_BeginScene());
    e->Gfx_Clear(0xFF102030u);
    engineQuad q = MakeQuad(0, 0, 3, 2, 0xFFFFFF00u);
    e->Gfx_RenderQuad(&q);
    e->Gfx_EndScene();
    std::string path = dir.File("shot.bmp");
    e->System_Snapshot(path.c_str());
    std::string file = dir.Read("shot.bmp");
    Image img;
    ASSERT_TRUE(ReadBmp(std::vector<uint8_t>(file.begin(), file.end()), &img));
    ASSERT_EQ(img.width, 1366);
    ASSERT_EQ(img.height, 768);
    EXPECT_EQ(img.pixels[0], 0xFFFFFF00u);
    EXPECT_EQ(img.pixels[1 * 1366 + 2], 0xFFFFFF00u);
    EXPECT_EQ(img.pixels[2 * 1366], 0xFF102030u);
    EXPECT_EQ(img.pixels[3], 0xFF102030u);
    EXPECT_EQ(img.pixels.back(), 0xFF102030u);
}

// SDL's offscreen driver keeps a window's surface at the size the window
// was made with, whatever it is resized to later. Windows made at twice the
// size asked for thus have a drawable twice the size of the back buffer,
// as on a desktop scaled by two.
class DoubledWindows : public PlatformWindowSystem {
public:
    explicit DoubledWindows(std::unique_ptr<PlatformWindowSystem> inner) : m_inner(std::move(inner)) {}
    bool Register() override { return m_inner->Register(); }
    void Unregister() override { m_inner->Unregister(); }
    std::unique_ptr<PlatformWindow> CreateWindow(const char* title, const WindowPlacement& placement) override
    {
        WindowPlacement doubled = placement;
        doubled.width *= 2;
        doubled.height *= 2;
        return m_inner->CreateWindow(title, doubled);
    }
    bool PeekMessage(PlatformMessage* out) override { return m_inner->PeekMessage(out); }
    void PostMessage(const PlatformMessage& msg) override { m_inner->PostMessage(msg); }
    bool IsKeyHeld(int vk) override { return m_inner->IsKeyHeld(vk); }
    bool IsKeyToggled(int vk) override { return m_inner->IsKeyToggled(vk); }
    void GetScreenSize(int* w, int* h) override { m_inner->GetScreenSize(w, h); }
    void GetFrameMetrics(int* bw, int* bh, int* ch) override { m_inner->GetFrameMetrics(bw, bh, ch); }
    bool GetDesktopMode(DisplayMode* mode) override { return m_inner->GetDesktopMode(mode); }
    std::vector<DisplayMode> GetDisplayModes() override { return m_inner->GetDisplayModes(); }

private:
    std::unique_ptr<PlatformWindowSystem> m_inner;
};

class GlDoubledDrawableTest : public GlPixelTest {
protected:
    static void SetUpTestSuite()
    {
        s_platform = Platform_Create("sdl").release();
        ASSERT_NE(s_platform, nullptr);
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::strcmp(driver, "offscreen") != 0)
            return; // only that driver's surfaces keep their first size
        s_platform->windows = std::make_unique<DoubledWindows>(std::move(s_platform->windows));
        StartGlEngine(s_platform, &s_engine);
    }
    void SetUp() override
    {
        if (!s_engine)
            GTEST_SKIP() << "needs SDL's offscreen driver";
        e = s_engine;
    }
};

TEST_F(GlDoubledDrawableTest, TheBackBufferFillsTheDrawableTheRightWayUp)
{
    // A target whose top half is red, drawn back below.
    HTARGET target = e->Target_Create(16, 8, false);
    ASSERT_NE(target, 0u) << e->System_GetErrorMessage();
    ASSERT_TRUE(e->Gfx_BeginScene(target));
    e->Gfx_Clear(0xFF0000FFu);
    engineQuad top = MakeQuad(0, 0, 16, 4, 0xFFFF0000u);
    e->Gfx_RenderQuad(&top);
    e->Gfx_EndScene();

    ASSERT_TRUE(e->Gfx_BeginScene());
    e->Gfx_Clear(0xFF000000u);
    engineQuad small = MakeQuad(10, 20, 3, 2, 0xFFFF0000u);
    e->Gfx_RenderQuad(&small);
    e->Gfx_SetClipping(100, 100, 50, 30);
    e->Gfx_Clear(0xFF808080u);
    engineQuad clipped = MakeQuad(90, 90, 20, 20, 0xFF0000FFu);
    e->Gfx_RenderQuad(&clipped);
    e->Gfx_SetClipping();
    engineQuad corner = MakeQuad(1360, 762, 6, 6, 0xFF00FF00u);
    e->Gfx_RenderQuad(&corner);
    engineQuad shown = MakeQuad(400, 400, 16, 8, 0xFFFFFFFFu, e->Target_GetTexture(target));
    e->Gfx_RenderQuad(&shown);
    e->Gfx_EndScene();
    ReadBack();
    e->Target_Free(target);

    // Read back at the drawable's size, each back-buffer pixel two by two.
    ASSERT_EQ(width, 2732);
    ASSERT_EQ(height, 1536);
    struct Probe {
        int x, y;
        uint32_t expected;
    };
    const Probe probes[] = {
        { 20, 40, 0xFF0000u }, { 25, 43, 0xFF0000u }, { 19, 40, 0 }, { 26, 43, 0 }, { 20, 39, 0 }, { 20, 44, 0 },
        // the clipping rectangle and the clear inside it
        { 200, 200, 0x0000FFu }, { 219, 219, 0x0000FFu }, { 220, 219, 0x808080u }, { 299, 259, 0x808080u },
        { 199, 200, 0 }, { 200, 199, 0 }, { 300, 259, 0 }, { 299, 260, 0 },
        // the bottom right corner of the back buffer is the drawable's
        { 2720, 1524, 0x00FF00u }, { 2731, 1535, 0x00FF00u }, { 2719, 1524, 0 }, { 2720, 1523, 0 },
        // the target with its top at the top
        { 810, 801, 0xFF0000u }, { 810, 805, 0xFF0000u }, { 810, 810, 0x0000FFu }, { 810, 814, 0x0000FFu },
        { 799, 805, 0 }, { 810, 816, 0 },
    };
    for (const Probe& p : probes)
        EXPECT_EQ(At(p.x, p.y), p.expected) << "at " << p.x << "," << p.y;
}

} // namespace
