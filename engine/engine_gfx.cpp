/*
 * Graphics: the device, display modes, widescreen fitting, the projection,
 * scenes, device loss and reset, screenshots.
 *
 * The game draws a virtual screen of 1366 by 768 units. In a window the back
 * buffer has exactly that size. In full screen with widescreen fitting the
 * back buffer takes a mode of the display (the desktop's own when it is
 * listed, else the closest in shape), and the projection shrinks and centres
 * the virtual screen on it; WideScreenData.translateX and translateY are the
 * borders left at the sides or at the top and bottom, in virtual units, and
 * the cursor code fills them.
 *
 * A device can be lost (the display was taken away) and then ask to be
 * reset. A frame that finds it lost draws nothing; one that finds it
 * waiting for a reset asks the settings for a video-mode change, which
 * resets the device at the end of the next frame callback (ResetDevice).
 * Everything a reset takes away (the shared buffers, render targets) is
 * made again by InitLost.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/engine_hooks.h"
#include "engine/engine_local.h"
#include "engine/gfx_local.h"
#include "platform/clock.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace {

// Set when a device could not be made on the desktop's exact mode; the
// next search passes that mode over. Cleared at every device set-up.
bool s_skipExactDesktopMode = false;

// The restore waits this long per reset for the device to come back, and
// gives up after this many resets; a later frame tries again.
constexpr int kRestorePollsPerReset = 20;
constexpr int kRestoreResets = 3;
constexpr uint32_t kRestorePollMs = 25;

int FormatRank(int format)
{
    switch (format) {
    case GFXFMT_A8R8G8B8: return 5;
    case GFXFMT_X8R8G8B8: return 4;
    case GFXFMT_A1R5G5B5: return 3;
    case GFXFMT_X1R5G5B5: return 2;
    case GFXFMT_R5G6B5: return 1;
    default: return 0;
    }
}

const char* FormatName(int format)
{
    static const char* names[] = { "UNKNOWN", "R5G6B5", "X1R5G5B5", "A1R5G5B5", "X8R8G8B8", "A8R8G8B8" };
    return names[FormatRank(format)];
}

// The display's modes; modes of no size (the offscreen driver lists one)
// are left out, since no screen can show them.
std::vector<DisplayMode> ListedModes()
{
    std::vector<DisplayMode> modes;
    for (const DisplayMode& m : g_platform->windows->GetDisplayModes())
        if (m.width > 0 && m.height > 0)
            modes.push_back(m);
    return modes;
}

// The borders that centre a w by h virtual screen on a mode, in virtual units.
void CentreOn(WideScreenData* wsd, int w, int h)
{
    double ky = double(h) / double(wsd->height);
    double kx = double(w) / double(wsd->width);
    if (ky > kx) {
        wsd->translateY = 0;
        wsd->translateX = int((wsd->width - w / ky) * 0.5 * ky);
    } else {
        wsd->translateX = 0;
        wsd->translateY = int((wsd->height - h / kx) * 0.5 * kx);
    }
}

} // namespace

void Engine_Impl::GfxConstruct()
{
    gfx = std::make_unique<EngineGfx>();
}

void Engine_Impl::GfxDestruct()
{
    gfx.reset();
}

bool Engine_Impl::GfxDeviceExists() const
{
    return gfx->device != nullptr;
}

bool Engine_Impl::GfxSceneActive() const
{
    return gfx->vertArray != nullptr;
}

void Engine_Impl::GfxMouseArea(int* w, int* h) const
{
    if (gfx->wideScreenActive) {
        *w = gfx->wsd.width;
        *h = gfx->wsd.height;
    } else {
        *w = screenWidth;
        *h = screenHeight;
    }
}

int Engine_Impl::GfxDrawCallsLastFrame() const
{
    return gfx->drawCallsLastFrame;
}

int Engine_Impl::GfxRefreshRate() const
{
    const EngineGfx& g = *gfx;
    // A full-screen mode of its own has the desktop's rate or its default.
    return g.desktopKnown ? g.desktopRefresh : 0;
}

// ---------------------------------------------------------------------------
// Display modes and widescreen fitting

void Engine_Impl::ModeSearch(int w, int h)
{
    EngineGfx& g = *gfx;
    g.wsd.width = w;
    g.wsd.height = h;
    g.foundMode = false;
    std::vector<DisplayMode> modes = ListedModes();
    if (modes.empty())
        return;

    if (!s_skipExactDesktopMode) {
        for (const DisplayMode& m : modes) {
            if (m.width == g.desktopWidth && m.height == g.desktopHeight && m.refreshRate == g.desktopRefresh) {
                g.wsd.width = m.width;
                g.wsd.height = m.height;
                g.foundMode = true;
                System_Log("ky=%lf kx=%lf", double(h) / m.height, double(w) / m.width);
                CentreOn(&g.wsd, w, h);
                return;
            }
        }
    }

    // A mode at least as high as the virtual screen and close to the
    // desktop's shape.
    const DisplayMode* best = nullptr;
    double bestDiff = 10.0;
    int bestDh = 0;
    for (int pass = 1; pass <= 2; ++pass) {
        bool taken = false;
        bool first = true;
        for (const DisplayMode& m : modes) {
            if (m.height < h)
                continue;
            double diff = std::fabs(double(m.width) / double(m.height) - g.desktopAspect);
            int dh = m.height - h;
            bool take = first || (dh == 0 && diff < bestDiff) || (pass == 2 && dh < bestDh && diff < 0.1);
            first = false;
            if (take) {
                best = &m;
                bestDiff = diff;
                bestDh = dh;
                taken = true;
            }
        }
        if (pass == 1 && taken && bestDiff < 0.12)
            break;
        if (pass == 2 && taken)
            break;
    }
    if (!best) {
        // No mode is high enough: the tallest (the later one of equal height).
        for (const DisplayMode& m : modes)
            if (!best || m.height >= best->height)
                best = &m;
    }
    g.wsd.width = best->width;
    g.wsd.height = best->height;
    g.foundMode = true;
    // Centred as on the desktop's own mode, so no edge of the picture is
    // cut off on a mode of another shape.
    CentreOn(&g.wsd, w, h);
    System_Log("Use mode: %d x %d", best->width, best->height);
}

bool Engine_Impl::Gfx_CheckWideScreenMode(int width, int height)
{
    EngineGfx& g = *gfx;
    if (!g.desktopKnown)
        return false;
    WideScreenData saved = g.wsd;
    bool savedFound = g.foundMode;
    ModeSearch(width, height);
    bool result = g.foundMode;
    g.wsd = saved;
    g.foundMode = savedFound;
    return result;
}

int Engine_Impl::Gfx_GetWideScreenBorder()
{
    const EngineGfx& g = *gfx;
    if (!g.wideScreenActive)
        return 0;
    if (g.wsd.translateX > 0)
        return g.wsd.translateX + 5;
    return -5 - g.wsd.translateY;
}

void Engine_Impl::Gfx_ScalePointToScreen(float* x, float* y)
{
    const EngineGfx& g = *gfx;
    if (!g.wideScreenActive || !x || !y || g.wsd.width <= 0 || g.wsd.height <= 0)
        return;
    double ky = double(screenHeight) / double(g.wsd.height);
    double kx = double(screenWidth) / double(g.wsd.width);
    double k = ky > kx ? ky : kx;
    *x = float(*x * k - g.wsd.translateX);
    *y = float(*y * k - g.wsd.translateY);
}

void GetScreenScale(double* sx, double* sy)
{
    Engine_Impl* e = Engine_Impl::Instance();
    int w = e ? e->screenWidth : 1366;
    int h = e ? e->screenHeight : 768;
    if (sx)
        *sx = w == 1366 ? 1.0 : double(w) / 1366.0;
    if (sy)
        *sy = h == 768 ? 1.0 : double(h) / 768.0;
}

void ScalePointToScreen(float* x, float* y)
{
    if (g_engine)
        g_engine->Gfx_ScalePointToScreen(x, y);
}

void Engine_Impl::SetProjectionMatrix(int width, int height, bool wide)
{
    const EngineGfx& g = *gfx;
    GfxMatrix p = MatrixScaling(1.0f, -1.0f, 1.0f);
    if (wide) {
        p = MatrixMultiply(p, MatrixTranslation(float(g.wsd.translateX), float(-g.wsd.translateY), 0.0f));
        System_Log("WideScreenData.translateX=%d, WideScreenData.translateY=%d", g.wsd.translateX, g.wsd.translateY);
        float ky = float(screenHeight) / float(g.wsd.height);
        float kx = float(screenWidth) / float(g.wsd.width);
        if (ky <= kx) {
            p = MatrixMultiply(p, MatrixScaling(1.0f, float(g.wsd.width) / (float(screenWidth) / ky), 1.0f));
        } else {
            float s = float(g.wsd.height) / (float(screenHeight) / kx);
            p = MatrixMultiply(p, MatrixScaling(s, 1.0f, s));
        }
    }
    p = MatrixMultiply(p, MatrixTranslation(-0.5f, float(height) + 0.5f, 0.0f));
    p = MatrixMultiply(p, MatrixOrthoOffCenterLH(0.0f, wide ? 1366.0f : float(width), 0.0f,
        wide ? 768.0f : float(height), 0.0f, 1.0f));
    gfx->proj = p;
}

// ---------------------------------------------------------------------------
// The device set-up

namespace {

// The windowed rectangle: the client area plus the frame, centred on the
// primary screen (a child window fills its parent from the corner).
void PlaceWindowed(Engine_Impl& e)
{
    if (e.parentWindow) {
        e.windowedPlacement = WindowPlacement { WindowStyle::Child, 0, 0, e.screenWidth, e.screenHeight, false };
        return;
    }
    int scrW, scrH, borderW, borderH, captionH;
    g_platform->windows->GetScreenSize(&scrW, &scrH);
    g_platform->windows->GetFrameMetrics(&borderW, &borderH, &captionH);
    WindowPlacement& p = e.windowedPlacement;
    p.style = WindowStyle::Windowed;
    p.width = e.screenWidth + borderW * 2;
    p.height = e.screenHeight + borderH * 2 + captionH;
    p.x = (scrW - p.width) / 2;
    p.y = (scrH - p.height) / 2;
    p.topmost = false;
}

// The windowed and full-screen presentation, the full-screen format and
// the set in use. False when full screen is asked for and the display has
// no mode of the back buffer's size.
bool FillPresentParams(Engine_Impl& e, int desktopFormat)
{
    EngineGfx& g = *e.gfx;
    const bool vsync = e.fpsLimit == ENGINE_FPS_VSYNC;

    GfxPresentParams& w = g.ppWindowed;
    w = GfxPresentParams();
    w.backBufferWidth = e.screenWidth;
    w.backBufferHeight = e.screenHeight;
    w.backBufferFormat = desktopFormat;
    w.backBufferCount = 1;
    w.swapEffect = vsync ? GFXSWAPEFFECT_COPY_VSYNC : GFXSWAPEFFECT_COPY;
    w.window = e.window.get();
    w.windowed = true;
    w.enableAutoDepthStencil = e.zBuffer;
    w.autoDepthStencilFormat = GFXFMT_D16;

    const int bbW = g.wideScreenActive ? g.wsd.width : e.screenWidth;
    const int bbH = g.wideScreenActive ? g.wsd.height : e.screenHeight;
    int format = GFXFMT_UNKNOWN;
    for (const DisplayMode& m : ListedModes()) {
        if (m.width != bbW || m.height != bbH)
            continue;
        int rank = FormatRank(m.format);
        if (e.screenBPP == 16 && rank > 3)
            continue;
        if (rank > FormatRank(format))
            format = m.format;
    }
    bool ok = true;
    if (format == GFXFMT_UNKNOWN) {
        e.ReportError("Can't find appropriate full screen video mode");
        ok = e.windowed;
    }

    GfxPresentParams& f = g.ppFullscreen;
    f = GfxPresentParams();
    f.backBufferWidth = bbW;
    f.backBufferHeight = bbH;
    f.backBufferFormat = format;
    f.backBufferCount = 1;
    f.swapEffect = GFXSWAPEFFECT_FLIP;
    f.window = e.window.get();
    f.windowed = false;
    f.enableAutoDepthStencil = e.zBuffer;
    f.autoDepthStencilFormat = GFXFMT_D16;
    f.fullScreenRefreshRate = 0;
    f.presentationInterval = vsync ? GFXPRESENT_INTERVAL_ONE : GFXPRESENT_INTERVAL_IMMEDIATE;

    g.pp = e.windowed ? &g.ppWindowed : &g.ppFullscreen;
    int used = g.pp->backBufferFormat;
    e.screenBPP = (used == GFXFMT_A8R8G8B8 || used == GFXFMT_X8R8G8B8) ? 32 : 16;
    return ok;
}

// Reads the desktop mode into the engine; false (with the error) when it
// cannot be read or its format is unknown. *format gets the format.
bool ReadDesktopMode(Engine_Impl& e, int* format)
{
    EngineGfx& g = *e.gfx;
    DisplayMode dm;
    bool read = g_platform->windows->GetDesktopMode(&dm);
    if (read && dm.width > 0 && dm.height > 0) {
        g.desktopWidth = dm.width;
        g.desktopHeight = dm.height;
        g.desktopRefresh = dm.refreshRate;
        g.desktopAspect = double(dm.width) / double(dm.height);
        g.desktopKnown = true;
        e.System_Log("Mode.Width %d Mode.Height %d", dm.width, dm.height);
    }
    *format = read ? dm.format : GFXFMT_UNKNOWN;
    if (!read || dm.format == GFXFMT_UNKNOWN) {
        e.ReportError("Can't determine desktop video mode");
        return false;
    }
    return true;
}

} // namespace

void Engine_Impl::AdjustWindow()
{
    if (!window)
        return;
    if (windowed) {
        windowedPlacement.topmost = false;
        window->SetPlacement(windowedPlacement);
    } else {
        fullscreenPlacement.style = WindowStyle::Fullscreen;
        fullscreenPlacement.topmost = true;
        window->SetPlacement(fullscreenPlacement);
    }
}

bool Engine_Impl::GfxInit()
{
    EngineGfx& g = *gfx;
    System_Log("_GfxInit()");
    if (g.device)
        ReleaseGraphics();
    GfxSystem* sys = g_platform->gfx.get();
    if (!sys) {
        ReportError("Can't create D3D interface");
        return false;
    }
    GfxAdapterIdentifier id;
    sys->GetAdapterIdentifier(&id);
    System_Log("D3D Driver: %s", id.driver);
    System_Log("Description: %s", id.description);
    System_Log("Version: %d.%d.%d.%d", id.product, id.version, id.subVersion, id.build);

    g.mainThread = std::this_thread::get_id();
    g.desktopKnown = false;
    s_skipExactDesktopMode = false;
    for (;;) {
        int desktopFormat = GFXFMT_UNKNOWN;
        g.foundMode = false;
        bool desktopRead = ReadDesktopMode(*this, &desktopFormat);
        if (g.desktopKnown)
            ModeSearch(screenWidth, screenHeight);
        g.wideScreenActive = wideScreen && !windowed && g.foundMode && g.desktopKnown;
        if (!desktopRead && windowed)
            return false;
        if (!FillPresentParams(*this, desktopFormat))
            return false;

        if (!windowed) {
            fullscreenPlacement = WindowPlacement { WindowStyle::Fullscreen, 0, 0, g.desktopWidth, g.desktopHeight, true };
            AdjustWindow();
            fullscreenPlacement.width = g.pp->backBufferWidth;
            fullscreenPlacement.height = g.pp->backBufferHeight;
        }

        int32_t result = GFX_OK;
        g.device = sys->CreateDevice(*g.pp, &result);
        if (g.device)
            break;
        ReportError("Can't create D3D device");
        if (s_skipExactDesktopMode)
            return false;
        s_skipExactDesktopMode = true;
    }

    AdjustWindow();
    uint32_t mem = g.device->GetAvailableTextureMem();
    System_Log("Device memory: %u %lf Mb\n", mem, double(mem) / 1048576.0);
    System_Log("Mode: %d x %d x %s\n", screenWidth, screenHeight, FormatName(g.pp->backBufferFormat));

    g.textures.clear();
    g.vertArray = nullptr;
    SetProjectionMatrix(screenWidth, screenHeight, g.wideScreenActive);
    g.view = MatrixIdentity();
    if (!InitLost()) {
        ReleaseGraphics();
        return false;
    }
    Gfx_Clear(0);
    return true;
}

bool Engine_Impl::ResetDevice()
{
    EngineGfx& g = *gfx;
    System_Log("engine::ResetDevice");
    if (!CanWorkInWindowedMode)
        windowed = false;
    int desktopFormat = GFXFMT_UNKNOWN;
    if (!ReadDesktopMode(*this, &desktopFormat) && windowed)
        return false;

    g.foundMode = false;
    if (g.desktopKnown)
        ModeSearch(screenWidth, screenHeight);
    g.wideScreenActive = wideScreen && !windowed && g.foundMode && g.desktopKnown;
    if (!FillPresentParams(*this, desktopFormat))
        return false;

    PlaceWindowed(*this);
    fullscreenPlacement = WindowPlacement { WindowStyle::Fullscreen, 0, 0, g.ppFullscreen.backBufferWidth,
        g.ppFullscreen.backBufferHeight, true };
    AdjustWindow();
    SetProjectionMatrix(screenWidth, screenHeight, g.wideScreenActive);
    const bool restored = RestoreGraphics();
    if (windowed) {
        PlaceWindowed(*this);
        AdjustWindow();
    }
    if (restored)
        return true;
    // A device that is away again is left for a later frame, as any lost
    // device is. One that is here but refused the new presentation (a mode
    // the display cannot set, a back buffer larger than it can make) has
    // failed, and the caller falls back to what it can have.
    if (g.device && g.device->TestCooperativeLevel() == GFX_ERR_DEVICELOST)
        return true;
    ReportError("Can't reset D3D device");
    return false;
}

bool Engine_Impl::InitLost()
{
    EngineGfx& g = *gfx;
    GfxDevice* dev = g.device.get();
    if (!dev)
        return false;

    g.screenSurface = dev->GetBackBuffer();
    g.screenDepth = dev->GetDepthStencilSurface();
    g.curTarget = nullptr;

    for (auto& t : g.targets) {
        t->texture = dev->CreateTexture(t->width, t->height, 1, GFXUSAGE_RENDERTARGET, GFXFMT_A8R8G8B8,
            GFXPOOL_DEFAULT);
        if (t->wantDepth)
            t->depth = dev->CreateDepthStencilSurface(t->width, t->height, GFXFMT_D16);
    }

    g.vertexBuffer = dev->CreateVertexBuffer(GFX_VERTEX_COUNT * sizeof(engineVertex), GFXUSAGE_WRITEONLY,
        GFXFVF_ENGINE, GFXPOOL_DEFAULT);
    if (!g.vertexBuffer) {
        ReportError("Can't create D3D vertex buffer");
        return false;
    }
    dev->SetVertexFormat(GFXFVF_ENGINE);
    dev->SetStreamSource(0, g.vertexBuffer.get(), sizeof(engineVertex));

    g.indexBuffer = dev->CreateIndexBuffer(GFX_INDEX_COUNT * sizeof(uint16_t), GFXUSAGE_WRITEONLY, GFXFMT_INDEX16,
        GFXPOOL_DEFAULT);
    if (!g.indexBuffer) {
        ReportError("Can't create D3D index buffer");
        return false;
    }
    void* p = nullptr;
    if (GfxFailed(g.indexBuffer->Lock(0, 0, &p, 0))) {
        ReportError("Can't lock D3D index buffer");
        return false;
    }
    uint16_t* idx = static_cast<uint16_t*>(p);
    for (int k = 0, n = 0; k < GFX_QUAD_COUNT; ++k, n += 4) {
        *idx++ = uint16_t(n);
        *idx++ = uint16_t(n + 1);
        *idx++ = uint16_t(n + 2);
        *idx++ = uint16_t(n + 2);
        *idx++ = uint16_t(n + 3);
        *idx++ = uint16_t(n);
    }
    g.indexBuffer->Unlock();
    dev->SetIndices(g.indexBuffer.get(), 0);

    dev->SetRenderState(GFXRS_CULLMODE, GFXCULL_NONE);
    dev->SetRenderState(GFXRS_LIGHTING, 0);
    dev->SetRenderState(GFXRS_ALPHABLENDENABLE, 1);
    dev->SetRenderState(GFXRS_SRCBLEND, GFXBLEND_SRCALPHA);
    dev->SetRenderState(GFXRS_DESTBLEND, GFXBLEND_INVSRCALPHA);
    dev->SetRenderState(GFXRS_ALPHATESTENABLE, 1);
    dev->SetRenderState(GFXRS_ALPHAREF, 1);
    dev->SetRenderState(GFXRS_ALPHAFUNC, GFXCMP_GREATEREQUAL);
    // The batch starts in BLEND_DEFAULT, which writes no depth; the device
    // is told so, so that its state and the batch's record agree.
    dev->SetRenderState(GFXRS_ZWRITEENABLE, 0);
    dev->SetTextureStageState(0, GFXTSS_COLOROP, GFXTOP_MODULATE);
    dev->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
    dev->SetTextureStageState(0, GFXTSS_COLORARG2, GFXTA_DIFFUSE);
    dev->SetTextureStageState(0, GFXTSS_ALPHAOP, GFXTOP_MODULATE);
    dev->SetTextureStageState(0, GFXTSS_ALPHAARG1, GFXTA_TEXTURE);
    dev->SetTextureStageState(0, GFXTSS_ALPHAARG2, GFXTA_DIFFUSE);
    dev->SetTextureStageState(0, GFXTSS_MIPFILTER, GFXTEXF_POINT);
    dev->SetRenderState(GFXRS_ZENABLE, (g.curTarget ? g.curTarget->depth != nullptr : zBuffer) && zTest ? 1 : 0);

    GfxApplyTextureFilter();
    for (int s = 0; s < 2; ++s) {
        dev->SetTextureStageState(s, GFXTSS_ADDRESSU, GFXTADDRESS_CLAMP);
        dev->SetTextureStageState(s, GFXTSS_ADDRESSV, GFXTADDRESS_CLAMP);
    }

    g.nPrim = 0;
    g.curPrimType = ENGINEPRIM_QUADS;
    g.curBlendMode = BLEND_DEFAULT;
    g.curTexture = 0;
    dev->SetTransform(GFXTS_VIEW, g.view);
    dev->SetTransform(GFXTS_PROJECTION, g.proj);
    g.restorePending = false;
    return true;
}

void Engine_Impl::GfxApplyTextureFilter()
{
    EngineGfx& g = *gfx;
    GfxDevice* dev = g.device.get();
    if (!dev)
        return;
    if (g.vertArray)
        RenderBatch(false);
    uint32_t filter = GFXTEXF_LINEAR;
    uint32_t anisotropy = 1;
    if (!textureFilter) {
        GfxCaps caps;
        dev->GetCaps(&caps);
        if (caps.maxAnisotropy >= 4)
            anisotropy = 4;
        else if (caps.maxAnisotropy >= 2)
            anisotropy = 2;
        if (anisotropy > 1)
            filter = GFXTEXF_ANISOTROPIC;
    }
    for (int s = 0; s < 2; ++s) {
        dev->SetTextureStageState(s, GFXTSS_MAGFILTER, filter);
        dev->SetTextureStageState(s, GFXTSS_MINFILTER, filter);
        if (anisotropy > 1)
            dev->SetTextureStageState(s, GFXTSS_MAXANISOTROPY, anisotropy);
    }
}

void Engine_Impl::GfxApplyPresentation(int newFps)
{
    EngineGfx& g = *gfx;
    const bool vsync = newFps == ENGINE_FPS_VSYNC;
    g.ppWindowed.swapEffect = vsync ? GFXSWAPEFFECT_COPY_VSYNC : GFXSWAPEFFECT_COPY;
    g.ppFullscreen.presentationInterval = vsync ? GFXPRESENT_INTERVAL_ONE : GFXPRESENT_INTERVAL_IMMEDIATE;
    RestoreGraphics();
}

bool Engine_Impl::RestoreGraphics()
{
    EngineGfx& g = *gfx;
    GfxDevice* dev = g.device.get();
    if (!dev || !g.pp || dev->TestCooperativeLevel() == GFX_ERR_DEVICELOST)
        return false;

    // Everything in the default pool goes before the reset.
    if (g.vertArray) {
        g.vertexBuffer->Unlock();
        g.vertArray = nullptr;
    }
    g.nPrim = 0;
    g.screenSurface = nullptr;
    g.screenDepth = nullptr;
    for (auto& t : g.targets) {
        t->texture.reset();
        t->depth.reset();
    }
    if (g.indexBuffer) {
        dev->SetIndices(nullptr, 0);
        g.indexBuffer.reset();
    }
    if (g.vertexBuffer) {
        dev->SetStreamSource(0, nullptr, 0);
        g.vertexBuffer.reset();
    }

    // The wait for the device is bounded: a device that stays away is left
    // for a later frame instead of holding the game here. A reset the
    // device refuses outright is not waited for: polling does not make it
    // take the parameters, so it is only tried again after a short pause.
    bool ready = false;
    for (int reset = 0; reset < kRestoreResets && !ready; ++reset) {
        const int32_t r = dev->Reset(*g.pp);
        if (GfxFailed(r) && r != GFX_ERR_DEVICELOST) {
            g_platform->clock->Sleep(kRestorePollMs);
            continue;
        }
        for (int poll = 0; poll <= kRestorePollsPerReset; ++poll) {
            int32_t r = dev->TestCooperativeLevel();
            if (r != GFX_ERR_DEVICELOST && r != GFX_ERR_DEVICENOTRESET) {
                ready = true;
                break;
            }
            g_platform->clock->Sleep(kRestorePollMs);
        }
    }
    if (!ready) {
        g.restorePending = true;
        return false;
    }

    if (!InitLost()) {
        g.restorePending = true;
        return false;
    }
    if (gfxRestoreFunc)
        return gfxRestoreFunc();
    return true;
}

void Engine_Impl::ReleaseGraphics()
{
    EngineGfx& g = *gfx;
    for (auto& entry : g.textures)
        entry.second.texture.reset();
    g.textures.clear();
    g.screenSurface = nullptr;
    g.screenDepth = nullptr;
    g.targets.clear();
    g.curTarget = nullptr;
    if (g.indexBuffer) {
        if (g.device)
            g.device->SetIndices(nullptr, 0);
        g.indexBuffer.reset();
    }
    if (g.vertexBuffer) {
        if (g.vertArray)
            g.vertexBuffer->Unlock();
        if (g.device)
            g.device->SetStreamSource(0, nullptr, 0);
        g.vertexBuffer.reset();
    }
    g.vertArray = nullptr;
    g.nPrim = 0;
    g.curTexture = 0;
    g.device.reset();
}

void Engine_Impl::OnResize(int width, int height)
{
    EngineGfx& g = *gfx;
    if (!parentWindow)
        return;
    g.ppWindowed.backBufferWidth = width;
    g.ppWindowed.backBufferHeight = height;
    screenWidth = width;
    screenHeight = height;
    SetProjectionMatrix(screenWidth, screenHeight, g.wideScreenActive);
    RestoreGraphics();
}

// ---------------------------------------------------------------------------
// Scenes

bool Engine_Impl::Gfx_BeginScene(HTARGET target)
{
    EngineGfx& g = *gfx;
    GfxDevice* dev = g.device.get();
    if (!dev)
        return false;
    int32_t coop = dev->TestCooperativeLevel();
    if (coop == GFX_ERR_DEVICELOST)
        return false;
    if (coop == GFX_ERR_DEVICENOTRESET) {
        if (g_engineHooks.setVideoMode)
            g_engineHooks.setVideoMode(1366, 768, !windowed, true);
        return false;
    }
    if (g.vertArray) {
        ReportError("Gfx_BeginScene: Scene is already being rendered");
        return false;
    }
    // A restore that gave up, or resources that could not be made: the
    // device is ready now, so try again.
    if ((g.restorePending || !g.vertexBuffer) && !RestoreGraphics())
        return false;

    EngineTarget* t = nullptr;
    if (target) {
        for (auto& rec : g.targets)
            if (rec->id == target)
                t = rec.get();
        if (!t) {
            ReportError("Gfx_BeginScene: Can't set render target");
            return false;
        }
    }
    if (t != g.curTarget) {
        GfxSurface* surface = t ? (t->texture ? t->texture->Surface() : nullptr) : g.screenSurface;
        GfxSurface* depth = t ? t->depth.get() : g.screenDepth;
        if (!surface || GfxFailed(dev->SetRenderTarget(surface, depth))) {
            ReportError("Gfx_BeginScene: Can't set render target");
            return false;
        }
        if (!t) {
            dev->SetRenderState(GFXRS_ZENABLE, zBuffer && zTest ? 1 : 0);
            SetProjectionMatrix(screenWidth, screenHeight, g.wideScreenActive);
        } else {
            dev->SetRenderState(GFXRS_ZENABLE, t->depth && zTest ? 1 : 0);
            SetProjectionMatrix(t->width, t->height, false);
        }
        dev->SetTransform(GFXTS_PROJECTION, g.proj);
        g.view = MatrixIdentity();
        dev->SetTransform(GFXTS_VIEW, g.view);
        g.curTarget = t;
    }

    dev->BeginScene();
    void* p = nullptr;
    if (GfxFailed(g.vertexBuffer->Lock(0, 0, &p, 0))) {
        dev->EndScene();
        return false;
    }
    g.vertArray = static_cast<engineVertex*>(p);
    return true;
}

void Engine_Impl::Gfx_EndScene()
{
    EngineGfx& g = *gfx;
    GfxDevice* dev = g.device.get();
    if (!dev || !g.vertArray)
        return;
    RenderBatch(true);
    dev->EndScene();
    if (!g.curTarget) {
        dev->Present();
        g.drawCallsLastFrame = g.drawCalls;
        g.drawCalls = 0;
    }
}

void Engine_Impl::Gfx_Clear(uint32_t color)
{
    EngineGfx& g = *gfx;
    GfxDevice* dev = g.device.get();
    if (!dev)
        return;
    // Primitives queued before the clear are drawn before it.
    if (g.vertArray && g.nPrim)
        RenderBatch(false);
    uint32_t flags = GFXCLEAR_TARGET;
    bool hasDepth = g.curTarget ? g.curTarget->depth != nullptr : zBuffer;
    if (hasDepth && zTest)
        flags |= GFXCLEAR_ZBUFFER;
    dev->Clear(flags, color, 1.0f, 0);
}

// ---------------------------------------------------------------------------
// Screenshots

bool Engine_Impl::System_Snapshot(const char* filename)
{
    EngineGfx& g = *gfx;
    if (!g.device)
        return false;
    std::string path;
    if (filename) {
        // A path that does not fit gives no name at all.
        const char* full = Resource_MakePath(filename);
        if (!full) {
            ReportError("System_Snapshot: path too long");
            return false;
        }
        path = full;
    } else {
        // The first number without a file, so an older shot is never
        // overwritten when one in the middle was deleted.
        char name[32];
        for (int n = 0; n < 1000; ++n) {
            std::snprintf(name, sizeof(name), "shot%03d.bmp", n);
            const char* candidate = Resource_MakePath(name);
            if (!candidate)
                return false;
            if (!g_platform->files->Exists(candidate)) {
                path = candidate;
                break;
            }
        }
        if (path.empty())
            return false;
    }
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!g.device->ReadBackBuffer(&pixels, &w, &h))
        return false;
    std::vector<uint8_t> bmp = Image_EncodeBmp(pixels.data(), w, h);
    return !bmp.empty() && g_platform->files->WriteFileAtomic(path, bmp.data(), bmp.size());
}
