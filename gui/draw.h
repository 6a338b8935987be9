#ifndef GUI_DRAW_H
#define GUI_DRAW_H
#include <cstdint>

// An untextured rectangle (x, y, width, height in virtual pixels) in one
// ARGB colour, alpha-blended, z 0. Nothing without an engine.
void DrawFilledRect(double x, double y, double w, double h, uint32_t colour);

#endif
