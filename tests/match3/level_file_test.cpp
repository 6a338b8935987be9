// The level file, the campaign lookup and the board definition.
#include <gtest/gtest.h>

#include <string>

#include "match3/board_local.h"
#include "match3/items/standart.h"
#include "support/m3_harness.h"

namespace {

// Checks how the XML of a level, the stage list and the border definition turn into a board: cell
// positions, item kinds, walls, goals, limits and text parameters. Ordinary levels are described
// in an M3Level and loaded by the harness; where the text itself matters, it is put together from
// Cell and Kinds and written as a file. In that case the pictures, the level and the stage list
// must be written before Begin, which takes a position in the stage list and not a level number.
// The board is then mostly read straight after loading, without running a frame.
std::string Cell(int x, const std::string& attrs)
{
    return "<Cell num=\"" + std::to_string(x) + "\" " + attrs + "/>";
}

// The names count from 0 but a cell's Item attribute counts from 1: Item="2" is fig_1, which
// ColourAt reports as 1.
std::string Kinds(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "<Item fname=\"fig_" + std::to_string(i) + "\"/>";
    return s;
}

} // namespace

// The origin is where column 0, row 0 would lie, even when the level leaves it unused. Five used
// columns of 60 are 300 wide and start at 353 + 3 * 60 = 533, so their middle is at 683. Seven
// rows are 420 high and start at 74 + 2 * 60 = 194, which puts the middle at 404.
TEST(M3LevelFile, CentresTheUsedPartOfTheBoard)
{
    M3Harness h;
    h.WriteBoardDef(60, 60);
    M3Level level;
    level.holdOpen = false;
    level.firstColumn = 3;
    level.firstRow = 2;
    level.rows.assign(7, "_____"); // columns 3..7, rows 2..8
    h.Load(level);
    EXPECT_EQ(h.board->CellW, 60);
    EXPECT_DOUBLE_EQ(h.board->originX, 353);
    EXPECT_DOUBLE_EQ(h.board->originY, 74);
    const CM3Cell* c = h.board->CellAt(4, 3);
    ASSERT_NE(c, nullptr);
    EXPECT_DOUBLE_EQ(c->sx, 353 + 240);
    EXPECT_DOUBLE_EQ(c->sy, 74 + 180);
}

// Of eleven kinds the first ten are kept and fig_10 is dropped, yet the Line after them is still
// read. An Item without a name is different: it ends the reading of the whole file, so the Line
// before it exists and the one after it does not.
TEST(M3LevelFile, KindTableIsAtMostTenAndStopsAtAnItemWithoutName)
{
    M3Harness h;
    for (int i = 0; i < 11; ++i)
        h.WritePicture("fig_" + std::to_string(i));
    h.WriteLevel(1, "<Level>" + Kinds(11) + "<Line num=\"0\">" + Cell(0, "Item=\"1\"") + "</Line></Level>");
    h.WriteStageList({ 1 });
    h.Begin(1);
    EXPECT_EQ(h.board->ItemKindCount, 10);
    EXPECT_EQ(h.board->kinds[9].fname, "fig_9");
    EXPECT_TRUE(h.board->HasCell(0, 0));

    h.WriteLevel(2, "<Level>" + Kinds(2) + "<Line num=\"0\">" + Cell(0, "Item=\"1\"") +
                        "</Line><Item chance=\"3\"/><Line num=\"1\">" + Cell(0, "Item=\"1\"") + "</Line></Level>");
    // The list now holds only level 2, so ordinal 1 leads to it.
    h.WriteStageList({ 2 });
    h.Begin(1);
    EXPECT_EQ(h.board->ItemKindCount, 2);
    EXPECT_TRUE(h.board->HasCell(0, 0));
    EXPECT_FALSE(h.board->HasCell(0, 1)) << "nothing after the nameless Item is read";
}

