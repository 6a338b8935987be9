/*
 * Gravity and refill, the idle check, the planted dice and the shuffle.
 *
 * Gravity makes three passes over the board every frame: straight down,
 * then from the upper left, then from the upper right, each row from the
 * top and each row from the left. An item moves at most one cell per step;
 * diagonal moves happen only where nothing can come straight down.
 */
#include "engine/engine.h"
#include "match3/board_local.h"
#include "match3/items/bonus.h"
#include "match3/items/kaplja.h"
#include "match3/items/standart.h"
#include "match3/items/stone.h"

namespace {

constexpr int kShuffleRounds = 10000;

// The type rules of falling, for an item in a cell whose lower neighbour
// is below (null when missing).
bool TypeMayFall(const CM3Item* it, bool diagonal, const CM3Cell* below)
{
    switch (CM3Item::GetType(it)) {
    case M3_ITEM_STANDART: {
        const auto* p = static_cast<const CM3StandartItem*>(it);
        return !p->chained && !p->starTarget;
    }
    case M3_ITEM_KAPLJA:
        return !diagonal && !(below && below->tile);
    case M3_ITEM_BOX:
        return !diagonal;
    case M3_ITEM_STONE:
        return static_cast<const CM3StoneItem*>(it)->CanFall();
    // Bonuses, coins, keys and the other types not named above stay where they are.
    default:
        return false;
    }
}

// A piece the shuffle may give a new colour.
bool Recolourable(const CM3& b, const CM3Cell* c)
{
    const CM3StandartItem* p = c ? AsStandart(c->item.get()) : nullptr;
    if (!p || c->IsLocked() || p->chained || c->attr.DisableBonus != 0)
        return false;
    // Pieces in the middle of a move keep theirs.
    if (p->marked || p->falling || p->swapMoving)
        return false;
    return p->colour >= 0 && p->colour < b.ItemKindCount && b.kinds[p->colour].chance != 0;
}

} // namespace

// Tells whether an empty cell is fed with new pieces rather than by a neighbour. The first rule
// that applies decides: the forbidding attribute comes before all others, then the top row and a
// wall overhead generate, and under an open cell the pieces come from that cell unless its item is
// a generator.
bool CM3::IsGenerationPoint(int x, int y) const
{
    const CM3Cell* c = CellAt(x, y);
    if (c && c->attr.DisableItemGeneration != 0)
        return false;
    if (y == 0)
        return true;
    const CM3Cell* above = CellAt(x, y - 1);
    if (above && above->HasBottomWall())
        return true;
    if (above) {
        if (!c)
            return false;
        return above->item && above->item->generator;
    }
    if (c && c->attr.ForceTileGeneration != 0)
        return true;
    // From here on there is no cell above. If an upper neighbour can reach this cell past the
    // walls, it waits for a diagonal fall; with both ways shut it has to generate or it would stay
    // empty.
    const CM3Cell* upperRight = CellAt(x + 1, y - 1);
    if (upperRight && !upperRight->HasBottomWall() && !(c && c->HasRightWall()))
        return false;
    const CM3Cell* upperLeft = CellAt(x - 1, y - 1);
    const CM3Cell* left = CellAt(x - 1, y);
    if (upperLeft && !upperLeft->HasBottomWall() && (!left || !left->HasRightWall()))
        return false;
    return true;
}

// The test of the source cell for straight and diagonal falls. It looks at item, not incoming, so
// a piece still on its way cannot be sent on before it lands. A cell reserved for a bonus or with
// a wall beneath keeps its item.
bool CM3::CanFallFrom(int x, int y, bool diagonal) const
{
    const CM3Cell* c = CellAt(x, y);
    if (!c || c->pendingBonusKind != 0 || c->bonusCreation || c->HasBottomWall())
        return false;
    const CM3Item* it = c->item.get();
    if (!it || it->swapMoving || it->marked || it->burst)
        return false;
    return TypeMayFall(it, diagonal, CellAt(x, y + 1));
}

