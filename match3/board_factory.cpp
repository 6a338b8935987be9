/*
 * The board factory: turns the cell attributes of the level file into
 * items, layers and effects, then draws the random pieces again until the
 * board starts with no ready line and at least one possible move.
 *
 * Every type is made here with its data; what each does is its family's.
 */
#include "effects/curve_mover.h"
#include "effects/particle_system.h"
#include "engine/engine.h"
#include "match3/board_local.h"
#include "match3/hints/hint_scheduler.h"
#include "match3/items/bomb_button.h"
#include "match3/items/bonus.h"
#include "match3/items/bottle.h"
#include "match3/items/box.h"
#include "match3/items/cannon.h"
#include "match3/items/coin.h"
#include "match3/items/fire.h"
#include "match3/items/kaplja.h"
#include "match3/items/key.h"
#include "match3/items/leaf.h"
#include "match3/items/moving_object.h"
#include "match3/items/standart.h"
#include "match3/items/stone.h"
#include "match3/items/stump.h"
#include "match3/items/toggle.h"
#include "match3/items/trunk.h"

namespace {

// Bounds the re-roll: fixed pieces and chances that never give a playable board would loop without
// end. At the cap the last board drawn stands.
constexpr int kRerollRounds = 10000;

// The item of the first rule that applies to the cell's attributes; null
// when none does.
std::unique_ptr<CM3Item> MakeCellItem(CM3& b, CM3Cell& c)
{
    const CM3CellAttributes& a = c.attr;
    // Item is one-based and 0 means none: Item 3 gives colour 2. AnyItem alone leaves the colour
    // at -1, to be drawn in CreateLevelItems. With both set the piece gets its colour here but is
    // still redrawn there.
    if (a.Item != 0 || a.AnyItem != 0) {
        int colour = -1;
        if (a.Item != 0) {
            colour = a.Item - 1;
            if (colour < 0 || colour >= b.ItemKindCount) {
                b.Log("cell (%d, %d): Item %d names no kind of the %d; drawn at random", c.x, c.y, a.Item,
                      b.ItemKindCount);
                colour = -1;
            }
        }
        auto piece = CreateStandartItem(colour);
        // The piece flies in from off the screen towards its cell.
        double sx = c.sx >= 683 ? g_engine->Random_Float(float(c.sx + 50), 1030.0f)
                                : g_engine->Random_Float(-50.0f, float(c.sx - 50));
        double sy = c.sy <= 380 ? g_engine->Random_Float(-50.0f, float(c.sy - 50))
                                : g_engine->Random_Float(float(c.sy + 50), 780.0f);
        piece->flyInCurve = std::make_unique<CCurveMover>();
        piece->flyInCurve->StartWideArc(sx, sy, c.sx, c.sy);
        piece->flyIn = true;
        piece->flyInProgress = 0;
        piece->flyInSpin = g_engine->Random_Float(3.0f, 3.5f);
        if (g_engine->Random_Int(0, 1) != 0)
            piece->flyInSpin = -piece->flyInSpin;
        piece->chained = a.Chain != 0;
        // The mark holds until the first move, when CM3::Update clears it. The pause keeps
        // TransferDown idle and is counted down only outside the intro, so gravity starts about
        // 0.4 s after the intro ends.
        if (a.IgnoreInitialAnalysis != 0) {
            piece->noInitialMatch = 1;
            b.initialAnalysisPause = 0.4;
        }
        piece->cellX = piece->targetX = c.x;
        piece->cellY = piece->targetY = c.y;
        piece->x = sx;
        piece->y = sy;
        return piece;
    }
    std::unique_ptr<CM3Item> item;
    // The order of the chain settles cells with several attributes: Coin and Box together give a
    // coin. With none set the item stays null and the cell starts empty.
    if (a.Coin != 0) {
        auto coin = std::make_unique<CM3CoinItem>();
        coin->SetValue(a.Coin);
        // Values 7 and 8 do not add to the coins to collect, and 8 is not counted as placed
        // either: value 3 raises both counters, 7 raises coinsPlaced alone, 8 neither.
        if (a.Coin != 7 && a.Coin != 8)
            ++b.coinsToCollect;
        if (a.Coin != 8)
            ++b.coinsPlaced;
        item = std::move(coin);
    } else if (a.Box != 0) {
        item = std::make_unique<CM3BoxItem>(a.Box);
    } else if (a.MovingObject != 0) {
        item = std::make_unique<CM3MovingObjectItem>();
    } else if (a.ToggleButton != 0) {
        auto t = std::make_unique<CM3ToggleButtonItem>();
        t->ParseToggleParam(a.ToggleButton, a.ToggleParam);
        item = std::move(t);
    } else if (a.Cannon != 0) {
        auto cannon = std::make_unique<CM3CannonItem>();
        cannon->cellX = c.x;
        cannon->cellY = c.y;
        cannon->SetKind(a.Cannon);
        item = std::move(cannon);
    } else if (a.Key != 0) {
        item = std::make_unique<CM3KeyItem>();
    } else if (a.Stone != 0) {
        item = std::make_unique<CM3StoneItem>(a.Stone);
    } else if (a.BombButtonItem != 0) {
        auto button = std::make_unique<CM3BombButtonItem>();
        button->cellX = c.x;
        button->cellY = c.y;
        button->SetKind(a.BombButtonItem);
        item = std::move(button);
    } else if (a.Bonus != 0) {
        auto bonus = std::make_unique<CM3BonusItem>();
        bonus->SetKind(a.Bonus, 0);
        bonus->chained = a.Chain != 0;
        item = std::move(bonus);
    } else if (a.Bricks != 0) {
        item = std::make_unique<CM3LeafItem>();
    } else if (a.Stump != 0) {
        item = std::make_unique<CM3StumpItem>(a.Stump, a.NeededItem, a.Count, a.NeededCompleteStumpX,
                                              a.NeededCompleteStumpY);
    } else if (a.Kaplja != 0) {
        item = std::make_unique<CM3KapljaItem>();
    } else if (a.BombBombButton != 0) {
        item = std::make_unique<CM3BombBombButtonItem>(a.BombBombButton);
    } else if (a.FireSource != 0) {
        item = std::make_unique<CM3FireSourceItem>(a.FireSource);
    } else if (a.Trunk != 0) {
        auto trunk = std::make_unique<CM3TrunkItem>();
        trunk->ParseParam(a.Param);
        item = std::move(trunk);
    } else if (a.Bottle != 0) {
        auto bottle = std::make_unique<CM3BottleItem>();
        const CM3Cell* above = b.CellAt(c.x, c.y - 1);
        // In a column of three bottles the uppermost keeps its default top and the two below it
        // get 0.
        if (above && above->attr.Bottle != 0)
            bottle->top = 0;
        item = std::move(bottle);
    }
    if (item) {
        item->cellX = item->targetX = c.x;
        item->cellY = item->targetY = c.y;
        item->x = c.sx;
        item->y = c.sy;
    }
    return item;
}

// The button is a layer of the cell, not its item, so a cell can hold both. Kinds 1 and 2 fill all
// three system slots in red or blue, kind 3 only slot 2; another kind is recorded without an
// effect.
void AddBombButtonLayer(CM3& b, CM3Cell& c, int kind)
{
    c.bombButton = 1;
    c.bombButtonKind = kind;
    double cx = c.sx + b.CellW / 2, cy = c.sy + b.CellH / 2;
    if (kind == 1 || kind == 2) {
        bool red = kind == 1;
        c.bombButtonSystems[0] = M3_FireParticles(b.particleDescs[red ? M3P_BUTTON1_1 : M3P_BUTTON2_1], cx, cy);
        c.bombButtonSystems[1] = M3_FireParticles(b.particleDescs[red ? M3P_BUTTON1_2 : M3P_BUTTON2_2], cx, cy);
        c.bombButtonSystems[2] =
            M3_FireParticles(b.particleDescs[red ? M3P_ACTIVATOR_RED : M3P_ACTIVATOR_BLUE], cx, cy);
    } else if (kind == 3) {
        c.bombButtonSystems[2] = M3_FireParticles(b.particleDescs[M3P_ICE_BOMB], cx, cy);
    }
}

} // namespace

