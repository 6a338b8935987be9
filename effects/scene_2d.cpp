/*
 * The game's scenes: loading through the engine and the cache, and drawing
 * straight on the graphics device.
 *
 * Drawing is the one place where the game talks to the device itself. It
 * takes the device with Engine::Gfx_GetDevice (which flushes the engine's
 * quad batch), saves every state it is about to change, draws each chosen
 * node as one indexed triangle list under its world matrix, puts the saved
 * states back and gives the device back with Engine::Gfx_RestoreRenderState
 * (stream, indices, vertex format and stage-0 texture). The engine keeps a
 * cache of the device states it set, so anything left changed here would
 * silently break its later drawing.
 */
#include "effects/scene.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "engine/engine.h"
#include "platform/gfx_device.h"
#include "platform/matrix.h"
#include "services/resources/resource_cache.h"
#include "services/resources/resource_loaders.h"

namespace {

const char kTextureFolder[] = "graph\\scene_tex\\";

// trunc(v * 255 + 0.5) kept within 0 .. 255 (NaN as 0): file opacities may
// hold anything.
uint32_t OpacityByte(double v)
{
    double b = v * 255.0 + 0.5;
    if (!(b > 0.0))
        return 0;
    if (b >= 255.0)
        return 255;
    return uint32_t(b);
}

} // namespace

// What Render changes: the view and world transforms, the colour and alpha
// operations and arguments of the two stages, and the render states for
// the destination blend, clipping and texture factor.
struct CScene2D::DeviceState {
    GfxMatrix view;
    GfxMatrix world;
    uint32_t colorOp0, colorOp1, colorArg1;
    uint32_t alphaOp0, alphaOp1, alphaArg1, alphaArg2;
    uint32_t destBlend;
    uint32_t clipping;
    uint32_t textureFactor;
};

CTexture* CScene2D::CViewerTextureManager::GetTexture(const char* name, int)
{
    if (!g_resourceCache || !name)
        return nullptr;
    std::string path = std::string(kTextureFolder) + name;
    return g_resourceCache->GetTexture(path.c_str(), true);
}

void CScene2D::CViewerTextureManager::ReleaseTexture(CTexture*)
{
    // The cache keeps the textures; CScene2D::ReleaseTextures gives them back.
}

CScene2D::CScene2D()
{
    textureManager = std::make_unique<CViewerTextureManager>();
}

CScene2D::~CScene2D()
{
    ReleaseTextures();
}

int CScene2D::Load(const char* name, int version, int modeArg)
{
    if (!name || !g_engine)
        return -1;
    uint32_t size = 0;
    void* data = g_engine->Resource_Load(name, &size);
    if (!data)
        return -1;
    const uint8_t* cursor = static_cast<const uint8_t*>(data);
    size_t remaining = size;
    int parsed = Parse(&cursor, &remaining, version);
    g_engine->Resource_Free(data);
    if (parsed != 0)
        return -1;

    if (version < 2) {
        mode = uint32_t(modeArg);
        if (modeArg == SCENE_MODE_ONE_PER_FRAME)
            frameCount = uint32_t(nodes.size());
    }

    GfxDevice* dev = nullptr;
    if (!g_engine->Gfx_GetDevice(&dev, nullptr))
        return -1;
    int result = dev ? CreateDeviceObjects(dev) : -1;
    g_engine->Gfx_RestoreRenderState();
    return result;
}

void CScene2D::ReleaseTextures()
{
    for (auto& m : materials) {
        if (m->texture && g_resourceCache)
            g_resourceCache->ReleaseTexture(m->texture);
        m->texture = nullptr;
    }
}

void CScene2D::SaveDeviceState(GfxDevice* dev, DeviceState* s)
{
    dev->GetTransform(GFXTS_VIEW, &s->view);
    dev->GetTransform(GFXTS_WORLD, &s->world);
    dev->GetTextureStageState(0, GFXTSS_COLOROP, &s->colorOp0);
    dev->GetTextureStageState(1, GFXTSS_COLOROP, &s->colorOp1);
    dev->GetTextureStageState(0, GFXTSS_COLORARG1, &s->colorArg1);
    dev->GetTextureStageState(0, GFXTSS_ALPHAOP, &s->alphaOp0);
    dev->GetTextureStageState(1, GFXTSS_ALPHAOP, &s->alphaOp1);
    dev->GetTextureStageState(0, GFXTSS_ALPHAARG1, &s->alphaArg1);
    dev->GetTextureStageState(0, GFXTSS_ALPHAARG2, &s->alphaArg2);
    dev->GetRenderState(GFXRS_DESTBLEND, &s->destBlend);
    // Clipping and the texture factor are put back too, so that no later
    // drawing of the engine runs with clipping off.
    dev->GetRenderState(GFXRS_CLIPPING, &s->clipping);
    dev->GetRenderState(GFXRS_TEXTUREFACTOR, &s->textureFactor);
}

void CScene2D::RestoreDeviceState(GfxDevice* dev, const DeviceState& s)
{
    dev->SetTransform(GFXTS_VIEW, s.view);
    dev->SetTransform(GFXTS_WORLD, s.world);
    dev->SetTextureStageState(0, GFXTSS_COLOROP, s.colorOp0);
    dev->SetTextureStageState(1, GFXTSS_COLOROP, s.colorOp1);
    dev->SetTextureStageState(0, GFXTSS_COLORARG1, s.colorArg1);
    dev->SetTextureStageState(0, GFXTSS_ALPHAOP, s.alphaOp0);
    dev->SetTextureStageState(1, GFXTSS_ALPHAOP, s.alphaOp1);
    dev->SetTextureStageState(0, GFXTSS_ALPHAARG1, s.alphaArg1);
    dev->SetTextureStageState(0, GFXTSS_ALPHAARG2, s.alphaArg2);
    dev->SetRenderState(GFXRS_DESTBLEND, s.destBlend);
    dev->SetRenderState(GFXRS_CLIPPING, s.clipping);
    dev->SetRenderState(GFXRS_TEXTUREFACTOR, s.textureFactor);
}

