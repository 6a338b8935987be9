// The hint checkpoints and the hint scheduler: the checkpoint file, the
// readiness of conditions, time and moves, repetition, the hint button with
// hints off, once-shown checkpoints, cut-outs, the item swap hints and the
// one-off hints.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dialogs/hint.h"
#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "match3/board_local.h"
#include "match3/hints/hint_scheduler.h"
#include "match3/items/coin.h"
#include "services/persistence/profiles.h"
#include "services/resources/resource_cache.h"
#include "services/resources/texture.h"
#include "services/resources/xml_helper.h"
#include "support/m3_harness.h"

namespace {

// A board with checkpoints. The hint layouts are a full-screen dimming
// picture (element 1) over the board.
struct HintBoard {
    // The board, the profiles and the files written for a test are all reached through the
    // harness, and each HintBoard brings its own.
    M3Harness h;

    // The pictures and layouts are written before a board is loaded, so they are there when a hint
    // or the panel asks for them.
    HintBoard()
    {
        h.WritePicture("dim", 1366, 768);
        h.WriteFile("Hints\\t.xml", "<ElementsList fadein=\"0.1\" fadeout=\"0.1\">"
                                    "<Texture id=\"1\" fname=\"graph\\m3\\dim.png\" x=\"0\" y=\"0\"/>"
                                    "</ElementsList>");
        // The same layout under a second name, so that a test can tell from the file which of two
        // hints has opened.
        h.WriteFile("Hints\\u.xml", "<ElementsList fadein=\"0.1\" fadeout=\"0.1\">"
                                    "<Texture id=\"1\" fname=\"graph\\m3\\dim.png\" x=\"0\" y=\"0\"/>"
                                    "</ElementsList>");
        h.WritePicture("button", 40, 40);
        h.WriteFile("dialogs\\panel.xml", "<ElementsList>"
                                          "<Button id=\"87\" fname=\"graph\\m3\\button.png\" x=\"10\" y=\"10\"/>"
                                          "<Texture id=\"88\" fname=\"graph\\m3\\button.png\" x=\"10\" y=\"10\"/>"
                                          "</ElementsList>");
    }
    // Writes the checkpoints of level file 1 and loads the level.
    CM3* Load(const std::string& checkpoints, const std::vector<std::string>& rows,
              const std::map<char, std::string>& legend = {})
    {
        // The file has to be written before the level is loaded, because the scheduler has read
        // its checkpoints by the time Load returns.
        h.WriteFile("Hints\\checkpoints.xml", "<Level xml=\"1\">" + checkpoints + "</Level>");
        M3Level level;
        level.rows = rows;
        level.legend = legend;
        h.Load(level);
        // The harness keeps ownership; callers get a borrowed pointer.
        return h.board.get();
    }
    // Looked up anew on each call, so it follows the harness's current board. A level must have
    // been loaded first.
    CM3HintScheduler& S() { return *h.board->hints; }
    // The field panel with the hint button (87) and its glow (88), in place
    // of the one the board made when it started.
    CPicturesSet& Panel()
    {
        CM3* b = h.board.get();
        // A panel that already has element 87 is kept, so calling this again neither breaks
        // references taken earlier nor resets the glow.
        if (!b->gameDialog || !b->gameDialog->FindElement(87)) {
            b->gameDialog = std::make_unique<CPicturesSet>(b, 0);
            b->gameDialog->Load("dialogs\\panel.xml");
        }
        return *b->gameDialog;
    }
    // Goes through Panel(), so the first call may also put the test's panel in place.
    bool ButtonActive() { return Panel().FindElement(87)->active; }
    // The open hint closes (as the board does on its report).
    void CloseHint() { h.board->hint.reset(); }
    // Without a file name any open hint counts; with one, the path must equal the hint's own, as
    // in Hints\\t.xml.
    bool HintOpen(const char* file = nullptr) const
    {
        const CHint* hint = h.board->hint.get();
        return hint && (!file || hint->file == file);
    }
};

// No three in line at the start, but swapping (1, 0) with (1, 1) makes 111 in the top row. With a
// move to be had, the idle shuffle stays out of the hint tests.
const std::vector<std::string> kRows = { "1213", "2131", "1324", "3142" };

} // namespace

// Checks which parts of the checkpoint file are read for level file 1 and how absent numbers are
// filled in.
TEST(M3HintFile, NumAndNumToStartDefaults)
{
    HintBoard t;
    // The numbers 50, 60 and 70 must not turn up: they stand under another element, under a level
    // without a number and under level 2. The two blocks for level 1 are both read.
    t.h.WriteFile("Hints\\checkpoints.xml",
                  "<Other xml=\"1\"><Checkpoint Num=\"50\"/></Other>"
                  "<Level><Checkpoint Num=\"60\"/></Level>"
                  "<Level xml=\"2\"><Checkpoint Num=\"70\"/></Level>"
                  "<Level xml=\"1\">"
                  "  <Checkpoint fname=\"Hints\\t.xml\"/>"
                  "  <Checkpoint Num=\"7\"/>"
                  "  <Checkpoint/>"
                  "  <Checkpoint Num=\"0\" NumToStart=\"2\"/>"
                  "  <Checkpoint Num=\"3\" TimeFromStart=\"12\" MovesFromStart=\"4\" RepeatingPeriod=\"30\"/>"
                  "</Level>"
                  "<Level xml=\"1\"><Checkpoint/></Level>");
    M3Level level;
    level.rows = kRows;
    t.h.Load(level);
    const auto& cps = t.S().checkpoints;
    struct Want {
        // An absent or zero Num is one more than the previous, so the first block gives 1, 7, 8, 9
        // and then the written 3; the second block starts again at 1. An absent NumToStart is Num
        // - 1, as 6 for 7, while the written 2 stays.
        int num, numToStart, translate;
    } want[] = { { 1, 0, 1 }, { 7, 6, 1 }, { 8, 7, 1 }, { 9, 2, 1 }, { 3, 2, 1 }, { 1, 0, 1 } };
    ASSERT_EQ(cps.size(), std::size(want));
    for (size_t i = 0; i < cps.size(); ++i) {
        EXPECT_EQ(cps[i].Num, want[i].num) << i;
        EXPECT_EQ(cps[i].NumToStart, want[i].numToStart) << i;
        EXPECT_EQ(cps[i].TranslateMouseOverHint, want[i].translate) << i;
    }
    EXPECT_EQ(cps[0].fname, "Hints\\t.xml");
    // The next showing starts out at the values counted from the start; repetition moves it on
    // later.
    EXPECT_EQ(cps[4].nextTime, 12);
    EXPECT_EQ(cps[4].nextMoves, 4);
    EXPECT_EQ(cps[4].RepeatingPeriod, 30);
    EXPECT_FALSE(cps[0].done);
}

