/*
 * Exercises the rules that CProfiles applies to one player's progress: limits on coins and
 * counters, best results, the walk through the stage table, the draws once the campaign is
 * complete, and the skip, hint and mode switches. A test usually installs a stage table with
 * SetStages if it needs one, loads a single profile through LoadOne, calls the changing methods
 * and then checks getters, the fields behind Active() or the text on disk. LoadOne itself writes
 * "Profiles.dat", so a check of the file proves a save only when the text it looks for was not in
 * what LoadOne wrote. The seed set by the fixture makes the random draws repeatable.
 */
#include "profiles_fixture.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>

// The balance stops at 9999 whether it is added to or set directly, while the running total of
// coins is a separate count.
TEST_F(ProfilesTest, CoinsAreCapped)
{
    // 9980 + 50 would be 10030 and is cut to 9999, while 9980 + 19 lands exactly on the limit. The
    // INT_MAX row needs the cap to be worked out without first forming the sum, which would
    // overflow an int.
    struct {
        int start;
        std::function<void(CProfiles&)> op;
        int expected;
    } cases[] = {
        { 9980, [](CProfiles& p) { p.AddCoins(50); }, 9999 },
        { 9980, [](CProfiles& p) { p.AddCoins(19); }, 9999 },
        { 100, [](CProfiles& p) { p.AddCoins(20); }, 120 },
        { 0, [](CProfiles& p) { p.SetCoins(12000); }, 9999 },
        { 500, [](CProfiles& p) { p.SetCoins(0); }, 0 },
        { 9999, [](CProfiles& p) { p.AddCoins(INT_MAX); }, 9999 },
    };
    for (const auto& c : cases) {
        // Reloading replaces the profile, so no case inherits coins from the one before.
        LoadOne("CoinsCount=\"" + std::to_string(c.start) + "\"");
        c.op(profiles);
        EXPECT_EQ(profiles.GetCoins(), c.expected) << "from " << c.start;
    }
    profiles.AddTotalCoins(7);
    profiles.AddTotalCoins(3);
    EXPECT_EQ(profiles.GetTotalCoins(), 10);
    // The file still holds what LoadOne wrote for the last case, so a "TotalCoinsCount" in it
    // could only come from a save made by AddTotalCoins.
    EXPECT_EQ(ReadFile().find("TotalCoinsCount"), std::string::npos) << "coins do not save";
}

// Time and moves are each kept at their lowest, independently, so the stored pair may come from
// two different games.
TEST_F(ProfilesTest, LevelResultsKeepTheBest)
{
    LoadOne("");
    int time = -1, moves = -1;
    // A valid level with no result returns false but still sets both outputs to 0, which is why
    // they start at -1 here.
    EXPECT_FALSE(profiles.GetLevelResult(3, &time, &moves));
    EXPECT_EQ(time, 0);
    EXPECT_EQ(moves, 0);

    // The first game is faster (80 against 95) and the second needs fewer moves (20 against 25),
    // so the merged result is 80 and 20.
    profiles.UpdateLevelResult(3, 80, 25);
    profiles.UpdateLevelResult(3, 95, 20);
    EXPECT_TRUE(profiles.GetLevelResult(3, &time, &moves));
    EXPECT_EQ(time, 80);
    EXPECT_EQ(moves, 20);
    // Both outputs are optional, so a caller may ask only whether a result exists.
    EXPECT_TRUE(profiles.GetLevelResult(3, nullptr, nullptr));

    // Out of range: neutral, nothing written, nothing changed.
    for (int level : { 0, -1, 201, INT_MAX }) {
        // The marker -7 tells an untouched output from one set to 0: an out-of-range level leaves
        // it alone, unlike a valid level without a result.
        time = moves = -7;
        profiles.UpdateLevelResult(level, 1, 1);
        EXPECT_FALSE(profiles.GetLevelResult(level, &time, &moves)) << level;
        EXPECT_EQ(time, -7);
        EXPECT_EQ(profiles.GetOnceCheckpoint(level), 0);
        profiles.AppendOnceCheckpoint(level, 1);
    }
    // 200 is the last valid level, next to the 201 rejected above.
    profiles.UpdateLevelResult(200, 5, 6);
    EXPECT_TRUE(profiles.GetLevelResult(200, &time, &moves));
    EXPECT_EQ(time, 5);
}

