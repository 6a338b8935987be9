/*
 * One frame of a particle system holding 1500 particles: the update, the
 * drawing, and both, into the real engine on the headless platform, whose
 * recording graphics device logs every draw with its vertices.
 *
 * The description emits twice as fast as particles die, so the system stays
 * at its cap of 1500 live particles; every frame about 25 particles die and
 * as many are born. Each iteration is one frame (begin scene, update at
 * 1/60 s, draw, end scene).
 */
#include <benchmark/benchmark.h>

#include "effects/particle_system.h"
#include "services/resources/texture.h"
#include "support/test_support.h"

namespace {

struct Setup {
    HeadlessEnv env;
    Engine* engine = nullptr;
    HTEXTURE handle = 0;
    std::unique_ptr<CTexture> texture;
    CParticleDesc desc;
    CParticleSystem ps;

    Setup()
    {
        engine = env.StartEngine();
        if (!engine)
            return;
        engine->Random_Seed(1);
        handle = engine->Texture_Create(32, 32);
        texture = std::make_unique<CTexture>(handle);
        desc.texture = texture.get();
        desc.Lifetime = -1;
        desc.nEmission = 3000;
        desc.ParticleLifeMin = desc.ParticleLifeMax = 1.0f;
        desc.Spread = 6.2831853f;
        desc.SpeedMin = 20;
        desc.SpeedMax = 80;
        desc.GravityMin = desc.GravityMax = 30;
        desc.RadialAccelMin = -5;
        desc.RadialAccelMax = 5;
        desc.TangentialAccelMin = -5;
        desc.TangentialAccelMax = 5;
        desc.OriginXAmplitude = desc.OriginYAmplitude = 20;
        desc.SizeStart = 1;
        desc.SizeEnd = 0.25f;
        desc.SpinEnd = 3;
        desc.ColorStartR = desc.ColorStartG = desc.ColorStartB = desc.ColorStartA = 1;
        desc.ColorEndB = desc.ColorEndA = 0;
        desc.FadeIn = 0.1f;
        desc.FadeOut = 0.2f;
        desc.ParticleHotX = desc.ParticleHotY = 8;
        desc.ParticleWidth = desc.ParticleHeight = 16;
        desc.BlendMode = 2;
        ps.SetDesc(&desc);
        ps.FireAt(683, 384);
        for (int f = 0; f < 120; ++f)
            ps.Update(1.0f / 60.0f);
    }
    ~Setup()
    {
        if (engine && handle)
            engine->Texture_Free(handle);
    }
};

void Frame(benchmark::State& state, bool update, bool draw)
{
    Setup s;
    if (!s.engine || s.ps.liveCount != 1500) {
        state.SkipWithError("no engine or the system did not fill up");
        return;
    }
    for (auto _ : state) {
        s.engine->Gfx_BeginScene();
        if (update)
            s.ps.Update(1.0f / 60.0f);
        if (draw)
            s.ps.Render(1.0);
        s.engine->Gfx_EndScene();
    }
    state.counters["live"] = s.ps.liveCount;
}

void BM_ParticleUpdate(benchmark::State& state) { Frame(state, true, false); }
void BM_ParticleDraw(benchmark::State& state) { Frame(state, false, true); }
void BM_ParticleUpdateAndDraw(benchmark::State& state) { Frame(state, true, true); }

BENCHMARK(BM_ParticleUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleUpdateAndDraw)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
