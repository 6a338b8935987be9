/*
 * Replays a recorded frame through plain OpenGL, sending only state that changed between draws.
 * Open makes the window, vertex layout, fallback texture and samplers. Prepare does the costly
 * work ahead: it copies textures, builds one shader program for each stage combination and packs
 * the vertices into one array. Draw then walks the prepared steps, using BindTarget for target
 * switches and Apply for state, and ReadPixels fetches the picture. The cached state is trusted
 * only while m_known is true, so code that changes GL state behind it has to clear that flag.
 */
#include "support/raw_replay.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The engine's coordinates: pixel centres on whole numbers, row 0 at the top
// of the window (a render target's row 0 is GL's row 0), depth 0..1.
const char kVertex[] = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv0;
layout(location = 3) in vec2 a_uv1;
uniform mat4 u_matrix;
uniform vec3 u_pixel;
uniform ivec2 u_texIndex;
uniform bool u_twoSets;
out vec4 v_color;
out vec2 v_uv0;
out vec2 v_uv1;
void main()
{
    vec4 p = u_matrix * vec4(a_pos, 1.0);
    gl_Position = vec4(p.x + p.w * u_pixel.x, u_pixel.z * p.y + p.w * u_pixel.y, p.z * 2.0 - p.w, p.w);
    v_color = a_color;
    vec2 second = u_twoSets ? a_uv1 : a_uv0;
    v_uv0 = u_texIndex.x == 1 ? second : a_uv0;
    v_uv1 = u_texIndex.y == 1 ? second : a_uv0;
}
)";

// Two texture stages (operation, two arguments, for colour and alpha each)
// and the alpha test, as constants written in front of the source: one
// short program for each combination a frame uses, as a plain program
// would have one for each kind of thing it draws.
const char kFragment[] = R"(
in vec4 v_color;
in vec2 v_uv0;
in vec2 v_uv1;
uniform sampler2D u_tex0;
uniform sampler2D u_tex1;
uniform vec4 u_tfactor;
uniform float u_alphaRef;
out vec4 o_color;

vec4 Arg(int a, vec4 tex, vec4 cur)
{
    return a == 0 ? v_color : a == 2 ? tex : a == 3 ? u_tfactor : cur;
}

vec4 Op(int op, vec4 a1, vec4 a2, vec4 cur)
{
    if (op == 2) return a1;
    if (op == 3) return a2;
    if (op == 4) return a1 * a2;
    if (op == 7) return min(a1 + a2, vec4(1.0));
    if (op == 12) return mix(a2, a1, v_color.a);
    return cur;
}

vec4 Stage(int b, vec4 tex, vec4 cur)
{
    vec3 rgb = Op(c_stages[b], Arg(c_stages[b + 1], tex, cur), Arg(c_stages[b + 2], tex, cur), cur).rgb;
    float a = Op(c_stages[b + 3], Arg(c_stages[b + 4], tex, cur), Arg(c_stages[b + 5], tex, cur), cur).a;
    return vec4(rgb, a);
}

void main()
{
    vec4 cur = v_color;
    if (c_stages[0] != 1) {
        cur = Stage(0, texture(u_tex0, v_uv0), cur);
        if (c_stages[6] != 1)
            cur = Stage(6, texture(u_tex1, v_uv1), cur);
    }
    if (c_alphaFunc != 0) {
        float a = floor(cur.a * 255.0 + 0.5);
        bool pass = (c_alphaFunc == 2 && a < u_alphaRef) || (c_alphaFunc == 3 && a == u_alphaRef)
            || (c_alphaFunc == 4 && a <= u_alphaRef) || (c_alphaFunc == 5 && a > u_alphaRef)
            || (c_alphaFunc == 6 && a != u_alphaRef) || (c_alphaFunc == 7 && a >= u_alphaRef);
        if (!pass)
            discard;
    }
    o_color = cur;
}
)";

// Turns the engine's blend factor into GL's; a factor not listed counts as one.
GLenum Blend(uint32_t f)
{
    switch (f) {
    case GFXBLEND_ZERO: return GL_ZERO;
    case GFXBLEND_ONE: return GL_ONE;
    case GFXBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case GFXBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case GFXBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case GFXBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case GFXBLEND_DESTALPHA: return GL_DST_ALPHA;
    case GFXBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case GFXBLEND_DESTCOLOR: return GL_DST_COLOR;
    case GFXBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
    }
}

