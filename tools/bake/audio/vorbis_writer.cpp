/*
 * Compresses a Sound into an Ogg Vorbis stream in memory and can save it to a file. EncodeVorbis
 * feeds the samples in chunks to libvorbis, which returns packets; libogg gathers these into
 * pages, and Append copies each page to the output. WriteVorbis opens the file only after encoding
 * has succeeded, so a failed encode leaves an existing file as it was.
 */
#include "tools/bake/audio/vorbis_writer.h"

#include <algorithm>
#include <cstdio>

#include <vorbis/vorbisenc.h>

#include "tools/bake/audio/synth.h"

namespace bake {

namespace {

// The page points into memory that libogg owns and reuses, so both parts are copied before the
// next call on the stream.
void Append(std::vector<uint8_t>* out, const ogg_page& page)
{
    out->insert(out->end(), page.header, page.header + page.header_len);
    out->insert(out->end(), page.body, page.body + page.body_len);
}

} // namespace

uint32_t StreamSerial(const std::string& name)
{
    uint32_t h = 2166136261u;
    // Taking the bytes as unsigned keeps characters above 127 from being sign-extended, which
    // would change the hash.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return h ? h : 1u;
}

bool EncodeVorbis(const Sound& sound, float quality, uint32_t serial, std::vector<uint8_t>* out)
{
    out->clear();
    if (sound.Frames() <= 0)
        return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, sound.Channels(), sound.Rate(), std::clamp(quality, -0.1f, 1.0f)) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, int(serial));

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    // Vorbis requires these three packets first and in this order; a decoder can't read audio
    // without them.
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    // The headers end on a page of their own, as decoders expect.
    while (ogg_stream_flush(&os, &page))
        Append(out, page);

    const int64_t chunk = 4096;
    int64_t frames = sound.Frames();
    int channels = sound.Channels();
    bool eos = false;
    // For 10000 frames the passes hand over 4096, 4096, 1808 and then 0 frames.
    for (int64_t done = 0; !eos;) {
        int64_t n = std::min(chunk, frames - done);
        if (n > 0) {
            // The encoder wants one array per channel, while the sound is interleaved.
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (int64_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buf[c][i] = std::clamp(sound.Sample(done + i, c), -1.0f, 1.0f);
            vorbis_analysis_wrote(&vd, int(n));
            done += n;
        } else {
            // Zero frames tells the encoder that the input has ended, so it releases its remaining
            // blocks and marks the last packet as the end of the stream.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (!eos && ogg_stream_pageout(&os, &page)) {
                    Append(out, page);
                    if (ogg_page_eos(&page))
                        eos = true;
                }
            }
        }
        if (n <= 0 && !eos) {
            // Everything was handed over; what is left leaves on a last page.
            while (ogg_stream_flush(&os, &page)) {
                Append(out, page);
                if (ogg_page_eos(&page))
                    eos = true;
            }
            // Ends the loop even if no page carried the end mark.
            eos = true;
        }
    }
    // Cleared in reverse order of setup: the block refers to the encoder state, and that refers to
    // vi, so vi goes last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return !out->empty();
}

bool WriteVorbis(const std::string& path, const Sound& sound, float quality, uint32_t serial)
{
    std::vector<uint8_t> bytes;
    if (!EncodeVorbis(sound, quality, serial, &bytes)) {
        std::fprintf(stderr, "bake: cannot encode %s\n", path.c_str());
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose can still fail while writing buffered data, so its result counts; it stands before ok
    // so that the file is closed after a failed write too.
    if (f)
        ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "bake: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace bake