// Three checkpoints carry values that do not fit. The checkpoints themselves must survive, with
// the bad values put to zero or shortened.
TEST(M3HintFile, HostileValuesAreRefusedOrCut)
{
    HintBoard t;
    // The capture has to stand before Load, since the refusals are logged while the file is read.
    LogCapture log;
    std::string longName(150, 'a');
    t.Load("<Checkpoint Num=\"12\" OnlyOnce=\"1\"/>"
           "<Checkpoint Num=\"4\" OnlyOnce=\"1\" TimeFromStart=\"-5\" HintMask=\"1e99\"/>"
           "<Checkpoint Num=\"5\" MovesFromStart=\"99999999999\" fname=\"" +
               longName + "\"/>",
           kRows);
    const auto& cps = t.S().checkpoints;
    ASSERT_EQ(cps.size(), 3u);
    // The profile's record holds the digits 1 to 9 only.
    EXPECT_EQ(cps[0].OnlyOnce, 0);
    // One message in all: the checkpoint with Num 4 fits into one digit, so it keeps OnlyOnce and
    // logs nothing about it.
    EXPECT_EQ(log.Count("OnlyOnce"), 1u);
    EXPECT_EQ(cps[1].OnlyOnce, 1);
    // The negative time, the huge mask and the move count beyond the range of a 32-bit int all
    // become 0; they are not cut to the nearest allowed value.
    EXPECT_EQ(cps[1].TimeFromStart, 0);
    EXPECT_EQ(cps[1].HintMask, 0);
    EXPECT_EQ(cps[2].MovesFromStart, 0);
    // Of the 150 letters the first 99 are kept.
    EXPECT_EQ(cps[2].fname.size(), 99u);
}

// Each pair of x and y is a number or a range, and the list of cells shows what is left after
// reading and cutting.
TEST(M3HintFile, RangesMakeOneConditionPerCellCutToTheBoard)
{
    struct Case {
        const char* x;
        const char* y;
        // In the order the conditions are made, x outer and y inner. The cut lies at column 20 and
        // row 10, not at the size of the 4 by 4 level: 19-25 leaves 19 and 20, and -3-0 leaves 0.
        // A reversed or half-written range leaves nothing.
        std::vector<std::pair<int, int>> cells;
    } cases[] = {
        { "2-4", "5", { { 2, 5 }, { 3, 5 }, { 4, 5 } } },
        { "4-2", "5", {} },
        { "1-2", "3-4", { { 1, 3 }, { 1, 4 }, { 2, 3 }, { 2, 4 } } },
        { "19-25", "10", { { 19, 10 }, { 20, 10 } } },
        { "-3-0", "0", { { 0, 0 } } },
        { "-1", "0", {} },
        { "21", "0", {} },
        { "3", "11", {} },
        { "3", "1e9", {} },
        { "a-2", "0", {} },
        { "2-", "0", {} },
        { "", "0", {} },
    };
    for (const Case& k : cases) {
        HintBoard t;
        t.Load(std::string("<Checkpoint><Mask x=\"") + k.x + "\" y=\"" + k.y + "\"/></Checkpoint>", kRows);
        // The checkpoint stays in the list even when its mask yields no cell at all.
        ASSERT_EQ(t.S().checkpoints.size(), 1u);
        const auto& conds = t.S().checkpoints[0].conditions;
        std::vector<std::pair<int, int>> got;
        for (const auto& c : conds)
            got.push_back({ c.x, c.y });
        EXPECT_EQ(got, k.cells) << k.x << " / " << k.y;
    }
}

// One checkpoint holds each kind of condition, two elements that must yield none, and Zhuks, which
// grows into one condition for each beetle.
TEST(M3HintFile, ConditionKindsAndZhuks)
{
    HintBoard t;
    t.Load("<Checkpoint>"
           "<Fire x=\"0\" y=\"0\"/><Item x=\"1\" y=\"0\" OnChange=\"1\" NotChangeItemId=\"1\"/>"
           "<Cell x=\"2\" y=\"0\"/><Zhuk x=\"3\" y=\"0\"/><Mask x=\"0\" y=\"1\"/>"
           "<ItemPowerUpDestructible x=\"1\" y=\"1\" PowerUp=\"Rocket1\" ToX=\"30\" FromY=\"2\"/>"
           "<Item y=\"1\"/><Unknown x=\"1\" y=\"1\"/><Zhuks/>"
           "</Checkpoint>",
           { "1213", "2Z31", "1324", "31Z2" }, { { 'Z', "Item=\"3\" Zhuk=\"1\"" } });
    const auto& c = t.S().checkpoints[0].conditions;
    // The first six elements give one condition each, the Item without x and the Unknown give
    // none, and Zhuks gives two for the Z cells: 6 + 0 + 2 = 8.
    ASSERT_EQ(c.size(), 8u);
    // Fire and ItemPowerUpDestructible also count as Item conditions, so the rules for items hold
    // for them too; Cell does not.
    EXPECT_TRUE(c[0].Fire && c[0].Item);
    EXPECT_TRUE(c[1].Item && c[1].OnChange && c[1].NotChangeItemId);
    EXPECT_TRUE(c[2].Cell && !c[2].Item);
    EXPECT_TRUE(c[3].Zhuk);
    EXPECT_TRUE(c[4].Mask);
    EXPECT_TRUE(c[5].ItemPowerUpDestructible && c[5].Item);
    EXPECT_EQ(c[5].PowerUp, "Rocket1");
    EXPECT_EQ(c[5].ToX, -1); // 30 lies off the board
    EXPECT_EQ(c[5].FromY, 2);
    // Zhuks: every beetle of the level, columns outer.
    EXPECT_TRUE(c[6].Zhuk && c[6].x == 1 && c[6].y == 1);
    EXPECT_TRUE(c[7].Zhuk && c[7].x == 2 && c[7].y == 3);
    // A beetle's condition follows the serial of the beetle itself, not that of the piece in the
    // same cell.
    EXPECT_EQ(c[6].trackedId, t.h.board->CellAt(1, 1)->zhuk.serial);
    // Binding tracks the serials and keeps the marked items' serials.
    EXPECT_EQ(c[1].trackedId, t.h.board->CellAt(1, 0)->item->serial);
    EXPECT_TRUE(t.h.board->CellAt(1, 0)->item->keepSerial);
    // The Fire condition on (0, 0) has no NotChangeItemId, so its item may still take a new
    // serial.
    EXPECT_FALSE(t.h.board->CellAt(0, 0)->item->keepSerial);
}

