// The limit modes against the level file's limits.
#include <gtest/gtest.h>

#include "match3/board_local.h"
#include "services/persistence/profiles.h"
#include "support/m3_harness.h"

// Runs a small board in moves or timed mode and checks that a limit of zero or below never ends
// the level, while a positive one ends it unwon.
TEST(M3Limits, ALimitOfZeroMeansTheLevelHasNone)
{
    struct Case {
        const char* what;
        bool timed;
        int timeLimit, movesLimit;
        bool ends;
    } cases[] = {
        { "moves mode, no moves limit", false, 0, 0, false },
        { "moves mode, a negative limit", false, 0, -3, false },
        { "moves mode, one move", false, 0, 1, true },
        { "timed mode, no time limit", true, 0, 0, false },
        { "timed mode, two seconds", true, 2, 0, true },
    };
    for (const Case& k : cases) {
        M3Harness h;
        if (k.timed)
            h.profiles->SetTimedMode(true);
        else
            h.profiles->SetMovesLimitMode(true);
        M3Level level;
        level.rows = { "1121", "2212", "1211" };
        level.timeLimit = k.timeLimit;
        level.movesLimit = k.movesLimit;
        h.Load(level);
        ASSERT_TRUE(h.RunUntilReady()) << k.what;
        CM3* b = h.board.get();
        EXPECT_FALSE(b->ended) << k.what;
        // The swap turns the top row from 1121 into 1112, a valid move that uses up a limit of
        // one. The 256 frames after it also outlast the two second limit.
        b->TrySwap(2, 0, 3, 0);
        h.Step(64 * 4);
        EXPECT_EQ(b->ended != 0, k.ends) << k.what;
        EXPECT_EQ(b->finished != 0, k.ends) << k.what;
        EXPECT_FALSE(b->won) << k.what;
    }
}