// remove_tile1 to remove_tile10 go to indexes 0 to 9, and a refused value leaves its entry at 0.
// No attribute asks for the arrow flag; it goes with the name fig_arrow. The third name is 150
// characters long and is cut to 99, and no picture was written for it, so it alone brings up the
// message box.
TEST(M3LevelFile, KindAttributes)
{
    M3Harness h;
    h.WritePicture("fig_arrow");
    h.WritePicture("fig_b");
    std::string longName(150, 'n');
    h.WriteLevel(1, "<Level>"
                    "<Item fname=\"fig_arrow\" chance=\"2.5\" remove_tile1=\"3\" remove_tile2=\"-4\" remove_tile10=\"7\"/>"
                    "<Item fname=\"fig_b\" chance=\"nan\"/>"
                    "<Item fname=\"" + longName + "\"/>"
                    "<Line num=\"0\">" + Cell(0, "Item=\"1\"") + "</Line></Level>");
    h.WriteStageList({ 1 });
    h.Begin(1);
    const CM3* b = h.board.get();
    ASSERT_EQ(b->ItemKindCount, 3);
    EXPECT_TRUE(b->kinds[0].arrow);
    EXPECT_DOUBLE_EQ(b->kinds[0].chance, 2.5);
    EXPECT_EQ(b->kinds[0].removeTile[0], 3);
    EXPECT_EQ(b->kinds[0].removeTile[1], 0) << "only positive values are stored";
    EXPECT_EQ(b->kinds[0].removeTile[9], 7);
    EXPECT_NE(b->kinds[0].picture, nullptr);
    EXPECT_FALSE(b->kinds[1].arrow);
    EXPECT_DOUBLE_EQ(b->kinds[1].chance, 1.0) << "a refused chance keeps the default";
    EXPECT_EQ(b->kinds[2].fname, std::string(99, 'n'));
    EXPECT_EQ(b->kinds[2].picture, nullptr);

    // The missing picture opened one box with the bare name.
    const auto& boxes = h.gui.env.Dialogs().boxes;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, std::string(99, 'n'));
    EXPECT_EQ(boxes[0].caption, "Cannot find item");
}

// The kinds are 1 for a wall, 2 for stones and 3 for boards, and when one edge has several, the
// lowest number wins: stones with boards give 2. The bottom and the right edge are decided
// separately, as the case with 3 below and 2 on the right shows.
TEST(M3LevelFile, WallsOfOneEdgeTakeThePlainWallFirst)
{
    struct Case {
        const char* attrs;
        int bottom, right;
    } cases[] = {
        { "BottomWall=\"1\" BottomStones=\"1\"", 1, 0 },
        { "BottomStones=\"1\" BottomBoards=\"1\"", 2, 0 },
        { "BottomBoards=\"1\"", 3, 0 },
        { "RightBoards=\"1\" RightWall=\"1\"", 0, 1 },
        { "RightStones=\"1\" BottomBoards=\"1\"", 3, 2 },
        { "", 0, 0 },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level;
        level.rows = { "A1" };
        level.legend['A'] = std::string("Item=\"2\" ") + k.attrs;
        h.Load(level);
        const CM3Cell* c = h.board->CellAt(0, 0);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetBottomWallKind(), k.bottom) << k.attrs;
        EXPECT_EQ(c->GetRightWallKind(), k.right) << k.attrs;
        EXPECT_EQ(c->HasBottomWall(), k.bottom != 0) << k.attrs;
        // An edge is written on the cell to its left, and the neighbour must report the same wall
        // from its own side.
        EXPECT_EQ(h.board->CellAt(1, 0)->HasLeftWall(), k.right != 0) << k.attrs;
    }
}

