#ifndef GUI_DRAW_H
#define GUI_DRAW_H
/*
 * Drawing helpers for the GUI and the screens: rectangles as engine quads.
 * Coordinates are virtual pixels; a right edge left of the left edge draws
 * the picture mirrored.
 */
#include <cstdint>

#include "engine/engine.h"

class CTexture;

// Sets a quad to the rectangle (x0, y0)-(x1, y1) with the picture's texture
// and texture coordinates (untextured for null), one ARGB colour at every
// corner, z 0, alpha blending.
void FillQuad(engineQuad& q, double x0, double y0, double x1, double y1, const CTexture* picture,
    uint32_t colour = 0xFFFFFFFF);

// Draws such a quad. Nothing without an engine.
void DrawTexturedRect(const CTexture* picture, double x0, double y0, double x1, double y1, uint32_t colour = 0xFFFFFFFF);

// An untextured rectangle (x, y, width, height) in one ARGB colour.
void DrawFilledRect(double x, double y, double w, double h, uint32_t colour);

#endif
