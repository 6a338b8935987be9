/*
 * Plays a level by itself, always taking the swap that scores best on the board as it stands, with
 * no look further ahead. Play alternates between waiting for a calm board and taking a turn. A
 * turn tries each allowed pair of neighbours, scores the swap as a whole and then adds up what
 * each cell of the resulting lines would do to its surroundings. The scores only rank swaps
 * against each other, so changing one weight shifts the choice on every level. Time is counted in
 * simulated frames, and each step of the harness has to be added to the played time.
 */
#include "family_player.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "match3/board_local.h"
#include "match3/items/bonus.h"
#include "match3/items/box.h"
#include "match3/items/cannon.h"
#include "match3/items/coin.h"
#include "match3/items/fire.h"
#include "match3/items/item_util.h"
#include "match3/items/kaplja.h"
#include "match3/items/standart.h"
#include "match3/items/stump.h"
#include "match3/items/toggle.h"
#include "match3/items/trunk.h"
#include "support/m3_harness.h"

namespace {

// The cast rests on the type alone, so T and the type constant must belong together. A missing
// cell or another type gives null.
template <class T>
const T* ItemOf(const CM3Cell* c, int type)
{
    return c && CM3Cell::GetItemType(c) == type ? static_cast<const T*>(c->item.get()) : nullptr;
}

// Coins within two cells of (x, y): what a fired bonus may reach.
int CoinsNear(const CM3& b, int x, int y)
{
    // Looks at the 5 by 5 square round the cell, the centre included.
    int coins = 0;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            if (const CM3Cell* c = b.CellAt(x + dx, y + dy); CM3Cell::GetItemType(c) == M3_ITEM_COIN)
                ++coins;
    return coins;
}

// A lock in row y on the far side of x, seen from a key that slides the other way.
bool LockThatWay(const CM3& b, int x, int y, int step)
{
    // The step must be 1 or -1, as 0 would never leave the loop. The search starts at x itself: a
    // key at column 5 sliding left into column 4 looks at 4, 3, 2, 1, 0.
    for (int lx = x; lx >= 0 && lx < M3_COLUMNS; lx += step)
        if (const CM3Cell* c = b.CellAt(lx, y); c && CoinValue(c->item.get()) == M3_COIN_LOCKED)
            return true;
    return false;
}

} // namespace

M3FamilyPlayer::M3FamilyPlayer(M3Harness& harness)
    : h(harness)
{
}

// A missing board counts as over, so callers test this before they touch the board.
bool M3FamilyPlayer::Over() const
{
    return !h.board || h.board->won || h.board->finished;
}

// True means that a swap can be made now. False means that the level is over or the frames ran
// out.
bool M3FamilyPlayer::WaitForTurn(int maxFrames)
{
    CM3* b = h.board.get();
    for (int i = 0; i < maxFrames; ++i) {
        if (Over())
            return false;
        if (h.IsCalm() && b->IsInputFree() && !b->intro && !b->IsInputBlockedByDialog())
            return true;
        h.Step(1);
        played += M3Harness::kDt;
    }
    return false;
}

