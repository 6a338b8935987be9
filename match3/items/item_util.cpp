/*
 * Helpers shared by the item families.
 */
#include "match3/items/item_util.h"

#include <algorithm>

#include "match3/items/bonus_flight.h"
#include "services/resources/texture.h"

// Puts half of the space left over in the cell on each side: a picture 100 wide at scale 0.5 in a
// 64 wide cell starts 7 right of x. A picture larger than the cell gets a negative offset and
// stays centred.
void M3_DrawCentred(const CTexture* pic, double x, double y, double scale, double alpha, double angle, bool additive)
{
    const CM3* b = g_m3Board;
    if (!pic || !b)
        return;
    double w = 0, h = 0;
    pic->GetSize(&w, &h);
    CTexture::Render(pic, x + (b->CellW - w * scale) / 2, y + (b->CellH - h * scale) / 2, alpha, scale, angle,
                     additive);
}

double M3_ItemAlpha(bool appearing, double t, double start, double length)
{
    const CM3* b = g_m3Board;
    double a = 1.0;
    if (appearing)
        a = std::clamp((t - start) / length, 0.0, 1.0);
    if (b && b->fadeActive)
        a *= b->fade;
    // Replaces both the appear ramp and the board fade. With start 0.3 and length 0.7, a clock of
    // 0.35 gives 0.5, and from 0.7 on the item is invisible.
    if (b && b->flyAway)
        a = std::clamp(((1.0 - b->flyAwayClock) - start) / length, 0.0, 1.0);
    return a;
}

void M3_CellCentre(int x, int y, double* cx, double* cy)
{
    const CM3* b = g_m3Board;
    if (!b) {
        *cx = *cy = 0;
        return;
    }
    b->GetCellPosition(x, y, cx, cy);
    *cx += b->CellW / 2.0;
    *cy += b->CellH / 2.0;
}

bool M3_IsFlightTarget(int x, int y)
{
    const CM3* b = g_m3Board;
    if (!b)
        return false;
    for (const auto& f : b->flyingBonuses)
        if (f && f->kind != M3_FLIGHT_TILE && !f->done && f->targetX == x && f->targetY == y)
            return true;
    return false;
}

// Needs a non-null c and a step to a direct neighbour; dx is tested first, and a step of (0, 0)
// would read the bottom wall.
bool M3_WallBetween(const CM3Cell* c, int dx, int dy)
{
    if (dx < 0)
        return c->HasLeftWall();
    if (dx > 0)
        return c->HasRightWall();
    if (dy < 0)
        return c->HasTopWall();
    return c->HasBottomWall();
}

double M3_EaseInOut(double f)
{
    f = std::clamp(f, 0.0, 1.0);
    // The halves meet at 0.5: 0.25 gives 0.125 and 0.75 gives 0.875.
    return f < 0.5 ? 2 * f * f : 1 - 2 * (1 - f) * (1 - f);
}

CParticleDesc* M3_Desc(int id)
{
    return g_m3Board && id >= 0 && id < M3P_COUNT ? g_m3Board->particleDescs[id] : nullptr;
}