// A checkpoint list is packed into one int as decimal digits, each new one appended on the right:
// 1, 2, 3 becomes 123.
TEST_F(ProfilesTest, OnceCheckpointsNeverOverflow)
{
    LoadOne("", "<level num=\"2\" moves=\"1\" time=\"1\" OnceCheckpoint=\"2100000000\"/>");
    // Only 1 to 9 count as digits, so 0, 10 and -1 are dropped, and a repeated 4 is stored once.
    // Nine different digits give at most 987654321, which fits an int; the repeated 9 and 1 after
    // them change nothing.
    struct {
        std::vector<int> digits;
        int expected;
    } cases[] = {
        { { 1, 2, 3 }, 123 },
        { { 4, 4, 4 }, 4 },
        { { 0, 10, -1, 5 }, 5 },
        { { 9, 8, 7, 6, 5, 4, 3, 2, 1, 9, 1 }, 987654321 },
    };
    // Each case gets a level of its own, because the profile is not reloaded between cases and
    // digits would pile up. Starting at 10 keeps clear of level 2, which came from the file.
    int level = 10;
    for (const auto& c : cases) {
        for (int d : c.digits)
            profiles.AppendOnceCheckpoint(level, d);
        EXPECT_EQ(profiles.GetOnceCheckpoint(level), c.expected) << "level " << level;
        ++level;
    }
    // A value from the file with no room left stays as it is.
    profiles.AppendOnceCheckpoint(2, 3);
    EXPECT_EQ(profiles.GetOnceCheckpoint(2), 2100000000);
}

// Integer halving rounds down: time goes 40, 20, 10, 5, 2 and moves go 5, 2, 1, 0, 0. The fourth
// advance leaves the last of the four stages, so the halving also applies to the step that
// completes the campaign.
TEST_F(ProfilesTest, ExtraTimeAndMovesHalveOnEveryAdvance)
{
    SetStages("LLLL");
    LoadOne("");
    profiles.IncAddedTime();
    profiles.IncAddedMoves();
    EXPECT_EQ(profiles.GetAddedTime(), 40);
    EXPECT_EQ(profiles.GetAddedMoves(), 5);
    EXPECT_NE(ReadFile().find("AddedMoves=\"5\""), std::string::npos) << "both save";
    const int expected[][2] = { { 20, 2 }, { 10, 1 }, { 5, 0 }, { 2, 0 } };
    for (const auto& e : expected) {
        profiles.AdvanceStage();
        EXPECT_EQ(profiles.GetAddedTime(), e[0]);
        EXPECT_EQ(profiles.GetAddedMoves(), e[1]);
    }
}

// Stages are numbered from 1 across all kinds, while each kind also has its own count. In "LSLMHF"
// stage 3 is the second match-3 level, so its number is 2 and its file is 102. The getters for the
// other kinds return 0 at that stage.
TEST_F(ProfilesTest, AdvanceWalksTheTableAndSaves)
{
    SetStages("LSLMHF");
    LoadOne("");
    struct {
        int stage, m3, solitaire, mahjong, hog, ftd;
    } expected[] = {
        { 1, 1, 0, 0, 0, 0 },
        { 2, 0, 1, 0, 0, 0 },
        { 3, 2, 0, 0, 0, 0 },
        { 4, 0, 0, 1, 0, 0 },
        { 5, 0, 0, 0, 1, 0 },
        { 6, 0, 0, 0, 0, 1 },
    };
    for (const auto& e : expected) {
        // Reset for each stage, so that a mini-game is seen to leave the output unwritten.
        int file = -1;
        EXPECT_EQ(profiles.GetCurrentStage(), e.stage);
        EXPECT_EQ(profiles.GetCurrentM3Level(&file), e.m3) << e.stage;
        EXPECT_EQ(file, e.m3 ? 100 + e.m3 : -1) << "the level file, untouched for a mini-game";
        EXPECT_EQ(profiles.GetCurrentSolitaire(), e.solitaire);
        EXPECT_EQ(profiles.GetCurrentMahjong(), e.mahjong);
        EXPECT_EQ(profiles.GetCurrentHog(), e.hog);
        EXPECT_EQ(profiles.GetCurrentFtd(), e.ftd);
        EXPECT_FALSE(profiles.IsCompleted());
        profiles.AdvanceStage();
    }
    EXPECT_TRUE(profiles.IsCompleted()) << "advancing from the last stage completes the campaign";
    // The stage after the last one is drawn from the match-3 levels, here stage 1 or 3, and not
    // from the mini-games.
    EXPECT_TRUE(profiles.GetStage(profiles.GetCurrentStage())->kind == STAGE_LEVEL);
    // A second object that reads the same file shows that AdvanceStage saved both the completion
    // flag and the drawn stage, as the test never calls Save.
    CProfiles reread;
    reread.Load();
    EXPECT_EQ(reread.GetProfile(0)->completed, 1);
    EXPECT_EQ(reread.GetProfile(0)->level, profiles.GetCurrentStage());
}

