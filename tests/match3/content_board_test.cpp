// The board over the baked content: everything it loads is shipped, and
// every match-3 level of the campaign builds without a message box.
#include <gtest/gtest.h>

#include <string>

#include "effects/effects_loaders.h"
#include "match3/board_local.h"
#include "services/persistence/profiles.h"
#include "support/content_world.h"

namespace {

// Runs the real board over the content the build has baked, with no harness levels. The fixture
// sets up the content world, the effect loaders and an active profile before a test creates its
// board and calls Start, and the tests then look for null resources, incomplete levels and message
// boxes. Without baked content the tests are skipped.
class BoardContent : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp with both pointers still null, and TearDown runs all the
        // same; resetting an empty pointer does nothing.
        if (!ContentTreeBaked())
            GTEST_SKIP() << "the build baked no content";
        world = std::make_unique<ContentWorld>();
        Effects_InstallResourceLoaders();
        g_profiles->AddProfile("Tess", 0);
        g_profiles->SetActiveProfile(0);
    }
    void TearDown() override
    {
        // The board goes first, because it holds resources that were loaded through the world.
        board.reset();
        world.reset();
    }
    std::string Boxes() const
    {
        // Gathers the caption and text of each box, so a failed check shows what the board
        // complained about.
        std::string out;
        for (const auto& b : world->h.env.Dialogs().boxes)
            out += "[" + b.caption + ": " + b.text + "] ";
        return out;
    }

    std::unique_ptr<ContentWorld> world;
    std::unique_ptr<CM3> board;
};

} // namespace

TEST_F(BoardContent, EverythingTheBoardLoadsIsShipped)
{
    board = std::make_unique<CM3>();
    board->Start(nullptr);
    EXPECT_TRUE(world->h.env.Dialogs().boxes.empty()) << Boxes();
    for (int i = 0; i < M3T_COUNT; ++i)
        EXPECT_NE(board->pictures[i], nullptr) << M3_PICTURE_NAMES[i];
    for (int i = 0; i < M3_COIN_FRAMES; ++i)
        EXPECT_NE(board->coinFrames[i], nullptr) << "coin frame " << i;
    // Toggle kinds are numbered from 1, so slot 0 of these arrays is not expected to hold a
    // picture.
    for (int k = 1; k <= M3_TOGGLE_KINDS; ++k) {
        EXPECT_NE(board->toggleButtonPictures[k], nullptr) << k;
        EXPECT_NE(board->toggleBlockerPictures[k], nullptr) << k;
        EXPECT_NE(board->toggleActivationPictures[k], nullptr) << k;
    }
    for (int i = 0; i < M3DEBRIS_COUNT; ++i)
        EXPECT_FALSE(board->debrisPieces[i].empty()) << "debris list " << i;
    for (int i = 0; i < M3SC_COUNT; ++i)
        EXPECT_NE(board->scenes[i], nullptr) << M3_SCENE_NAMES[i];
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(board->zhukScenes[i], nullptr) << "beetle scene " << i;
    for (int i = 0; i < M3P_COUNT; ++i)
        EXPECT_NE(board->particleDescs[i], nullptr) << M3_PARTICLE_NAMES[i];
    for (int i = 0; i < M3B_COUNT; ++i)
        EXPECT_NE(board->beamDescs[i], nullptr) << M3_BEAM_NAMES[i];
    for (int i = 0; i < M3_SALUTES; ++i)
        EXPECT_NE(board->saluteDescs[i], nullptr) << "salute " << i + 1;
    EXPECT_NE(board->lightningParams, nullptr);
    for (int i = 0; i < M3S_COUNT; ++i)
        EXPECT_NE(board->samples[i], nullptr) << M3_SAMPLE_NAMES[i];
    EXPECT_NE(board->smallFont, nullptr);
    EXPECT_NE(board->nameFont, nullptr);
    EXPECT_NE(board->counterFont, nullptr);
    EXPECT_NE(board->counterField, nullptr);
    for (int i = 0; i < M3PIC_FIXED_COUNT; ++i)
        EXPECT_NE(board->fixedPictures[i], nullptr) << "board picture " << i;
    for (const CM3PictureSet& s : board->pictureSets) {
        EXPECT_NE(s.tile, nullptr);
        EXPECT_NE(s.selected, nullptr);
    }
    EXPECT_EQ(board->CellW, 64);
    EXPECT_EQ(board->CellH, 64);
}

TEST_F(BoardContent, EveryMatchThreeLevelOfTheCampaignBuilds)
{
    board = std::make_unique<CM3>();
    board->Start(nullptr);
    int levels = 0;
    // Stages are numbered from 1, and the last one is included.
    for (int stage = 1; stage <= g_profiles->GetStageCount(); ++stage) {
        const CStageEntry* e = g_profiles->GetStage(stage);
        if (!e || e->kind != STAGE_LEVEL)
            continue;
        ++levels;
        // InitLevel takes the position among the match-3 stages, not the stage number: with
        // another kind of stage at 2, stage 3 would be level 2. One board builds all the levels in
        // turn, so each must also replace the one before.
        board->InitLevel(levels);
        EXPECT_TRUE(board->levelLoaded) << "level file " << e->levelFile;
        EXPECT_GE(board->ItemKindCount, 4) << "level file " << e->levelFile;
        EXPECT_GT(board->goalCount + board->coinsPlaced, 0) << "a level with something to do";
        for (int k = 0; k < board->ItemKindCount; ++k)
            EXPECT_NE(board->kinds[k].picture, nullptr) << board->kinds[k].fname;
        for (int i = 0; i < board->goalCount; ++i)
            EXPECT_GE(board->goals[i].kind, 0) << "a kind clears goal " << i << " of level file " << e->levelFile;
        // The list of boxes is not emptied between levels, so after one box the later levels fail
        // too; the first failure names the level at fault.
        EXPECT_TRUE(world->h.env.Dialogs().boxes.empty()) << "level file " << e->levelFile << ": " << Boxes();
    }
    // Without this a campaign with no match-3 stage would pass with nothing checked.
    EXPECT_GT(levels, 0);
}
