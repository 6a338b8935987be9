/*
 * The operations on the active profile.
 *
 * Every one first looks for the active profile; without one a query gives
 * its neutral value and an update does nothing and saves nothing. Counters
 * saturate at the limits of int rather than wrap, and level and flag numbers
 * outside their tables are answered neutrally instead of indexing past them.
 *
 * The campaign's step forward: the extra time and moves bought for limited
 * levels halve with every stage; after the last stage the campaign is
 * completed and the profile goes on through random match-3 stages, never one
 * of the last five entered. From stage 10 on, every fifth stage sets one
 * more of the random-coin flags.
 */
#include "services/persistence/profiles.h"

#include <climits>

#include "engine/engine.h"

namespace {

const int kAddedTimeStep = 40;    // seconds per extra
const int kAddedMovesStep = 5;    // moves per extra
const int kSkipEnabledBelow = 1001;
const int kAlwaysSkip = 10000;
const int kNeverAsk = -10000;
const int kSkipsToAsk = 3;
// Draws before a random choice stops leaving it to chance.
const int kMaxDraws = 10000;

int SatAdd(int a, int b)
{
    long long r = (long long)a + b;
    if (r > INT_MAX)
        return INT_MAX;
    if (r < INT_MIN)
        return INT_MIN;
    return int(r);
}

void Inc(int& counter)
{
    counter = SatAdd(counter, 1);
}

// The engine's generator; min without an engine.
int DrawInt(int min, int max)
{
    return g_engine ? g_engine->Random_Int(min, max) : min;
}

bool ValidLevel(int level)
{
    return level >= 1 && level <= kProfileLevels;
}

bool ValidFlag(int n)
{
    return n >= 0 && n < kProfileFlags;
}

bool CountSkip(int& counter, bool skipped)
{
    if (skipped)
        Inc(counter);
    // A declined offer keeps its counter far below the threshold even when a
    // game is played, so the offer never comes back.
    else if (counter > 0)
        counter = 0;
    return counter == kSkipsToAsk;
}

} // namespace

// ---- the campaign position ----

const CStageEntry* CProfiles::CurrentStageEntry() const
{
    return GetStage(GetCurrentStage());
}

int CProfiles::CurrentNumberOfKind(EStageKind kind) const
{
    const CStageEntry* s = CurrentStageEntry();
    return s && s->kind == kind ? s->number : 0;
}

int CProfiles::GetCurrentStage() const
{
    const CProfile* p = Active();
    return p ? p->level : 1;
}

int CProfiles::GetCurrentM3Level(int* levelFile) const
{
    const CStageEntry* s = CurrentStageEntry();
    if (!s || s->kind != STAGE_LEVEL)
        return 0;
    if (levelFile)
        *levelFile = s->levelFile;
    return s->number;
}

int CProfiles::GetCurrentSolitaire() const { return CurrentNumberOfKind(STAGE_SOLITAIRE); }
int CProfiles::GetCurrentMahjong() const { return CurrentNumberOfKind(STAGE_MAHJONG); }
int CProfiles::GetCurrentHog() const { return CurrentNumberOfKind(STAGE_HOG); }
int CProfiles::GetCurrentFtd() const { return CurrentNumberOfKind(STAGE_FTD); }

bool CProfiles::IsCompleted() const
{
    const CProfile* p = Active();
    return p && p->completed != 0;
}