// The table has nine match-3 stages among twelve, so shutting out the last five still leaves at
// least four to draw from. Loading at stage 12 makes the first advance complete the campaign.
TEST_F(ProfilesTest, CompletedCampaignAvoidsTheLastFiveStages)
{
    SetStages("LLSLLMLLLHLL");
    LoadOne("level=\"12\"");
    std::vector<int> entered;
    for (int i = 0; i < 200; ++i) {
        profiles.AdvanceStage();
        int stage = profiles.GetCurrentStage();
        ASSERT_EQ(profiles.GetStage(stage)->kind, STAGE_LEVEL) << "draw " << i;
        // Looks at the last five entries only: with seven entered it checks indexes 2 to 6. The
        // starting stage 12 was never pushed, so it is not part of the window.
        for (size_t k = entered.size() > 5 ? entered.size() - 5 : 0; k < entered.size(); ++k)
            ASSERT_NE(entered[k], stage) << "draw " << i << " repeats a recent stage";
        entered.push_back(stage);
    }
    EXPECT_TRUE(profiles.IsCompleted());
}

// With five or fewer match-3 stages the five-stage window could rule out every candidate, and a
// draw that insisted on it would never end. The window has to give way, and with no match-3 stage
// at all the draw takes any kind.
TEST_F(ProfilesTest, CompletedCampaignWithFewMatch3StagesStillEnds)
{
    struct {
        const char* stages;
    } cases[] = { { "" }, { "S" }, { "SMHF" }, { "L" }, { "LS" }, { "LLL" }, { "LLLLL" }, { "LLLLLL" } };
    for (const auto& c : cases) {
        SetStages(c.stages);
        LoadOne("Completed=\"1\"");
        bool anyLevel = std::strchr(c.stages, 'L') != nullptr;
        int previous = -1;
        for (int i = 0; i < 20; ++i) {
            profiles.AdvanceStage();
            int stage = profiles.GetCurrentStage();
            // An empty table has nothing to draw, so the stage number stays at 1 and there is no
            // entry to look up.
            if (profiles.GetStageCount() == 0) {
                EXPECT_EQ(stage, 1) << c.stages;
                continue;
            }
            ASSERT_NE(profiles.GetStage(stage), nullptr) << c.stages;
            if (anyLevel) {
                EXPECT_EQ(profiles.GetStage(stage)->kind, STAGE_LEVEL) << c.stages;
            }
            // With more than one choice the same stage never comes twice in a row.
            int choices = anyLevel ? int(std::count(c.stages, c.stages + std::strlen(c.stages), 'L'))
                                   : profiles.GetStageCount();
            // A single candidate has to repeat, so "L" and "LS" are exempt, as is "S", where the
            // one stage of any kind is the only choice.
            if (choices > 1) {
                EXPECT_NE(stage, previous) << c.stages;
            }
            previous = stage;
        }
    }
}

// The stage being entered decides, not the one being left, and the flag is picked among those
// still clear.
TEST_F(ProfilesTest, EveryFifthStageFromTenSetsARandomCoinFlag)
{
    SetStages("LLLLLLLLLLLLLLLLLLLL");
    const std::string first9 = "<RandomCoinStatus num=\"0\"/><RandomCoinStatus num=\"1\"/><RandomCoinStatus num=\"2\"/>"
                               "<RandomCoinStatus num=\"3\"/><RandomCoinStatus num=\"4\"/><RandomCoinStatus num=\"5\"/>"
                               "<RandomCoinStatus num=\"6\"/><RandomCoinStatus num=\"7\"/><RandomCoinStatus num=\"8\"/>";
    // 14 leads to 15 and sets the only clear flag, index 9. 11 leads to 12, which is no multiple
    // of five; 4 leads to 5, which is below ten. 9 leads to 10 and sets one flag, or none when all
    // are taken, a case in which the draw must still end.
    struct {
        int from;
        std::string flags;
        int expectedSet;
    } cases[] = {
        { 14, first9, 10 },
        { 11, first9, 9 },
        { 4, "", 0 },
        { 9, "", 1 },
        { 9, first9 + "<RandomCoinStatus num=\"9\"/>", 10 },
    };
    for (const auto& c : cases) {
        LoadOne("level=\"" + std::to_string(c.from) + "\"", c.flags);
        profiles.AdvanceStage();
        int set = 0;
        for (int f : Active().randomCoinStatus)
            set += f;
        EXPECT_EQ(set, c.expectedSet) << "to stage " << c.from + 1;
        if (c.from == 14) {
            EXPECT_EQ(Active().randomCoinStatus[9], 1);
        }
    }
}

