// The demo levels of the coins, bonuses and bombs, each won by the scripted
// player from a seeded start.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "match3/board_local.h"
#include "support/m3_harness.h"
#include "support/m3_player.h"
#include "support/test_support.h"

namespace {

std::string ReadLevelFile(int number)
{
    char name[64];
    std::snprintf(name, sizeof name, "content/level/%03d.xml", number);
    std::ifstream in(SourceDir() + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Loads a level file of the game's content as stage 1 of the harness.
void LoadDemo(M3Harness& h, int number)
{
    std::string xml = ReadLevelFile(number);
    ASSERT_FALSE(xml.empty()) << number;
    for (const char* k : { "fig_ruby", "fig_sapphire", "fig_jade", "fig_topaz", "fig_amethyst", "fig_amber", "fig_pearl" })
        h.WritePicture(k);
    h.WriteLevel(1, xml);
    h.WriteStageList({ 1 });
    h.Begin(1);
}

} // namespace

TEST(M3DemoLevels, TheScriptedPlayerWinsEach)
{
    // Each level shows one item family; what must have happened on the way.
    struct Case {
        int file;
        const char* what;
        int sample; // -1: none to look at
        int atLeast;
    } cases[] = {
        { 40, "gold coins", M3S_COIN_TAKEN, 20 },
        { 41, "dusty and stoned coins", M3S_DIRTY_CLEAR, 6 },
        { 42, "coin halves", M3S_COIN_HALVES_JOINS, 5 },
        { 43, "beetle coins", M3S_ZHUK_FLY, 3 },
        { 44, "dynamite", M3S_BONUS_STAR, 2 },
        { 45, "rockets", M3S_ROCKET_START, 4 },
        { 46, "stars", M3S_BONUS_M6, 1 },
        { 47, "dynamite boxes", M3S_BONUS_M7, 1 },
        { 48, "dice", M3S_BONUS_SHUFFLE, 1 },
        { 49, "static bombs", M3S_BONUS_STAR, 5 },
        { 50, "recoverable bombs", M3S_BONUS_STAR, 4 },
        { 51, "bomb buttons", M3S_BUTTON_BOMB_EXPLODE, 4 },
        { 52, "button plates", M3S_BUTTON_BOMB_EXPLODE, 2 },
    };
    for (const Case& k : cases) {
        for (unsigned seed : { 1u, 2u }) {
            M3Harness h(seed);
            LoadDemo(h, k.file);
            CM3* b = h.board.get();
            ASSERT_TRUE(b->levelLoaded) << k.what;
            EXPECT_EQ(b->coinsPlaced, 20) << k.what << ": a level holds twenty coins";
            M3Player player(h);
            EXPECT_TRUE(player.Play(900)) << k.what << " seed " << seed << " after " << player.played << " s, "
                                          << player.swaps << " swaps, " << player.firings << " firings";
            EXPECT_EQ(b->coinsCollected, b->coinsPlaced) << k.what;
            if (k.sample >= 0) {
                EXPECT_GE(b->samplePlays[k.sample], k.atLeast) << k.what << " seed " << seed;
            }
            std::printf("level %03d seed %u: %.0f s, %d swaps, %d bonuses fired, %d idle\n", k.file, seed,
                        player.played, player.swaps, player.firings, player.idleTurns);
        }
    }
}