// A random stage for a completed campaign: a match-3 stage that is none of
// the last five entered. With five or fewer match-3 stages that rule leaves
// nothing, so it is eased to the last four, three ... entered, and with no
// match-3 stage at all any stage will do; an empty table gives stage 1.
int CProfiles::ChooseReplayStage()
{
    if (m_stageCount <= 0)
        return 1;
    auto recent = [this](int stage, int depth) {
        for (int i = 0; i < depth; ++i)
            if (m_recentStages[size_t(i)] == stage)
                return true;
        return false;
    };
    bool anyLevel = false;
    for (int s = 1; s <= m_stageCount; ++s)
        anyLevel = anyLevel || m_stages[size_t(s - 1)].kind == STAGE_LEVEL;
    auto fits = [&](int stage, int depth) {
        if (anyLevel && m_stages[size_t(stage - 1)].kind != STAGE_LEVEL)
            return false;
        return !recent(stage, depth);
    };

    int depth = int(m_recentStages.size());
    for (; depth > 0; --depth) {
        bool any = false;
        for (int s = 1; s <= m_stageCount && !any; ++s)
            any = fits(s, depth);
        if (any)
            break;
    }

    for (int i = 0; i < kMaxDraws; ++i) {
        int s = DrawInt(1, m_stageCount);
        if (s >= 1 && s <= m_stageCount && fits(s, depth))
            return s;
    }
    for (int s = 1; s <= m_stageCount; ++s)
        if (fits(s, depth))
            return s;
    return 1;
}

void CProfiles::AdvanceStage()
{
    CProfile* p = Active();
    if (!p)
        return;
    p->addedTime /= 2;
    p->addedMoves /= 2;

    int next = p->level + 1;
    if (next > m_stageCount) {
        p->completed = 1;
        next = 1;
    }
    if (p->completed != 0) {
        next = ChooseReplayStage();
    } else if (next >= 10 && next % 5 == 0) {
        bool anyClear = false;
        for (int f : p->randomCoinStatus)
            anyClear = anyClear || f == 0;
        if (anyClear) {
            int flag = -1;
            for (int i = 0; i < kMaxDraws && flag < 0; ++i) {
                int n = DrawInt(0, kProfileFlags - 1);
                if (ValidFlag(n) && p->randomCoinStatus[n] == 0)
                    flag = n;
            }
            for (int n = 0; n < kProfileFlags && flag < 0; ++n)
                if (p->randomCoinStatus[n] == 0)
                    flag = n;
            p->randomCoinStatus[flag] = 1;
        }
    }

    for (size_t i = m_recentStages.size() - 1; i > 0; --i)
        m_recentStages[i] = m_recentStages[i - 1];
    m_recentStages[0] = next;
    p->level = next;
    Save();
}

// ---- coins, extra time and moves ----

int CProfiles::GetCoins() const
{
    const CProfile* p = Active();
    return p ? p->coinsCount : 0;
}

void CProfiles::AddCoins(int n)
{
    if (CProfile* p = Active()) {
        int c = SatAdd(p->coinsCount, n);
        p->coinsCount = c < kMaxCoins ? c : kMaxCoins;
    }
}

void CProfiles::SetCoins(int n)
{
    if (CProfile* p = Active())
        p->coinsCount = n < kMaxCoins ? n : kMaxCoins;
}

int CProfiles::GetTotalCoins() const
{
    const CProfile* p = Active();
    return p ? p->totalCoinsCount : 0;
}

void CProfiles::AddTotalCoins(int n)
{
    if (CProfile* p = Active())
        p->totalCoinsCount = SatAdd(p->totalCoinsCount, n);
}

int CProfiles::GetAddedTime() const
{
    const CProfile* p = Active();
    return p ? p->addedTime : 0;
}

void CProfiles::IncAddedTime()
{
    if (CProfile* p = Active()) {
        p->addedTime = SatAdd(p->addedTime, kAddedTimeStep);
        Save();
    }
}

int CProfiles::GetAddedMoves() const
{
    const CProfile* p = Active();
    return p ? p->addedMoves : 0;
}

void CProfiles::IncAddedMoves()
{
    if (CProfile* p = Active()) {
        p->addedMoves = SatAdd(p->addedMoves, kAddedMovesStep);
        Save();
    }
}

// ---- match-3 level results ----

