/*
 * Checks the video writer by producing short clips and decoding them again with FFmpeg's
 * libraries. WriteClip follows the order the writer needs: Open, AddFrame for each picture, then
 * Close, whose result decides whether the file is good. The first test compares two identical
 * clips and counts the decoded frames; the second goes through the refusals, including calls made
 * without a successful Open.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "support/test_support.h"
#include "tools/bake/draw/paint.h"
#include "tools/bake/video/video_writer.h"

using namespace bake;

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Gives up at the first step that fails, so true means that each frame was accepted and the file
// was closed properly.
bool WriteClip(const std::string& path, int frames)
{
    VideoWriter w;
    if (!w.Open(path, 64, 32, 10, 4))
        return false;
    for (int i = 0; i < frames; ++i) {
        Image img(64, 32, Color(0, 0, 0, 1));
        // The disc moves 6 pixels a frame, from a centre of 8 to one of 50 in the eighth frame.
        // With a radius of 6 it stays inside the 64-pixel width, and no two frames are alike.
        FillShape(img, Shape::Circle(8.0f + 6.0f * float(i), 16, 6), Gradient::Solid(Color(1, 0.8f, 0.2f)));
        if (!w.AddFrame(img))
            return false;
    }
    return w.Close();
}

} // namespace

TEST(BakeVideo, ClipDecodesAndIsTheSameEveryTime)
{
    TempDir dir;
    ASSERT_TRUE(WriteClip(dir.File("a.avi"), 8));
    ASSERT_TRUE(WriteClip(dir.File("b.avi"), 8));
    std::string a = ReadAll(dir.File("a.avi"));
    EXPECT_EQ(a, ReadAll(dir.File("b.avi")));
    // AVI is a RIFF container, so the file has to begin with these four letters.
    EXPECT_EQ(a.compare(0, 4, "RIFF"), 0);

    // The media backend's libraries read it back: MPEG-4, the size, every frame.
    AVFormatContext* fmt = nullptr;
    ASSERT_EQ(avformat_open_input(&fmt, dir.File("a.avi").c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(fmt, nullptr), 0);
    int stream = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    ASSERT_GE(stream, 0);
    AVCodecParameters* par = fmt->streams[stream]->codecpar;
    EXPECT_EQ(par->codec_id, AV_CODEC_ID_MPEG4);
    EXPECT_EQ(par->width, 64);
    EXPECT_EQ(par->height, 32);
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, par);
    ASSERT_EQ(avcodec_open2(ctx, codec, nullptr), 0);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int frames = 0;
    while (av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == stream && avcodec_send_packet(ctx, pkt) >= 0)
            while (avcodec_receive_frame(ctx, frame) >= 0)
                ++frames;
        // Each packet that was read holds a reference, so it is released whether or not it
        // belonged to the video stream.
        av_packet_unref(pkt);
    }
    // A null packet tells the decoder that the input has ended; frames it was still holding back
    // come out now. Without this the count could fall short of 8.
    avcodec_send_packet(ctx, nullptr);
    while (avcodec_receive_frame(ctx, frame) >= 0)
        ++frames;
    EXPECT_EQ(frames, 8);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
}

TEST(BakeVideo, RefusesWhatItCannotWrite)
{
    TempDir dir;
    VideoWriter odd;
    // The width of 63 is odd, and the writer takes even sizes only.
    EXPECT_FALSE(odd.Open(dir.File("odd.avi"), 63, 32, 10, 4));
    VideoWriter w;
    ASSERT_TRUE(w.Open(dir.File("c.avi"), 64, 32, 10, 4));
    // The frame is 32 pixels wide but the clip was opened with 64.
    EXPECT_FALSE(w.AddFrame(Image(32, 32)));
    // After a failed frame the file is not reported as good.
    EXPECT_FALSE(w.Close());
    // Without Open, both adding a frame and closing must report failure.
    VideoWriter never;
    EXPECT_FALSE(never.AddFrame(Image(64, 32)));
    EXPECT_FALSE(never.Close());
    VideoWriter nowhere;
    // The writer does not create missing folders; the failure must already show in Open.
    EXPECT_FALSE(nowhere.Open(dir.File("no/such/folder/x.avi"), 64, 32, 10, 4));
}