void CScene2D::Render(int frame, double alpha, double x, double y, double angle, bool mirror, double scale)
{
    currentFrame = frame;
    GfxDevice* dev = nullptr;
    if (!g_engine || !g_engine->Gfx_GetDevice(&dev, nullptr))
        return;
    if (dev) {
        DeviceState saved;
        SaveDeviceState(dev, &saved);
        dev->SetRenderState(GFXRS_CLIPPING, 0);
        dev->SetRenderState(GFXRS_DESTBLEND, GFXBLEND_INVSRCALPHA);
        // The texture alone gives the colour: the vertex colour does not tint.
        dev->SetTextureStageState(0, GFXTSS_COLOROP, GFXTOP_SELECTARG1);
        dev->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
        dev->SetTextureStageState(1, GFXTSS_COLOROP, GFXTOP_DISABLE);
        SetSceneTransform(dev, x, y, angle, mirror, scale);
        DrawNodes(dev, frame, alpha, 0);
        RestoreDeviceState(dev, saved);
    }
    g_engine->Gfx_RestoreRenderState();
}

void CScene2D::DrawNodes(GfxDevice* dev, int frame, double alpha, uint32_t rgb)
{
    currentFrame = frame;
    if (!dev)
        return;
    auto draw = [&](const CSceneNode* node) {
        if (!node || !node->mesh)
            return;
        const CSceneMaterial* m = node->mesh->material;
        SetAlphaState(dev, (m ? m->GetFrameValue() : 1.0) * alpha, rgb);
        node->Draw(dev);
    };

    switch (mode) {
    case SCENE_MODE_ALL:
        for (const auto& node : nodes)
            draw(node.get());
        break;
    case SCENE_MODE_ONE_PER_FRAME:
        // Frames without a node draw nothing.
        if (frame >= 0 && size_t(frame) < nodes.size())
            draw(nodes[size_t(frame)].get());
        break;
    case SCENE_MODE_GROUPS: {
        // Without frames there are no groups; a frame past the last one
        // would reach into the nodes of others.
        size_t f = frameCount;
        if (f == 0 || frame < 0 || size_t(frame) >= f)
            break;
        size_t group = nodes.size() / f;
        for (size_t k = 0; k < group; ++k) {
            size_t i = size_t(frame) + k * f;
            if (i < nodes.size())
                draw(nodes[i].get());
        }
        break;
    }
    default:
        break;
    }
}

void CScene2D::SetAlphaState(GfxDevice* dev, double v, uint32_t rgb)
{
    if (v == 1.0) {
        dev->SetTextureStageState(0, GFXTSS_ALPHAOP, GFXTOP_SELECTARG1);
        dev->SetTextureStageState(0, GFXTSS_ALPHAARG1, GFXTA_TEXTURE);
        dev->SetTextureStageState(1, GFXTSS_ALPHAOP, GFXTOP_DISABLE);
        return;
    }
    dev->SetTextureStageState(0, GFXTSS_ALPHAOP, GFXTOP_MODULATE);
    dev->SetTextureStageState(0, GFXTSS_ALPHAARG1, GFXTA_TEXTURE);
    dev->SetTextureStageState(0, GFXTSS_ALPHAARG2, GFXTA_TFACTOR);
    dev->SetTextureStageState(1, GFXTSS_ALPHAOP, GFXTOP_DISABLE);
    dev->SetRenderState(GFXRS_TEXTUREFACTOR, OpacityByte(v) << 24 | (rgb & 0xFFFFFFu));
}

void SetSceneTransform(GfxDevice* dev, double x, double y, double angle, bool mirror, double scale)
{
    if (!dev)
        return;
    // The scene's X-Z plane on the screen, Z pointing up, Y dropped.
    GfxMatrix base {};
    base.m[0][0] = 1.0f;
    base.m[2][1] = -1.0f;
    base.m[3][3] = 1.0f;
    base.m[3][0] = float(x);
    base.m[3][1] = float(y);

    bool scaled = mirror || scale != 1.0;
    GfxMatrix s = MatrixScaling(float(mirror ? -scale : scale), float(scale), float(scale));
    GfxMatrix view;
    if (angle == 0.0)
        view = scaled ? MatrixMultiply(s, base) : base;
    else if (!scaled)
        view = MatrixMultiply(MatrixRotationY(float(-angle)), base);
    else
        // The turn goes the other way once scaled or mirrored; the game's
        // scenes are placed with this.
        view = MatrixMultiply(MatrixMultiply(MatrixRotationY(float(angle)), s), base);
    dev->SetTransform(GFXTS_VIEW, view);
}

void Scene_InstallResourceLoaders()
{
    CResourceLoaders& L = g_resourceLoaders;
    L.newScene = [] { return new CScene2D; };
    L.deleteScene = [](CScene2D* s) { delete s; };
    L.loadScene = [](CScene2D* s, const char* name, int version, int mode) {
        return s ? s->Load(name, version, mode) : -1;
    };
    L.sceneFrameCount = [](const CScene2D* s) {
        return s ? int(std::min<uint32_t>(s->frameCount, INT_MAX)) : 0;
    };
    L.releaseSceneTextures = [](CScene2D* s) {
        if (s)
            s->ReleaseTextures();
    };
    L.renderScene = [](CScene2D* s, int frame, double alpha, double x, double y, double angle, bool mirror,
                       double scale) {
        if (s)
            s->Render(frame, alpha, x, y, angle, mirror, scale);
    };
}