// The empty text stands for no file at all, the second breaks off inside a closing tag and the
// third is not XML.
TEST(M3HintFile, MissingOrBrokenFileGivesNoCheckpoints)
{
    for (const char* text : { "", "<Level xml=\"1\"><Checkpoint></Level", "just text" }) {
        HintBoard t;
        M3Level level;
        level.rows = kRows;
        if (*text)
            t.h.WriteFile("Hints\\checkpoints.xml", text);
        t.h.Load(level);
        EXPECT_TRUE(t.S().checkpoints.empty()) << text;
        // Having no checkpoints does not switch the scheduler off.
        EXPECT_TRUE(t.S().enabled);
    }
}

TEST(M3HintReadiness, ConditionTable)
{
    // What each board change does to a checkpoint's readiness.
    enum Change { NONE, NEW_SERIAL_A, NEW_SERIAL_B, REMOVE_A, HIT_CELL };
    struct Case {
        const char* what;
        std::string checkpoint;
        Change change;
        // The answers of Evaluate on the fresh board and again after the one change.
        EM3Readiness before, after;
    } cases[] = {
        { "no conditions", "<Checkpoint/>", NONE, M3_READY, M3_READY },
        { "an item that must stay, gone", "<Checkpoint><Item x=\"0\" y=\"0\"/></Checkpoint>", REMOVE_A, M3_READY,
          M3_DROPPED },
        { "an item that must stay, changed", "<Checkpoint><Item x=\"0\" y=\"0\"/></Checkpoint>", NEW_SERIAL_A,
          M3_READY, M3_DROPPED },
        { "kept serial, changed", "<Checkpoint><Item x=\"0\" y=\"0\" NotChangeItemId=\"1\"/></Checkpoint>",
          NEW_SERIAL_A, M3_READY, M3_READY },
        { "DisableChangeId, changed", "<Checkpoint><Item x=\"0\" y=\"0\" DisableChangeId=\"1\"/></Checkpoint>",
          NEW_SERIAL_A, M3_READY, M3_READY },
        { "on change, changed", "<Checkpoint><Item x=\"0\" y=\"0\" OnChange=\"1\"/></Checkpoint>", NEW_SERIAL_A,
          M3_WAITS, M3_READY },
        { "on change, gone", "<Checkpoint><Item x=\"0\" y=\"0\" OnChange=\"1\"/></Checkpoint>", REMOVE_A, M3_WAITS,
          M3_READY },
        { "need all, one of two changed",
          "<Checkpoint NeedAll=\"1\"><Item x=\"0-1\" y=\"0\" OnChange=\"1\"/></Checkpoint>", NEW_SERIAL_A,
          M3_WAITS, M3_WAITS },
        { "without need all, one of two changed",
          "<Checkpoint><Item x=\"0-1\" y=\"0\" OnChange=\"1\"/></Checkpoint>", NEW_SERIAL_A, M3_WAITS, M3_READY },
        { "need all, any item that stays",
          "<Checkpoint NeedAll=\"1\"><Item x=\"0\" y=\"0\"/><Item x=\"1\" y=\"0\"/></Checkpoint>", REMOVE_A,
          M3_READY, M3_READY },
        { "a cell not hit, then hit", "<Checkpoint><Cell x=\"2\" y=\"2\"/></Checkpoint>", HIT_CELL, M3_READY,
          M3_DROPPED },
        { "a cell that is a hole", "<Checkpoint><Cell x=\"9\" y=\"9\"/></Checkpoint>", NONE, M3_READY, M3_READY },
        { "an item and a cell, the cell hit",
          "<Checkpoint><Item x=\"0\" y=\"0\"/><Cell x=\"2\" y=\"2\"/></Checkpoint>", HIT_CELL, M3_READY,
          M3_DROPPED },
        { "an empty cell's item", "<Checkpoint><Item x=\"9\" y=\"9\"/></Checkpoint>", NONE, M3_DROPPED,
          M3_DROPPED },
        { "a mask only", "<Checkpoint><Mask x=\"3\" y=\"3\"/></Checkpoint>", HIT_CELL, M3_READY, M3_READY },
    };
    for (const Case& k : cases) {
        HintBoard t;
        CM3* b = t.Load(k.checkpoint, kRows);
        ASSERT_EQ(t.S().checkpoints.size(), 1u) << k.what;
        // A reference into the scheduler's list; it holds because no level is loaded again within
        // a case.
        CM3Checkpoint& cp = t.S().checkpoints[0];
        EXPECT_EQ(t.S().Evaluate(cp), k.before) << k.what;
        // Evaluate sets done when it drops a checkpoint, and the case with an empty cell is
        // dropped in the first call already. Clearing the flag makes the last check speak for the
        // second call alone.
        cp.done = false;
        switch (k.change) {
        // The item stays where it is and only its serial is asked to change, which is what a
        // condition compares to notice a new item.
        case NEW_SERIAL_A: b->CellAt(0, 0)->item->ChangeSerial(); break;
        case NEW_SERIAL_B: b->CellAt(1, 0)->item->ChangeSerial(); break;
        case REMOVE_A: b->CellAt(0, 0)->DeleteItem(false); break;
        case HIT_CELL: b->CellAt(2, 2)->hitMark = 1; break;
        case NONE: break;
        }
        EXPECT_EQ(t.S().Evaluate(cp), k.after) << k.what;
        // Evaluate closes a checkpoint only by dropping it; a ready or a waiting one stays open.
        EXPECT_EQ(cp.done, k.after == M3_DROPPED) << k.what;
    }
}

// The range 0-1 makes two OnChange conditions. With NeedAll the first change leaves the checkpoint
// waiting, and the second makes it ready.
TEST(M3HintReadiness, NeedAllIsReadyOnceEveryChangingItemHasChanged)
{
    HintBoard t;
    CM3* b = t.Load("<Checkpoint NeedAll=\"1\"><Item x=\"0-1\" y=\"0\" OnChange=\"1\"/></Checkpoint>", kRows);
    CM3Checkpoint& cp = t.S().checkpoints[0];
    b->CellAt(0, 0)->item->ChangeSerial();
    EXPECT_EQ(t.S().Evaluate(cp), M3_WAITS);
    // For OnChange a removed item counts as changed, so a deletion completes the pair just as a
    // new serial would.
    b->CellAt(1, 0)->DeleteItem(false);
    EXPECT_EQ(t.S().Evaluate(cp), M3_READY);
}