bool CProfiles::GetLevelResult(int level, int* time, int* moves) const
{
    const CProfile* p = Active();
    if (!p || !ValidLevel(level))
        return false;
    if (moves)
        *moves = p->moves[level - 1];
    if (time)
        *time = p->time[level - 1];
    return p->moves[level - 1] != 0 || p->time[level - 1] != 0;
}

void CProfiles::UpdateLevelResult(int level, int time, int moves)
{
    CProfile* p = Active();
    if (!p || !ValidLevel(level))
        return;
    int& m = p->moves[level - 1];
    int& t = p->time[level - 1];
    if (m == 0 || moves < m)
        m = moves;
    if (t == 0 || time < t)
        t = time;
}

int CProfiles::GetOnceCheckpoint(int level) const
{
    const CProfile* p = Active();
    return p && ValidLevel(level) ? p->onceCheckpoint[level - 1] : 0;
}

void CProfiles::AppendOnceCheckpoint(int level, int digit)
{
    CProfile* p = Active();
    if (!p || !ValidLevel(level))
        return;
    // The record is read back digit by digit with zeros skipped, so only 1..9
    // can be recorded, and each needs recording once. Nine distinct digits
    // fit an int; a value from the file that has no room left is kept.
    if (digit < 1 || digit > 9)
        return;
    int& v = p->onceCheckpoint[level - 1];
    for (long long rest = v < 0 ? -(long long)v : v; rest > 0; rest /= 10)
        if (rest % 10 == digit)
            return;
    long long grown = (long long)v * 10 + digit;
    if (grown > INT_MAX || grown < INT_MIN)
        return;
    v = int(grown);
}

// ---- play time ----

double CProfiles::GetTimeInLevel() const
{
    const CProfile* p = Active();
    return p ? p->timeInLevel : 0.0;
}

void CProfiles::AddTimeInLevel(double dt)
{
    if (CProfile* p = Active())
        p->timeInLevel += dt;
}

void CProfiles::ResetTimeInLevel()
{
    if (CProfile* p = Active())
        p->timeInLevel = 0.0;
}

void CProfiles::AddTotalTime(double dt)
{
    if (CProfile* p = Active())
        p->totalTime += dt;
}

// ---- hints and modes ----

bool CProfiles::GetHintStatus(int n) const
{
    const CProfile* p = Active();
    return p && ValidFlag(n) && p->hintStatus[n] != 0;
}

void CProfiles::SetHintStatus(int n)
{
    CProfile* p = Active();
    if (p && ValidFlag(n))
        p->hintStatus[n] = 1;
}

void CProfiles::ClearHintStatus(int n)
{
    CProfile* p = Active();
    if (p && ValidFlag(n))
        p->hintStatus[n] = 0;
}

bool CProfiles::AreHintsOff() const
{
    const CProfile* p = Active();
    return p && (p->completed != 0 || p->enabledHints == 0);
}

void CProfiles::SetEnabledHints(bool enabled)
{
    if (CProfile* p = Active()) {
        p->enabledHints = enabled ? 1 : 0;
        Save();
    }
}

bool CProfiles::IsTimedMode() const
{
    const CProfile* p = Active();
    return p && p->timedMode != 0;
}

void CProfiles::SetTimedMode(bool on)
{
    if (CProfile* p = Active()) {
        p->timedMode = on ? 1 : 0;
        Save();
    }
}

bool CProfiles::IsMovesLimitMode() const
{
    const CProfile* p = Active();
    return p && p->movesLimitMode != 0;
}

void CProfiles::SetMovesLimitMode(bool on)
{
    if (CProfile* p = Active()) {
        p->movesLimitMode = on ? 1 : 0;
        Save();
    }
}

bool CProfiles::WasChallengeMode(bool mark)
{
    CProfile* p = Active();
    if (!p)
        return false;
    if (mark) {
        p->wasChallengeMode = 1;
        return false;
    }
    return p->wasChallengeMode != 0;
}

int CProfiles::GetInitStatus() const
{
    const CProfile* p = Active();
    return p ? p->initStatus : 0;
}

