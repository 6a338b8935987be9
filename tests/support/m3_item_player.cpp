/*
 * Plays a level by repeating one cycle: step until the board is calm, score every action on offer,
 * carry out the best one through the harness, and step again. The scores are plain weights that
 * only mean something against each other, so changing one shifts the choice between swaps and
 * bonuses everywhere. ScoreSwap and ScoreBonus judge the two sorts of action, and both lean on
 * per-cell scores. Each step taken here is added to played, which is what the time limit in Play
 * is measured against.
 */
#include "support/m3_item_player.h"

#include <set>
#include <utility>

#include "match3/board_local.h"
#include "match3/items/bomb_button.h"
#include "match3/items/bonus.h"
#include "match3/items/coin.h"
#include "match3/items/standart.h"
#include "support/m3_harness.h"

namespace {

// Expects a step to one side: dy matters only when dx is 0. Only the walls of c are asked.
bool WallBetween(const CM3Cell* c, int dx, int dy)
{
    if (dx < 0)
        return c->HasLeftWall();
    if (dx > 0)
        return c->HasRightWall();
    if (dy < 0)
        return c->HasTopWall();
    return c->HasBottomWall();
}

const int kSides[4][2] = { { 0, 1 }, { 0, -1 }, { 1, 0 }, { -1, 0 } };

// The cast relies on the type test before it, so the two must stay in this order.
bool HasBombOfColour(const CM3& b, int colour)
{
    for (const auto& c : b.cells)
        if (c && CM3Cell::GetItemType(c.get()) == M3_ITEM_BOMB &&
            static_cast<const CM3BombBombButtonItem*>(c->item.get())->colour == colour)
            return true;
    return false;
}

} // namespace

M3Player::M3Player(M3Harness& harness)
    : h(harness)
{
}

bool M3Player::Won() const
{
    return h.board && h.board->won;
}

// Neither won nor lost holds while the level runs or when there is no board.
bool M3Player::Lost() const
{
    return h.board && h.board->finished && !h.board->won;
}

// False means the level is over or the frames ran out; Play sorts out which. Waiting costs board
// time, so each step is added to played.
bool M3Player::WaitForTurn(int maxFrames)
{
    CM3* b = h.board.get();
    for (int i = 0; i < maxFrames; ++i) {
        if (Won() || Lost())
            return false;
        // IsCalm comes first because it is false without a board, which keeps b from being used
        // when null.
        if (h.IsCalm() && b->IsInputFree() && !b->intro && !b->IsInputBlockedByDialog())
            return true;
        h.Step(1);
        played += M3Harness::kDt;
    }
    return false;
}

// What a hit on cell (x, y) reaches beside the cell's own piece.
int M3Player::ScoreHitCell(int x, int y, const CM3Item* piece) const
{
    const CM3* b = h.board.get();
    const CM3Cell* c = b->CellAt(x, y);
    if (!c)
        return 0;
    // Any existing cell is worth 1, and extras add up: a tile the piece removes plus ice gives 1 +
    // 8 + 3 = 12.
    int score = 1;
    const CM3StandartItem* p = AsStandart(piece);
    // The colour is range-checked before it indexes kinds. The piece is passed in because the cell
    // still holds the one from before the swap.
    if (c->tile && p && p->colour >= 0 && p->colour < b->ItemKindCount && b->kinds[p->colour].RemovesTile(c->tileValue))
        score += 8;
    if (c->bombButton && !c->bombButtonPressed && c->bombButtonKind < 3 && HasBombOfColour(*b, c->bombButtonKind))
        score += 10;
    if (c->ice)
        score += 3;
    return score;
}

