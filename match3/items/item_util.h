#ifndef MATCH3_ITEMS_ITEM_UTIL_H
#define MATCH3_ITEMS_ITEM_UTIL_H
/*
 * Small helpers of the item families: a picture centred on a cell,
 * the alpha an item fades in with (its appear clock, the board's restart
 * fade, the closing fly-away), cell centres, walls between neighbours and
 * the targets of the bonus flights.
 */
#include "match3/board_local.h"

class CTexture;

// Draws pic scaled by scale so that its centre lies on the centre of the
// cell whose top-left corner is (x, y); turned about its centre by angle.
void M3_DrawCentred(const CTexture* pic, double x, double y, double scale, double alpha, double angle = 0.0,
                    bool additive = false);
// 1.0; while appearing clamp((t - start) / length, 0, 1); times the board's
// fade while one runs; during the closing fly-away the same ramp over what
// is left of it.
double M3_ItemAlpha(bool appearing, double t, double start, double length);
// The centre of cell (x, y) on the screen (any x and y).
void M3_CellCentre(int x, int y, double* cx, double* cy);
// True when a record on the board's list of flying bonuses (other than a
// tile spark, which aims at no cell) targets cell (x, y).
bool M3_IsFlightTarget(int x, int y);
// 2f^2 up to the middle, 1 - 2(1 - f)^2 after (f held to 0..1): a move
// that starts and ends gently.
double M3_EaseInOut(double f);
// The board's particle description id (null without a board).
CParticleDesc* M3_Desc(int id);
// Whether a wall stands between cell c and its neighbour (c->x + dx, c->y + dy).
bool M3_WallBetween(const CM3Cell* c, int dx, int dy);

// The order the hit rules look at a cell's neighbours in: below, above,
// right, left.
constexpr int M3_HIT_NEIGHBOURS[4][2] = { { 0, 1 }, { 0, -1 }, { 1, 0 }, { -1, 0 } };

#endif
