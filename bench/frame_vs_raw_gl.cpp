/*
 * Whole frames through the engine against the same frames drawn by a plain
 * OpenGL 3.3 program, side by side in one run.
 *
 * A workload is (layers, quads): that many full-screen, alpha-blended
 * layers of one 256 by 256 texture, then that many 64 by 64 quads of it,
 * over a cleared 1366 by 768 frame. The engine draws it through
 * Engine::Gfx_RenderQuad into the OpenGL device; the plain program has a
 * window and context of its own, one shader (texture times vertex colour),
 * one vertex buffer filled from the same quads each frame and one indexed
 * draw. Frames of the two alternate (the order swapping each round), and
 * every frame ends with the swap and glFinish: the offscreen driver's swap
 * hands nothing to the rasteriser by itself, so without glFinish a frame
 * would not be drawn at all before the clock stops.
 *
 * Prints per workload the median milliseconds a frame of both and their
 * ratio. Run under SDL_VIDEODRIVER=offscreen for llvmpipe without a display.
 *
 *   bench_frame_vs_raw_gl [rounds]   (default 150 rounds a workload)
 */
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_gl_functions.h"
#include "support/raw_gl.h"

namespace {

const int kWidth = 1366, kHeight = 768;
const int kTexSize = 256;
const uint32_t kQuadColor = 0xC0FFFFFFu;

struct Workload {
    int layers;
    int quads;
};

struct Quad {
    float x, y, w, h;
};

// The texture both draw: a soft pattern with varying alpha, rows top first.
std::vector<uint32_t> TexturePixels()
{
    std::vector<uint32_t> p(size_t(kTexSize) * kTexSize);
    for (int y = 0; y < kTexSize; ++y)
        for (int x = 0; x < kTexSize; ++x) {
            const uint32_t a = 0x60u + uint32_t((x ^ y) & 0x7F);
            p[size_t(y) * kTexSize + size_t(x)] = (a << 24) | (uint32_t(x) << 16) | (uint32_t(y) << 8) | 0x80u;
        }
    return p;
}

std::vector<Quad> FrameQuads(const Workload& w)
{
    std::vector<Quad> q;
    for (int i = 0; i < w.layers; ++i)
        q.push_back(Quad { 0, 0, float(kWidth), float(kHeight) });
    for (int i = 0; i < w.quads; ++i)
        q.push_back(Quad { float((i * 37) % (kWidth - 64)), float((i * 53) % (kHeight - 64)), 64, 64 });
    return q;
}

// --- the engine's side ------------------------------------------------------

struct EngineSide {
    std::unique_ptr<Platform> platform;
    Engine* engine = nullptr;
    HTEXTURE texture = 0;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    bool Start()
    {
        platform = Platform_Create("sdl");
        if (!platform)
            return false;
        g_platform = platform.get();
        Engine* e = engineCreate(ENGINE_VERSION);
        g_engine = e;
        // As the game sets it up.
        e->System_SetStateBool(ENGINE_WINDOWED, true);
        e->System_SetStateBool(ENGINE_USESOUND, false);
        e->System_SetStateBool(ENGINE_SHOWSPLASH, false);
        e->System_SetStateBool(ENGINE_ZBUFFER, true);
        e->System_SetStateBool(ENGINE_ZTEST, false);
        e->System_SetStateBool(ENGINE_TEXTUREFILTER, false);
        e->System_SetStateInt(ENGINE_SCREENWIDTH, kWidth);
        e->System_SetStateInt(ENGINE_SCREENHEIGHT, kHeight);
        if (!e->System_Initiate()) {
            std::fprintf(stderr, "the engine did not start: %s\n", e->System_GetErrorMessage());
            e->Release();
            g_engine = nullptr;
            return false;
        }
        engine = e;
        window = SDL_GL_GetCurrentWindow();
        context = SDL_GL_GetCurrentContext();
        texture = engine->Texture_Create(kTexSize, kTexSize);
        const std::vector<uint32_t> pixels = TexturePixels();
        uint32_t* p = engine->Texture_Lock(texture, false);
        if (!p)
            return false;
        std::copy(pixels.begin(), pixels.end(), p);
        engine->Texture_Unlock(texture);
        return true;
    }

