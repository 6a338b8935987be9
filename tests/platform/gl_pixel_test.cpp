/*
 * Pixel conformance of the OpenGL device, through the engine, under SDL's
 * offscreen driver (a real context on llvmpipe). Opaque results must match
 * exactly; blended ones within 2 steps per channel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "engine/engine.h"
#include "platform/gfx_device.h"
#include "platform/platform.h"
#include "support/gfx_test_support.h"
#include "support/test_support.h"

namespace {

class GlPixelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_platform = Platform_Create("sdl").release();
        ASSERT_NE(s_platform, nullptr);
        g_platform = s_platform;
        s_engine = engineCreate(ENGINE_VERSION);
        ASSERT_NE(s_engine, nullptr);
        g_engine = s_engine;
        s_engine->System_SetStateBool(ENGINE_WINDOWED, true);
        s_engine->System_SetStateBool(ENGINE_USESOUND, false);
        s_engine->System_SetStateBool(ENGINE_SHOWSPLASH, false);
        s_engine->System_SetStateBool(ENGINE_ZBUFFER, true);
        s_engine->System_SetStateBool(ENGINE_ZTEST, false);
        s_engine->System_SetStateBool(ENGINE_TEXTUREFILTER, false); // anisotropic, as the game runs
        s_engine->System_SetStateInt(ENGINE_SCREENWIDTH, 1366);
        s_engine->System_SetStateInt(ENGINE_SCREENHEIGHT, 768);
        ASSERT_TRUE(s_engine->System_Initiate()) << s_engine->System_GetErrorMessage();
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

} // namespace
