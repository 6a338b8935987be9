/*
 * Mixing 16 playing effects for one second of output, in the 1,024-frame
 * blocks the SDL callback asks for: half mono at 22,050 Hz (resampled),
 * half stereo at 44,100 Hz, some looping.
 * Goal: under 2% of one core for the second (20 ms).
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/sound_device.h"
#include "platform/sound_mixer.h"

namespace {

std::unique_ptr<SoundBuffer> Effect(const std::shared_ptr<SoundMixer>& mixer, int channels, int rate, double seconds)
{
    SoundBufferDesc d;
    d.channels = channels;
    d.rate = rate;
    int frames = int(rate * seconds);
    d.bytes = uint32_t(frames * channels * 2);
    auto b = SoundMixer::CreateBuffer(mixer, d);
    auto* p = static_cast<int16_t*>(b->Lock(0, d.bytes));
    for (int i = 0; i < frames * channels; ++i)
        p[i] = int16_t(8000 * std::sin(i * 0.05));
    b->Unlock();
    return b;
}

void BM_MixSixteenEffectsForOneSecond(benchmark::State& state)
{
    auto mixer = std::make_shared<SoundMixer>(44100);
    std::vector<std::unique_ptr<SoundBuffer>> effects;
    for (int i = 0; i < 16; ++i) {
        bool mono = i % 2 == 0;
        effects.push_back(Effect(mixer, mono ? 1 : 2, mono ? 22050 : 44100, 0.5 + 0.1 * i));
        effects.back()->SetVolume(-100 * i);
    }
    std::vector<int16_t> out(1024 * 2);
    for (auto _ : state) {
        for (size_t i = 0; i < effects.size(); ++i) {
            effects[i]->SetPosition(0);
            effects[i]->Play(true);
        }
        for (int done = 0; done < 44100; done += 1024) {
            mixer->Mix(out.data(), 1024);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["playing"] = mixer->PlayingCount();
}
BENCHMARK(BM_MixSixteenEffectsForOneSecond)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
