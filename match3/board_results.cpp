/*
 * The level's dialogs and what their buttons do: the level-complete dialog
 * with its coin tally and the profile updates, the level-failed dialog with
 * the extra time or moves it gives, the in-level menu, the skip offer, the
 * help, options and hints the board opens, and the closing that ends in
 * M3_RESULT to the owner.
 *
 * The texts of the level-complete dialog that serve as formats (elements
 * 34, 35, 131 and 132) are data: one is used as a format only when it holds
 * exactly the integer conversions the code passes, and is shown as it
 * stands otherwise.
 *
 * The tally counts the coins placed on the board up, one every 0.07 s;
 * after continue it moves them down into the player's coins at the
 * dialog's "transfer_down_delay"; a pause ("pause_after_transfer_down")
 * follows, then the profile is updated and the pieces fly away.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "dialogs/help.h"
#include "dialogs/hint.h"
#include "dialogs/options.h"
#include "gui/pictures_set.h"
#include "match3/board_local.h"
#include "match3/hints/hint_scheduler.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"

namespace {

constexpr int kCoinsPerLevel = 20;
constexpr uint32_t kMusicFadeMs = 1500;
// The closing pause when the dialog names none: without one the level
// would never close.
constexpr double kDefaultClosingPause = 1.0;

// True when fmt holds exactly `count` conversions of an int (d or i, with
// flags, a width and a precision of at most two digits each) and otherwise
// only plain characters and "%%".
bool IsIntFormat(const char* fmt, int count)
{
    if (!fmt)
        return false;
    int found = 0;
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        for (int digits = 0; *p >= '0' && *p <= '9'; ++p)
            if (++digits > 2)
                return false;
        if (*p == '.') {
            ++p;
            for (int digits = 0; *p >= '0' && *p <= '9'; ++p)
                if (++digits > 2)
                    return false;
        }
        if (*p != 'd' && *p != 'i')
            return false;
        ++found;
    }
    return found == count;
}

// The format filled with the values, or the format as it stands when it
// does not take exactly those values.
std::string FormatInts(const char* fmt, std::initializer_list<int> values)
{
    if (!fmt)
        return std::string();
    int count = int(values.size());
    if (!IsIntFormat(fmt, count))
        return fmt;
    int v[4] = {};
    int i = 0;
    for (int x : values)
        if (i < 4)
            v[i++] = x;
    char out[2048];
    switch (count) {
    case 1: std::snprintf(out, sizeof out, fmt, v[0]); break;
    case 2: std::snprintf(out, sizeof out, fmt, v[0], v[1]); break;
    case 4: std::snprintf(out, sizeof out, fmt, v[0], v[1], v[2], v[3]); break;
    default: return fmt;
    }
    return out;
}

std::string TextOf(const CPicturesSet* set, int id)
{
    const char* t = set ? set->GetText(id) : nullptr;
    return t ? t : "";
}

void SetMusicNone()
{
    if (g_soundManager)
        g_soundManager->SetMusic(MUSIC_NONE, kMusicFadeMs);
}

int WholeSeconds(double seconds)
{
    if (!(seconds > 0))
        return 0;
    return seconds > 1e9 ? 1000000000 : int(seconds);
}

} // namespace

// ---- level complete ----

void CM3::LevelComplete()
{
    won = 1;
    completeDialog = std::make_unique<CPicturesSet>(this, 0);
    completeDialog->Load("dialogs\\level_complete.xml");
    completeFormats[0] = TextOf(completeDialog.get(), 35);
    completeFormats[1] = TextOf(completeDialog.get(), 34);
    completeFormats[2] = TextOf(completeDialog.get(), 131);
    completeFormats[3] = TextOf(completeDialog.get(), 132);

    completeDialog->SetText(12, "0");
    int coins = g_profiles ? g_profiles->GetCoins() : 0;
    completeDialog->SetText(34, FormatInts(completeFormats[1].c_str(), { coins }).c_str());
    UpdateProgressBar(0);
    if (g_profiles && g_profiles->IsCompleted())
        completeDialog->SetText(35, " ");
    else
        UpdateNextElementText(0);

    int clock = WholeSeconds(levelClock);
    std::string result;
    if (HasTimeLimit()) {
        int limit = WholeSeconds(double(g_profiles ? g_profiles->GetAddedTime() : 0) + TimeLimit);
        result = FormatInts(completeFormats[2].c_str(), { clock / 60, clock % 60, limit / 60, limit % 60 });
    } else if (HasMovesLimit()) {
        int limit = int(std::min<int64_t>(int64_t(g_profiles ? g_profiles->GetAddedMoves() : 0) + MovesLimit, 1 << 30));
        result = FormatInts(completeFormats[3].c_str(), { movesMade, limit });
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "%d:%02d", clock / 60, clock % 60);
        result = text;
    }
    completeDialog->SetText(13, result.c_str());

    completeDialog->FadeIn(-1);
    if (gameDialog)
        gameDialog->ShiftOut();
    if (g_profiles) {
        g_profiles->AddComboCount(linesMade);
        bool boxLeft = false;
        for (const auto& c : cells)
            boxLeft = boxLeft || CM3Cell::GetItemType(c.get()) == M3_ITEM_BOX;
        if (hadBoxes && !boxLeft)
            g_profiles->IncBarrelLevelCompleted();
    }
    PlaySample(M3S_LEVEL_COMPLETE_FANFARES);
    SetMusicNone();
    tallyCounter = 0;
    tallyClock = 0;
    tallyTransfer = 0;
    tallyPause = 0;
}

void CM3::UpdateNextElementText(int n)
{
    if (!completeDialog)
        return;
    if (g_profiles && g_profiles->IsCompleted()) {
        completeDialog->SetText(35, "");
        return;
    }
    // Without a city there is no building to save for.
    if (!g_m3CityHooks.countStagesToNextElement) {
        completeDialog->SetText(35, "");
        return;
    }
    int stages = g_m3CityHooks.countStagesToNextElement();
    int64_t left = int64_t(std::clamp(stages, 0, 1 << 20)) * kCoinsPerLevel - n;
    int value = int(std::clamp<int64_t>(left, 0, 1 << 30));
    completeDialog->SetText(35, FormatInts(completeFormats[0].c_str(), { value }).c_str());
}

void CM3::UpdateProgressBar(int n)
{
    if (!completeDialog)
        return;
    double p = 1.0;
    if (!(g_profiles && g_profiles->IsCompleted())) {
        int stages = g_profiles ? g_profiles->GetStageCount() : 0;
        int stage = g_profiles ? g_profiles->GetCurrentStage() : 1;
        p = stages > 0 ? double(stage + n - 1) / stages : 0.0;
    }
    p = std::clamp(p, 0.0, 1.0);
    completeDialog->SetVisiblePart(38, 0, p, 0, 1);
}

void CM3::UpdateTally(double dt)
{
    CPicturesSet* d = completeDialog.get();
    tallyClock += dt;
    char text[32];
    if (!tallyTransfer) {
        if (tallyClock > 0.07) {
            tallyClock = 0;
            if (tallyCounter < coinsPlaced) {
                ++tallyCounter;
                std::snprintf(text, sizeof text, "- %d", tallyCounter);
                d->SetText(12, text);
                PlaySample(M3S_LEVEL_COMPLETE_TRANSFER);
            }
        }
        return;
    }

    double step = d->GetCustomValue("transfer_down_delay");
    if (step <= 0)
        step = 0.03;
    if (tallyClock > step) {
        tallyClock = 0;
        if (tallyCounter >= 1) {
            --tallyCounter;
            std::snprintf(text, sizeof text, "- %d", tallyCounter);
            d->SetText(12, text);
            PlaySample(M3S_LEVEL_COMPLETE_TRANSFER);
            // The coins moved so far, counted from the coins the level placed
            // (a level may place more or fewer than twenty).
            int moved = coinsPlaced - tallyCounter;
            UpdateNextElementText(moved);
            int coins = g_profiles ? g_profiles->GetCoins() : 0;
            d->SetText(34, FormatInts(completeFormats[1].c_str(), { coins + moved }).c_str());
            if (tallyCounter > 0) {
                tallyPause = 1.0;
            } else {
                tallyPause = d->GetCustomValue("pause_after_transfer_down");
                if (tallyPause <= 0)
                    tallyPause = kDefaultClosingPause;
            }
        }
    }
    if (tallyCounter != 0 || tallyPause <= 0)
        return;
    tallyPause -= dt;
    if (tallyPause > 0)
        return;
    tallyPause = 0;

    // The level is won for good: the profile takes it.
    int stage = g_profiles ? g_profiles->GetCurrentStage() : 1;
    cityElement = g_m3CityHooks.findElementForLevel ? g_m3CityHooks.findElementForLevel(stage) : 0;
    profileCompleted = g_profiles && g_profiles->IsCompleted();
    d->FadeOut(-1);
    FlyPiecesAway(false);
    if (g_profiles) {
        g_profiles->UpdateGreatTimingCounter(!(timedMode && TimeLimit > levelClock));
        g_profiles->AddCoins(coinsPlaced);
        g_profiles->UpdateLevelResult(levelOrdinal, WholeSeconds(levelClock), movesMade);
        if (cityElement)
            g_profiles->SetCoins(0);
        // Last, as it saves: the result and the coins go into the same save.
        g_profiles->AdvanceStage();
        if (!profileCompleted && g_profiles->IsCompleted())
            campaignJustCompleted = 1;
    }
}

// ---- level failed ----

void CM3::LevelFailed()
{
    won = 0;
    if (g_profiles)
        g_profiles->UpdateGreatTimingCounter(true);
    failedDialog = std::make_unique<CPicturesSet>(this, 0);
    failedDialog->Load("dialogs\\level_failed.xml");
    if (HasMovesLimit()) {
        failedDialog->SetAlpha(10, 1.0);
        if (g_profiles)
            g_profiles->IncAddedMoves();
    } else if (HasTimeLimit()) {
        failedDialog->SetAlpha(11, 1.0);
        if (g_profiles)
            g_profiles->IncAddedTime();
    }
    failedDialog->FadeIn(-1);
    if (gameDialog)
        gameDialog->ShiftOut();
    SetMusicNone();
}

// ---- messages ----

namespace {

// What follows the close of a result dialog or the menu (closedMenu).
void AfterDialogClosed(CM3& b, bool closedMenu)
{
    if (!b.gameDialog)
        return;
    if (b.flyAway && !b.flyAwayRestart)
        b.gameDialog->FadeOut(-1);
    else if ((b.flyAway && b.flyAwayRestart) || closedMenu)
        b.gameDialog->ShiftIn(-1);
}

} // namespace

void CM3::OnMessage(int code, CPicturesSet* sender)
{
    if (!sender) {
        if (code == HELP_CLOSED) {
            help.reset();
        } else if (code == MSG_DONE) {
            bool restart = options && options->modeChanged;
            options.reset();
            if (restart) {
                reloadGameDialog = true;
                if (menuDialog)
                    menuDialog->FadeOut(1.0);
                FlyPiecesAway(true);
            }
        } else if (code == HINT_CLOSED || code == HINT_CLOSED_WAITING) {
            if (hintHelpPage)
                nextHelpPage = hintHelpPage;
            hintHelpPage = 0;
            hint.reset();
        }
        return;
    }

    if (sender == skipOffer.get()) {
        if (code == 1) {
            skipOffered = 1;
            skipOffer->FadeOut(-1);
        } else if (code == 2) {
            if (g_profiles)
                g_profiles->ResetTimeInLevel();
            skipOffer->FadeOut(-1);
        } else if (code == MSG_CLOSED) {
            if (g_profiles && g_profiles->GetTimeInLevel() > 0) {
                skipped = 1;
                movesMade = MovesLimit;
                levelClock = TimeLimit;
            }
            skipOffer.reset();
        }
        return;
    }

    if (sender == completeDialog.get()) {
        if (g_profiles)
            g_profiles->ResetTimeInLevel();
        if (code == 2 && !tallyTransfer) {
            if (g_profiles)
                g_profiles->UpdateGreatTimingCounter(true);
            completeDialog->FadeOut(-1);
            FlyPiecesAway(true);
        } else if (code == 1 && !tallyTransfer) {
            tallyTransfer = 1;
            tallyCounter = coinsPlaced;
            tallyClock = 0;
            UpdateProgressBar(1);
            // With no coin to move the closing pause starts at once.
            if (tallyCounter == 0) {
                tallyPause = completeDialog->GetCustomValue("pause_after_transfer_down");
                if (tallyPause <= 0)
                    tallyPause = kDefaultClosingPause;
            }
        } else if (code == MSG_CLOSED) {
            completeDialog.reset();
            AfterDialogClosed(*this, false);
        }
        return;
    }

    if (sender == failedDialog.get()) {
        if (code == 1 || code == 2) {
            failedDialog->FadeOut(-1);
            FlyPiecesAway(code == 1);
        } else if (code == MSG_CLOSED) {
            failedDialog.reset();
            AfterDialogClosed(*this, false);
        }
        return;
    }

    if (sender == gameDialog.get()) {
        if (code == MSG_CLOSED) {
            // The level is over: the owner deletes this screen on the report.
            if (owner)
                owner->OnMessage(M3_RESULT, nullptr);
            return;
        }
        if (intro)
            return;
        if (code == 4) {
            help = std::make_unique<CHelp>();
            help->Show(this, nextHelpPage, true);
            nextHelpPage = 0;
        } else if (code == 2) {
            panelSlide = 1;
            panelSlideClock = 1.0;
            gameDialog->ShiftOut();
        } else if (code == 1) {
            if (!hint && !ended && !menuDialog) {
                gameDialog->ShiftOut();
                menuDialog = std::make_unique<CPicturesSet>(this, 0);
                menuDialog->Load("dialogs\\m3_menu.xml");
                menuDialog->FadeIn(-1);
            }
        } else if (code == 87) {
            if (hints)
                hints->RequestHint();
        }
        return;
    }

    if (sender == menuDialog.get()) {
        if (code == 1 || code == 6) {
            menuDialog->FadeOut(-1);
        } else if (code == 2) {
            menuDialog->FadeOut(1.0);
            FlyPiecesAway(true);
            // A restart close to the limit comes with a little more of it.
            if (g_profiles && HasMovesLimit()) {
                if (int64_t(g_profiles->GetAddedMoves()) + MovesLimit - movesMade < 7)
                    g_profiles->IncAddedMoves();
            } else if (g_profiles && HasTimeLimit()) {
                if (double(g_profiles->GetAddedTime()) + TimeLimit - levelClock < 20)
                    g_profiles->IncAddedTime();
            }
        } else if (code == 3) {
            if (!options) {
                options = std::make_unique<COptions>();
                options->Open(this);
            }
        } else if (code == 4) {
            menuDialog->FadeOut(-1);
            if (gameDialog)
                gameDialog->ShiftOut();
            FlyPiecesAway(false);
        } else if (code == MSG_CLOSED) {
            menuDialog.reset();
            if (reloadGameDialog) {
                reloadGameDialog = false;
                LoadGameDialogVariant();
                PrepareGameDialog();
            }
            AfterDialogClosed(*this, true);
        }
        return;
    }
}
