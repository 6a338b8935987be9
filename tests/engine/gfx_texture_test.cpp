/*
 * Checks the engine's textures, render targets and snapshots against the recording device. Most
 * image data is a PNG built in memory, passed to Texture_Load() with its size, and read back
 * through Texture_Lock() or by width and height. Failures are scripted on the device as counts
 * that are used up by the next matching calls. Counts of live resources then show whether a failed
 * call left something behind; the engine's two shared buffers are part of each such count.
 */
#include "gfx_fixture.h"

#include <png.h>

#include "platform/headless/headless.h"

namespace {

class GfxTextureTest : public GfxTest {
protected:
    // A failed assertion in SetUp keeps the test body from running, so the tests can use e and dev
    // without checking them.
    void SetUp() override { ASSERT_NE(Start(), nullptr); }
};

TEST_F(GfxTextureTest, LoadedTextureKeepsItsImageSizeAndPixels)
{
    // The second and third pixels are partly and fully transparent but have colour, so a loader
    // that multiplied by alpha or dropped the colour of clear pixels would be caught.
    std::vector<uint32_t> pixels = { 0xFF112233u, 0x80445566u, 0x00778899u, 0xFFAABBCCu, 0xFF000000u, 0xFFFFFFFFu };
    std::vector<uint8_t> png = MakePngArgb(3, 2, pixels);
    // With a size the pointer is taken as image data. Without one, as in LoadFailures, it is a
    // file name.
    HTEXTURE tex = e->Texture_Load(reinterpret_cast<const char*>(png.data()), uint32_t(png.size()));
    ASSERT_NE(tex, 0u) << e->System_GetErrorMessage();
    EXPECT_EQ(e->Texture_GetWidth(tex, true), 3);
    EXPECT_EQ(e->Texture_GetHeight(tex, true), 2);
    EXPECT_EQ(e->Texture_GetWidth(tex), 3);
    uint32_t* p = e->Texture_Lock(tex, true);
    ASSERT_NE(p, nullptr);
    // A plain running index works only because this texture is not padded: its rows are 3 pixels
    // apart, just like the image's.
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(p[i], pixels[i]) << "pixel " << i;
    e->Texture_Unlock(tex);
    e->Texture_Free(tex);
    // A freed handle is still accepted as an argument: the width is 0 and the lock gives null.
    EXPECT_EQ(e->Texture_GetWidth(tex), 0);
    EXPECT_EQ(e->Texture_Lock(tex), nullptr);
}

TEST_F(GfxTextureTest, PaddedTexturesReportTheImageSizeOnlyWhenAskedFor)
{
    dev->Script().padTexturesToPowerOfTwo = true;
    std::vector<uint8_t> png = MakePngArgb(3, 5, std::vector<uint32_t>(15, 0xFF123456u));
    HTEXTURE tex = e->Texture_Load(reinterpret_cast<const char*>(png.data()), uint32_t(png.size()));
    ASSERT_NE(tex, 0u);
    EXPECT_EQ(e->Texture_GetWidth(tex, true), 3);
    EXPECT_EQ(e->Texture_GetHeight(tex, true), 5);
    // 3 by 5 is padded to 4 by 8. Without the flag the calls return the texture's own size, which
    // is the one to use for stepping through locked rows.
    EXPECT_EQ(e->Texture_GetWidth(tex), 4);
    EXPECT_EQ(e->Texture_GetHeight(tex), 8);
    // Rows are the texture's width apart; the padding stays clear.
    uint32_t* p = e->Texture_Lock(tex, true);
    ASSERT_NE(p, nullptr);
    // Index 18 is row 4, column 2, the last pixel of the image. Index 19, right after it, is
    // already padding.
    EXPECT_EQ(p[4 * 4 + 2], 0xFF123456u);
    EXPECT_EQ(p[4 * 4 + 3], 0u);
    e->Texture_Unlock(tex);
}

TEST_F(GfxTextureTest, LoadFailures)
{
    std::vector<uint8_t> png = MakePngArgb(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFFu));
    // 30 bytes end inside the PNG's header chunk, which runs to byte 33, so not even the image
    // size can be read in full.
    std::vector<uint8_t> cut(png.begin(), png.begin() + 30);
    EXPECT_EQ(e->Texture_Load(reinterpret_cast<const char*>(cut.data()), uint32_t(cut.size())), 0u);
    EXPECT_STREQ(e->System_GetErrorMessage(), "Can't create texture");
    EXPECT_EQ(e->Texture_Load("no such file.png"), 0u);
    EXPECT_EQ(e->Texture_Load(nullptr), 0u);
    // Set only now, so that the failure meets the intact PNG: the image decodes and the texture
    // creation is what fails.
    dev->Script().failTextures = 1;
    EXPECT_EQ(e->Texture_Load(reinterpret_cast<const char*>(png.data()), uint32_t(png.size())), 0u);
    EXPECT_EQ(dev->LiveResources(), 2) << "only the shared buffers";
}

