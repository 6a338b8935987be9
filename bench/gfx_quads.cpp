/*
 * The engine's quads into the OpenGL device, under whatever SDL video
 * driver is set (SDL_VIDEODRIVER=offscreen for llvmpipe without a display).
 *
 * BM_RenderQuad: the CPU cost of Engine::Gfx_RenderQuad in batches of 1000
 * textured, alpha-blended quads of 2 by 2 pixels, the batch draws and the
 * frame's present included; items are quads, and the benchmark thread's CPU
 * time is what counts (llvmpipe rasterises on threads of its own, but does
 * its vertex work on the calling thread).
 *
 * BM_RenderQuadEngineOnly: the same into the recording device, which draws
 * nothing: the engine's own share.
 *
 * BM_Frame2000Quads: one whole 1366 by 768 frame of 2000 textured,
 * alpha-blended quads of 64 by 64 pixels, begin to present, in real time.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "platform/headless/recording_device.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

struct GlSetup {
    std::unique_ptr<Platform> platform;
    Engine* engine = nullptr;
    HTEXTURE texture = 0;

    GlSetup()
    {
        platform = Platform_Create("sdl");
        if (!platform)
            return;
        g_platform = platform.get();
        Engine* e = engineCreate(ENGINE_VERSION);
        g_engine = e;
        e->System_SetStateBool(ENGINE_WINDOWED, true);
        e->System_SetStateBool(ENGINE_USESOUND, false);
        e->System_SetStateBool(ENGINE_SHOWSPLASH, false);
        e->System_SetStateBool(ENGINE_ZBUFFER, true);
        e->System_SetStateBool(ENGINE_ZTEST, false);
        e->System_SetStateBool(ENGINE_TEXTUREFILTER, false);
        e->System_SetStateInt(ENGINE_SCREENWIDTH, 1366);
        e->System_SetStateInt(ENGINE_SCREENHEIGHT, 768);
        if (!e->System_Initiate()) {
            e->Release();
            return;
        }
        engine = e;
        texture = engine->Texture_Create(64, 64);
        if (uint32_t* p = engine->Texture_Lock(texture, false)) {
            for (int i = 0; i < 64 * 64; ++i)
                p[i] = (uint32_t((i * 7) & 0xFF) << 24) | 0x00FFFFFFu;
            engine->Texture_Unlock(texture);
        }
    }
    ~GlSetup()
    {
        if (engine) {
            engine->Texture_Free(texture);
            engine->System_Shutdown();
            engine->Release();
        }
        g_engine = nullptr;
        platform.reset();
        g_platform = nullptr;
    }
};

engineQuad Quad(float x, float y, float size, HTEXTURE tex)
{
    engineQuad q {};
    const float xs[4] = { x, x + size, x + size, x };
    const float ys[4] = { y, y, y + size, y + size };
    const float us[4] = { 0, 1, 1, 0 };
    const float vs[4] = { 0, 0, 1, 1 };
    for (int i = 0; i < 4; ++i)
        q.v[i] = engineVertex { xs[i], ys[i], 0.5f, 0xC0FFFFFFu, us[i], vs[i] };
    q.tex = tex;
    q.blend = BLEND_DEFAULT;
    return q;
}

// range(0): 1 puts the quads outside the screen, so that the driver clips
// them and rasterises nothing: what is left is the engine and the submission.
// One iteration is one frame of 20 batches.
void BM_RenderQuad(benchmark::State& state)
{
    GlSetup s;
    if (!s.engine) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    const float offset = state.range(0) ? -2000.0f : 0.0f;
    std::vector<engineQuad> quads;
    for (int i = 0; i < 1000; ++i)
        quads.push_back(Quad(offset + float((i * 37) % 1360), float((i * 53) % 760), 2, s.texture));
    Engine* e = s.engine;
    for (auto _ : state) {
        e->Gfx_BeginScene();
        for (int batch = 0; batch < 20; ++batch)
            for (const engineQuad& q : quads)
                e->Gfx_RenderQuad(&q);
        e->Gfx_EndScene();
    }
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_RenderQuad)->ArgName("offscreen")->Arg(0)->Arg(1);

// The engine's own share: the same batches into the recording device with
// its log off, which only checks and counts the draws.
void BM_RenderQuadEngineOnly(benchmark::State& state)
{
    HeadlessEnv env;
    Engine* e = env.StartEngine();
    RecordingDevice* dev = Recording_Device();
    if (!e || !dev) {
        state.SkipWithError("no recording device");
        return;
    }
    dev->Script().logDraws = false;
    HTEXTURE tex = e->Texture_Create(64, 64);
    std::vector<engineQuad> quads;
    for (int i = 0; i < 1000; ++i)
        quads.push_back(Quad(float(i % 100), float(i / 100 * 4), 2, tex));
    for (auto _ : state) {
        e->Gfx_BeginScene();
        for (int batch = 0; batch < 20; ++batch)
            for (const engineQuad& q : quads)
                e->Gfx_RenderQuad(&q);
        e->Gfx_EndScene();
    }
    state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_RenderQuadEngineOnly);

void BM_Frame2000Quads(benchmark::State& state)
{
    GlSetup s;
    if (!s.engine) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    std::vector<engineQuad> quads;
    for (int i = 0; i < 2000; ++i)
        quads.push_back(Quad(float((i * 37) % (1366 - 64)), float((i * 53) % (768 - 64)), 64, s.texture));
    Engine* e = s.engine;
    for (auto _ : state) {
        if (!e->Gfx_BeginScene()) {
            state.SkipWithError("the scene did not begin");
            break;
        }
        e->Gfx_Clear(0xFF000000u);
        for (const engineQuad& q : quads)
            e->Gfx_RenderQuad(&q);
        e->Gfx_EndScene();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Frame2000Quads)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
