// Toggle buttons, trunks and moving objects, and the text parameters of
// the first two.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "effects/flying_spark.h"
#include "match3/board_local.h"
#include "match3/items/coin.h"
#include "match3/items/moving_object.h"
#include "match3/items/toggle.h"
#include "match3/items/trunk.h"
#include "support/m3_harness.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;

// Gives null when the cell holds another type, and checks the type before the cast. The cell
// itself must exist, since it is dereferenced at once. The cell keeps ownership of the item.
CM3ToggleButtonItem* ButtonAt(CM3* b, int x, int y)
{
    CM3Item* it = b->CellAt(x, y)->item.get();
    return CM3Item::GetType(it) == M3_ITEM_TOGGLE ? static_cast<CM3ToggleButtonItem*>(it) : nullptr;
}

// Works as ButtonAt does for trunks. A null result also tells a test that a trunk has left its
// cell.
CM3TrunkItem* TrunkAt(CM3* b, int x, int y)
{
    CM3Item* it = b->CellAt(x, y)->item.get();
    return CM3Item::GetType(it) == M3_ITEM_TRUNK ? static_cast<CM3TrunkItem*>(it) : nullptr;
}

} // namespace

// The button is parsed on its own, with no board loaded, so the limits met here come from the
// parser and not from the size of a level. Column 21 and row 11 are refused.
TEST(M3Toggle, ReadsItsParameter)
{
    // The lists are compared in order. "x=1-2 y=0-1" must give (1, 0), (1, 1), (2, 0), (2, 1), and
    // the reversed range "4-2" is read as 2, 3, 4. A bad area ends its own list, while a following
    // Unblocked list is still read. In the last case "Unblocked: " and 190 spaces put the area at
    // index 201, beyond the 199 characters that are read.
    struct Case {
        const char* what;
        std::string text;
        Cells blocked, unblocked;
        bool invisible;
    } cases[] = {
        { "a range of columns", "Blocked: x=2-4 y=1>", { { 2, 1 }, { 3, 1 }, { 4, 1 } }, {}, false },
        { "areas, columns outer and rows inner", "Blocked: x=1-2 y=0-1; x=5 y=3> Unblocked: x=7 y=2>",
          { { 1, 0 }, { 1, 1 }, { 2, 0 }, { 2, 1 }, { 5, 3 } }, { { 7, 2 } }, false },
        { "only the unblocked list", "Unblocked: x=6 y=1>", {}, { { 6, 1 } }, false },
        { "an area off the board ends the list", "Blocked: x=3 y=2; x=21 y=0; x=4 y=4>", { { 3, 2 } }, {}, false },
        { "a row off the board", "Blocked: x=3 y=11>", {}, {}, false },
        { "a negative column", "Blocked: x=-1 y=2; x=3 y=3>", {}, {}, false },
        { "a range the wrong way round", "Blocked: x=4-2 y=0>", { { 2, 0 }, { 3, 0 }, { 4, 0 } }, {}, false },
        { "without its closing mark", "Blocked: x=3 y=2", { { 3, 2 } }, {}, false },
        { "an area without a row", "Blocked: x=3 y=> Unblocked: x=1 y=1>", {}, { { 1, 1 } }, false },
        { "a number too large for any board", "Blocked: x=99999999999999999999999 y=0>", {}, {}, false },
        { "invisible", "Invisible Blocked: x=0 y=0>", { { 0, 0 } }, {}, true },
        { "nothing", "", {}, {}, false },
        { "past 199 characters nothing is read",
          "Unblocked: " + std::string(190, ' ') + "x=1 y=1>", {}, {}, false },
    };
    for (const Case& k : cases) {
        CM3ToggleButtonItem button;
        button.ParseToggleParam(2, k.text);
        EXPECT_EQ(button.kind, 2) << k.what;
        EXPECT_EQ(button.blocked, k.blocked) << k.what;
        EXPECT_EQ(button.unblocked, k.unblocked) << k.what;
        EXPECT_EQ(button.invisible, k.invisible) << k.what;
    }
}

