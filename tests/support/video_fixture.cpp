/*
 * Encodes a computed picture sequence with FFV1 and muxes it into an AVI file. Each frame is
 * filled from TestVideoPixel, sent to the encoder, and the packets that come out are passed to the
 * muxer by Drain. The order is fixed: open the encoder, copy its parameters to the stream, open
 * the file, write the header, the frames, the flushed rest and the trailer. Every way out after
 * the muxer exists runs through one cleanup at the end.
 */
#include "support/video_fixture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

bool Fail(std::string* error, const char* what)
{
    if (error)
        *error = what;
    return false;
}

// Moves all packets the encoder has ready into the file. EAGAIN means it wants another frame and
// EOF that it is fully flushed; both are a normal end, other negative codes are failures.
bool Drain(AVCodecContext* enc, AVFormatContext* fmt, AVStream* st, AVPacket* pkt)
{
    for (;;) {
        int rc = avcodec_receive_packet(enc, pkt);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return true;
        if (rc < 0)
            return false;
        // The muxer may choose another time base for the stream when the header is written, so
        // timestamps are converted from the encoder's.
        av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
        pkt->stream_index = st->index;
        // This call takes over the packet's data and leaves pkt blank, ready for the next round.
        if (av_interleaved_write_frame(fmt, pkt) < 0)
            return false;
    }
}

} // namespace

// Each channel wraps at 256. For k = 1, x = 2, y = 3: red 14 + 20 = 0x22, green 15 = 0x0F, blue 50
// = 0x32, so 0x220F32.
uint32_t TestVideoPixel(int k, int x, int y)
{
    uint32_t r = uint32_t(x * 7 + k * 20) & 0xFF;
    uint32_t g = uint32_t(y * 5) & 0xFF;
    uint32_t b = uint32_t(k * 40 + 10) & 0xFF;
    return (r << 16) | (g << 8) | b;
}

bool MakeTestVideo(const std::string& path, int width, int height, int frames, int fps, std::string* error)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FFV1);
    if (!codec)
        return Fail(error, "no FFV1 encoder");
    AVFormatContext* fmt = nullptr;
    if (avformat_alloc_output_context2(&fmt, nullptr, "avi", path.c_str()) < 0 || !fmt)
        return Fail(error, "no AVI muxer");
    fmt->flags |= AVFMT_FLAG_BITEXACT;
    AVStream* st = avformat_new_stream(fmt, nullptr);
    AVCodecContext* enc = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    bool ok = false;
    // The loop runs once; it exists so that break leads to the cleanup below.
    do {
        if (!st || !enc || !frame || !pkt)
            break;
        enc->width = width;
        enc->height = height;
        enc->pix_fmt = AV_PIX_FMT_BGR0;
        enc->time_base = AVRational { 1, fps };
        enc->framerate = AVRational { fps, 1 };
        enc->gop_size = 1;
        enc->flags |= AV_CODEC_FLAG_BITEXACT;
        // The encoder reads this flag when it is opened, so it must be set before avcodec_open2.
        if (fmt->oformat->flags & AVFMT_GLOBALHEADER)
            enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(enc, codec, nullptr) < 0) {
            Fail(error, "FFV1 encoder refused the format");
            break;
        }
        if (avcodec_parameters_from_context(st->codecpar, enc) < 0)
            break;
        st->time_base = enc->time_base;
        if (avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
            Fail(error, "cannot write the file");
            break;
        }
        AVDictionary* opts = nullptr;
        av_dict_set(&opts, "fflags", "bitexact", 0);
        int rc = avformat_write_header(fmt, &opts);
        av_dict_free(&opts);
        if (rc < 0)
            break;
        frame->format = enc->pix_fmt;
        frame->width = width;
        frame->height = height;
        if (av_frame_get_buffer(frame, 0) < 0)
            break;
        bool written = true;
        for (int k = 0; k < frames && written; ++k) {
            // The encoder may still hold a reference to the previous picture; this gives the frame
            // a buffer of its own before it is overwritten.
            if (av_frame_make_writable(frame) < 0) {
                written = false;
                break;
            }
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    uint32_t c = TestVideoPixel(k, x, y);
                    // Rows are linesize bytes apart, which can be more than width * 4 because of
                    // padding.
                    uint8_t* p = frame->data[0] + y * frame->linesize[0] + x * 4;
                    p[0] = uint8_t(c);       // B
                    p[1] = uint8_t(c >> 8);  // G
                    p[2] = uint8_t(c >> 16); // R
                    p[3] = 0;
                }
            }
            // Counted in units of 1/fps: at 25 fps, frame 50 is shown at 2 seconds.
            frame->pts = k;
            written = avcodec_send_frame(enc, frame) >= 0 && Drain(enc, fmt, st, pkt);
        }
        if (!written)
            break;
        // A null frame starts the flush, after which Drain runs until EOF.
        avcodec_send_frame(enc, nullptr);
        if (!Drain(enc, fmt, st, pkt))
            break;
        ok = av_write_trailer(fmt) >= 0;
    } while (false);
    // A more exact reason stored by Fail is kept.
    if (!ok && error && error->empty())
        *error = "encoding failed";
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    // The file handle is closed before the context that holds it is freed.
    if (fmt && fmt->pb)
        avio_closep(&fmt->pb);
    avformat_free_context(fmt);
    return ok;
}
