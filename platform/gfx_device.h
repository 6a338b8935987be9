#ifndef PLATFORM_GFX_DEVICE_H
#define PLATFORM_GFX_DEVICE_H
/*
 * The graphics device: what the engine and the scene renderer need to draw
 * (textured, coloured triangles through two texture stages, alpha blending
 * and testing, depth, render targets, lockable 32-bit textures). States,
 * formats and results have fixed numbers: state blocks are arrays indexed
 * by them, and a logged failure code reads the same in every log.
 *
 * A GfxSystem (one per platform) makes a GfxDevice for a window. The device
 * makes textures, vertex and index buffers and depth surfaces; whoever asks
 * for one owns it (std::unique_ptr) and frees it before the device goes.
 * A resource that outlives its device is orphaned: it stays safe to call
 * and to free, but draws nothing.
 *
 * State is set with the numbers below (render states, texture-stage states,
 * transform ids, vertex formats) and stays until it is changed. Results are
 * GFX_OK or one of the failure codes; GFX_ERR_DEVICELOST and
 * GFX_ERR_DEVICENOTRESET report a device that must be reset.
 *
 * Threads: everything runs on the main thread, except GfxTexture::Lock and
 * Unlock and GfxDevice::FindTexture, which the video thread may call. A lock
 * never touches the graphics library; the backend takes the new pixels at
 * the texture's next use on the main thread.
 */
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/matrix.h"

class PlatformWindow;

// Results: negative for a failure (GfxFailed).
enum : int32_t {
    GFX_OK = 0,
    GFX_ERR_OUTOFMEMORY = int32_t(0x8007000E),
    GFX_ERR_INVALIDCALL = int32_t(0x8876086C),
    GFX_ERR_NOTAVAILABLE = int32_t(0x8876086A),
    GFX_ERR_DEVICELOST = int32_t(0x88760868),
    GFX_ERR_DEVICENOTRESET = int32_t(0x88760869),
};
inline bool GfxFailed(int32_t r) { return r < 0; }

// Pixel formats beside those of platform/window.h.
enum {
    GFXFMT_D16 = 80,
    GFXFMT_INDEX16 = 101,
};

// Render states.
enum GfxRenderState {
    GFXRS_ZENABLE = 7,
    GFXRS_ZWRITEENABLE = 14,
    GFXRS_ALPHATESTENABLE = 15,
    GFXRS_SRCBLEND = 19,
    GFXRS_DESTBLEND = 20,
    GFXRS_CULLMODE = 22,
    GFXRS_ZFUNC = 23,
    GFXRS_ALPHAREF = 24,
    GFXRS_ALPHAFUNC = 25,
    GFXRS_DITHERENABLE = 26,
    GFXRS_ALPHABLENDENABLE = 27,
    GFXRS_TEXTUREFACTOR = 60,
    GFXRS_CLIPPING = 136,
    GFXRS_LIGHTING = 137,
};
enum { GFX_RENDERSTATE_COUNT = 256 }; // render states are numbered below this

// Blend factors (GFXRS_SRCBLEND, GFXRS_DESTBLEND).
enum {
    GFXBLEND_ZERO = 1,
    GFXBLEND_ONE = 2,
    GFXBLEND_SRCCOLOR = 3,
    GFXBLEND_INVSRCCOLOR = 4,
    GFXBLEND_SRCALPHA = 5,
    GFXBLEND_INVSRCALPHA = 6,
    GFXBLEND_DESTALPHA = 7,
    GFXBLEND_INVDESTALPHA = 8,
    GFXBLEND_DESTCOLOR = 9,
    GFXBLEND_INVDESTCOLOR = 10,
};

// Cull modes (GFXRS_CULLMODE).
enum { GFXCULL_NONE = 1, GFXCULL_CW = 2, GFXCULL_CCW = 3 };

// Comparison functions (GFXRS_ZFUNC, GFXRS_ALPHAFUNC).
enum {
    GFXCMP_NEVER = 1,
    GFXCMP_LESS = 2,
    GFXCMP_EQUAL = 3,
    GFXCMP_LESSEQUAL = 4,
    GFXCMP_GREATER = 5,
    GFXCMP_NOTEQUAL = 6,
    GFXCMP_GREATEREQUAL = 7,
    GFXCMP_ALWAYS = 8,
};