// Tells whether the column will still deliver, so that a diagonal fall holds back. It searches
// upwards from row y for an incoming item and gives up at a hole or a wall: asked for row 4, with
// a piece entering row 2 and no hole or wall from there down, it gives true. An item resting in
// row y that cannot fall ends the search at once, a toggle or leaf excepted.
bool CM3::IsItemComingDown(int x, int y, bool diagonal) const
{
    const CM3Cell* c = CellAt(x, y);
    if (!c)
        return false;
    int t = CM3Cell::GetItemType(c);
    if (c->item && t != M3_ITEM_TOGGLE && t != M3_ITEM_LEAF && !TypeMayFall(c->item.get(), diagonal, CellAt(x, y + 1)))
        return false;
    for (int r = y; r >= 1; --r) {
        const CM3Cell* cc = CellAt(x, r);
        if (!cc || cc->HasBottomWall())
            return false;
        if (cc->incoming)
            return true;
    }
    return false;
}

// Works from the empty cell, which lands its incoming item, takes a new piece or pulls one from
// above. Time plays no part here: items change cells, and landing waits for the arrived flag.
void CM3::TransferDown(double dt)
{
    (void)dt;
    if (initialAnalysisPause > 0)
        return;
    for (int pass = 0; pass < 3; ++pass) {
        // Going from the top lets an item that lands in row y be taken on by row y + 1 in the same
        // pass, so a long fall does not halt at each cell.
        for (int y = 0; y < M3_ROWS; ++y) {
            for (int x = 0; x < M3_COLUMNS; ++x) {
                CM3Cell* c = CellAt(x, y);
                if (!c || c->item || c->flightDelay != 0 || c->blastTarget || c->HasPending())
                    continue;
                if (c->incoming) {
                    if (c->incoming->arrived) {
                        c->item = std::move(c->incoming);
                        CM3Item* it = c->item.get();
                        it->falling = 0;
                        it->arrived = 0;
                        it->cellX = it->targetX = x;
                        it->cellY = it->targetY = y;
                        it->bounce = 1;
                        it->bouncePhase = 0;
                    }
                    continue;
                }
                // A new piece starts one cell higher, at row -1 for the top row, and then enters
                // like any falling item. This comes before the pull, so a generation point does
                // not take from its neighbours.
                if (IsGenerationPoint(x, y)) {
                    auto piece = CreateStandartItem(PickRandomKind(x));
                    piece->cellX = x;
                    piece->cellY = y - 1;
                    piece->targetX = x;
                    piece->targetY = y;
                    piece->falling = 1;
                    piece->fallProgress = 0;
                    piece->arrived = 0;
                    piece->spawned = 1;
                    GetCellPosition(x, y - 1, &piece->x, &piece->y);
                    c->incoming = std::move(piece);
                    continue;
                }
                int sx = x, sy = y - 1;
                bool found = false;
                const CM3Cell* above = CellAt(x, y - 1);
                if (pass == 0) {
                    found = CanFallFrom(x, y - 1, false);
                } else if (!CanFallFrom(x, y - 1, false) && !IsItemComingDown(x, y - 1, false)) {
                    // A diagonal path passes the corner where four cells meet, so a wall on any of
                    // the four edges there closes it. From the upper left these are the right and
                    // bottom of that cell, the right of the left neighbour and the bottom of the
                    // cell above.
                    if (pass == 1) {
                        sx = x - 1;
                        const CM3Cell* ul = CellAt(sx, sy);
                        const CM3Cell* left = CellAt(x - 1, y);
                        found = CanFallFrom(sx, sy, true) && ul && !ul->HasBottomWall() && !ul->HasRightWall() &&
                                (!left || !left->HasRightWall()) && (!above || !above->HasBottomWall());
                    } else {
                        sx = x + 1;
                        const CM3Cell* ur = CellAt(sx, sy);
                        found = CanFallFrom(sx, sy, true) && ur && !ur->HasBottomWall() &&
                                (!above || (!above->HasBottomWall() && !above->HasRightWall())) &&
                                !c->HasRightWall();
                    }
                }
                if (!found)
                    continue;
                CM3Cell* src = CellAt(sx, sy);
                // The source is empty at once, so what lies above it can follow in a later pass or
                // frame. The item's cellX and cellY keep the old cell until it lands.
                c->incoming = std::move(src->item);
                CM3Item* it = c->incoming.get();
                it->targetX = x;
                it->targetY = y;
                it->falling = 1;
                it->fallProgress = 0;
                it->arrived = 0;
                it->spawned = 0;
            }
        }
    }
}