// Values not listed, the engine's "always" among them, let each pixel pass.
GLenum Compare(uint32_t f)
{
    switch (f) {
    case GFXCMP_NEVER: return GL_NEVER;
    case GFXCMP_LESS: return GL_LESS;
    case GFXCMP_EQUAL: return GL_EQUAL;
    case GFXCMP_LESSEQUAL: return GL_LEQUAL;
    case GFXCMP_GREATER: return GL_GREATER;
    case GFXCMP_NOTEQUAL: return GL_NOTEQUAL;
    case GFXCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// Modes other than mirror and clamp repeat the texture.
GLint Address(uint32_t a)
{
    return a == GFXTADDRESS_MIRROR ? GL_MIRRORED_REPEAT : a == GFXTADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
}

// GL packs the minifying and the mipmap filter into one value, so the two engine settings are
// joined here. Linear with a point mip filter gives GL_LINEAR_MIPMAP_NEAREST; a mip filter that is
// neither point, linear nor anisotropic leaves mipmaps unused. Anisotropic counts as linear.
GLint MinFilter(uint32_t min, uint32_t mip)
{
    const bool linear = min == GFXTEXF_LINEAR || min == GFXTEXF_ANISOTROPIC;
    if (mip == GFXTEXF_POINT)
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mip == GFXTEXF_LINEAR || mip == GFXTEXF_ANISOTROPIC)
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    return linear ? GL_LINEAR : GL_NEAREST;
}

// The twelve stage values the shader reads; a stage after a disabled one
// is disabled too.
void StageValues(const GfxStateBlock& s, GLint out[12])
{
    // Once a stage is off, on stays false for those after it. The shader tests these values
    // against plain numbers, with 1 for a disabled stage, so the engine's constants and the shader
    // text have to agree.
    bool on = true;
    for (int st = 0; st < GFX_STAGE_COUNT; ++st) {
        const uint32_t* t = s.stageStates[st];
        on = on && t[GFXTSS_COLOROP] != GFXTOP_DISABLE;
        GLint* o = out + st * 6;
        o[0] = on ? GLint(t[GFXTSS_COLOROP]) : GFXTOP_DISABLE;
        o[1] = GLint(t[GFXTSS_COLORARG1]);
        o[2] = GLint(t[GFXTSS_COLORARG2]);
        o[3] = GLint(t[GFXTSS_ALPHAOP]);
        o[4] = GLint(t[GFXTSS_ALPHAARG1]);
        o[5] = GLint(t[GFXTSS_ALPHAARG2]);
    }
}

// Compares bytes, so 0.0 and -0.0 count as different; that costs one needless upload and never a
// missed change.
bool SameMatrix(const GfxMatrix& a, const GfxMatrix& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

} // namespace

RawReplay::~RawReplay()
{
    Close();
}

bool RawReplay::Open(int width, int height)
{
    m_width = width;
    m_height = height;
    if (!m_window.Open(width, height))
        return false;
    const GlFunctions& gl = m_window.gl;

    gl.GenVertexArrays(1, &m_vao);
    // The vertex array object remembers the layout set below, so Draw only has to bind it. The
    // offsets 12, 16 and 24 must follow the order of the fields in Vertex.
    gl.BindVertexArray(m_vao);
    gl.GenBuffers(1, &m_vbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_vbo);
    const GLsizei stride = sizeof(Vertex);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    gl.EnableVertexAttribArray(1);
    // The colour is a 32-bit word with alpha on top, which little-endian memory holds as blue,
    // green, red, alpha. GL_BGRA puts them back in order: 0xFF204060 gives red 0x20, green 0x40,
    // blue 0x60.
    gl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(12));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(16));
    gl.EnableVertexAttribArray(3);
    gl.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(24));

    // Stands in where a stage has no texture, so that multiplying by it leaves a colour unchanged.
    // At 1 by 1 its single level is a full mipmap chain, so it also works with mipmap filters.
    const uint32_t white = 0xFFFFFFFFu;
    gl.GenTextures(1, &m_white);
    gl.BindTexture(GL_TEXTURE_2D, m_white);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
    gl.GenSamplers(GFX_STAGE_COUNT, m_samplers);
    // A bound sampler overrides the texture's own filter and wrap settings. Each stays on its
    // unit, and Apply only changes its parameters.
    for (int s = 0; s < GFX_STAGE_COUNT; ++s)
        gl.BindSampler(GLuint(s), m_samplers[s]);
    return gl.GetError() == GL_NO_ERROR;
}