// Texture-stage states.
enum GfxStageState {
    GFXTSS_COLOROP = 1,
    GFXTSS_COLORARG1 = 2,
    GFXTSS_COLORARG2 = 3,
    GFXTSS_ALPHAOP = 4,
    GFXTSS_ALPHAARG1 = 5,
    GFXTSS_ALPHAARG2 = 6,
    GFXTSS_TEXCOORDINDEX = 11,
    GFXTSS_ADDRESSU = 13,
    GFXTSS_ADDRESSV = 14,
    GFXTSS_MAGFILTER = 16,
    GFXTSS_MINFILTER = 17,
    GFXTSS_MIPFILTER = 18,
    GFXTSS_MAXANISOTROPY = 21,
};
enum { GFX_STAGE_COUNT = 2, GFX_STAGESTATE_COUNT = 32 };

// Stage operations (GFXTSS_COLOROP, GFXTSS_ALPHAOP). The devices carry out
// DISABLE, SELECTARG1, SELECTARG2, MODULATE, ADD and BLENDDIFFUSEALPHA.
enum {
    GFXTOP_DISABLE = 1,
    GFXTOP_SELECTARG1 = 2,
    GFXTOP_SELECTARG2 = 3,
    GFXTOP_MODULATE = 4,
    GFXTOP_ADD = 7,
    GFXTOP_BLENDDIFFUSEALPHA = 12,
};

// Stage arguments (GFXTSS_*ARG*).
enum {
    GFXTA_DIFFUSE = 0,
    GFXTA_CURRENT = 1,
    GFXTA_TEXTURE = 2,
    GFXTA_TFACTOR = 3,
};

// Texture filters and addressing.
enum { GFXTEXF_NONE = 0, GFXTEXF_POINT = 1, GFXTEXF_LINEAR = 2, GFXTEXF_ANISOTROPIC = 3 };
enum { GFXTADDRESS_WRAP = 1, GFXTADDRESS_MIRROR = 2, GFXTADDRESS_CLAMP = 3 };

// Transform ids.
enum GfxTransform {
    GFXTS_VIEW = 2,
    GFXTS_PROJECTION = 3,
    GFXTS_WORLD = 256,
};

// Vertex formats: the flags of a fixed-function vertex.
enum : uint32_t {
    GFXFVF_XYZ = 0x002,
    GFXFVF_DIFFUSE = 0x040,
    GFXFVF_TEX1 = 0x100,
    GFXFVF_TEX2 = 0x200,
    // x, y, z, ARGB colour, u, v: 24 bytes (engineVertex).
    GFXFVF_ENGINE = GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1,
    // x, y, z, ARGB colour, u0, v0, u1, v1: 32 bytes (engineVertex2).
    GFXFVF_ENGINE2 = GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX2,
};
// The stride of a vertex format; 0 for one the devices do not know.
inline int GfxFvfStride(uint32_t fvf)
{
    return fvf == GFXFVF_ENGINE ? 24 : fvf == GFXFVF_ENGINE2 ? 32 : 0;
}

// Primitive types.
enum { GFXPT_LINELIST = 2, GFXPT_TRIANGLELIST = 4 };

// Resource pools, usages and lock flags.
enum { GFXPOOL_DEFAULT = 0, GFXPOOL_MANAGED = 1 };
enum : uint32_t {
    GFXUSAGE_RENDERTARGET = 0x1,
    GFXUSAGE_DEPTHSTENCIL = 0x2,
    GFXUSAGE_WRITEONLY = 0x8,
};
enum : uint32_t {
    GFXLOCK_READONLY = 0x10,
    GFXLOCK_NOSYSLOCK = 0x800,
    GFXLOCK_DISCARD = 0x2000,
};

// Clear flags.
enum : uint32_t { GFXCLEAR_TARGET = 1, GFXCLEAR_ZBUFFER = 2, GFXCLEAR_STENCIL = 4 };

// Swap effects and presentation intervals.
enum { GFXSWAPEFFECT_DISCARD = 1, GFXSWAPEFFECT_FLIP = 2, GFXSWAPEFFECT_COPY = 3, GFXSWAPEFFECT_COPY_VSYNC = 4 };
enum : uint32_t { GFXPRESENT_INTERVAL_DEFAULT = 0, GFXPRESENT_INTERVAL_ONE = 1, GFXPRESENT_INTERVAL_IMMEDIATE = 0x80000000u };

// How a device presents: the back buffer, the window or full screen, vsync
// and the depth buffer.
struct GfxPresentParams {
    int backBufferWidth = 0;
    int backBufferHeight = 0;
    int backBufferFormat = 0;      // GFXFMT_*
    int backBufferCount = 1;
    int swapEffect = GFXSWAPEFFECT_COPY;
    PlatformWindow* window = nullptr;
    bool windowed = true;
    bool enableAutoDepthStencil = false;
    int autoDepthStencilFormat = GFXFMT_D16;
    int fullScreenRefreshRate = 0; // 0: the mode's default
    uint32_t presentationInterval = GFXPRESENT_INTERVAL_DEFAULT;
};

