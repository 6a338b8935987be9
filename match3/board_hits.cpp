/*
 * The turn step: every frame the board looks for lines on its current
 * items, marks the hit cells in a mask, marks the matched pieces for
 * removal (or only breaks their chains), clears the tiles their kinds
 * clear, and hands the mask to every item family in a fixed order. Also
 * the board's own hit rule (boards walls), the tile sparks and the new
 * bonuses that long lines leave.
 */
#include "effects/flying_spark.h"
#include "effects/particle_system.h"
#include "engine/engine.h"
#include "match3/board_local.h"
#include "match3/items/bonus.h"
#include "match3/items/bonus_flight.h"
#include "match3/items/standart.h"

// The mask filled by FindMatches is what ties the steps together: the loop marks hit cells and
// takes chained ones back out, and the handlers below read what is left. A frame without lines
// skips all that, but the last six calls still run, so a deferred bonus can fire without a new
// line.
void CM3::ProcessHits()
{
    CM3HitMask mask;
    CM3Item* grid[M3_CELLS];
    CopyItemGrid(grid);
    int triples = FindMatches(grid, &mask);

    if (triples > 0) {
        linesMade += triples;
        quietTime = 0;
        bool stumpWants = false, playerLine = false;
        for (int x = 0; x < M3_COLUMNS; ++x) {
            for (int y = 0; y < M3_ROWS; ++y) {
                CM3Cell* c = CellAt(x, y);
                if (!c || !mask.At(x, y))
                    continue;
                c->hitMark = 1;
                c->hitGlowState = 1;
                if (CM3StandartItem* p = AsStandart(c->item.get())) {
                    if (p->IsWantedByStump())
                        stumpWants = true;
                    // Tested before the tile, the ice and the removal mark, because the continue
                    // below leaves all of them alone. The swap flags are not spent on such a cell
                    // either.
                    if (p->chained) {
                        // A line through a chained piece only breaks the chain.
                        p->chained = 0;
                        p->ChangeSerial();
                        PlaySample(M3S_CHAIN_CLEAR);
                        // Takes the cell out of the later steps: of a line of four with one
                        // chained piece, MarkBonusCells counts three and makes no bonus.
                        mask.Set(x, y, 0);
                        M3_StartDebris(c->sx, c->sy, M3DEBRIS_CHAIN);
                        continue;
                    }
                    // The colour indexes kinds, so its range is checked before RemovesTile is
                    // asked.
                    if (c->tile && p->colour >= 0 && p->colour < ItemKindCount &&
                        kinds[p->colour].RemovesTile(c->tileValue)) {
                        c->tileSystem =
                            M3_FireParticles(particleDescs[M3P_GOLDEN_TILE_GONE], c->sx + CellW / 2, c->sy + CellH / 2);
                        // The tile is gone but tileValue stays, since LaunchTileSpark reads it for
                        // the particles, the goal and the colour.
                        c->tile = 0;
                        c->LaunchTileSpark();
                    }
                }
                if (c->item) {
                    c->item->marked = 1;
                    c->item->removalReason = 'M';
                }
                if (c->ice)
                    c->iceHit = 1;
                // lastSwap holds two x, y pairs, so cell k is at 2 * k and 2 * k + 1. A flag is
                // spent by the first line through its cell; movedByPlayer then carries the fact to
                // MarkBonusCells, later in this call.
                for (int k = 0; k < 2; ++k) {
                    if (justSwapped[k] && lastSwap[2 * k] == x && lastSwap[2 * k + 1] == y) {
                        justSwapped[k] = 0;
                        if (c->item)
                            c->item->movedByPlayer = 1;
                        playerLine = true;
                    }
                }
                if (c->bombButton)
                    c->PressBombButton();
            }
        }

        // One sound stands for all lines of the frame; a piece the stump wants outranks a line
        // made by the player's swap.
        PlaySample(stumpWants ? M3S_COLLAPSE_TO_STUMP : playerLine ? M3S_COLLAPSE3A : M3S_SECOND_COLLAPSE);

        ApplyNeighbourHitsBox(mask);
        ApplyHitsBombButton(mask);
        ApplyNeighbourHitsLeaf(mask);
        ApplyNeighbourHitsFog(mask);
        UpdateBlackFog(mask, movesMade);
        ApplyHitsFire(mask, playerLine);
        WakeZhuks(mask);
        ApplyHitsCannon(mask);
        ApplyHitsToggleButton(mask, false);
        ApplyHits(mask);
    }

    // Every frame, with the lines' mask or an empty one.
    ApplyHitsTrunk(mask);
    MarkBonusCells(mask);
    ApplyHitsCoin(mask, false);
    ApplyHitsKey(mask, false);
    ApplyHitsBonus(mask, false);
    ApplyHitsMovingObject(mask, false);
}

