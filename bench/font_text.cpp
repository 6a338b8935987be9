/*
 * Measuring and drawing a 40-character line with CFont.
 *
 * The font is baked from DejaVu Sans at 24 pixels and read back by CFont
 * through the resource cache. Drawing goes through the engine on the
 * headless platform into the recording device, which logs every batch with
 * its vertices; a scene is ended and a new one begun every 100 lines, and
 * that cost is part of the figure. Items are characters: the cost per
 * character is the inverse of the items-per-second figure.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/recording_device.h"
#include "services/resources/font.h"
#include "services/resources/resource_cache.h"
#include "support/test_support.h"
#include "tools/bake/fonts/font_baker.h"

namespace {

const char kLine[] = "The quick brown fox jumps over 12 lazy d";
static_assert(sizeof(kLine) - 1 == 40, "a 40-character line");

struct BakedSetup {
    HeadlessEnv env;
    std::unique_ptr<CResourceCache> cache;
    Engine* engine = nullptr;
    CFont* font = nullptr;
    bool ok = false;

    BakedSetup()
    {
        FontBakeSpec spec;
        spec.ttfPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        BakedFont baked;
        std::vector<uint8_t> png;
        if (!BakeFontToMemory(spec, &baked, nullptr) || !BakeEncodePng(baked.image, &png, nullptr))
            return;
        env.programDir.Write("fonts/f.png", png);
        env.programDir.Write("fonts/f.fnt", baked.Table());
        env.programDir.Write("fonts/fonts.xml", "<font name=\"F\" tex=\"f.png\" fnt=\"f.fnt\" spacew=\"" +
                                                    std::to_string(baked.spaceWidth) + "\"/>");
        engine = env.StartEngine();
        if (!engine || !Recording_Device())
            return;
        cache = std::make_unique<CResourceCache>();
        ok = cache->LoadFonts() && (font = cache->GetFont("F")) && engine->Gfx_BeginScene();
    }
    ~BakedSetup()
    {
        if (ok)
            engine->Gfx_EndScene();
        cache.reset();
    }
    // Every 100 lines the scene is presented and a new one begun.
    void Step(int64_t iteration)
    {
        if (iteration % 100 == 99) {
            engine->Gfx_EndScene();
            engine->Gfx_BeginScene();
        }
    }
};

void BM_MeasureLine(benchmark::State& state)
{
    BakedSetup s;
    if (!s.ok) {
        state.SkipWithError("font did not bake");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(s.font->GetTextWidth(kLine, 1.0));
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_MeasureLine);

void BM_DrawLine(benchmark::State& state)
{
    BakedSetup s;
    if (!s.ok) {
        state.SkipWithError("font did not bake");
        return;
    }
    int64_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.font->RenderAlpha(10, 20, kLine, 0.75, 1.0, -1));
        s.Step(n++);
    }
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_DrawLine);

void BM_MeasureAndDrawLine(benchmark::State& state)
{
    BakedSetup s;
    if (!s.ok) {
        state.SkipWithError("font did not bake");
        return;
    }
    int64_t n = 0;
    for (auto _ : state) {
        double w = s.font->GetTextWidth(kLine, 1.0);
        benchmark::DoNotOptimize(s.font->RenderAlpha(683 - w / 2, 20, kLine, 1.0, 1.0, -1));
        s.Step(n++);
    }
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_MeasureAndDrawLine);

} // namespace

BENCHMARK_MAIN();