// Makes a bare item from its type with fixed constructor values and no position set here, so the
// caller has to place it. An unknown type gives null.
std::unique_ptr<CM3Item> M3_MakeItem(int type)
{
    switch (type) {
    case M3_ITEM_STANDART: return CreateStandartItem(0);
    case M3_ITEM_BOMB: return std::make_unique<CM3BombBombButtonItem>(1);
    case M3_ITEM_BOMB_BUTTON: return std::make_unique<CM3BombButtonItem>();
    case M3_ITEM_KAPLJA: return std::make_unique<CM3KapljaItem>();
    case M3_ITEM_COIN: return std::make_unique<CM3CoinItem>();
    case M3_ITEM_BOX: return std::make_unique<CM3BoxItem>(0);
    case M3_ITEM_STONE: return std::make_unique<CM3StoneItem>(1);
    case M3_ITEM_LEAF: return std::make_unique<CM3LeafItem>();
    case M3_ITEM_BONUS: return std::make_unique<CM3BonusItem>();
    case M3_ITEM_KEY: return std::make_unique<CM3KeyItem>();
    case M3_ITEM_FIRE_SOURCE: return std::make_unique<CM3FireSourceItem>(2);
    case M3_ITEM_CANNON: return std::make_unique<CM3CannonItem>();
    case M3_ITEM_TOGGLE: return std::make_unique<CM3ToggleButtonItem>();
    case M3_ITEM_TRUNK: return std::make_unique<CM3TrunkItem>();
    case M3_ITEM_BOTTLE: return std::make_unique<CM3BottleItem>();
    case M3_ITEM_STUMP: return std::make_unique<CM3StumpItem>(0, 0, 0, -1, -1);
    case M3_ITEM_MOVING_OBJECT: return std::make_unique<CM3MovingObjectItem>();
    default: return nullptr;
    }
}

