/*
 * Turns rectangles given by two corners into four-cornered engine quads and hands them to the
 * engine. DrawFilledRect goes through DrawTexturedRect without a picture, and that fills a quad
 * with FillQuad before rendering it.
 */
#include "gui/draw.h"

#include "services/resources/texture.h"

void FillQuad(engineQuad& q, double x0, double y0, double x1, double y1, const CTexture* picture, uint32_t colour)
{
    // Corners run (x0, y0), (x1, y0), (x1, y1), (x0, y1); the us and vs tables below must keep
    // this order, or the picture comes out twisted.
    const float xs[4] = { float(x0), float(x1), float(x1), float(x0) };
    const float ys[4] = { float(y0), float(y0), float(y1), float(y1) };
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (picture) {
        u0 = picture->tx0;
        v0 = picture->ty0;
        u1 = picture->tx1;
        v1 = picture->ty1;
    }
    const float us[4] = { u0, u1, u1, u0 };
    const float vs[4] = { v0, v0, v1, v1 };
    for (int i = 0; i < 4; ++i) {
        q.v[i].x = xs[i];
        q.v[i].y = ys[i];
        q.v[i].z = 0.0f;
        q.v[i].col = colour;
        q.v[i].tx = us[i];
        q.v[i].ty = vs[i];
    }
    q.tex = picture ? picture->texture : 0;
    q.blend = BLEND_ALPHABLEND;
}

void DrawTexturedRect(const CTexture* picture, double x0, double y0, double x1, double y1, uint32_t colour)
{
    if (!g_engine)
        return;
    engineQuad q {};
    FillQuad(q, x0, y0, x1, y1, picture, colour);
    g_engine->Gfx_RenderQuad(&q);
}

void DrawFilledRect(double x, double y, double w, double h, uint32_t colour)
{
    DrawTexturedRect(nullptr, x, y, x + w, y + h, colour);
}
