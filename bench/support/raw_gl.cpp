/*
 * Supplies the plain OpenGL side of a benchmark with a hidden window and context, a shader program
 * builder and a median. Open must succeed before the window's GL functions are used, and the
 * builder needs that context to be current.
 */
#include "support/raw_gl.h"

#include <algorithm>
#include <cstdio>

double BenchMedian(std::vector<double> v)
{
    // Sorts its own copy. An even count averages the middle two: 1, 2, 10, 20 gives 6.
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) * 0.5;
}

bool RawGlWindow::Open(int width, int height)
{
    window = SDL_CreateWindow("raw", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window)
        return false;
    context = SDL_GL_CreateContext(window);
    // Creating the context also makes it current, which loading the functions relies on. After a
    // failure here, Close frees what was made.
    if (!context || !gl.Load(nullptr))
        return false;
    SDL_GL_SetSwapInterval(0);
    return true;
}

void RawGlWindow::Close()
{
    if (context) {
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
    }
    if (window)
        SDL_DestroyWindow(window);
    // Nulling both makes a second Close harmless.
    context = nullptr;
    window = nullptr;
}

namespace {

GLuint Shader(const GlFunctions& gl, GLenum kind, const char* text)
{
    GLuint s = gl.CreateShader(kind);
    gl.ShaderSource(s, 1, &text, nullptr);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok)
        return s;
    char log[2048] = {};
    gl.GetShaderInfoLog(s, sizeof(log), nullptr, log);
    std::fprintf(stderr, "a shader of the plain program does not compile:\n%s\n", log);
    gl.DeleteShader(s);
    return 0;
}

} // namespace

GLuint RawGl_BuildProgram(const GlFunctions& gl, const char* vertexSource, const char* fragmentSource)
{
    // Both are compiled before the check, so one run reports the errors of both.
    GLuint vs = Shader(gl, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = Shader(gl, GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        if (vs)
            gl.DeleteShader(vs);
        if (fs)
            gl.DeleteShader(fs);
        return 0;
    }
    GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    gl.LinkProgram(program);
    // An attached shader is only marked here; GL frees it along with the program.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok)
        return program;
    char log[2048] = {};
    gl.GetProgramInfoLog(program, sizeof(log), nullptr, log);
    std::fprintf(stderr, "the plain program's shaders do not link:\n%s\n", log);
    gl.DeleteProgram(program);
    return 0;
}
