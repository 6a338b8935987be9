/*
 * One frame of a large layout: the update and the drawing of a picture set
 * of 200 elements (120 pictures, 40 texts, 39 buttons and one endless
 * particle system of 100 particles a second), read from a layout file.
 *
 * Quads go to the in-memory engine of the tests, which copies each one into
 * its record (emptied every frame); the figure is the set's own cost plus
 * that copy, without a graphics device. The goal is under 0.5 ms a frame.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/effects_loaders.h"
#include "gui/pictures_set.h"
#include "services/resources/font.h"
#include "services/resources/resource_cache.h"
#include "services/resources/resource_loaders.h"
#include "support/resource_test_engine.h"

namespace {

// Times a 200-element layout held wholly in memory: a full frame, the update alone, the drawing
// alone, and the loading. Each benchmark function builds its own LayoutSetup, which registers fake
// files, creates the cache and font, writes the layout text, loads it and runs it forward, all
// before the timed loop. The engine's quad record only grows while drawing, so the loops that draw
// empty it themselves.
const char kParticles[] =
    "<ps Lifetime=\"-1\" ParticleLifeMin=\"1\" ParticleLifeMax=\"2\" Direction=\"0\" Spread=\"6.28\""
    " SpeedMin=\"20\" SpeedMax=\"60\" GravityMin=\"0\" GravityMax=\"10\" RadialAccelMin=\"0\""
    " RadialAccelMax=\"0\" TangentialAccelMin=\"0\" TangentialAccelMax=\"0\" InitialDistMin=\"0\""
    " InitialDistMax=\"2\" FadeIn=\"0.1\" FadeOut=\"0.2\" OriginXAmplitude=\"4\" OriginYAmplitude=\"4\""
    " SizeStart=\"1\" SizeEnd=\"0.5\" SizeVar=\"0.1\" SpinStart=\"0\" SpinEnd=\"1\" SpinVar=\"0\""
    " ColorVar=\"0\" AlphaVar=\"0\" PositionX=\"683\" PositionY=\"384\" ColorStartR=\"1\""
    " ColorStartG=\"1\" ColorStartB=\"1\" ColorStartA=\"1\" ColorEndR=\"1\" ColorEndG=\"1\""
    " ColorEndB=\"1\" ColorEndA=\"0\" BlendMode=\"2\" ParticleHotX=\"8\" ParticleHotY=\"8\""
    " ParticleWidth=\"16\" ParticleHeight=\"16\" nEmission=\"100\" bRelative=\"0\" Tex=\"spark.png\"/>";

// Owns everything a run needs and publishes the cache through a global, so only one may be alive
// at a time. The 200 warm-up updates cover about 3.3 s, longer than the 2 s a particle can live,
// so births and deaths have evened out at roughly 150 particles before timing starts.
struct LayoutSetup {
    ResourceTestEngine engine;
    std::unique_ptr<CResourceCache> cache;
    std::unique_ptr<CPicturesSet> set;

    LayoutSetup()
    {
        Effects_InstallResourceLoaders();
        std::vector<uint8_t> table(CFont::kTableSize, 0);
        for (int k = 0; k < 256; ++k) {
            // Four 16-bit values per character code, on a grid of 16 columns spaced 16 by 24. Code
            // 65 gives 16, 96, 12, 22. The second value reaches 360 for the last row, so the high
            // byte written below is needed.
            const uint16_t rec[4] = {uint16_t((k % 16) * 16), uint16_t((k / 16) * 24), 12, 22};
            for (int i = 0; i < 4; ++i) {
                table[size_t(k * 8 + i * 2)] = uint8_t(rec[i] & 0xFF);
                table[size_t(k * 8 + i * 2 + 1)] = uint8_t(rec[i] >> 8);
            }
        }
        engine.AddFile("fonts\\b.fnt", table);
        engine.AddFile("fonts\\b.png", FakeImage(256, 512));
        engine.AddFile("spark.png", FakeImage(16, 16));
        engine.AddFile("spark.psi", std::string(kParticles));
        for (int i = 0; i < 8; ++i)
            engine.AddFile("pic" + std::to_string(i) + ".png", FakeImage(64 + 8 * i, 48));
        engine.AddFile("button.png", FakeImage(160, 48));
        engine.AddFile("glow.png", FakeImage(160, 48));

        cache = std::make_unique<CResourceCache>();
        // Must be set before the set loads: CPicturesSet is handed no cache of its own.
        g_resourceCache = cache.get();
        cache->CreateFont("FONT_bench", "b.png", "b.fnt", 1.0, 1.0);

        // The loops below add 120 + 40 + 39 elements and the particle system makes 200, the count
        // BM_LayoutFrame checks. Change them together.
        std::string layout = "<ElementsList>";
        for (int i = 0; i < 120; ++i)
            layout += "<Texture fname=\"pic" + std::to_string(i % 8) + ".png\" x=\"" + std::to_string((i * 37) % 1300)
                + "\" y=\"" + std::to_string((i * 53) % 720) + "\"" + (i % 10 == 0 ? " period_x=\"2\" a_x=\"5\"" : "")
                + "/>";
        for (int i = 0; i < 40; ++i)
            layout += "<Text font=\"FONT_bench\" txt=\"Score " + std::to_string(i * 1000)
                + " points\" x=\"" + std::to_string(20 + (i % 4) * 300) + "\" x2=\""
                + std::to_string(300 + (i % 4) * 300) + "\" y=\"" + std::to_string(20 + (i / 4) * 70) + "\"/>";
        for (int i = 0; i < 39; ++i)
            layout += "<Button fname=\"button.png\" glow=\"glow.png\" id=\"" + std::to_string(100 + i) + "\" x=\""
                + std::to_string((i % 8) * 170) + "\" y=\"" + std::to_string(600 + (i / 8) * 30) + "\"/>";
        layout += "<Ps fname=\"spark.psi\" fire=\"1\"/>";
        layout += "</ElementsList>";
        engine.AddFile("bench.xml", layout);

        set = std::make_unique<CPicturesSet>(nullptr, 0);
        set->Load("bench.xml");
        set->FadeIn(0);
        // Room set aside up front keeps the record's regrowth out of the timed frames; clear()
        // keeps the capacity.
        engine.quads.reserve(8192);
        // Let the particle system fill up.
        for (int i = 0; i < 200; ++i)
            set->Update(1.0f / 60.0f, true);
    }

    ~LayoutSetup()
    {
        // The set goes before the cache it loaded from, and both go while g_resourceCache still
        // points at a live cache. The globals are then emptied for the next LayoutSetup.
        set.reset();
        cache.reset();
        g_resourceCache = nullptr;
        g_resourceLoaders = CResourceLoaders();
    }
};

void BM_LayoutFrame(benchmark::State& state)
{
    LayoutSetup s;
    if (s.set->ElementCount() != 200) {
        state.SkipWithError("the layout did not load whole");
        return;
    }
    for (auto _ : state) {
        // Emptied at the start of a frame, not the end, so the last frame's quads are still there
        // for the counter after the loop.
        s.engine.quads.clear();
        s.set->Update(1.0f / 60.0f, true);
        s.set->Render();
    }
    state.counters["quads"] = double(s.engine.quads.size());
}
BENCHMARK(BM_LayoutFrame)->Unit(benchmark::kMicrosecond);

void BM_LayoutUpdate(benchmark::State& state)
{
    LayoutSetup s;
    for (auto _ : state)
        s.set->Update(1.0f / 60.0f, true);
}
BENCHMARK(BM_LayoutUpdate)->Unit(benchmark::kMicrosecond);

void BM_LayoutDraw(benchmark::State& state)
{
    LayoutSetup s;
    // No update runs between draws, so the layout's time stands still at the end of the warm-up.
    for (auto _ : state) {
        s.engine.quads.clear();
        s.set->Render();
    }
}
BENCHMARK(BM_LayoutDraw)->Unit(benchmark::kMicrosecond);

void BM_LayoutLoad(benchmark::State& state)
{
    LayoutSetup s;
    for (auto _ : state) {
        // The set is built and destroyed in each iteration, so its teardown is timed too. The
        // cache in s has already served this layout once and outlives the loop, so this is not a
        // first load.
        CPicturesSet set(nullptr, 0);
        set.Load("bench.xml");
        benchmark::DoNotOptimize(set.ElementCount());
    }
}
BENCHMARK(BM_LayoutLoad)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
