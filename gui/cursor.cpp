#include "gui/cursor.h"

#include "engine/engine.h"
#include "gui/draw.h"
#include "services/persistence/settings.h"
#include "services/resources/resource_cache.h"
#include "services/resources/texture.h"

CCursor* g_cursor = nullptr;

namespace {

bool CustomCursorOn()
{
    return g_settings && g_settings->CustomCursor;
}

// A white quad with the whole picture, mapped to x0..x1 (x1 < x0 mirrors it).
void DrawPicture(const CTexture* pic, double x0, double y0, double x1, double y1)
{
    engineQuad q {};
    const float xs[4] = { float(x0), float(x1), float(x1), float(x0) };
    const float ys[4] = { float(y0), float(y0), float(y1), float(y1) };
    const float us[4] = { pic->tx0, pic->tx1, pic->tx1, pic->tx0 };
    const float vs[4] = { pic->ty0, pic->ty0, pic->ty1, pic->ty1 };
    for (int i = 0; i < 4; ++i) {
        q.v[i].x = xs[i];
        q.v[i].y = ys[i];
        q.v[i].z = 0.0f;
        q.v[i].col = 0xFFFFFFFF;
        q.v[i].tx = us[i];
        q.v[i].ty = vs[i];
    }
    q.tex = pic->texture;
    q.blend = BLEND_ALPHABLEND;
    g_engine->Gfx_RenderQuad(&q);
}

} // namespace

bool CCursor::Init()
{
    bool ok = false;
    if (g_resourceCache) {
        cursor = g_resourceCache->GetTexture("graph\\cursor.png", false);
        pattern1 = g_resourceCache->GetTexture("graph\\iface\\IFACE_side_pattern_01.png", false);
        pattern2 = g_resourceCache->GetTexture("graph\\iface\\IFACE_side_pattern_02.png", false);
    }
    if (cursor && pattern1 && pattern2) {
        baseW = 42;
        baseH = 55;
        baseHotX = 8;
        baseHotY = 0;
        UpdateScale();
        ok = true;
    }
    UpdateSystemCursor();
    return ok;
}

void CCursor::UpdateScale()
{
    double sx, sy;
    GetScreenScale(&sx, &sy);
    drawW = int(baseW * sx);
    drawH = int(baseH * sy);
    hotX = int(baseHotX * sx);
    hotY = int(baseHotY * sy);
}

void CCursor::UpdateSystemCursor()
{
    if (g_engine)
        g_engine->System_SetStateBool(ENGINE_HIDEMOUSE, CustomCursorOn() && cursor != nullptr);
}

void CCursor::Update()
{
    if (!g_engine)
        return;
    over = g_engine->Input_IsMouseOver();
    if (!over)
        return;
    float mx, my;
    g_engine->Input_GetMousePos(&mx, &my);
    ScalePointToScreen(&mx, &my);
    x = mx;
    y = my;
}

void CCursor::Render()
{
    if (!g_engine)
        return;
    // The pointer is drawn whenever its picture loaded, whatever became of
    // the margin patterns.
    if (CustomCursorOn() && cursor && over)
        DrawPicture(cursor, x - hotX, y - hotY, x - hotX + drawW, y - hotY + drawH);

    int b = g_engine->Gfx_GetWideScreenBorder();
    if (b > 0) {
        border = b;
        if (!pattern1 || !pattern2)
            return;
        double w1, h1, w2, h2;
        pattern1->GetSize(&w1, &h1);
        pattern2->GetSize(&w2, &h2);
        int n = 0;
        if (b > w1 && w2 > 0)
            n = int((b - w1) / w2 + 1);
        // Left side, outwards from the virtual screen's left edge.
        DrawPicture(pattern1, -w1, 0, 0, 768);
        for (int i = 0; i < n; ++i)
            DrawPicture(pattern2, 1 - w1 - w2 - i * w2, 0, 1 - w1 - i * w2, 768);
        // Right side, mirrored against the right edge.
        DrawPicture(pattern1, 1366 + w1, 0, 1366, 768);
        for (int i = 0; i < n; ++i) {
            double right = 1366 + w1 - 2 + i * w2;
            DrawPicture(pattern2, right + w2, 0, right, 768);
        }
    } else if (b < 0) {
        int h = -b;
        DrawFilledRect(0, -h, 1366, h, 0xFF000000);
        DrawFilledRect(0, 768, 1366, h, 0xFF000000);
    }
}
