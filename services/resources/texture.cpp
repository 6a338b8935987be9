/*
 * Drawable pictures and scene players.
 *
 * Every picture is one engine quad: white with the alpha byte in the vertex
 * colour, z 0, corners top-left, top-right, bottom-right, bottom-left, blend
 * mode 0 (additive) or BLEND_ALPHABLEND. An unturned picture without a hot
 * spot is cut horizontally to the virtual screen so that the side margins
 * of a wide display never show it; turned pictures are not cut.
 */
#include "services/resources/texture.h"

#include <algorithm>
#include <cmath>

#include "services/resources/matrix3.h"
#include "services/resources/resource_loaders.h"

namespace {

const double kScreenWidth = 1366.0;

int BlendFor(bool additive) { return additive ? 0 : BLEND_ALPHABLEND; }

void SetVertex(engineVertex& v, double x, double y, uint32_t col, float tx, float ty)
{
    v.x = static_cast<float>(x);
    v.y = static_cast<float>(y);
    v.z = 0.0f;
    v.col = col;
    v.tx = tx;
    v.ty = ty;
}

} // namespace

uint32_t AlphaToByte(double alpha)
{
    // Clamped first: an alpha above 1 would otherwise spill into the colour bits.
    if (!(alpha > 0.0))
        return 0;
    if (alpha > 1.0)
        alpha = 1.0;
    return static_cast<uint32_t>(static_cast<int>(alpha * 255.0 + 0.5));
}

CTexture::CTexture(HTEXTURE handle) : texture(handle)
{
    if (!g_engine || !handle)
        return;
    int imageW = g_engine->Texture_GetWidth(handle, true);
    int imageH = g_engine->Texture_GetHeight(handle, true);
    int texW = g_engine->Texture_GetWidth(handle, false);
    int texH = g_engine->Texture_GetHeight(handle, false);
    width = imageW;
    height = imageH;
    tx1 = texW > 0 ? static_cast<float>(imageW) / static_cast<float>(texW) : 1.0f;
    ty1 = texH > 0 ? static_cast<float>(imageH) / static_cast<float>(texH) : 1.0f;
}

CTexture::CTexture(HTEXTURE atlas, int rx, int ry, int w, int h, int atlasW, int atlasH)
    : region(true), x(rx), y(ry), width(w), height(h), texture(atlas)
{
    if (atlasW > 0 && atlasH > 0) {
        tx0 = static_cast<float>(rx) / static_cast<float>(atlasW);
        ty0 = static_cast<float>(ry) / static_cast<float>(atlasH);
        tx1 = static_cast<float>(rx + w) / static_cast<float>(atlasW);
        ty1 = static_cast<float>(ry + h) / static_cast<float>(atlasH);
    }
}

void CTexture::Render(double px, double py, double alpha, double scale, double angle, bool additive) const
{
    uint32_t a = AlphaToByte(alpha);
    if (!g_engine || a == 0)
        return;
    double w = width * scale;
    double h = height * scale;
    // A zero size would divide by zero in the clipping below.
    if (w == 0.0 || h == 0.0)
        return;

    if (hasHotSpot) {
        double hx = hotX * width;
        double hy = hotY * height;
        CMatrix3 m, step;
        m.SetTranslation(static_cast<float>(-hx), static_cast<float>(-hy));
        step.SetScale(static_cast<float>(scale), static_cast<float>(scale));
        CMatrix3::Multiply(m, step, m);
        step.SetRotationAbout(static_cast<float>(angle), 0.0f, 0.0f);
        CMatrix3::Multiply(m, step, m);
        step.SetTranslation(static_cast<float>(hx * scale), static_cast<float>(hy * scale));
        CMatrix3::Multiply(m, step, m);
        step.SetTranslation(static_cast<float>(px), static_cast<float>(py));
        CMatrix3::Multiply(m, step, m);
        RenderQuad(m, alpha, additive);
        return;
    }

    uint32_t col = (a << 24) | 0x00FFFFFFu;
    engineQuad q;
    q.tex = texture;
    q.blend = BlendFor(additive);

    if (angle == 0.0) {
        double x0 = px, x1 = px + w;
        float u0 = tx0, u1 = tx1;
        if (px < 0.0) {
            x0 = 0.0;
            u0 = static_cast<float>(tx0 + (-px / w) * (tx1 - tx0));
        }
        if (px + w > kScreenWidth) {
            x1 = kScreenWidth;
            u1 = static_cast<float>(tx0 + (1.0 - (px + w - kScreenWidth) / w) * (tx1 - tx0));
        }
        // Wholly off the screen: the cut quad would be turned inside out.
        if (x1 <= x0)
            return;
        SetVertex(q.v[0], x0, py, col, u0, ty0);
        SetVertex(q.v[1], x1, py, col, u1, ty0);
        SetVertex(q.v[2], x1, py + h, col, u1, ty1);
        SetVertex(q.v[3], x0, py + h, col, u0, ty1);
        g_engine->Gfx_RenderQuad(&q);
        return;
    }

    double cx = px + w / 2.0, cy = py + h / 2.0;
    double c = std::cos(angle), s = std::sin(angle);
    const double corners[4][2] = {{px, py}, {px + w, py}, {px + w, py + h}, {px, py + h}};
    const float tcs[4][2] = {{tx0, ty0}, {tx1, ty0}, {tx1, ty1}, {tx0, ty1}};
    for (int i = 0; i < 4; ++i) {
        double dx = corners[i][0] - cx, dy = corners[i][1] - cy;
        SetVertex(q.v[i], c * dx - s * dy + cx, s * dx + c * dy + cy, col, tcs[i][0], tcs[i][1]);
    }
    g_engine->Gfx_RenderQuad(&q);
}

