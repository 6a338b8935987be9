/*
 * Decoding one minute of 44,100 Hz stereo music the way the music thread
 * does: half-second segments from an Ogg Vorbis file in memory.
 * Goal: under 2% of one core for the music's length (1.2 s per minute).
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "services/media/music_decoder.h"
#include "services/media/sound_manager.h"
#include "support/ogg_fixture.h"

namespace {

// A minute of chords with a little noise, so the encoder has work to keep.
const std::vector<uint8_t>& Minute()
{
    static const std::vector<uint8_t> file = [] {
        const int rate = 44100, frames = rate * 60;
        std::vector<float> pcm(size_t(frames) * 2);
        uint32_t noise = 12345;
        for (int i = 0; i < frames; ++i) {
            double t = double(i) / rate;
            double chord = std::sin(2 * M_PI * 220 * t) + 0.6 * std::sin(2 * M_PI * 277.2 * t) + 0.4 * std::sin(2 * M_PI * 329.6 * t);
            noise = noise * 1664525u + 1013904223u;
            double n = (double(noise >> 8) / double(1 << 24) - 0.5) * 0.05;
            double beat = 0.5 + 0.5 * std::sin(2 * M_PI * 2 * t);
            pcm[size_t(i) * 2] = float(0.25 * chord * beat + n);
            pcm[size_t(i) * 2 + 1] = float(0.25 * chord * (1 - beat) + n);
        }
        return EncodeOggVorbis(2, rate, pcm);
    }();
    return file;
}

void BM_DecodeOneMinuteOfMusic(benchmark::State& state)
{
    const std::vector<uint8_t>& file = Minute();
    std::vector<uint8_t> segment(MUSIC_SEGMENT_BYTES);
    int64_t bytes = 0;
    for (auto _ : state) {
        CMusicDecoder d;
        if (!d.Open(file.data(), uint32_t(file.size()))) {
            state.SkipWithError("the file does not open");
            return;
        }
        for (;;) {
            int filled = 0;
            while (filled < MUSIC_SEGMENT_BYTES) {
                int n = d.Read(segment.data() + filled, MUSIC_SEGMENT_BYTES - filled);
                if (n <= 0)
                    break;
                filled += n;
            }
            bytes += filled;
            benchmark::DoNotOptimize(segment.data());
            if (filled < MUSIC_SEGMENT_BYTES)
                break;
        }
    }
    state.SetBytesProcessed(bytes);
    state.counters["file_kB"] = double(file.size()) / 1024.0;
}
BENCHMARK(BM_DecodeOneMinuteOfMusic)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
