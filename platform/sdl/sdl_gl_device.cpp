/*
 * The OpenGL 3.3 core graphics device.
 *
 * The engine's coordinates put row 0 of a picture at the top and the centre
 * of pixel (x, y) on the whole numbers x and y; a locked texture's row 0 is
 * its top too. The device keeps those rules on every target:
 *
 * - The back buffer is the window's own framebuffer, drawn into directly
 *   and shown by the swap. GL counts the window's rows from the bottom, so
 *   the clip transform turns y around there, and viewports and clear
 *   rectangles are turned around and scaled to the drawable, which can be
 *   larger or smaller than the back buffer (a scaled desktop). Nothing is
 *   copied at present.
 * - A render target is a framebuffer object on the texture, drawn without
 *   the turn, so that its row 0 is GL's row 0 and is sampled as the top of
 *   the texture, the way a locked texture's row 0 is.
 * - The vertex shader moves every vertex half a pixel right and down before
 *   the rasteriser sees it, which puts the pixel centres on whole
 *   coordinates, and maps depth 0..1 onto GL's -1..1.
 * - One shader carries out texture stages 0 and 1 (MODULATE, ADD,
 *   SELECTARG1/2, BLENDDIFFUSEALPHA, DISABLE over TEXTURE, DIFFUSE, CURRENT,
 *   TFACTOR) and the alpha test; a stage without a texture samples opaque
 *   white. Blending, depth and culling are GL's own, set from the render
 *   states before each draw; the depth buffer is cleared and tested only
 *   when the state asks for it.
 * - Textures and buffers keep a copy of their contents in memory. A lock
 *   only touches that copy (the video thread locks textures), and the
 *   changed part goes to GL at the next draw that uses it, on the main
 *   thread.
 *
 * The device counts as lost while it is in full screen and its window is
 * minimised or hidden (another program took the display); once the window
 * is back it waits for Reset, which puts the display mode back.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/gfx_device.h"
#include "platform/gfx_state.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_gl_functions.h"

namespace {

const char kVertexShader[] = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv0;
layout(location = 3) in vec2 a_uv1;
uniform mat4 u_matrix;     // world x view x projection, for row vectors
// Half a pixel of the viewport in clip units (x, y), and the sign y takes
// (-1 in a render target, whose row 0 is GL's bottom row).
uniform vec3 u_pixel;
uniform ivec2 u_texIndex;  // the coordinate set each stage reads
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

// The fragment shader after its first line, which the program cache writes:
// the stages' operations and arguments and the alpha test as constants
// (c_stage, c_alphaFunc), so that each combination compiles to its own short
// program.
const char kFragmentShader[] = R"(
in vec4 v_color;
in vec2 v_uv0;
in vec2 v_uv1;
uniform sampler2D u_tex0;
uniform sampler2D u_tex1;
uniform vec4 u_tfactor;
uniform float u_alphaRef;  // 0 .. 255
out vec4 o_color;

vec4 Arg(int a, vec4 tex, vec4 cur)
{
    return a == 0 ? v_color : a == 2 ? tex : a == 3 ? u_tfactor : cur;
}

vec3 OpRgb(int op, vec3 a1, vec3 a2, vec3 cur)
{
    if (op == 2) return a1;
    if (op == 3) return a2;
    if (op == 4) return a1 * a2;
    if (op == 7) return min(a1 + a2, vec3(1.0));
    if (op == 12) return mix(a2, a1, v_color.a);
    return cur;
}

float OpA(int op, float a1, float a2, float cur)
{
    if (op == 2) return a1;
    if (op == 3) return a2;
    if (op == 4) return a1 * a2;
    if (op == 7) return min(a1 + a2, 1.0);
    if (op == 12) return mix(a2, a1, v_color.a);
    return cur;
}

vec4 Stage(int b, vec4 tex, vec4 cur)
{
    vec3 rgb = OpRgb(c_stage[b], Arg(c_stage[b + 1], tex, cur).rgb, Arg(c_stage[b + 2], tex, cur).rgb, cur.rgb);
    float a = OpA(c_stage[b + 3], Arg(c_stage[b + 4], tex, cur).a, Arg(c_stage[b + 5], tex, cur).a, cur.a);
    return vec4(rgb, a);
}

void main()
{
    vec4 cur = v_color;
    if (c_stage[0] != 1) {
        cur = Stage(0, texture(u_tex0, v_uv0), cur);
        if (c_stage[6] != 1)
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

bool Is32Bit(int format)
{
    return format == GFXFMT_A8R8G8B8 || format == GFXFMT_X8R8G8B8;
}

int LevelCount(int w, int h)
{
    int n = 1;
    while (w > 1 || h > 1) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        ++n;
    }
    return n;
}

void SetResult(int32_t* result, int32_t value)
{
    if (result)
        *result = value;
}

GLenum BlendFactor(uint32_t f)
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

GLenum CompareFunc(uint32_t f)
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

GLint AddressMode(uint32_t a)
{
    switch (a) {
    case GFXTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case GFXTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case 4: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

GLint MinFilter(uint32_t min, uint32_t mip)
{
    const bool linear = min == GFXTEXF_LINEAR || min == GFXTEXF_ANISOTROPIC;
    if (mip == GFXTEXF_POINT)
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mip == GFXTEXF_LINEAR || mip == GFXTEXF_ANISOTROPIC)
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    return linear ? GL_LINEAR : GL_NEAREST;
}

class GlDevice;

// What every resource of the device shares: the device (null once the
// device has gone) and the pool.
class GlResource {
public:
    virtual ~GlResource() = default;
    // Deletes the GL objects while the device's context is current.
    virtual void ReleaseGl(const GlFunctions& gl) = 0;
    GlDevice* owner = nullptr;
    int pool = GFXPOOL_MANAGED;
};

class GlSurface : public GfxSurface {
public:
    int Width() const override { return w; }
    int Height() const override { return h; }
    int Format() const override { return format; }
    int w = 0, h = 0, format = 0;
    GLuint renderbuffer = 0; // a depth surface's buffer; 0 for the window's own ones
    GLuint texture = 0;      // level 0 of a render-target texture
    bool isDepth = false;
};

// The contents of a vertex or index buffer: the copy in memory, the GL
// buffer, and the bytes changed since the last upload.
struct GlBufferStore {
    std::vector<uint8_t> data;
    GLuint name = 0;
    bool dynamic = false; // refilled all the time: each upload may drop the GL copy
    bool locked = false;
    uint32_t lockLo = 0, lockHi = 0;
    bool lockReadOnly = false;
    uint32_t dirtyLo = 0, dirtyHi = 0;

    int32_t Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags)
    {
        if (!out || locked || offset > data.size())
            return GFX_ERR_INVALIDCALL;
        if (size == 0)
            size = uint32_t(data.size()) - offset;
        if (size > data.size() - offset)
            return GFX_ERR_INVALIDCALL;
        locked = true;
        lockLo = offset;
        lockHi = offset + size;
        lockReadOnly = (flags & GFXLOCK_READONLY) != 0;
        *out = data.data() + offset;
        return GFX_OK;
    }
    int32_t Unlock()
    {
        if (!locked)
            return GFX_ERR_INVALIDCALL;
        locked = false;
        if (!lockReadOnly && lockHi > lockLo) {
            if (dirtyLo >= dirtyHi) {
                dirtyLo = lockLo;
                dirtyHi = lockHi;
            } else {
                dirtyLo = std::min(dirtyLo, lockLo);
                dirtyHi = std::max(dirtyHi, lockHi);
            }
        }
        return GFX_OK;
    }
    // Sends the changed bytes of [lo, hi) to GL; the buffer is bound to target.
    void Upload(const GlFunctions& gl, GLenum target, uint32_t lo, uint32_t hi)
    {
        hi = std::min<uint32_t>(hi, uint32_t(data.size()));
        if (dirtyLo >= dirtyHi || lo >= hi)
            return;
        uint32_t a = std::max(lo, dirtyLo), b = std::min(hi, dirtyHi);
        if (a >= b)
            return;
        if (dynamic && lo == 0) {
            // A fresh store, so the draw never waits for one still in use;
            // everything past what this draw uses must go again later.
            gl.BufferData(target, GLsizeiptr(data.size()), nullptr, GL_STREAM_DRAW);
            gl.BufferSubData(target, 0, GLsizeiptr(hi), data.data());
            dirtyLo = hi;
            dirtyHi = uint32_t(data.size());
            return;
        }
        gl.BufferSubData(target, GLintptr(a), GLsizeiptr(b - a), data.data() + a);
        if (a <= dirtyLo && b >= dirtyHi)
            dirtyLo = dirtyHi = 0;
        else if (a <= dirtyLo)
            dirtyLo = b;
        else if (b >= dirtyHi)
            dirtyHi = a;
    }
};

class GlVertexBuffer : public GfxVertexBuffer, public GlResource {
public:
    GlVertexBuffer(GlDevice* dev, uint32_t length, uint32_t fvf, int pool, uint32_t usage);
    ~GlVertexBuffer() override;
    uint32_t Length() const override { return uint32_t(store.data.size()); }
    uint32_t Fvf() const override { return m_fvf; }
    int Pool() const override { return pool; }
    int32_t Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override
    {
        return owner ? store.Lock(offset, size, data, flags) : GFX_ERR_INVALIDCALL;
    }
    int32_t Unlock() override { return store.Unlock(); }
    bool IsLocked() const override { return store.locked; }
    void ReleaseGl(const GlFunctions& gl) override;

    GlBufferStore store;

private:
    uint32_t m_fvf;
};

class GlIndexBuffer : public GfxIndexBuffer, public GlResource {
public:
    GlIndexBuffer(GlDevice* dev, uint32_t length, int pool, uint32_t usage);
    ~GlIndexBuffer() override;
    uint32_t Length() const override { return uint32_t(store.data.size()); }
    int Format() const override { return GFXFMT_INDEX16; }
    int Pool() const override { return pool; }
    int32_t Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override
    {
        return owner ? store.Lock(offset, size, data, flags) : GFX_ERR_INVALIDCALL;
    }
    int32_t Unlock() override { return store.Unlock(); }
    bool IsLocked() const override { return store.locked; }
    void ReleaseGl(const GlFunctions& gl) override;

    GlBufferStore store;
};

class GlDepthSurface : public GlSurface, public GlResource {
public:
    GlDepthSurface(GlDevice* dev, int width, int height, int fmt);
    ~GlDepthSurface() override;
    void ReleaseGl(const GlFunctions& gl) override;
};

class GlTexture : public GfxTexture, public GlResource {
public:
    GlTexture(GlDevice* dev, int w, int h, int levels, uint32_t usage, int format, int pool);
    ~GlTexture() override;

    int Width() const override { return m_w; }
    int Height() const override { return m_h; }
    int Format() const override { return m_format; }
    int Levels() const override { return m_levels; }
    int Pool() const override { return pool; }
    uint32_t Usage() const override { return m_usage; }
    int32_t Lock(const GfxRect* rect, uint32_t flags, uint32_t** data, int* pitch) override;
    int32_t Unlock() override;
    GfxSurface* Surface() override { return m_surface.get(); }
    void ReleaseGl(const GlFunctions& gl) override;

    // Sends the changed pixels to GL; the texture is bound. Main thread.
    // A texture another thread holds locked keeps its old pixels until the
    // next use.
    void Upload(const GlFunctions& gl);

    GLuint name = 0;

private:
    int m_w, m_h, m_levels;
    uint32_t m_usage;
    int m_format;
    std::vector<uint32_t> m_pixels;
    std::atomic<bool> m_locked { false };
    std::recursive_mutex m_guard; // held from Lock to Unlock; the upload only tries it
    bool m_lockReadOnly = false;
    GfxRect m_lockRect;
    std::atomic<bool> m_dirty { false };
    GfxRect m_dirtyRect;
    std::unique_ptr<GlSurface> m_surface;
};

class GlGfxSystem;

class GlDevice : public GfxDevice {
public:
    GlDevice(SdlWindow* window, SDL_GLContext context, const GlFunctions& gl);
    ~GlDevice() override;
    bool Init(const GfxPresentParams& params);

    int32_t TestCooperativeLevel() override;
    int32_t Reset(const GfxPresentParams& params) override;
    void GetCaps(GfxCaps* caps) override;
    // GL offers no portable query; an estimate for the log.
    uint32_t GetAvailableTextureMem() override { return 512u << 20; }
    // The driver moves textures in and out of video memory by itself.
    void ResourceManagerDiscardBytes(uint32_t) override {}

    std::unique_ptr<GfxTexture> CreateTexture(int width, int height, int levels, uint32_t usage, int format, int pool,
        int32_t* result = nullptr) override;
    std::unique_ptr<GfxVertexBuffer> CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, int pool,
        int32_t* result = nullptr) override;
    std::unique_ptr<GfxIndexBuffer> CreateIndexBuffer(uint32_t length, uint32_t usage, int format, int pool,
        int32_t* result = nullptr) override;
    std::unique_ptr<GfxSurface> CreateDepthStencilSurface(int width, int height, int format,
        int32_t* result = nullptr) override;
    GfxTexture* FindTexture(uint32_t handle) override;

    GfxSurface* GetBackBuffer() override { return &m_backBuffer; }
    GfxSurface* GetDepthStencilSurface() override { return m_params.enableAutoDepthStencil ? &m_autoDepth : nullptr; }
    int32_t SetRenderTarget(GfxSurface* color, GfxSurface* depth) override;
    GfxSurface* GetRenderTarget() override { return m_target; }
    int32_t BeginScene() override;
    int32_t EndScene() override;
    int32_t Present() override;
    int32_t Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
    int32_t SetViewport(const GfxViewport& viewport) override;
    void GetViewport(GfxViewport* viewport) override { *viewport = m_viewport; }
    bool ReadBackBuffer(std::vector<uint32_t>* pixels, int* width, int* height) override;

    int32_t SetTransform(int transform, const GfxMatrix& matrix) override;
    int32_t GetTransform(int transform, GfxMatrix* matrix) override;
    int32_t SetRenderState(int state, uint32_t value) override;
    int32_t GetRenderState(int state, uint32_t* value) override;
    int32_t SetTextureStageState(int stage, int type, uint32_t value) override;
    int32_t GetTextureStageState(int stage, int type, uint32_t* value) override;
    int32_t SetTexture(int stage, GfxTexture* texture) override;
    GfxTexture* GetTexture(int stage) override;

    int32_t SetVertexFormat(uint32_t fvf) override;
    uint32_t GetVertexFormat() override { return m_fvf; }
    int32_t SetStreamSource(int stream, GfxVertexBuffer* buffer, int stride) override;
    int32_t SetIndices(GfxIndexBuffer* buffer, int baseVertex) override;
    int32_t DrawPrimitive(int type, int startVertex, int primitiveCount) override;
    int32_t DrawIndexedPrimitive(int type, int minIndex, int numVertices, int startIndex, int primitiveCount) override;

    // --- for the resources ---
    const GlFunctions& Gl() const { return m_gl; }
    void Attach(GlResource* r, GlTexture* texture);
    void Detach(GlResource* r, GlTexture* texture);
    void BindBuffer(GLenum target, GLuint name);

private:
    // The program for the stage and alpha-test state in force, made on first
    // use; null when it does not compile.
    struct Program {
        GLuint id = 0;
        GLint uMatrix = -1, uPixel = -1, uTexIndex = -1, uTwoSets = -1, uTfactor = -1, uAlphaRef = -1;
    };
    Program* ProgramFor(uint64_t key);
    uint64_t ProgramKey() const;
    GLuint CompileShader(GLenum kind, const std::string& source);
    bool MakeBackBuffer();
    bool ApplyDisplay(const GfxPresentParams& params);
    void ResetState();
    void BindTargetFramebuffer();
    bool OnWindow() const { return m_target == &m_backBuffer; }
    // Takes the window's drawable size; true when it changed.
    bool UpdateDrawableSize();
    // The GL rectangle (x, y, width, height) that the rectangle of the
    // current target at (x, y) from its top left, w by h pixels, covers.
    void TargetBox(int x, int y, int w, int h, GLint box[4]) const;
    // Brings GL in line with the state for a draw; false when no program can
    // draw it.
    bool ApplyDrawState();
    void ApplySampler(int stage);
    void Cap(GLenum cap, bool on, int* cache);
    bool Drawable() const;

    SdlWindow* m_window;
    SDL_GLContext m_context;
    GlFunctions m_gl;
    GfxPresentParams m_params;
    GfxStateBlock m_state;

    // The device's own GL objects.
    GLuint m_vertexShader = 0;
    std::map<uint64_t, Program> m_programs;
    Program* m_current = nullptr;
    GLuint m_vao = 0;
    GLuint m_samplers[GFX_STAGE_COUNT] = {};
    GLuint m_white = 0;
    GLuint m_targetFbo = 0;
    GlSurface m_backBuffer; // the window's framebuffer
    GlSurface m_autoDepth;  // the window's depth buffer
    int m_drawW = 0, m_drawH = 0;   // the window's drawable, in pixels
    int m_fixedW = 0, m_fixedH = 0; // a drawable that keeps its first size (0: it follows the window)
    bool m_hasAnisotropy = false;
    float m_maxAnisotropy = 1.0f;
    int m_maxTextureSize = 0;

    // What the engine asked for.
    GfxSurface* m_target = nullptr;
    GfxSurface* m_depth = nullptr;
    GfxViewport m_viewport;
    GlTexture* m_textures[GFX_STAGE_COUNT] = {};
    uint32_t m_fvf = GFXFVF_ENGINE;
    GlVertexBuffer* m_stream = nullptr;
    int m_stride = 0;
    GlIndexBuffer* m_indices = nullptr;
    int m_baseVertex = 0;
    bool m_inScene = false;

    // Cooperative level.
    bool m_sawLoss = false;
    bool m_resetFailed = false;

    // What GL has now (-1: not known).
    bool m_matrixDirty = true, m_samplerDirty[GFX_STAGE_COUNT] = { true, true };
    bool m_viewportDirty = true, m_attribsDirty = true;
    bool m_pixelDirty = true, m_texIndexDirty = true, m_twoSetsDirty = true;
    uint32_t m_glTfactor = 0;
    int m_glAlphaRef = -1;
    int m_glBlend = -1, m_glDepthTest = -1, m_glCull = -1;
    GLenum m_glSrc = 0, m_glDst = 0, m_glDepthFunc = 0, m_glCullFace = 0;
    int m_glDepthMask = -1;
    GLuint m_glTex[GFX_STAGE_COUNT] = {};
    GLuint m_glArrayBuffer = 0, m_glElementBuffer = 0;
    GLuint m_attribBuffer = 0;

    std::vector<GlResource*> m_resources;
    std::mutex m_registryLock;
    std::unordered_map<uint32_t, GlTexture*> m_registry;
};

// --- resources ----------------------------------------------------------------

GlVertexBuffer::GlVertexBuffer(GlDevice* dev, uint32_t length, uint32_t fvf, int p, uint32_t usage)
    : m_fvf(fvf)
{
    owner = dev;
    pool = p;
    store.data.assign(length, 0);
    store.dynamic = p == GFXPOOL_DEFAULT && (usage & GFXUSAGE_WRITEONLY);
    store.dirtyLo = 0;
    store.dirtyHi = length;
    const GlFunctions& gl = dev->Gl();
    gl.GenBuffers(1, &store.name);
    dev->BindBuffer(GL_ARRAY_BUFFER, store.name);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(length), nullptr, store.dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    dev->Attach(this, nullptr);
}

GlVertexBuffer::~GlVertexBuffer()
{
    if (owner) {
        owner->Detach(this, nullptr);
        ReleaseGl(owner->Gl());
    }
}

void GlVertexBuffer::ReleaseGl(const GlFunctions& gl)
{
    if (store.name)
        gl.DeleteBuffers(1, &store.name);
    store.name = 0;
}

GlIndexBuffer::GlIndexBuffer(GlDevice* dev, uint32_t length, int p, uint32_t usage)
{
    owner = dev;
    pool = p;
    store.data.assign(length, 0);
    store.dynamic = false;
    (void)usage;
    store.dirtyLo = 0;
    store.dirtyHi = length;
    const GlFunctions& gl = dev->Gl();
    gl.GenBuffers(1, &store.name);
    dev->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, store.name);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(length), nullptr, GL_STATIC_DRAW);
    dev->Attach(this, nullptr);
}

GlIndexBuffer::~GlIndexBuffer()
{
    if (owner) {
        owner->Detach(this, nullptr);
        ReleaseGl(owner->Gl());
    }
}

void GlIndexBuffer::ReleaseGl(const GlFunctions& gl)
{
    if (store.name)
        gl.DeleteBuffers(1, &store.name);
    store.name = 0;
}

GlDepthSurface::GlDepthSurface(GlDevice* dev, int width, int height, int fmt)
{
    owner = dev;
    pool = GFXPOOL_DEFAULT;
    w = width;
    h = height;
    format = fmt;
    isDepth = true;
    const GlFunctions& gl = dev->Gl();
    gl.GenRenderbuffers(1, &renderbuffer);
    gl.BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    dev->Attach(this, nullptr);
}

GlDepthSurface::~GlDepthSurface()
{
    if (owner) {
        owner->Detach(this, nullptr);
        ReleaseGl(owner->Gl());
    }
}

void GlDepthSurface::ReleaseGl(const GlFunctions& gl)
{
    if (renderbuffer)
        gl.DeleteRenderbuffers(1, &renderbuffer);
    renderbuffer = 0;
}

GlTexture::GlTexture(GlDevice* dev, int w, int h, int levels, uint32_t usage, int format, int p)
    : m_w(w), m_h(h), m_levels(levels), m_usage(usage), m_format(format)
{
    m_handle = NextHandle();
    owner = dev;
    pool = p;
    const GlFunctions& gl = dev->Gl();
    gl.GenTextures(1, &name);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, name);
    for (int l = 0; l < levels; ++l)
        gl.TexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, std::max(1, w >> l), std::max(1, h >> l), 0, GL_BGRA,
            GL_UNSIGNED_BYTE, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    if (format == GFXFMT_X8R8G8B8)
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    if (usage & GFXUSAGE_RENDERTARGET) {
        m_surface = std::make_unique<GlSurface>();
        m_surface->w = w;
        m_surface->h = h;
        m_surface->format = format;
        m_surface->texture = name;
    } else if (Is32Bit(format)) {
        // A new texture reads as zero, like its copy in memory.
        m_pixels.assign(size_t(w) * size_t(h), 0);
        m_dirtyRect = GfxRect { 0, 0, w, h };
        m_dirty = true;
    }
    dev->Attach(this, this);
}

GlTexture::~GlTexture()
{
    if (owner) {
        owner->Detach(this, this);
        ReleaseGl(owner->Gl());
    }
}

void GlTexture::ReleaseGl(const GlFunctions& gl)
{
    if (name)
        gl.DeleteTextures(1, &name);
    name = 0;
    if (m_surface)
        m_surface->texture = 0;
}

int32_t GlTexture::Lock(const GfxRect* rect, uint32_t flags, uint32_t** data, int* pitch)
{
    if (!data || !owner || m_surface || m_pixels.empty())
        return GFX_ERR_INVALIDCALL;
    GfxRect r { 0, 0, m_w, m_h };
    if (rect)
        r = *rect;
    if (r.left < 0 || r.top < 0 || r.right > m_w || r.bottom > m_h || r.left >= r.right || r.top >= r.bottom)
        return GFX_ERR_INVALIDCALL;
    bool expected = false;
    if (!m_locked.compare_exchange_strong(expected, true))
        return GFX_ERR_INVALIDCALL;
    m_guard.lock();
    m_lockRect = r;
    m_lockReadOnly = (flags & GFXLOCK_READONLY) != 0;
    *data = m_pixels.data() + size_t(r.top) * size_t(m_w) + size_t(r.left);
    if (pitch)
        *pitch = m_w * 4;
    return GFX_OK;
}

int32_t GlTexture::Unlock()
{
    if (!m_locked)
        return GFX_ERR_INVALIDCALL;
    if (!m_lockReadOnly) {
        if (m_dirty) {
            m_dirtyRect.left = std::min(m_dirtyRect.left, m_lockRect.left);
            m_dirtyRect.top = std::min(m_dirtyRect.top, m_lockRect.top);
            m_dirtyRect.right = std::max(m_dirtyRect.right, m_lockRect.right);
            m_dirtyRect.bottom = std::max(m_dirtyRect.bottom, m_lockRect.bottom);
        } else {
            m_dirtyRect = m_lockRect;
        }
        m_dirty = true;
    }
    m_locked = false;
    m_guard.unlock();
    return GFX_OK;
}

void GlTexture::Upload(const GlFunctions& gl)
{
    if (!m_dirty || !name)
        return;
    if (!m_guard.try_lock())
        return;
    const GfxRect r = m_dirtyRect;
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, m_w);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.top, r.right - r.left, r.bottom - r.top, GL_BGRA,
        GL_UNSIGNED_INT_8_8_8_8_REV, m_pixels.data() + size_t(r.top) * size_t(m_w) + size_t(r.left));
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    m_dirty = false;
    m_guard.unlock();
    if (m_levels > 1)
        gl.GenerateMipmap(GL_TEXTURE_2D);
}

// --- the device ---------------------------------------------------------------

GlDevice::GlDevice(SdlWindow* window, SDL_GLContext context, const GlFunctions& gl)
    : m_window(window), m_context(context), m_gl(gl)
{
    m_backBuffer.format = GFXFMT_X8R8G8B8;
    m_autoDepth.format = GFXFMT_D16;
    m_autoDepth.isDepth = true;
}

GlDevice::~GlDevice()
{
    SDL_GL_MakeCurrent(m_window->Sdl(), m_context);
    {
        std::lock_guard<std::mutex> lock(m_registryLock);
        for (GlResource* r : m_resources) {
            r->ReleaseGl(m_gl);
            r->owner = nullptr;
        }
        m_resources.clear();
        m_registry.clear();
    }
    for (auto& entry : m_programs)
        m_gl.DeleteProgram(entry.second.id);
    if (m_vertexShader)
        m_gl.DeleteShader(m_vertexShader);
    if (m_vao)
        m_gl.DeleteVertexArrays(1, &m_vao);
    m_gl.DeleteSamplers(GFX_STAGE_COUNT, m_samplers);
    if (m_white)
        m_gl.DeleteTextures(1, &m_white);
    if (m_targetFbo)
        m_gl.DeleteFramebuffers(1, &m_targetFbo);
    // The desktop gets its own mode back as soon as the device goes.
    if (m_window->IsFullscreen())
        m_window->SetDisplay(false, 0, 0, 0);
    SDL_GL_MakeCurrent(m_window->Sdl(), nullptr);
    SDL_GL_DeleteContext(m_context);
}

GLuint GlDevice::CompileShader(GLenum kind, const std::string& source)
{
    GLuint shader = m_gl.CreateShader(kind);
    const char* text = source.c_str();
    m_gl.ShaderSource(shader, 1, &text, nullptr);
    m_gl.CompileShader(shader);
    GLint ok = 0;
    m_gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        m_gl.GetShaderInfoLog(shader, sizeof(log), nullptr, log);
        std::fprintf(stderr, "OpenGL shader: %s\n", log);
        m_gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

// The stage and alpha-test state a program depends on, packed: per stage the
// two operations (5 bits each) and four arguments (3 bits each; modifiers are
// not carried out), then the alpha function (4 bits). States that cannot
// change the picture are left out, so they share a program.
uint64_t GlDevice::ProgramKey() const
{
    uint64_t key = 0;
    int shift = 0;
    auto put = [&](uint32_t value, int bits) {
        key |= uint64_t(value & ((1u << bits) - 1)) << shift;
        shift += bits;
    };
    bool on = true;
    for (int s = 0; s < GFX_STAGE_COUNT; ++s) {
        const uint32_t* t = m_state.stageStates[s];
        on = on && t[GFXTSS_COLOROP] != GFXTOP_DISABLE;
        if (!on) {
            put(GFXTOP_DISABLE, 5);
            shift += 5 + 12;
            continue;
        }
        auto op = [](uint32_t v) { return v < 32 ? v : 0u; };
        put(op(t[GFXTSS_COLOROP]), 5);
        put(t[GFXTSS_COLORARG1], 3);
        put(t[GFXTSS_COLORARG2], 3);
        put(op(t[GFXTSS_ALPHAOP]), 5);
        put(t[GFXTSS_ALPHAARG1], 3);
        put(t[GFXTSS_ALPHAARG2], 3);
    }
    const uint32_t* rs = m_state.renderStates;
    uint32_t func = rs[GFXRS_ALPHATESTENABLE] ? rs[GFXRS_ALPHAFUNC] : 0;
    put(func >= GFXCMP_ALWAYS ? 0 : func, 4);
    return key;
}

GlDevice::Program* GlDevice::ProgramFor(uint64_t key)
{
    auto it = m_programs.find(key);
    if (it != m_programs.end())
        return it->second.id ? &it->second : nullptr;
    Program& p = m_programs[key];
    // The key back as constants: 12 stage values, then the alpha function.
    int values[13];
    uint64_t k = key;
    for (int s = 0; s < GFX_STAGE_COUNT; ++s) {
        const int bits[6] = { 5, 3, 3, 5, 3, 3 };
        for (int f = 0; f < 6; ++f) {
            values[s * 6 + f] = int(k & ((1u << bits[f]) - 1));
            k >>= bits[f];
        }
    }
    values[12] = int(k & 15);
    std::string header = "#version 330 core\nconst int c_stage[12] = int[12](";
    for (int i = 0; i < 12; ++i)
        header += std::to_string(values[i]) + (i < 11 ? "," : ");\n");
    header += "const int c_alphaFunc = " + std::to_string(values[12]) + ";\n";
    GLuint fs = CompileShader(GL_FRAGMENT_SHADER, header + kFragmentShader);
    if (!fs)
        return nullptr;
    GLuint id = m_gl.CreateProgram();
    m_gl.AttachShader(id, m_vertexShader);
    m_gl.AttachShader(id, fs);
    m_gl.LinkProgram(id);
    m_gl.DeleteShader(fs);
    GLint ok = 0;
    m_gl.GetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        m_gl.GetProgramInfoLog(id, sizeof(log), nullptr, log);
        std::fprintf(stderr, "OpenGL program: %s\n", log);
        m_gl.DeleteProgram(id);
        return nullptr;
    }
    p.id = id;
    m_gl.UseProgram(id); // the caller makes it current and sets its uniforms
    m_current = nullptr;
    p.uMatrix = m_gl.GetUniformLocation(id, "u_matrix");
    p.uPixel = m_gl.GetUniformLocation(id, "u_pixel");
    p.uTexIndex = m_gl.GetUniformLocation(id, "u_texIndex");
    p.uTwoSets = m_gl.GetUniformLocation(id, "u_twoSets");
    p.uTfactor = m_gl.GetUniformLocation(id, "u_tfactor");
    p.uAlphaRef = m_gl.GetUniformLocation(id, "u_alphaRef");
    m_gl.Uniform1i(m_gl.GetUniformLocation(id, "u_tex0"), 0);
    m_gl.Uniform1i(m_gl.GetUniformLocation(id, "u_tex1"), 1);
    return &p;
}

bool GlDevice::Init(const GfxPresentParams& params)
{
    m_vertexShader = CompileShader(GL_VERTEX_SHADER, kVertexShader);
    if (!m_vertexShader)
        return false;
    m_gl.GenVertexArrays(1, &m_vao);
    m_gl.BindVertexArray(m_vao);
    m_gl.GenSamplers(GFX_STAGE_COUNT, m_samplers);
    for (int s = 0; s < GFX_STAGE_COUNT; ++s)
        m_gl.BindSampler(GLuint(s), m_samplers[s]);
    m_gl.GenFramebuffers(1, &m_targetFbo);

    // The texture of an empty stage: one opaque white pixel.
    m_gl.GenTextures(1, &m_white);
    m_gl.ActiveTexture(GL_TEXTURE0);
    m_gl.BindTexture(GL_TEXTURE_2D, m_white);
    const uint32_t white = 0xFFFFFFFFu;
    m_gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    m_gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    m_glTex[0] = m_white;

    // A software rasteriser's anisotropic filter blurs a picture drawn one
    // texel to one pixel, which must come out exact; it is offered only by
    // hardware, and the engine falls back to linear filtering without it.
    const char* renderer = reinterpret_cast<const char*>(m_gl.GetString(GL_RENDERER));
    const bool software = renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
    m_hasAnisotropy = !software
        && (m_gl.HasExtension("GL_EXT_texture_filter_anisotropic")
            || m_gl.HasExtension("GL_ARB_texture_filter_anisotropic"));
    if (m_hasAnisotropy)
        m_gl.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &m_maxAnisotropy);
    m_gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);

    // SDL's offscreen driver gives the window a surface of the size it had
    // when it was made and keeps it through later resizes, which it reports
    // all the same; GL's first viewport is that surface.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "offscreen") == 0) {
        GLint first[4] = {};
        m_gl.GetIntegerv(GL_VIEWPORT, first);
        m_fixedW = first[2];
        m_fixedH = first[3];
    }

    m_params = params;
    if (!ApplyDisplay(params) || !MakeBackBuffer())
        return false;
    ResetState();
    return m_gl.GetError() == GL_NO_ERROR;
}

bool GlDevice::ApplyDisplay(const GfxPresentParams& params)
{
    if (!m_window->SetDisplay(!params.windowed, params.backBufferWidth, params.backBufferHeight,
            params.fullScreenRefreshRate))
        return false;
    bool vsync = params.windowed ? params.swapEffect == GFXSWAPEFFECT_COPY_VSYNC
                                 : params.presentationInterval != GFXPRESENT_INTERVAL_IMMEDIATE;
    // A driver without swap control simply presents at its own pace.
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    return true;
}

bool GlDevice::MakeBackBuffer()
{
    // The back buffer is the window's framebuffer: nothing to make, only
    // what it must offer to check.
    const int w = m_params.backBufferWidth, h = m_params.backBufferHeight;
    GLint most[2] = {};
    m_gl.GetIntegerv(GL_MAX_VIEWPORT_DIMS, most);
    if (w <= 0 || h <= 0 || w > most[0] || h > most[1])
        return false;
    int depthBits = 0;
    if (m_params.enableAutoDepthStencil
        && (SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits) != 0 || depthBits <= 0)) {
        std::fprintf(stderr, "OpenGL: the window has no depth buffer\n");
        return false;
    }
    m_backBuffer.w = w;
    m_backBuffer.h = h;
    m_backBuffer.format = m_params.backBufferFormat ? m_params.backBufferFormat : GFXFMT_X8R8G8B8;
    m_autoDepth.w = w;
    m_autoDepth.h = h;
    UpdateDrawableSize();
    return true;
}

bool GlDevice::UpdateDrawableSize()
{
    int w = m_fixedW, h = m_fixedH;
    if (w <= 0 || h <= 0)
        SDL_GL_GetDrawableSize(m_window->Sdl(), &w, &h);
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (w == m_drawW && h == m_drawH)
        return false;
    m_drawW = w;
    m_drawH = h;
    return true;
}

void GlDevice::TargetBox(int x, int y, int w, int h, GLint box[4]) const
{
    if (!OnWindow()) {
        // A render target's row 0 is GL's row 0.
        box[0] = x;
        box[1] = y;
        box[2] = w;
        box[3] = h;
        return;
    }
    int left = x, right = x + w, top = y, bottom = y + h;
    if (m_drawW != m_backBuffer.w || m_drawH != m_backBuffer.h) {
        // The back buffer stretched over the drawable; the edges round to
        // the nearest pixel boundary, so neighbouring boxes stay seamless.
        const double sx = double(m_drawW) / double(m_backBuffer.w), sy = double(m_drawH) / double(m_backBuffer.h);
        left = int(std::lround(left * sx));
        right = int(std::lround(right * sx));
        top = int(std::lround(top * sy));
        bottom = int(std::lround(bottom * sy));
    }
    box[0] = left;
    box[1] = m_drawH - bottom;
    box[2] = right - left;
    box[3] = bottom - top;
}

void GlDevice::ResetState()
{
    m_state.SetDefaults(m_params.enableAutoDepthStencil);
    for (int s = 0; s < GFX_STAGE_COUNT; ++s) {
        m_textures[s] = nullptr;
        m_samplerDirty[s] = true;
    }
    m_fvf = GFXFVF_ENGINE;
    m_stream = nullptr;
    m_stride = 0;
    m_indices = nullptr;
    m_baseVertex = 0;
    m_inScene = false;
    m_matrixDirty = m_attribsDirty = m_texIndexDirty = m_twoSetsDirty = true;
    m_target = &m_backBuffer;
    m_depth = GetDepthStencilSurface();
    BindTargetFramebuffer();
    m_viewport = GfxViewport { 0, 0, m_backBuffer.w, m_backBuffer.h, 0, 1 };
    m_viewportDirty = true;
}

void GlDevice::Cap(GLenum cap, bool on, int* cache)
{
    if (*cache == int(on))
        return;
    if (on)
        m_gl.Enable(cap);
    else
        m_gl.Disable(cap);
    *cache = int(on);
}

void GlDevice::BindBuffer(GLenum target, GLuint name)
{
    GLuint* cache = target == GL_ARRAY_BUFFER ? &m_glArrayBuffer : &m_glElementBuffer;
    if (*cache == name)
        return;
    m_gl.BindBuffer(target, name);
    *cache = name;
}

void GlDevice::Attach(GlResource* r, GlTexture* texture)
{
    std::lock_guard<std::mutex> lock(m_registryLock);
    m_resources.push_back(r);
    if (texture)
        m_registry[texture->Handle()] = texture;
}

void GlDevice::Detach(GlResource* r, GlTexture* texture)
{
    {
        std::lock_guard<std::mutex> lock(m_registryLock);
        m_resources.erase(std::remove(m_resources.begin(), m_resources.end(), r), m_resources.end());
        if (texture)
            m_registry.erase(texture->Handle());
    }
    // A freed resource is unbound wherever it was bound; GL forgets its
    // bindings when the object is deleted.
    for (int s = 0; s < GFX_STAGE_COUNT; ++s)
        if (texture && m_textures[s] == texture)
            m_textures[s] = nullptr;
    for (GLuint& bound : m_glTex)
        if (texture && bound == texture->name)
            bound = 0;
    if (texture && texture->Surface() && m_target == texture->Surface()) {
        m_target = &m_backBuffer;
        m_depth = GetDepthStencilSurface();
        BindTargetFramebuffer();
        m_viewport = GfxViewport { 0, 0, m_backBuffer.w, m_backBuffer.h, 0, 1 };
    }
    if (auto* vb = dynamic_cast<GlVertexBuffer*>(r)) {
        if (m_stream == vb)
            m_stream = nullptr;
        if (m_glArrayBuffer == vb->store.name)
            m_glArrayBuffer = 0;
        if (m_attribBuffer == vb->store.name)
            m_attribBuffer = 0;
        m_attribsDirty = true;
    }
    if (auto* ib = dynamic_cast<GlIndexBuffer*>(r)) {
        if (m_indices == ib)
            m_indices = nullptr;
        if (m_glElementBuffer == ib->store.name)
            m_glElementBuffer = 0;
    }
    if (auto* ds = dynamic_cast<GlDepthSurface*>(r)) {
        if (m_depth == ds) {
            m_depth = nullptr;
            BindTargetFramebuffer();
        }
    }
}

int32_t GlDevice::TestCooperativeLevel()
{
    if (!m_params.windowed && (SDL_GetWindowFlags(m_window->Sdl()) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))) {
        m_sawLoss = true;
        return GFX_ERR_DEVICELOST;
    }
    if (m_sawLoss || m_resetFailed)
        return GFX_ERR_DEVICENOTRESET;
    return GFX_OK;
}

bool GlDevice::Drawable() const
{
    return !m_sawLoss && !m_resetFailed;
}

int32_t GlDevice::Reset(const GfxPresentParams& params)
{
    if (TestCooperativeLevel() == GFX_ERR_DEVICELOST)
        return GFX_ERR_DEVICELOST;
    SDL_GL_MakeCurrent(m_window->Sdl(), m_context);
    GfxPresentParams old = m_params;
    m_params = params;
    if (!ApplyDisplay(params) || !MakeBackBuffer()) {
        m_params = old;
        m_resetFailed = true;
        return GFX_ERR_INVALIDCALL;
    }
    ResetState();
    m_sawLoss = false;
    m_resetFailed = false;
    return GFX_OK;
}

void GlDevice::GetCaps(GfxCaps* caps)
{
    caps->maxAnisotropy = m_hasAnisotropy ? int(m_maxAnisotropy) : 1;
    caps->maxTextureWidth = m_maxTextureSize;
    caps->maxTextureHeight = m_maxTextureSize;
}

std::unique_ptr<GfxTexture> GlDevice::CreateTexture(int width, int height, int levels, uint32_t usage, int format,
    int pool, int32_t* result)
{
    const bool rt = (usage & GFXUSAGE_RENDERTARGET) != 0;
    if (width <= 0 || height <= 0 || width > m_maxTextureSize || height > m_maxTextureSize || levels < 0
        || (rt && pool != GFXPOOL_DEFAULT)) {
        SetResult(result, GFX_ERR_INVALIDCALL);
        return nullptr;
    }
    int maxLevels = rt ? 1 : LevelCount(width, height);
    if (levels == 0 || levels > maxLevels)
        levels = maxLevels;
    auto tex = std::make_unique<GlTexture>(this, width, height, levels, usage, format, pool);
    if (m_gl.GetError() != GL_NO_ERROR) {
        SetResult(result, GFX_ERR_OUTOFMEMORY);
        return nullptr;
    }
    m_glTex[0] = 0; // the creation bound it to unit 0
    SetResult(result, GFX_OK);
    return tex;
}

std::unique_ptr<GfxVertexBuffer> GlDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, int pool,
    int32_t* result)
{
    if (length == 0 || GfxFvfStride(fvf) == 0) {
        SetResult(result, GFX_ERR_INVALIDCALL);
        return nullptr;
    }
    auto vb = std::make_unique<GlVertexBuffer>(this, length, fvf, pool, usage);
    if (m_gl.GetError() != GL_NO_ERROR) {
        SetResult(result, GFX_ERR_OUTOFMEMORY);
        return nullptr;
    }
    SetResult(result, GFX_OK);
    return vb;
}

std::unique_ptr<GfxIndexBuffer> GlDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, int format, int pool,
    int32_t* result)
{
    if (length == 0 || format != GFXFMT_INDEX16) {
        SetResult(result, GFX_ERR_INVALIDCALL);
        return nullptr;
    }
    auto ib = std::make_unique<GlIndexBuffer>(this, length, pool, usage);
    if (m_gl.GetError() != GL_NO_ERROR) {
        SetResult(result, GFX_ERR_OUTOFMEMORY);
        return nullptr;
    }
    SetResult(result, GFX_OK);
    return ib;
}

std::unique_ptr<GfxSurface> GlDevice::CreateDepthStencilSurface(int width, int height, int format, int32_t* result)
{
    if (width <= 0 || height <= 0 || width > m_maxTextureSize || height > m_maxTextureSize) {
        SetResult(result, GFX_ERR_INVALIDCALL);
        return nullptr;
    }
    auto ds = std::make_unique<GlDepthSurface>(this, width, height, format);
    if (m_gl.GetError() != GL_NO_ERROR) {
        SetResult(result, GFX_ERR_OUTOFMEMORY);
        return nullptr;
    }
    SetResult(result, GFX_OK);
    return ds;
}

GfxTexture* GlDevice::FindTexture(uint32_t handle)
{
    std::lock_guard<std::mutex> lock(m_registryLock);
    auto it = m_registry.find(handle);
    return it == m_registry.end() ? nullptr : it->second;
}

void GlDevice::BindTargetFramebuffer()
{
    auto* color = static_cast<GlSurface*>(m_target);
    auto* depth = static_cast<GlSurface*>(m_depth);
    if (OnWindow()) {
        // The window's depth buffer comes with it.
        m_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
        m_gl.BindFramebuffer(GL_FRAMEBUFFER, m_targetFbo);
        m_gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color ? color->texture : 0, 0);
        m_gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
            depth ? depth->renderbuffer : 0);
    }
    // A triangle's turn as the player sees it: in a render target y is
    // turned around, and so is the turn GL sees.
    m_gl.FrontFace(OnWindow() ? GL_CW : GL_CCW);
    // The viewport's place in GL depends on the target.
    m_viewportDirty = true;
}

int32_t GlDevice::SetRenderTarget(GfxSurface* color, GfxSurface* depth)
{
    auto* c = dynamic_cast<GlSurface*>(color);
    auto* d = dynamic_cast<GlSurface*>(depth);
    if (!c || c->isDepth || (c != &m_backBuffer && !c->texture) || (depth && (!d || !d->isDepth))
        || (d && (d->w < c->w || d->h < c->h)))
        return GFX_ERR_INVALIDCALL;
    // The window draws with its own depth buffer only, a render target with
    // a depth surface of its own only.
    if (d && (c == &m_backBuffer) != (d == &m_autoDepth))
        return GFX_ERR_INVALIDCALL;
    m_target = c;
    m_depth = d;
    BindTargetFramebuffer();
    m_viewport = GfxViewport { 0, 0, c->w, c->h, 0, 1 };
    m_viewportDirty = true;
    return GFX_OK;
}

int32_t GlDevice::BeginScene()
{
    if (m_inScene)
        return GFX_ERR_INVALIDCALL;
    m_inScene = true;
    return GFX_OK;
}

int32_t GlDevice::EndScene()
{
    if (!m_inScene)
        return GFX_ERR_INVALIDCALL;
    m_inScene = false;
    return GFX_OK;
}

int32_t GlDevice::Present()
{
    if (TestCooperativeLevel() == GFX_ERR_DEVICELOST)
        return GFX_ERR_DEVICELOST;
    SDL_GL_SwapWindow(m_window->Sdl());
    // The window may have been resized since the last frame.
    if (UpdateDrawableSize() && OnWindow())
        m_viewportDirty = true;
    return GFX_OK;
}

int32_t GlDevice::Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil)
{
    GLbitfield mask = 0;
    if (flags & GFXCLEAR_TARGET) {
        mask |= GL_COLOR_BUFFER_BIT;
        m_gl.ClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
            float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
    }
    if (flags & GFXCLEAR_ZBUFFER) {
        if (!m_depth)
            return GFX_ERR_INVALIDCALL;
        mask |= GL_DEPTH_BUFFER_BIT;
        m_gl.ClearDepth(z);
        m_gl.DepthMask(GL_TRUE);
        m_glDepthMask = 1;
    }
    if (flags & GFXCLEAR_STENCIL)
        m_gl.ClearStencil(GLint(stencil));
    if (!mask)
        return GFX_OK;
    // Only the viewport is cleared; a viewport over the whole target needs
    // no scissor, and a clear without one is the quicker kind.
    GLint box[4];
    TargetBox(m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height, box);
    const int fullW = OnWindow() ? m_drawW : m_target->Width(), fullH = OnWindow() ? m_drawH : m_target->Height();
    const bool whole = box[0] <= 0 && box[1] <= 0 && box[0] + box[2] >= fullW && box[1] + box[3] >= fullH;
    if (!whole) {
        m_gl.Enable(GL_SCISSOR_TEST);
        m_gl.Scissor(box[0], box[1], box[2], box[3]);
    }
    m_gl.Clear(mask);
    if (!whole)
        m_gl.Disable(GL_SCISSOR_TEST);
    return GFX_OK;
}

int32_t GlDevice::SetViewport(const GfxViewport& vp)
{
    if (vp.x < 0 || vp.y < 0 || vp.width <= 0 || vp.height <= 0 || !m_target || vp.x + vp.width > m_target->Width()
        || vp.y + vp.height > m_target->Height())
        return GFX_ERR_INVALIDCALL;
    m_viewport = vp;
    m_viewportDirty = true;
    return GFX_OK;
}

bool GlDevice::ReadBackBuffer(std::vector<uint32_t>* pixels, int* width, int* height)
{
    // The frame is read from the buffer it was drawn into, after the swap
    // too: the offscreen driver's surface is that one buffer, and the
    // software rasteriser keeps it through the swap. A driver that hands
    // the window a fresh buffer at the swap gives that buffer's contents.
    const int w = m_drawW, h = m_drawH;
    if (!pixels || w <= 0 || h <= 0)
        return false;
    std::vector<uint32_t> rows(size_t(w) * size_t(h));
    m_gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    m_gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    m_gl.ReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    if (!OnWindow())
        m_gl.BindFramebuffer(GL_READ_FRAMEBUFFER, m_targetFbo);
    // GL's row 0 is the window's bottom row.
    pixels->resize(rows.size());
    for (int y = 0; y < h; ++y) {
        const uint32_t* from = rows.data() + size_t(h - 1 - y) * size_t(w);
        uint32_t* to = pixels->data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            to[x] = from[x] | 0xFF000000u;
    }
    *width = w;
    *height = h;
    return m_gl.GetError() == GL_NO_ERROR;
}

int32_t GlDevice::SetTransform(int transform, const GfxMatrix& matrix)
{
    GfxMatrix* m = m_state.Transform(transform);
    if (!m)
        return GFX_ERR_INVALIDCALL;
    *m = matrix;
    m_matrixDirty = true;
    return GFX_OK;
}

int32_t GlDevice::GetTransform(int transform, GfxMatrix* matrix)
{
    GfxMatrix* m = m_state.Transform(transform);
    if (!m || !matrix)
        return GFX_ERR_INVALIDCALL;
    *matrix = *m;
    return GFX_OK;
}

int32_t GlDevice::SetRenderState(int state, uint32_t value)
{
    if (!GfxStateBlock::ValidRenderState(state))
        return GFX_ERR_INVALIDCALL;
    m_state.renderStates[state] = value;
    return GFX_OK;
}

int32_t GlDevice::GetRenderState(int state, uint32_t* value)
{
    if (!GfxStateBlock::ValidRenderState(state) || !value)
        return GFX_ERR_INVALIDCALL;
    *value = m_state.renderStates[state];
    return GFX_OK;
}

int32_t GlDevice::SetTextureStageState(int stage, int type, uint32_t value)
{
    if (!GfxStateBlock::ValidStageState(stage, type))
        return GFX_ERR_INVALIDCALL;
    if (m_state.stageStates[stage][type] == value)
        return GFX_OK;
    m_state.stageStates[stage][type] = value;
    switch (type) {
    case GFXTSS_ADDRESSU:
    case GFXTSS_ADDRESSV:
    case GFXTSS_MAGFILTER:
    case GFXTSS_MINFILTER:
    case GFXTSS_MIPFILTER:
    case GFXTSS_MAXANISOTROPY:
        m_samplerDirty[stage] = true;
        break;
    case GFXTSS_TEXCOORDINDEX:
        m_texIndexDirty = true;
        break;
    default:
        break; // the program key picks the change up
    }
    return GFX_OK;
}

int32_t GlDevice::GetTextureStageState(int stage, int type, uint32_t* value)
{
    if (!GfxStateBlock::ValidStageState(stage, type) || !value)
        return GFX_ERR_INVALIDCALL;
    *value = m_state.stageStates[stage][type];
    return GFX_OK;
}

int32_t GlDevice::SetTexture(int stage, GfxTexture* texture)
{
    if (stage < 0 || stage >= GFX_STAGE_COUNT)
        return GFX_ERR_INVALIDCALL;
    auto* t = dynamic_cast<GlTexture*>(texture);
    if (texture && (!t || t->owner != this))
        return GFX_ERR_INVALIDCALL;
    m_textures[stage] = t;
    return GFX_OK;
}

GfxTexture* GlDevice::GetTexture(int stage)
{
    return stage >= 0 && stage < GFX_STAGE_COUNT ? m_textures[stage] : nullptr;
}

int32_t GlDevice::SetVertexFormat(uint32_t fvf)
{
    if (GfxFvfStride(fvf) == 0)
        return GFX_ERR_INVALIDCALL;
    if (fvf != m_fvf) {
        m_fvf = fvf;
        m_attribsDirty = true;
    }
    return GFX_OK;
}

int32_t GlDevice::SetStreamSource(int stream, GfxVertexBuffer* buffer, int stride)
{
    auto* vb = dynamic_cast<GlVertexBuffer*>(buffer);
    if (stream != 0 || stride < 0 || (buffer && (!vb || vb->owner != this)))
        return GFX_ERR_INVALIDCALL;
    if (vb != m_stream || stride != m_stride) {
        m_stream = vb;
        m_stride = stride;
        m_attribsDirty = true;
    }
    return GFX_OK;
}

int32_t GlDevice::SetIndices(GfxIndexBuffer* buffer, int baseVertex)
{
    auto* ib = dynamic_cast<GlIndexBuffer*>(buffer);
    if (buffer && (!ib || ib->owner != this))
        return GFX_ERR_INVALIDCALL;
    m_indices = ib;
    m_baseVertex = baseVertex;
    return GFX_OK;
}

void GlDevice::ApplySampler(int s)
{
    const uint32_t* t = m_state.stageStates[s];
    const GLuint sampler = m_samplers[s];
    m_gl.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, MinFilter(t[GFXTSS_MINFILTER], t[GFXTSS_MIPFILTER]));
    m_gl.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
        (t[GFXTSS_MAGFILTER] == GFXTEXF_LINEAR || t[GFXTSS_MAGFILTER] == GFXTEXF_ANISOTROPIC) ? GL_LINEAR : GL_NEAREST);
    m_gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressMode(t[GFXTSS_ADDRESSU]));
    m_gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressMode(t[GFXTSS_ADDRESSV]));
    if (m_hasAnisotropy) {
        const bool aniso = t[GFXTSS_MINFILTER] == GFXTEXF_ANISOTROPIC || t[GFXTSS_MAGFILTER] == GFXTEXF_ANISOTROPIC;
        const float level = aniso ? std::clamp(float(t[GFXTSS_MAXANISOTROPY]), 1.0f, m_maxAnisotropy) : 1.0f;
        m_gl.SamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, level);
    }
    m_samplerDirty[s] = false;
}

bool GlDevice::ApplyDrawState()
{
    const uint32_t* rs = m_state.renderStates;

    Program* program = ProgramFor(ProgramKey());
    if (!program)
        return false;
    if (program != m_current) {
        m_gl.UseProgram(program->id);
        m_current = program;
        m_matrixDirty = m_pixelDirty = m_texIndexDirty = m_twoSetsDirty = true;
        m_glTfactor = ~rs[GFXRS_TEXTUREFACTOR];
        m_glAlphaRef = -1;
    }

    Cap(GL_BLEND, rs[GFXRS_ALPHABLENDENABLE] != 0, &m_glBlend);
    GLenum src = BlendFactor(rs[GFXRS_SRCBLEND]), dst = BlendFactor(rs[GFXRS_DESTBLEND]);
    if (src != m_glSrc || dst != m_glDst) {
        m_gl.BlendFunc(src, dst);
        m_glSrc = src;
        m_glDst = dst;
    }
    Cap(GL_DEPTH_TEST, rs[GFXRS_ZENABLE] != 0 && m_depth, &m_glDepthTest);
    GLenum zf = CompareFunc(rs[GFXRS_ZFUNC]);
    if (zf != m_glDepthFunc) {
        m_gl.DepthFunc(zf);
        m_glDepthFunc = zf;
    }
    int zw = rs[GFXRS_ZWRITEENABLE] != 0;
    if (zw != m_glDepthMask) {
        m_gl.DepthMask(zw ? GL_TRUE : GL_FALSE);
        m_glDepthMask = zw;
    }
    // The front face follows the target (BindTargetFramebuffer): a
    // triangle clockwise on the screen is GL's front face on every target.
    uint32_t cull = rs[GFXRS_CULLMODE];
    Cap(GL_CULL_FACE, cull == GFXCULL_CW || cull == GFXCULL_CCW, &m_glCull);
    GLenum face = cull == GFXCULL_CW ? GL_FRONT : GL_BACK;
    if (m_glCull && face != m_glCullFace) {
        m_gl.CullFace(face);
        m_glCullFace = face;
    }

    const int alphaRef = int(rs[GFXRS_ALPHAREF] & 0xFF);
    if (alphaRef != m_glAlphaRef) {
        m_gl.Uniform1f(program->uAlphaRef, float(alphaRef));
        m_glAlphaRef = alphaRef;
    }
    const uint32_t tf = rs[GFXRS_TEXTUREFACTOR];
    if (tf != m_glTfactor) {
        m_gl.Uniform4f(program->uTfactor, float((tf >> 16) & 0xFF) / 255.0f, float((tf >> 8) & 0xFF) / 255.0f,
            float(tf & 0xFF) / 255.0f, float(tf >> 24) / 255.0f);
        m_glTfactor = tf;
    }
    if (m_texIndexDirty) {
        m_gl.Uniform2i(program->uTexIndex, GLint(m_state.stageStates[0][GFXTSS_TEXCOORDINDEX] & 1),
            GLint(m_state.stageStates[1][GFXTSS_TEXCOORDINDEX] & 1));
        m_texIndexDirty = false;
    }
    for (int s = 0; s < GFX_STAGE_COUNT; ++s)
        if (m_samplerDirty[s])
            ApplySampler(s);

    if (m_matrixDirty) {
        GfxMatrix m = MatrixMultiply(MatrixMultiply(m_state.world, m_state.view), m_state.projection);
        m_gl.UniformMatrix4fv(program->uMatrix, 1, GL_FALSE, &m.m[0][0]);
        m_matrixDirty = false;
    }
    if (m_viewportDirty) {
        GLint box[4];
        TargetBox(m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height, box);
        m_gl.Viewport(box[0], box[1], box[2], box[3]);
        m_gl.DepthRange(m_viewport.minZ, m_viewport.maxZ);
        m_viewportDirty = false;
        m_pixelDirty = true;
    }
    if (m_pixelDirty) {
        // Half a pixel of the back buffer or the target, not of the drawable,
        // so that a stretched picture moves as a whole.
        const float ySign = OnWindow() ? 1.0f : -1.0f;
        m_gl.Uniform3f(program->uPixel, 1.0f / float(m_viewport.width), -ySign / float(m_viewport.height), ySign);
        m_pixelDirty = false;
    }

    for (int s = 0; s < GFX_STAGE_COUNT; ++s) {
        GlTexture* t = m_textures[s];
        GLuint name = t && t->name ? t->name : m_white;
        if (name == m_glTex[s] && !t)
            continue;
        m_gl.ActiveTexture(GLenum(GL_TEXTURE0 + s));
        if (name != m_glTex[s]) {
            m_gl.BindTexture(GL_TEXTURE_2D, name);
            m_glTex[s] = name;
        }
        if (t)
            t->Upload(m_gl);
    }

    const bool two = m_fvf == GFXFVF_ENGINE2;
    if (m_attribsDirty || m_attribBuffer != m_stream->store.name) {
        BindBuffer(GL_ARRAY_BUFFER, m_stream->store.name);
        const GLsizei stride = GLsizei(m_stride);
        m_gl.EnableVertexAttribArray(0);
        m_gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
        m_gl.EnableVertexAttribArray(1);
        m_gl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(12));
        m_gl.EnableVertexAttribArray(2);
        m_gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(16));
        if (two) {
            m_gl.EnableVertexAttribArray(3);
            m_gl.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(24));
        } else {
            m_gl.DisableVertexAttribArray(3);
            m_gl.VertexAttrib4f(3, 0, 0, 0, 1);
        }
        m_attribBuffer = m_stream->store.name;
        m_attribsDirty = false;
        m_twoSetsDirty = true;
    }
    if (m_twoSetsDirty) {
        m_gl.Uniform1i(program->uTwoSets, two ? 1 : 0);
        m_twoSetsDirty = false;
    }
    return true;
}

int32_t GlDevice::DrawPrimitive(int type, int startVertex, int primitiveCount)
{
    const int per = type == GFXPT_LINELIST ? 2 : type == GFXPT_TRIANGLELIST ? 3 : 0;
    if (!m_inScene || per == 0 || primitiveCount <= 0 || !m_stream || m_stream->IsLocked() || startVertex < 0
        || m_stride != GfxFvfStride(m_fvf))
        return GFX_ERR_INVALIDCALL;
    const uint64_t end = uint64_t(startVertex + per * primitiveCount) * uint64_t(m_stride);
    if (end > m_stream->Length())
        return GFX_ERR_INVALIDCALL;
    if (!Drawable())
        return GFX_OK;
    BindBuffer(GL_ARRAY_BUFFER, m_stream->store.name);
    m_stream->store.Upload(m_gl, GL_ARRAY_BUFFER, uint32_t(startVertex) * uint32_t(m_stride), uint32_t(end));
    if (!ApplyDrawState())
        return GFX_OK;
    m_gl.DrawArrays(type == GFXPT_LINELIST ? GL_LINES : GL_TRIANGLES, startVertex, per * primitiveCount);
    return GFX_OK;
}

int32_t GlDevice::DrawIndexedPrimitive(int type, int minIndex, int numVertices, int startIndex, int primitiveCount)
{
    const int per = type == GFXPT_LINELIST ? 2 : type == GFXPT_TRIANGLELIST ? 3 : 0;
    if (!m_inScene || per == 0 || primitiveCount <= 0 || !m_stream || m_stream->IsLocked() || !m_indices
        || m_indices->IsLocked() || startIndex < 0 || minIndex < 0 || numVertices <= 0
        || m_stride != GfxFvfStride(m_fvf))
        return GFX_ERR_INVALIDCALL;
    const uint64_t count = uint64_t(per * primitiveCount);
    const uint64_t indexEnd = (uint64_t(startIndex) + count) * 2;
    const uint64_t vertexLo = uint64_t(m_baseVertex + minIndex) * uint64_t(m_stride);
    const uint64_t vertexHi = uint64_t(m_baseVertex + minIndex + numVertices) * uint64_t(m_stride);
    if (indexEnd > m_indices->Length() || vertexHi > m_stream->Length() || m_baseVertex < 0)
        return GFX_ERR_INVALIDCALL;
    if (!Drawable())
        return GFX_OK;
    BindBuffer(GL_ARRAY_BUFFER, m_stream->store.name);
    m_stream->store.Upload(m_gl, GL_ARRAY_BUFFER, uint32_t(vertexLo), uint32_t(vertexHi));
    if (!ApplyDrawState())
        return GFX_OK;
    // The element buffer belongs to the vertex array, which is always bound.
    BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indices->store.name);
    m_indices->store.Upload(m_gl, GL_ELEMENT_ARRAY_BUFFER, uint32_t(startIndex) * 2, uint32_t(indexEnd));
    m_gl.DrawElementsBaseVertex(type == GFXPT_LINELIST ? GL_LINES : GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_SHORT,
        reinterpret_cast<const void*>(uintptr_t(startIndex) * 2), m_baseVertex);
    return GFX_OK;
}

// --- the system -------------------------------------------------------------

class GlGfxSystem : public GfxSystem {
public:
    explicit GlGfxSystem(SdlWindowSystem* windows) : m_windows(windows) {}

    void GetAdapterIdentifier(GfxAdapterIdentifier* id) override
    {
        std::snprintf(id->driver, sizeof(id->driver), "OpenGL");
        std::snprintf(id->description, sizeof(id->description), "%s", SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "");
    }

    std::unique_ptr<GfxDevice> CreateDevice(const GfxPresentParams& params, int32_t* result) override
    {
        auto* window = dynamic_cast<SdlWindow*>(params.window);
        if (!window || params.backBufferWidth <= 0 || params.backBufferHeight <= 0) {
            SetResult(result, GFX_ERR_INVALIDCALL);
            return nullptr;
        }
        SDL_GLContext context = SDL_GL_CreateContext(window->Sdl());
        if (!context) {
            std::fprintf(stderr, "Quillmoor6: no OpenGL 3.3 core context could be made (%s)\n", SDL_GetError());
            SetResult(result, GFX_ERR_NOTAVAILABLE);
            return nullptr;
        }
        GlFunctions gl;
        const char* missing = nullptr;
        GLint major = 0, minor = 0;
        if (gl.Load(&missing)) {
            gl.GetIntegerv(GL_MAJOR_VERSION, &major);
            gl.GetIntegerv(GL_MINOR_VERSION, &minor);
        }
        if (missing || major * 10 + minor < 33) {
            std::fprintf(stderr, "Quillmoor6: no OpenGL 3.3 core context: the driver gives OpenGL %d.%d%s%s\n",
                int(major), int(minor), missing ? " without " : "", missing ? missing : "");
            SDL_GL_MakeCurrent(window->Sdl(), nullptr);
            SDL_GL_DeleteContext(context);
            SetResult(result, GFX_ERR_NOTAVAILABLE);
            return nullptr;
        }
        auto device = std::make_unique<GlDevice>(window, context, gl);
        if (!device->Init(params)) {
            SetResult(result, GFX_ERR_NOTAVAILABLE);
            return nullptr;
        }
        SetResult(result, GFX_OK);
        return device;
    }

private:
    SdlWindowSystem* m_windows;
};

} // namespace

std::unique_ptr<GfxSystem> SdlGl_CreateGfxSystem(SdlWindowSystem* windows)
{
    return std::make_unique<GlGfxSystem>(windows);
}