// Scores one cell of a line: first what lies on it, then what its neighbours gain from the hit.
// The cell must exist, and the mask must hold all the cells hit by the same swap.
int M3FamilyPlayer::ScoreHitCell(const CM3HitMask& mask, int x, int y) const
{
    const CM3* b = h.board.get();
    const CM3Cell* hit = b->CellAt(x, y);
    int score = 1;
    const CM3StandartItem* piece = AsStandart(hit->item.get());
    if (hit->tile && piece && piece->colour >= 0 && piece->colour < b->ItemKindCount &&
        b->kinds[piece->colour].RemovesTile(hit->tileValue))
        score += 8;
    if (hit->ice)
        score += 3;
    // A lit fuse fires its cannon.
    if (hit->cannonFuse)
        for (const auto& c : b->cells)
            if (const auto* gun = ItemOf<CM3CannonItem>(c.get(), M3_ITEM_CANNON))
                if (gun->kind == 2 && gun->fuseX == x && gun->fuseY == y && !gun->shotFlying)
                    score += 12;
    // A piece of the colour a stump gathers.
    if (piece)
        for (const auto& c : b->cells)
            if (const auto* stump = ItemOf<CM3StumpItem>(c.get(), M3_ITEM_STUMP))
                if (stump->state == 2 && stump->wanting && !stump->full && stump->kind - 1 == piece->colour)
                    score += 4;
    // A drop above comes down.
    if (ItemOf<CM3KapljaItem>(b->CellAt(x, y - 1), M3_ITEM_KAPLJA))
        score += 6;
    bool besideFire = false;
    for (const auto& d : M3_HIT_NEIGHBOURS) {
        const CM3Cell* n = b->CellAt(x + d[0], y + d[1]);
        if (!n || M3_WallBetween(hit, d[0], d[1]))
            continue;
        const CM3Item* it = n->item.get();
        int type = CM3Item::GetType(it);
        // Noted before the cells of the line are skipped, so a burning cell within the line counts
        // too.
        if (n->fireState == 1 ||
            (type == M3_ITEM_FIRE_SOURCE && static_cast<const CM3FireSourceItem*>(it)->kind == 1))
            besideFire = true;
        // Cells of the line get their own call, and would otherwise be scored as neighbours as
        // well.
        if (mask.At(n->x, n->y))
            continue;
        bool coin = type == M3_ITEM_COIN;
        if (coin && !n->IsShielded()) {
            int v = CoinValue(it);
            if (v == M3_COIN_GOLD && it->countdown == 0)
                score += 14;
            else if (v == M3_COIN_DUSTY)
                score += 7;
        }
        // Fog is scored before shielded cells are dropped, since clearing the cover is itself
        // worth a hit.
        if (n->fog && !n->fogClearRequest && n->fogClearClock == 0)
            score += coin ? 8 : 4;
        if (n->IsBlackFogClosed())
            score += coin ? 4 : 2;
        if (n->IsShielded())
            continue;
        if (type == M3_ITEM_LEAF)
            score += 3;
        if (type == M3_ITEM_BOX) {
            // The box's side that faces the hit: 1 right, 2 top, 3 left, 4 bottom.
            int from = d[0] < 0 ? 1 : d[0] > 0 ? 3 : d[1] < 0 ? 4 : 2;
            // A box to the right of the hit is struck on its left side, 3, so a shield on side 3
            // earns nothing.
            if (static_cast<const CM3BoxItem*>(it)->shieldSide != from)
                score += 3;
        }
        // A key slides into the cleared cell: good on its way to a lock.
        if (type == M3_ITEM_KEY && d[1] == 0)
            score += LockThatWay(*b, x, y, -d[0]) ? 20 : 2;
        // Locked coins among the button's cells speak for a press and open ones against it: two
        // locked and one open give 6 + 6 - 6 = 6.
        if (type == M3_ITEM_TOGGLE) {
            const auto* button = static_cast<const CM3ToggleButtonItem*>(it);
            for (const auto* list : { &button->blocked, &button->unblocked })
                for (const auto& cell : *list)
                    if (const CM3Cell* c = b->CellAt(cell.first, cell.second); CM3Cell::GetItemType(c) == M3_ITEM_COIN)
                        score += c->IsLocked() ? 6 : -6;
        }
        // The neighbour may be any cell of a trunk's 2 by 2 block, while the state is read from
        // the trunk at its upper left. So all cells are searched for an active one whose block
        // covers the neighbour.
        if (type == M3_ITEM_TRUNK)
            for (const auto& c : b->cells)
                if (const auto* trunk = ItemOf<CM3TrunkItem>(c.get(), M3_ITEM_TRUNK))
                    if (trunk->active && trunk->state == 1 && n->x - trunk->cellX >= 0 && n->x - trunk->cellX <= 1 &&
                        n->y - trunk->cellY >= 0 && n->y - trunk->cellY <= 1)
                        score += 25;
    }
    // Fire spreads from a line beside it, and melts the frozen coins it reaches.
    if (besideFire) {
        // With two frozen coins beside the cell this comes to 3 + 12 + 12 = 27.
        score += 3;
        for (const auto& d : M3_HIT_NEIGHBOURS) {
            const CM3Cell* n = b->CellAt(x + d[0], y + d[1]);
            if (n && CoinValue(n->item.get()) == M3_COIN_FROZEN &&
                !static_cast<const CM3CoinItem*>(n->item.get())->unlock)
                score += 12;
        }
    }
    return score;
}

