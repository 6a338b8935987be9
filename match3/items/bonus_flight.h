#ifndef MATCH3_ITEMS_BONUS_FLIGHT_H
#define MATCH3_ITEMS_BONUS_FLIGHT_H
/*
 * A record on the board's list of flying bonuses: a rocket or a dynamite on
 * a curve, a bomb's spark, or a cleared tile's spark flying to its goal
 * counter. The board updates every record each frame and deletes it once
 * its done flag is set.
 *
 * A rocket blasts its target cell when it lands; a dynamite waits until
 * its target may be selected, then turns the piece there into a new
 * dynamite; a bomb's spark sets its bomb off; a tile spark only flies.
 */
#include <memory>

#include "match3/board_local.h"

class CCurveMover;
class CFlyingSpark;
class CM3BonusItem;

enum {
    M3_FLIGHT_DYNAMITE = 1,
    M3_FLIGHT_ROCKET = 2,
    M3_FLIGHT_BOMB = 10, // 10 + the bomb's pattern
    M3_FLIGHT_TILE = 1000,
};

class CM3FlyingBonus {
public:
    CM3FlyingBonus();
    ~CM3FlyingBonus();
    CM3FlyingBonus(const CM3FlyingBonus&) = delete;
    CM3FlyingBonus& operator=(const CM3FlyingBonus&) = delete;

    // A rocket (source kind 2) or dynamite (source kind 4) flight from the
    // bonus to cell (x, y), appended to the board's list.
    static void Init(CM3BonusItem* source, int x, int y, int sourceKind);
    void Update(double dt);
    // Tile sparks draw only in the spark pass, everything else outside it.
    void Render(bool sparkPass);

    int targetX = 0, targetY = 0;
    int kind = 0;
    int sourceKind = 0;
    double elapsed = 0;
    double landingWait = 0;
    int followX = -1, followY = -1;
    bool done = false;
    double impact = 0;
    int tileValue = 0; // a tile spark's tile value
    std::unique_ptr<CCurveMover> mover;
    std::unique_ptr<CParticleSystem> trail;
    std::unique_ptr<CFlyingSpark> spark;
    bool sparkArrivedSeen = false;
    double waited = 0; // a dynamite's wait at a cell that refuses it
};

#endif