TEST(M3HintReadiness, DroppingIsLoggedOnceWithTheTimeAndMoves)
{
    HintBoard t;
    LogCapture log;
    // The hint is not due for 100 s, so the drop must come from the condition and not wait for the
    // time.
    CM3* b = t.Load("<Checkpoint Num=\"4\" TimeFromStart=\"100\"><Item x=\"0\" y=\"0\"/></Checkpoint>", kRows);
    ASSERT_TRUE(t.h.RunUntilReady());
    b->CellAt(0, 0)->DeleteItem(false);
    // Set before the next frame runs, so that the count stored and logged with the drop is 3.
    b->movesMade = 3;
    ASSERT_TRUE(t.h.RunUntilCalm());
    t.h.Step(1);
    const CM3Checkpoint& cp = t.S().checkpoints[0];
    EXPECT_TRUE(cp.done);
    EXPECT_EQ(cp.doneMoves, 3);
    // The time is stored in whole seconds, cut and not rounded.
    EXPECT_EQ(cp.doneTime, int(t.S().hintTime));
    // The count is taken after many frames, which shows that a dropped checkpoint is not reported
    // again.
    EXPECT_EQ(log.Count("moves=3 Hint 4 disabled: cannot use"), 1u);
    EXPECT_FALSE(t.HintOpen());
}

// Follows one timed checkpoint through its showing and after, and checks that the scheduler's
// clock stops for an open hint.
TEST(M3HintScheduler, TimeFromStartShowsTheHintAndTheTimeStandsWhileItIsOpen)
{
    HintBoard t;
    LogCapture log;
    t.Load("<Checkpoint fname=\"Hints\\t.xml\" TimeFromStart=\"10\"/>", kRows);
    ASSERT_TRUE(t.h.RunUntilReady());
    double start = t.S().hintTime;
    // Should getting ready take ten seconds or more, the frame count below would come out
    // negative, so the test stops here.
    ASSERT_LT(start, 10);
    // The cast cuts the count: from a start of 1.0 s, 8.9 * 64 = 569.6 gives 569 frames, which
    // stays just before 9.9 s.
    t.h.Step(int((9.9 - start) * 64));
    EXPECT_FALSE(t.HintOpen());
    // A quarter of a second more, to about 10.15 s, which crosses the due time of 10 s.
    t.h.Step(16);
    ASSERT_TRUE(t.HintOpen("Hints\\t.xml"));
    EXPECT_EQ(log.Count("show hint 1 (Hints\\t.xml)"), 1u);
    double shownAt = t.S().hintTime;
    EXPECT_GE(shownAt, 10);
    EXPECT_TRUE(t.S().checkpoints[0].done);
    EXPECT_EQ(log.Count("Hint 1 disabled after display"), 1u);
    // Mouse-over by default: board clicks go through the hint.
    EXPECT_EQ(t.h.board->hint->mode, 1);
    t.h.Step(64 * 5);
    // Five seconds of frames have run, yet the hint time has not moved.
    EXPECT_DOUBLE_EQ(t.S().hintTime, shownAt);
    t.CloseHint();
    t.h.Step(64);
    EXPECT_GT(t.S().hintTime, shownAt);
    // The time is past 10 s, but the checkpoint has no repeating period and is done, so it does
    // not open again.
    EXPECT_FALSE(t.HintOpen());
}

TEST(M3HintScheduler, MovesFromStartCountsTheBoardsMoves)
{
    HintBoard t;
    CM3* b = t.Load("<Checkpoint fname=\"Hints\\t.xml\" MovesFromStart=\"2\" TranslateMouseOverHint=\"0\"/>",
                    kRows);
    ASSERT_TRUE(t.h.RunUntilReady());
    // The scheduler reads the board's counter, so setting it stands in for a real swap.
    b->movesMade = 1;
    t.h.Step(64);
    EXPECT_FALSE(t.HintOpen());
    b->movesMade = 2;
    // A single frame is enough, because the board is already calm and the checkpoint is due as
    // soon as the count reaches 2.
    t.h.Step(1);
    ASSERT_TRUE(t.HintOpen());
    // Mode 0 follows from TranslateMouseOverHint being 0; without that attribute the mode is 1.
    EXPECT_EQ(b->hint->mode, 0);
    EXPECT_EQ(t.S().checkpoints[0].doneMoves, 2);
}

// Shows the hint once on request and then three times by the clock, to prove that the two do not
// disturb each other.
TEST(M3HintScheduler, RepeatingPeriodComesBackAndARequestedShowingDoesNotMoveIt)
{
    HintBoard t;
    CM3* b = t.Load("<Checkpoint fname=\"Hints\\t.xml\" TimeFromStart=\"10\" RepeatingPeriod=\"30\"/>", kRows);
    // The panel has to be in place before the scheduler runs, so that there is a button for it to
    // switch on.
    t.Panel();
    ASSERT_TRUE(t.h.RunUntilReady());
    // Before it is due the button offers it; a press shows it at once.
    t.h.Step(2);
    EXPECT_TRUE(t.S().available);
    EXPECT_TRUE(t.ButtonActive());
    t.S().RequestHint();
    // The request is just a flag; the next frame opens the hint and clears it.
    t.h.Step(1);
    ASSERT_TRUE(t.HintOpen());
    EXPECT_FALSE(t.S().requested);
    // The early showing uses nothing up: the checkpoint is still open and still due at 10 s.
    EXPECT_EQ(t.S().checkpoints[0].nextTime, 10);
    EXPECT_FALSE(t.S().checkpoints[0].done);
    t.CloseHint();

    // Then on its own at 10 s and every 30 s after.
    std::vector<int> shownAt;
    // The limit of 80 s leaves room for the third showing at 70 s. Each hint is closed at once, as
    // the hint time would otherwise stand still.
    for (int frame = 0; frame < 64 * 80 && shownAt.size() < 3; ++frame) {
        t.h.Step(1);
        if (b->hint) {
            shownAt.push_back(int(t.S().hintTime));
            t.CloseHint();
        }
    }
    EXPECT_EQ(shownAt, (std::vector<int>{ 10, 40, 70 }));
    // Each showing adds the period to the due time: 10, 40, 70, and now 100.
    EXPECT_EQ(t.S().checkpoints[0].nextTime, 100);
}

