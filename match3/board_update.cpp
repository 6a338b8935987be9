/*
 * The board's share of one frame: every cell, the end state of the fires,
 * the turn step, gravity, the flying objects, the removal list, the flying
 * bonuses and the debris effects. The level flow's frame (board_flow.cpp)
 * calls it between its own steps.
 */
#include "match3/board_local.h"
#include "match3/items/bomb_button.h"
#include "match3/items/bonus_flight.h"
#include "match3/items/debris.h"

void CM3::UpdateBoard(double dt)
{
    notReady = false;
    int seen[2] = { 0, 0 };
    int kindsSeen = 0;
    for (int x = 0; x < M3_COLUMNS; ++x) {
        for (int y = 0; y < M3_ROWS; ++y) {
            CM3Cell* c = CellAt(x, y);
            if (!c)
                continue;
            c->Update(dt);
            // The bomb-button kinds on the board, for the highlight cycle.
            int kind = 0;
            if (c->bombButton && c->bombButtonKind < 3)
                kind = c->bombButtonKind;
            else if (CM3Cell::GetItemType(c) == M3_ITEM_BOMB_BUTTON)
                kind = static_cast<CM3BombButtonItem*>(c->item.get())->colour;
            if (kind > 0 && kindsSeen < 2 && kind != seen[0] && kind != seen[1]) {
                seen[kindsSeen++] = kind;
                bombKindLastCounted = kind;
            }
        }
    }
    bombKindCount = kindsSeen;

    if (endState == 1 && !IsAnyTrunkOpening() && MarkFireSourcesForRemoval())
        endState = 2;

    ProcessHits();
    TransferDown(dt);
    UpdateFlyingObjects(dt);
    quietTime += dt;
    UpdateRemovalList(dt);
}

void CM3::UpdateRemovalList(double dt)
{
    // Items may join the list while it is updated; they are updated too.
    for (size_t i = 0; i < removing.size(); ++i)
        if (removing[i])
            removing[i]->Update(dt);
    size_t kept = 0;
    for (size_t i = 0; i < removing.size(); ++i)
        if (removing[i] && !removing[i]->removalFinished)
            removing[kept++] = std::move(removing[i]);
    removing.resize(kept);

    for (size_t i = 0; i < flyingBonuses.size(); ++i) {
        flyingBonuses[i]->Update(dt);
        idleClock = 0;
    }
    kept = 0;
    for (size_t i = 0; i < flyingBonuses.size(); ++i)
        if (!flyingBonuses[i]->done)
            flyingBonuses[kept++] = std::move(flyingBonuses[i]);
    flyingBonuses.resize(kept);

    for (auto& d : debris)
        d->Update(dt);
    kept = 0;
    for (size_t i = 0; i < debris.size(); ++i)
        if (!debris[i]->finished)
            debris[kept++] = std::move(debris[i]);
    debris.resize(kept);
}