struct GfxViewport {
    int x = 0, y = 0;          // pixels from the top left of the target
    int width = 0, height = 0;
    float minZ = 0, maxZ = 1;
};

struct GfxRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct GfxCaps {
    int maxAnisotropy = 1;
    int maxTextureWidth = 0;
    int maxTextureHeight = 0;
};

struct GfxAdapterIdentifier {
    char driver[512] = {};
    char description[512] = {};
    uint16_t product = 0, version = 0, subVersion = 0, build = 0;
};

// A colour or depth surface: the back buffer, a render-target texture's
// level 0, or a depth surface.
class GfxSurface {
public:
    virtual ~GfxSurface() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int Format() const = 0;
};

// A texture of 32-bit pixels (A8R8G8B8 or X8R8G8B8) with one or more levels.
class GfxTexture {
public:
    virtual ~GfxTexture() = default;

    // A non-zero number the device knows the texture by (GfxDevice::FindTexture);
    // never given to another texture of the process.
    uint32_t Handle() const { return m_handle; }
    virtual int Width() const = 0;  // level 0, in pixels; may exceed the size asked for
    virtual int Height() const = 0;
    virtual int Format() const = 0;
    virtual int Levels() const = 0;
    virtual int Pool() const = 0;
    virtual uint32_t Usage() const = 0;

    // Locks a rectangle of level 0 (null: all of it). *data gets the first
    // pixel of the rectangle and *pitch (may be null) the bytes per row.
    // GFX_ERR_INVALIDCALL for a rectangle outside the level, a second lock,
    // a render target or an orphaned texture. Any thread; a lock never calls
    // the graphics library, and the pixels go to the device on the texture's
    // next use after Unlock. A lock without GFXLOCK_READONLY marks the level
    // changed; lower levels are rebuilt from it.
    virtual int32_t Lock(const GfxRect* rect, uint32_t flags, uint32_t** data, int* pitch) = 0;
    virtual int32_t Unlock() = 0;
    // Level 0 as a surface (a render-target texture only; else null). The
    // texture owns it.
    virtual GfxSurface* Surface() = 0;

protected:
    // Backends give every new texture the next number.
    static uint32_t NextHandle()
    {
        static std::atomic<uint32_t> s_next { 0 };
        uint32_t h = ++s_next;
        return h ? h : ++s_next;
    }
    uint32_t m_handle = 0;
};

class GfxVertexBuffer {
public:
    virtual ~GfxVertexBuffer() = default;
    virtual uint32_t Length() const = 0; // bytes
    virtual uint32_t Fvf() const = 0;
    virtual int Pool() const = 0;
    // Locks size bytes from offset (size 0: to the end). GFX_ERR_INVALIDCALL
    // for a range outside the buffer or a second lock. Main thread.
    virtual int32_t Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual int32_t Unlock() = 0;
    virtual bool IsLocked() const = 0;
};

class GfxIndexBuffer {
public:
    virtual ~GfxIndexBuffer() = default;
    virtual uint32_t Length() const = 0; // bytes
    virtual int Format() const = 0;      // GFXFMT_INDEX16
    virtual int Pool() const = 0;
    virtual int32_t Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual int32_t Unlock() = 0;
    virtual bool IsLocked() const = 0;
};

class GfxDevice {
public:
    virtual ~GfxDevice() = default;

    // --- the device -----------------------------------------------------

    // GFX_OK, GFX_ERR_DEVICELOST (the display is taken away: draw nothing)
    // or GFX_ERR_DEVICENOTRESET (it is back: Reset before drawing).
    virtual int32_t TestCooperativeLevel() = 0;
    // Applies new presentation parameters (window or full screen, size,
    // vsync). While lost it fails with GFX_ERR_DEVICELOST. A failure leaves
    // the device not reset. The view and projection transforms, the
    // viewport, the render and stage states and the bound resources return
    // to their defaults; managed resources keep their contents.
    virtual int32_t Reset(const GfxPresentParams& params) = 0;
    virtual void GetCaps(GfxCaps* caps) = 0;
    // Texture memory the device can still give, in bytes (an estimate).
    virtual uint32_t GetAvailableTextureMem() = 0;
    // Drops the device copies of managed resources; they come back on use.
    virtual void ResourceManagerDiscardBytes(uint32_t bytes) = 0;

    // --- resources (main thread) -----------------------------------------

