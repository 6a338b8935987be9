/*
 * The field panel (the game dialog): which layout a level shows, the
 * level number, the limit display, and the goal counters built in code.
 *
 * Layouts: "dialogs\m3_game_limits.xml" when the profile plays with a time
 * or move limit; otherwise "dialogs\m3_game.xml" for a level with tile
 * goals and "dialogs\m3_game_nolim_nocolor.xml" for one without. Their
 * ids: 1 the in-level menu, 2 hides the panel and the board (a click on
 * the board brings them back), 4 help, 8 the level number, 10 the limit's
 * frame, 11 its bar (shown up to the part left), 12 the clock and 13 the
 * moves sign, 14 the time or moves left, 15 the coins still to find (of
 * twenty), 16 and 17 their picture and frame, 87 the hint button, 88 its
 * glow. The goal counters 200..203 (first goal) and 300..303 (second) are
 * made here: the goal's tile, the piece that clears it, a field and the
 * count left (a text the set copies, so that it can change).
 */
#include <algorithm>
#include <cstdio>

#include "gui/pictures_set.h"
#include "match3/board_local.h"
#include "match3/items/bonus_flight.h"
#include "services/persistence/profiles.h"
#include "services/resources/texture.h"

namespace {

// The tile picture of a goal value (1 yellow, 2 green, 3 red, 4 blue).
CTexture* TilePicture(const CM3& b, int value)
{
    switch (value) {
    case 1: return b.pictures[M3T_TILE_YELLOW];
    case 2: return b.pictures[M3T_TILE_GREEN];
    case 3: return b.pictures[M3T_TILE_RED];
    case 4: return b.pictures[M3T_TILE_BLUE];
    default: return nullptr;
    }
}

void RemoveAll(CPicturesSet& d, int id)
{
    while (d.FindElement(id))
        d.RemoveElement(id);
}

} // namespace

void CM3::LoadGameDialogVariant()
{
    if (!gameDialog)
        return;
    gameDialog->Clear(false);
    bool modes = g_profiles && (g_profiles->IsTimedMode() || g_profiles->IsMovesLimitMode());
    const char* file = modes ? "dialogs\\m3_game_limits.xml"
                             : goalCount > 0 ? "dialogs\\m3_game.xml" : "dialogs\\m3_game_nolim_nocolor.xml";
    gameDialog->Load(file);
}

void CM3::PrepareGameDialog()
{
    if (!gameDialog)
        return;
    double limitShown = HasLimit() ? 1.0 : 0.0;
    gameDialog->SetAlpha(10, limitShown);
    gameDialog->SetAlpha(11, limitShown);
    gameDialog->SetAlpha(14, limitShown);
    gameDialog->SetAlpha(12, HasTimeLimit() ? 1.0 : 0.0);
    gameDialog->SetAlpha(13, HasMovesLimit() ? 1.0 : 0.0);
    char text[16];
    std::snprintf(text, sizeof text, "%d", levelOrdinal);
    gameDialog->SetText(8, text);
    SetupGameDialog();
    UpdateLimitsDisplay();
}

