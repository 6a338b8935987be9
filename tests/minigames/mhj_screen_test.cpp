#include <gtest/gtest.h>

#include "dialogs/help.h"
#include "dialogs/hint.h"
#include "effects/particle_system.h"
#include "gui/pictures_set.h"
#include "minigames/mhj_screen_fixture.h"
#include "minigames/mhj_table_fixture.h"
#include "services/resources/resource_cache.h"
#include "services/resources/texture.h"

namespace {

// Every deal of every demo level is played to its end by real clicks,
// following the deal's own plan: tiles set aside go into the slot.
TEST_F(MhjScreenTest, EveryDemoDealIsClearedThroughRealClicksWithTheSlot)
{
    const std::vector<int> levels = MhjDemoLevels();
    ASSERT_GE(levels.size(), 4u);
    profiles->SetEnabledHints(false);
    for (int level : levels) {
        for (int seed : {3, 11}) {
            SCOPED_TRACE("level " + std::to_string(level) + ", seed " + std::to_string(seed));
            host->results.clear();
            Start(level, seed);
            ASSERT_FALSE(mhj->tiles.empty());
            SkipDrop();
            const std::vector<CMhjDealStep> plan = mhj->DealPlan();
            int step = 0;
            for (const CMhjDealStep& s : plan) {
                ++step;
                ASSERT_FALSE(mhj->ended) << "step " << step;
                if (s.toSlot) {
                    ClickTile(s.first, 1);
                    ASSERT_EQ(mhj->selected, s.first) << "step " << step;
                    ClickButton(mhj->layout, MHJ_ID_SLOT);
                    ASSERT_EQ(mhj->held, s.first) << "step " << step;
                    continue;
                }
                ASSERT_NE(s.second, nullptr);
                ClickTile(s.first, 1);
                ClickTile(s.second, 9);
                ASSERT_EQ(s.first->state, MHJ_TILE_REMOVED) << "step " << step;
                ASSERT_EQ(s.second->state, MHJ_TILE_REMOVED) << "step " << step;
            }
            ASSERT_TRUE(WaitShown(mhj->completeDialog, 120));
            EXPECT_TRUE(mhj->won);
            ClickButton(mhj->completeDialog, 1);
            ExpectEnd(true, false);
        }
    }
}

TEST_F(MhjScreenTest, AMatchTakesAnEighthOfASecond)
{
    Start(3);
    UseTable("2,2,0 4,2,0 10,2,0 12,2,0", {6, 6, 9, 9});
    SkipDrop();
    CMhjTile* a = Tile(2, 2, 0);
    CMhjTile* b = Tile(4, 2, 0);
    StopSamples();
    ClickTile(a, 1);
    EXPECT_EQ(mhj->selected, a);
    EXPECT_TRUE(Playing("blocks_tile_good.ogg"));
    ClickTile(b, 1);
    EXPECT_TRUE(a->removing && b->removing);
    EXPECT_TRUE(Playing("blocks_complete_combo.ogg"));
    EXPECT_EQ(mhj->lastAction, MHJ_ACTION_MATCH);
    EXPECT_EQ(mhj->selected, nullptr);
    EXPECT_EQ(a->slideDir, -1); // nothing on its left
    EXPECT_EQ(b->slideDir, 1);  // slides away from its left neighbour
    // Eight frames of 16 ms make the eighth of a second.
    h->RunFrames(6);
    EXPECT_EQ(a->state, MHJ_TILE_TABLE);
    h->RunFrames(1);
    EXPECT_EQ(a->state, MHJ_TILE_REMOVED);
    EXPECT_EQ(b->state, MHJ_TILE_REMOVED);
    EXPECT_FALSE(mhj->ended);

    // A second press on the selected tile lets it go again.
    CMhjTile* c = Tile(10, 2, 0);
    ClickTile(c);
    ClickTile(c);
    EXPECT_EQ(mhj->selected, nullptr);
    // Tiles that do not match: the selection moves.
    UseTable("2,2,0 6,2,0 10,2,0 14,2,0", {5, 7, 9, 9});
    ClickTile(Tile(2, 2, 0));
    ClickTile(Tile(6, 2, 0));
    EXPECT_EQ(mhj->selected, Tile(6, 2, 0));
    EXPECT_EQ(mhj->lastAction, MHJ_ACTION_NONE);
    EXPECT_FALSE(Tile(2, 2, 0)->removing);
}

TEST_F(MhjScreenTest, TheSlotTakesASelectedTileAndUndoPutsItBack)
{
    Start(3);
    UseTable("2,2,0 6,2,0 10,2,0 14,2,0", {5, 7, 9, 9});
    SkipDrop();
    CMhjTile* b = Tile(6, 2, 0);
    const double x = b->screenX, y = b->screenY;
    // The slot without a selection does nothing.
    ClickButton(mhj->layout, MHJ_ID_SLOT);
    EXPECT_EQ(mhj->held, nullptr);
    EXPECT_EQ(mhj->lastAction, MHJ_ACTION_NONE);

    ClickTile(b);
    ClickButton(mhj->layout, MHJ_ID_SLOT, 1);
    EXPECT_EQ(mhj->held, b);
    EXPECT_EQ(b->state, MHJ_TILE_HELD);
    EXPECT_EQ(b->layer, MHJ_LAYER_HELD);
    EXPECT_EQ(b->screenX, kMhjSlotX);
    EXPECT_EQ(b->screenY, kMhjSlotY);
    EXPECT_EQ(Tile(6, 2, 0), nullptr);
    EXPECT_EQ(mhj->lastAction, MHJ_ACTION_TO_SLOT);
    // A press right after the move is not taken.
    ClickTile(Tile(2, 2, 0), 1);
    EXPECT_EQ(mhj->selected, nullptr);
    h->RunFrames(2);
    // The held tile is drawn in the slot, on top, once.
    EXPECT_EQ(DrawnBodies(), 4u);

    ClickButton(mhj->layout, MHJ_ID_UNDO);
    EXPECT_EQ(mhj->held, nullptr);
    EXPECT_EQ(Tile(6, 2, 0), b);
    EXPECT_EQ(b->state, MHJ_TILE_TABLE);
    EXPECT_EQ(b->layer, 0);
    EXPECT_EQ(b->screenX, x);
    EXPECT_EQ(b->screenY, y);
    EXPECT_EQ(mhj->lastAction, MHJ_ACTION_NONE);
    EXPECT_FALSE(mhj->layout->FindElement(MHJ_ID_UNDO)->active);
    // Only one step is undone.
    ClickButton(mhj->layout, MHJ_ID_UNDO);
    EXPECT_EQ(Tile(6, 2, 0), b);
}

TEST_F(MhjScreenTest, TheHeldTileSwapsSymbolsAndUndoSwapsThemBack)
{
    Start(3);
    UseTable("2,2,0 6,2,0 10,2,0 14,2,0", {5, 7, 9, 9});
    SkipDrop();
    CMhjTile* a = Tile(2, 2, 0);
    CMhjTile* b = Tile(6, 2, 0);
    ClickTile(a);
    ClickButton(mhj->layout, MHJ_ID_SLOT);
    ASSERT_EQ(mhj->held, a);
    ClickTile(b);
    ClickTile(a); // the held tile
    EXPECT_EQ(a->kind, 7);
    EXPECT_EQ(b->kind, 5);
    EXPECT_EQ(mhj->lastAction, MHJ_ACTION_SWAP);
    EXPECT_EQ(mhj->selected, nullptr);
    EXPECT_EQ(mhj->held, a);
    EXPECT_TRUE(mhj->layout->FindElement(MHJ_ID_UNDO)->active);
    ClickButton(mhj->layout, MHJ_ID_UNDO);
    EXPECT_EQ(a->kind, 5);
    EXPECT_EQ(b->kind, 7);
    EXPECT_EQ(mhj->held, a);
}

TEST_F(MhjScreenTest, UndoAfterAMatchPutsBothBackAndCancelsARunningRemoval)
{
    Start(3);
    UseTable("2,2,0 6,2,0 10,2,0 14,2,0", {6, 6, 9, 9});
    SkipDrop();
    CMhjTile* held = Tile(2, 2, 0);
    CMhjTile* t = Tile(6, 2, 0);
    ClickTile(held);
    ClickButton(mhj->layout, MHJ_ID_SLOT);
    ClickTile(t);
    ClickTile(held, 1);
    ASSERT_TRUE(held->removing && t->removing);
    EXPECT_EQ(mhj->held, nullptr);
    EXPECT_EQ(held->slideDir, -1); // a tile from the slot slides left
    h->RunFrames(2);
    // Undo while they are still fading.
    ClickButton(mhj->layout, MHJ_ID_UNDO, 1);
    EXPECT_FALSE(held->removing);
    EXPECT_FALSE(t->removing);
    EXPECT_EQ(mhj->held, held);
    EXPECT_EQ(held->state, MHJ_TILE_HELD);
    EXPECT_EQ(t->state, MHJ_TILE_TABLE);
    h->RunFrames(20);
    EXPECT_EQ(held->state, MHJ_TILE_HELD);
    EXPECT_EQ(t->state, MHJ_TILE_TABLE);
    EXPECT_EQ(DrawnBodies(), 4u);

    // Undo after the removal has finished.
    ClickTile(t);
    ClickTile(held, 12);
    ASSERT_EQ(t->state, MHJ_TILE_REMOVED);
    EXPECT_EQ(DrawnBodies(), 2u);
    ClickButton(mhj->layout, MHJ_ID_UNDO);
    EXPECT_EQ(t->state, MHJ_TILE_TABLE);
    EXPECT_EQ(mhj->held, held);
    EXPECT_EQ(DrawnBodies(), 4u);
}

TEST_F(MhjScreenTest, ABoxedInTileShakesACoveredOneOnlySoundsWrong)
{
    Start(3);
    // a b c in a row (b boxed in), e under f.
    UseTable("2,2,0 4,2,0 6,2,0 12,2,0 12,2,1", {5, 6, 5, 7, 8});
    SkipDrop();
    CMhjTile* b = Tile(4, 2, 0);
    CMhjTile* e = Tile(12, 2, 0);
    StopSamples();
    ClickTile(b, 1);
    EXPECT_TRUE(b->shaking);
    EXPECT_TRUE(Playing("blocks_tile_incorrect.ogg"));
    EXPECT_EQ(mhj->selected, nullptr);

    StopSamples();
    // The strip of e's face left of f.
    Click(e->screenX + 25, e->screenY + 45, 1);
    EXPECT_FALSE(e->shaking);
    EXPECT_TRUE(Playing("blocks_tile_incorrect.ogg"));
    EXPECT_EQ(mhj->selected, nullptr);

    h->RunFrames(64);
    EXPECT_FALSE(b->shaking);
    EXPECT_EQ(b->shakeTime, 0);
}

TEST_F(MhjScreenTest, NoFreePairIsLostOnlyWithATileHeld)
{
    Start(3);
    // x on y, z on w: free are x and z; nothing matches anything.
    UseTable("2,2,0 2,2,1 10,2,0 10,2,1", {6, 4, 7, 5});
    SkipDrop();
    h->RunFrames(60);
    EXPECT_FALSE(mhj->ended) << "the slot can still help";
    ClickTile(Tile(2, 2, 1));
    ClickButton(mhj->layout, MHJ_ID_SLOT, 2);
    EXPECT_TRUE(mhj->ended);
    EXPECT_FALSE(mhj->won);
    EXPECT_EQ(mhj->noMovesDialog, nullptr);
    // Nothing is taken any more.
    ClickTile(Tile(2, 2, 0));
    EXPECT_EQ(mhj->selected, nullptr);
    ASSERT_TRUE(h->RunUntil([&] { return mhj->noMovesDialog != nullptr; }, 200));
    EXPECT_GE(mhj->noMovesClock, 2.0);
    EXPECT_LT(mhj->noMovesClock, 2.1);
    ASSERT_TRUE(WaitShown(mhj->noMovesDialog));
    ClickButton(mhj->noMovesDialog, 2); // give up
    ExpectEnd(false, false);
}

TEST_F(MhjScreenTest, TryingAgainDealsTheLevelAnew)
{
    Start(3);
    const size_t demoTiles = mhj->tiles.size();
    UseTable("2,2,0 2,2,1 10,2,0 10,2,1", {6, 4, 7, 5});
    SkipDrop();
    // The hint is recharging when the game is lost.
    ClickButton(mhj->layout, MHJ_ID_HINT, 40);
    ClickTile(Tile(2, 2, 1));
    ClickButton(mhj->layout, MHJ_ID_SLOT, 2);
    const CParticleSystem* rising = mhj->layout->FindElement(MHJ_ID_CHARGE_SPARKS)->Particles();
    ASSERT_NE(rising, nullptr);
    EXPECT_NE(rising->age, CParticleSystem::kStopped);
    ASSERT_TRUE(WaitShown(mhj->noMovesDialog, 300));
    ClickButton(mhj->noMovesDialog, 1); // try again
    ASSERT_TRUE(h->RunUntil([&] { return mhj->restarting; }, 100));
    EXPECT_EQ(mhj->noMovesDialog, nullptr);
    ASSERT_TRUE(h->RunUntil([&] { return !mhj->restarting; }, 100));
    EXPECT_EQ(mhj->tiles.size(), demoTiles);
    EXPECT_TRUE(mhj->dropping);
    EXPECT_FALSE(mhj->ended);
    EXPECT_EQ(mhj->held, nullptr);
    EXPECT_EQ(mhj->hintCharge, 1.0);
    EXPECT_EQ(rising->age, CParticleSystem::kStopped);
    EXPECT_TRUE(host->results.empty());
}

TEST_F(MhjScreenTest, TheHintShowsAPairThenRechargesInFiveSeconds)
{
    Start(3);
    UseTable("2,2,0 6,2,0 10,2,0 14,2,0", {5, 7, 9, 9});
    SkipDrop();
    const CTexture* arrow = g_resourceCache->GetTexture("graph\\i\\iFace_arrow_bottom.png", false);
    ASSERT_NE(arrow, nullptr);
    ClickButton(mhj->layout, MHJ_ID_HINT, 1);
    EXPECT_EQ(mhj->arrowState, 1);
    EXPECT_LT(mhj->hintCharge, 0.01); // held at 0 while the arrows show
    EXPECT_EQ(mhj->hintPairA, Tile(10, 2, 0));
    EXPECT_EQ(mhj->hintPairB, Tile(14, 2, 0));
    h->RunFrames(40);
    EXPECT_EQ(mhj->arrowState, 2);
    EXPECT_EQ(h->QuadsWithTexture(arrow->texture).size(), 2u);
    // Pressed again while the arrows show: nothing.
    ClickButton(mhj->layout, MHJ_ID_HINT, 1);
    EXPECT_EQ(mhj->arrowState, 3); // the press itself dismisses the arrows
    ASSERT_TRUE(h->RunUntil([&] { return mhj->arrowState == 0; }, 60));
    EXPECT_TRUE(h->QuadsWithTexture(arrow->texture).empty());
    // Recharging: the button does nothing, the meter fills from the bottom.
    ClickButton(mhj->layout, MHJ_ID_HINT, 1);
    EXPECT_EQ(mhj->arrowState, 0);
    h->RunFrames(150);
    const CPictureElement* meter = mhj->layout->FindElement(MHJ_ID_METER);
    ASSERT_NE(meter, nullptr);
    EXPECT_TRUE(meter->visiblePart);
    EXPECT_NEAR(meter->partYFrom, 1.0 - mhj->hintCharge, 1e-9);
    EXPECT_GT(mhj->hintCharge, 0.4);
    EXPECT_LT(mhj->hintCharge, 0.7);
    StopSamples();
    ASSERT_TRUE(h->RunUntil([&] { return mhj->hintCharge == 1.0; }, 200));
    EXPECT_TRUE(Playing("can_use_hint.ogg"));
    EXPECT_EQ(meter->partYFrom, 0.0);

    // Nothing free matches and nothing is held: the hint points at a tile and the slot.
    UseTable("2,2,0 6,2,0", {5, 7});
    ClickButton(mhj->layout, MHJ_ID_HINT, 40);
    EXPECT_EQ(mhj->hintPairA, nullptr);
    EXPECT_EQ(mhj->hintTile, Tile(2, 2, 0));
    auto quads = h->QuadsWithTexture(arrow->texture);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_NEAR(quads[1].left, 1262, 0.5);
}

TEST_F(MhjScreenTest, SkippingThroughTheDialog)
{
    Start(3);
    SkipDrop();
    ClickButton(mhj->layout, MHJ_ID_SKIP);
    ASSERT_NE(mhj->skipDialog, nullptr);
    ASSERT_TRUE(WaitShown(mhj->skipDialog));
    // Presses on the table are ignored while the question is open.
    CMhjTile* free = nullptr;
    for (auto& t : mhj->tiles)
        if (!free && !t->IsBlocked())
            free = t.get();
    ClickTile(free);
    EXPECT_EQ(mhj->selected, nullptr);
    ClickButton(mhj->skipDialog, 2); // play on
    ASSERT_TRUE(h->RunUntil([&] { return mhj->skipDialog == nullptr; }, 100));
    EXPECT_FALSE(mhj->closing);

    ClickButton(mhj->layout, MHJ_ID_SKIP);
    ASSERT_TRUE(WaitShown(mhj->skipDialog));
    ClickButton(mhj->skipDialog, 1); // skip
    EXPECT_TRUE(mhj->closing);
    EXPECT_TRUE(mhj->skippedFlag);
    ExpectEnd(false, true);
}

TEST_F(MhjScreenTest, AnEmptyTableIsWonAtOnce)
{
    Start(99); // the layout file has no table for it
    EXPECT_TRUE(mhj->tiles.empty());
    h->RunFrames(1);
    EXPECT_TRUE(mhj->ended);
    EXPECT_TRUE(mhj->won);
    ASSERT_NE(mhj->completeDialog, nullptr);
    ASSERT_TRUE(WaitShown(mhj->completeDialog));
    ClickButton(mhj->completeDialog, 1);
    ExpectEnd(true, false);
}

TEST_F(MhjScreenTest, OnLevelOneTwoDifferentLeavesAreShownWithoutUsingTheHint)
{
    Start(1);
    EXPECT_FALSE(profiles->GetHintStatus(9));
    // The only free pair: two different leaves.
    UseTable("2,2,0 6,2,0 10,2,0 14,2,0", {0, 2, 5, 7});
    h->RunFrames(1);
    EXPECT_TRUE(mhj->substituteHintShown);
    ASSERT_NE(mhj->hint, nullptr);
    EXPECT_EQ(mhj->hint->file, "Hints\\substitute_leaves.xml");
    EXPECT_EQ(mhj->arrowState, 1);
    EXPECT_EQ(mhj->hintCharge, 2.0);
    EXPECT_TRUE(profiles->GetHintStatus(9));
    // The pop-up takes the first click after its first second; then a
    // press dismisses the arrows, and the hint is still charged.
    h->RunFrames(70);
    Click(40, 700);
    ASSERT_TRUE(h->RunUntil([&] { return !mhj->hint; }, 60));
    EXPECT_EQ(mhj->arrowState, 2);
    Click(40, 700);
    ASSERT_TRUE(h->RunUntil([&] { return mhj->arrowState == 0; }, 60));
    EXPECT_EQ(mhj->hintCharge, 1.0);
    // A new deal forgets it.
    mhj->Deal(1);
    EXPECT_FALSE(profiles->GetHintStatus(9));
}

TEST_F(MhjScreenTest, LevelOneHintsAtTheirTimes)
{
    Start(1);
    UseTable("2,2,0 4,2,0 6,2,0 12,2,0 16,2,0", {5, 6, 5, 7, 9});
    SkipDrop();
    // After the drop: how pairs are taken.
    ASSERT_NE(mhj->hint, nullptr);
    EXPECT_EQ(mhj->hint->file, "Hints\\mhj_find_pairs.xml");
    // Presses wait while it is open.
    ClickTile(Tile(2, 2, 0));
    EXPECT_EQ(mhj->selected, nullptr);
    CloseHint();

    // A boxed-in tile: the hint hangs at the tile.
    CMhjTile* boxed = Tile(4, 2, 0);
    ClickTile(boxed);
    ASSERT_NE(mhj->hint, nullptr);
    EXPECT_EQ(mhj->hint->file, "Hints\\mhj_tile_locked.xml");
    double x = 0, y = 0;
    mhj->hint->layout->GetPosition(0, &x, &y);
    EXPECT_EQ(x, boxed->screenX + 30);
    EXPECT_EQ(y, boxed->screenY - 30);
    CloseHint();

    // Ten seconds without a match: the stuck hint, placed for this screen.
    ASSERT_TRUE(h->RunUntil([&] { return mhj->hint != nullptr; }, 700));
    EXPECT_EQ(mhj->hint->file, "Hints\\ftd_hint_stuck.xml");
    EXPECT_EQ(mhj->stuckClock, -1);
    mhj->hint->layout->GetPosition(0, &x, &y);
    EXPECT_EQ(x, 342);
    EXPECT_EQ(y, -80);
    CloseHint();

    // No pair is free: the slot's hint, once.
    ClickTile(Tile(2, 2, 0));
    ClickTile(Tile(6, 2, 0), 12);
    ASSERT_NE(mhj->hint, nullptr);
    EXPECT_EQ(mhj->hint->file, "Hints\\mhj_use_slot.xml");
    CloseHint();
    h->RunFrames(30);
    EXPECT_EQ(mhj->hint, nullptr);
}

TEST_F(MhjScreenTest, NoTutorialWithHintsOffOrAfterLevelOne)
{
    profiles->SetEnabledHints(false);
    Start(1);
    SkipDrop();
    h->RunFrames(5);
    EXPECT_EQ(mhj->hint, nullptr);
    profiles->SetEnabledHints(true);
    Start(2);
    SkipDrop();
    h->RunFrames(5);
    EXPECT_EQ(mhj->hint, nullptr);
}

TEST_F(MhjScreenTest, TheHelpOpensOnItsPageAboveTheTable)
{
    Start(3);
    SkipDrop();
    ClickButton(mhj->layout, MHJ_ID_HELP);
    ASSERT_NE(mhj->help, nullptr);
    EXPECT_EQ(mhj->help->page, 10);
    EXPECT_TRUE(mhj->help->onTop);
    CMhjTile* free = nullptr;
    for (auto& t : mhj->tiles)
        if (!free && !t->IsBlocked())
            free = t.get();
    ASSERT_NE(free, nullptr);
    ClickTile(free);
    EXPECT_EQ(mhj->selected, nullptr) << "the table waits while the help is open";
    ASSERT_TRUE(h->RunUntil([&] { return mhj->help->pageLayout->Alpha() == 1.0; }, 100));
    ASSERT_TRUE(h->RunUntil([&] { return mhj->help->iface->Alpha() == 1.0; }, 100));
    ClickButton(mhj->help->iface.get(), 3); // close
    ASSERT_TRUE(h->RunUntil([&] { return !mhj->help; }, 100));
    ClickTile(free);
    EXPECT_EQ(mhj->selected, free);
}

TEST_F(MhjScreenTest, TilesDropInLayerByLayer)
{
    Start(4);
    h->RunFrames(1);
    size_t early = DrawnBodies();
    EXPECT_LT(early, mhj->tiles.size() / 2);
    h->RunFrames(90); // 1.5 s: layers 0 and 1 have landed
    size_t landed = 0;
    for (auto& t : mhj->tiles)
        if (t->dropEnd <= mhj->dropClock)
            ++landed;
    EXPECT_GE(DrawnBodies(), landed);
    SkipDrop();
    h->RunFrames(1);
    EXPECT_EQ(DrawnBodies(), mhj->tiles.size());
}

TEST_F(MhjScreenTest, ARestingMouseSeesThroughTheTileUnderIt)
{
    Start(3);
    UseTable("2,2,0 6,2,0 10,2,0 14,2,0", {5, 7, 9, 9});
    SkipDrop();
    CMhjTile* t = Tile(6, 2, 0);
    h->Windows().MouseMove(int(t->screenX + 60), int(t->screenY + 40));
    h->RunFrames(60);
    EXPECT_EQ(mhj->peekState, 0);
    h->RunFrames(10);
    EXPECT_EQ(mhj->peekTile, t);
    ASSERT_TRUE(h->RunUntil([&] { return mhj->peekState == 2; }, 60));
    EXPECT_EQ(mhj->peekFade, 1.0);
    h->Windows().MouseMove(30, 700);
    h->RunFrames(1);
    EXPECT_EQ(mhj->peekState, 3);
    ASSERT_TRUE(h->RunUntil([&] { return mhj->peekState == 0; }, 60));
}

} // namespace
