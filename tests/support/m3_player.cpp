/*
 * Plans moves on a bare board, without the harness. M3_BoardIsCalm tells whether the board is at
 * rest and takes input, and M3_PlanMove then searches for the best swap and reports it without
 * making it. Ask them in that order, since lines still waiting on the board would be counted into
 * every candidate.
 */
#include "support/m3_player.h"

#include <utility>

#include "match3/board_local.h"
#include "match3/items/standart.h"

// Stricter than M3Harness::IsCalm: the level must be loaded and input free as well.
bool M3_BoardIsCalm(const CM3& b)
{
    if (!b.levelLoaded || !b.removing.empty() || !b.flyingBonuses.empty() || b.shuffle || b.forcedShuffle ||
        b.notReady || b.intro || b.initialAnalysisPause > 0 || !b.IsInputFree())
        return false;
    for (const auto& c : b.cells) {
        if (!c)
            continue;
        if (c->incoming || c->blastTarget || c->pendingBonusKind || c->bonusCreation || c->HasPending() ||
            c->flightDelay > 0)
            return false;
        const CM3Item* it = c->item.get();
        if (it && (it->falling || it->swapMoving || it->marked || it->bounce))
            return false;
    }
    CM3Item* grid[M3_CELLS];
    b.CopyItemGrid(grid);
    return b.FindMatches(grid, nullptr) == 0 || b.matchingStopped;
}

// Returns false and leaves *best untouched when no swap is accepted.
bool M3_PlanMove(CM3& b, M3Move* best)
{
    bool found = false;
    for (int x = 0; x < M3_COLUMNS; ++x) {
        for (int y = 0; y < M3_ROWS; ++y) {
            for (int d = 0; d < 2; ++d) {
                int x2 = x + (d == 0 ? 1 : 0), y2 = y + (d == 1 ? 1 : 0);
                if (!b.HasCell(x, y) || !b.HasCell(x2, y2) || !b.IsCellMovable(x, y) || !b.IsCellMovable(x2, y2) ||
                    !b.IsSwapAllowed(x, y, x2, y2) || !b.SwapMakesMove(x, y, x2, y2))
                    continue;
                CM3Item* grid[M3_CELLS];
                b.CopyItemGrid(grid);
                std::swap(grid[M3_Index(x, y)], grid[M3_Index(x2, y2)]);
                CM3HitMask mask;
                b.FindMatches(grid, &mask);
                M3Move m { x, y, x2, y2, 0, 0 };
                for (int i = 0; i < M3_CELLS; ++i) {
                    if (!mask.hit[i] || !b.cells[i])
                        continue;
                    ++m.cells;
                    const CM3Cell& c = *b.cells[i];
                    // The colour comes from the swapped copy but the tile from the real cell:
                    // pieces trade places, tiles stay. Pieces of other types get -1 and clear no
                    // tile.
                    int kind = CM3Item::GetType(grid[i]) == M3_ITEM_STANDART
                                   ? static_cast<const CM3StandartItem*>(grid[i])->colour
                                   : -1;
                    if (c.tile && kind >= 0 && kind < b.ItemKindCount && b.kinds[kind].RemovesTile(c.tileValue))
                        ++m.tiles;
                }
                // A swap that lines nothing up (a bonus moved) comes last.
                auto better = [](const M3Move& a, const M3Move& b) {
                    if ((a.cells > 0) != (b.cells > 0))
                        return a.cells > 0;
                    // Tiles outrank length: 2 tiles with 3 cells beat 1 tile with 5 cells.
                    return a.tiles > b.tiles || (a.tiles == b.tiles && a.cells > b.cells);
                };
                // Only a strictly better move replaces the held one, so the first of equals wins
                // and the same board gives the same plan.
                if (!found || better(m, *best)) {
                    *best = m;
                    found = true;
                }
            }
        }
    }
    return found;
}
