/*
 * The campaign director: which screen the active profile's stage starts,
 * and what follows when a screen ends.
 *
 * The director knows the screens only as rows of g_screenKinds. A stage
 * whose kind has no screen in this build starts nothing: the player is
 * told so by "dialogs\stage_not_ready.xml" and stays at that stage, so no
 * progress is given away for a stage never played.
 */
#include "shell/main_menu.h"

#include "dialogs/help.h"
#include "dialogs/hint.h"
#include "dialogs/options.h"
#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"

namespace {

enum {
    ID_YES = 1,
    ID_NO = 2,
    // The campaign dialogs remember a "no" here.
    CHOSE_SECOND = 2,
};

// The stage at which the greater challenge is offered, and its limits:
// the best times and moves of the first four match-3 levels.
const int kChallengeStage = 6;
const int kChallengeLevels = 4;
const int kChallengeTime = 500;
const int kChallengeMoves = 212;
// The stage at which more games are offered.
const int kMoreGamesStage = 36;
const uint32_t kMusicFade = 1500;

void MenuMusic()
{
    if (g_soundManager)
        g_soundManager->SetMusic(MUSIC_MENU, kMusicFade);
}

// The stage's number of each kind; exactly one is non-zero for a valid stage.
void ReadStage(int numbers[SCREEN_KINDS])
{
    numbers[SCREEN_M3] = g_profiles->GetCurrentM3Level(nullptr);
    numbers[SCREEN_SOLITAIRE] = g_profiles->GetCurrentSolitaire();
    numbers[SCREEN_MAHJONG] = g_profiles->GetCurrentMahjong();
    numbers[SCREEN_HOG] = g_profiles->GetCurrentHog();
    numbers[SCREEN_FTD] = g_profiles->GetCurrentFtd();
}

// False for a kind the player chose to skip always.
bool KindEnabled(int kind)
{
    if (kind == SCREEN_SOLITAIRE)
        return g_profiles->IsSolitaireEnabled();
    if (kind == SCREEN_MAHJONG)
        return g_profiles->IsMahjongEnabled();
    return true;
}

} // namespace

bool CMainMenu::StartKind(int kind, int number)
{
    ScreenStart start = g_screenKinds[kind].start;
    if (!start) {
        if (g_engine)
            g_engine->System_Log("no %s screen for stage %d", g_screenKinds[kind].name, g_profiles->GetCurrentStage());
        notReady.reset(OpenDialog("dialogs\\stage_not_ready.xml"));
        return false;
    }
    screens[size_t(kind)] = start(this, number);
    return true;
}

void CMainMenu::StartNextStage()
{
    if (!g_profiles)
        return;
    int numbers[SCREEN_KINDS];
    ReadStage(numbers);
    if (g_profiles->GetInitStatus() != 0) {
        personage = std::make_unique<CPersonage>();
        personage->Start(this, "Intro");
        return;
    }
    // Stages of a kind skipped always pass silently, as many as come in a
    // row; the table is finite, and a completed campaign goes on with
    // match-3 stages only, so the walk ends.
    for (int guard = 0; guard <= g_profiles->GetStageCount() + 1; ++guard) {
        int kind = -1;
        for (int k = 0; k < SCREEN_KINDS; ++k)
            if (numbers[k] != 0) {
                kind = k;
                break;
            }
        if (kind < 0)
            break;
        if (KindEnabled(kind)) {
            StartKind(kind, numbers[kind]);
            return;
        }
        g_profiles->AdvanceStage();
        ReadStage(numbers);
        if (g_profiles->GetInitStatus() != 0) {
            personage = std::make_unique<CPersonage>();
            personage->Start(this, "Intro");
            return;
        }
    }
    // No screen for this stage: the menu comes back rather than staying
    // faded out with nothing in front of it.
    hidden = true;
    ApplyActivity();
    MenuMusic();
}

void CMainMenu::HandleScreenEnd(int kind)
{
    std::unique_ptr<CRunningScreen> screen = std::move(screens[size_t(kind)]);
    // A report from a screen that is no longer running is ignored.
    if (!screen)
        return;
    ScreenResult r = screen->Result();
    // The screen is deleted here, inside its own report; it touches nothing
    // of itself after the report.
    screen.reset();
    switch (kind) {
    case SCREEN_HOG:
    case SCREEN_FTD:
        g_profiles->AdvanceStage();
        ApplyActivity();
        MenuMusic();
        MiniGameTail(r.skipped);
        break;
    case SCREEN_SOLITAIRE: {
        bool ask = g_profiles->CountSolitaireSkip(r.skipped);
        g_profiles->AdvanceStage();
        ApplyActivity();
        MenuMusic();
        if (ask) {
            skipSolitaires.reset(OpenDialog("dialogs\\skip_solitaires.xml"));
            break;
        }
        MiniGameTail(r.skipped);
        break;
    }
    case SCREEN_MAHJONG: {
        bool ask = g_profiles->CountMahjongSkip(r.skipped);
        // Counted before the step forward, which saves: the count is in
        // the file with the stage.
        if (r.won)
            g_profiles->IncMahjongCompleted();
        g_profiles->AdvanceStage();
        ApplyActivity();
        MenuMusic();
        if (ask)
            skipMahjongs.reset(OpenDialog("dialogs\\skip_mahjongs.xml"));
        // The player returns to the menu after every mahjong game.
        break;
    }
    case SCREEN_M3:
        ApplyActivity();
        AfterM3(r);
        break;
    default:
        break;
    }
}

