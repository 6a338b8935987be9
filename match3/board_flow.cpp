/*
 * The level flow: the screen's start, the rest of a level start once the
 * board is built, the order of one frame, the level clock, the end test
 * and the fly-away that ends or restarts a level.
 *
 * A level runs: intro (1 s, the pieces fly in, no input) -> play (the
 * clock starts with the first move or bonus) -> ended (a limit ran out or
 * the goals are done) -> finished (a result dialog opens after 1 s of calm,
 * or 3 s after the end) -> the result dialogs of board_results.cpp -> a
 * fly-away, after which the level starts again or the game dialog fades
 * out and the owner hears M3_RESULT.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dialogs/help.h"
#include "dialogs/hint.h"
#include "dialogs/options.h"
#include "effects/curve_mover.h"
#include "effects/flying_spark.h"
#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "match3/board_local.h"
#include "match3/hints/hint_scheduler.h"
#include "match3/items/bomb_button.h"
#include "match3/items/bonus_flight.h"
#include "match3/items/standart.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"

namespace {

// The fade of the music at the level's turns, milliseconds.
constexpr uint32_t kMusicFadeMs = 1500;
// The profile's seconds in one level before it is offered a skip.
constexpr double kSkipOfferAfter = 600.0;
// How long the field panel takes to slide in or out, seconds (its
// elements' own slide times lie within it).
constexpr double kPanelSlideTime = 1.0;

void SetMusic(int group)
{
    if (g_soundManager)
        g_soundManager->SetMusic(group, kMusicFadeMs);
}

// The game dialog's after-render hook until the goal counters install theirs.
void NoAfterRender() {}

} // namespace

void CM3::Start(CMessage* o)
{
    g_m3Board = this;
    owner = o;
    // Layouts may exclude rectangles given in cells: the board answers for
    // them before any of its layouts (or a hint's) loads.
    g_layoutCellRect = &CM3::LayoutCellRect;
    if (!resourcesLoaded)
        LoadResources();
    LoadSamples();
    LoadBoardLayout();

    gameDialog.reset();
    menuDialog.reset();
    help.reset();
    hint.reset();
    skipOffer.reset();
    gameDialog = std::make_unique<CPicturesSet>(this, 0);
    bool modes = g_profiles && (g_profiles->IsTimedMode() || g_profiles->IsMovesLimitMode());
    gameDialog->Load(modes ? "dialogs\\m3_game_limits.xml" : "dialogs\\m3_game.xml");
    gameDialog->SetAfterRenderCallback(NoAfterRender);
    reloadGameDialog = false;
}

void CM3::PrepareLevelStart()
{
    ClearSelection();
    for (int i = 0; i < M3_COLUMNS; ++i)
        runKind[i] = runCount[i] = 0;
    if (!(g_profiles && (g_profiles->IsTimedMode() || g_profiles->IsMovesLimitMode())))
        LoadGameDialogVariant();
    timedMode = g_profiles && g_profiles->IsTimedMode();
    movesLimitMode = g_profiles && g_profiles->IsMovesLimitMode();
    if (gameDialog) {
        gameDialog->SetShiftState(false, kPanelSlideTime);
        gameDialog->FadeIn(-1);
        gameDialog->ShiftIn(-1);
    }
    PrepareGameDialog();
}

bool CM3::IsInputBlockedByDialog() const
{
    // A hint of mode 1 lets the board's clicks through.
    return help || menuDialog || completeDialog || failedDialog || options || skipOffer || (hint && hint->mode != 1);
}

void CM3::Update(double dt)
{
    // 1: the coins still to find, never below 0 (a level may hold more than twenty).
    if (gameDialog) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", std::max(0, 20 - coinsCollected));
        gameDialog->SetText(15, text);
    }
    // 2, 3: the end state of the frame; the panel's slide.
    if (endState == 0)
        endState = 1;
    if (panelSlide == 1) {
        panelSlideClock -= dt;
        if (panelSlideClock < 0) {
            panelSlideClock = 0;
            panelSlide = 2;
        }
    } else if (panelSlide == 3) {
        panelSlideClock += dt;
        if (panelSlideClock > 1.0) {
            panelSlideClock = 1.0;
            panelSlide = 0;
        }
    }
    if (!levelLoaded)
        return;

    // 5 to 8: cells, hits, gravity, flying objects, removals, flights, debris.
    UpdateBoard(dt);

    // 9: the clock runs from the first move or bonus until the level ends,
    // and stands while a dialog or a hint is open.
    if ((movesMade > 0 || bonusesUsed > 0) && !ended && !finished && !menuDialog && !help && !hint && !skipOffer) {
        levelClock += dt;
        if (g_profiles)
            g_profiles->AddTimeInLevel(dt);
    }
    if (!menuDialog && !help && !hint && !skipOffer) {
        CheckLevelEnd(dt);
        IdleStep(dt);
    }

    // 10: the intro.
    if (intro) {
        introClock += dt;
        if (introClock >= 0.5 && !introSample) {
            introSample = 1;
            PlaySample(M3S_DROP_FIGURES);
        }
        if (introClock >= 1.0 && !skipOffer && !completeDialog && !failedDialog) {
            intro = 0;
            introClock = 1.0;
            if (g_m3CityHooks.requestSpecialsCheck)
                g_m3CityHooks.requestSpecialsCheck();
            SetMusic(MUSIC_GAME);
        }
    } else {
        initialAnalysisPause = std::max(0.0, initialAnalysisPause - dt);
    }

    // 11
    if (hints)
        hints->Update(dt);

    // 12: the bomb buttons light up by kind in turn.
    if (bombKindCount > 0) {
        if (bombHighlightState == 0) {
            bombHighlightClock += dt;
            if (bombHighlightClock > 5.0) {
                bombHighlightState = 1;
                bombHighlightClock = 0;
                bombHighlightKind = (bombHighlightKind == 0 || bombKindCount == 1) ? bombKindLastCounted
                                                                                    : 3 - bombHighlightKind;
                for (auto& c : cells) {
                    CM3Item* it = c ? c->item.get() : nullptr;
                    if (CM3Item::GetType(it) != M3_ITEM_BOMB)
                        continue;
                    auto* bomb = static_cast<CM3BombBombButtonItem*>(it);
                    if (bomb->colour != bombHighlightKind)
                        continue;
                    bomb->flash = 1;
                    bomb->flashDelay = g_engine ? g_engine->Random_Float(0.2f, 0.7f) : 0.2;
                }
            }
        } else if (bombHighlightState == 1) {
            bombHighlightClock += 5 * dt;
            if (bombHighlightClock >= 1.0) {
                bombHighlightClock = 1.0;
                bombHighlightState = 2;
            }
        } else {
            bombHighlightClock -= dt;
            if (bombHighlightClock <= 0) {
                bombHighlightClock = 0;
                bombHighlightState = 0;
            }
        }
        bombGlow = bombHighlightState != 0 ? bombHighlightClock : 0.0;
    } else {
        bombGlow = 0;
    }

    // 13
    UpdateLimitsDisplay();

    // 14: the fly-away; a restart builds the level anew.
    if (flyAway) {
        flyAwayClock = std::min(1.0, flyAwayClock + dt);
        if (flyAwayClock >= 1.0 && flyAwayRestart) {
            flyAwayRestart = 0;
            restarted = true;
            InitLevel(levelOrdinal);
            return;
        }
    }

    // 15: the offer to skip a level the player has spent long on.
    if (!hint && !help && !skipOffer && !completeDialog && !failedDialog && !skipOffered && !finished && g_profiles &&
        g_profiles->GetTimeInLevel() > kSkipOfferAfter) {
        skipOffer = std::make_unique<CPicturesSet>(this, 0);
        skipOffer->Load("dialogs\\skip_m3.xml");
        skipOffer->FadeIn(-1);
    }

    // 16
    if (completeDialog && completeDialog->Alpha() == 1.0)
        UpdateTally(dt);

    // 17
    UpdateGoalCounters(dt);

    // 18, 19
    ExpirePendingCells(dt);
    if (movesMade > 0 && !initialAnalysisCleared) {
        initialAnalysisCleared = true;
        for (auto& c : cells)
            if (c && c->item)
                c->item->noInitialMatch = 0;
    }
}

void CM3::CountGoals()
{
    bool coinOrTrunk = false;
    int remaining[2] = { 0, 0 };
    for (const auto& c : cells) {
        if (!c)
            continue;
        int t = CM3Cell::GetItemType(c.get());
        if (t == M3_ITEM_COIN || t == M3_ITEM_TRUNK)
            coinOrTrunk = true;
        if (c->tile)
            for (int i = 0; i < goalCount; ++i)
                if (goals[i].value == c->tileValue)
                    ++remaining[i];
    }
    for (const auto& f : flyingBonuses) {
        // A tile's spark still on its way is a tile not yet collected.
        if (f->kind != M3_FLIGHT_TILE || (f->spark && f->spark->arrived))
            continue;
        for (int i = 0; i < goalCount; ++i)
            if (goals[i].value == f->tileValue)
                ++remaining[i];
    }
    coinsOrTrunksLeft = coinOrTrunk;
    goalRemaining[0] = remaining[0];
    goalRemaining[1] = remaining[1];
}

void CM3::CheckLevelEnd(double dt)
{
    CountGoals();
    bool tileLeft = false;
    for (const auto& c : cells)
        tileLeft = tileLeft || (c && c->tile);
    for (const auto& f : flyingBonuses) {
        if (f->kind != M3_FLIGHT_TILE || (f->spark && f->spark->arrived))
            continue;
        tileLeft = true;
        idleClock = 0;
    }
    if (gameDialog) {
        static const int counterTexts[2] = { 203, 303 };
        for (int i = 0; i < goalCount; ++i) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", goalRemaining[i]);
            gameDialog->SetText(counterTexts[i], text);
        }
    }

    bool goalsDone = (!coinsOrTrunksLeft && !tileLeft) || skipped;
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

void CM3::FlyPiecesAway(bool restart)
{
    if (IsSamplePlaying(M3S_CLICK_TIMED))
        StopSample(M3S_CLICK_TIMED);
    for (auto& c : cells) {
        if (!c)
            continue;
        for (CM3Item* it : { c->item.get(), c->incoming.get() }) {
            CM3StandartItem* p = AsStandart(it);
            if (!p || !g_engine)
                continue;
            double x = p->x, y = p->y;
            double tx = x >= 683 ? g_engine->Random_Float(float(x + 50), 1372.0f)
                                 : g_engine->Random_Float(-50.0f, float(x - 50));
            double ty = y <= 380 ? g_engine->Random_Float(-50.0f, float(y - 50))
                                 : g_engine->Random_Float(float(y + 50), 780.0f);
            p->flyAwayCurve = std::make_unique<CCurveMover>();
            p->flyAwayCurve->StartWideArc(x, y, tx, ty);
            p->flyAwayProgress = 0;
            p->flyAwaySpin = g_engine->Random_Float(3.0f, 3.5f);
            if (g_engine->Random_Int(0, 1) != 0)
                p->flyAwaySpin = -p->flyAwaySpin;
            p->flyAway = true;
        }
    }
    if (!flyAway)
        flyAwayClock = 0;
    flyAway = 1;
    flyAwayRestart = restart ? 1 : 0;
    PlaySample(M3S_DROP_FIGURES2);
}