    // Null on failure, with the reason in *result when result is not null.
    virtual std::unique_ptr<GfxTexture> CreateTexture(int width, int height, int levels, uint32_t usage,
        int format, int pool, int32_t* result = nullptr) = 0;
    virtual std::unique_ptr<GfxVertexBuffer> CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf,
        int pool, int32_t* result = nullptr) = 0;
    virtual std::unique_ptr<GfxIndexBuffer> CreateIndexBuffer(uint32_t length, uint32_t usage, int format,
        int pool, int32_t* result = nullptr) = 0;
    virtual std::unique_ptr<GfxSurface> CreateDepthStencilSurface(int width, int height, int format,
        int32_t* result = nullptr) = 0;
    // The live texture with this handle, or null. Any thread.
    virtual GfxTexture* FindTexture(uint32_t handle) = 0;

    // --- targets and scenes -----------------------------------------------

    // The back buffer and the automatic depth surface (null without one);
    // the device owns both, and they stay valid until the device goes.
    virtual GfxSurface* GetBackBuffer() = 0;
    virtual GfxSurface* GetDepthStencilSurface() = 0;
    // Draws into color (the back buffer or a render-target texture's
    // surface) with depth (may be null). The viewport becomes the whole
    // target. GFX_ERR_INVALIDCALL for a null colour surface or a depth
    // surface smaller than it.
    virtual int32_t SetRenderTarget(GfxSurface* color, GfxSurface* depth) = 0;
    virtual GfxSurface* GetRenderTarget() = 0;
    virtual int32_t BeginScene() = 0;
    virtual int32_t EndScene() = 0;
    // Shows the back buffer. GFX_ERR_DEVICELOST while lost.
    virtual int32_t Present() = 0;
    // Clears the viewport: colour (ARGB), depth and stencil as the flags ask.
    virtual int32_t Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) = 0;
    virtual int32_t SetViewport(const GfxViewport& viewport) = 0;
    virtual void GetViewport(GfxViewport* viewport) = 0;
    // The picture in the window as A8R8G8B8, rows top first (alpha 255), at
    // the size of the window's drawable, which may differ from the back
    // buffer's. After Present it is the frame just shown.
    virtual bool ReadBackBuffer(std::vector<uint32_t>* pixels, int* width, int* height) = 0;

    // --- state ------------------------------------------------------------

    virtual int32_t SetTransform(int transform, const GfxMatrix& matrix) = 0;
    virtual int32_t GetTransform(int transform, GfxMatrix* matrix) = 0;
    virtual int32_t SetRenderState(int state, uint32_t value) = 0;
    virtual int32_t GetRenderState(int state, uint32_t* value) = 0;
    virtual int32_t SetTextureStageState(int stage, int type, uint32_t value) = 0;
    virtual int32_t GetTextureStageState(int stage, int type, uint32_t* value) = 0;
    // Null unbinds the stage; an empty stage samples as opaque white.
    virtual int32_t SetTexture(int stage, GfxTexture* texture) = 0;
    virtual GfxTexture* GetTexture(int stage) = 0;

    // --- geometry ----------------------------------------------------------

    // The vertex format of the next draws (GFXFVF_ENGINE or GFXFVF_ENGINE2).
    virtual int32_t SetVertexFormat(uint32_t fvf) = 0;
    virtual uint32_t GetVertexFormat() = 0;
    // Stream 0: the vertex buffer (null unbinds) and its stride in bytes.
    virtual int32_t SetStreamSource(int stream, GfxVertexBuffer* buffer, int stride) = 0;
    // The index buffer (null unbinds); baseVertex is added to every index.
    virtual int32_t SetIndices(GfxIndexBuffer* buffer, int baseVertex) = 0;
    // primitiveCount lines or triangles from startVertex of stream 0.
    virtual int32_t DrawPrimitive(int type, int startVertex, int primitiveCount) = 0;
    // primitiveCount lines or triangles from startIndex of the index buffer;
    // the indices address vertices minIndex .. minIndex + numVertices - 1.
    virtual int32_t DrawIndexedPrimitive(int type, int minIndex, int numVertices, int startIndex,
        int primitiveCount) = 0;
};

// Makes graphics devices; one per platform.
class GfxSystem {
public:
    virtual ~GfxSystem() = default;

    virtual void GetAdapterIdentifier(GfxAdapterIdentifier* id) = 0;
    // Makes a device on the window the parameters name. Null on failure,
    // with the reason in *result when result is not null.
    virtual std::unique_ptr<GfxDevice> CreateDevice(const GfxPresentParams& params, int32_t* result = nullptr) = 0;
};

#endif
