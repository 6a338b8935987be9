#ifndef SERVICES_PERSISTENCE_PROFILES_H
#define SERVICES_PERSISTENCE_PROFILES_H
/*
 * Player profiles and the campaign's stage table.
 *
 * CProfiles (g_profiles) reads the stage table once from "level\levels.xml"
 * and keeps every player's CProfile, read from and written to "Profiles.dat"
 * in the per-user folder. One profile at a time is active; every operation
 * on "the profile" acts on the active one and, without one, changes nothing
 * and answers its neutral value. Main thread only.
 */
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "services/persistence/stage_list.h"

constexpr int kProfileAchievements = 50;
constexpr int kProfileBuildings = 100;
constexpr int kProfileLevels = 200; // match-3 level records, level n at index n - 1
constexpr int kProfileFlags = 10;   // each of the flag sets
constexpr int kMaxCoins = 9999;

// One player. Plain data; the operations of CProfiles keep its rules. The
// members follow the attributes of "Profiles.dat" of the same names.
struct CProfile {
    CProfile(const char* name, int timedMode);

    int timedMode;
    int enabledHints = 1;
    int movesLimitMode = 0;
    int completed = 0;          // the campaign has been played through
    int coinsCount = 0;         // 0 .. kMaxCoins
    int achievement[kProfileAchievements] = {};
    int buildings[kProfileBuildings] = {};
    int level = 1;              // the current stage, 1-based
    int totalBonusUsed = 0;
    int solitaireCompleted = 0;
    int mahjongCompleted = 0;
    int hogCompleted = 0;       // hidden-object and find-the-difference games
    int initStatus = 1;         // 1 while the intro is still to be shown
    int comboCount = 0;
    double totalTime = 0.0;     // seconds
    double timeInLevel = 0.0;   // seconds
    int skipSolitairesCount = 0;
    int skipMahjongCount = 0;
    int addedTime = 0;          // seconds
    int addedMoves = 0;
    int moves[kProfileLevels] = {};          // best moves per match-3 level
    int time[kProfileLevels] = {};           // best whole seconds per match-3 level
    int onceCheckpoint[kProfileLevels] = {}; // once-shown checkpoint digits
    int oopsHintCount = 0;
    int outroStatus = 0;
    int status = 0;
    int cityPosition = 0;
    int hintStatus[kProfileFlags] = {};
    int greatTimingCounter = 0;
    int barrelLevelCompleted = 0;
    int wasChallengeMode = 0;
    std::string name;           // single-byte text, unique among the profiles
    int ghostStatus[kProfileFlags] = {};
    int lastBuilding = 0;
    int randomCoinStatus[kProfileFlags] = {};
    int totalCoinsCount = 0;
    int season = 0, clouds = 0, rain = 0, snow = 0, rainbow = 0, fog = 0;
    int illumination = 1, currentDate = 1, snowInM3 = 1;
    int kapljaHintCount = 0, keyHintCount = 0, halfHintCount = 0;
};

class CProfiles {
public:
    CProfiles();
    // Deletes every profile without saving.
    ~CProfiles();
    CProfiles(const CProfiles&) = delete;
    CProfiles& operator=(const CProfiles&) = delete;

    // ---- the file and the set of profiles ----

    // LoadStageList, then "Profiles.dat". A missing or unreadable file
    // leaves no profile and no active one; a file that exists but cannot be
    // read in full is kept aside under another name at the first save.
    void Load();
    // Reads "level\levels.xml" (pack first, then disk) into the stage
    // table; a missing or unparsable file leaves the table as it was.
    void LoadStageList();
    // The stage table from an already parsed "level\levels.xml"; a
    // document without an element leaves the table as it was.
    void ReadStageList(const TiXmlDocument& doc);
    // Writes "Profiles.dat" atomically: the old file stays whole when the
    // write fails. Does nothing when there is no profile. Failures are
    // logged only. A damaged file that cannot be put aside is left alone;
    // the profiles then go to a free name beside it for the rest of the
    // run, and the player is told once (message box and stderr).
    void Save();
    // Where the saves of this run go when that is not "Profiles.dat"
    // (see Save); empty otherwise.
    const std::string& SavedBesidePath() const { return m_savedBeside; }