// Draws a kind in proportion to its chance and keeps, per column, how often the last kind came up
// in a row, so that a third one is replaced while another kind is usable. The level start, the
// refill and the shuffle share these runs. A column outside the board gets a plain draw and leaves
// the runs alone.
int CM3::PickRandomKind(int column)
{
    double sum = 0;
    for (int k = 0; k < ItemKindCount; ++k)
        sum += kinds[k].chance;
    double r = g_engine->Random_Float(0.0f, float(sum));
    // Kind 0 stands when the loop reaches no kind, as with an empty list or when rounding the sum
    // to float puts r just above it.
    int result = 0;
    double running = 0;
    for (int k = 0; k < ItemKindCount; ++k) {
        running += kinds[k].chance;
        // With chances 20, 30 and 50 and r = 45 the running sum goes 20, 50 and stops at kind 1.
        if (running >= r) {
            result = k;
            break;
        }
    }
    if (column < 0 || column >= M3_COLUMNS)
        return result;
    if (result != runKind[column]) {
        runKind[column] = result;
        runCount[column] = 1;
        return result;
    }
    // PrepareLevelStart sets kind and count to 0, so a first draw of kind 0 comes through here and
    // starts its run at 1.
    if (runCount[column] < 2) {
        ++runCount[column];
        return result;
    }
    // A third draw in a row of one kind is drawn again among the others,
    // by their chances: what drawing until another kind comes up gives,
    // in one draw. With no other usable kind the third one stands.
    double others = sum - kinds[result].chance;
    if (!(others > 0))
        return result;
    double r2 = g_engine->Random_Float(0.0f, float(others));
    int pick = -1;
    running = 0;
    for (int k = 0; k < ItemKindCount; ++k) {
        if (k == result || !(kinds[k].chance > 0))
            continue;
        // Set before the test, so that the last usable kind stands if rounding leaves r2 above the
        // running sum. With chances 20, 30, 50 and kind 2 excluded, others is 50; r2 = 35 passes
        // 20 and stops at kind 1.
        pick = k;
        running += kinds[k].chance;
        if (running >= r2)
            break;
    }
    if (pick < 0)
        return result;
    runKind[column] = pick;
    runCount[column] = 1;
    return pick;
}

