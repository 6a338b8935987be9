/*
 * Plays the levels defined in the baked content through the solitaire fixture, checking the deal
 * and the card positions before the first move. Level 1 is played twice, first with hints and then
 * without, the others once. The counts gathered over the loop are judged at the end: at least four
 * levels, no message box and at least half of the games won.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "minigames/solitaire_fixture.h"
#include "platform/headless/headless.h"

namespace {

class SolitaireDemoTest : public SolitaireTest {
protected:
    SolitaireDemoTest()
        : SolitaireTest(DemoContentBaked())
    {
        // Longer frames let whole games finish in fewer of them.
        h.frameMs = 50;
    }
    void SetUp() override
    {
        if (!DemoContentBaked())
            GTEST_SKIP() << "the build baked no content";
    }
};

// Every demo level deals its whole table, lays it between the title and
// the tray, and can be played to its end; most deals are won by a player
// who only ever takes the first card that fits.
TEST_F(SolitaireDemoTest, EveryDemoLevelDealsFitsTheScreenAndPlaysToItsEnd)
{
    int levels = 0, won = 0, games = 0;
    for (int level = 1; level <= SOLITAIRE_LEVELS; ++level) {
        // A separate screen reads the layouts only to learn whether the level is defined, so
        // undefined ones are never started.
        CSolitaire probe;
        probe.LoadLayouts();
        if (!probe.layouts[level - 1].defined)
            continue;
        ++levels;
        for (int round = 0; round < (level == 1 ? 2 : 1); ++round) {
            SetHints(level == 1 && round == 0);
            Start(level);
            CSolitaire* g = Game();
            EXPECT_FALSE(g->blockedProblem) << "level " << level;
            EXPECT_EQ(g->removalOrder.size(), g->layouts[level - 1].table.size()) << "level " << level;
            for (int i : g->removalOrder) {
                const CSolitairePlayCard& c = g->cards[size_t(i)];
                EXPECT_GE(c.x, 20) << "level " << level;
                // Cards count as 100 by 150 here, with their turn left out.
                EXPECT_LE(c.x + 100, 1346) << "level " << level;
                EXPECT_GE(c.y, 0) << "level " << level;
                EXPECT_LE(c.y + 150, 500) << "level " << level << ": a card reaches into the tray";
            }
            ++games;
            if (PlayToTheEnd())
                ++won;
            ASSERT_NE(Game(), nullptr);
            EXPECT_TRUE(Game()->ended) << "level " << level << " round " << round << ": the game stuck at move "
                                       << Game()->moves;
            // The finished screen goes before the next round starts.
            host->screen.reset();
        }
    }
    EXPECT_GE(levels, 4);
    EXPECT_TRUE(h.env.Dialogs().boxes.empty());
    // Doubling avoids a rounded half: 3 of 5 passes, 2 of 5 does not.
    EXPECT_GE(won * 2, games) << won << " of " << games << " games won";
    std::printf("%d of %d demo games won by taking the first card that fits\n", won, games);
}

} // namespace
