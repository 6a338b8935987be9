/*
 * The level flow: start and restart, the order of one frame, the level
 * clock, the end test and the results.
 *
 * What stands here is the board's part of it: the frame's order with the
 * board, the intro's timing, the idle check, the goals and limits of the
 * end test. The dialogs (the field panel, the in-level menu, the results
 * with their tally, the skip offer) are still to come; the results only
 * record the outcome so far.
 */
#include <algorithm>

#include "dialogs/help.h"
#include "dialogs/hint.h"
#include "dialogs/options.h"
#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "match3/board_local.h"
#include "match3/hints/hint_scheduler.h"
#include "match3/items/bonus_flight.h"
#include "match3/items/standart.h"
#include "services/persistence/profiles.h"

void CM3::Start(CMessage* o)
{
    g_m3Board = this;
    owner = o;
    LoadEffectDescs();
    LoadCoinResources();
    LoadBonusResources();
    LoadBombResources();
    LoadSamples();
    LoadBoardLayout();
}

void CM3::PrepareLevelStart()
{
    ClearSelection();
    removing.clear();
    for (int i = 0; i < M3_COLUMNS; ++i)
        runKind[i] = runCount[i] = 0;
    timedMode = g_profiles && g_profiles->IsTimedMode();
    movesLimitMode = g_profiles && g_profiles->IsMovesLimitMode();
}

bool CM3::IsInputBlockedByDialog() const
{
    // A hint of mode 1 lets the board's clicks through.
    return help || menuDialog || completeDialog || failedDialog || options || skipOffer || (hint && hint->mode != 1);
}

void CM3::Update(double dt)
{
    if (endState == 0)
        endState = 1;
    if (panelSlide == 1) {
        panelSlideClock -= dt;
        if (panelSlideClock < 0)
            panelSlide = 2;
    } else if (panelSlide == 3) {
        panelSlideClock += dt;
        if (panelSlideClock > 1.0)
            panelSlide = 0;
    }
    if (!levelLoaded)
        return;

    UpdateBoard(dt);

    bool dialogOpen = menuDialog || help || hint || skipOffer;
    if ((movesMade > 0 || bonusesUsed > 0) && !ended && !finished && !menuDialog && !help && !hint && !skipOffer) {
        levelClock += dt;
        if (g_profiles)
            g_profiles->AddTimeInLevel(dt);
    }
    if (!dialogOpen) {
        CheckLevelEnd(dt);
        IdleStep(dt);
    }

    if (intro) {
        introClock += dt;
        if (introClock >= 0.5 && !introSample) {
            introSample = 1;
            PlaySample(M3S_DROP_FIGURES);
        }
        if (introClock >= 1.0 && !skipOffer && !completeDialog && !failedDialog)
            intro = 0;
    } else {
        initialAnalysisPause = std::max(0.0, initialAnalysisPause - dt);
    }

    if (hints)
        hints->Update(dt);

    ExpirePendingCells(dt);

    if (movesMade > 0 && !initialAnalysisCleared) {
        initialAnalysisCleared = true;
        for (auto& c : cells)
            if (c && c->item)
                c->item->noInitialMatch = 0;
    }
}

void CM3::CheckLevelEnd(double dt)
{
    bool coinOrTrunk = false, tileLeft = false;
    int remaining[2] = { 0, 0 };
    for (const auto& c : cells) {
        if (!c)
            continue;
        int t = CM3Cell::GetItemType(c.get());
        if (t == M3_ITEM_COIN || t == M3_ITEM_TRUNK)
            coinOrTrunk = true;
        if (c->tile) {
            tileLeft = true;
            for (int i = 0; i < goalCount; ++i)
                if (goals[i].value == c->tileValue)
                    ++remaining[i];
        }
    }
    for (const auto& f : flyingBonuses) {
        if (f->kind != M3_FLIGHT_TILE)
            continue;
        tileLeft = true;
        for (int i = 0; i < goalCount; ++i)
            if (goals[i].value == f->tileValue)
                ++remaining[i];
        idleClock = 0;
    }

    bool goalsDone = (!coinOrTrunk && !tileLeft) || skipped;
    if (goalsDone) {
        ended = 1;
        matchingStopped = 1;
    }
    int addedTime = g_profiles ? g_profiles->GetAddedTime() : 0;
    int addedMoves = g_profiles ? g_profiles->GetAddedMoves() : 0;
    if (HasTimeLimit()) {
        double limit = double(addedTime) + TimeLimit;
        if (levelClock > limit)
            ended = 1;
        if (!finished && !warned10 && limit - levelClock < 10) {
            warned10 = 1;
            PlaySample(M3S_CLICK_TIMED);
        }
    }
    if (HasMovesLimit() && int64_t(addedMoves) + MovesLimit <= movesMade)
        ended = 1;

    if (ended && !finished && (idleClock > 1.0 || endClock > 3.0) && !menuDialog && !help && !hint && !skipOffer &&
        !flyAway) {
        finished = 1;
        if (goalsDone)
            LevelComplete();
        else
            LevelFailed();
    }
    idleClock += dt;
    if (ended)
        endClock += dt;
}

void CM3::LevelComplete()
{
    won = 1;
}

void CM3::LevelFailed()
{
    won = 0;
}

void CM3::OnMessage(int, CPicturesSet*) {}
