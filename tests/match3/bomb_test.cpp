// Bomb buttons and bombs: pressing, arming by colour, the bomb's blast, the
// cell's button layers and the ice button.
#include <gtest/gtest.h>

#include <string>

#include "match3/board_local.h"
#include "match3/items/bomb_button.h"
#include "match3/items/bonus.h"
#include "match3/items/bonus_flight.h"
#include "support/m3_harness.h"

namespace {

// Rows of pieces with no line ((x + 2y) mod 5); special cells by their
// attributes (their character becomes '_').
M3Level Board(int w, int h, const std::map<std::pair<int, int>, std::string>& special)
{
    M3Level level;
    // Along a row neighbours differ by one and along a column by two (mod 5), so no two touching
    // cells share a colour. A board six wide starts with 123451, then 345123.
    for (int y = 0; y < h; ++y) {
        std::string r;
        for (int x = 0; x < w; ++x)
            r += char('1' + (x + 2 * y) % 5);
        level.rows.push_back(r);
    }
    // Keys are (x, y) while rows are indexed by y first, hence second before first. A key must lie
    // inside the w by h board, since the indexing is unchecked.
    for (const auto& [cell, attrs] : special) {
        level.rows[size_t(cell.second)][size_t(cell.first)] = '_';
        level.cellAttrs[cell] = attrs;
    }
    return level;
}

// The item type is tested before the cast, so a cell that is absent or holds something else gives
// null. Null is also how the tests see that a button has left.
CM3BombButtonItem* ButtonAt(CM3* b, int x, int y)
{
    CM3Cell* c = b->CellAt(x, y);
    return c && CM3Cell::GetItemType(c) == M3_ITEM_BOMB_BUTTON ? static_cast<CM3BombButtonItem*>(c->item.get())
                                                                 : nullptr;
}

CM3BombBombButtonItem* BombAt(CM3* b, int x, int y)
{
    CM3Cell* c = b->CellAt(x, y);
    return c && CM3Cell::GetItemType(c) == M3_ITEM_BOMB ? static_cast<CM3BombBombButtonItem*>(c->item.get())
                                                          : nullptr;
}

// The targets of the bomb sparks in the air.
std::vector<std::pair<int, int>> Sparks(CM3* b)
{
    // The order is that of flyingBonuses, and the tests index into the result. A colour's flight
    // kind is M3_FLIGHT_BOMB plus the colour, so both bounds of the filter are exclusive.
    std::vector<std::pair<int, int>> t;
    for (const auto& f : b->flyingBonuses)
        if (f->kind > M3_FLIGHT_BOMB && f->kind < M3_FLIGHT_TILE)
            t.emplace_back(f->targetX, f->targetY);
    return t;
}

// One button of colour 1, two bombs of colour 1 for it to arm, and a bomb of colour 2 that must
// stay untouched. The keys need a board of at least 6 by 5.
const std::map<std::pair<int, int>, std::string> kTwoColours = {
    { { 0, 0 }, "BombButtonItem=\"1\"" }, { { 5, 0 }, "BombBombButton=\"1\"" },
    { { 5, 4 }, "BombBombButton=\"1\"" }, { { 2, 4 }, "BombBombButton=\"2\"" },
};

} // namespace

TEST(M3Bomb, AButtonArmsTheBombsOfItsColour)
{
    M3Harness h;
    h.Load(Board(6, 5, kTwoColours));
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    // Two hits next to the button in one pass press it once.
    CM3HitMask mask;
    // (1, 0) and (0, 1) are the two neighbours of the corner button at (0, 0).
    mask.Set(1, 0);
    mask.Set(0, 1);
    b->ApplyHitsBombButton(mask);
    ASSERT_TRUE(ButtonAt(b, 0, 0)->pressedFlag);
    auto sparks = Sparks(b);
    ASSERT_EQ(sparks.size(), 2u);
    EXPECT_EQ(sparks[0], std::make_pair(5, 0));
    EXPECT_EQ(sparks[1], std::make_pair(5, 4));
    EXPECT_EQ(b->flyingBonuses[0]->kind, M3_FLIGHT_BOMB + 1);
    // One press with two matching bombs gives two plays.
    EXPECT_EQ(b->samplePlays[M3S_BUTTON_BOMB_START], 2);

    // The sparks land, the orange bombs go; the blue one stays.
    for (int i = 0; i < 64 * 5 && !Sparks(b).empty(); ++i)
        h.Step(1);
    EXPECT_EQ(b->samplePlays[M3S_BUTTON_BOMB_EXPLODE], 2);
    // The button's departure is checked only once the board has settled, not at the moment of the
    // explosions.
    ASSERT_TRUE(h.RunUntilCalm());
    EXPECT_EQ(BombAt(b, 5, 0), nullptr);
    EXPECT_EQ(BombAt(b, 5, 4), nullptr);
    EXPECT_NE(BombAt(b, 2, 4), nullptr);
    EXPECT_EQ(ButtonAt(b, 0, 0), nullptr) << "no orange bomb left: the button leaves";
}

