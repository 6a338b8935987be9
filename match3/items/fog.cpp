/*
 * Fog and black fog over cells. Placed by the factory; the hit rules, the
 * clearing and the creeping back are this family's to write.
 */
#include "effects/particle_system.h"
#include "match3/board_local.h"

void CM3::AddFog(int x, int y)
{
    if (CM3Cell* c = CellAt(x, y)) {
        c->fog = 1;
        c->fogBlocked = 1;
    }
}

void CM3::AddBlackFog(int x, int y)
{
    if (CM3Cell* c = CellAt(x, y)) {
        c->blackFogCounter = 0;
        c->blackFogTarget = 1.0f;
        c->blackFogAlpha = 1.0f;
    }
}

void CM3::ApplyNeighbourHitsFog(const CM3HitMask&) {}

void CM3::UpdateBlackFog(const CM3HitMask&, int) {}

void CM3Cell::UpdateFog(double) {}

void CM3Cell::UpdateBlackFog(double) {}
