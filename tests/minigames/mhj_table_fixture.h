#ifndef TESTS_MINIGAMES_MHJ_TABLE_FIXTURE_H
#define TESTS_MINIGAMES_MHJ_TABLE_FIXTURE_H
/*
 * What the mahjong tests share: blocks from a compact text, the demo
 * layout file of the source tree, and a replay of a deal's own plan on the
 * table that checks every step against the rules a player meets.
 */
#include <string>
#include <vector>

#include "minigames/mahjong/mhj_table.h"

// "x,y,h x,y,h ..." (a fourth number is the fixed symbol).
std::vector<CMhjBlock> MhjBlocks(const std::string& text);

// The demo campaign's "graph\pyramid\Layout.xml" from the source tree.
std::string MhjDemoLayoutText();
// The levels the demo layout file has layout elements for, ascending.
std::vector<int> MhjDemoLevels();
// The blocks of one demo level.
std::vector<CMhjBlock> MhjDemoBlocks(int level);

// Plays the table's deal plan as a player holding at most one tile would:
// each tile set aside must be free with nothing held, each pair free and
// matching. True when the table ends empty; else false with the reason.
// Leaves the table played off.
bool MhjReplayPlan(CMhjTable& table, std::string* why);

#endif