TEST(M3Bomb, ASecondSparkIsRefused)
{
    M3Harness h;
    h.Load(Board(6, 5, kTwoColours));
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    CM3BombButtonItem* button = ButtonAt(b, 0, 0);
    // Press is called directly, without a hit mask, so both calls reach the button. The first
    // sends a spark to each of the two bombs of colour 1; the second must add none.
    button->Press();
    button->Press();
    BombAt(b, 5, 0)->Launch(3, 3);
    EXPECT_EQ(Sparks(b).size(), 2u) << "one spark per bomb";
    BombAt(b, 5, 0)->Launch(5, 0);
    EXPECT_EQ(Sparks(b).size(), 2u) << "nor from the bomb's own cell";
}

TEST(M3Bomb, WhatHitsPressAButton)
{
    struct Case {
        const char* what;
        const char* neighbour; // the hit cell (1, 0)
        const char* own;       // extra attributes of the button's cell
        bool pressed;
    } cases[] = {
        { "a hit piece beside it", "", "", true },
        { "a hit stone beside it", "Stone=\"1\"", "", false },
        { "a hit coin beside it", "Coin=\"1\"", "", false },
        { "a wall between", "", "RightWall=\"1\"", false },
        { "a fogged button", "", "Fog=\"1\"", false },
    };
    // The hit lands on (1, 0) in each case; only what stands there, or what the button's own cell
    // carries, changes.
    for (const Case& k : cases) {
        M3Harness h;
        // A copy for each case, so that one case's attributes do not leak into the next.
        auto cells = kTwoColours;
        cells[{ 0, 0 }] = std::string("BombButtonItem=\"1\" ") + k.own;
        // An empty string must not be stored: Board would still replace the piece with '_', and
        // the case needs a plain piece there.
        if (*k.neighbour)
            cells[{ 1, 0 }] = k.neighbour;
        h.Load(Board(6, 5, cells));
        CM3* b = h.board.get();
        CM3HitMask mask;
        mask.Set(1, 0);
        b->ApplyHitsBombButton(mask);
        EXPECT_EQ(bool(ButtonAt(b, 0, 0)->pressedFlag), k.pressed) << k.what;
        EXPECT_EQ(Sparks(b).size(), k.pressed ? 2u : 0u) << k.what;
    }
}

TEST(M3Bomb, OnlyItsOwnSparkHurtsABomb)
{
    M3Harness h;
    // The bomb at (3, 2) is the one watched. It touches the bomb at (2, 2), and it lies two cells
    // above the bonus at (3, 4), just within that bonus's reach.
    h.Load(Board(6, 5,
                 { { { 2, 2 }, "BombBombButton=\"1\"" }, { { 3, 2 }, "BombBombButton=\"2\"" },
                   { { 3, 4 }, "Bonus=\"7\"" } }));
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    // Another bomb's plus, a rocket's impact, a bonus blast.
    b->ExplodePattern(2, 2, 1);
    EXPECT_TRUE(BombAt(b, 2, 2)->marked) << "the bomb goes with its own blast";
    EXPECT_FALSE(BombAt(b, 3, 2)->marked);
    // A second of play between the blows keeps each check apart from the blast before it.
    h.Step(64);
    b->CellAt(3, 2)->AreaEffect(-1, -1, 0.001, false);
    EXPECT_FALSE(BombAt(b, 3, 2)->marked);
    h.Step(64);
    AsBonus(b->CellAt(3, 4)->item.get())->Activate(false, false); // its diamond covers the bomb
    // The bonus marking itself proves that its blast went off, so the unmarked bomb below is a
    // real refusal.
    EXPECT_TRUE(b->CellAt(3, 4)->item->marked);
    EXPECT_FALSE(BombAt(b, 3, 2)->marked);
    // The single play belongs to the bomb at (2, 2).
    EXPECT_EQ(b->samplePlays[M3S_BUTTON_BOMB_EXPLODE], 1);
    ASSERT_TRUE(h.RunUntilCalm());
    EXPECT_NE(BombAt(b, 3, 2), nullptr);
}

TEST(M3Bomb, TheBombsPlus)
{
    M3Harness h;
    h.Load(Board(6, 5, { { { 2, 2 }, "BombBombButton=\"1\"" }, { { 2, 0 }, "Stone=\"1\"" } }));
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    b->ExplodePattern(2, 2, 1);
    // Columns are walked left to right and each from the top, so the expected text is sorted by x,
    // then y.
    std::string marked;
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 5; ++y)
            if (b->CellAt(x, y)->item && b->CellAt(x, y)->item->marked)
                marked += std::to_string(x) + "," + std::to_string(y) + " ";
    EXPECT_EQ(marked, "1,2 2,1 2,2 2,3 3,2 ") << "the plus; the stone two cells up is out of reach";
}

