/*
 * Turns images with alpha into an MPEG-4 AVI file through FFmpeg's libraries. Open builds the
 * muxer, the encoder, one reusable frame and the colour converter, all held in a State. AddFrame
 * flattens an image to packed RGB, converts it to planar YUV and passes it to Encode, which moves
 * finished packets into the file. Close drains the encoder and writes the trailer. The calls must
 * come in that order, and the first failure marks the State so that later AddFrame calls return
 * false.
 */
#include "tools/bake/video/video_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "tools/bake/draw/image.h"

namespace bake {

// Keeps the FFmpeg types out of the header. It owns everything it points to except stream, which
// belongs to format and is freed with it.
struct VideoWriter::State {
    std::string path;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwsContext* sws = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // Time stamp of the next frame, in ticks of 1/fps: at 25 fps, frame 50 is shown at 2 s.
    int64_t next = 0;
    bool headerWritten = false;
    bool failed = false;

    // Also works on a half-built State, because the free functions accept null; an Open that fails
    // midway needs no cleanup of its own.
    ~State()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        sws_freeContext(sws);
        avcodec_free_context(&codec);
        if (format) {
            // avformat_free_context does not close the file, so that has to happen while format
            // still holds the handle.
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    bool Fail(const char* what)
    {
        std::fprintf(stderr, "bake: %s: %s\n", path.c_str(), what);
        failed = true;
        return false;
    }

    // Sends one frame (null to flush) and writes every packet that comes out.
    bool Encode(AVFrame* f)
    {
        if (avcodec_send_frame(codec, f) < 0)
            return Fail("cannot encode a frame");
        for (;;) {
            int r = avcodec_receive_packet(codec, packet);
            // Both are normal ends: EAGAIN means the encoder wants another frame first, EOF that a
            // flush has delivered its last packet.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return Fail("cannot encode a frame");
            // The muxer may pick its own time base when the header is written, so the encoder's
            // ticks are converted for each packet.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // This call takes over the packet's data and leaves the packet blank, ready for the
            // next round without an unref.
            if (av_interleaved_write_frame(format, packet) < 0)
                return Fail("cannot write a frame");
        }
    }
};

VideoWriter::VideoWriter() = default;

// Gives a file that was never closed its trailer, though the result is lost. After Close m_state
// is null and nothing happens.
VideoWriter::~VideoWriter()
{
    if (m_state && m_state->headerWritten)
        Close();
}

bool VideoWriter::Open(const std::string& path, int w, int h, int fps, int quality)
{
    m_state = std::make_unique<State>();
    State& s = *m_state;
    s.path = path;
    // YUV 4:2:0 stores colour at half the width and height, hence the even sizes.
    if (w <= 0 || h <= 0 || (w & 1) || (h & 1) || fps <= 0)
        return s.Fail("bad video size or rate");
    if (avformat_alloc_output_context2(&s.format, nullptr, "avi", path.c_str()) < 0 || !s.format)
        return s.Fail("no AVI muxer");
    s.format->flags |= AVFMT_FLAG_BITEXACT;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec)
        return s.Fail("no MPEG-4 encoder");
    s.stream = avformat_new_stream(s.format, nullptr);
    s.codec = avcodec_alloc_context3(codec);
    if (!s.stream || !s.codec)
        return s.Fail("out of memory");
    s.codec->width = w;
    s.codec->height = h;
    s.codec->time_base = AVRational{1, fps};
    s.codec->framerate = AVRational{fps, 1};
    s.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    s.codec->gop_size = fps * 2;
    // Without B-frames the packets leave the encoder in display order.
    s.codec->max_b_frames = 0;
    s.codec->thread_count = 1;
    s.codec->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_QSCALE;
    // With the QSCALE flag this sets a constant quantizer, in lambda units. A quality of 0 counts
    // as 1, and 40 as 31.
    s.codec->global_quality = FF_QP2LAMBDA * std::clamp(quality, 1, 31);
    // Such containers keep the codec headers once in the file header; the encoder must know this
    // before it is opened.
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER)
        s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(s.codec, codec, nullptr) < 0)
        return s.Fail("cannot open the encoder");
    if (avcodec_parameters_from_context(s.stream->codecpar, s.codec) < 0)
        return s.Fail("cannot set the stream");
    s.stream->time_base = s.codec->time_base;
    if (avio_open(&s.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return s.Fail("cannot create the file");
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "fflags", "+bitexact", 0);
    int r = avformat_write_header(s.format, &opts);
    av_dict_free(&opts);
    if (r < 0)
        return s.Fail("cannot write the header");
    // Set before the remaining steps, since from here on the file needs a trailer even if one of
    // them fails.
    s.headerWritten = true;
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.frame || !s.packet)
        return s.Fail("out of memory");
    s.frame->format = AV_PIX_FMT_YUV420P;
    s.frame->width = w;
    s.frame->height = h;
    if (av_frame_get_buffer(s.frame, 0) < 0)
        return s.Fail("out of memory");
    // The size stays the same; only the pixel format changes.
    s.sws = sws_getContext(w, h, AV_PIX_FMT_RGB24, w, h, AV_PIX_FMT_YUV420P,
        SWS_BICUBIC | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!s.sws)
        return s.Fail("no colour converter");
    return true;
}

bool VideoWriter::AddFrame(const Image& img)
{
    if (!m_state || m_state->failed || !m_state->headerWritten)
        return false;
    State& s = *m_state;
    if (img.Width() != s.codec->width || img.Height() != s.codec->height)
        return s.Fail("frame of the wrong size");
    std::vector<uint8_t> rgb(size_t(img.Width()) * size_t(img.Height()) * 3);
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            const Color& c = img.At(x, y);
            // Composites over black by scaling with alpha: white at alpha 0.5 gives 127.5, which
            // rounds to 128.
            float a = std::clamp(c.a, 0.0f, 1.0f);
            uint8_t* p = &rgb[(size_t(y) * size_t(img.Width()) + size_t(x)) * 3];
            p[0] = uint8_t(std::lround(std::clamp(c.r * a, 0.0f, 1.0f) * 255));
            p[1] = uint8_t(std::lround(std::clamp(c.g * a, 0.0f, 1.0f) * 255));
            p[2] = uint8_t(std::lround(std::clamp(c.b * a, 0.0f, 1.0f) * 255));
        }
    // The encoder may still hold a reference to the last picture's buffer; this gives the frame
    // its own buffer in that case.
    if (av_frame_make_writable(s.frame) < 0)
        return s.Fail("out of memory");
    const uint8_t* src[1] = {rgb.data()};
    int stride[1] = {img.Width() * 3};
    sws_scale(s.sws, src, stride, 0, img.Height(), s.frame->data, s.frame->linesize);
    s.frame->pts = s.next++;
    return s.Encode(s.frame);
}

bool VideoWriter::Close()
{
    if (!m_state)
        return false;
    State& s = *m_state;
    bool ok = !s.failed;
    if (s.headerWritten) {
        if (ok)
            ok = s.Encode(nullptr);
        // Written even after an earlier failure; ok is already false then and stays so.
        if (av_write_trailer(s.format) < 0)
            ok = s.Fail("cannot finish the file");
        s.headerWritten = false;
    }
    m_state.reset();
    return ok;
}

} // namespace bake