int CProfiles::ClearInitStatus()
{
    CProfile* p = Active();
    if (!p)
        return 0;
    p->initStatus = 0;
    Save();
    return p->initStatus;
}

void CProfiles::SetOutroStatus()
{
    if (CProfile* p = Active())
        p->outroStatus = 1;
}

bool CProfiles::IsOutroDone() const
{
    const CProfile* p = Active();
    return p && p->outroStatus > 0;
}

// ---- the optional mini-games ----

bool CProfiles::IsSolitaireEnabled() const
{
    const CProfile* p = Active();
    return !p || p->skipSolitairesCount < kSkipEnabledBelow;
}

bool CProfiles::IsMahjongEnabled() const
{
    const CProfile* p = Active();
    return !p || p->skipMahjongCount < kSkipEnabledBelow;
}

bool CProfiles::CountSolitaireSkip(bool skipped)
{
    CProfile* p = Active();
    return p && CountSkip(p->skipSolitairesCount, skipped);
}

bool CProfiles::CountMahjongSkip(bool skipped)
{
    CProfile* p = Active();
    return p && CountSkip(p->skipMahjongCount, skipped);
}

void CProfiles::SetAlwaysSkipSolitaire(bool yes)
{
    if (CProfile* p = Active())
        p->skipSolitairesCount = yes ? kAlwaysSkip : kNeverAsk;
}

void CProfiles::SetAlwaysSkipMahjong(bool yes)
{
    if (CProfile* p = Active())
        p->skipMahjongCount = yes ? kAlwaysSkip : kNeverAsk;
}

// ---- counters ----

int CProfiles::GetRain() const
{
    const CProfile* p = Active();
    return p ? p->rain : 0;
}

void CProfiles::IncTotalBonusUsed()
{
    if (CProfile* p = Active())
        Inc(p->totalBonusUsed);
}

void CProfiles::IncSolitaireCompleted()
{
    if (CProfile* p = Active())
        Inc(p->solitaireCompleted);
}

void CProfiles::IncMahjongCompleted()
{
    if (CProfile* p = Active())
        Inc(p->mahjongCompleted);
}

void CProfiles::IncHogCompleted()
{
    if (CProfile* p = Active())
        Inc(p->hogCompleted);
}

void CProfiles::IncBarrelLevelCompleted()
{
    if (CProfile* p = Active())
        Inc(p->barrelLevelCompleted);
}

void CProfiles::IncOopsHintCount()
{
    if (CProfile* p = Active())
        Inc(p->oopsHintCount);
}

int CProfiles::GetOopsHintCount() const
{
    const CProfile* p = Active();
    return p ? p->oopsHintCount : 0;
}

void CProfiles::IncKapljaHintCount()
{
    if (CProfile* p = Active())
        Inc(p->kapljaHintCount);
}

int CProfiles::GetKapljaHintCount() const
{
    const CProfile* p = Active();
    return p ? p->kapljaHintCount : 0;
}

void CProfiles::IncKeyHintCount()
{
    if (CProfile* p = Active())
        Inc(p->keyHintCount);
}

int CProfiles::GetKeyHintCount() const
{
    const CProfile* p = Active();
    return p ? p->keyHintCount : 0;
}

void CProfiles::IncHalfHintCount()
{
    if (CProfile* p = Active())
        Inc(p->halfHintCount);
}

int CProfiles::GetHalfHintCount() const
{
    const CProfile* p = Active();
    return p ? p->halfHintCount : 0;
}

void CProfiles::AddComboCount(int n)
{
    if (CProfile* p = Active())
        p->comboCount = SatAdd(p->comboCount, n);
}

void CProfiles::UpdateGreatTimingCounter(bool reset)
{
    if (CProfile* p = Active())
        p->greatTimingCounter = reset ? 0 : SatAdd(p->greatTimingCounter, 1);
}