// The same repetition counted in moves: due at 1, then 1 + 2 = 3, then 5. The next would be 7,
// beyond the loop.
TEST(M3HintScheduler, MovesRepeatingPeriod)
{
    HintBoard t;
    CM3* b = t.Load("<Checkpoint fname=\"Hints\\t.xml\" MovesFromStart=\"1\" MovesRepeatingPeriod=\"2\"/>", kRows);
    ASSERT_TRUE(t.h.RunUntilReady());
    std::vector<int> shownAt;
    for (int moves = 0; moves <= 6; ++moves) {
        b->movesMade = moves;
        t.h.Step(2);
        if (b->hint) {
            shownAt.push_back(moves);
            t.CloseHint();
        }
    }
    EXPECT_EQ(shownAt, (std::vector<int>{ 1, 3, 5 }));
}

// With hints switched off a due checkpoint may not open by itself; the button's glow announces it
// and the checkpoint stays open for a press.
TEST(M3HintScheduler, HintsOffMakeTheButtonFlashFiveTimesAndAPressShowsTheHint)
{
    HintBoard t;
    t.Load("<Checkpoint fname=\"Hints\\t.xml\" TimeFromStart=\"3\"/>", kRows);
    CPicturesSet& panel = t.Panel();
    t.h.profiles->SetEnabledHints(false);
    ASSERT_TRUE(t.h.RunUntilReady());
    // Not yet due: usable, no glow.
    EXPECT_TRUE(t.ButtonActive());
    EXPECT_EQ(panel.GetAlpha(88), 0.0);

    int flashes = 0, litFrames = 0;
    bool lit = false;
    // Twelve seconds cover the due time of 3 s and all the flashes, with time left over in which a
    // sixth would show.
    for (int frame = 0; frame < 64 * 12; ++frame) {
        t.h.Step(1);
        bool now = panel.GetAlpha(88) == 1.0;
        // A flash is counted when the glow turns on, not for each lit frame.
        if (now && !lit)
            ++flashes;
        litFrames += now ? 1 : 0;
        lit = now;
        ASSERT_FALSE(t.HintOpen());
    }
    EXPECT_EQ(flashes, 5);
    // Five thirds of a second lit, give or take a frame each.
    EXPECT_NEAR(litFrames, 5 * 64 / 3, 5);
    EXPECT_TRUE(t.ButtonActive());
    // Flashing does not use up the checkpoint, so the press below still has something to show.
    EXPECT_FALSE(t.S().checkpoints[0].done);

    t.S().RequestHint();
    t.h.Step(1);
    // A press opens the hint even though hints are off in the profile, and that showing closes the
    // checkpoint.
    EXPECT_TRUE(t.HintOpen("Hints\\t.xml"));
    EXPECT_TRUE(t.S().checkpoints[0].done);
}

// The single checkpoint hangs on the piece at (0, 0). Deleting that piece drops it and leaves the
// button nothing to offer.
TEST(M3HintScheduler, ButtonIsOffWithoutAReadyCheckpointAndTheRequestNeedsOne)
{
    HintBoard t;
    CM3* b = t.Load("<Checkpoint fname=\"Hints\\t.xml\" TimeFromStart=\"50\"><Item x=\"0\" y=\"0\"/></Checkpoint>",
                    kRows);
    CPicturesSet& panel = t.Panel();
    ASSERT_TRUE(t.h.RunUntilReady());
    EXPECT_TRUE(t.ButtonActive());
    b->CellAt(0, 0)->DeleteItem(false);
    ASSERT_TRUE(t.h.RunUntilCalm());
    t.h.Step(1);
    EXPECT_FALSE(t.ButtonActive());
    EXPECT_EQ(panel.GetAlpha(88), 0.0);
    t.S().RequestHint();
    // Checked without a frame in between: the request is refused at the call and is not kept for
    // later.
    EXPECT_FALSE(t.S().requested);
}

// The three checkpoints have the numbers 1, 2 and 9 and start after 0, 1 and 40. The second hangs
// on the first, which waits for two moves.
TEST(M3HintScheduler, NumToStartWaitsForTheEarlierCheckpointAndCountsFromItsEnd)
{
    HintBoard t;
    CM3* b = t.Load("<Checkpoint fname=\"Hints\\t.xml\" MovesFromStart=\"2\"/>"
                    "<Checkpoint fname=\"Hints\\u.xml\" TimeFromStart=\"3\"/>"
                    "<Checkpoint Num=\"9\" NumToStart=\"40\" fname=\"Hints\\u.xml\" TimeFromStart=\"1\"/>",
                    kRows);
    ASSERT_TRUE(t.h.RunUntilReady());
    // The third names no checkpoint and starts at once; the second waits.
    t.h.Step(64 * 2);
    ASSERT_TRUE(t.HintOpen("Hints\\u.xml"));
    // The second and third checkpoints share a layout, so the file name alone does not tell which
    // one opened.
    EXPECT_TRUE(t.S().checkpoints[2].done);
    t.CloseHint();
    // Ten seconds go far past the 3 s of the second checkpoint, which still waits because the
    // first has not been shown.
    t.h.Step(64 * 10);
    EXPECT_FALSE(t.HintOpen());
    b->movesMade = 2;
    t.h.Step(1);
    ASSERT_TRUE(t.HintOpen("Hints\\t.xml"));
    // The second checkpoint's 3 s run from this moment: if the first is shown in second 14, the
    // second follows in second 17.
    int firstDone = t.S().checkpoints[0].doneTime;
    t.CloseHint();
    // The second is due 3 s after the first one's showing.
    bool shown = false;
    for (int frame = 0; frame < 64 * 5 && !shown; ++frame) {
        t.h.Step(1);
        shown = t.HintOpen("Hints\\u.xml");
    }
    ASSERT_TRUE(shown);
    EXPECT_EQ(int(t.S().hintTime), firstDone + 3);
}

