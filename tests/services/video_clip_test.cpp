/*
 * Checks the frame copy, the renderer's format check and the life of a clip, with a scripted graph
 * in place of a decoder. The copy tests work on plain vectors: a synthetic bottom-up frame goes
 * in, and the texels are compared with the same colour formula. The clip tests start videos on the
 * headless platform and then read what the graph recorded: filters, connections, seeks, stops and
 * dialogs. Clips share one graph, so a later start affects an earlier clip, and TearDown has to
 * release that graph before the next test.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/headless/scripted_media.h"
#include "services/media/shutdown_flag.h"
#include "services/media/video_clip.h"
#include "services/resources/texture.h"
#include "support/test_support.h"

namespace {

// Marks texels that no copy has written. Its top byte is 0xDE, while a copied pixel has 0xFF
// there, so a picture colour can't be mistaken for it.
const uint32_t kCanary = 0xDEADBEEFu;

// The colour of picture pixel (x, y), y = 0 the top row: 0xRRGGBB.
uint32_t PicturePixel(int x, int y)
{
    // Each channel depends on the position in its own way, so swapped channels, shifted rows or a
    // wrong pitch give a different colour. Pixel (100, 10) has red 310 & 0xFF = 0x36, green 70 =
    // 0x46 and blue 100 ^ 10 = 0x6E, together 0x36466E.
    return (uint32_t(x * 3 + y) & 0xFF) << 16 | (uint32_t(y * 7) & 0xFF) << 8 | (uint32_t(x ^ y) & 0xFF);
}

// A frame as the graph delivers it: rows bottom-up, B G R, padded to 4 bytes.
std::vector<uint8_t> Frame(int w, int h)
{
    const int pitch = VideoFrame_Pitch(w);
    // The padding bytes keep the value 0xAB, so a copy that reads them as picture data gives wrong
    // colours instead of harmless zeros.
    std::vector<uint8_t> f(size_t(pitch) * size_t(h), 0xAB);
    for (int y = 0; y < h; ++y) {
        // Picture row 0 goes to the end of the buffer. With 64 by 32 the pitch is 192, so row 0
        // starts at byte 31 * 192 = 5952 and row 31 at byte 0.
        uint8_t* row = f.data() + size_t(h - 1 - y) * size_t(pitch);
        for (int x = 0; x < w; ++x) {
            uint32_t c = PicturePixel(x, y);
            // The low byte of the colour is blue, so blue, green and red land at offsets 0, 1 and
            // 2 of the pixel.
            row[x * 3] = uint8_t(c);
            row[x * 3 + 1] = uint8_t(c >> 8);
            row[x * 3 + 2] = uint8_t(c >> 16);
        }
    }
    return f;
}

struct CopyCase {
    const char* name;
    int width, height;       // the video
    int texWidth, texHeight; // the texture
};

// GoogleTest finds this overload through the parameter's namespace and shows the case name in its
// messages, where it would otherwise dump the raw bytes of the struct.
void PrintTo(const CopyCase& c, std::ostream* os)
{
    *os << c.name;
}

class FrameCopyTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(FrameCopyTest, PictureTopRowFirstAndNothingElseTouched)
{
    const CopyCase& c = GetParam();
    // The whole texture starts as canary, so a write to the right of the picture or below it shows
    // up as a mismatch.
    std::vector<uint32_t> tex(size_t(c.texWidth) * size_t(c.texHeight), kCanary);
    std::vector<uint8_t> frame = Frame(c.width, c.height);
    VideoFrame_Copy(tex.data(), c.texWidth, c.texHeight, frame.data(), frame.size(), c.width, c.height,
        VideoFrame_Pitch(c.width));
    int wrong = 0, touched = 0;
    for (int y = 0; y < c.texHeight; ++y) {
        for (int x = 0; x < c.texWidth; ++x) {
            uint32_t got = tex[size_t(y) * size_t(c.texWidth) + size_t(x)];
            // A texel belongs to the picture when both coordinates lie within the video. For 700
            // by 600 in a 512 by 256 texture this holds for the full texture, so the case checks
            // that the copy is cut off at the right and bottom edges.
            bool inside = x < c.width && y < c.height;
            // The copy has to set the alpha byte to 0xFF, because the 24-bit source carries none.
            uint32_t want = inside ? 0xFF000000u | PicturePixel(x, y) : kCanary;
            // Mismatches are counted rather than asserted one by one, so a broken copy gives one
            // message and not half a million.
            wrong += got != want;
            touched += inside;
        }
    }
    EXPECT_EQ(wrong, 0) << c.name << ": " << touched << " pixels belong to the picture";
}

// The odd width gives rows of 1923 bytes plus one of padding, and the exact fit leaves no canary
// at all. The case names also become test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, FrameCopyTest,
    ::testing::Values(CopyCase { "vga_into_1024x512", 640, 480, 1024, 512 },
        CopyCase { "odd_width", 641, 481, 1024, 512 }, CopyCase { "exact_fit", 64, 32, 64, 32 },
        CopyCase { "larger_than_the_texture", 700, 600, 512, 256 }, CopyCase { "one_pixel", 1, 1, 4, 4 }),
    [](const ::testing::TestParamInfo<CopyCase>& i) { return std::string(i.param.name); });

TEST(FrameCopy, PitchOfOddWidths)
{
    // The pitch is three bytes a pixel rounded up to a multiple of 4: 641 * 3 = 1923 becomes 1924,
    // 33 * 3 = 99 becomes 100, and 640 * 3 = 1920 stays.
    EXPECT_EQ(VideoFrame_Pitch(641), 1924);
    EXPECT_EQ(VideoFrame_Pitch(640), 1920);
    EXPECT_EQ(VideoFrame_Pitch(1), 4);
    EXPECT_EQ(VideoFrame_Pitch(33), 100);
}

TEST(FrameCopy, ShortFrameStopsWhereItsBytesEnd)
{
    std::vector<uint32_t> tex(8 * 8, kCanary);
    std::vector<uint8_t> frame = Frame(8, 8);
    // Only the bottom three rows arrived.
    VideoFrame_Copy(tex.data(), 8, 8, frame.data(), size_t(VideoFrame_Pitch(8)) * 3, 8, 8, VideoFrame_Pitch(8));
    // Rows arrive bottom-up, so the first 72 bytes (three rows of 24) are picture rows 7, 6 and 5.
    // Rows 0 to 4 must keep the canary.
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(tex[size_t(y) * 8] != kCanary, y >= 5) << "row " << y;
    // A null texture or a null frame must be ignored. There is nothing to compare here: the test
    // passes if both calls return.
    VideoFrame_Copy(nullptr, 8, 8, frame.data(), frame.size(), 8, 8, VideoFrame_Pitch(8));
    VideoFrame_Copy(tex.data(), 8, 8, nullptr, frame.size(), 8, 8, VideoFrame_Pitch(8));
}

struct FormatCase {
    const char* name;
    MediaType type;
    int32_t expected;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name;
}

class RendererFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(RendererFormatTest, OnlyRgb24VideoFrames)
{
    // The renderer is built on texture 0, since a format check needs no texture.
    CTextureRenderer r(0, 0);
    EXPECT_EQ(r.CheckMediaType(GetParam().type), GetParam().expected);
}

// A wrong format block is answered with the invalid-argument code, a wrong major type or subtype
// with the general failure. The cases vary one trait of the accepted format at a time, apart from
// the bit count that follows the subtype.
INSTANTIATE_TEST_SUITE_P(Table, RendererFormatTest,
    ::testing::Values(
        FormatCase { "rgb24", { MediaFormatType::VideoInfo, MediaMajorType::Video, MediaSubtype::RGB24, 320, 240, 24 }, MEDIA_OK },
        FormatCase { "other_format_block", { MediaFormatType::Other, MediaMajorType::Video, MediaSubtype::RGB24, 320, 240, 24 }, MEDIA_E_INVALIDARG },
        FormatCase { "rgb32", { MediaFormatType::VideoInfo, MediaMajorType::Video, MediaSubtype::RGB32, 320, 240, 32 }, MEDIA_E_FAIL },
        FormatCase { "yuv", { MediaFormatType::VideoInfo, MediaMajorType::Video, MediaSubtype::YUV420, 320, 240, 12 }, MEDIA_E_FAIL },
        FormatCase { "audio", { MediaFormatType::VideoInfo, MediaMajorType::Audio, MediaSubtype::RGB24, 320, 240, 24 }, MEDIA_E_FAIL }),
    [](const ::testing::TestParamInfo<FormatCase>& i) { return std::string(i.param.name); });

TEST(TextureRenderer, FormatGivesSizeAndPitch)
{
    CTextureRenderer r(0, 0);
    // The negative height tests the sign handling: the size must come out as 641 by 480, and the
    // pitch as 1923 rounded up to 1924.
    r.SetMediaType({ MediaFormatType::VideoInfo, MediaMajorType::Video, MediaSubtype::RGB24, 641, -480, 24 });
    EXPECT_EQ(r.Width(), 641);
    EXPECT_EQ(r.Height(), 480) << "the absolute value";
    EXPECT_EQ(r.Pitch(), 1924);
}

// A path as the engine spells it: backslashes.
std::string GamePath(std::string p)
{
    for (char& c : p)
        if (c == '/')
            c = '\\';
    return p;
}

// Clips on the scripted graph of the headless platform.
class VideoClipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp makes GoogleTest skip the test body, so the tests can use the
        // engine and media pointers without checking them.
        ASSERT_NE(env.CreateEngine(), nullptr);
        media = Headless_ScriptedMedia(env.platform.get());
        ASSERT_NE(media, nullptr);
        env.programDir.Write("video/intro.avi", "not decoded by the scripted graph");
    }
    void TearDown() override
    {
        // The graph outlives the clips that used it and must go while the platform in env still
        // exists. TearDown runs before the fixture's members are destroyed, which gives that
        // order.
        Video_ReleaseGraph();
        g_shuttingDown = false;
    }
    // Reads the pointer afresh at each call, because the graph comes into being only when a clip
    // is started.
    ScriptedMediaGraph* Graph() { return media->script->graph; }

    HeadlessEnv env;
    ScriptedMediaSystem* media = nullptr;
};

TEST_F(VideoClipTest, StartBuildsAndRunsTheGraph)
{
    CTexture picture(7);
    CVideoClip clip;
    clip.Start(&picture, "video\\intro.avi", 0);
    EXPECT_TRUE(clip.playing);
    EXPECT_EQ(clip.texture, 7u);
    ASSERT_NE(clip.renderer, nullptr);
    EXPECT_EQ(clip.renderer->Texture(), 7u);
    EXPECT_EQ(clip.renderer->Width(), 640);
    EXPECT_EQ(clip.renderer->Height(), 480);
    // This is a copy of the record at this moment; later changes in the graph need another call to
    // Recorded().
    ScriptedMediaGraph::Record r = Graph()->Recorded();
    // The order matters: the renderer enters the graph before the source, and then the two are
    // connected once.
    EXPECT_EQ(r.added, (std::vector<std::string> { "TEXTURERENDERER", "SOURCE" }));
    EXPECT_EQ(r.connections, 1);
    EXPECT_TRUE(r.running);
    EXPECT_EQ(r.sourcePath, GamePath(env.programDir.Path()) + "video\\intro.avi") << "the program folder's file";
    EXPECT_TRUE(env.Dialogs().boxes.empty());
}

struct FailureCase {
    MediaStep step;
    const char* text;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.text;
}

// The fixture already derives from Test, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class VideoFailureTest : public VideoClipTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(VideoFailureTest, EachStepHasItsMessage)
{
    // The failure has to be set before the clip starts, since the whole set-up runs inside
    // StartOnTexture.
    media->script->failStep = GetParam().step;
    media->script->failCode = int32_t(0x80040217);
    CVideoClip clip;
    clip.StartOnTexture(7, "video\\intro.avi", 0);
    EXPECT_EQ(clip.renderer, nullptr);
    // The flag is set even though the start failed, so it can't tell whether a video is running;
    // the renderer pointer can.
    EXPECT_TRUE(clip.playing);
    // Update and Stop must cope with a clip that has no renderer. The dialogs are counted
    // afterwards, so the count of one also shows that neither call reports the error again.
    clip.Update();
    clip.Stop();
    ASSERT_EQ(env.Dialogs().boxes.size(), 1u);
    EXPECT_EQ(env.Dialogs().boxes[0].text, std::string(GetParam().text) + "  hr=0x80040217");
    EXPECT_EQ(env.Dialogs().boxes[0].caption, "Video texture problem");
    EXPECT_EQ(env.Dialogs().boxes[0].icon, MessageBoxIcon::Error);
    ScriptedMediaGraph::Record r = Graph()->Recorded();
    EXPECT_EQ(r.filters, 0) << "a failed set-up leaves nothing in the graph";
    EXPECT_FALSE(r.running);
}

// The message texts contain spaces and punctuation, which test names don't allow, so the names are
// made from the number of the step.
INSTANTIATE_TEST_SUITE_P(Table, VideoFailureTest,
    ::testing::Values(FailureCase { MediaStep::CreateRenderer, "Could not create texture renderer object!" },
        FailureCase { MediaStep::AddRenderer, "Could not add renderer filter to graph!" },
        FailureCase { MediaStep::AddSource, "Could not create source filter to graph!" },
        FailureCase { MediaStep::FindInputPin, "Could not find input pin!" },
        FailureCase { MediaStep::FindOutputPin, "Could not find output pin!" },
        FailureCase { MediaStep::Connect, "Could not connect pins!" },
        FailureCase { MediaStep::Run, "Could not run the DirectShow graph!" }),
    [](const ::testing::TestParamInfo<FailureCase>& i) { return "step" + std::to_string(int(i.param.step)); });

TEST_F(VideoClipTest, MissingFileAndUnconvertibleVideo)
{
    CVideoClip missing;
    missing.StartOnTexture(7, "video\\nothing.avi", 0);
    EXPECT_EQ(missing.renderer, nullptr);
    ASSERT_EQ(env.Dialogs().boxes.size(), 1u);
    // The file is looked for when the source is added, so a missing one is reported at that step.
    // 0x80070002 is the Windows code for a file not found.
    EXPECT_EQ(env.Dialogs().boxes[0].text, "Could not create source filter to graph!  hr=0x80070002");

    // A stream that offers no 24-bit RGB fails at the connection.
    media->script->offered = { { MediaFormatType::VideoInfo, MediaMajorType::Video, MediaSubtype::YUV420, 640, 480, 12 },
        { MediaFormatType::Other, MediaMajorType::Video, MediaSubtype::RGB24, 640, 480, 24 } };
    // The first offer has the right format block with the wrong subtype, the second the reverse,
    // so the renderer accepts neither.
    CVideoClip yuv;
    yuv.StartOnTexture(7, "video\\intro.avi", 0);
    EXPECT_EQ(yuv.renderer, nullptr);
    ASSERT_EQ(env.Dialogs().boxes.size(), 2u);
    EXPECT_EQ(env.Dialogs().boxes[1].text, "Could not connect pins!  hr=0x80040217");
}

TEST_F(VideoClipTest, NoGraphIsQuiet)
{
    media->script->failStep = MediaStep::CreateGraph;
    CVideoClip clip;
    clip.StartOnTexture(7, "video\\intro.avi", 0);
    EXPECT_EQ(clip.renderer, nullptr);
    EXPECT_TRUE(env.Dialogs().boxes.empty());
    // The failed creation must not be remembered: the same clip object can start once a graph can
    // be made.
    media->script->failStep = MediaStep::None;
    clip.StartOnTexture(7, "video\\intro.avi", 0);
    EXPECT_NE(clip.renderer, nullptr) << "the graph is made by the next video";
}

TEST_F(VideoClipTest, LoopsAtTheEndAndPastTheLoopTime)
{
    CVideoClip clip;
    clip.StartOnTexture(7, "video\\intro.avi", 5);
    ScriptedMediaGraph* g = Graph();
    g->SetReportedPosition(1.0);
    clip.Update();
    EXPECT_TRUE(g->Recorded().seeks.empty()) << "nothing to do";
    // Reaching the end is reported as an event that Update collects. It must also free the event,
    // which the count below checks.
    g->PushEvent(MEDIA_EC_COMPLETE);
    clip.Update();
    EXPECT_EQ(g->Recorded().seeks, (std::vector<double> { 0.0 })) << "the end restarts at 0";
    EXPECT_EQ(g->Recorded().eventsFreed, 1);
    g->PushEvent(MEDIA_EC_ERRORABORT);
    // The loop test is strictly greater: 5.0 against a loop time of 5 does not seek, 5.01 does.
    g->SetReportedPosition(5.0);
    clip.Update();
    EXPECT_EQ(g->Recorded().seeks.size(), 1u) << "another event and exactly 5 s change nothing";
    g->SetReportedPosition(5.01);
    clip.Update();
    EXPECT_EQ(g->Recorded().seeks, (std::vector<double> { 0.0, 0.0 })) << "past the loop time";

    CVideoClip unlimited;
    unlimited.StartOnTexture(8, "video\\intro.avi", 0);
    // The record goes on across clips, so the two seeks are those of the first clip. A third would
    // mean that a loop time of 0 was taken as a limit.
    Graph()->SetReportedPosition(500.0);
    unlimited.Update();
    EXPECT_TRUE(Graph()->Recorded().seeks.size() == 2u) << "no loop time: no limit";
}

TEST_F(VideoClipTest, StopDetachesAndLaterLoopChecksDoNothing)
{
    CVideoClip clip;
    clip.StartOnTexture(7, "video\\intro.avi", 5);
    ScriptedMediaGraph* g = Graph();
    clip.Stop();
    EXPECT_TRUE(clip.playing) << "playing stays set";
    // The renderer object survives Stop with its texture set to 0, so a late frame finds no
    // target.
    ASSERT_NE(clip.renderer, nullptr);
    EXPECT_EQ(clip.renderer->Texture(), 0u);
    EXPECT_TRUE(clip.renderer->IsStopped());
    ScriptedMediaGraph::Record r = g->Recorded();
    EXPECT_EQ(r.stops, 1);
    EXPECT_EQ(r.filters, 0) << "the video left the graph";
    g->PushEvent(MEDIA_EC_COMPLETE);
    g->SetReportedPosition(9.0);
    clip.Update();
    EXPECT_TRUE(g->Recorded().seeks.empty());
    // The frame has the full size of 1920 * 480 bytes, so the result 0 comes from the missing
    // renderer and not from a short buffer.
    EXPECT_EQ(g->PushFrame(std::vector<uint8_t>(1920 * 480)), 0) << "no renderer gets frames any more";
    // A second Stop must not reach the graph again, where it would also halt a video that another
    // clip had started since.
    clip.Stop();
    EXPECT_EQ(g->Recorded().stops, 1) << "stopped once";
}

TEST_F(VideoClipTest, NewClipStopsTheDecodingOfThePrevious)
{
    CVideoClip first, second;
    first.StartOnTexture(7, "video\\intro.avi", 0);
    second.StartOnTexture(8, "video\\intro.avi", 0);
    ASSERT_NE(first.renderer, nullptr);
    ASSERT_NE(second.renderer, nullptr);
    // The second start stops the first clip's renderer and clears its texture, without a call on
    // the first clip itself.
    EXPECT_TRUE(first.renderer->IsStopped());
    EXPECT_EQ(first.renderer->Texture(), 0u);
    EXPECT_FALSE(second.renderer->IsStopped());
    ScriptedMediaGraph::Record r = Graph()->Recorded();
    EXPECT_EQ(r.filters, 2) << "only the new video's filters remain";
    EXPECT_EQ(r.connections, 1);
    EXPECT_TRUE(r.running);

    // Starting a clip again replaces its own renderer.
    second.StartOnTexture(9, "video\\intro.avi", 0);
    // The count stays at two, one renderer and one source, so the old pair was removed before the
    // new one was added.
    EXPECT_EQ(Graph()->Recorded().filters, 2);
    EXPECT_EQ(second.renderer->Texture(), 9u);
}

} // namespace
