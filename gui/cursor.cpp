/*
 * Draws the game's own mouse pointer and fills the borders around the 1366 by 768 virtual screen.
 * Init loads the pictures and sizes, Update samples the mouse, and Render draws from that last
 * sample. UpdateSystemCursor hides the system pointer while the custom one is on and loaded.
 */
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
    // Also runs after a failed load, so a missing pointer picture brings the system pointer back.
    UpdateSystemCursor();
    return ok;
}

void CCursor::UpdateScale()
{
    double sx, sy;
    GetScreenScale(&sx, &sy);
    // Scaling starts from the base sizes each time, so rounding never builds up. A scale of 1.5
    // turns 42 by 55 into 63 by 82.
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
    // Outside the window the last position stays, and Render skips the pointer.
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
        DrawTexturedRect(cursor, x - hotX, y - hotY, x - hotX + drawW, y - hotY + drawH);

    int b = g_engine->Gfx_GetWideScreenBorder();
    if (b > 0) {
        border = b;
        if (!pattern1 || !pattern2)
            return;
        double w1, h1, w2, h2;
        pattern1->GetSize(&w1, &h1);
        pattern2->GetSize(&w2, &h2);
        int n = 0;
        // One copy is added for the remainder: b = 200, w1 = 64 and w2 = 50 give 3.
        if (b > w1 && w2 > 0)
            n = int((b - w1) / w2 + 1);
        // Left side, outwards from the virtual screen's left edge.
        DrawTexturedRect(pattern1, -w1, 0, 0, 768);
        for (int i = 0; i < n; ++i)
            DrawTexturedRect(pattern2, 1 - w1 - w2 - i * w2, 0, 1 - w1 - i * w2, 768);
        // Right side, mirrored against the right edge.
        DrawTexturedRect(pattern1, 1366 + w1, 0, 1366, 768);
        for (int i = 0; i < n; ++i) {
            double right = 1366 + w1 - 2 + i * w2;
            DrawTexturedRect(pattern2, right + w2, 0, right, 768);
        }
    } else if (b < 0) {
        // A negative border means bars above and below: -40 covers -40 to 0 and 768 to 808.
        int h = -b;
        DrawFilledRect(0, -h, 1366, h, 0xFF000000);
        DrawFilledRect(0, 768, 1366, h, 0xFF000000);
    }
}