// A press takes two stages: ApplyHitsToggleButton sets pressedFlag, and the button's Update
// exchanges the locked and open cells. Several hits in one mask set the same flag, so they cannot
// undo each other.
TEST(M3Toggle, EachPressSwapsBothSets)
{
    M3Harness h;
    M3Level level;
    level.rows = { "12121", "2T212", "1S121" };
    level.legend = { { 'T', "ToggleButton=\"1\" ToggleParam=\"Blocked: x=4 y=0> Unblocked: x=4 y=2>\"" },
                     { 'S', "Stone=\"1\"" } };
    h.Load(level);
    CM3* b = h.board.get();
    CM3ToggleButtonItem* button = ButtonAt(b, 1, 1);
    ASSERT_NE(button, nullptr);
    CM3Cell* a = b->CellAt(4, 0);
    CM3Cell* c = b->CellAt(4, 2);
    EXPECT_TRUE(a->IsLocked());
    EXPECT_FALSE(c->IsLocked());
    EXPECT_EQ(a->toggleButtonKind, 1);
    ASSERT_EQ(a->toggleButtonCount, 1);
    // An entry holds the column and row of the button that controls this cell, here (1, 1).
    EXPECT_EQ(a->toggleButtons[0][0], 1);
    EXPECT_EQ(a->toggleButtons[0][1], 1);

    // The mask holds the cell above the button and the one to its left.
    CM3HitMask mask;
    mask.Set(1, 0);
    mask.Set(0, 1);
    b->ApplyHitsToggleButton(mask, false);
    EXPECT_TRUE(button->pressedFlag);
    // Updating the button directly leaves the rest of the board still. It must also clear
    // pressedFlag, or the later checks for no press would see the old one.
    button->Update(M3Harness::kDt);
    EXPECT_FALSE(a->IsLocked()) << "two hits beside it are one press";
    EXPECT_TRUE(c->IsLocked());
    EXPECT_TRUE(a->toggleAnim);
    EXPECT_EQ(b->samplePlays[M3S_QR_ACTIVATED], 1);
    b->ApplyHitsToggleButton(mask, false);
    button->Update(M3Harness::kDt);
    EXPECT_TRUE(a->IsLocked());
    EXPECT_FALSE(c->IsLocked());

    // What does not press it: a hit on the stone beside it; a hit beside a
    // button whose own cell is closed.
    CM3HitMask stone;
    // Cell (1, 2) is directly below the button and holds the stone, so distance is not what stops
    // this press.
    stone.Set(1, 2);
    b->ApplyHitsToggleButton(stone, false);
    EXPECT_FALSE(button->pressedFlag) << "a stone takes the hit";
    // From here the button's own cell is closed. The same mask that pressed it before is now
    // ignored, and the second argument of ApplyHitsToggleButton overrides that.
    b->CellAt(1, 1)->toggleBlocked = 1;
    b->ApplyHitsToggleButton(mask, false);
    EXPECT_FALSE(button->pressedFlag) << "a closed button takes no hits";
    b->ApplyHitsToggleButton(mask, true);
    EXPECT_TRUE(button->pressedFlag) << "unless forced";
}

// The button does its work while the level loads and then leaves its cell. The lock has to live in
// the target cell, because no button remains to hold it.
TEST(M3Toggle, AnInvisibleButtonOnlyClosesItsCells)
{
    M3Harness h;
    M3Level level;
    level.rows = { "I2121", "21212", "12121" };
    level.legend = { { 'I', "ToggleButton=\"1\" ToggleParam=\"Invisible Blocked: x=3 y=1>\"" } };
    h.Load(level);
    CM3* b = h.board.get();
    EXPECT_EQ(h.TypeAt(0, 0), M3_ITEM_NONE) << "taken off the board";
    EXPECT_TRUE(b->CellAt(3, 1)->IsLocked());
    // 64 frames are one second, enough to show that running the board does not release the lock.
    h.Step(64);
    EXPECT_TRUE(b->CellAt(3, 1)->IsLocked()) << "for the whole level";
    // Column 0, row 0 is a real button position, so the count and not the stored values tells
    // whether an entry is in use.
    ASSERT_EQ(b->CellAt(3, 1)->toggleButtonCount, 1);
    EXPECT_EQ(b->CellAt(3, 1)->toggleButtons[0][0], 0) << "a button at (0, 0) is recorded";
    EXPECT_EQ(b->CellAt(3, 1)->toggleButtons[0][1], 0);
}

