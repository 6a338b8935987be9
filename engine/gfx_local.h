#ifndef ENGINE_GFX_LOCAL_H
#define ENGINE_GFX_LOCAL_H
/*
 * Graphics state of the engine: the device and its presentation, the
 * display-mode search and widescreen fitting, the batch, the textures and
 * the render targets. Implemented in engine_gfx.cpp (device, modes, scenes)
 * and engine_gfx_draw.cpp (primitives, textures, targets).
 */
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "platform/gfx_device.h"
#include "platform/matrix.h"

// The full-screen mode in real pixels and the border offsets that centre
// the virtual 1366 by 768 screen on it, in virtual units.
struct WideScreenData {
    int width = 0;
    int height = 0;
    int translateX = 0;
    int translateY = 0;
};

// A texture the engine made. Loaded textures are "listed": they keep the
// image's own size and are freed by ReleaseGraphics.
struct EngineTexture {
    std::unique_ptr<GfxTexture> texture;
    bool listed = false;
    int width = 0, height = 0;
};

struct EngineTarget {
    HTARGET id = 0;
    int width = 0, height = 0; // the texture's real size
    bool wantDepth = false;
    std::unique_ptr<GfxTexture> texture;
    std::unique_ptr<GfxSurface> depth;
};

// Most vertices, quads and indices of one batch.
enum {
    GFX_VERTEX_COUNT = 4000,
    GFX_QUAD_COUNT = 1000,
    GFX_INDEX_COUNT = 6000,
};

struct EngineGfx {
    // --- modes and widescreen fitting ---
    bool wideScreenActive = false;
    bool desktopKnown = false;
    bool foundMode = false;
    double desktopAspect = 0;
    int desktopWidth = 0, desktopHeight = 0, desktopRefresh = 0;
    WideScreenData wsd;

    // --- the device ---
    GfxPresentParams* pp = nullptr; // the set in use
    GfxPresentParams ppWindowed;
    GfxPresentParams ppFullscreen;
    std::unique_ptr<GfxDevice> device;
    std::unique_ptr<GfxVertexBuffer> vertexBuffer;
    std::unique_ptr<GfxIndexBuffer> indexBuffer;
    GfxSurface* screenSurface = nullptr;
    GfxSurface* screenDepth = nullptr;
    std::vector<std::unique_ptr<EngineTarget>> targets; // newest first
    EngineTarget* curTarget = nullptr;                 // null: the screen
    HTARGET lastTargetId = 0;
    GfxMatrix view = MatrixIdentity();
    GfxMatrix proj = MatrixIdentity();
    // Set when a restore gave up waiting for the device; the next frame
    // that finds it ready tries again.
    bool restorePending = false;

    // --- the batch ---
    engineVertex* vertArray = nullptr; // null outside a scene
    int nPrim = 0;
    int curPrimType = ENGINEPRIM_QUADS;
    int curBlendMode = BLEND_DEFAULT;
    HTEXTURE curTexture = 0;
    bool vbUnlockedByGetDevice = false;
    int drawCalls = 0;          // in the frame being drawn
    int drawCallsLastFrame = 0; // in the frame presented last

    // --- textures (the video thread only looks them up, through the device) ---
    std::unordered_map<HTEXTURE, EngineTexture> textures;
    // The thread that made the device: the only one that may set the last error.
    std::thread::id mainThread;
};

#endif
