#ifndef BENCH_SUPPORT_RAW_REPLAY_H
#define BENCH_SUPPORT_RAW_REPLAY_H
/*
 * A frame the draw tap wrote down, drawn again by a plain OpenGL 3.3
 * program in a context of its own: the same textures (copied from the
 * engine's once, when a frame first uses them; render targets drawn into
 * again as the frame does), the same vertices, blend factors, depth,
 * culling, alpha test, stage operations, samplers, transforms, viewports
 * and clears, each draw submitted as it stands, one upload of the frame's
 * vertices. State is set only where it differs from the draw before.
 *
 * Prepare does what a plain program would have done beforehand (textures,
 * the vertices packed); Draw is the frame itself, to be timed, ended by
 * the swap and glFinish. Main thread; the replay's context must be current.
 */
#include <array>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "support/draw_tap.h"
#include "support/raw_gl.h"

class RawReplay {
public:
    RawReplay() = default;
    ~RawReplay();
    RawReplay(const RawReplay&) = delete;
    RawReplay& operator=(const RawReplay&) = delete;

    // Its window (width by height) and GL objects; false when they cannot be made.
    bool Open(int width, int height);
    void Close();
    RawGlWindow& Window() { return m_window; }

    // Takes the frame: textures it has not seen are copied from the tap's
    // device (the engine's context must be current then, as the tap's
    // locks need nothing else); the vertices are packed.
    void Prepare(const std::vector<TapCommand>& frame, DrawTap& tap);
    // Draws the prepared frame (the replay's context current), then swaps
    // and waits for it.
    void Draw();
    // The window's pixels as A8R8G8B8, rows top first.
    std::vector<uint32_t> ReadPixels();

    // Draw calls and vertices of the prepared frame.
    size_t DrawCount() const { return m_draws; }
    size_t VertexCount() const { return m_vertices.size(); }

private:
    struct Texture {
        GLuint name = 0;
        GLuint fbo = 0;
        GLuint depth = 0;
        int width = 0, height = 0;
        bool target = false;
    };
    struct Vertex {
        float x, y, z;
        uint32_t colour;
        float u0, v0, u1, v1;
    };
    // A program for one combination of stage operations and alpha test,
    // with the values its uniforms hold.
    struct Program {
        GLuint id = 0;
        GLint uMatrix = -1, uPixel = -1, uTexIndex = -1, uTwoSets = -1, uTfactor = -1, uAlphaRef = -1;
        bool known = false;
        GfxMatrix matrix {};
        float pixel[3] = {};
        GLint texIndex[2] = {};
        GLint twoSets = 0;
        uint32_t tfactor = 0;
        int alphaRef = 0;
    };
    using ProgramKey = std::array<GLint, 13>;
    // One command of the prepared frame.
    struct Step {
        TapCommand::Kind kind;
        const TapCommand* command;
        GfxMatrix matrix; // world x view x projection of a draw
        GLint first = 0;
        GLsizei count = 0;
        Program* program = nullptr;
    };

    Texture* Find(uint32_t handle);
    void Make(uint32_t handle, DrawTap& tap, GfxDevice* device);
    void BindTarget(uint32_t handle);
    Program* ProgramFor(const RecordedDraw& d);
    void Apply(const RecordedDraw& d, const GfxMatrix& matrix, Program& program);
    void ForgetState();

    RawGlWindow m_window;
    int m_width = 0, m_height = 0;
    GLuint m_vertexShader = 0, m_vao = 0, m_vbo = 0, m_white = 0;
    GLuint m_samplers[GFX_STAGE_COUNT] = {};
    std::map<ProgramKey, Program> m_programs;
    Program* m_current = nullptr;
    std::unordered_map<uint32_t, Texture> m_textures;
    std::vector<TapCommand> m_frame;
    std::vector<Step> m_steps;
    std::vector<Vertex> m_vertices;
    size_t m_draws = 0;

    // What GL holds now (the cache of the state the draws set).
    bool m_known = false;
    GfxStateBlock m_state;
    uint32_t m_bound[GFX_STAGE_COUNT] = {};
    uint32_t m_target = 0;
    bool m_onWindow = true;
    GfxViewport m_viewport;
    int m_targetW = 0, m_targetH = 0;
};

#endif