// The question comes exactly at the third skip in a row, not at later ones, and a game that is
// played starts the count again. The two mini-games keep separate counters that follow the same
// steps.
TEST_F(ProfilesTest, SkipCountersAskOnTheThirdSkipInARow)
{
    LoadOne("");
    struct {
        bool skipped;
        bool asked;
    } steps[] = {
        { true, false }, { true, false }, { true, true }, { true, false },
        { false, false }, { true, false }, { true, false }, { true, true },
    };
    for (const auto& s : steps) {
        EXPECT_EQ(profiles.CountMahjongSkip(s.skipped), s.asked);
        EXPECT_EQ(profiles.CountSolitaireSkip(s.skipped), s.asked);
    }
    // Only the three skips since the last played game are counted.
    EXPECT_EQ(Active().skipMahjongCount, 3);

    profiles.SetAlwaysSkipMahjong(true);
    EXPECT_FALSE(profiles.IsMahjongEnabled());
    EXPECT_TRUE(profiles.IsSolitaireEnabled());

    // Declined: the question does not come back, a game played between or not.
    profiles.SetAlwaysSkipSolitaire(false);
    EXPECT_TRUE(profiles.IsSolitaireEnabled());
    bool asked = false;
    for (int i = 0; i < 10; ++i) {
        asked = asked || profiles.CountSolitaireSkip(true);
        profiles.CountSolitaireSkip(false);
    }
    // The loop above never reached three in a row. Ten straight skips pass that mark, so only the
    // remembered refusal keeps the question away.
    for (int i = 0; i < 10; ++i)
        asked = asked || profiles.CountSolitaireSkip(true);
    EXPECT_FALSE(asked);
}

// Hints are off when the switch is 0 or the campaign is complete, and any other value of the
// switch, such as 7, counts as on.
TEST_F(ProfilesTest, HintsAndModes)
{
    struct {
        const char* attrs;
        bool hintsOff;
    } cases[] = {
        { "EnabledHints=\"1\"", false },
        { "EnabledHints=\"0\"", true },
        { "EnabledHints=\"1\" Completed=\"1\"", true },
        { "EnabledHints=\"7\"", false },
    };
    for (const auto& c : cases) {
        LoadOne(c.attrs);
        EXPECT_EQ(profiles.AreHintsOff(), c.hintsOff) << c.attrs;
    }

    LoadOne("");
    // Valid hint indexes end at 9; setting 10 or -1 is ignored.
    profiles.SetHintStatus(9);
    profiles.SetHintStatus(10);
    profiles.SetHintStatus(-1);
    EXPECT_TRUE(profiles.GetHintStatus(9));
    EXPECT_FALSE(profiles.GetHintStatus(10));
    profiles.ClearHintStatus(9);
    EXPECT_FALSE(profiles.GetHintStatus(9));

    // The call returns the mode stored before and then stores its argument, so passing false,
    // true, false returns false, false, true.
    EXPECT_FALSE(profiles.WasChallengeMode(false));
    EXPECT_FALSE(profiles.WasChallengeMode(true));
    EXPECT_TRUE(profiles.WasChallengeMode(false));

    // With the file gone, the text read next can only have been written by SetTimedMode.
    std::remove(FilePath().c_str());
    profiles.SetTimedMode(true);
    EXPECT_TRUE(profiles.IsTimedMode());
    EXPECT_NE(ReadFile().find("TimedMode=\"1\" MovesLimitMode=\"0\""), std::string::npos) << "modes save";
    profiles.SetMovesLimitMode(true);
    profiles.SetEnabledHints(false);
    EXPECT_TRUE(profiles.AreHintsOff());
    EXPECT_NE(ReadFile().find("EnabledHints=\"0\""), std::string::npos);

    EXPECT_EQ(profiles.GetInitStatus(), 1);
    // The returned 0 is the status after clearing, not the 1 it held before.
    EXPECT_EQ(profiles.ClearInitStatus(), 0);
    EXPECT_NE(ReadFile().find("InitStatus=\"0\""), std::string::npos);
    EXPECT_FALSE(profiles.IsOutroDone());
    profiles.SetOutroStatus();
    EXPECT_TRUE(profiles.IsOutroDone());
}