// Plays the level twice: the first time all three checkpoints show, the second time the two
// once-only ones must stay closed.
TEST(M3HintScheduler, OnceShownDigitsAreKeptInTheProfile)
{
    HintBoard t;
    const std::string cps = "<Checkpoint fname=\"Hints\\t.xml\" OnlyOnce=\"1\"/>"
                            "<Checkpoint Num=\"3\" NumToStart=\"0\" fname=\"Hints\\u.xml\" OnlyOnce=\"1\"/>"
                            "<Checkpoint Num=\"5\" NumToStart=\"0\" fname=\"Hints\\u.xml\" TimeFromStart=\"1\"/>";
    t.Load(cps, kRows);
    ASSERT_TRUE(t.h.RunUntilReady());
    // One hint per round. Each has to be closed before the next can open.
    for (int i = 0; i < 3; ++i) {
        t.h.RunUntilCalm();
        t.h.Step(64);
        ASSERT_TRUE(t.HintOpen()) << i;
        t.CloseHint();
    }
    // The record is a decimal number with one digit per checkpoint shown, in order of showing:
    // first 1, then 1 * 10 + 3 = 13.
    EXPECT_EQ(t.h.profiles->GetOnceCheckpoint(1), 13);

    // The level again: only the checkpoint that is not once-only shows.
    t.h.Begin(1);
    ASSERT_TRUE(t.h.RunUntilReady());
    t.h.Step(64 * 2);
    ASSERT_TRUE(t.HintOpen());
    EXPECT_EQ(t.S().checkpoints[2].doneTime, int(t.S().hintTime));
    // Their digits are in the record, so both are closed without being shown again.
    EXPECT_TRUE(t.S().checkpoints[0].done && t.S().checkpoints[1].done);
    t.CloseHint();
    t.h.Step(64 * 3);
    EXPECT_FALSE(t.HintOpen());
    EXPECT_EQ(t.h.profiles->GetOnceCheckpoint(1), 13);

    // A digit is never appended twice, and the record never overflows.
    t.h.profiles->AppendOnceCheckpoint(1, 3);
    EXPECT_EQ(t.h.profiles->GetOnceCheckpoint(1), 13);
    // Nine different digits give 123456789, which still fits into a 32-bit int. As repeats are
    // refused, no tenth digit can follow.
    for (int d = 1; d <= 9; ++d)
        t.h.profiles->AppendOnceCheckpoint(2, d);
    EXPECT_EQ(t.h.profiles->GetOnceCheckpoint(2), 123456789);
    t.h.profiles->AppendOnceCheckpoint(2, 9);
    EXPECT_EQ(t.h.profiles->GetOnceCheckpoint(2), 123456789);
}

// With hints off, a once-only checkpoint is closed when it falls due, without a showing and
// without an offer on the button.
TEST(M3HintScheduler, OnceOnlyCheckpointsAreNotOfferedWithHintsOff)
{
    HintBoard t;
    t.Load("<Checkpoint fname=\"Hints\\t.xml\" OnlyOnce=\"1\" TimeFromStart=\"1\"/>", kRows);
    t.Panel();
    t.h.profiles->SetEnabledHints(false);
    ASSERT_TRUE(t.h.RunUntilReady());
    t.h.Step(64 * 3);
    EXPECT_TRUE(t.S().checkpoints[0].done);
    EXPECT_FALSE(t.ButtonActive());
    // Nothing was displayed, so the digit must not enter the profile.
    EXPECT_EQ(t.h.profiles->GetOnceCheckpoint(1), 0);
}

TEST(M3HintScheduler, NothingOpensWhileThePiecesFlyAwayButTheScheduleAdvances)
{
    HintBoard t;
    CM3* b = t.Load("<Checkpoint fname=\"Hints\\t.xml\" TimeFromStart=\"3\" RepeatingPeriod=\"5\"/>", kRows);
    ASSERT_TRUE(t.h.RunUntilReady());
    // Starting below 3 s, the three seconds run below pass the due time once and end before the
    // next one at 8 s.
    ASSERT_LT(t.S().hintTime, 3);
    b->flyAway = 1;
    t.h.Step(64 * 3);
    EXPECT_FALSE(t.HintOpen());
    // The due time moves on by the period, 3 + 5 = 8, although nothing opened, so the skipped
    // showing is not made up for later.
    EXPECT_EQ(t.S().checkpoints[0].nextTime, 8);
}

// Compares the picture of the open hint with the one in the cache: the first has holes at the
// named cells and the second must have none.
TEST(M3HintScheduler, CutOutsGoIntoACopyOfTheDimmingPicture)
{
    HintBoard t;
    CM3* b = t.Load("<Checkpoint fname=\"Hints\\t.xml\" HintMask=\"1\"><Item x=\"1\" y=\"1\"/>"
                    "<Mask x=\"2\" y=\"2\"/></Checkpoint>",
                    kRows);
    ASSERT_TRUE(t.h.RunUntilReady());
    t.h.Step(2);
    ASSERT_TRUE(t.HintOpen());
    // This takes a reference to the cached picture, which is given back at the end of the test.
    CTexture* shared = g_resourceCache->GetTexture("graph\\m3\\dim.png", false);
    auto* own = static_cast<CTexture*>(b->hint->layout->GetElementObject(1));
    ASSERT_NE(own, nullptr);
    // If both were the same object, the holes would stay in the cached picture and show up in
    // other hints that use it.
    ASSERT_NE(own, shared);

    // Reads one pixel at a board position. The layout puts the picture at 0, 0, so board and
    // picture coordinates agree, and the pixel lies at y * width + x. The value is copied before
    // the unlock, after which the pointer must not be used.
    auto pixel = [](CTexture* tex, double x, double y) {
        int w = g_engine->Texture_GetWidth(tex->texture, false);
        uint32_t* p = g_engine->Texture_Lock(tex->texture, true);
        uint32_t v = p[size_t(XmlToInt(y)) * size_t(w) + size_t(XmlToInt(x))];
        g_engine->Texture_Unlock(tex->texture);
        return v;
    };
    double cx = 0, cy = 0;
    b->GetCellPosition(1, 1, &cx, &cy);
    // Zero means that all channels are cleared, alpha too, so the board shows through.
    EXPECT_EQ(pixel(own, cx + 20, cy + 20), 0u);
    EXPECT_EQ(pixel(own, cx - 8, cy - 8), 0u);    // 9 pixels round the cell
    // Ten pixels out is just beyond the margin of nine, so the dimming must still be there.
    EXPECT_NE(pixel(own, cx - 10, cy - 10), 0u);
    b->GetCellPosition(2, 2, &cx, &cy);
    // A Mask condition has no say in readiness but opens its cell in the picture like an item
    // does.
    EXPECT_EQ(pixel(own, cx + 20, cy + 20), 0u);
    b->GetCellPosition(3, 0, &cx, &cy);
    // No condition names the cell (3, 0), so it stays dimmed.
    EXPECT_NE(pixel(own, cx + 32, cy + 32), 0u);
    // The cache's picture is whole.
    b->GetCellPosition(1, 1, &cx, &cy);
    EXPECT_NE(pixel(shared, cx + 20, cy + 20), 0u);
    g_resourceCache->ReleaseTexture(shared);
}

