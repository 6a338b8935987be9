/*
 * Selection and swaps: the three mouse handlers, which cells may move,
 * which neighbour swaps are allowed, the swap test that keeps a swap or
 * sends it back, and starting a swap with its move count.
 */
#include <cstdlib>

#include "gui/pictures_set.h"
#include "match3/board_local.h"
#include "match3/hints/hint_scheduler.h"
#include "match3/items/bonus.h"
#include "match3/items/coin.h"
#include "match3/items/key.h"
#include "match3/items/standart.h"
#include "services/persistence/profiles.h"

namespace {

// Without a loaded profile this reports hints as off, so callers need no null test of their own.
bool HintsOn()
{
    return g_profiles && !g_profiles->AreHintsOff();
}

} // namespace

// UpdateBoard clears notReady at the start of every frame, so whatever holds input back through it
// has to raise it again each frame.
bool CM3::IsInputFree() const
{
    return !ended && !shuffle && !forcedShuffle && !notReady;
}

// The tests go from the cell to the item's own state and then to its type. The type cases decide
// last: a coin moves only as a half that is not already joining, and a static bomb stays put
// although other bonuses move.
bool CM3::IsCellMovable(int x, int y) const
{
    const CM3Cell* c = CellAt(x, y);
    if (!c)
        return false;
    if (c->IsLocked() || c->IsBlackFogClosed() || c->HasZhuk() || CM3Cell::IsBusy(c) || c->incoming || c->IsFogged())
        return false;
    if (c->ice)
        return false;
    const CM3Item* it = c->item.get();
    if (!it || it->swapMoving || it->marked || it->burst || it->chained)
        return false;
    switch (it->type) {
    case M3_ITEM_STANDART:
    case M3_ITEM_KAPLJA:
        return true;
    case M3_ITEM_COIN: {
        const auto* coin = static_cast<const CM3CoinItem*>(it);
        return coin->IsHalf() && !coin->joining;
    }
    case M3_ITEM_BONUS:
        return static_cast<const CM3BonusItem*>(it)->kind != M3_BONUS_STATIC_BOMB;
    case M3_ITEM_KEY: {
        const auto* key = static_cast<const CM3KeyItem*>(it);
        return !key->moving && !key->removed;
    }
    default:
        return false;
    }
}

// Ice and chains, which stop an item in IsCellMovable, are not tested here, so such an item can
// still be part of a match.
bool CM3::IsItemMatchable(const CM3Item* item) const
{
    if (CM3Item::GetType(item) != M3_ITEM_STANDART)
        return false;
    if (item->swapMoving || item->marked || item->burst || item->countdown > 0)
        return false;
    // The cell comes from the item's own cellX and cellY. An item that has only been exchanged in
    // a trial grid is therefore still judged by the cell it really sits in.
    const CM3Cell* c = CellAt(item->cellX, item->cellY);
    return c && !c->IsFogged() && !c->IsBlackFogClosed() && !c->HasZhuk() && !c->IsLocked();
}

bool CM3::IsSwapAllowed(int x1, int y1, int x2, int y2)
{
    // The request is good for one call. It is taken and cleared before any test, so a swap refused
    // for another reason cannot leave it behind for a later one.
    bool hintRequested = wallHintRequest != 0;
    wallHintRequest = 0;

    if (!IsCellMovable(x1, y1) || !IsCellMovable(x2, y2))
        return false;
    // Exactly one step sideways or up and down passes. (2,3) and (3,3) give 1, a diagonal pair
    // gives 2, and a cell with itself gives 0.
    if (std::abs(x1 - x2) + std::abs(y1 - y2) != 1)
        return false;
    const CM3Cell* a = CellAt(x1, y1);
    const CM3Cell* b = CellAt(x2, y2);
    int ta = CM3Cell::GetItemType(a), tb = CM3Cell::GetItemType(b);
    bool wall;
    if (x1 == x2) {
        // In a column, keys and coin halves may not move at all, and a kaplja may not enter a cell
        // with a tile. The row branch is the reverse: a kaplja never moves sideways, while keys
        // and coin halves do, unless the cell they enter has a tile.
        if (ta == M3_ITEM_KEY || ta == M3_ITEM_COIN || tb == M3_ITEM_KEY || tb == M3_ITEM_COIN)
            return false;
        if ((ta == M3_ITEM_KAPLJA && b->tile) || (tb == M3_ITEM_KAPLJA && a->tile))
            return false;
        // Only the upper cell is asked for the wall between the two: for (3,4) and (3,5) that is
        // the bottom wall of (3,4). In a row the left cell answers with its right wall.
        wall = (y1 < y2 ? a : b)->HasBottomWall();
    } else {
        if (ta == M3_ITEM_KAPLJA || tb == M3_ITEM_KAPLJA)
            return false;
        if (((ta == M3_ITEM_KEY || ta == M3_ITEM_COIN) && b->tile) ||
            ((tb == M3_ITEM_KEY || tb == M3_ITEM_COIN) && a->tile))
            return false;
        wall = (x1 < x2 ? a : b)->HasRightWall();
    }
    if (wall) {
        if (hintRequested)
            ShowThroughWallHint();
        return false;
    }
    return true;
}