void CMainMenu::MiniGameTail(bool skipped)
{
    if (!g_profiles->IsCompleted() && !skipped)
        StartNextStage();
}

void CMainMenu::AfterM3(const ScreenResult& r)
{
    const int stage = g_profiles->GetCurrentStage();
    // The last stage won, with the outro still to come: the outro's own
    // music follows, not the menu's.
    if (!(stage == g_profiles->GetStageCount() && !g_profiles->IsOutroDone() && r.won))
        MenuMusic();
    if (r.won && r.cityElement != 0 && (!g_profiles->IsCompleted() || !r.replay) && city) {
        city->StartBuilding(r.cityElement);
        return;
    }
    if (!r.won)
        return;
    bool offered = false;
    if (stage == kChallengeStage && !g_profiles->IsCompleted()) {
        int time = 0, moves = 0;
        for (int level = 1; level <= kChallengeLevels; ++level) {
            int t = 0, m = 0;
            g_profiles->GetLevelResult(level, &t, &m);
            time += t;
            moves += m;
        }
        if (time <= kChallengeTime && moves <= kChallengeMoves && !g_profiles->WasChallengeMode(false)) {
            moreChallenge.reset(OpenDialog("dialogs\\more_challenge.xml"));
            offered = true;
        }
    }
    if (stage == kMoreGamesStage && !g_profiles->IsCompleted()) {
        tryMoreGames.reset(OpenDialog("dialogs\\try_more_games.xml"));
        offered = true;
    }
    if (!offered)
        StartNextStage();
}

void CMainMenu::HandlePersonageEnd()
{
    if (!personage)
        return;
    bool outro = personage->isOutro;
    // Deleted inside its own report.
    personage.reset();
    ApplyActivity();
    int intro = g_profiles->GetInitStatus();
    g_profiles->ClearInitStatus();
    if (intro != 0)
        StartNextStage();
    if (outro) {
        help = std::make_unique<CHelp>();
        help->Show(this, HELP_LINKS_PAGE, false);
    }
}

bool CMainMenu::HandleTwoAnswers(std::unique_ptr<CPicturesSet>& dialog, int code, CPicturesSet* sender,
                                 void (*answered)(CMainMenu*, int), void (*closed)(CMainMenu*, int))
{
    if (!dialog || sender != dialog.get())
        return false;
    if (code == ID_YES || code == ID_NO) {
        if (code == ID_NO)
            dialog->result = CHOSE_SECOND;
        if (answered)
            answered(this, code);
        dialog->FadeOut(-1);
    } else if (code == MSG_CLOSED) {
        int result = dialog->result;
        // Deleted inside its own report.
        dialog.reset();
        if (closed)
            closed(this, result);
        ApplyActivity();
    }
    return true;
}

void CMainMenu::HandleCampaignDialog(int code, CPicturesSet* sender)
{
    if (!sender)
        return;
    if (HandleTwoAnswers(skipSolitaires, code, sender,
                         [](CMainMenu*, int answer) { g_profiles->SetAlwaysSkipSolitaire(answer == ID_YES); }, nullptr))
        return;
    if (HandleTwoAnswers(skipMahjongs, code, sender,
                         [](CMainMenu*, int answer) { g_profiles->SetAlwaysSkipMahjong(answer == ID_YES); }, nullptr))
        return;
    // The offers: the second answer accepts.
    if (HandleTwoAnswers(moreChallenge, code, sender, nullptr, [](CMainMenu* menu, int result) {
            if (result != CHOSE_SECOND)
                return;
            menu->options = std::make_unique<COptions>();
            menu->options->Open(menu);
            menu->hint = std::make_unique<CHint>();
            menu->hint->Show(menu, "Hints\\for_bigger_challenge.xml", 0);
        }))
        return;
    HandleTwoAnswers(tryMoreGames, code, sender, nullptr, [](CMainMenu* menu, int result) {
        if (result != CHOSE_SECOND)
            return;
        menu->help = std::make_unique<CHelp>();
        menu->help->Show(menu, HELP_LINKS_PAGE, false);
    });
}