// Tries three cases in turn: a bonus among the two pieces, coin halves that join, then ordinary
// lines. Both cells must exist, which TakeTurn ensures by asking for accepted swaps only.
int M3Player::ScoreSwap(int x1, int y1, int x2, int y2) const
{
    CM3* b = h.board.get();
    const CM3Cell* a = b->CellAt(x1, y1);
    const CM3Cell* c = b->CellAt(x2, y2);
    int score = 0;
    // A swapped bonus fires as if clicked; a star strikes the partner's colour.
    for (int k = 0; k < 2; ++k) {
        const CM3Cell* own = k ? c : a;
        const CM3Cell* other = k ? a : c;
        const CM3BonusItem* bonus = AsBonus(own->item.get());
        if (!bonus)
            continue;
        // A star with 12 pieces of the partner's colour on the board scores 20 + 24 = 44. Beside
        // anything but a standard piece it adds nothing.
        if (bonus->kind == M3_BONUS_STAR) {
            const CM3StandartItem* partner = AsStandart(other->item.get());
            if (!partner)
                continue;
            int pieces = 0;
            for (const auto& cell : b->cells)
                if (const CM3StandartItem* q = cell ? AsStandart(cell->item.get()) : nullptr)
                    if (q->colour == partner->colour)
                        ++pieces;
            score += 20 + 2 * pieces;
        } else {
            score += 5 + ScoreBonus(own->x, own->y);
        }
    }
    // Once a bonus has scored, lines made by the same swap are not added.
    if (score > 0)
        return score;

    // The swap is tried on a copy, so the board stays as it is.
    CM3Item* grid[M3_CELLS];
    b->CopyItemGrid(grid);
    std::swap(grid[M3_Index(x1, y1)], grid[M3_Index(x2, y2)]);
    // A flat 60 beats most lines, though a bonus with a rich blast can still pass it.
    if (b->JoinsCoinHalves(grid, x1, y1, x2, y2))
        return 60;
    CM3HitMask mask;
    if (b->FindMatches(grid, &mask) == 0)
        return 2; // a key, a drop: something the board accepts
    // A neighbour touching several hit cells is counted once: a gold coin beside two of them adds
    // 14, not 28.
    std::set<std::pair<int, int>> reached;
    // Counts hits over the whole board, so two separate lines of three from one swap make 6 and
    // earn the 12 meant for five or more.
    int cells = 0;
    // Marks rows that hold a coin half. Each hit cell in such a row gains 4, so a line of three
    // along it gains 12 and one crossing it gains 4.
    bool anyHalfRow[M3_ROWS] = {};
    for (const auto& cell : b->cells)
        if (cell && CM3Item::GetType(cell->item.get()) == M3_ITEM_COIN &&
            static_cast<const CM3CoinItem*>(cell->item.get())->IsHalf())
            anyHalfRow[cell->y] = true;
    for (int x = 0; x < M3_COLUMNS; ++x) {
        for (int y = 0; y < M3_ROWS; ++y) {
            if (!mask.At(x, y))
                continue;
            ++cells;
            score += ScoreHitCell(x, y, grid[M3_Index(x, y)]);
            if (anyHalfRow[y])
                score += 4;
            const CM3Cell* hit = b->CellAt(x, y);
            for (const auto& d : kSides) {
                const CM3Cell* n = b->CellAt(x + d[0], y + d[1]);
                // Cells that are hit themselves were already scored by ScoreHitCell. Walls and
                // shields keep a line from reaching its neighbour.
                if (!n || mask.At(n->x, n->y) || WallBetween(hit, d[0], d[1]) || n->IsShielded())
                    continue;
                if (!reached.insert({ n->x, n->y }).second)
                    continue;
                const CM3Item* it = n->item.get();
                int v = CoinValue(it);
                if (v == M3_COIN_GOLD && it->countdown == 0)
                    score += 14;
                else if (v == M3_COIN_DUSTY)
                    score += 7;
                // A bonus that the line sets off brings its own blast along, so that is scored
                // from where it stands.
                int kind = BonusKind(it);
                if (kind == M3_BONUS_STATIC_BOMB || kind == M3_BONUS_RECOVERABLE)
                    score += 10 + ScoreBonus(n->x, n->y);
                if (CM3Item::GetType(it) == M3_ITEM_BOMB_BUTTON &&
                    HasBombOfColour(*b, static_cast<const CM3BombButtonItem*>(it)->colour))
                    score += 12;
            }
        }
    }
    // A longer line through the swapped pieces leaves a bonus.
    if (cells >= 4)
        score += cells >= 5 ? 12 : 6;
    return score;
}

// The area is 5 by 5, column by column: offset (1, -1) is entry 3 * 5 + 1 = 16. The centre, entry
// 12, is the bonus itself and is skipped.
int M3Player::ScoreArea(const unsigned char* area, int cx, int cy) const
{
    const CM3* b = h.board.get();
    int score = 0;
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            if (!area[(dx + 2) * 5 + dy + 2] || (dx == 0 && dy == 0))
                continue;
            const CM3Cell* c = b->CellAt(cx + dx, cy + dy);
            if (!c)
                continue;
            const CM3Item* it = c->item.get();
            // One cell may score several times: a gold coin on an iced cell gives 14 + 3 = 17.
            // Here a dusty coin is worth as much as a gold one, and the countdown is not asked.
            int v = CoinValue(it);
            if (v == M3_COIN_GOLD || v == M3_COIN_DUSTY)
                score += 14;
            else if (v == M3_COIN_STONED)
                score += 10;
            if (c->HasZhuk())
                score += 16;
            if (c->tile)
                score += 6;
            if (c->ice || c->IsFogged())
                score += 3;
            int t = CM3Item::GetType(it);
            if (t == M3_ITEM_STONE || t == M3_ITEM_BOX || t == M3_ITEM_LEAF)
                score += 2;
            if (t == M3_ITEM_BOMB_BUTTON)
                score += 8;
            if (c->bombButton && !c->bombButtonPressed)
                score += 8;
            int kind = BonusKind(it);
            // A fixed 6 instead of a call to ScoreBonus, which would come back here and never end
            // for two bonuses within each other's reach.
            if (kind == M3_BONUS_STATIC_BOMB || kind == M3_BONUS_RECOVERABLE)
                score += 6;
            if (t == M3_ITEM_STANDART)
                score += 1;
        }
    }
    return score;
}

