/*
 * The line finder and the count of possible moves.
 *
 * A grid is 231 item pointers indexed like the cells; the finder judges
 * each item on the cell the item names as its own, so a swapped copy of the
 * board is tested as the board would be after the swap. Longer lines count
 * as overlapping triples: four in a row count 2, five count 3.
 */
#include "match3/board_local.h"
#include "match3/items/bonus.h"
#include "match3/items/standart.h"

namespace {

bool EmptyCell(const CM3Cell* c)
{
    return c && !c->item && !c->incoming;
}

// Whether an item arriving in (fx, fy) could still move on into (tx, fy + 1).
bool CanStillDrop(const CM3& b, int fx, int fy, int tx)
{
    int ty = fy + 1;
    const CM3Cell* target = b.CellAt(tx, ty);
    const CM3Cell* from = b.CellAt(fx, fy);
    if (!EmptyCell(target) || !from)
        return false;
    if (tx == fx)
        return !from->HasBottomWall();
    const CM3Cell* above = b.CellAt(tx, fy);
    if (tx == fx + 1) {
        // Down to the right: the way gravity takes an item from the upper left.
        const CM3Cell* left = b.CellAt(fx, ty);
        return !from->HasBottomWall() && !from->HasRightWall() && (!left || !left->HasRightWall()) &&
               (!above || !above->HasBottomWall());
    }
    if (tx == fx - 1) {
        // Down to the left: from the upper right.
        return !from->HasBottomWall() && (!above || (!above->HasBottomWall() && !above->HasRightWall())) &&
               !target->HasRightWall();
    }
    return false;
}

} // namespace

int CM3::FindMatches(CM3Item* const* grid, CM3HitMask* mask) const
{
    if (matchingStopped)
        return 0;
    if (mask)
        mask->Clear();
    CM3HitMask local;
    int count = 0;

    auto usable = [this](const CM3Item* it) { return IsItemMatchable(it) && !it->noInitialMatch; };
    auto colour = [](const CM3Item* it) { return static_cast<const CM3StandartItem*>(it)->colour; };
    auto at = [grid](int x, int y) { return grid[M3_Index(x, y)]; };

    for (int y = 0; y < M3_ROWS; ++y) {
        for (int x = 0; x + 2 < M3_COLUMNS; ++x) {
            const CM3Item *a = at(x, y), *b = at(x + 1, y), *c = at(x + 2, y);
            if (!usable(a) || !usable(b) || !usable(c) || colour(a) != colour(b) || colour(b) != colour(c))
                continue;
            // An item about to land next to the line waits for the finder.
            const CM3Cell* left = CellAt(x - 1, y);
            if (left && !left->HasRightWall() && left->incoming && !CanStillDrop(*this, x - 1, y, x - 2) &&
                !CanStillDrop(*this, x - 1, y, x - 1) && !CanStillDrop(*this, x - 1, y, x))
                return 0;
            const CM3Cell* right = CellAt(x + 3, y);
            const CM3Cell* last = CellAt(x + 2, y);
            if (right && right->incoming && last && !last->HasRightWall() &&
                !CanStillDrop(*this, x + 3, y, x + 2) && !CanStillDrop(*this, x + 3, y, x + 3) &&
                !CanStillDrop(*this, x + 3, y, x + 4))
                return 0;
            const CM3Cell* c0 = CellAt(x, y);
            const CM3Cell* c1 = CellAt(x + 1, y);
            if (c0 && c1 && !c0->HasRightWall() && !c1->HasRightWall()) {
                local.Set(x, y);
                local.Set(x + 1, y);
                local.Set(x + 2, y);
                ++count;
            }
        }
    }

    for (int x = 0; x < M3_COLUMNS; ++x) {
        for (int y = 0; y + 2 < M3_ROWS; ++y) {
            const CM3Item *a = at(x, y), *b = at(x, y + 1), *c = at(x, y + 2);
            if (!usable(a) || !usable(b) || !usable(c) || colour(a) != colour(b) || colour(b) != colour(c))
                continue;
            // Arrow pieces make no vertical lines. The piece that will stand
            // there is asked, so that a swap test and the board agree.
            if (static_cast<const CM3StandartItem*>(a)->IsArrowKind())
                continue;
            const CM3Cell* above = CellAt(x, y - 1);
            if (above && !above->HasBottomWall() && above->incoming && !CanStillDrop(*this, x, y - 1, x - 1) &&
                !CanStillDrop(*this, x, y - 1, x + 1))
                return 0;
            const CM3Cell* c0 = CellAt(x, y);
            const CM3Cell* c1 = CellAt(x, y + 1);
            if (c0 && c1 && !c0->HasBottomWall() && !c1->HasBottomWall()) {
                local.Set(x, y);
                local.Set(x, y + 1);
                local.Set(x, y + 2);
                ++count;
            }
        }
    }

    if (count > 0 && mask)
        *mask = local;
    return count;
}

int CM3::CountPossibleMoves(int stopAt)
{
    // The count asks the swap rules, which must not open the wall hint.
    int savedRequest = wallHintRequest;
    wallHintRequest = 0;

    CM3Item* grid[M3_CELLS];
    CopyItemGrid(grid);
    int total = 0;
    auto lineAfterSwap = [&](int x1, int y1, int x2, int y2) {
        std::swap(grid[M3_Index(x1, y1)], grid[M3_Index(x2, y2)]);
        bool line = FindMatches(grid, nullptr) > 0;
        std::swap(grid[M3_Index(x1, y1)], grid[M3_Index(x2, y2)]);
        return line;
    };

    for (int y = 0; y < M3_ROWS && total < stopAt; ++y) {
        for (int x = 0; x + 1 < M3_COLUMNS && total < stopAt; ++x) {
            const CM3Item* it = grid[M3_Index(x, y)];
            if (CM3Item::GetType(it) == M3_ITEM_BONUS && BonusKind(it) != M3_BONUS_STAR)
                ++total;
            // A dice about to be made counts as a move.
            const CM3Cell* c = CellAt(x, y);
            if (c && c->pendingBonusKind == M3_BONUS_DICE)
                ++total;
            if (IsSwapAllowed(x, y, x + 1, y) && lineAfterSwap(x, y, x + 1, y))
                ++total;
        }
    }
    for (int x = 0; x < M3_COLUMNS && total < stopAt; ++x)
        for (int y = 0; y + 1 < M3_ROWS && total < stopAt; ++y)
            if (IsSwapAllowed(x, y, x, y + 1) && lineAfterSwap(x, y, x, y + 1))
                ++total;

    wallHintRequest = savedRequest;
    return total;
}