void CM3::SetupGameDialog()
{
    if (!gameDialog)
        return;
    CPicturesSet& d = *gameDialog;
    for (int id = 200; id <= 203; ++id)
        RemoveAll(d, id);
    for (int id = 300; id <= 303; ++id)
        RemoveAll(d, id);

    // The counts start from the board as it is: a goal counter must not
    // fade out before the end test has counted once (a hint may hold it).
    CountGoals();
    for (CM3GoalTile& g : goals)
        g.counter = 0;
    coinCounterFade = 0;
    coinCounterGone = false;

    struct Slot {
        int base;
        double tileX, tileY, kindX, kindY, fieldX, fieldY, boxL, boxT, boxR, boxB, counterX;
    };
    static const Slot one[1] = { { 200, 658, 10, 641, 9, 685, 5, 702, 19, 742, 41, 676 } };
    static const Slot two[2] = { { 200, 602, 10, 585, 9, 630, 5, 648, 19, 687, 41, 620 },
                                 { 300, 715, 10, 698, 9, 743, 5, 759, 19, 800, 41, 733 } };
    const Slot* slots = goalCount == 1 ? one : two;
    // With a limit shown the counters make room for it on the right.
    double shift = HasLimit() ? (goalCount == 1 ? -171 : -175) : 0;
    for (int i = 0; i < goalCount && i < 2; ++i) {
        const Slot& s = slots[i];
        const CM3GoalTile& g = goals[i];
        CTexture* kindPicture = g.kind >= 0 && g.kind < ItemKindCount ? kinds[g.kind].picture : nullptr;
        // A tile that a line of any piece clears shows alone: a piece on it
        // would tell the player that only that piece does.
        bool everyKind = ItemKindCount > 0;
        for (int k = 0; k < ItemKindCount; ++k)
            everyKind = everyKind && kinds[k].RemovesTile(g.value);
        if (everyKind)
            kindPicture = nullptr;
        d.AddPicture(TilePicture(*this, g.value), s.base, s.tileX + shift, s.tileY, 0);
        d.SetScale(s.base, 0.3);
        d.AddPicture(kindPicture, s.base + 1, s.kindX + shift, s.kindY, 0);
        d.SetScale(s.base + 1, 0.3);
        d.AddPicture(counterField, s.base + 2, s.fieldX + shift, s.fieldY, 0);
        char text[16];
        std::snprintf(text, sizeof text, "%d", goalRemaining[i]);
        d.AddTextCopy(counterFont, text, s.base + 3, s.boxL + shift, s.boxT, s.boxR + shift, s.boxB, 0);
        d.SetScale(s.base + 3, 0.8);
        for (int id = s.base; id <= s.base + 3; ++id)
            d.SetShift(id, 0, -60, 0, 0.5);
        goalCounterX[i] = s.counterX + shift;
    }
    d.SetAfterRenderCallback(&CM3::AfterDialogRender);
    for (int id = 15; id <= 17; ++id)
        d.SetAlpha(id, 1.0);
}

void CM3::AfterDialogRender()
{
    if (g_m3Board && g_m3Board->levelLoaded)
        g_m3Board->RenderFlyingBonuses(true);
}

void CM3::UpdateLimitsDisplay()
{
    if (!gameDialog)
        return;
    double p = 0;
    char text[32] = "";
    if (HasTimeLimit()) {
        double limit = double(g_profiles ? g_profiles->GetAddedTime() : 0) + TimeLimit;
        double left = std::clamp(limit - levelClock, 0.0, 10000.0);
        int seconds = int(left); // whole seconds: 59.9 left shows 0:59
        std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
        p = levelClock / limit;
    } else if (HasMovesLimit()) {
        int64_t limit = int64_t(g_profiles ? g_profiles->GetAddedMoves() : 0) + MovesLimit;
        int64_t left = std::clamp<int64_t>(limit - movesMade, 0, 1000);
        std::snprintf(text, sizeof text, "%d", int(left));
        p = double(movesMade) / double(limit);
    }
    p = std::clamp(p, 0.0, 1.0);
    if (failedDialog)
        p = 1.0;
    if (text[0])
        gameDialog->SetText(14, text);
    gameDialog->SetVisiblePart(11, 0, 1 - p, 0, 1);
}

void CM3::UpdateGoalCounters(double dt)
{
    if (!gameDialog)
        return;
    for (int i = 0; i < goalCount && i < 2; ++i) {
        CM3GoalTile& g = goals[i];
        if (g.value <= 0 || goalRemaining[i] != 0 || g.counter >= 1.0)
            continue;
        g.counter = std::min(1.0, g.counter + 2 * dt);
        if (g.counter >= 1.0) {
            int base = i == 0 ? 200 : 300;
            for (int id = base; id <= base + 3; ++id)
                gameDialog->FadeOutElement(id, 0.5);
        }
    }
    if (!coinsOrTrunksLeft && !coinCounterGone) {
        coinCounterFade = std::min(1.0, coinCounterFade + 2 * dt);
        if (coinCounterFade >= 1.0) {
            coinCounterGone = true;
            for (int id = 15; id <= 17; ++id)
                gameDialog->FadeOutElement(id, 0.5);
        }
    }
}