TEST(M3Bomb, LayerButtonsPressTogether)
{
    M3Harness h;
    // Here the button is a layer of the cell and shares it with a piece, whereas BombButtonItem is
    // itself the cell's item. Two layers of kind 1 face one bomb of that kind, and one layer of
    // kind 2 serves as the control.
    h.Load(Board(6, 5,
                 { { { 0, 0 }, "Item=\"1\" BombButton=\"1\"" }, { { 3, 0 }, "Item=\"4\" BombButton=\"1\"" },
                   { { 0, 3 }, "Item=\"4\" BombButton=\"2\"" }, { { 5, 4 }, "BombBombButton=\"1\"" },
                   { { 2, 4 }, "BombBombButton=\"2\"" } }));
    CM3* b = h.board.get();
    b->CellAt(0, 0)->PressBombButton();
    EXPECT_TRUE(b->CellAt(0, 0)->bombButtonPressed);
    EXPECT_TRUE(b->CellAt(3, 0)->bombButtonPressed) << "every layer of the kind";
    EXPECT_FALSE(b->CellAt(0, 3)->bombButtonPressed);
    // Two layers go down but only one spark flies: sparks are counted by bomb, not by button.
    ASSERT_EQ(Sparks(b).size(), 1u);
    EXPECT_EQ(Sparks(b)[0], std::make_pair(5, 4));
    // Pressed again (here from the other cell of the kind), it arms again;
    // the spark already on its way refuses a second.
    b->CellAt(3, 0)->PressBombButton();
    EXPECT_EQ(Sparks(b).size(), 1u);
    // The second play shows that the second press did run, although it added no spark.
    EXPECT_EQ(b->samplePlays[M3S_BUTTON_BOMB_START], 2);
}

TEST(M3Bomb, TheIceButtonFreezesAtMostFiveCells)
{
    struct Case {
        const char* what;
        int bx, by; // the button
        std::map<std::pair<int, int>, std::string> cells;
        std::vector<std::pair<int, int>> freezing;
    } cases[] = {
        { "the cell and its four neighbours", 2, 2, { { { 2, 2 }, "Item=\"1\" BombButton=\"3\"" } },
          { { 1, 2 }, { 2, 1 }, { 2, 2 }, { 2, 3 }, { 3, 2 } } },
        { "not a bomb, nor ice already there", 2, 2,
          { { { 2, 2 }, "Item=\"1\" BombButton=\"3\"" }, { { 2, 1 }, "BombBombButton=\"1\"" },
            { { 3, 2 }, "Item=\"2\" Frozen=\"1\"" } },
          { { 1, 2 }, { 2, 2 }, { 2, 3 } } },
        { "at the board's edge", 0, 0, { { { 0, 0 }, "Item=\"1\" BombButton=\"3\"" } }, { { 0, 0 }, { 0, 1 }, { 1, 0 } } },
    };
    // In the second case the plus around (2, 2) loses the bomb at (2, 1) and the ice at (3, 2),
    // which leaves three cells. In the corner only the right and lower neighbours exist, which
    // again makes three.
    for (const Case& k : cases) {
        M3Harness h;
        h.Load(Board(5, 5, k.cells));
        ASSERT_TRUE(h.RunUntilReady()) << k.what;
        CM3* b = h.board.get();
        b->CellAt(k.bx, k.by)->PressBombButton();
        EXPECT_EQ(b->samplePlays[M3S_BUTTON_BOMB_FROZEN], 1) << k.what;
        std::vector<std::pair<int, int>> freezing;
        // This walk goes by x, then y; the freezing lists in the cases must be in the same order,
        // as the vectors are compared whole.
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 5; ++y)
                if (b->CellAt(x, y)->freezing)
                    freezing.emplace_back(x, y);
        EXPECT_EQ(freezing, k.freezing) << k.what;
        // The frost settles in a second, then the ice forms.
        h.Step(64 + 8);
        for (auto [x, y] : k.freezing) {
            EXPECT_TRUE(b->CellAt(x, y)->ice) << k.what << " " << x << "," << y;
            EXPECT_FALSE(b->IsCellMovable(x, y)) << k.what;
        }
        // A lower bound: each newly frozen cell accounts for one play, and further plays do not
        // fail the test.
        EXPECT_GE(b->samplePlays[M3S_SPAWN_ICE], int(k.freezing.size())) << k.what;
    }
}
