// The demo levels of the coins, bonuses and bombs, each won by the scripted
// player from a seeded start.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "match3/board_local.h"
#include "support/m3_harness.h"
#include "support/m3_item_player.h"
#include "support/test_support.h"

namespace {

// A level file that cannot be opened comes back as an empty string, not as an error, so the caller
// has to check for it. The number is padded to three digits: 40 reads content/level/040.xml.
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
    // A fatal ASSERT leaves its function with a plain return, so this helper has to stay void.
    ASSERT_FALSE(xml.empty()) << number;
    for (const char* k : { "fig_ruby", "fig_sapphire", "fig_jade", "fig_topaz", "fig_amethyst", "fig_amber", "fig_pearl" })
        h.WritePicture(k);
    h.WriteLevel(1, xml);
    h.WriteStageList({ 1 });
    h.Begin(1);
}

// Each level shows one item family; what must have happened on the way.
struct DemoCase {
    int file;
    const char* name;
    const char* what;
    int sample; // -1: none to look at
    // The least number of plays in one run. Each seed gets a fresh harness, so counts do not add
    // up over the two seeds.
    int atLeast;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter. It has to
// stay in the namespace of DemoCase, or the struct is printed as raw bytes.
void PrintTo(const DemoCase& c, std::ostream* os)
{
    *os << c.file;
}

} // namespace

class M3DemoLevelTest : public ::testing::TestWithParam<DemoCase> {};

TEST_P(M3DemoLevelTest, TheScriptedPlayerWinsIt)
{
    const DemoCase& k = GetParam();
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
        // The -1 of a case without a sound must be caught before it is used as an index.
        if (k.sample >= 0) {
            EXPECT_GE(b->samplePlays[k.sample], k.atLeast) << k.what << " seed " << seed;
        }
        // Printed on passing runs too, so that a level that gets slower or idles more shows before
        // it fails.
        std::printf("level %03d seed %u: %.0f s, %d swaps, %d bonuses fired, %d idle\n", k.file, seed,
                    player.played, player.swaps, player.firings, player.idleTurns);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, M3DemoLevelTest,
    ::testing::Values(DemoCase { 40, "gold_coins", "gold coins", M3S_COIN_TAKEN, 20 },
        DemoCase { 41, "dusty_and_stoned_coins", "dusty and stoned coins", M3S_DIRTY_CLEAR, 6 },
        DemoCase { 42, "coin_halves", "coin halves", M3S_COIN_HALVES_JOINS, 5 },
        DemoCase { 43, "beetle_coins", "beetle coins", M3S_ZHUK_FLY, 3 },
        DemoCase { 44, "dynamite", "dynamite", M3S_BONUS_STAR, 2 },
        DemoCase { 45, "rockets", "rockets", M3S_ROCKET_START, 4 },
        DemoCase { 46, "stars", "stars", M3S_BONUS_M6, 1 },
        DemoCase { 47, "dynamite_boxes", "dynamite boxes", M3S_BONUS_M7, 1 },
        DemoCase { 48, "dice", "dice", M3S_BONUS_SHUFFLE, 1 },
        DemoCase { 49, "static_bombs", "static bombs", M3S_BONUS_STAR, 5 },
        DemoCase { 50, "recoverable_bombs", "recoverable bombs", M3S_BONUS_STAR, 4 },
        DemoCase { 51, "bomb_buttons", "bomb buttons", M3S_BUTTON_BOMB_EXPLODE, 4 },
        DemoCase { 52, "button_plates", "button plates", M3S_BUTTON_BOMB_EXPLODE, 2 }),
    [](const ::testing::TestParamInfo<DemoCase>& i) {
        // GoogleTest takes only letters, digits and underscores here, and the names must be
        // unique. That is why a case has a name apart from its free-text label: file 40 becomes
        // level_40_gold_coins.
        return "level_" + std::to_string(i.param.file) + "_" + i.param.name;
    });