    // The native path of "Profiles.dat": in the per-user folder, or in the
    // program folder when the per-user folder cannot be made. Empty without
    // a platform.
    static std::string MakeFilePath();
    // True when "Profiles.dat" exists, can be read and parses. Suits
    // g_engineHooks.profileFileExists as it stands.
    static bool ProfileFileExists();

    // True when a profile bears exactly this name (case-sensitive). Null: false.
    bool NameExists(const char* name) const;
    // Appends a new profile; its index, or -1 (nothing added) when the name
    // is null or already taken. Neither saves nor changes the active profile.
    int AddProfile(const char* name, int timedMode);
    // Deletes a profile and closes the gap; the active profile stays the
    // same player when one before it goes. Out of range: nothing. No save.
    void DeleteProfile(int index);
    // False and no change when index is out of range. No save.
    bool SetActiveProfile(int index);
    // The localised "Player" followed by the lowest number 1 .. 100 that no
    // profile bears ("Player1"); "Player1" when all are taken.
    std::string MakeDefaultName() const;
    // The active profile's name; "" when none. Valid until the profile goes.
    const char* GetActiveName() const;

    int GetProfileCount() const { return int(m_profiles.size()); }
    // -1 when there is no active profile.
    int GetActiveIndex() const { return HasActive() ? m_activeIndex : -1; }
    // A profile by index; null when out of range. Owned by CProfiles.
    const CProfile* GetProfile(int index) const;

    // ---- the stage table ----

    int GetStageCount() const { return m_stageCount; }
    // Stage number 1 .. GetStageCount(); null outside that range.
    const CStageEntry* GetStage(int stage) const;
    // The 1-based stage of the first match-3 stage with this ordinal; 0 when
    // none (and for an ordinal below 1).
    int FindStageOfM3Level(int ordinal) const;

    // ---- the campaign position of the active profile ----

    // The profile's level; 1 without an active profile.
    int GetCurrentStage() const;
    // When the current stage is a match-3 stage: its ordinal, and *levelFile
    // (null allowed) = its level file. Otherwise 0 and *levelFile untouched.
    // Without an active profile, stage 1 is asked; so for the four below.
    int GetCurrentM3Level(int* levelFile) const;
    // The current stage's game number when it is of that kind; else 0.
    int GetCurrentSolitaire() const;
    int GetCurrentMahjong() const;
    int GetCurrentHog() const;
    int GetCurrentFtd() const;
    // One step forward in the campaign; after the last stage the campaign is
    // completed and random match-3 stages follow. Saves.
    void AdvanceStage();
    bool IsCompleted() const;

    // ---- coins, extra time and moves ----

    int GetCoins() const;
    // Adds n; the result is at most kMaxCoins.
    void AddCoins(int n);
    // Sets min(n, kMaxCoins).
    void SetCoins(int n);
    int GetTotalCoins() const;
    // Adds n without a cap (saturating at the limit of int).
    void AddTotalCoins(int n);
    int GetAddedTime() const;
    // Adds 40 seconds. Saves.
    void IncAddedTime();
    int GetAddedMoves() const;
    // Adds 5 moves. Saves.
    void IncAddedMoves();

    // ---- match-3 level results (level 1 .. kProfileLevels) ----

    // *time and *moves (null allowed) = the level's best results; true when
    // either is non-zero. False and nothing written without an active
    // profile or for a level out of range.
    bool GetLevelResult(int level, int* time, int* moves) const;
    // Keeps the smaller of each result, a stored 0 counting as none.
    void UpdateLevelResult(int level, int time, int moves);
    // The decimal digits of the level's checkpoints shown once.
    int GetOnceCheckpoint(int level) const;
    // Appends digit (1 .. 9) to the level's once-shown checkpoints.
    void AppendOnceCheckpoint(int level, int digit);