// Also run by the destructor; after an explicit Close the context is null and the second call
// returns at once. GL objects go first and the window last, since deleting them needs the context.
void RawReplay::Close()
{
    if (!m_window.context)
        return;
    m_window.MakeCurrent();
    const GlFunctions& gl = m_window.gl;
    for (auto& [handle, t] : m_textures) {
        gl.DeleteTextures(1, &t.name);
        // Only render targets have a framebuffer and a depth buffer.
        if (t.fbo)
            gl.DeleteFramebuffers(1, &t.fbo);
        if (t.depth)
            gl.DeleteRenderbuffers(1, &t.depth);
    }
    m_textures.clear();
    for (auto& [key, program] : m_programs)
        if (program.id)
            gl.DeleteProgram(program.id);
    m_programs.clear();
    // Pointed into the map just emptied.
    m_current = nullptr;
    gl.DeleteTextures(1, &m_white);
    gl.DeleteSamplers(GFX_STAGE_COUNT, m_samplers);
    gl.DeleteBuffers(1, &m_vbo);
    gl.DeleteVertexArrays(1, &m_vao);
    m_window.Close();
}

RawReplay::Texture* RawReplay::Find(uint32_t handle)
{
    auto it = m_textures.find(handle);
    return it == m_textures.end() ? nullptr : &it->second;
}

// Copies one of the engine's textures into the replay's context, once for each handle. Handle 0, a
// handle already copied, a missing device and a handle the device does not know all do nothing.
void RawReplay::Make(uint32_t handle, DrawTap& tap, GfxDevice* device)
{
    if (!handle || Find(handle) || !device)
        return;
    GfxTexture* source = device->FindTexture(handle);
    if (!source)
        return;
    Texture t;
    t.width = source->Width();
    t.height = source->Height();
    t.target = tap.renderTargets.count(handle) != 0;
    // Starts at zero, which is what a render target begins with, and also what a texture shows
    // when its lock fails.
    std::vector<uint32_t> pixels(size_t(t.width) * size_t(t.height), 0);
    int levels = source->Levels();
    if (!t.target) {
        uint32_t* p = nullptr;
        int pitch = 0;
        if (!GfxFailed(source->Lock(nullptr, GFXLOCK_READONLY, &p, &pitch)) && p) {
            // Copied row by row because the pitch may be wider than the pixels: at width 3 and
            // pitch 16, row 1 starts at byte 16 in the source but at byte 12 here.
            for (int y = 0; y < t.height; ++y)
                std::memcpy(pixels.data() + size_t(y) * size_t(t.width),
                    reinterpret_cast<const uint8_t*>(p) + size_t(y) * size_t(pitch), size_t(t.width) * 4);
            source->Unlock();
        }
    }
    // Made in the replay's context, which becomes current for it.
    m_window.MakeCurrent();
    const GlFunctions& gl = m_window.gl;
    gl.GenTextures(1, &t.name);
    gl.BindTexture(GL_TEXTURE_2D, t.name);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
        pixels.data());
    // GL expects a full mipmap chain unless told otherwise. A texture left with one level has its
    // maximum level set to 0, or it would be incomplete under a mipmap filter.
    if (levels > 1 && !t.target)
        gl.GenerateMipmap(GL_TEXTURE_2D);
    else
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // A target gets its own depth buffer, so draws into it can use the depth test without touching
    // the window's.
    if (t.target) {
        gl.GenFramebuffers(1, &t.fbo);
        gl.GenRenderbuffers(1, &t.depth);
        gl.BindRenderbuffer(GL_RENDERBUFFER, t.depth);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, t.width, t.height);
        gl.BindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.name, 0);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    m_textures[handle] = t;
    // The bind above replaced whatever the active texture unit held, so m_bound can no longer be
    // relied on.
    m_known = false;
}