TEST_F(GfxTextureTest, CreatedTextureIsNotListed)
{
    HTEXTURE tex = e->Texture_Create(16, 8);
    ASSERT_NE(tex, 0u);
    // Image sizes are kept for loaded textures only, so asking for one here gives 0, while the
    // texture's own size is still known.
    EXPECT_EQ(e->Texture_GetWidth(tex, true), 0);
    EXPECT_EQ(e->Texture_GetWidth(tex), 16);
    EXPECT_EQ(e->Texture_GetHeight(tex), 8);
    EXPECT_EQ(e->Texture_Create(0, 8), 0u);
    EXPECT_STREQ(e->System_GetErrorMessage(), "Can't create texture");
}

// A rectangle has to lie wholly inside the 16 by 8 texture. 15 + 1 = 16 still fits, but 14 + 3 =
// 17 is past the right edge and 6 + 3 = 9 past the bottom. The returned pointer is at top * 16 +
// left, so (2, 3) gives 50. A zero width locks everything and the corner (5, 5) is ignored, hence
// offset 0.
TEST_F(GfxTextureTest, LockChecksFormatAndRectangle)
{
    HTEXTURE tex = e->Texture_Create(16, 8);
    struct {
        const char* name;
        int left, top, width, height;
        bool ok;
        int offset; // of the returned pixel from the first
    } cases[] = {
        { "whole texture", 0, 0, 0, 0, true, 0 },
        { "inside", 2, 3, 4, 4, true, 3 * 16 + 2 },
        { "to the corner", 15, 7, 1, 1, true, 7 * 16 + 15 },
        { "a zero side means the whole texture", 5, 5, 0, 3, true, 0 },
        { "past the right edge", 14, 0, 3, 1, false, 0 },
        { "past the bottom edge", 0, 6, 1, 3, false, 0 },
        { "negative corner", -1, 0, 2, 2, false, 0 },
    };
    // The address of the first pixel, kept after the unlock only to measure offsets from. This
    // relies on the device giving the same memory at each lock.
    uint32_t* base = e->Texture_Lock(tex, false);
    ASSERT_NE(base, nullptr);
    e->Texture_Unlock(tex);
    for (auto c : cases) {
        uint32_t* p = e->Texture_Lock(tex, false, c.left, c.top, c.width, c.height);
        EXPECT_EQ(p != nullptr, c.ok) << c.name;
        if (p) {
            EXPECT_EQ(p - base, c.offset) << c.name;
            e->Texture_Unlock(tex);
        } else {
            EXPECT_STREQ(e->System_GetErrorMessage(), "Can't lock texture") << c.name;
        }
    }

    // Only 32-bit textures lock.
    auto other = dev->CreateTexture(4, 4, 1, 0, GFXFMT_R5G6B5, GFXPOOL_MANAGED);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(e->Texture_Lock(other->Handle()), nullptr);
    EXPECT_EQ(e->Texture_Lock(0), nullptr);
    e->Texture_Unlock(0);
}

