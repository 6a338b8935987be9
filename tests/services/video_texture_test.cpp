/*
 * Sends video frames into real engine textures and checks which pixels change, and when. The
 * scripted tests fill a 1024 by 512 texture with a canary, push a frame or call the renderer
 * directly, then read the texture back and count wrong pixels. One test holds the frame lock to
 * show that the copy on another thread waits for it. The last decodes a small generated file with
 * FFmpeg and polls the texture until the clip has started again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/headless/scripted_media.h"
#include "platform/sdl/sdl_backend.h"
#include "services/media/shutdown_flag.h"
#include "services/media/video_clip.h"
#include "support/test_support.h"
#include "support/video_fixture.h"

namespace {

// An opaque picture pixel has the top byte 0xFF, so it can't equal this value.
const uint32_t kCanary = 0xDEADBEEFu;

// A frame of w by h as the graph delivers it (rows bottom-up, B G R, padded
// to 4 bytes) whose picture pixel (x, y) is colour(x, y).
template <typename F>
std::vector<uint8_t> Frame(int w, int h, F colour)
{
    const int pitch = VideoFrame_Pitch(w);
    std::vector<uint8_t> f(size_t(pitch) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = f.data() + size_t(h - 1 - y) * size_t(pitch);
        for (int x = 0; x < w; ++x) {
            uint32_t c = colour(x, y);
            row[x * 3] = uint8_t(c);
            row[x * 3 + 1] = uint8_t(c >> 8);
            row[x * 3 + 2] = uint8_t(c >> 16);
        }
    }
    return f;
}

uint32_t Pattern(int x, int y)
{
    // Red and green repeat after 256 pixels but blue after 251, so a shift by 256 columns is still
    // noticed. Pixel (300, 10) has red 44, green 10 and blue 310 % 251 = 59, which gives 0x2C0A3B.
    return (uint32_t(x) & 0xFF) << 16 | (uint32_t(y) & 0xFF) << 8 | uint32_t(x + y) % 251;
}

// Video frames into real engine textures on the headless platform's
// recording device.
class VideoTextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(env.StartEngine(), nullptr);
        media = Headless_ScriptedMedia(env.platform.get());
        env.programDir.Write("video/intro.avi", "scripted");
        tex = g_engine->Texture_Create(1024, 512);
        ASSERT_NE(tex, 0u);
        // Fill, Pixels and Wrong have 1024 and 512 written into them, so a texture of another size
        // would make them run past its memory.
        ASSERT_EQ(g_engine->Texture_GetWidth(tex), 1024);
        ASSERT_EQ(g_engine->Texture_GetHeight(tex), 512);
        Fill(kCanary);
    }
    void TearDown() override
    {
        Video_ReleaseGraph();
        g_shuttingDown = false;
    }

    void Fill(uint32_t value)
    {
        // The second argument is false for writing here and true where Pixels reads.
        uint32_t* p = g_engine->Texture_Lock(tex, false);
        ASSERT_NE(p, nullptr);
        std::fill(p, p + 1024 * 512, value);
        g_engine->Texture_Unlock(tex);
    }
    std::vector<uint32_t> Pixels()
    {
        uint32_t* p = g_engine->Texture_Lock(tex, true);
        // The pixels are copied out before the unlock, because the pointer is valid only while the
        // texture is locked.
        std::vector<uint32_t> out(p, p + 1024 * 512);
        g_engine->Texture_Unlock(tex);
        return out;
    }
    // Pixels that differ from the picture inside w by h and from the canary outside.
    int Wrong(const std::vector<uint32_t>& px, int w, int h)
    {
        int wrong = 0;
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 1024; ++x) {
                // With w and h both 0 no pixel is inside, so the result is the number of pixels
                // that changed since Fill.
                uint32_t want = x < w && y < h ? 0xFF000000u | Pattern(x, y) : kCanary;
                wrong += px[size_t(y) * 1024 + size_t(x)] != want;
            }
        return wrong;
    }

    HeadlessEnv env;
    ScriptedMediaSystem* media = nullptr;
    HTEXTURE tex = 0;
};

TEST_F(VideoTextureTest, VgaFrameIntoA1024By512Texture)
{
    CVideoClip clip;
    clip.StartOnTexture(tex, "video\\intro.avi", 0);
    ASSERT_NE(clip.renderer, nullptr);
    // The result is the number of renderers that took the frame; 1 shows that the clip was
    // connected and the frame not dropped on the way.
    ASSERT_EQ(media->script->graph->PushFrame(Frame(640, 480, Pattern)), 1);
    EXPECT_EQ(Wrong(Pixels(), 640, 480), 0) << "rows 0 to 479 hold the picture, top row first; the rest is untouched";
}

TEST_F(VideoTextureTest, NothingIsWrittenAfterStopOrShutdown)
{
    CVideoClip clip;
    clip.StartOnTexture(tex, "video\\intro.avi", 0);
    ASSERT_NE(clip.renderer, nullptr);
    std::vector<uint8_t> frame = Frame(640, 480, Pattern);
    MediaSample sample;
    sample.data = frame.data();
    sample.size = frame.size();

    // The sample goes straight to the renderer, past the graph, so it is the renderer's own check
    // of the flag that is tested.
    g_shuttingDown = true;
    clip.renderer->DoRenderSample(sample);
    EXPECT_EQ(Wrong(Pixels(), 0, 0), 0) << "shutting down";
    g_shuttingDown = false;

    clip.Stop();
    // A frame still on its way when the clip stopped.
    clip.renderer->DoRenderSample(sample);
    EXPECT_EQ(Wrong(Pixels(), 0, 0), 0) << "stopped";
}

TEST_F(VideoTextureTest, FailedLockWritesNothing)
{
    CTextureRenderer r(tex + 1000, 0); // no such texture: its lock fails
    r.SetMediaType({ MediaFormatType::VideoInfo, MediaMajorType::Video, MediaSubtype::RGB24, 640, 480, 24 });
    std::vector<uint8_t> frame = Frame(640, 480, Pattern);
    MediaSample sample;
    sample.data = frame.data();
    sample.size = frame.size();
    // The renderer reports success though it could not lock its texture: a lost frame is no reason
    // to end the playback.
    EXPECT_EQ(r.DoRenderSample(sample), MEDIA_OK);
    EXPECT_EQ(Wrong(Pixels(), 0, 0), 0);
}

TEST_F(VideoTextureTest, CopyWaitsForTheDrawingLock)
{
    CVideoClip clip;
    clip.StartOnTexture(tex, "video\\intro.avi", 0);
    ASSERT_NE(clip.renderer, nullptr);
    std::thread decoder;
    {
        // The lock is taken before the thread starts, so the copy can't get in first.
        PlatformLock drawing(Video_FrameLock());
        decoder = std::thread([&] { media->script->graph->PushFrame(Frame(640, 480, Pattern)); });
        // Gives the decoder time to arrive at the lock. A copy that didn't wait would be finished
        // by then and show up in the pixels.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(Wrong(Pixels(), 0, 0), 0) << "no copy while the picture is being drawn";
    }
    // The join comes after the block that holds the lock. Inside it, the main thread would wait
    // for a decoder that is itself waiting for the lock.
    decoder.join();
    EXPECT_EQ(Wrong(Pixels(), 640, 480), 0) << "the copy follows the drawing";
}

// One real decode with FFmpeg into a texture, looping at the end.
TEST(VideoDecodeIntoTexture, FramesReachTheTextureAndTheClipLoops)
{
    HeadlessEnv env;
    ASSERT_NE(env.StartEngine(), nullptr);
    // The media system is replaced before the first clip starts, because the graph is created from
    // it at that point.
    env.platform->media = Ffmpeg_CreateMediaSystem();
    const int w = 64, h = 48, n = 4;
    ASSERT_TRUE(MakeTestVideo(env.programDir.File("clip.avi"), w, h, n, 20));
    HTEXTURE tex = g_engine->Texture_Create(64, 64);
    ASSERT_NE(tex, 0u);

    // Whether the texture shows frame k now.
    auto shows = [&](int k) {
        // Keeps the decoder from changing the texture during the comparison, which could otherwise
        // see parts of two frames.
        PlatformLock drawing(Video_FrameLock());
        uint32_t* p = g_engine->Texture_Lock(tex, true);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                wrong += p[y * 64 + x] != (0xFF000000u | TestVideoPixel(k, x, y));
        g_engine->Texture_Unlock(tex);
        return wrong == 0;
    };

    CVideoClip clip;
    clip.StartOnTexture(tex, "clip.avi", 0);
    ASSERT_NE(clip.renderer, nullptr) << (env.Dialogs().boxes.empty() ? "" : env.Dialogs().boxes[0].text);
    bool sawLast = false, sawFirstAgain = false;
    // The decoder runs in real time on its own, so the loop polls; the limit turns a stuck
    // playback into a failure instead of a hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!sawFirstAgain && std::chrono::steady_clock::now() < deadline) {
        clip.Update();
        // Frame 0 counts only after the last frame has been seen. It also appears at the very
        // start, where it would prove nothing about looping.
        if (!sawLast)
            sawLast = shows(n - 1);
        else
            sawFirstAgain = shows(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(sawLast) << "the last frame arrived, exactly";
    EXPECT_TRUE(sawFirstAgain) << "the end of the stream restarts the clip";
    clip.Stop();
    // Must happen here, while env still exists, since this test has no fixture to do it.
    Video_ReleaseGraph();
}

} // namespace