// Breaks the boards on all four sides of a hit cell. A cell stores its right and bottom walls, so
// the left one is found in the cell at x - 1 and the top one in the cell at y - 1.
void CM3::ApplyHits(const CM3HitMask& mask)
{
    auto breakBoards = [this](CM3Cell* owner, bool right) {
        if (!owner)
            return;
        CM3Wall& w = right ? owner->rightWall : owner->bottomWall;
        // Two hit neighbours reach the same wall from both sides. The first sets fade to 1.0, and
        // the fade test keeps the second from repeating the debris and the sound.
        if (!w.present || w.kind != M3_WALL_BOARDS || w.fade != 0)
            return;
        w.fade = 1.0;
        if (right)
            M3_StartDebris(owner->sx + CellW / 2, owner->sy, M3DEBRIS_BOARDS_VER);
        else
            M3_StartDebris(owner->sx, owner->sy + CellH / 2, M3DEBRIS_BOARDS_HOR);
        PlaySample(M3S_BOX_EXPLOSION);
    };
    for (int x = 0; x < M3_COLUMNS; ++x) {
        for (int y = 0; y < M3_ROWS; ++y) {
            CM3Cell* c = CellAt(x, y);
            // A hit on a covered or locked cell leaves the boards around it standing, unless a hit
            // neighbour that passes these tests shares the wall.
            if (!c || !mask.At(x, y) || c->IsFogged() || c->ice || c->HasZhuk() || c->IsLocked())
                continue;
            int t = CM3Cell::GetItemType(c);
            if (t != M3_ITEM_STANDART && t != M3_ITEM_BONUS)
                continue;
            breakBoards(c, true);
            breakBoards(c, false);
            if (x > 0)
                breakBoards(CellAt(x - 1, y), true);
            if (y > 0)
                breakBoards(CellAt(x, y - 1), false);
        }
    }
}

void CM3Cell::LaunchTileSpark()
{
    CM3* b = g_m3Board;
    if (!b)
        return;
    b->PlaySample(M3S_TILE_COLLECTED);
    auto flight = std::make_unique<CM3FlyingBonus>();
    flight->kind = M3_FLIGHT_TILE;
    flight->tileValue = tileValue;
    flight->targetX = x;
    flight->targetY = y;
    // Values 1 to 4 pick four consecutive descriptions, so 3 gives M3P_TILES_FLIGHT_1 + 2; other
    // values use the first.
    int descIndex = tileValue >= 1 && tileValue <= 4 ? M3P_TILES_FLIGHT_1 + tileValue - 1 : M3P_TILES_FLIGHT_1;
    flight->spark = std::make_unique<CFlyingSpark>();
    flight->spark->emitter = std::make_unique<CParticleSystem>();
    flight->spark->emitter->SetDesc(b->particleDescs[descIndex]);
    // The goal counter of the tile's value; a tile that is no goal flies to
    // the middle of the top edge, where the counters stand.
    double tx = 683, ty = 25;
    for (int i = 0; i < b->goalCount; ++i)
        if (b->goals[i].value == tileValue)
            tx = b->goalCounterX[i];
    uint32_t colour;
    switch (tileValue) {
    case 1: colour = 0xFFFF00; break;
    case 2: colour = 0x00FF00; break;
    case 3: colour = 0xFF0000; break;
    case 4: colour = 0x0000FF; break;
    default: colour = 0xFFE341; break;
    }
    flight->spark->StartRandomArc(sx + b->CellW / 2, sy + b->CellH / 2, tx, ty, colour);
    b->flyingBonuses.push_back(std::move(flight));
}

// Counts the hit pieces by colour over the whole mask, not by line, so two separate lines of three
// in one colour make a group of six.
void CM3::MarkBonusCells(const CM3HitMask& mask)
{
    struct Group {
        int colour = -1;
        int count = 0;
        bool player = false;
        int playerX = 0, playerY = 0;
        int cells[7][2] = {};
    };
    Group groups[7];
    int groupCount = 0;
    for (int x = 0; x < M3_COLUMNS; ++x) {
        for (int y = 0; y < M3_ROWS; ++y) {
            const CM3Cell* c = CellAt(x, y);
            const CM3StandartItem* p = c && mask.At(x, y) ? AsStandart(c->item.get()) : nullptr;
            if (!p)
                continue;
            Group* g = nullptr;
            for (int i = 0; i < groupCount && !g; ++i)
                if (groups[i].colour == p->colour)
                    g = &groups[i];
            if (!g) {
                if (groupCount >= 7)
                    continue;
                g = &groups[groupCount++];
                g->colour = p->colour;
            }
            // The count stops at seven and further cells overwrite the last slot, so seven means
            // seven or more, and the random pick below stays inside cells.
            int slot = std::min(g->count, 6);
            g->cells[slot][0] = x;
            g->cells[slot][1] = y;
            if (g->count < 7)
                ++g->count;
            if (p->movedByPlayer) {
                g->player = true;
                g->playerX = x;
                g->playerY = y;
            }
        }
    }
    for (int i = 0; i < groupCount; ++i) {
        const Group& g = groups[i];
        // Four pieces are enough when the player moved one of them; a group without such a piece
        // needs seven.
        if (!((g.count >= 4 && g.player) || g.count >= 7))
            continue;
        int bx, by;
        bool drawn = false;
        if (g.player) {
            bx = g.playerX;
            by = g.playerY;
        } else {
            if (g.colour == 0)
                continue;
            int k = g_engine->Random_Int(0, g.count - 1);
            bx = g.cells[k][0];
            by = g.cells[k][1];
            drawn = true;
        }
        CM3Cell* c = CellAt(bx, by);
        if (!c)
            continue;
        c->bonusCreation = 1;
        c->pending[M3_PENDING_BONUS] = 1;
        // Four pieces give kind 1, five or more give kind 2.
        c->pendingBonusKind = std::min(g.count - 3, 2);
        if (drawn) {
            c->pending[M3_PENDING_EFFECT] = 1;
            c->clock = 0;
            PlaySample(M3S_STAR_APPEARS);
        }
    }

    // Deferred bonuses (swapped ones) fire now.
    for (auto& c : cells) {
        CM3BonusItem* bonus = c ? AsBonus(c->item.get()) : nullptr;
        // A bonus with time left on its countdown keeps its deferred flag and is tried again in a
        // later pass.
        if (!bonus || bonus->countdown > 0 || !bonus->deferred)
            continue;
        bonus->deferred = 0;
        c->pendingBonusKind = 0;
        c->bonusCreation = 0;
        bonus->Activate(false, false);
    }
}