// A power-up condition puts a mark on its cell instead of opening the layout, even though the
// checkpoint names one.
TEST(M3HintScheduler, PowerUpMarkTakesThePlaceOfTheHint)
{
    HintBoard t;
    LogCapture log;
    t.Load("<Checkpoint fname=\"Hints\\t.xml\" HintMask=\"1\">"
           "<ItemPowerUpDestructible x=\"2\" y=\"1\" PowerUp=\"B1_dynamite\"/></Checkpoint>",
           kRows);
    ASSERT_TRUE(t.h.RunUntilReady());
    t.h.Step(2);
    EXPECT_FALSE(t.HintOpen());
    EXPECT_EQ(log.Count("powerUpsHelp"), 1u);
    const auto& m = t.S().marks[0];
    // The name B1_dynamite sets the B1 flag and leaves the Rocket flag alone.
    EXPECT_TRUE(m.active && m.B1 && !m.Rocket);
    EXPECT_EQ(m.x, 2);
    EXPECT_EQ(m.y, 1);
    // The countdown is already running when it is read, so the test accepts a span, above 5 and up
    // to 13, instead of one value.
    EXPECT_GT(m.countdown, 13.0 - 4 * 2.0);
    EXPECT_LE(m.countdown, 13.0);
    t.h.Step(64 * 4);
    // The mark goes out by itself; nothing has to be clicked.
    EXPECT_FALSE(t.S().marks[0].active);
}

TEST(M3HintScheduler, ResetDropsEverything)
{
    HintBoard t;
    t.Load("<Checkpoint fname=\"Hints\\t.xml\" TimeFromStart=\"100\"/>", kRows);
    ASSERT_TRUE(t.h.RunUntilReady());
    // The blink time and a mark are set by hand, so that Reset has something to clear which this
    // level would not have produced yet.
    t.S().blinkTime = 5;
    t.S().marks[3].active = true;
    t.S().Reset();
    // Reset switches the scheduler off, unlike loading a level without checkpoints, which leaves
    // it on.
    EXPECT_FALSE(t.S().enabled);
    EXPECT_TRUE(t.S().checkpoints.empty());
    EXPECT_EQ(t.S().hintTime, 0);
    EXPECT_EQ(t.S().blinkTime, 0);
    EXPECT_FALSE(t.S().marks[3].active);
}

// Four rounds of offering and finishing the hint for one key; the fourth is refused because the
// profile has counted three by then.
TEST(M3ItemHints, KeyHintsAreOfferedOnceAtATimeAndThreeTimesAProfile)
{
    HintBoard t;
    CM3* b = t.Load("", { "1K2L", "2131", "1324" },
                    { { 'K', "Key=\"1\"" }, { 'L', "Coin=\"3\"" } });
    ASSERT_TRUE(t.h.RunUntilReady());
    CM3Item* key = b->CellAt(1, 0)->item.get();
    ASSERT_EQ(CM3Item::GetType(key), M3_ITEM_KEY);
    for (int round = 0; round < 4; ++round) {
        t.S().OfferKeyHint(key);
        // The repeated offer must not add a second entry while the first is pending.
        t.S().OfferKeyHint(key);
        ASSERT_EQ(t.S().itemHints.size(), round < 3 ? 1u : 0u) << round;
        // In the last round there is no entry, so the checks below would reach into an empty list.
        if (round == 3)
            break;
        EXPECT_TRUE(t.S().itemHints[0].right);
        t.h.Step(1);
        // The entry's picture is checked after a frame has run, not straight after the offer.
        ASSERT_NE(t.S().itemHints[0].normal, nullptr);
        EXPECT_EQ(t.S().itemHints[0].normal->frame, 80);
        t.S().MarkKeyHintDone(key);
        // Finishing the same hint twice must count once. Over three rounds six calls add up to the
        // 3 checked at the end.
        t.S().MarkKeyHintDone(key);
        t.h.Step(1);
        EXPECT_TRUE(t.S().itemHints.empty());
    }
    EXPECT_EQ(t.h.profiles->GetKeyHintCount(), 3);
}

TEST(M3ItemHints, HalfCoinAndDropHints)
{
    HintBoard t;
    CM3* b = t.Load("", { "1D23", "H1R3", "2S41" },
                    { { 'D', "Kaplja=\"1\"" }, { 'S', "Coin=\"4\"" }, { 'H', "Coin=\"7\"" }, { 'R', "Coin=\"8\"" } });
    ASSERT_TRUE(t.h.RunUntilReady());
    // The board's own turns may have offered these hints already.
    t.S().itemHints.clear();
    // Offers made before this point have already raised the count, so the test compares with this
    // number instead of zero.
    int drops = t.h.profiles->GetKapljaHintCount();
    t.S().OfferKapljaHint(b->CellAt(1, 0)->item.get());
    ASSERT_EQ(t.S().itemHints.size(), 1u);
    EXPECT_TRUE(t.S().itemHints[0].down);
    // The drop hint is counted when it is offered, before it is marked done.
    EXPECT_EQ(t.h.profiles->GetKapljaHintCount(), drops + 1);
    t.h.profiles->SetEnabledHints(false);
    t.S().OfferHalfCoinHint();
    // With hints off the offer is ignored and just the drop hint is in the list; the two offers
    // after switching them on add one entry between them.
    EXPECT_EQ(t.S().itemHints.size(), 1u);
    t.h.profiles->SetEnabledHints(true);
    t.S().OfferHalfCoinHint();
    t.S().OfferHalfCoinHint();
    ASSERT_EQ(t.S().itemHints.size(), 2u);
    EXPECT_TRUE(t.S().itemHints[1].coin);
    // The two halves are the cells H at (0, 1) and R at (2, 1), and both are handed over to finish
    // the one hint.
    t.S().MarkHalfHintDone(b->CellAt(0, 1)->item.get(), b->CellAt(2, 1)->item.get());
    t.S().MarkKapljaHintDone(b->CellAt(1, 0)->item.get());
    t.h.Step(1);
    EXPECT_TRUE(t.S().itemHints.empty());
    EXPECT_EQ(t.h.profiles->GetHalfHintCount(), 1);
}