TEST_F(GfxTextureTest, LockedAndChangedTextureKeepsTheChange)
{
    HTEXTURE tex = e->Texture_Create(4, 4);
    uint32_t* p = e->Texture_Lock(tex, false, 1, 1, 2, 2);
    ASSERT_NE(p, nullptr);
    p[0] = 0xFFFF0000u;
    // The lock starts at texel (1, 1), so index 5 is one row down and one column right: texel (2,
    // 2), read back below as index 10.
    p[4 + 1] = 0xFF00FF00u; // the next row is a whole texture width on
    e->Texture_Unlock(tex);
    p = e->Texture_Lock(tex, true);
    EXPECT_EQ(p[1 * 4 + 1], 0xFFFF0000u);
    EXPECT_EQ(p[2 * 4 + 2], 0xFF00FF00u);
    EXPECT_EQ(p[0], 0u);
    e->Texture_Unlock(tex);
}

TEST_F(GfxTextureTest, ReleaseFreesEveryTextureBeforeTheDevice)
{
    e->Texture_Create(4, 4);
    std::vector<uint8_t> png = MakePngArgb(1, 1, { 0xFFFFFFFFu });
    e->Texture_Load(reinterpret_cast<const char*>(png.data()), uint32_t(png.size()));
    e->Target_Create(32, 32, true);
    // The two shared buffers, the two textures, and the target's texture with its depth buffer.
    EXPECT_EQ(dev->LiveResources(), 2 + 2 + 2);
    // A resource someone else still holds outlives the device safely.
    auto held = dev->CreateTexture(2, 2, 1, 0, GFXFMT_A8R8G8B8, GFXPOOL_MANAGED);
    e->System_Shutdown();
    EXPECT_EQ(Recording_Device(), nullptr);
    uint32_t* data = nullptr;
    EXPECT_EQ(held->Lock(nullptr, 0, &data, nullptr), GFX_ERR_INVALIDCALL);
}

TEST_F(GfxTextureTest, RenderTargetDrawsWithItsOwnProjectionAndNoPresent)
{
    HTARGET target = e->Target_Create(256, 128, false);
    ASSERT_NE(target, 0u);
    HTEXTURE tt = e->Target_GetTexture(target);
    ASSERT_NE(tt, 0u);
    EXPECT_EQ(e->Texture_GetWidth(tt), 256);
    EXPECT_EQ(e->Target_GetTexture(0), 0u);
    const int presents = dev->presents;

    ASSERT_TRUE(e->Gfx_BeginScene(target));
    e->Gfx_Clear(0);
    engineQuad q = MakeQuad(0, 0, 256, 128, 0xFFFFFFFFu);
    e->Gfx_RenderQuad(&q);
    e->Gfx_EndScene();
    // Ending a scene on a target presents nothing. Its draws stay in dev->frame until the screen's
    // scene is presented, which is why lastFrame below has two entries.
    EXPECT_EQ(dev->presents, presents);
    ASSERT_EQ(dev->frame.size(), 1u);
    // A reference into dev->frame, so it is used up before the next draw adds to that vector.
    const RecordedDraw& d = dev->frame[0];
    EXPECT_EQ(d.targetTexture, tt);
    // The target was created without a depth buffer, so depth testing has to be off while it is
    // drawn to.
    EXPECT_EQ(d.RenderState(GFXRS_ZENABLE), 0u);
    // The target's corner (0, 0) maps to NDC (-1, 1) after the half-pixel shift.
    float out[3];
    MatrixTransformPoint(d.state.projection, 0.5f, 0.5f, 0, out);
    EXPECT_NEAR(out[0], -1.0f, 1e-5f);
    EXPECT_NEAR(out[1], 1.0f, 1e-5f);

    // Back to the screen: the screen's projection again, then a present.
    ASSERT_TRUE(e->Gfx_BeginScene(0));
    engineQuad shown = MakeQuad(0, 0, 256, 128, 0xFFFFFFFFu, tt);
    e->Gfx_RenderQuad(&shown);
    e->Gfx_EndScene();
    EXPECT_EQ(dev->presents, presents + 1);
    ASSERT_EQ(dev->lastFrame.size(), 2u);
    EXPECT_EQ(dev->lastFrame[1].targetTexture, 0u);
    EXPECT_EQ(dev->lastFrame[1].texture[0], tt);
    // The far corner of the 1366 by 768 screen with the same half-pixel shift, which maps to NDC
    // (1, -1). The 256 by 128 projection of the target would put it elsewhere.
    MatrixTransformPoint(dev->lastFrame[1].state.projection, 1366.5f, 768.5f, 0, out);
    EXPECT_NEAR(out[0], 1.0f, 1e-5f);
    EXPECT_NEAR(out[1], -1.0f, 1e-5f);

    e->Target_Free(target);
    EXPECT_EQ(e->Target_GetTexture(target), 0u);
    // A freed target is refused. The scene does not fall back to the screen.
    EXPECT_FALSE(e->Gfx_BeginScene(target));
    EXPECT_EQ(dev->misuses, 0) << dev->lastMisuse;
}