bool CM3::CanPlantDice(int x, int y, int kind) const
{
    if (kind == M3_BONUS_DICE) {
        // One dice at a time, also while the one planted is still being made.
        for (const auto& c : cells)
            if (c && (BonusKind(c->item.get()) == M3_BONUS_DICE || BonusKind(c->incoming.get()) == M3_BONUS_DICE ||
                      c->pendingBonusKind == M3_BONUS_DICE))
                return false;
    }
    const CM3Cell* c = CellAt(x, y);
    return IsCellMovable(x, y) && CM3Cell::GetItemType(c) == M3_ITEM_STANDART && c->attr.DisableBonus == 0;
}

// Recolours until no line is ready and a move exists. False means that no piece could change; true
// also covers running out of rounds. Unlike at the level start, bonuses are not added to the moves
// here.
bool CM3::ShuffleRounds(bool crossFade)
{
    bool any = false;
    for (const auto& c : cells)
        any = any || Recolourable(*this, c.get());
    if (!any)
        return false;
    for (int round = 1; round <= kShuffleRounds; ++round) {
        for (int y = M3_ROWS - 1; y >= 0; --y) {
            for (int x = 0; x < M3_COLUMNS; ++x) {
                CM3Cell* c = CellAt(x, y);
                if (!Recolourable(*this, c))
                    continue;
                int colour = PickRandomKind(x);
                c->item = CreateStandartItem(colour, TakeStandart(c->item), crossFade);
            }
        }
        CM3Item* grid[M3_CELLS];
        CopyItemGrid(grid);
        if (FindMatches(grid, nullptr) == 0 && CountPossibleMoves(1) > 0)
            break;
    }
    return true;
}

void CM3::IdleStep(double dt)
{
    if (matchingStopped)
        return;

    // Activated dice are marked at the end of a forced shuffle, so they stay on the board while it
    // is shown.
    auto endForcedShuffle = [this] {
        forcedShuffle = 0;
        for (auto& c : cells) {
            CM3BonusItem* dice = c ? AsBonus(c->item.get()) : nullptr;
            if (dice && dice->kind == M3_BONUS_DICE && dice->activated)
                dice->marked = 1;
        }
    };

    if (!shuffle) {
        // The search repeats while the last count was 0 or 1; a count of 2 or more stops it until
        // lastMoveCount is lowered again. A forced shuffle waits for 0.2 s of calm instead of 2.5
        // s.
        bool due = (idleClock > 2.5 && lastMoveCount <= 1) || (forcedShuffle && idleClock > 0.2);
        if (due) {
            lastMoveCount = CountPossibleMoves(2);
            if (lastMoveCount == 0 || forcedShuffle) {
                // Nothing that could take a new colour: no shuffle to show.
                shuffle = 1;
                shuffleClock = 0;
                if (!ShuffleRounds(true)) {
                    shuffle = 0;
                    // With shuffle back at 0 the block below does not run, so the forced state has
                    // to be ended here.
                    if (forcedShuffle)
                        endForcedShuffle();
                }
            } else if (lastMoveCount == 1 && movesMade > 0) {
                // One move is left: the dice goes to a cell of the last swap if one fits, else to
                // the first fitting cell, column by column from the left.
                int tries[2][2] = { { lastSwap[0], lastSwap[1] }, { lastSwap[2], lastSwap[3] } };
                bool planted = false;
                for (auto& t : tries) {
                    if (!planted && CanPlantDice(t[0], t[1], M3_BONUS_DICE)) {
                        CM3Cell* c = CellAt(t[0], t[1]);
                        // The pending kind and the mark each make CanFallFrom refuse the cell, and
                        // the pending kind also keeps CanPlantDice from allowing a second dice.
                        c->pendingBonusKind = M3_BONUS_DICE;
                        c->item->marked = 1;
                        planted = true;
                    }
                }
                for (int x = 0; x < M3_COLUMNS && !planted; ++x)
                    for (int y = 0; y < M3_ROWS && !planted; ++y)
                        if (CanPlantDice(x, y, M3_BONUS_DICE)) {
                            CM3Cell* c = CellAt(x, y);
                            c->pendingBonusKind = M3_BONUS_DICE;
                            c->item->marked = 1;
                            planted = true;
                        }
            }
        }
    }

    // The colours are already changed when this starts, in the same frame; it runs the spin for
    // one second and then resets it for the next shuffle.
    if (shuffle) {
        shuffleClock += dt;
        shuffleSpin += 2 * dt;
        shuffleAngle += shuffleSpin;
        if (shuffleClock >= 1.0) {
            shuffle = 0;
            shuffleAngle = shuffleSpin = 0;
            if (forcedShuffle)
                endForcedShuffle();
        }
    }
}