// Finds or builds the program for a draw's stage values and alpha test. The key holds the twelve
// stage values and then the compare function; null means the program could not be built.
RawReplay::Program* RawReplay::ProgramFor(const RecordedDraw& d)
{
    ProgramKey key {};
    StageValues(d.state, key.data());
    const uint32_t* rs = d.state.renderStates;
    // Zero stands for no alpha test. A switched-off test and "always" both end up there and share
    // one program.
    const uint32_t func = rs[GFXRS_ALPHATESTENABLE] ? rs[GFXRS_ALPHAFUNC] : 0;
    key[12] = GLint(func >= GFXCMP_ALWAYS ? 0 : func);
    auto it = m_programs.find(key);
    // A failed build stays in the map with id 0, so it is neither tried nor reported again.
    if (it != m_programs.end())
        return it->second.id ? &it->second : nullptr;
    Program& p = m_programs[key];
    // The version line has to come first in a shader, so it is written here and not in kFragment.
    // Stage 0 values of 4,2,0,2,2,0 give "int[12](4,2,0,2,2,0,...": texture times vertex colour
    // for both colour and alpha.
    std::string header = "#version 330 core\nconst int c_stages[12] = int[12](";
    for (int i = 0; i < 12; ++i)
        header += std::to_string(key[size_t(i)]) + (i < 11 ? "," : ");\n");
    header += "const int c_alphaFunc = " + std::to_string(key[12]) + ";\n";
    m_window.MakeCurrent();
    const GlFunctions& gl = m_window.gl;
    p.id = RawGl_BuildProgram(gl, kVertex, (header + kFragment).c_str());
    if (!p.id)
        return nullptr;
    // Uniform calls act on the program in use, so it is bound before the samplers are set.
    // Clearing m_current makes Apply bind its own program again.
    gl.UseProgram(p.id);
    m_current = nullptr;
    gl.Uniform1i(gl.GetUniformLocation(p.id, "u_tex0"), 0);
    gl.Uniform1i(gl.GetUniformLocation(p.id, "u_tex1"), 1);
    // A uniform that a combination does not use may have location -1, and GL ignores uploads to
    // that.
    p.uMatrix = gl.GetUniformLocation(p.id, "u_matrix");
    p.uPixel = gl.GetUniformLocation(p.id, "u_pixel");
    p.uTexIndex = gl.GetUniformLocation(p.id, "u_texIndex");
    p.uTwoSets = gl.GetUniformLocation(p.id, "u_twoSets");
    p.uTfactor = gl.GetUniformLocation(p.id, "u_tfactor");
    p.uAlphaRef = gl.GetUniformLocation(p.id, "u_alphaRef");
    return &p;
}

// Turns a recorded frame into steps that Draw can run without looking up textures' sources or
// building programs. It may leave the replay's context current, since making a texture or program
// switches to it.
void RawReplay::Prepare(const std::vector<TapCommand>& frame, DrawTap& tap)
{
    // The steps point into this copy, so it must stay unchanged until the next Prepare. They point
    // into m_programs too, which must not move its entries as it grows.
    m_frame = frame;
    m_steps.clear();
    m_vertices.clear();
    m_draws = 0;
    // A draw may use a texture that an earlier step draws into, so targets and textures are both
    // gathered here.
    for (const TapCommand& c : m_frame) {
        if (c.kind == TapCommand::Target)
            Make(c.target, tap, tap.device);
        if (c.kind == TapCommand::Draw)
            for (uint32_t h : c.draw.texture)
                Make(h, tap, tap.device);
    }
    for (const TapCommand& c : m_frame) {
        Step s { c.kind, &c, {}, 0, 0 };
        if (c.kind == TapCommand::Draw) {
            const RecordedDraw& d = c.draw;
            // The engine multiplies row vectors, so world comes first and projection last.
            s.matrix = MatrixMultiply(MatrixMultiply(d.state.world, d.state.view), d.state.projection);
            // Start of this draw in the shared vertex array: after a draw of 6 vertices, one of 3
            // gets first 6 and count 3.
            s.first = GLint(m_vertices.size());
            s.count = GLsizei(d.vertices.size());
            s.program = ProgramFor(d);
            for (const RecordedVertex& v : d.vertices)
                m_vertices.push_back(Vertex { v.x, v.y, v.z, v.col, v.u0, v.v0, v.u1, v.v1 });
            ++m_draws;
        }
        m_steps.push_back(s);
    }
}

// Makes the next Apply send its whole pipeline state. The uniform values cached in each Program
// stay valid, because GL keeps them with the program.
void RawReplay::ForgetState()
{
    m_known = false;
}