void CTexture::RenderQuad(const CMatrix3& m, double alpha, bool additive) const
{
    uint32_t a = AlphaToByte(alpha);
    if (!g_engine || a == 0 || width == 0.0 || height == 0.0)
        return;
    uint32_t col = (a << 24) | 0x00FFFFFFu;
    engineQuad q;
    q.tex = texture;
    q.blend = BlendFor(additive);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float corners[4][2] = {{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}};
    const float tcs[4][2] = {{tx0, ty0}, {tx1, ty0}, {tx1, ty1}, {tx0, ty1}};
    for (int i = 0; i < 4; ++i) {
        float vx, vy;
        m.Transform(corners[i][0], corners[i][1], &vx, &vy);
        SetVertex(q.v[i], vx, vy, col, tcs[i][0], tcs[i][1]);
    }
    g_engine->Gfx_RenderQuad(&q);
}

void CTexture::RenderPart(double px, double py, double alpha, double left, double right, double top,
                          double bottom) const
{
    uint32_t a = AlphaToByte(alpha);
    if (!g_engine || a == 0 || width == 0.0 || height == 0.0)
        return;
    uint32_t col = (a << 24) | 0x00FFFFFFu;
    double x0 = px + width * left, x1 = px + width * right;
    double y0 = py + height * top, y1 = py + height * bottom;
    float u0 = static_cast<float>(tx0 + left * (tx1 - tx0));
    float u1 = static_cast<float>(tx0 + right * (tx1 - tx0));
    float v0 = static_cast<float>(ty0 + top * (ty1 - ty0));
    float v1 = static_cast<float>(ty0 + bottom * (ty1 - ty0));
    engineQuad q;
    q.tex = texture;
    q.blend = BLEND_ALPHABLEND;
    SetVertex(q.v[0], x0, y0, col, u0, v0);
    SetVertex(q.v[1], x1, y0, col, u1, v0);
    SetVertex(q.v[2], x1, y1, col, u1, v1);
    SetVertex(q.v[3], x0, y1, col, u0, v1);
    g_engine->Gfx_RenderQuad(&q);
}

void CTexture::Render(const CTexture* t, double x, double y, double alpha, double scale, double angle, bool additive)
{
    if (t)
        t->Render(x, y, alpha, scale, angle, additive);
}

void CTexture::RenderQuad(const CTexture* t, const CMatrix3& m, double alpha, bool additive)
{
    if (t)
        t->RenderQuad(m, alpha, additive);
}

void CTexture::RenderPart(const CTexture* t, double x, double y, double alpha, double left, double right, double top,
                          double bottom)
{
    if (t)
        t->RenderPart(x, y, alpha, left, right, top, bottom);
}

void CTexture::GetSize(double* w, double* h) const
{
    if (w)
        *w = width;
    if (h)
        *h = height;
}

void CTexture::SetHotSpot(double fx, double fy)
{
    hasHotSpot = true;
    hotX = static_cast<float>(fx);
    hotY = static_cast<float>(fy);
}

void CTexture::ClearRect(int x0, int y0, int x1, int y1)
{
    if (!g_engine || !texture)
        return;
    // Rows are stepped by the texture's real width, and the rectangle is cut
    // to the texture, whatever size the mask texture has.
    int texW = g_engine->Texture_GetWidth(texture, false);
    int texH = g_engine->Texture_GetHeight(texture, false);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, texW);
    y1 = std::min(y1, texH);
    uint32_t* pixels = g_engine->Texture_Lock(texture, false);
    if (!pixels)
        return;
    for (int row = y0; row < y1; ++row)
        for (int col = x0; col < x1; ++col)
            pixels[static_cast<size_t>(row) * static_cast<size_t>(texW) + static_cast<size_t>(col)] = 0;
    g_engine->Texture_Unlock(texture);
}

void CSceneAnimation::SetFps(double fps)
{
    frameDuration = fps > 0.0 ? 1.0 / fps : 0.0;
    frame = 0;
    elapsed = 0.0;
    loop = true;
}

void CSceneAnimation::SetLoop(bool l) { loop = l; }

void CSceneAnimation::Update(double dt)
{
    // A duration of zero stands still; a negative one (a negative frame rate
    // set directly) would never leave the stepping loop, so it stands still too.
    if (!(frameDuration > 0.0) || !std::isfinite(dt))
        return;
    elapsed += dt;
    if (!(elapsed >= frameDuration))
        return;
    // The whole frames passed, counted at once rather than one by one, so a
    // large dt over a tiny duration costs no more than a small one.
    double steps = std::floor(elapsed / frameDuration);
    elapsed -= steps * frameDuration;
    if (elapsed < 0.0)
        elapsed = 0.0;
    if (elapsed >= frameDuration) {
        elapsed -= frameDuration;
        steps += 1.0;
    }
    int count = scene && g_resourceLoaders.sceneFrameCount ? g_resourceLoaders.sceneFrameCount(scene) : 0;
    if (count <= 0) {
        frame = 0;
        return;
    }
    if (frame < 0 || frame >= count)
        frame = loop ? 0 : count - 1;
    if (loop)
        frame = static_cast<int>((frame + static_cast<long long>(std::fmod(steps, static_cast<double>(count)))) % count);
    else
        frame = steps >= static_cast<double>(count - 1 - frame) ? count - 1 : frame + static_cast<int>(steps);
}

void CSceneAnimation::Render(double alpha, double px, double py, double angle, double scale) const
{
    if (alpha == 0.0 || !scene || !g_resourceLoaders.renderScene)
        return;
    g_resourceLoaders.renderScene(scene, frame, alpha, px, py, angle, mirror != 0, scale);
}
