/*
 * The fire source and the fire.
 *
 * A burning source sets fire to the cells a line clears next to it, and a
 * burning cell to the cleared cells next to it: each pass of the fire rule
 * runs rounds over the board, row by row from the top, each row from the
 * left, and a cell lit in a round spreads in the same round when it is
 * visited later. So fire runs through a cleared region below and to the
 * right of a burning cell at once, and climbs one cell per round upward
 * and to the left; each round waits 0.2 s longer to light. A burning cell
 * burns for a number of the player's moves (the source's strength) and is
 * lit again when a line hits it. Fire melts frozen coins beside burning
 * cells; once none is left the level's end state goes to 2, the sources
 * are taken away and the fire goes out.
 *
 * The per-frame burning of a cell (ignition after its delay, going out)
 * is in the cell update; this file sets the cell fields it reads.
 */
#include "match3/items/fire.h"

#include <algorithm>

#include "effects/beam_particle_system.h"
#include "effects/particle_system.h"
#include "engine/engine.h"
#include "match3/items/coin.h"
#include "match3/items/item_util.h"

namespace {

constexpr int kMaxRounds = 100;
constexpr int kBurningCellsWithoutLoss = 8;
// The order fire looks at a cell's neighbours in: below, right, left, above.
constexpr int kFireNeighbours[4][2] = { { 0, 1 }, { 1, 0 }, { -1, 0 }, { 0, -1 } };

// What fire may enter: an empty cell, a piece, a bonus, a bottle or a bomb.
bool Flammable(const CM3Cell* c)
{
    switch (CM3Cell::GetItemType(c)) {
    case M3_ITEM_NONE:
    case M3_ITEM_STANDART:
    case M3_ITEM_BONUS:
    case M3_ITEM_BOTTLE:
    case M3_ITEM_BOMB:
        return true;
    default:
        return false;
    }
}

CM3FireSourceItem* AsFireSource(CM3Item* it)
{
    return CM3Item::GetType(it) == M3_ITEM_FIRE_SOURCE ? static_cast<CM3FireSourceItem*>(it) : nullptr;
}

// A frozen coin beside a burning cell melts.
void MeltFrozenCoin(CM3& b, CM3Cell* c)
{
    CM3CoinItem* coin = AsCoin(c->item.get());
    if (!coin || coin->value != 6 || coin->unlock)
        return;
    coin->unlock = 1;
    double cx, cy;
    M3_CellCentre(c->x, c->y, &cx, &cy);
    c->effectSystem = M3_FireParticles(b.particleDescs[M3P_FREEZE_SINGLE_BREAK], cx, cy);
    M3_StartDebris(c->sx, c->sy, M3DEBRIS_ICE);
    b.PlaySample(M3S_BREAK_ICE);
}

struct FireRecord {
    int stage = 0, strength = 0, distance = 0;
};

} // namespace

CM3FireSourceItem::CM3FireSourceItem(int k)
    : kind(k)
{
    type = M3_ITEM_FIRE_SOURCE;
    if (g_m3Board)
        g_m3Board->fireReach = 0;
}

CM3FireSourceItem::~CM3FireSourceItem() = default;

void CM3FireSourceItem::Update(double dt)
{
    CM3* b = g_m3Board;
    if (!b)
        return;
    if (removed) {
        M3_UpdateParticles(system, dt);
        if (!system)
            removalFinished = 1;
        return;
    }
    if (appear) {
        appearClock += dt;
        if (appearClock > 1.0)
            appear = 0;
    }

    if (igniteClock > 0) {
        igniteClock -= dt;
        if (igniteClock <= 0) {
            igniteClock = 0;
            if (kind == 2) {
                kind = 1;
                ChangeSerial();
                CM3HitMask own;
                own.Set(cellX, cellY);
                b->ApplyHitsFire(own, false);
            }
        }
    }

    if (!system) {
        if (kind == 1 || igniteClock > 0) {
            double cx, cy;
            M3_CellCentre(cellX, cellY, &cx, &cy);
            system = M3_FireParticles(b->particleDescs[M3P_CELLS_ON_FIRE_1], cx, cy);
        } else if (const CM3Cell* own = b->CellAt(cellX, cellY)) {
            // An unlit source catches from a burning neighbour.
            for (const auto& d : kFireNeighbours) {
                const CM3Cell* n = b->CellAt(cellX + d[0], cellY + d[1]);
                if (!n || M3_WallBetween(own, d[0], d[1]))
                    continue;
                const CM3FireSourceItem* src = AsFireSource(n->item.get());
                if ((src && src->kind == 1) || n->fireState == 1) {
                    igniteClock = 0.3;
                    break;
                }
            }
        }
    } else {
        M3_UpdateParticles(system, dt);
    }

    bool anyFire = false;
    for (const auto& c : b->cells)
        anyFire = anyFire || (c && c->fireState != 0);
    if (!anyFire && b->fireReach > 15) {
        // A fire that reached far and burnt out makes every source stronger.
        b->fireReach = 0;
        for (const auto& c : b->cells) {
            if (CM3FireSourceItem* src = c ? AsFireSource(c->item.get()) : nullptr) {
                src->steps += 2;
                g_engine->System_Log("Changing steps_to_fire_off to %d", src->steps);
            }
        }
    }

    if (burst || burstBeam)
        CM3Item::Update(dt);
}

