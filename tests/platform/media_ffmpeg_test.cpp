/*
 * Runs real video files through the FFmpeg media graph and checks the frames that reach a
 * renderer. A test builds source and renderer filters, connects their pins, runs the graph and
 * then waits for the completion event or a number of frames. The frames arrive on a decoding
 * thread, while the test thread polls, so the recording renderer's frame lists are shared between
 * the two. Pacing, seeking, stopping, removal of a filter and refused connections are all judged
 * by what that renderer recorded and by the graph's return codes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media_graph.h"
#include "platform/sdl/sdl_backend.h"
#include "support/test_support.h"
#include "support/video_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps every frame it is given.
class RecordingRenderer : public MediaRenderer {
public:
    int32_t CheckMediaType(const MediaType& t) override
    {
        // Recorded before the answer is given, so refused offers are in the list as well.
        checked.push_back(t);
        return refuse ? MEDIA_E_FAIL : MEDIA_OK;
    }
    int32_t SetMediaType(const MediaType& t) override
    {
        agreed = t;
        return MEDIA_OK;
    }
    // Called on the decoding thread. The bytes are copied, because the sample is only lent for the
    // call and the test compares the frames later. The lock keeps the four lists at equal length
    // for anyone who takes it.
    int32_t DoRenderSample(const MediaSample& s) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        frames.emplace_back(s.data, s.data + s.size);
        times.push_back(s.startTime);
        arrivals.push_back(Clock::now());
        threads.push_back(std::this_thread::get_id());
        return MEDIA_OK;
    }
    // For use while frames may still be arriving. The tests read the lists themselves without the
    // lock, so they do that only after the completion event or after Stop.
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return frames.size();
    }

    bool refuse = false;
    std::vector<MediaType> checked;
    MediaType agreed;
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> frames;
    // Times are the stream's own stamps, while arrivals are real clock readings; comparing both
    // shows that frames are paced and not merely stamped.
    std::vector<int64_t> times;
    std::vector<Clock::time_point> arrivals;
    std::vector<std::thread::id> threads;
};

// Backslashes, as the game spells paths.
std::string GamePath(const std::string& native)
{
    std::string p = native;
    for (char& c : p)
        if (c == '/')
            c = '\\';
    return p;
}

class FfmpegGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        system = Ffmpeg_CreateMediaSystem();
        ASSERT_NE(system, nullptr);
        graph = system->CreateGraph();
        ASSERT_NE(graph, nullptr);
    }

    // Sets up source -> renderer for a file; the result of Connect.
    int32_t Build(const std::string& path, RecordingRenderer& r)
    {
        std::unique_ptr<MediaFilter> rf;
        EXPECT_EQ(graph->CreateRendererFilter(&r, &rf), MEDIA_OK);
        // Ownership moves into the graph; rendererFilter is only a borrowed pointer for finding
        // pins and for removal.
        EXPECT_EQ(graph->AddFilter(std::move(rf), "TEXTURERENDERER", &rendererFilter), MEDIA_OK);
        int32_t rc = graph->AddSourceFilter(path.c_str(), "SOURCE", &sourceFilter);
        if (rc != MEDIA_OK)
            return rc;
        MediaPin* in = nullptr;
        MediaPin* out = nullptr;
        EXPECT_EQ(rendererFilter->FindPin("In", &in), MEDIA_OK);
        EXPECT_EQ(sourceFilter->FindPin("Output", &out), MEDIA_OK);
        return graph->Connect(out, in);
    }

    // Polls every 5 ms until the wanted code turns up or the time runs out. Events with other
    // codes are taken off the queue and lost, so a test cannot wait for them afterwards.
    // Parameters are freed for every event received, wanted or not.
    bool WaitForEvent(int want, int seconds = 10)
    {
        auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline) {
            int code = 0;
            intptr_t a, b;
            if (graph->GetEvent(&code, &a, &b) == MEDIA_OK) {
                graph->FreeEventParams(code, a, b);
                if (code == want)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    TempDir dir;
    std::unique_ptr<MediaSystem> system;
    // Declared after system, so the graph is destroyed before the system that created it.
    std::unique_ptr<MediaGraph> graph;
    MediaFilter* rendererFilter = nullptr;
    MediaFilter* sourceFilter = nullptr;
};

// One real decode: an odd-width clip of five frames at 10 frames per second.
TEST_F(FfmpegGraphTest, DecodesPacedBottomUpFramesAndLoops)
{
    // The odd width forces row padding: 33 pixels take 99 bytes, and the row is filled up to 100.
    const int w = 33, h = 20, n = 5;
    std::string error;
    ASSERT_TRUE(MakeTestVideo(dir.File("clip.avi"), w, h, n, 10, &error)) << error;
    RecordingRenderer r;
    ASSERT_EQ(Build(GamePath(dir.File("clip.avi")), r), MEDIA_OK);

    ASSERT_FALSE(r.checked.empty());
    EXPECT_EQ(r.agreed.formatType, MediaFormatType::VideoInfo);
    EXPECT_EQ(r.agreed.major, MediaMajorType::Video);
    EXPECT_EQ(r.agreed.subtype, MediaSubtype::RGB24);
    EXPECT_EQ(r.agreed.width, w);
    EXPECT_EQ(r.agreed.height, h) << "positive: rows bottom-up";

    auto started = Clock::now();
    ASSERT_EQ(graph->Run(), MEDIA_OK);
    ASSERT_TRUE(WaitForEvent(MEDIA_EC_COMPLETE)) << "the end of the stream is reported";
    auto ended = Clock::now();
    ASSERT_EQ(r.Count(), size_t(n));

    const size_t pitch = 100; // (33 * 3 + 3) rounded down to a multiple of 4
    for (int k = 0; k < n; ++k) {
        ASSERT_EQ(r.frames[k].size(), pitch * h);
        // At 10 frames per second a frame lasts 0.1 s, or 1000000 units, so frame 3 is stamped
        // 3000000.
        EXPECT_EQ(r.times[k], int64_t(k) * 1000000) << "100-ns units";
        EXPECT_NE(r.threads[k], std::this_thread::get_id()) << "frames come on the decoding thread";
        int bad = 0;
        for (int y = 0; y < h; ++y) {
            // Picture row 0 is the last one in memory: with h = 20 it starts at 19 * 100 = 1900.
            // The padding byte at the end of a row is not compared.
            const uint8_t* row = r.frames[k].data() + size_t(h - 1 - y) * pitch;
            for (int x = 0; x < w; ++x) {
                uint32_t c = TestVideoPixel(k, x, y);
                const uint8_t* p = row + x * 3;
                if (p[0] != uint8_t(c) || p[1] != uint8_t(c >> 8) || p[2] != uint8_t(c >> 16))
                    ++bad;
            }
        }
        EXPECT_EQ(bad, 0) << "frame " << k << " is the picture that went in, bottom row first";
    }
    // The last frame comes 0.4 s after the first, and the end after its 0.1 s.
    EXPECT_GE(std::chrono::duration<double>(r.arrivals[n - 1] - r.arrivals[0]).count(), 0.3);
    EXPECT_GE(std::chrono::duration<double>(ended - started).count(), 0.4);
    double pos = -1;
    ASSERT_EQ(graph->GetCurrentPosition(&pos), MEDIA_OK);
    EXPECT_NEAR(pos, 0.5, 0.05) << "the position stops at the end";

    // Back to the start: the frames come again.
    ASSERT_EQ(graph->SetCurrentPosition(0), MEDIA_OK);
    ASSERT_TRUE(WaitForEvent(MEDIA_EC_COMPLETE));
    ASSERT_EQ(r.Count(), size_t(2 * n));
    EXPECT_EQ(r.times[n], 0);

    // After Stop no renderer call happens any more.
    graph->SetCurrentPosition(0);
    // At 0.1 s per frame the third pass is still under way after 120 ms. The 250 ms wait after
    // Stop would bring further frames if decoding went on, and a count below 15 shows that the
    // pass was cut short.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    ASSERT_EQ(graph->Stop(), MEDIA_OK);
    size_t after = r.Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(r.Count(), after);
    EXPECT_LT(after, size_t(3 * n));
}

TEST_F(FfmpegGraphTest, RemovingAFilterEndsItsDecoding)
{
    // Thirty frames last 3 s, so the source is removed in the middle of decoding, 150 ms after the
    // start.
    ASSERT_TRUE(MakeTestVideo(dir.File("clip.avi"), 16, 16, 30, 10));
    RecordingRenderer r;
    ASSERT_EQ(Build(dir.File("clip.avi"), r), MEDIA_OK);
    ASSERT_EQ(graph->Run(), MEDIA_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_EQ(graph->RemoveFilter(sourceFilter), MEDIA_OK);
    size_t after = r.Count();
    EXPECT_GE(after, 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(r.Count(), after);
    EXPECT_EQ(graph->RemoveFilter(sourceFilter), MEDIA_E_NOT_FOUND) << "already gone";
    EXPECT_EQ(graph->RemoveFilter(rendererFilter), MEDIA_OK);
}

TEST_F(FfmpegGraphTest, SetUpFailures)
{
    RecordingRenderer r;
    EXPECT_EQ(Build(dir.File("missing.avi"), r), MEDIA_E_FILE_NOT_FOUND);

    // The file exists but holds no recognisable video, which must give a different code from a
    // missing file and leave source null.
    dir.Write("noise.avi", std::string(4096, 'x'));
    MediaFilter* source = nullptr;
    EXPECT_EQ(graph->AddSourceFilter(dir.File("noise.avi").c_str(), "SOURCE", &source), MEDIA_E_UNKNOWN_FORMAT);
    EXPECT_EQ(source, nullptr);

    ASSERT_TRUE(MakeTestVideo(dir.File("clip.avi"), 16, 16, 2, 10));
    ASSERT_EQ(graph->AddSourceFilter(dir.File("clip.avi").c_str(), "SOURCE", &source), MEDIA_OK);
    MediaPin* pin = nullptr;
    EXPECT_EQ(source->FindPin("In", &pin), MEDIA_E_NOT_FOUND);
    EXPECT_EQ(pin, nullptr);
    MediaPin* out = nullptr;
    ASSERT_EQ(source->FindPin("Output", &out), MEDIA_OK);

    // A second renderer filter joins the one left by the failed Build, under the same name, and
    // the graph accepts it.
    RecordingRenderer picky;
    picky.refuse = true;
    std::unique_ptr<MediaFilter> rf;
    ASSERT_EQ(graph->CreateRendererFilter(&picky, &rf), MEDIA_OK);
    MediaFilter* added = nullptr;
    ASSERT_EQ(graph->AddFilter(std::move(rf), "TEXTURERENDERER", &added), MEDIA_OK);
    MediaPin* in = nullptr;
    ASSERT_EQ(added->FindPin("In", &in), MEDIA_OK);
    EXPECT_EQ(graph->Connect(out, in), MEDIA_E_CANNOT_CONNECT) << "the renderer refuses every format";
    EXPECT_EQ(graph->Connect(in, out), MEDIA_E_INVALIDARG) << "input to output";

    int code;
    intptr_t a, b;
    EXPECT_EQ(graph->GetEvent(&code, &a, &b), MEDIA_E_ABORT) << "no event pending";
}

// The demo clip the content build bakes (MPEG-4, planar YUV): the graph puts
// the decoder in and converts its pictures to the renderer's RGB frames.
TEST_F(FfmpegGraphTest, BakedDemoClipDecodes)
{
    std::string clip = BinaryDir() + "game/video/demo.avi";
    if (!GameContentBaked())
        GTEST_SKIP() << "the content tree was not baked (Q6_CONTENT off)";
    RecordingRenderer r;
    ASSERT_EQ(Build(GamePath(clip), r), MEDIA_OK);
    EXPECT_EQ(r.agreed.width, 480);
    EXPECT_EQ(r.agreed.height, 272);
    ASSERT_EQ(graph->Run(), MEDIA_OK);
    auto deadline = Clock::now() + std::chrono::seconds(10);
    // The third frame is needed because frames[2] is examined below. Stop comes before the lists
    // are read, so no frame can be added meanwhile.
    while (r.Count() < 3 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(graph->Stop(), MEDIA_OK);
    ASSERT_GE(r.Count(), 3u);
    // 480 * 3 = 1440 is already a multiple of 4, so these rows have no padding, unlike those of
    // the 33-pixel clip.
    EXPECT_EQ(r.frames[0].size(), size_t(480 * 3) * 272);
    EXPECT_EQ(r.times[1] - r.times[0], 400000) << "25 frames per second";
    // Counts colour bytes, not pixels, so one bright pixel can add up to three.
    int lit = 0;
    for (uint8_t b : r.frames[2])
        lit += b > 16;
    EXPECT_GT(lit, 1000) << "the picture is not black";
}

} // namespace