// Read from the left, the tile values are 7, 2 and 3. The first two become goals and 3 gets none,
// though its cell keeps its tile. Value 2 is listed by both kinds, so the goal takes kind 1, the
// later one; value 7 is listed by kind 1 alone.
TEST(M3LevelFile, GoalsAreTheFirstTwoTileValuesInColumnOrder)
{
    M3Harness h;
    M3Level level;
    level.rows = { "CAB",
                   "___" };
    level.legend['A'] = "Tiles=\"2\"";
    level.legend['B'] = "Tiles=\"3\"";
    level.legend['C'] = "Tiles=\"7\"";
    level.kindAttrs[0] = "remove_tile1=\"2\"";
    level.kindAttrs[1] = "remove_tile1=\"7\" remove_tile2=\"2\"";
    h.Load(level);
    const CM3* b = h.board.get();
    ASSERT_EQ(b->goalCount, 2);
    EXPECT_EQ(b->goals[0].value, 7);
    EXPECT_EQ(b->goals[0].kind, 1);
    EXPECT_EQ(b->goals[1].value, 2);
    EXPECT_EQ(b->goals[1].kind, 1) << "the last kind listing the value";
    EXPECT_TRUE(b->CellAt(2, 0)->tile) << "a third value is still a tile";
}

// A number is read as far as it makes sense: 1e300 gives 1 and 12abc gives 12. What cannot be read
// or does not fit gives 0, as for the moves limit, Stone and Count.
TEST(M3LevelFile, HostileNumbersStayInTheirPlace)
{
    M3Harness h;
    h.WritePicture("fig_0");
    h.WritePicture("fig_1");
    h.WriteLevel(1, "<Level TimeLimit=\"1e300\" MovesLimit=\"99999999999\">" + Kinds(2) +
                        "<Line num=\"0\">" + Cell(0, "Item=\"1\"") + Cell(1, "Item=\"2\" Stone=\"nan\"") +
                        Cell(2147483647, "Item=\"1\"") + Cell(-1, "Item=\"1\"") +
                        Cell(2, "Item=\"12abc\" Count=\"-2147483648\"") + "</Line>"
                        "<Line num=\"11\">" + Cell(0, "Item=\"1\"") + "</Line>"
                        "<Line num=\"inf\">" + Cell(0, "Item=\"1\"") + "</Line>"
                        "</Level>");
    h.WriteStageList({ 1 });
    h.Begin(1);
    const CM3* b = h.board.get();
    int count = 0;
    for (const auto& c : b->cells)
        count += c != nullptr;
    // The three are columns 0 to 2 of row 0. The count alone does not tell whether the "inf" line
    // was skipped or read as row 0, since its cell would then only replace (0, 0).
    EXPECT_EQ(count, 3) << "cells off the grid are ignored";
    EXPECT_EQ(b->TimeLimit, 1) << "read as its leading whole number";
    EXPECT_EQ(b->MovesLimit, 0) << "out of range: the default";
    EXPECT_EQ(b->CellAt(1, 0)->attr.Stone, 0);
    EXPECT_EQ(b->CellAt(2, 0)->attr.Item, 12) << "a leading number is taken";
    EXPECT_EQ(b->CellAt(2, 0)->attr.Count, 0);
    // Item 12 names no kind of two: the piece is drawn at random, with a log line.
    EXPECT_GE(h.ColourAt(2, 0), 0);
    EXPECT_LT(h.ColourAt(2, 0), 2);
}

// Both texts are written longer than their bounds, so the sizes checked are the cuts: 9999
// characters for Param and 199 for ToggleParam.
TEST(M3LevelFile, ParametersAreBoundedText)
{
    M3Harness h;
    M3Level level;
    level.rows = { "TB" };
    level.legend['T'] = "Trunk=\"1\" Param=\"" + std::string(12000, 'x') + "\" ToggleParam=\"ignored\"";
    level.legend['B'] = "ToggleButton=\"2\" ToggleParam=\"" + std::string(300, 'y') + "\"";
    h.Load(level);
    EXPECT_EQ(h.board->CellAt(0, 0)->attr.Param.size(), 9999u);
    EXPECT_TRUE(h.board->CellAt(0, 0)->attr.ToggleParam.empty()) << "read only for a toggle button";
    EXPECT_EQ(h.board->CellAt(1, 0)->attr.ToggleParam, std::string(199, 'y'));
}