TEST_F(GfxTextureTest, TargetFailures)
{
    dev->Script().failRenderTargets = 1;
    EXPECT_EQ(e->Target_Create(64, 64, false), 0u);
    EXPECT_STREQ(e->System_GetErrorMessage(), "Can't create render target texture: 8007000e");
    // The one scripted texture failure is used up, so this time the texture is created and the
    // depth buffer is what fails.
    dev->Script().failDepthSurfaces = 1;
    EXPECT_EQ(e->Target_Create(64, 64, true), 0u);
    EXPECT_STREQ(e->System_GetErrorMessage(), "Can't create render target depth buffer");
    EXPECT_EQ(dev->LiveDefaultPoolResources(), 2) << "the failed target's texture went";
}

TEST_F(GfxTextureTest, SnapshotTakesTheFirstFreeNumber)
{
    env.programDir.Write("shot000.bmp", "x");
    // The files leave a gap at 001. The search has to take the first gap, not the number after the
    // highest, and must leave the existing files alone.
    env.programDir.Write("shot002.bmp", "x");
    ASSERT_TRUE(e->Gfx_BeginScene());
    e->Gfx_Clear(0xFF204080u);
    e->Gfx_EndScene();
    EXPECT_TRUE(e->System_Snapshot());
    ASSERT_TRUE(env.programDir.Exists("shot001.bmp"));
    EXPECT_EQ(env.programDir.Read("shot002.bmp"), "x");
    std::string file = env.programDir.Read("shot001.bmp");
    Image img;
    ASSERT_TRUE(ReadBmp(std::vector<uint8_t>(file.begin(), file.end()), &img));
    EXPECT_EQ(img.width, 1366);
    EXPECT_EQ(img.height, 768);
    // The first and last pixels hold the clear colour, so the picture covers the whole back
    // buffer.
    EXPECT_EQ(img.pixels[0], 0xFF204080u);
    EXPECT_EQ(img.pixels.back(), 0xFF204080u);

    EXPECT_TRUE(e->System_Snapshot("named.bmp"));
    EXPECT_TRUE(env.programDir.Exists("named.bmp"));
}

TEST_F(GfxTextureTest, SnapshotToAPathThatDoesNotFitFails)
{
    ASSERT_TRUE(e->Gfx_BeginScene());
    e->Gfx_Clear(0);
    e->Gfx_EndScene();
    const std::string name(400, 'n');
    // The length is checked both for a name put behind the program folder and for an absolute
    // path.
    EXPECT_FALSE(e->System_Snapshot((name + ".bmp").c_str()));
    EXPECT_FALSE(e->System_Snapshot(("/tmp/" + name + ".bmp").c_str()));
    EXPECT_STREQ(e->System_GetErrorMessage(), "System_Snapshot: path too long");
}

} // namespace
