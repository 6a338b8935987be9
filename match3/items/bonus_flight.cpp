/*
 * The records of the board's list of flying bonuses. Tile sparks fly to
 * their goal counter and do nothing when they arrive; a bomb's spark sets
 * the bomb off once it has arrived. Rocket and dynamite flights come from
 * the bonus family.
 */
#include "match3/items/bonus_flight.h"

#include "effects/curve_mover.h"
#include "effects/flying_spark.h"
#include "effects/particle_system.h"
#include "match3/items/bonus.h"

CM3FlyingBonus::CM3FlyingBonus() = default;
CM3FlyingBonus::~CM3FlyingBonus() = default;

void CM3FlyingBonus::Init(CM3BonusItem*, int, int, int) {}

void CM3FlyingBonus::Update(double dt)
{
    CM3* b = g_m3Board;
    if (spark) {
        spark->Update(dt);
        if (kind > M3_FLIGHT_BOMB && kind < M3_FLIGHT_TILE && spark->arrived && !sparkArrivedSeen) {
            sparkArrivedSeen = true;
            if (b)
                b->ExplodePattern(targetX, targetY, kind - M3_FLIGHT_BOMB);
        }
        if (spark->IsFinished())
            done = true;
        return;
    }
    if (!mover)
        done = true;
}

void CM3FlyingBonus::Render(bool sparkPass)
{
    if ((kind == M3_FLIGHT_TILE) != sparkPass)
        return;
    if (spark)
        spark->Render(1.0);
}
