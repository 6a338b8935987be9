// The demo levels of the blocks, guns, fire, veils, stones, stumps, keys,
// hedges, switches, chests, iron boxes and golden shapes: each is won by
// the scripted player from two seeds, and each shows its family at work.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "family_player.h"
#include "match3/board_local.h"
#include "support/m3_harness.h"
#include "support/test_support.h"

namespace {

struct Demo {
    int file;
    int sample; // a sound only the level's family makes
};

const Demo kDemos[] = {
    { 60, M3S_BOX_EXPLOSION }, { 61, M3S_BOTTLE_DROP },      { 62, M3S_CANNON_SHOT },     { 63, M3S_FIRE_APPEARS },
    { 64, M3S_FOG_DISABLED },  { 65, M3S_REMOVE_AURORA },    { 66, M3S_GROUND_CLEAR },    { 67, M3S_STUMP_DISAPPEARS },
    { 68, M3S_LOCK_UNLOCKED }, { 69, M3S_BREAK_LEAF },       { 70, M3S_QR_ACTIVATED },    { 71, M3S_ITEM_FROM_TRUNK },
    { 72, M3S_IRONBOX_MOVING }, { 73, M3S_GOLD_TO_SHAPE },
};

std::string ReadLevelFile(int number)
{
    char name[64];
    std::snprintf(name, sizeof name, "content/level/%03d.xml", number);
    std::ifstream in(SourceDir() + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class M3DemoItems : public testing::TestWithParam<Demo> {};

} // namespace

TEST_P(M3DemoItems, TheScriptedPlayerWinsIt)
{
    const Demo demo = GetParam();
    std::string xml = ReadLevelFile(demo.file);
    ASSERT_FALSE(xml.empty());
    for (unsigned seed : { 1u, 2u }) {
        M3Harness h(seed);
        for (const char* k : { "fig_ruby", "fig_sapphire", "fig_jade", "fig_topaz", "fig_amethyst", "fig_amber", "fig_pearl" })
            h.WritePicture(k);
        h.WriteLevel(1, xml);
        h.WriteStageList({ 1 });
        CM3* b = h.Begin(1);
        ASSERT_TRUE(b->levelLoaded);
        EXPECT_EQ(b->coinsPlaced, 20);
        M3FamilyPlayer player(h);
        EXPECT_TRUE(player.Play(600)) << "seed " << seed << ": " << player.played << " s, " << player.swaps
                                      << " swaps, coins " << b->coinsCollected;
        EXPECT_GT(b->samplePlays[demo.sample], 0) << "seed " << seed << ": " << M3_SAMPLE_NAMES[demo.sample];
        EXPECT_EQ(b->coinsCollected, 20) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, M3DemoItems, testing::ValuesIn(kDemos),
                         [](const testing::TestParamInfo<Demo>& info) { return "Level" + std::to_string(info.param.file); });
