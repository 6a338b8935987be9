/*
 * Measuring and drawing a 40-character line with CFont.
 *
 * The font is baked from DejaVu Sans at 24 pixels and read back by CFont;
 * quads go to the in-memory engine of the tests, which copies each one into
 * its record. Items are characters: the per-character cost is the inverse
 * of the items-per-second figure.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "services/resources/font.h"
#include "support/resource_test_engine.h"
#include "tools/bake/fonts/font_baker.h"

namespace {

const char kLine[] = "The quick brown fox jumps over 12 lazy d";
static_assert(sizeof(kLine) - 1 == 40, "a 40-character line");

struct BakedSetup {
    ResourceTestEngine engine;
    CFont font;
    bool ok = false;

    BakedSetup()
    {
        FontBakeSpec spec;
        spec.ttfPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        BakedFont baked;
        std::vector<uint8_t> png;
        if (!BakeFontToMemory(spec, &baked, nullptr) || !BakeEncodePng(baked.image, &png, nullptr))
            return;
        std::string table = baked.Table();
        engine.AddFile("f.png", png);
        engine.AddFile("f.fnt", table);
        ok = font.Load("f.fnt", "f.png");
        font.spaceWidth = baked.spaceWidth;
        engine.quads.reserve(4096);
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
        benchmark::DoNotOptimize(s.font.GetTextWidth(kLine, 1.0));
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
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.font.RenderAlpha(10, 20, kLine, 0.75, 1.0, -1));
        if (s.engine.quads.size() > 4000)
            s.engine.quads.clear();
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
    for (auto _ : state) {
        double w = s.font.GetTextWidth(kLine, 1.0);
        benchmark::DoNotOptimize(s.font.RenderAlpha(683 - w / 2, 20, kLine, 1.0, 1.0, -1));
        if (s.engine.quads.size() > 4000)
            s.engine.quads.clear();
    }
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_MeasureAndDrawLine);

} // namespace

BENCHMARK_MAIN();