// Opens the one-off hints one after another and checks what holds each back: another open hint, a
// showing already recorded, or hints switched off.
TEST(M3OneOffHints, OpenOnlyWhenNothingElseIsOpenAndHintsAreOn)
{
    HintBoard t;
    // Elements 5 and 11 start invisible and hang on element 2, so their alpha and its place tell
    // later what the positioned hint has set up.
    for (const char* f : { "permanent_bomb", "xml17", "through_the_wall", "positioning" })
        t.h.WriteFile(std::string("Hints\\") + f + ".xml",
                      "<ElementsList><Texture id=\"1\" fname=\"graph\\m3\\dim.png\"/>"
                      "<Texture id=\"2\" fname=\"graph\\m3\\button.png\" x=\"100\" y=\"100\"/>"
                      "<Texture id=\"5\" fname=\"graph\\m3\\button.png\" alpha=\"0\" rel_id=\"2\"/>"
                      "<Texture id=\"11\" fname=\"graph\\m3\\button.png\" alpha=\"0\" rel_id=\"2\"/>"
                      "</ElementsList>");
    CM3* b = t.Load("", kRows);
    b->ShowPermanentBombHint();
    ASSERT_TRUE(t.HintOpen("Hints\\permanent_bomb.xml"));
    b->ShowToggleButtonHint();
    // The second hint is turned away while the first is open; it neither replaces it nor waits
    // behind it, and has to be asked for again.
    EXPECT_TRUE(t.HintOpen("Hints\\permanent_bomb.xml"));
    t.CloseHint();
    b->ShowToggleButtonHint();
    EXPECT_TRUE(t.HintOpen("Hints\\xml17.xml"));
    t.CloseHint();

    b->ShowThroughWallHint();
    EXPECT_TRUE(t.HintOpen("Hints\\through_the_wall.xml"));
    // Opening the wall hint raises the board's counter and also sets status 8 in the profile.
    EXPECT_EQ(b->wallHintCount, 1);
    EXPECT_TRUE(t.h.profiles->GetHintStatus(8));
    t.CloseHint();

    b->ShowDiceHintOnce(200, 150, 3);
    EXPECT_FALSE(t.HintOpen());
    b->ShowDiceHintOnce(200, 150, 5);
    ASSERT_TRUE(t.HintOpen("Hints\\positioning.xml"));
    EXPECT_TRUE(t.h.profiles->GetHintStatus(2));
    CPicturesSet& l = *b->hint->layout;
    double bx = 0, by = 0;
    l.GetPosition(2, &bx, &by);
    // The element has left its place at 100, 100 in the file: from the given point 200, 150 it
    // lands 20 to the left and 60 below.
    EXPECT_EQ(bx, 180);
    EXPECT_EQ(by, 210);
    EXPECT_EQ(l.GetAlpha(5), 1.0);
    EXPECT_EQ(l.GetAlpha(11), 1.0);
    t.CloseHint();
    // The same call as the one that opened the hint. Status 2 is set by now, so nothing opens.
    b->ShowDiceHintOnce(200, 150, 5);
    EXPECT_FALSE(t.HintOpen());

    t.h.profiles->SetEnabledHints(false);
    b->ShowPermanentBombHint();
    b->ShowThroughWallHint();
    // This call reports the refusal through its result.
    EXPECT_FALSE(b->ShowPositionedHint(900, 500, 11, false));
    EXPECT_FALSE(t.HintOpen());
    // The wall hint asked for with hints off was not shown, so it is not counted either.
    EXPECT_EQ(b->wallHintCount, 1);
}

// A mouse-over hint lets the player act on the board, and a swap that counts as a move sends it
// away.
TEST(M3OneOffHints, AMouseOverHintClosesAtTheNextCountedSwap)
{
    HintBoard t;
    CM3* b = t.Load("<Checkpoint fname=\"Hints\\t.xml\"/>", { "1121", "2212", "1311" });
    ASSERT_TRUE(t.h.RunUntilReady());
    t.h.Step(1);
    ASSERT_TRUE(t.HintOpen());
    ASSERT_EQ(b->hint->mode, 1);
    // Board clicks go through the hint.
    EXPECT_FALSE(b->IsInputBlockedByDialog());
    // Swapping the last two pieces of the top row turns 1121 into 1112, a line, so the swap is
    // counted.
    b->TrySwap(2, 0, 3, 0);
    EXPECT_EQ(b->movesMade, 1);
    t.h.Step(64);
    // An alpha below 1 shows that the hint has begun to fade out without being closed by the test.
    EXPECT_LT(b->hint->layout->Alpha(), 1.0);
}

// Both the level file number and the clicked cell must fit: the bomb explains itself in file 1 but
// not in 2, and the toggle button in file 17 but not in 1.
TEST(M3OneOffHints, TheFirstLevelsBombAndLevelSeventeensToggleButtonExplainThemselves)
{
    struct Case {
        int file;
        const char* cell;
        const char* hint; // null: none opens
    } cases[] = {
        { 1, "Bonus=\"8\"", "Hints\\permanent_bomb.xml" },
        { 2, "Bonus=\"8\"", nullptr },
        { 17, "ToggleButton=\"1\"", "Hints\\xml17.xml" },
        { 1, "ToggleButton=\"1\"", nullptr },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("level file ") + std::to_string(k.file) + ", " + k.cell);
        HintBoard t;
        for (const char* f : { "permanent_bomb", "xml17" })
            t.h.WriteFile(std::string("Hints\\") + f + ".xml",
                          "<ElementsList><Texture id=\"1\" fname=\"graph\\m3\\dim.png\"/></ElementsList>");
        M3Level level;
        level.rows = { "1213", "2X31", "1324", "3142" };
        level.legend['X'] = k.cell;
        // The harness is used directly, because HintBoard::Load takes no level file number.
        CM3* b = t.h.Load(level, k.file);
        ASSERT_TRUE(t.h.RunUntilReady());
        // The hints depend on this number, so a wrong one would make the cases that expect no hint
        // pass for the wrong reason.
        ASSERT_EQ(b->levelFile, k.file);
        // The click goes to the X cell, the second character of the second row.
        t.h.Click(1, 1);
        if (k.hint)
            EXPECT_TRUE(t.HintOpen(k.hint));
        else
            EXPECT_FALSE(t.HintOpen());
    }
}