int M3Player::ScoreBonus(int x, int y) const
{
    CM3* b = h.board.get();
    const CM3Cell* c = b->CellAt(x, y);
    const CM3BonusItem* bonus = c ? AsBonus(c->item.get()) : nullptr;
    if (!bonus)
        return 0;
    unsigned char area[25];
    switch (bonus->kind) {
    case M3_BONUS_DYNAMITE:
        b->ShapeBlast(false, 1, x, y, area);
        return ScoreArea(area, x, y);
    case M3_BONUS_ROCKET:
    case M3_BONUS_DYNAMITE_BOX: {
        // Its flights pick their own targets: best kept for the coins that
        // lines do not reach, when few are left.
        int goals = 0;
        // Counts coins and cells with HasZhuk. Six left give the base of 45, seven give 10.
        for (const auto& cell : b->cells)
            if (cell && (CM3Item::GetType(cell->item.get()) == M3_ITEM_COIN || cell->HasZhuk()))
                ++goals;
        b->ShapeBlast(false, 2, x, y, area);
        return (goals <= 6 ? 45 : 10) + ScoreArea(area, x, y);
    }
    // A plain line of three scores 3 and loses to this 9; a line of four (4 + 6 = 10) or one
    // beside a gold coin (3 + 14 = 17) wins.
    case M3_BONUS_DICE:
        // New colours beat a plain line, not a line that takes a coin.
        return 9;
    // A star gets its worth in ScoreSwap, from the colour of its partner, and TakeTurn does not
    // fire it by clicks.
    case M3_BONUS_STAR:
        return 0;
    default:
        b->ShapeBlast(false, 2, x, y, area);
        return ScoreArea(area, x, y);
    }
}

bool M3Player::TakeTurn()
{
    CM3* b = h.board.get();
    // Starting below zero lets an action worth 0 still be taken when nothing better turns up.
    int best = -1, ties = 0;
    int bx1 = -1, by1 = -1, bx2 = -1, by2 = -1; // bx2 < 0: a bonus to fire
    // Equal actions are picked among evenly (seeded), so no part of the
    // board is left standing while the first-found moves churn another.
    auto better = [&](int s) {
        if (s > best) {
            best = s;
            ties = 1;
            return true;
        }
        if (s < best)
            return false;
        // The n-th equal action replaces the held one with a chance of about 1 in n, so three
        // equals end up with a third each. Every call may advance tieState, so call this once per
        // action. The upper bits are used because the low bits of such a generator repeat quickly.
        tieState = tieState * 1103515245u + 12345u;
        return (tieState >> 16) % unsigned(++ties) == 0;
    };
    for (int x = 0; x < M3_COLUMNS; ++x) {
        for (int y = 0; y < M3_ROWS; ++y) {
            if (!b->IsCellMovable(x, y))
                continue;
            const CM3BonusItem* bonus = AsBonus(b->CellAt(x, y)->item.get());
            if (bonus && bonus->kind != M3_BONUS_STAR && !bonus->IsNew() && !bonus->activated) {
                if (better(ScoreBonus(x, y))) {
                    bx1 = x;
                    by1 = y;
                    // Clears the partner left by an earlier swap; otherwise the turn would end in
                    // that swap instead of a firing.
                    bx2 = by2 = -1;
                }
            }
            // Right and down are enough, as each neighbouring pair then comes up exactly once.
            static const int kNext[2][2] = { { 1, 0 }, { 0, 1 } };
            for (const auto& d : kNext) {
                int nx = x + d[0], ny = y + d[1];
                if (!b->IsSwapAllowed(x, y, nx, ny) || !b->SwapMakesMove(x, y, nx, ny))
                    continue;
                if (better(ScoreSwap(x, y, nx, ny))) {
                    bx1 = x;
                    by1 = y;
                    bx2 = nx;
                    by2 = ny;
                }
            }
        }
    }
    // Happens only when no action was accepted at all, not when the scores are low.
    if (best < 0)
        return false;
    if (bx2 < 0) {
        h.Click(bx1, by1);
        h.Click(bx1, by1);
        ++firings;
    } else {
        h.Swap(bx1, by1, bx2, by2);
        ++swaps;
    }
    return true;
}

bool M3Player::Play(double seconds)
{
    while (played < seconds) {
        // Turns the time left into frames, plus one for the fraction: 10 s gives 641. The total
        // may therefore run slightly past the limit.
        int left = int((seconds - played) / M3Harness::kDt) + 1;
        if (!WaitForTurn(left))
            break;
        if (!TakeTurn()) {
            // Nothing to do: the board shuffles after a while of calm.
            ++idleTurns;
            // Half a second of board time, so an idle board is not polled every frame.
            h.Step(32);
            played += 32 * M3Harness::kDt;
            continue;
        }
        // Lets the action take hold; without this frame the next wait could find the board still
        // calm and act again.
        h.Step(1);
        played += M3Harness::kDt;
    }
    // The level closes once the board has been calm a moment.
    for (int i = 0; i < 64 * 5 && !Won() && !Lost(); ++i) {
        h.Step(1);
        played += M3Harness::kDt;
    }
    // A win during the five extra seconds above counts, even though they lie beyond the limit.
    return Won();
}