bool CM3::SwapMakesMove(int x1, int y1, int x2, int y2)
{
    if (!M3_OnBoard(x1, y1) || !M3_OnBoard(x2, y2))
        return false;
    // The swap is tried on a copy of the item pointers, so the cells keep their items whatever the
    // result.
    CM3Item* grid[M3_CELLS];
    CopyItemGrid(grid);
    std::swap(grid[M3_Index(x1, y1)], grid[M3_Index(x2, y2)]);
    if (FindMatches(grid, nullptr) > 0)
        return true;
    // A swap with a bonus on either side counts as a move even when it lines nothing up.
    if (CM3Cell::GetItemType(CellAt(x1, y1)) == M3_ITEM_BONUS || CM3Cell::GetItemType(CellAt(x2, y2)) == M3_ITEM_BONUS)
        return true;
    return CanKeyOpenLock(grid, x1, y1, x2, y2) || JoinsCoinHalves(grid, x1, y1, x2, y2) ||
           CanKapljaDrop(grid, x1, y1, x2, y2);
}

// Adjacency and walls are not checked here, so callers must have passed IsSwapAllowed first, as
// both mouse handlers do.
void CM3::TrySwap(int x1, int y1, int x2, int y2)
{
    ClickBonus(-1, -1);
    bool accepted = SwapMakesMove(x1, y1, x2, y2);
    lastMoveCount = 0;

    CM3Cell* a = CellAt(x1, y1);
    CM3Cell* b = CellAt(x2, y2);
    if (a && b && a->item && b->item) {
        // Both items start moving whatever the verdict. The item carries the verdict in
        // swapAccepted, so a refused swap is seen to move as well.
        auto start = [accepted](CM3Item* it, int tx, int ty) {
            it->targetX = tx;
            it->targetY = ty;
            it->swapProgress = 0;
            it->swapMoving = 1;
            it->swapReturning = 0;
            it->swapAccepted = accepted;
        };
        start(a->item.get(), x2, y2);
        start(b->item.get(), x1, y1);
    }
    // A refused swap ends here: it costs no move, and fires and beetles do not count down.
    if (!accepted)
        return;

    TriggerMovingObjects();
    CountDownFire();
    // This releases beetles that have already walked, since UpdateZhuk holds them while
    // stepPending is not zero.
    CountDownZhuks();
    ResetCoinDirections();
    lastSwap[0] = x1;
    lastSwap[1] = y1;
    lastSwap[2] = x2;
    lastSwap[3] = y2;
    justSwapped[0] = justSwapped[1] = 1;

    bool count = true;
    if (HasMovesLimit()) {
        // Firing a star on the last move costs no move.
        int k1 = BonusKind(a ? a->item.get() : nullptr), k2 = BonusKind(b ? b->item.get() : nullptr);
        bool star = (k1 == M3_BONUS_STAR && (k2 == 0 || k2 == M3_BONUS_STAR)) || k2 == M3_BONUS_STAR;
        // Moves added by the profile raise the limit. With MovesLimit 20 and 5 added the limit is
        // 25, so a star fired at movesMade 24 is free, because 24 + 1 reaches it.
        int limit = (g_profiles ? g_profiles->GetAddedMoves() : 0) + MovesLimit;
        if (star && movesMade + 1 >= limit)
            count = false;
    }
    if (count) {
        ++movesMade;
        if (hints)
            hints->OnMoveCounted();
    }
    idleClock = 0;
    HideMouseOverHint();
}

// ---- the mouse ----

namespace {

// Presses and releases act on the board only while the field panel is in;
// otherwise they bring it back.
bool PanelConsumes(CM3& b)
{
    if (b.panelSlide == 0)
        return false;
    // Slides 1 and 2 start the return and become 3. Further clicks in state 3 are swallowed
    // without starting it again.
    if (b.panelSlide == 1 || b.panelSlide == 2) {
        if (b.gameDialog)
            b.gameDialog->ShiftIn(-1);
        b.panelSlide = 3;
    }
    return true;
}

bool Gate(const CM3& b)
{
    return b.IsInputBlockedByDialog() || !b.IsInputFree() || b.intro;
}

} // namespace