// Plain counters go up by one per call, while the great-timing counter starts from INT_MAX in the
// file to show that it stops there instead of wrapping.
TEST_F(ProfilesTest, CountersAndPlayTime)
{
    LoadOne("Rain=\"3\" GreatTimingCounter=\"2147483647\"");
    profiles.IncTotalBonusUsed();
    profiles.IncSolitaireCompleted();
    profiles.IncMahjongCompleted();
    profiles.IncHogCompleted();
    profiles.IncHogCompleted();
    profiles.IncBarrelLevelCompleted();
    profiles.IncOopsHintCount();
    profiles.IncKapljaHintCount();
    profiles.IncKeyHintCount();
    profiles.IncKeyHintCount();
    profiles.IncHalfHintCount();
    profiles.AddComboCount(12);
    profiles.UpdateGreatTimingCounter(false);
    // Refers to the stored profile itself, so the later checks through p see changes made after
    // this line.
    const CProfile& p = Active();
    EXPECT_EQ(p.totalBonusUsed, 1);
    EXPECT_EQ(p.solitaireCompleted, 1);
    EXPECT_EQ(p.mahjongCompleted, 1);
    EXPECT_EQ(p.hogCompleted, 2);
    EXPECT_EQ(p.barrelLevelCompleted, 1);
    EXPECT_EQ(profiles.GetOopsHintCount(), 1);
    EXPECT_EQ(profiles.GetKapljaHintCount(), 1);
    EXPECT_EQ(profiles.GetKeyHintCount(), 2);
    EXPECT_EQ(profiles.GetHalfHintCount(), 1);
    EXPECT_EQ(p.comboCount, 12);
    EXPECT_EQ(p.greatTimingCounter, INT_MAX) << "saturates";
    // True resets the counter, where false counted up.
    profiles.UpdateGreatTimingCounter(true);
    EXPECT_EQ(p.greatTimingCounter, 0);
    EXPECT_EQ(profiles.GetRain(), 3);

    profiles.AddTimeInLevel(1.5);
    profiles.AddTimeInLevel(0.25);
    EXPECT_DOUBLE_EQ(profiles.GetTimeInLevel(), 1.75);
    profiles.ResetTimeInLevel();
    EXPECT_EQ(profiles.GetTimeInLevel(), 0.0);
    profiles.AddTotalTime(0.016);
    EXPECT_DOUBLE_EQ(p.totalTime, 0.016);
}

// No profile is loaded here, so getters must fall back to fixed answers and changing calls must do
// nothing, without creating a file.
TEST_F(ProfilesTest, WithoutAnActiveProfileEverythingIsNeutral)
{
    SetStages("SL");
    EXPECT_EQ(profiles.GetCurrentStage(), 1);
    EXPECT_EQ(profiles.GetCurrentSolitaire(), 1) << "stage 1 is asked";
    EXPECT_EQ(profiles.GetCurrentM3Level(nullptr), 0);
    EXPECT_TRUE(profiles.IsSolitaireEnabled());
    EXPECT_TRUE(profiles.IsMahjongEnabled());
    EXPECT_FALSE(profiles.IsCompleted());
    EXPECT_FALSE(profiles.AreHintsOff());
    EXPECT_FALSE(profiles.IsTimedMode());
    EXPECT_FALSE(profiles.WasChallengeMode(false));
    EXPECT_EQ(profiles.GetInitStatus(), 0);
    EXPECT_EQ(profiles.GetOnceCheckpoint(1), 0);
    EXPECT_STREQ(profiles.GetActiveName(), "");
    int time = -1;
    EXPECT_FALSE(profiles.GetLevelResult(1, &time, nullptr));
    // Without a profile the output stays as it was, even for a valid level.
    EXPECT_EQ(time, -1);

    profiles.AdvanceStage();
    profiles.IncAddedTime();
    profiles.AddCoins(5);
    profiles.SetTimedMode(true);
    profiles.ClearInitStatus();
    profiles.AddTotalTime(1.0);
    EXPECT_FALSE(profiles.CountSolitaireSkip(true));
    EXPECT_EQ(profiles.GetCoins(), 0);
    EXPECT_EQ(profiles.GetAddedTime(), 0);
    EXPECT_EQ(profiles.GetTimeInLevel(), 0.0);
    EXPECT_FALSE(FileExists()) << "nothing saves";
}
