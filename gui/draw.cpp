#include "gui/draw.h"

#include "engine/engine.h"

void DrawFilledRect(double x, double y, double w, double h, uint32_t colour)
{
    if (!g_engine)
        return;
    engineQuad q {};
    const float xs[4] = { float(x), float(x + w), float(x + w), float(x) };
    const float ys[4] = { float(y), float(y), float(y + h), float(y + h) };
    for (int i = 0; i < 4; ++i) {
        q.v[i].x = xs[i];
        q.v[i].y = ys[i];
        q.v[i].z = 0.0f;
        q.v[i].col = colour;
    }
    q.tex = 0;
    q.blend = BLEND_ALPHABLEND;
    g_engine->Gfx_RenderQuad(&q);
}