    void Stop()
    {
        if (engine) {
            SDL_GL_MakeCurrent(window, context);
            engine->Texture_Free(texture);
            engine->System_Shutdown();
            engine->Release();
        }
        engine = nullptr;
        g_engine = nullptr;
        platform.reset();
        g_platform = nullptr;
    }

    bool Frame(const std::vector<Quad>& quads, const GlFunctions& gl)
    {
        if (!engine->Gfx_BeginScene())
            return false;
        engine->Gfx_Clear(0xFF000000u);
        engineQuad q {};
        q.tex = texture;
        q.blend = BLEND_DEFAULT;
        for (const Quad& r : quads) {
            q.v[0] = engineVertex { r.x, r.y, 0.5f, kQuadColor, 0, 0 };
            q.v[1] = engineVertex { r.x + r.w, r.y, 0.5f, kQuadColor, 1, 0 };
            q.v[2] = engineVertex { r.x + r.w, r.y + r.h, 0.5f, kQuadColor, 1, 1 };
            q.v[3] = engineVertex { r.x, r.y + r.h, 0.5f, kQuadColor, 0, 1 };
            engine->Gfx_RenderQuad(&q);
        }
        engine->Gfx_EndScene();
        gl.Finish();
        return true;
    }
};

// --- the plain program's side -----------------------------------------------

const char kRawVertex[] = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
out vec4 v_color;
out vec2 v_uv;
void main()
{
    gl_Position = vec4(a_pos.x / 683.0 - 1.0, 1.0 - a_pos.y / 384.0, 0.0, 1.0);
    v_color = a_color;
    v_uv = a_uv;
}
)";

const char kRawFragment[] = R"(#version 330 core
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D u_tex;
out vec4 o_color;
void main()
{
    o_color = texture(u_tex, v_uv) * v_color;
}
)";

struct RawVertex {
    float x, y;
    uint32_t color;
    float u, v;
};

struct RawSide {
    RawGlWindow raw;
    const GlFunctions& gl = raw.gl;
    GLuint program = 0, vao = 0, vbo = 0, ibo = 0, texture = 0;
    std::vector<RawVertex> vertices;

