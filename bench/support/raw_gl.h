#ifndef BENCH_SUPPORT_RAW_GL_H
#define BENCH_SUPPORT_RAW_GL_H
/*
 * What the benchmarks that set the engine against a plain OpenGL 3.3
 * program share: the plain program's own hidden window and context, shader
 * building, and the clock and median of the timings.
 *
 * Every frame of either side ends with the swap and glFinish: the offscreen
 * driver's swap hands nothing to the rasteriser by itself, so without
 * glFinish a frame would not be drawn at all before the clock stops.
 */
#include <SDL.h>

#include <chrono>
#include <vector>

#include "platform/sdl/sdl_gl_functions.h"

using BenchClock = std::chrono::steady_clock;

// Milliseconds from a to b.
inline double BenchMs(BenchClock::time_point a, BenchClock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The median; 0 for none.
double BenchMedian(std::vector<double> values);

// A hidden window of its own with an OpenGL context, made with the window
// attributes in force (make it after the engine's, so that it takes the
// same ones). Swaps without waiting for the display.
struct RawGlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GlFunctions gl;

    // False when the window, the context or a GL function cannot be had.
    bool Open(int width, int height);
    // Frees the context and the window (safe when not open).
    void Close();
    void MakeCurrent() const { SDL_GL_MakeCurrent(window, context); }
    void Swap() const { SDL_GL_SwapWindow(window); }
};

// A linked program of the two sources; 0 (with the log on standard error)
// when one does not compile or they do not link. Its shaders are freed.
GLuint RawGl_BuildProgram(const GlFunctions& gl, const char* vertexSource, const char* fragmentSource);

#endif