// Builds the level in steps that must keep their order: the cells get their walls, tiles, items
// and layers; then the toggle buttons mark their linked cells, now that the whole board is laid
// out; then the random pieces are drawn.
void CM3::CreateLevelItems()
{
    notReady = true;

    for (int y = 0; y < M3_ROWS; ++y) {
        for (int x = 0; x < M3_COLUMNS; ++x) {
            CM3Cell* c = CellAt(x, y);
            if (!c)
                continue;
            const CM3CellAttributes& a = c->attr;

            // Walls: of several on one edge the plain wall wins over stones,
            // which win over boards.
            auto wall = [](CM3Wall& w, int boards, int stones, int plain) {
                if (boards != 0)
                    w = CM3Wall { 1, M3_WALL_BOARDS, 0 };
                if (stones != 0)
                    w = CM3Wall { 1, M3_WALL_STONES, 0 };
                if (plain != 0)
                    w = CM3Wall { 1, M3_WALL_PLAIN, 0 };
            };
            // A cell stores its bottom and right edges: its top edge is the bottom wall of the
            // cell above, its left edge the right wall of the left neighbour, which is how the
            // gravity tests read them.
            wall(c->bottomWall, a.BottomBoards, a.BottomStones, a.BottomWall);
            wall(c->rightWall, a.RightBoards, a.RightStones, a.RightWall);

            if (a.Tiles != 0) {
                c->tile = 1;
                c->tileValue = a.Tiles;
                c->tileAlpha = 1.0;
            }

            c->item = MakeCellItem(*this, *c);

            if (a.Frozen != 0)
                c->frozen = 1;
            if (a.Fog != 0)
                AddFog(x, y);
            if (a.BlackFog != 0)
                AddBlackFog(x, y);
            if (a.Zhuk != 0)
                AddZhuk(x, y, a.Zhuk);
            if (a.BombButton != 0)
                AddBombButtonLayer(*this, *c, a.BombButton);
            // Rows run downwards, so the item above is already made. Its generator mark lets
            // IsGenerationPoint feed new pieces into the cell beneath it; without an item above
            // nothing is marked.
            if (a.ForceTileGeneration != 0 && y > 0) {
                CM3Cell* above = CellAt(x, y - 1);
                if (above && above->item)
                    above->item->generator = 1;
            }
        }
    }

    for (auto& c : cells) {
        if (!c || CM3Item::GetType(c->item.get()) != M3_ITEM_TOGGLE)
            continue;
        auto* button = static_cast<CM3ToggleButtonItem*>(c->item.get());
        // Must come before the reset below, which destroys an invisible button.
        button->MarkLinkedCells();
        // An invisible button only sets its cells up.
        if (button->invisible)
            c->item.reset();
    }

    // The re-roll: draw the random pieces again until no line is ready and
    // a move exists. A board without random pieces needs only one look.
    bool anyRandom = false;
    for (auto& c : cells) {
        const CM3StandartItem* p = c ? AsStandart(c->item.get()) : nullptr;
        if (p && (p->colour < 0 || c->attr.AnyItem != 0))
            anyRandom = true;
    }
    for (int round = 1;; ++round) {
        // Bottom row first, so a column's successive draws go to cells one above the other and
        // PickRandomKind's limit of two works against upright lines.
        for (int y = M3_ROWS - 1; y >= 0; --y) {
            for (int x = 0; x < M3_COLUMNS; ++x) {
                CM3Cell* c = CellAt(x, y);
                const CM3StandartItem* p = c ? AsStandart(c->item.get()) : nullptr;
                // Once drawn, a piece has a colour, so AnyItem is what keeps it in the re-roll in
                // later rounds.
                if (!p || (p->colour >= 0 && c->attr.AnyItem == 0))
                    continue;
                int colour = PickRandomKind(x);
                c->item = CreateStandartItem(colour, TakeStandart(c->item), false);
            }
        }
        CM3Item* grid[M3_CELLS];
        CopyItemGrid(grid);
        int lines = FindMatches(grid, nullptr);
        int moves = 0;
        if (lines == 0) {
            moves = CountPossibleMoves(1);
            // A bonus in a movable cell counts as a move, so a board without a swap but with such
            // a bonus is accepted. The size of the 5 has no effect, as the test below asks just
            // for more than 0.
            if (moves == 0)
                for (int x = 0; x < M3_COLUMNS; ++x)
                    for (int y = 0; y < M3_ROWS; ++y)
                        if (IsCellMovable(x, y) && CM3Cell::GetItemType(CellAt(x, y)) == M3_ITEM_BONUS)
                            moves += 5;
        }
        // Without random pieces another round would change nothing, so such a board is kept even
        // with a ready line or no move.
        if ((lines == 0 && moves > 0) || !anyRandom || round >= kRerollRounds)
            break;
    }

    if (hints)
        hints->BindConditions();
}