void CM3::OnMouseDown(double x, double y)
{
    // The gate is tested first, so a press while input is blocked does not bring the panel back
    // either.
    if (Gate(*this) || PanelConsumes(*this))
        return;
    int cx = 0, cy = 0;
    if (!CellAtPoint(x, y, &cx, &cy))
        return;

    if (selection) {
        if (g_profiles && !g_profiles->GetHintStatus(8) && HintsOn() && wallHintCount < 2)
            wallHintRequest = 1;
        // The swap is only requested here and carried out in OnMouseUp. selX and selY stay on the
        // first cell, while pressX and pressY move to the new one, so a drag from this press
        // starts at the new cell.
        if (IsSwapAllowed(cx, cy, selX, selY)) {
            swapRequested = 1;
            requestX = cx;
            requestY = cy;
            if (!IsCellMovable(cx, cy)) {
                ClickBonus(cx, cy);
                return;
            }
            // Pressing the selected cell again drops the selection.
            selection = pressed = 1;
        } else if (cx == selX && cy == selY) {
            ClearSelection();
            ClickBonus(cx, cy);
            return;
        } else if (!IsCellMovable(cx, cy)) {
            ClickBonus(cx, cy);
            return;
        } else {
            selX = cx;
            selY = cy;
            pressed = 1;
        }
    } else {
        if (!IsCellMovable(cx, cy)) {
            ClickBonus(cx, cy);
            return;
        }
        selX = cx;
        selY = cy;
        selection = pressed = 1;
    }
    pressPointX = x;
    pressPointY = y;
    pressX = cx;
    pressY = cy;
    ClickBonus(cx, cy);
}

void CM3::OnMouseMove(double x, double y)
{
    // The position is stored before the gate, so it stays current while input is blocked.
    pointerX = x;
    pointerY = y;
    if (Gate(*this))
        return;

    // The cast to int truncates toward zero, so a quotient of -0.1 would become column 0. Points
    // left of or above the board are therefore set to -1 explicitly.
    int col = x < originX ? -1 : int((x - originX) / CellW);
    int row = y < originY ? -1 : int((y - originY) / CellH);
    int hx = -1, hy = -1;
    if (HasCell(col, row)) {
        hx = col;
        hy = row;
    }
    // The cells are told about hovering only when the hovered cell changes, not on every mouse
    // event.
    if (hx != hoverX || hy != hoverY) {
        hoverX = hx;
        hoverY = hy;
        for (auto& c : cells)
            if (c)
                c->SetToggleHover(c->x == hoverX && c->y == hoverY);
    }

    if (!selection || !pressed)
        return;
    double dx = x - pressPointX, dy = y - pressPointY;
    // The drag must exceed 10 units in a straight line: an offset of (6, 8) gives exactly 100 and
    // is still ignored, (8, 8) gives 128 and passes.
    if (dx * dx + dy * dy <= 100)
        return;
    // The neighbour in the direction of the drag; none past the board's edge.
    int tx = pressX, ty = pressY;
    if (std::abs(dx) >= std::abs(dy)) {
        if (dx < 0 && pressX > 0)
            tx = pressX - 1;
        else if (dx > 0 && pressX < M3_COLUMNS - 1)
            tx = pressX + 1;
        else
            return;
    } else {
        if (dy < 0 && pressY > 0)
            ty = pressY - 1;
        else if (dy > 0 && pressY < M3_ROWS - 1)
            ty = pressY + 1;
        else
            return;
    }
    if (HintsOn() && wallHintCount < 2)
        wallHintRequest = 1;
    // A drag swaps at once, without waiting for the button to be released.
    if (IsSwapAllowed(tx, ty, pressX, pressY)) {
        TrySwap(tx, ty, pressX, pressY);
        ClearSelection();
    }
}

void CM3::OnMouseUp(double x, double y)
{
    if (Gate(*this) || PanelConsumes(*this))
        return;
    if (swapRequested) {
        int rx = 0, ry = 0;
        // Only a release on a neighbour the selection may swap with swaps.
        if (CellAtPoint(x, y, &rx, &ry) && selection && IsSwapAllowed(rx, ry, selX, selY)) {
            TrySwap(rx, ry, selX, selY);
            ClearSelection();
        }
        // The request ends with this release, whether or not it led to a swap.
        swapRequested = 0;
    }
    pressed = 0;
}