void CM3FireSourceItem::Render(int layer)
{
    const CM3* b = g_m3Board;
    if (!b || (layer != 12 && layer != 27))
        return;
    if (burstBeam)
        burstBeam->Render(1.0);
    double a = M3_ItemAlpha(appear, appearClock, 0.3, 0.7);
    if (!removed)
        M3_DrawCentred(b->pictures[M3T_TORCH], x, y, 0.7, a * std::clamp(1 - removalProgress, 0.0, 1.0));
    // The flame burns out by itself once the torch is gone.
    if (system)
        system->Render(a);
}

void CM3FireSourceItem::Remove()
{
    if (removed)
        return;
    CM3Item::Remove();
    if (system)
        system->Stop(false);
}

void CM3::ApplyHitsFire(const CM3HitMask& mask, bool playerMove)
{
    if (endState == 2)
        return;
    FireRecord rec[M3_CELLS];
    int count = 0;
    for (int x = 0; x < M3_COLUMNS; ++x) {
        for (int y = 0; y < M3_ROWS; ++y) {
            CM3Cell* c = CellAt(x, y);
            if (!c)
                continue;
            FireRecord& r = rec[M3_Index(x, y)];
            if (c->fireState != 0) {
                r = { 1, c->fireStrength, c->fireDistance };
                ++count;
            }
            const CM3FireSourceItem* src = AsFireSource(c->item.get());
            if (src && src->kind == 1) {
                r.stage = 1;
                if (src->countdown <= 0) {
                    r.strength = src->steps;
                    r.distance = 0;
                }
            }
        }
    }

    bool lit = true;
    for (int round = 0; round <= kMaxRounds && lit; ++round) {
        lit = false;
        for (int y = 0; y < M3_ROWS; ++y) {
            for (int x = 0; x < M3_COLUMNS; ++x) {
                CM3Cell* c = CellAt(x, y);
                if (!c)
                    continue;
                if (mask.At(x, y) && c->fireState != 0 && Flammable(c)) {
                    // A line through a burning cell feeds it.
                    if (c->fireState == 1)
                        c->fireMovesLeft = c->fireStrength;
                    else
                        c->fireStartDelay = 0.01;
                }
                const FireRecord r = rec[M3_Index(x, y)];
                if (r.stage == 0)
                    continue;
                for (const auto& d : kFireNeighbours) {
                    int nx = x + d[0], ny = y + d[1];
                    CM3Cell* n = CellAt(nx, ny);
                    if (!n || M3_WallBetween(c, d[0], d[1]))
                        continue;
                    MeltFrozenCoin(*this, n);
                    FireRecord& nr = rec[M3_Index(nx, ny)];
                    if (mask.At(nx, ny) && nr.stage == 0 && n->attr.DisableFire == 0 && Flammable(n)) {
                        nr = { round + 2, r.strength, r.distance + 1 };
                        lit = true;
                    }
                }
            }
        }
    }

    for (int x = 0; x < M3_COLUMNS; ++x) {
        for (int y = 0; y < M3_ROWS; ++y) {
            const FireRecord& r = rec[M3_Index(x, y)];
            CM3Cell* c = CellAt(x, y);
            if (!c || r.stage < 2)
                continue;
            c->fireStartDelay = (r.stage - 2) * 0.2 + 0.01;
            c->fireStrength = r.strength;
            c->fireDistance = r.distance;
            fireReach = std::max(fireReach, r.distance);
            ++count;
        }
    }

    // A fire that has grown large burns out faster near its source.
    if (count > kBurningCellsWithoutLoss && playerMove && levelClock < 360) {
        int toTake = count - kBurningCellsWithoutLoss;
        for (int y = 0; y < M3_ROWS && toTake > 0; ++y) {
            for (int x = 0; x < M3_COLUMNS && toTake > 0; ++x) {
                CM3Cell* c = CellAt(x, y);
                if (c && c->fireState == 1 && c->fireMovesLeft > 0 && c->fireDistance < fireReach / 2) {
                    --c->fireMovesLeft;
                    --toTake;
                }
            }
        }
    }
}

void CM3::CountDownFire()
{
    for (auto& c : cells) {
        if (!c || c->fireState == 0)
            continue;
        c->fireSpreadClock = 0;
        if (levelClock < 180 && c->fireMovesLeft > 0)
            --c->fireMovesLeft;
    }
}

bool CM3::MarkFireSourcesForRemoval()
{
    for (auto& c : cells)
        if (CM3FireSourceItem* src = c ? AsFireSource(c->item.get()) : nullptr)
            src->marked = 1;
    return true;
}
