/*
 * One frame of a lightning effect: CLightningEffect::Update and Render.
 *
 * The effect spans 600 pixels with a point every 8 pixels and a brush point
 * every 4, and sprouts attached and detached branches up to two generations
 * deep; after a second of warming up it holds a steady population of
 * branches. Random numbers come from the engine's generator formula, quads
 * go to the in-memory engine of the tests (each one copied into a record,
 * cleared every frame). Items are brush quads drawn.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "effects/lightning.h"
#include "services/resources/resource_cache.h"
#include "support/resource_test_engine.h"

namespace {

// Stands in for the engine while the effect runs, replacing its random numbers with a small
// generator of its own. Both overrides draw from the one state through Next(), so the order and
// number of their calls decide each later value, and a change to either shifts everything after
// it.
class BenchEngine : public ResourceTestEngine {
public:
    int Random_Int(int min, int max) override
    {
        // The right shift folds higher bits into the low ones, which repeat quickly in a generator
        // of this kind and would otherwise decide the remainder for small ranges. From state 1, s
        // is 2745024 and v is 2744979, so a request for 0 to 9 returns 9.
        uint32_t s = Next();
        uint32_t v = s ^ (s >> 15);
        // Both ends are included. The unsigned arithmetic wraps to 0 when the range covers every
        // int, and the test below then returns v unreduced instead of dividing by zero.
        uint32_t range = uint32_t(max) - uint32_t(min) + 1u;
        return int(uint32_t(min) + (range ? v % range : v));
    }
    float Random_Float(float min, float max) override
    {
        // The top 16 bits give 0 to 65535, and the factor is about 1/65535, so the result runs
        // from min up to about max.
        return min + float(Next() >> 16) * 1.5259022e-5f * (max - min);
    }
    // Unsigned overflow supplies the modulo 2^32 that the formula relies on.
    uint32_t Next() { return state = state * 214013u + 2531011u; }
    // The fixed start gives each new BenchEngine the same sequence.
    uint32_t state = 1;
};

// The pieces join into one XML element, so each continuation needs its leading space to keep
// attributes apart. The escaped backslash in Tex yields the same name that BM_LightningFrame
// registers for the image.
const char kDescription[] =
    "<lightningFX brushPointStep=\"4\" childFilterMinLengthChildParentRatio=\"0.1\""
    " childFilterMinLengthChildRootRatio=\"0.05\" childFilterMinLengthAbsoluteValue=\"20\""
    " childFilterMinTipFadeAlpha=\"0.2\" childFilterMinTipFadeThickness=\"0.2\""
    " detachedChildFilterMinLengthChildRootRatio=\"0.1\" detachedChildFilterMinLengthAbsoluteValue=\"30\""
    " detachedChildFilterMinTipFadeAlpha=\"0.2\" detachedChildFilterMinTipFadeThickness=\"0.2\""
    " childrenMaxGenerations=\"2\" childrenMaxDetachedGenerations=\"2\" childrenProbability=\"0.3\""
    " childrenProbabilityDecay=\"0.3\" childrenDetachedProbability=\"0.3\" childrenDetachedProbabilityDecay=\"0.3\""
    " childrenMaxCount=\"3\" childrenMaxCountDecay=\"0.3\" childrenMaxDetachedCount=\"3\""
    " childrenMaxDetachedCountDecay=\"0.3\" detachedChildrenLengthDecay=\"0.6\" detachedChildrenAngleVariation=\"0.3\""
    " childrenLifeSpanMin=\"0.3\" childrenLifeSpanMax=\"0.8\" detachedChildrenLifeSpanMin=\"0.2\""
    " detachedChildrenLifeSpanMax=\"0.5\" smallHarmonicAmplitudeMultiplier=\"0.03\""
    " bigHarmonicAmplitudeMultiplier=\"0.12\" bigHarmonicWavelengthMultiplier=\"1\""
    " bigHarmonicSpeedMultiplier=\"0.5\" smallHarmonicSpeedMultiplier=\"1\" baseAlpha=\"1\" baseAlphaDecay=\"0.3\""
    " thickness=\"12\" thicknessDecay=\"0.3\" stepPerLength=\"8\" smoothPoint1=\"0.05\" smoothPoint2=\"0.2\""
    " smoothMaxSmoothing1=\"1\" smoothMaxSmoothing2=\"1\" childSmoothPoint1=\"0.05\" childSmoothPoint2=\"0.2\""
    " childSmoothMaxSmoothing1=\"1\" childSmoothMaxSmoothing2=\"1\" branchAppearTime=\"0.1\""
    " branchDisappearTime=\"0.1\" thicknessFadePoint1=\"0.7\" thicknessFadeMax=\"0.3\" alphaFadePoint1=\"0.7\""
    " alphaFadeMax=\"0\" colorR=\"160\" colorG=\"200\" colorB=\"255\""
    " childGenThickness1=\"-1\" childGenThickness2=\"-1\" childGenThickness3=\"-1\" childGenThickness4=\"-1\""
    " childGenBaseAlpha1=\"-1\" childGenBaseAlpha2=\"-1\" childGenBaseAlpha3=\"-1\" childGenBaseAlpha4=\"-1\""
    " childGenProbability1=\"-1\" childGenProbability2=\"-1\" childGenProbability3=\"-1\" childGenProbability4=\"-1\""
    " childGenDetachedProbability1=\"-1\" childGenDetachedProbability2=\"-1\" childGenDetachedProbability3=\"-1\""
    " childGenDetachedProbability4=\"-1\" detachedChildGenThickness1=\"-1\" detachedChildGenThickness2=\"-1\""
    " detachedChildGenThickness3=\"-1\" detachedChildGenThickness4=\"-1\" detachedChildGenBaseAlpha1=\"-1\""
    " detachedChildGenBaseAlpha2=\"-1\" detachedChildGenBaseAlpha3=\"-1\" detachedChildGenBaseAlpha4=\"-1\""
    " detachedChildGenProbability1=\"-1\" detachedChildGenProbability2=\"-1\" detachedChildGenProbability3=\"-1\""
    " detachedChildGenProbability4=\"-1\" detachedChildGenDetachedProbability1=\"-1\""
    " detachedChildGenDetachedProbability2=\"-1\" detachedChildGenDetachedProbability3=\"-1\""
    " detachedChildGenDetachedProbability4=\"-1\" initialBranchCount=\"2\" Tex=\"particles\\bolt.png\"/>";

void BM_LightningFrame(benchmark::State& state)
{
    BenchEngine engine;
    engine.AddFile("particles\\bolt.png", FakeImage(16, 16));
    engine.AddFile("bolt.lfx", std::string(kDescription));
    CResourceCache cache;
    g_resourceCache = &cache;
    CLightningEffect fx;
    if (!fx.Load("bolt.lfx")) {
        state.SkipWithError("description did not load");
        g_resourceCache = nullptr;
        return;
    }
    fx.Start(380, 200, 980, 520, 0);
    // Reserved ahead so that growing the vector does not add to the timed frames; clear() keeps
    // the capacity.
    engine.quads.reserve(8192);
    // Sixty steps of 1/60 make one second, longer than the largest life span in the description,
    // 0.8.
    for (int i = 0; i < 60; ++i)
        fx.Update(1.0 / 60);

    size_t quads = 0;
    for (auto _ : state) {
        // Without this, size() below would count earlier frames' quads again.
        engine.quads.clear();
        fx.Update(1.0 / 60);
        fx.Render(1.0);
        quads += engine.quads.size();
    }
    state.SetItemsProcessed(int64_t(quads));
    state.counters["quads/frame"] = double(quads) / double(state.iterations());
    // The cache is a local, so the global must not keep pointing to it after the return; the
    // failure path above does the same.
    g_resourceCache = nullptr;
}
BENCHMARK(BM_LightningFrame);

} // namespace

BENCHMARK_MAIN();