// A handle of 0, or one with no copied texture, selects the window. The front face differs because
// a render target is drawn upside down to put row 0 at GL's row 0, and that flip reverses the
// winding.
void RawReplay::BindTarget(uint32_t handle)
{
    const GlFunctions& gl = m_window.gl;
    Texture* t = handle ? Find(handle) : nullptr;
    m_target = t ? handle : 0;
    m_onWindow = !t;
    gl.BindFramebuffer(GL_FRAMEBUFFER, t ? t->fbo : 0);
    gl.FrontFace(m_onWindow ? GL_CW : GL_CCW);
    m_targetW = t ? t->width : m_width;
    m_targetH = t ? t->height : m_height;
    m_viewport = GfxViewport { -1, -1, 0, 0, 0, 1 }; // set again by the next draw or clear
}

// Brings GL to the state a draw needs by comparing it with m_state, the state of the draw before,
// and with the values the program already holds. BindTarget must have run first, as the flip and
// the viewport depend on the target.
void RawReplay::Apply(const RecordedDraw& d, const GfxMatrix& matrix, Program& p)
{
    const GlFunctions& gl = m_window.gl;
    const uint32_t* rs = d.state.renderStates;
    const uint32_t* was = m_state.renderStates;
    const bool all = !m_known;
    // Switches a GL capability only when it changes, or without comparing when the GL state is
    // unknown.
    auto cap = [&](GLenum c, bool on, bool wasOn) {
        if (all || on != wasOn)
            on ? gl.Enable(c) : gl.Disable(c);
    };

    // Must come before the uniforms, which go to the program in use.
    if (&p != m_current) {
        gl.UseProgram(p.id);
        m_current = &p;
    }
    // The program's uniforms, where they differ from what it holds.
    const bool fresh = !p.known;
    p.known = true;
    const float ySign = m_onWindow ? 1.0f : -1.0f;
    // Shifts by half a pixel, because the engine puts pixel centres on whole numbers and GL on
    // halves. Clip space is 2 wide, so at 640 pixels one pixel is 2/640 and the shift is 1/640.
    // The third value flips y for a render target, and the y shift flips with it.
    const float pixel[3] = { 1.0f / float(d.viewport.width), -ySign / float(d.viewport.height), ySign };
    if (fresh || std::memcmp(pixel, p.pixel, sizeof(pixel)) != 0) {
        gl.Uniform3f(p.uPixel, pixel[0], pixel[1], pixel[2]);
        std::memcpy(p.pixel, pixel, sizeof(pixel));
    }
    if (fresh || !SameMatrix(matrix, p.matrix)) {
        // Sent without transposing, so GL reads the engine's rows as columns. The shader's matrix
        // times vector then equals the engine's vector times matrix.
        gl.UniformMatrix4fv(p.uMatrix, 1, GL_FALSE, &matrix.m[0][0]);
        p.matrix = matrix;
    }
    const uint32_t tf = rs[GFXRS_TEXTUREFACTOR];
    if (fresh || tf != p.tfactor) {
        // The factor has alpha in its top byte: 0x80FF4000 becomes red 1.0, green 0.251, blue 0
        // and alpha 0.502.
        gl.Uniform4f(p.uTfactor, float((tf >> 16) & 0xFF) / 255.0f, float((tf >> 8) & 0xFF) / 255.0f,
            float(tf & 0xFF) / 255.0f, float(tf >> 24) / 255.0f);
        p.tfactor = tf;
    }
    // Kept on the 0 to 255 scale, because the shader rounds alpha to a whole number on that scale
    // before it compares.
    const int alphaRef = int(rs[GFXRS_ALPHAREF] & 0xFF);
    if (fresh || alphaRef != p.alphaRef) {
        gl.Uniform1f(p.uAlphaRef, float(alphaRef));
        p.alphaRef = alphaRef;
    }
    // Only the lowest bit is kept, choosing between the two coordinate sets.
    const GLint texIndex[2] = { GLint(d.state.stageStates[0][GFXTSS_TEXCOORDINDEX] & 1),
        GLint(d.state.stageStates[1][GFXTSS_TEXCOORDINDEX] & 1) };
    if (fresh || texIndex[0] != p.texIndex[0] || texIndex[1] != p.texIndex[1]) {
        gl.Uniform2i(p.uTexIndex, texIndex[0], texIndex[1]);
        p.texIndex[0] = texIndex[0];
        p.texIndex[1] = texIndex[1];
    }
    // A format without the second set makes the shader use the first for both stages, even when a
    // stage asks for set 1.
    const GLint twoSets = d.fvf == GFXFVF_ENGINE2 ? 1 : 0;
    if (fresh || twoSets != p.twoSets) {
        gl.Uniform1i(p.uTwoSets, twoSets);
        p.twoSets = twoSets;
    }

    // The viewport (GL's rows count from the bottom on the window).
    const GfxViewport& v = d.viewport;
    if (all || std::memcmp(&v, &m_viewport, sizeof(v)) != 0) {
        // On a window 480 high, a viewport at row 10 and 100 high starts at 480 - 110 = 370 from
        // the bottom. A render target is already flipped and keeps its row.
        gl.Viewport(v.x, m_onWindow ? m_targetH - (v.y + v.height) : v.y, v.width, v.height);
        gl.DepthRange(v.minZ, v.maxZ);
        m_viewport = v;
    }

    cap(GL_BLEND, rs[GFXRS_ALPHABLENDENABLE] != 0, was[GFXRS_ALPHABLENDENABLE] != 0);
    if (all || rs[GFXRS_SRCBLEND] != was[GFXRS_SRCBLEND] || rs[GFXRS_DESTBLEND] != was[GFXRS_DESTBLEND])
        gl.BlendFunc(Blend(rs[GFXRS_SRCBLEND]), Blend(rs[GFXRS_DESTBLEND]));
    cap(GL_DEPTH_TEST, rs[GFXRS_ZENABLE] != 0, was[GFXRS_ZENABLE] != 0);
    if (all || rs[GFXRS_ZFUNC] != was[GFXRS_ZFUNC])
        gl.DepthFunc(Compare(rs[GFXRS_ZFUNC]));
    if (all || (rs[GFXRS_ZWRITEENABLE] != 0) != (was[GFXRS_ZWRITEENABLE] != 0))
        gl.DepthMask(rs[GFXRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    const uint32_t cull = rs[GFXRS_CULLMODE], wasCull = was[GFXRS_CULLMODE];
    const bool culls = cull == GFXCULL_CW || cull == GFXCULL_CCW;
    cap(GL_CULL_FACE, culls, wasCull == GFXCULL_CW || wasCull == GFXCULL_CCW);
    // BindTarget makes the engine's clockwise triangles the front ones, so culling clockwise drops
    // the front. The face is not sent while culling is off; switching it on later counts as a
    // change and sends it then.
    if (culls && (all || cull != wasCull))
        gl.CullFace(cull == GFXCULL_CW ? GL_FRONT : GL_BACK);

    for (int s = 0; s < GFX_STAGE_COUNT; ++s) {
        const uint32_t* t = d.state.stageStates[s];
        const uint32_t* w = m_state.stageStates[s];
        // One GL setting covers both filters, so a change in either sends it again.
        if (all || t[GFXTSS_MINFILTER] != w[GFXTSS_MINFILTER] || t[GFXTSS_MIPFILTER] != w[GFXTSS_MIPFILTER])
            gl.SamplerParameteri(m_samplers[s], GL_TEXTURE_MIN_FILTER, MinFilter(t[GFXTSS_MINFILTER], t[GFXTSS_MIPFILTER]));
        if (all || t[GFXTSS_MAGFILTER] != w[GFXTSS_MAGFILTER])
            gl.SamplerParameteri(m_samplers[s], GL_TEXTURE_MAG_FILTER,
                (t[GFXTSS_MAGFILTER] == GFXTEXF_LINEAR || t[GFXTSS_MAGFILTER] == GFXTEXF_ANISOTROPIC) ? GL_LINEAR
                                                                                                       : GL_NEAREST);
        if (all || t[GFXTSS_ADDRESSU] != w[GFXTSS_ADDRESSU])
            gl.SamplerParameteri(m_samplers[s], GL_TEXTURE_WRAP_S, Address(t[GFXTSS_ADDRESSU]));
        if (all || t[GFXTSS_ADDRESSV] != w[GFXTSS_ADDRESSV])
            gl.SamplerParameteri(m_samplers[s], GL_TEXTURE_WRAP_T, Address(t[GFXTSS_ADDRESSV]));
        // Compared by handle. One with no copied texture gets the white one, and m_bound still
        // keeps the handle asked for.
        if (all || d.texture[s] != m_bound[s]) {
            const Texture* tex = Find(d.texture[s]);
            gl.ActiveTexture(GLenum(GL_TEXTURE0 + s));
            gl.BindTexture(GL_TEXTURE_2D, tex ? tex->name : m_white);
            m_bound[s] = d.texture[s];
        }
    }
    // Stored only after the comparisons above, which need the state of the draw before.
    m_state = d.state;
    m_known = true;
}

// Plays the prepared steps in order, then swaps and waits for GL to finish. The replay's context
// must already be current, and Prepare must have run for this frame. It can be called repeatedly
// for the same frame.
void RawReplay::Draw()
{
    const GlFunctions& gl = m_window.gl;
    m_current = nullptr;
    gl.BindVertexArray(m_vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_vbo);
    // All the frame's vertices go up in one call, and each draw picks its part by first and count.
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(Vertex)), m_vertices.data(), GL_STREAM_DRAW);
    // Starts each replay from unknown state and on the window, whatever the last one left behind.
    ForgetState();
    BindTarget(0);
    for (const Step& s : m_steps) {
        const TapCommand& c = *s.command;
        switch (s.kind) {
        case TapCommand::Target:
            BindTarget(c.target);
            // The next draw sends its whole state again after a switch.
            m_known = false;
            break;
        case TapCommand::Clear: {
            if (c.target != m_target)
                BindTarget(c.target);
            GLbitfield mask = 0;
            if (c.clearFlags & GFXCLEAR_TARGET) {
                mask |= GL_COLOR_BUFFER_BIT;
                const uint32_t k = c.clearColour;
                gl.ClearColor(float((k >> 16) & 0xFF) / 255.0f, float((k >> 8) & 0xFF) / 255.0f,
                    float(k & 0xFF) / 255.0f, float(k >> 24) / 255.0f);
            }
            if (c.clearFlags & GFXCLEAR_ZBUFFER) {
                mask |= GL_DEPTH_BUFFER_BIT;
                gl.ClearDepth(c.clearZ);
                // GL leaves depth alone in a clear while depth writing is off, so it is switched
                // on first. The mask may then differ from m_state, hence the cleared flag.
                gl.DepthMask(GL_TRUE);
                m_known = false;
            }
            const GfxViewport& v = c.viewport;
            // A GL clear ignores the viewport, so a partial one is limited by the scissor. On a
            // 640 by 480 window, a viewport of { 0, 0, 320, 480 } fails the width test and clears
            // only the left half.
            const bool whole = v.x <= 0 && v.y <= 0 && v.x + v.width >= m_targetW && v.y + v.height >= m_targetH;
            if (!whole) {
                gl.Enable(GL_SCISSOR_TEST);
                gl.Scissor(v.x, m_onWindow ? m_targetH - (v.y + v.height) : v.y, v.width, v.height);
            }
            if (mask)
                gl.Clear(mask);
            // Switched off again at once, or it would cut off the draws that follow.
            if (!whole)
                gl.Disable(GL_SCISSOR_TEST);
            break;
        }
        case TapCommand::Draw:
            if (c.target != m_target) {
                BindTarget(c.target);
                m_known = false;
            }
            // Draws whose program could not be built are skipped; the rest of the frame still
            // plays.
            if (!s.program)
                break;
            Apply(c.draw, s.matrix, *s.program);
            gl.DrawArrays(c.draw.primitiveType == GFXPT_LINELIST ? GL_LINES : GL_TRIANGLES, s.first, s.count);
            break;
        }
    }
    m_window.Swap();
    gl.Finish();
}

// Returns the window's pixels with the top row first and alpha on top of each word. The context
// must be current.
std::vector<uint32_t> RawReplay::ReadPixels()
{
    const GlFunctions& gl = m_window.gl;
    std::vector<uint32_t> rows(size_t(m_width) * size_t(m_height));
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.ReadPixels(0, 0, m_width, m_height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    std::vector<uint32_t> out(rows.size());
    // GL hands back the bottom row first, so at height 480 output row 0 comes from row 479.
    for (int y = 0; y < m_height; ++y)
        std::memcpy(out.data() + size_t(y) * size_t(m_width), rows.data() + size_t(m_height - 1 - y) * size_t(m_width),
            size_t(m_width) * 4);
    // Alpha is made opaque, so that comparing two pictures depends on their colours alone.
    for (uint32_t& p : out)
        p |= 0xFF000000u;
    return out;
}