    bool Start(size_t maxQuads)
    {
        if (!raw.Open(kWidth, kHeight))
            return false;
        program = RawGl_BuildProgram(gl, kRawVertex, kRawFragment);
        if (!program)
            return false;
        gl.UseProgram(program);
        gl.Uniform1i(gl.GetUniformLocation(program, "u_tex"), 0);

        gl.GenVertexArrays(1, &vao);
        gl.BindVertexArray(vao);
        gl.GenBuffers(1, &vbo);
        gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
        const GLsizei stride = sizeof(RawVertex);
        gl.EnableVertexAttribArray(0);
        gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
        gl.EnableVertexAttribArray(1);
        gl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(8));
        gl.EnableVertexAttribArray(2);
        gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(12));
        std::vector<uint16_t> indices;
        for (size_t k = 0; k < maxQuads; ++k) {
            const uint16_t n = uint16_t(k * 4);
            for (uint16_t d : { 0, 1, 2, 2, 3, 0 })
                indices.push_back(uint16_t(n + d));
        }
        gl.GenBuffers(1, &ibo);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);

        const std::vector<uint32_t> pixels = TexturePixels();
        gl.GenTextures(1, &texture);
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D, texture);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTexSize, kTexSize, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
            pixels.data());
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.Viewport(0, 0, kWidth, kHeight);
        gl.ClearColor(0, 0, 0, 1);
        return gl.GetError() == GL_NO_ERROR;
    }

    void Stop()
    {
        if (raw.context) {
            raw.MakeCurrent();
            gl.DeleteTextures(1, &texture);
            gl.DeleteBuffers(1, &vbo);
            gl.DeleteBuffers(1, &ibo);
            gl.DeleteVertexArrays(1, &vao);
            gl.DeleteProgram(program);
        }
        raw.Close();
    }

    void Frame(const std::vector<Quad>& quads)
    {
        gl.Clear(GL_COLOR_BUFFER_BIT);
        vertices.clear();
        for (const Quad& r : quads) {
            vertices.push_back(RawVertex { r.x, r.y, kQuadColor, 0, 0 });
            vertices.push_back(RawVertex { r.x + r.w, r.y, kQuadColor, 1, 0 });
            vertices.push_back(RawVertex { r.x + r.w, r.y + r.h, kQuadColor, 1, 1 });
            vertices.push_back(RawVertex { r.x, r.y + r.h, kQuadColor, 0, 1 });
        }
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(RawVertex)), vertices.data(),
            GL_STREAM_DRAW);
        gl.DrawElementsBaseVertex(GL_TRIANGLES, GLsizei(quads.size() * 6), GL_UNSIGNED_SHORT, nullptr, 0);
        raw.Swap();
        gl.Finish();
    }
};

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 150;
    const int warmup = 10;
    const Workload workloads[] = { { 1, 0 }, { 5, 0 }, { 5, 2000 }, { 10, 5000 } };
    size_t maxQuads = 0;
    for (const Workload& w : workloads)
        maxQuads = std::max(maxQuads, size_t(w.layers + w.quads));

    EngineSide engine;
    if (!engine.Start()) {
        engine.Stop();
        return 1;
    }
    // The plain program's context is made after the engine's and takes
    // the same window attributes.
    RawSide raw;
    if (!raw.Start(maxQuads)) {
        std::fprintf(stderr, "the plain OpenGL program did not start\n");
        raw.Stop();
        engine.Stop();
        return 1;
    }

    std::printf("%-16s %12s %12s %8s\n", "layers, quads", "engine ms", "raw GL ms", "ratio");
    int failures = 0;
    for (const Workload& w : workloads) {
        const std::vector<Quad> quads = FrameQuads(w);
        std::vector<double> engineMs, rawMs;
        for (int r = 0; r < warmup + rounds; ++r) {
            for (int side = 0; side < 2; ++side) {
                const bool engineTurn = (side == 0) == (r % 2 == 0);
                if (engineTurn) {
                    SDL_GL_MakeCurrent(engine.window, engine.context);
                    const BenchClock::time_point t0 = BenchClock::now();
                    if (!engine.Frame(quads, raw.gl)) {
                        ++failures;
                        continue;
                    }
                    const double t = BenchMs(t0, BenchClock::now());
                    if (r >= warmup)
                        engineMs.push_back(t);
                } else {
                    raw.raw.MakeCurrent();
                    const BenchClock::time_point t0 = BenchClock::now();
                    raw.Frame(quads);
                    const double t = BenchMs(t0, BenchClock::now());
                    if (r >= warmup)
                        rawMs.push_back(t);
                }
            }
            // Keep the window system's queue drained, as a frame loop would.
            SDL_PumpEvents();
        }
        if (engineMs.empty() || rawMs.empty())
            continue;
        const double e = BenchMedian(engineMs), g = BenchMedian(rawMs);
        char label[32];
        std::snprintf(label, sizeof(label), "(%d, %d)", w.layers, w.quads);
        std::printf("%-16s %12.3f %12.3f %8.2f\n", label, e, g, e / g);
        std::fflush(stdout);
    }
    if (failures)
        std::fprintf(stderr, "%d engine frames did not begin\n", failures);

    raw.Stop();
    engine.Stop();
    return failures ? 1 : 0;
}
