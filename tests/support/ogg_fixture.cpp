/*
 * Builds an Ogg Vorbis file in memory, going from samples to blocks, packets, pages and bytes.
 * MakeOggTone makes the samples and hands them to EncodeOggVorbis, which writes the three header
 * packets first, then feeds the audio in chunks and drains the encoder after each one. Append
 * copies each finished page to the output.
 */
#include "support/ogg_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <vorbis/vorbisenc.h>

namespace {

void Append(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

std::vector<uint8_t> EncodeOggVorbis(int channels, int rate, const std::vector<float>& interleaved)
{
    std::vector<uint8_t> out;
    if (channels <= 0)
        return out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.3f) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x5136); // fixed serial: the same input gives the same bytes

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    // Flush, unlike pageout, does not wait for a full page: the headers end their page here and
    // the audio starts on a new one, as Vorbis in Ogg requires.
    while (ogg_stream_flush(&os, &page))
        Append(out, page);

    // Samples beyond the last whole frame are dropped: 7 floats in stereo give 3 frames.
    const size_t frames = interleaved.size() / size_t(channels);
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        // 2500 frames go in as 1024, 1024 and 452; the next n is 0, which tells the encoder that
        // the input has ended.
        size_t n = std::min<size_t>(1024, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buf[c][i] = interleaved[(done + i) * size_t(channels) + size_t(c)];
            vorbis_analysis_wrote(&vd, int(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) {
                    Append(out, page);
                    if (ogg_page_eos(&page))
                        eos = true;
                }
            }
        }
        // Without a page marked as last, the loop would go on signalling the end; what is left is
        // flushed and the loop stops.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&os, &page))
                Append(out, page);
            eos = true;
        }
    }

    // The block and the dsp state depend on vi, so vi is cleared last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::vector<uint8_t> MakeOggTone(int channels, int rate, int frames, double hz, double amplitude)
{
    // A negative count becomes 0 here, since the cast to size_t would make it huge.
    std::vector<float> pcm(size_t(frames > 0 ? frames : 0) * size_t(channels > 0 ? channels : 0));
    for (int i = 0; i < frames; ++i) {
        double f = hz;
        for (int c = 0; c < channels; ++c) {
            pcm[size_t(i) * size_t(channels) + size_t(c)] = float(amplitude * std::sin(2.0 * M_PI * f * i / rate));
            // With hz 440 the channels get 440, 660, 990 and so on.
            f *= 1.5;
        }
    }
    return EncodeOggVorbis(channels, rate, pcm);
}