int M3FamilyPlayer::ScoreSwap(int x1, int y1, int x2, int y2) const
{
    CM3* b = h.board.get();
    // A swapped bonus goes off where it stands.
    int score = 0;
    // A bonus decides the score alone, without a look at lines. A star is worth 20, another kind
    // with two coins near 6 + 20 = 26.
    for (const CM3Cell* own : { b->CellAt(x1, y1), b->CellAt(x2, y2) })
        if (const CM3BonusItem* bonus = AsBonus(own->item.get()))
            score += bonus->kind == M3_BONUS_STAR ? 20 : 6 + 10 * CoinsNear(*b, own->x, own->y);
    if (score > 0)
        return score;

    // The swap is tried on a copy of the grid, so the board itself stays as it is.
    CM3Item* grid[M3_CELLS];
    b->CopyItemGrid(grid);
    std::swap(grid[M3_Index(x1, y1)], grid[M3_Index(x2, y2)]);
    CM3HitMask mask;
    // A move without a line is worth 15 if it brings a key to a lock or lets a drop fall, else 2.
    if (b->FindMatches(grid, &mask) == 0)
        return b->CanKeyOpenLock(grid, x1, y1, x2, y2) || b->CanKapljaDrop(grid, x1, y1, x2, y2) ? 15 : 2;
    // Counts the whole mask, so two separate lines of three make six and earn the 12 as well.
    int cells = 0;
    for (int x = 0; x < M3_COLUMNS; ++x)
        for (int y = 0; y < M3_ROWS; ++y)
            if (mask.At(x, y)) {
                ++cells;
                score += ScoreHitCell(mask, x, y);
            }
    // A longer line leaves a bonus.
    if (cells >= 4)
        score += cells >= 5 ? 12 : 6;
    return score;
}

bool M3FamilyPlayer::TakeTurn()
{
    CM3* b = h.board.get();
    int best = -1;
    int bx1 = -1, by1 = -1, bx2 = -1, by2 = -1;
    for (int x = 0; x < M3_COLUMNS; ++x) {
        for (int y = 0; y < M3_ROWS; ++y) {
            if (!b->IsCellMovable(x, y))
                continue;
            // Looking only right and down meets each pair of neighbours once.
            for (const auto& d : { std::pair{ 1, 0 }, std::pair{ 0, 1 } }) {
                int nx = x + d.first, ny = y + d.second;
                if (!b->IsSwapAllowed(x, y, nx, ny) || !b->SwapMakesMove(x, y, nx, ny))
                    continue;
                int s = ScoreSwap(x, y, nx, ny);
                // Only a higher score replaces the best, so among equals the first in column order
                // wins and the choice is repeatable.
                if (s > best) {
                    best = s;
                    bx1 = x;
                    by1 = y;
                    bx2 = nx;
                    by2 = ny;
                }
            }
        }
    }
    if (best < 0)
        return false;
    h.Swap(bx1, by1, bx2, by2);
    ++swaps;
    return true;
}

bool M3FamilyPlayer::Play(double seconds)
{
    while (played < seconds) {
        // The added frame makes up for rounding down: with half a frame left, 0 + 1 still allows
        // one step.
        if (!WaitForTurn(int((seconds - played) / M3Harness::kDt) + 1))
            break;
        if (!TakeTurn()) {
            // Nothing to swap: the board shuffles after a while of calm.
            ++idleTurns;
            h.Step(32);
            played += 32 * M3Harness::kDt;
            continue;
        }
        h.Step(1);
        played += M3Harness::kDt;
    }
    // The level closes once the board has been calm a moment.
    for (int i = 0; i < 64 * 5 && !Over(); ++i) {
        h.Step(1);
        played += M3Harness::kDt;
    }
    // A level that finished without being won counts as a failure.
    return h.board && h.board->won;
}