    // ---- play time, seconds ----

    double GetTimeInLevel() const;
    void AddTimeInLevel(double dt);
    void ResetTimeInLevel();
    // Called every frame.
    void AddTotalTime(double dt);

    // ---- hints and modes ----

    // Hint flags n = 0 .. 9; other n read false and change nothing.
    bool GetHintStatus(int n) const;
    void SetHintStatus(int n);
    void ClearHintStatus(int n);
    // True when the campaign is completed or hints are switched off.
    bool AreHintsOff() const;
    // Saves.
    void SetEnabledHints(bool enabled);
    bool IsTimedMode() const;
    // Saves.
    void SetTimedMode(bool on);
    bool IsMovesLimitMode() const;
    // Saves.
    void SetMovesLimitMode(bool on);
    // mark true: records that a challenge mode was used and answers false;
    // mark false: answers whether one ever was.
    bool WasChallengeMode(bool mark);
    // 1 while the intro is still to be shown.
    int GetInitStatus() const;
    // Marks the intro as shown; returns the new status (0). Saves.
    int ClearInitStatus();
    void SetOutroStatus();
    bool IsOutroDone() const;

    // ---- the optional mini-games ----

    // False once the player chose to skip that game always; true without an
    // active profile.
    bool IsSolitaireEnabled() const;
    bool IsMahjongEnabled() const;
    // skipped: one more skip in a row; else the row ends. True when this is
    // exactly the third skip in a row (the moment to offer skipping always).
    bool CountSolitaireSkip(bool skipped);
    bool CountMahjongSkip(bool skipped);
    // The player's answer to skipping that game always.
    void SetAlwaysSkipSolitaire(bool yes);
    void SetAlwaysSkipMahjong(bool yes);

    // ---- counters ----

    int GetRain() const;
    void IncTotalBonusUsed();
    void IncSolitaireCompleted();
    void IncMahjongCompleted();
    // Hidden-object and find-the-difference games both count here.
    void IncHogCompleted();
    void IncBarrelLevelCompleted();
    void IncOopsHintCount();
    int GetOopsHintCount() const;
    void IncKapljaHintCount();
    int GetKapljaHintCount() const;
    void IncKeyHintCount();
    int GetKeyHintCount() const;
    void IncHalfHintCount();
    int GetHalfHintCount() const;
    void AddComboCount(int n);
    // reset: back to 0; else one more.
    void UpdateGreatTimingCounter(bool reset);

private:
    bool HasActive() const { return m_activeIndex >= 0 && m_activeIndex < int(m_profiles.size()); }
    CProfile* Active() { return HasActive() ? m_profiles[size_t(m_activeIndex)].get() : nullptr; }
    const CProfile* Active() const { return HasActive() ? m_profiles[size_t(m_activeIndex)].get() : nullptr; }
    // The stage the campaign queries look at, null when it is not in the table.
    const CStageEntry* CurrentStageEntry() const;
    int CurrentNumberOfKind(EStageKind kind) const;
    int ChooseReplayStage();
    void ReadProfiles(const TiXmlDocument& doc);

    std::array<CStageEntry, kMaxStages> m_stages {};
    int m_stageCount = 0;
    int m_activeIndex = -1;
    // The last five stages entered, newest first; -1 for none. Not saved.
    std::array<int, 5> m_recentStages { -1, -1, -1, -1, -1 };
    std::vector<std::unique_ptr<CProfile>> m_profiles;
    // The file on disk was not read in full: keep it aside before the first
    // save replaces it.
    bool m_keepAside = false;
    // The file beside a damaged "Profiles.dat" that could not be put aside.
    std::string m_savedBeside;
};

extern CProfiles* g_profiles;

#endif