// The cases fail at different steps: the listed file does not exist, the file holds no cells, the
// level number is 0, or the list has no second stage. In each the board object still exists and
// must bear being stepped without ever ending.
TEST(M3LevelFile, NoLevelMeansNoBoardAndNoWin)
{
    struct Case {
        const char* what;
        std::vector<int> stages;
        bool writeFile;
        int ordinal;
    } cases[] = {
        { "missing level file", { 5 }, false, 1 },
        { "empty level file", { 5 }, true, 1 },
        { "level number 0", { 0 }, false, 1 },
        { "ordinal past the stages", { 5 }, true, 2 },
    };
    for (const Case& k : cases) {
        M3Harness h;
        if (k.writeFile)
            h.WriteLevel(5, "<Level/>");
        h.WriteStageList(k.stages);
        h.Begin(k.ordinal);
        EXPECT_FALSE(h.board->levelLoaded) << k.what;
        h.Step(64 * 5);
        EXPECT_FALSE(h.board->ended) << k.what;
        EXPECT_FALSE(h.board->won) << k.what;
        EXPECT_FALSE(h.board->finished) << k.what;
    }
}

// The second cell starts afresh and nothing is merged: Tiles is back to 0 although the first one
// set it. Line gives the row and Cell the column.
TEST(M3LevelFile, SecondCellForOnePlaceReplacesTheFirst)
{
    M3Harness h;
    h.WritePicture("fig_0");
    h.WritePicture("fig_1");
    h.WriteLevel(1, "<Level>" + Kinds(2) + "<Line num=\"4\">" + Cell(6, "Item=\"1\" Tiles=\"1\"") +
                        Cell(6, "Item=\"2\"") + "</Line></Level>");
    h.WriteStageList({ 1 });
    h.Begin(1);
    const CM3Cell* c = h.board->CellAt(6, 4);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->attr.Tiles, 0);
    EXPECT_EQ(h.ColourAt(6, 4), 1);
}

TEST(M3LevelFile, CellAtPointAndHasCell)
{
    M3Harness h;
    M3Level level;
    level.rows = { "1_2",
                   "_ _" };
    h.Load(level);
    CM3* b = h.board.get();
    int col = -5, row = -5;
    EXPECT_TRUE(b->CellAtPoint(b->originX + 65, b->originY + 1, &col, &row));
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 0);
    // The answer is false for a hole inside the board, but the column and row are still written,
    // so a caller must go by the result and not by the numbers.
    EXPECT_FALSE(b->CellAtPoint(b->originX + 64 + 10, b->originY + 64 + 10, &col, &row)) << "a hole";
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 1);
    b->selection = b->pressed = 1;
    EXPECT_FALSE(b->CellAtPoint(b->originX - 1, b->originY, &col, &row));
    EXPECT_FALSE(b->selection) << "a point off the board clears the selection";
    EXPECT_FALSE(b->HasCell(-1, 0));
    EXPECT_FALSE(b->HasCell(21, 0));
    EXPECT_FALSE(b->HasCell(0, 11));
    // A place off the grid must give null, because -1 would otherwise index before the start of
    // the cells.
    EXPECT_EQ(b->CellAt(0, -1), nullptr);
}

// One size is too small and the other too large, and both fall back to 64. The definition has to
// be written before Load, which reads it.
TEST(M3LevelFile, BoardDefinitionRefusesUnusableCellSizes)
{
    M3Harness h;
    h.WriteFile("graph\\m3\\border\\board_def.xml",
                "<Layout CellW=\"0\" CellH=\"100000\" CellOriginX=\"nan\"/><set n=\"3\" tile=\"a\" glow=\"b\" "
                "selected=\"c\" mouse_highlight=\"d\"/><set n=\"1\" tile=\"..\\..\\x\" glow=\"b\"/>");
    M3Level level;
    level.rows = { "1" };
    h.Load(level);
    EXPECT_EQ(h.board->CellW, 64);
    EXPECT_EQ(h.board->CellH, 64);
}