// The twelve buttons stand in columns 0 to 11 of the top row. The list fills in column order and
// keeps columns 0 to 9; the buttons at 10 and 11 find it full and must not write past its end.
TEST(M3Toggle, ACellRecordsTenButtonsAtMost)
{
    M3Harness h;
    M3Level level;
    level.rows = { "TTTTTTTTTTTT", "212121212121", "121212121212" };
    level.legend = { { 'T', "ToggleButton=\"2\" ToggleParam=\"Unblocked: x=5 y=2>\"" } };
    h.Load(level);
    CM3* b = h.board.get();
    const CM3Cell* c = b->CellAt(5, 2);
    EXPECT_EQ(c->toggleButtonCount, 10) << "twelve buttons name it";
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(c->toggleButtons[i][0], i);
        EXPECT_EQ(c->toggleButtons[i][1], 0);
    }
    // The cell is on the Unblocked lists, so it starts open and a press would close it.
    EXPECT_FALSE(c->IsLocked());
}

// Each keyword with its area adds one record per cell. Rows are the outer loop here, the reverse
// of the toggle parameter: "x=1-2 y=0-1" gives (1, 0), (2, 0), (1, 1), (2, 1).
TEST(M3Trunk, ReadsItsParameter)
{
    // The order of these fields must match both the braces in the table and the push_back below.
    // All are ints, so a mixed-up pair would still compile and compare the wrong contents.
    struct Record {
        int x, y;
        int coin, key, drop, fire, bonus, piece, stone, button, bomb, box, zhuk;
        bool operator==(const Record&) const = default;
    };
    // Key and Drop are flags, so "Drop=0" still stores 1, while Coin, Item and Bomb keep their
    // number. "Box=0" is stored as 5. Need fills the prerequisites and makes no record. Coin 7
    // adds to coinsPlaced and coin 8 does not, so a pair of halves counts once. The column
    // 4294967297 is 2^32 + 1, which would pass as column 1 if it wrapped in 32 bits.
    struct Case {
        const char* what;
        std::string text;
        std::vector<Record> records;
        Cells needs;
        int coinsPlaced;
    } cases[] = {
        { "coins over a range, rows outer", "Coin=1 x=2-3 y=4",
          { { 2, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, { 3, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } }, {}, 2 },
        { "pieces over an area", "Item=3 x=1-2 y=0-1",
          { { 1, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0 },
            { 2, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0 },
            { 1, 1, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0 },
            { 2, 1, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0 } },
          {}, 0 },
        { "flags whatever the digit, without spaces", "Key=1x=0y=0Drop=0x=1y=1",
          { { 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, { 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0 } }, {}, 0 },
        { "every kind", "Stone=1 x=0 y=0 Bomb=2 x=1 y=0 Button=1 x=2 y=0 Fire=1 x=3 y=0 Bonus=4 x=4 y=0 Zhuk=3 x=5 y=0",
          { { 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0 },
            { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0 },
            { 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0 },
            { 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 },
            { 4, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0 },
            { 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3 } },
          {}, 0 },
        { "a box of 0 is a random barrel", "Box=0 x=5 y=5 Box=2 x=6 y=5",
          { { 5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0 }, { 6, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0 } }, {}, 0 },
        { "prerequisites", "Need=1 x=7 y=3 Coin=1 x=0 y=0",
          { { 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } }, { { 7, 3 } }, 1 },
        { "an area off the board is dropped", "Coin=1 x=30 y=0 Key=1 x=1 y=1",
          { { 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 } }, {}, 0 },
        { "a right half is no coin placed", "Coin=8 x=1 y=1 Coin=7 x=0 y=1",
          { { 1, 1, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, { 0, 1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } }, {}, 1 },
        { "the earliest keyword first", "Zhuk=1 x=1 y=1 Coin=2 x=2 y=2",
          { { 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 }, { 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } }, {}, 1 },
        { "a keyword without its area ends the reading", "Coin=1 x=1 y=1 Key=1 Drop=1",
          { { 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } }, {}, 1 },
        { "hostile numbers", "Coin=1 x=4294967297 y=0 Coin=1 x=2-99999999999999999999 y=0", {}, {}, 0 },
    };
    for (const Case& k : cases) {
        // The trunk stands outside the board, yet ParseParam adds to the board's coinsPlaced, so a
        // board must be loaded before the parse.
        M3Harness h;
        M3Level level;
        level.rows = { "12" };
        h.Load(level);
        CM3* b = h.board.get();
        // Clears whatever loading counted, so the final value comes from this text alone.
        b->coinsPlaced = 0;
        CM3TrunkItem trunk;
        trunk.ParseParam(k.text);
        // A trunk becomes active even when every area was dropped and contents is empty, as with
        // the hostile numbers.
        EXPECT_TRUE(trunk.active) << k.what;
        std::vector<Record> got;
        for (const CM3TrunkContent& c : trunk.contents)
            got.push_back({ c.targetX, c.targetY, c.coin, c.key, c.drop, c.fire, c.bonus, c.piece, c.stone, c.button,
                            c.bomb, c.box, c.zhuk });
        EXPECT_TRUE(got == k.records) << k.what << ": " << got.size() << " records";
        EXPECT_EQ(trunk.prerequisites, k.needs) << k.what;
        EXPECT_EQ(b->coinsPlaced, k.coinsPlaced) << k.what;
    }
    CM3TrunkItem empty;
    empty.ParseParam("");
    EXPECT_FALSE(empty.active);
    EXPECT_TRUE(empty.contents.empty());
}

namespace {

// Two trunks: A on (0, 0) to (1, 1) and B, which needs A gone first, on
// (3, 0) to (4, 1); pieces below. Contents as given.
M3Level TrunkLevel(const std::string& paramA, const std::string& paramB, const std::string& extraRow = "21212")
{
    M3Level level;
    // A and B mark the top left cell of each two by two block and carry the contents; the T cells
    // fill the rest of the blocks and have no parameter. extraRow becomes row 3, the place for a
    // coin or a beetle.
    level.rows = { "AT1BT", "TT2TT", "12121", extraRow, "12121" };
    level.legend = { { 'A', "Trunk=\"1\" Param=\"" + paramA + "\"" },
                     { 'B', "Trunk=\"1\" Param=\"" + paramB + "\"" },
                     { 'T', "Trunk=\"1\"" },
                     { 'C', "Coin=\"1\"" },
                     { 'Z', "Item=\"2\" Zhuk=\"1\"" } };
    return level;
}

// Steps until every spark of the trunk has landed (or a few seconds pass).
void OpenAndDeliver(M3Harness& h, CM3TrunkItem* trunk)
{
    // Cell (0, 2) lies just below the block of trunk A, so the hit is meant for A whichever trunk
    // is passed in. That trunk must have reached state 1 before the call.
    CM3HitMask mask;
    mask.Set(0, 2);
    h.board->ApplyHitsTrunk(mask);
    // 64 * 6 frames are six seconds. The limit keeps a spark that never lands from hanging the
    // test; the caller's own checks then report it.
    for (int i = 0; i < 64 * 6; ++i) {
        bool flying = false;
        // A content is finished at delivery 2, and one unfinished content keeps the loop going.
        for (const CM3TrunkContent& c : trunk->contents)
            flying = flying || c.delivery != 2;
        // Returns before another frame runs, so the caller sees the board as it was at the last
        // landing.
        if (!flying)
            return;
        h.Step();
    }
}

} // namespace

TEST(M3Trunk, WaitsForGoldCoinsAndForTheTrunksItNeeds)
{
    M3Harness h;
    // The coin stands on (2, 3), the very cell the key of trunk A is aimed at.
    h.Load(TrunkLevel("Key=1 x=2 y=3", "Need=1 x=0 y=0 Stone=1 x=3 y=3", "21C12"));
    CM3* b = h.board.get();
    CM3TrunkItem* a = TrunkAt(b, 0, 0);
    CM3TrunkItem* second = TrunkAt(b, 3, 0);
    ASSERT_TRUE(a && second);
    EXPECT_TRUE(a->active);
    EXPECT_FALSE(TrunkAt(b, 1, 0)->active) << "the other cells of the block";
    // ApplyHitsTrunk also decides which trunks are ready, so an empty mask asks for that check
    // without opening one.
    CM3HitMask none;
    b->ApplyHitsTrunk(none);
    EXPECT_EQ(a->state, 0) << "a gold coin holds it back";
    EXPECT_TRUE(b->trunksWaiting);
    EXPECT_TRUE(b->trunkBlocking);

    // Takes the coin away directly, with no swap or line, and leaves the cell empty for the key.
    b->CellAt(2, 3)->item.reset();
    b->ApplyHitsTrunk(none);
    EXPECT_EQ(a->state, 1);
    EXPECT_EQ(second->state, 0) << "it needs the first trunk gone";
    EXPECT_EQ(b->samplePlays[M3S_TRUNK_ACTIVE], 1);

    OpenAndDeliver(h, a);
    EXPECT_EQ(b->samplePlays[M3S_TRUNK_ACTIVATED], 1);
    EXPECT_EQ(h.TypeAt(2, 3), M3_ITEM_KEY) << "its content arrived";
    EXPECT_EQ(b->samplePlays[M3S_ITEM_FROM_TRUNK], 1);
    EXPECT_TRUE(b->CellAt(2, 3)->item->burst);
    // 32 frames are half a second, time for the emptied trunk and the other three cells of its
    // block to be removed.
    h.Step(32);
    EXPECT_NE(h.TypeAt(0, 0), M3_ITEM_TRUNK) << "a delivered trunk goes with its block";
    EXPECT_NE(h.TypeAt(1, 1), M3_ITEM_TRUNK);
    // The second trunk becomes ready when this check runs again, after its prerequisite at (0, 0)
    // is gone.
    b->ApplyHitsTrunk(none);
    EXPECT_EQ(second->state, 1) << "now the second one is ready";
}

// The three contents miss in different ways: row 8 does not exist in a level of five rows, (2, 3)
// already has a beetle, and (1, 1) lies under the trunk's own block. Each must still reach
// delivery 2, or the trunk would wait forever.
TEST(M3Trunk, ContentWithNowhereToGoCountsAsDelivered)
{
    M3Harness h;
    M3Level level = TrunkLevel("Coin=1 x=2 y=8 Zhuk=3 x=2 y=3 Item=2 x=1 y=1", "");
    level.rows[3] = "21Z12";
    h.Load(level);
    CM3* b = h.board.get();
    CM3TrunkItem* a = TrunkAt(b, 0, 0);
    ASSERT_NE(a, nullptr);
    // The serial identifies one beetle, so an equal value later proves that it was not replaced by
    // another.
    int beetle = b->CellAt(2, 3)->zhuk.serial;
    ASSERT_NE(beetle, 0);
    CM3HitMask none;
    b->ApplyHitsTrunk(none);
    ASSERT_EQ(a->state, 1);
    // Read after loading and before the opening, so a coin made by the delivery would show as a
    // difference.
    int coins = b->coinsToCollect;
    OpenAndDeliver(h, a);
    for (const CM3TrunkContent& c : a->contents)
        EXPECT_EQ(c.delivery, 2);
    EXPECT_EQ(b->coinsToCollect, coins) << "no coin was made for the missing cell";
    EXPECT_EQ(b->CellAt(2, 3)->zhuk.serial, beetle) << "the beetle there is kept";
    EXPECT_EQ(b->CellAt(2, 3)->zhuk.kind, 1);
    EXPECT_TRUE(TrunkAt(b, 0, 0) == nullptr || a->marked) << "the trunk goes all the same";
    // The piece aimed at its own block appears once the block is cleared.
    for (int i = 0; i < 32 && h.TypeAt(1, 1) == M3_ITEM_TRUNK; ++i)
        h.Step();
    // Item=2 reads back as colour 1: the attribute counts from one, the colour from zero.
    EXPECT_EQ(h.ColourAt(1, 1), 1);
}

// The hits reach three cells to the right and two cells down, so the object has to choose the run
// of three.
TEST(M3MovingObject, SlidesAlongTheLongestClearedRun)
{
    M3Harness h;
    M3Level level;
    level.rows = { "M1212", "21212", "12121", "21212" };
    level.legend = { { 'M', "MovingObject=\"1\"" } };
    h.Load(level);
    CM3* b = h.board.get();
    auto* m = static_cast<CM3MovingObjectItem*>(b->CellAt(0, 0)->item.get());
    CM3HitMask mask;
    for (int x = 1; x <= 3; ++x)
        mask.Set(x, 0);
    mask.Set(0, 1);
    mask.Set(0, 2);
    // Hits alone do not move the object; a step must be pending, which TriggerMovingObjects
    // arranges below.
    b->ApplyHitsMovingObject(mask, false);
    EXPECT_FALSE(m->moving) << "no step is pending";
    b->TriggerMovingObjects();
    // The pieces in the way are marked as being removed, which makes their cells part of a cleared
    // run.
    for (int x = 1; x <= 3; ++x)
        b->CellAt(x, 0)->item->marked = 1;
    b->CellAt(0, 1)->item->marked = 1;
    b->CellAt(0, 2)->item->marked = 1;
    b->ApplyHitsMovingObject(mask, false);
    ASSERT_TRUE(m->moving);
    EXPECT_EQ(m->targetX, 3);
    EXPECT_EQ(m->targetY, 0);
    // Three cells at 0.3 s each. The path has four entries because it includes the starting cell.
    EXPECT_NEAR(m->moveDuration, 0.9, 1e-9);
    EXPECT_EQ(m->path.size(), 4u);
    EXPECT_EQ(b->samplePlays[M3S_IRONBOX_MOVING], 1);
    int frames = 0;
    // The limit of 128 frames is two seconds, well above the 0.9 s expected, so a stuck object
    // fails the checks below instead of looping forever.
    while (m->moving && frames < 128) {
        h.Step();
        ++frames;
    }
    // 0.9 s is 57.6 frames, so the count cannot match exactly; two frames of tolerance cover the
    // rounding.
    EXPECT_NEAR(frames * M3Harness::kDt, 0.9, 2 * M3Harness::kDt);
    EXPECT_EQ(h.TypeAt(3, 0), M3_ITEM_MOVING_OBJECT);
    // The slide reserves its cells, and each reservation must be dropped on arrival, the starting
    // cell included.
    for (int x = 0; x <= 3; ++x)
        EXPECT_FALSE(b->CellAt(x, 0)->pending[M3_PENDING_PASSAGE]) << x;
}

TEST(M3MovingObject, ACannonBallPushesItOneCell)
{
    M3Harness h;
    M3Level level;
    level.rows = { "1M_2", "2121" };
    level.legend = { { 'M', "MovingObject=\"1\"" } };
    h.Load(level);
    CM3* b = h.board.get();
    auto* m = static_cast<CM3MovingObjectItem*>(b->CellAt(1, 0)->item.get());
    // The last argument is the direction, 1 for right and 0 for left. A true result does not mean
    // that the object moves: without a pending step it stays where it is.
    EXPECT_TRUE(b->ShootIntoNeighbour(1, 0, 1));
    EXPECT_FALSE(m->moving) << "no step is pending";
    // Set by hand in place of TriggerMovingObjects, to test the push alone.
    m->stepPending = true;
    EXPECT_FALSE(b->ShootIntoNeighbour(1, 0, 0)) << "the cell on the left is taken";
    EXPECT_TRUE(b->ShootIntoNeighbour(1, 0, 1));
    ASSERT_TRUE(m->moving);
    EXPECT_EQ(m->targetX, 2);
    // One cell takes 0.3 s, the same pace as the longer slide.
    EXPECT_NEAR(m->moveDuration, 0.3, 1e-9);
}
