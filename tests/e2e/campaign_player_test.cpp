/*
 * The scripted campaign player: the whole game on the headless platform
 * (GameMain, the real frame, every singleton) played through the demo
 * campaign with real clicks and keys, seeded and deterministic.
 *
 * The campaign is the game's own stage list ("level\levels.xml", read with
 * the game's reader), cut into segments that ctest runs side by side; each
 * segment starts the game afresh with the profile an earlier segment would
 * have left ("Profiles.dat" written before the start), plays its stages
 * through the menu's Play button and ends in the menu. The first segment
 * starts without any player: the first name, the options (the tutorial
 * hints off), the help pages, the intro dialogue. One segment adds a
 * second player through the player list, plays as that player and changes
 * back. The one whose stage builds the town's last element sees the
 * outro; the last plays the final stage and, once the campaign is
 * completed, one stage of the wrapped campaign.
 *
 * Every stage kind is played: the mini-games by the scripted players of
 * support/stage_players (won; the first solitaire lost on purpose and
 * retried; some skipped, two mahjongs in a row, which brings the "skip
 * always" question, answered yes), the match-3 levels by the move picker.
 * After every stage "Profiles.dat" is read back with the game's own reader
 * and must agree with the players the game holds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "dialogs/help.h"
#include "dialogs/hint.h"
#include "dialogs/names.h"
#include "dialogs/options.h"
#include "dialogs/personage.h"
#include "gui/pictures_set.h"
#include "platform/headless/recording_device.h"
#include "platform/keys.h"
#include "services/persistence/profiles.h"
#include "services/persistence/stage_list.h"
#include "services/resources/xml_helper.h"
#include "shell/app.h"
#include "shell/entry.h"
#include "shell/game.h"
#include "shell/main_menu.h"
#include "shell/screens.h"
#include "support/stage_players.h"
#include "support/test_support.h"

namespace {

// ---------------------------------------------------------------------------
// The campaign and its segments

// Skips of a kind in a row before the game asks whether to skip it always.
constexpr int kSkipsToAsk = 3;
constexpr int kAlwaysSkip = 10000;

std::vector<CStageEntry> ReadCampaign()
{
    std::ifstream in(SourceDir() + "/content/level/levels.xml");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TiXmlDocument doc;
    std::vector<CStageEntry> stages(kMaxStages);
    if (!XmlParse(doc, text.c_str(), text.size(), "levels.xml"))
        return {};
    stages.resize(size_t(StageList_Read(doc, stages.data(), kMaxStages)));
    return stages;
}

const std::vector<CStageEntry>& Campaign()
{
    static const std::vector<CStageEntry> stages = ReadCampaign();
    return stages;
}

int StageCount()
{
    return int(Campaign().size());
}

EStageKind KindOf(int stage)
{
    return Campaign()[size_t(stage - 1)].kind;
}

// The stage whose win builds the town's last element, which ends with the
// outro (the "Outro" dialogue of "graph\city\changes.xml"); 0 for none.
int OutroStage()
{
    std::ifstream in(SourceDir() + "/content/graph/city/changes.xml");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TiXmlDocument doc;
    if (!XmlParse(doc, text.c_str(), text.size(), "changes.xml"))
        return 0;
    for (const TiXmlElement* list = doc.FirstChildElement("ElementsList"); list;
         list = list->NextSiblingElement("ElementsList"))
        for (const TiXmlElement* c = list->FirstChildElement("Change"); c; c = c->NextSiblingElement("Change")) {
            int ordinal = 0;
            if (XmlAttrText(c, "when_ready", "") != std::string("Outro") || !XmlReadInt(c, "level", &ordinal))
                continue;
            for (size_t i = 0; i < Campaign().size(); ++i)
                if (Campaign()[i].kind == STAGE_LEVEL && Campaign()[i].m3Ordinal == ordinal)
                    return int(i) + 1;
        }
    return 0;
}

// The how-manieth stage of its kind this is (1-based).
int OrdinalOfKind(int stage)
{
    int n = 0;
    for (int s = 1; s <= stage; ++s)
        if (KindOf(s) == KindOf(stage))
            ++n;
    return n;
}

// How the script plays a stage: the first solitaire is lost and retried,
// the second skipped; the second to fourth mahjongs are skipped, three in a
// row, and the question that follows is answered "always"; everything
// else is won.
StagePlan PlanOf(int stage)
{
    const int n = OrdinalOfKind(stage);
    switch (KindOf(stage)) {
    case STAGE_SOLITAIRE: return n == 1 ? StagePlan::LoseRetry : n == 2 ? StagePlan::Skip : StagePlan::Win;
    case STAGE_MAHJONG: return n >= 2 && n <= kSkipsToAsk + 1 ? StagePlan::Skip : StagePlan::Win;
    default: return StagePlan::Win;
    }
}

// The mahjong after which the player skips mahjongs always; 0 for none.
int SkipAlwaysMahjongStage()
{
    for (int s = 1; s <= StageCount(); ++s)
        if (KindOf(s) == STAGE_MAHJONG && OrdinalOfKind(s) == kSkipsToAsk + 1)
            return s;
    return 0;
}

struct Segment {
    std::string name;
    int first = 1; // the stage the segment starts at
    int last = 1;  // the last stage it plays
    bool fresh = false;        // no player yet: first name, options, help, intro
    bool secondPlayer = false; // a second player is added and chosen, then the first again
    bool finale = false;       // the outro, then a stage of the completed campaign
};

// About this many stages a segment: each stays well within a minute under
// the sanitizers.
constexpr int kStagesPerSegment = 2;

std::vector<Segment> Segments()
{
    std::vector<Segment> out;
    const int count = StageCount();
    for (int first = 1; first <= count; first += kStagesPerSegment) {
        Segment s;
        s.first = first;
        s.last = std::min(count, first + kStagesPerSegment - 1);
        s.fresh = first == 1;
        s.finale = s.last == count;
        s.name = "stages_" + std::to_string(s.first) + "_to_" + std::to_string(s.last);
        out.push_back(s);
    }
    // The second player joins in the middle of the campaign.
    if (out.size() > 2)
        out[out.size() / 2].secondPlayer = true;
    return out;
}

void PrintTo(const Segment& s, std::ostream* os)
{
    *os << s.name;
}

// The profile an earlier segment leaves at the start of this one.
std::string StartProfile(int stage)
{
    int solitaireSkips = 0, mahjongSkips = 0;
    for (int s = 1; s < stage; ++s) {
        const bool skipped = PlanOf(s) == StagePlan::Skip;
        if (KindOf(s) == STAGE_SOLITAIRE) {
            solitaireSkips = skipped ? solitaireSkips + 1 : 0;
        } else if (KindOf(s) == STAGE_MAHJONG && mahjongSkips != kAlwaysSkip) {
            mahjongSkips = skipped ? mahjongSkips + 1 : 0;
            if (s == SkipAlwaysMahjongStage())
                mahjongSkips = kAlwaysSkip;
        }
    }
    return "<?xml version=\"1.0\" ?>\n<meta active=\"0\" />\n<profile name=\"Ada\" level=\"" + std::to_string(stage)
        + "\" InitStatus=\"0\" EnabledHints=\"0\" SkipSolitairesCount=\"" + std::to_string(solitaireSkips)
        + "\" SkipMahjongCount=\"" + std::to_string(mahjongSkips) + "\" />\n";
}

// ---------------------------------------------------------------------------
// The player

// What "Profiles.dat" holds, read with the game's own reader, against the
// players in the game; empty when they agree.
std::string SavedDisagreement()
{
    CProfiles saved;
    saved.Load();
    std::string out;
    auto check = [&out](const std::string& what, long long file, long long game) {
        if (file != game)
            out += what + ": file " + std::to_string(file) + ", game " + std::to_string(game) + "; ";
    };
    check("players", saved.GetProfileCount(), g_profiles->GetProfileCount());
    check("active", saved.GetActiveIndex(), g_profiles->GetActiveIndex());
    for (int i = 0; i < std::min(saved.GetProfileCount(), g_profiles->GetProfileCount()); ++i) {
        const CProfile& f = *saved.GetProfile(i);
        const CProfile& g = *g_profiles->GetProfile(i);
        const std::string who = g.name + " ";
        if (f.name != g.name)
            out += "name: file " + f.name + ", game " + g.name + "; ";
        check(who + "stage", f.level, g.level);
        check(who + "completed", f.completed, g.completed);
        check(who + "intro", f.initStatus, g.initStatus);
        check(who + "outro", f.outroStatus, g.outroStatus);
        check(who + "hints", f.enabledHints, g.enabledHints);
        check(who + "solitaires", f.solitaireCompleted, g.solitaireCompleted);
        check(who + "mahjongs", f.mahjongCompleted, g.mahjongCompleted);
        check(who + "picture games", f.hogCompleted, g.hogCompleted);
        check(who + "solitaire skips", f.skipSolitairesCount, g.skipSolitairesCount);
        check(who + "mahjong skips", f.skipMahjongCount, g.skipMahjongCount);
        check(who + "coins", f.coinsCount, g.coinsCount);
    }
    return out;
}

class CampaignPlayer {
public:
    explicit CampaignPlayer(const Segment& segment) : m_segment(segment) {}

    void Run()
    {
        HeadlessOptions options;
        options.programFolder = BinaryDir() + "game/";
        HeadlessEnv env(options);
        m_env = &env;
        // A window of the virtual screen's size: clicks land where the layouts are.
        env.userDir.Write("Quillmoor6/Settings.dat", "[Graphics]\nFullscreen=0\n");
        if (!m_segment.fresh)
            env.userDir.Write("Quillmoor6/Profiles.dat", StartProfile(m_segment.first));
        env.Windows().idleHook = [this] { Round(); };
        EXPECT_EQ(GameMain(env.platform.get()), 0);
        m_env = nullptr;
        g_platform = env.platform.get();

        SCOPED_TRACE(m_log);
        EXPECT_TRUE(m_done) << "the segment did not reach its end (round " << m_round << ")";
        for (const std::string& d : m_disagreements)
            ADD_FAILURE() << "\"Profiles.dat\" disagrees with the game: " << d;
        // Where the campaign stands: past the segment's stages, or
        // completed with its last stage.
        if (m_segment.finale)
            EXPECT_EQ(m_finalStage, m_segment.last);
        else
            EXPECT_EQ(m_endStage, m_segment.last + 1);
        EXPECT_TRUE(env.Dialogs().boxes.empty());
        if (m_segment.fresh) {
            EXPECT_TRUE(m_sawFirstName);
            EXPECT_TRUE(m_sawOptions);
            EXPECT_GE(m_helpPages, 2);
            EXPECT_TRUE(m_sawIntro);
        }
        for (int stage = m_segment.first; stage <= m_segment.last; ++stage) {
            if (PlanOf(stage) == StagePlan::LoseRetry && KindOf(stage) == STAGE_SOLITAIRE) {
                EXPECT_TRUE(m_retried) << "the solitaire of stage " << stage << " was not lost and retried";
            }
        }
        if (m_segment.secondPlayer) {
            EXPECT_EQ(m_playerChanges, 2);
        }
        if (m_segment.first <= OutroStage() && OutroStage() <= m_segment.last) {
            EXPECT_TRUE(m_sawOutro);
        }
        if (m_segment.finale) {
            EXPECT_TRUE(m_playedWrapped);
        }
        std::printf("campaign player: %s: stages %d to %d in %d rounds; match-3 levels won %d, skipped through "
                    "the game's offer %d\n",
            m_segment.name.c_str(), m_segment.first, m_segment.last, m_round, m_m3Won, m_m3Skipped);
    }

private:
    HeadlessWindowSystem& W() { return m_env->Windows(); }

    void Log(const std::string& what)
    {
        m_log += "[" + std::to_string(m_round) + "] " + what + "\n";
        if (m_log.size() > 6000)
            m_log.erase(0, m_log.size() - 6000);
    }

    void Click(const CPicturesSet* set, int id, const char* what, int wait)
    {
        if (ClickSetElement(*m_env, set, id)) {
            Log(what);
            m_wait = wait;
        }
    }

    void Type(const std::string& text)
    {
        for (char c : text) {
            const int vk = c >= 'a' && c <= 'z' ? VK_A + (c - 'a') : c >= 'A' && c <= 'Z' ? VK_A + (c - 'A') : 0;
            W().KeyDown(vk, false, c);
            W().KeyUp(vk);
        }
        W().KeyDown(VK_RETURN, false, 13);
        W().KeyUp(VK_RETURN);
    }

    void Round()
    {
        m_env->Clock().Advance(uint32_t(m_player ? m_player->frameMs : MiniGamePlayer::kFrameMs));
        ++m_round;
        if (!g_app)
            return;
        if (RecordingDevice* d = Recording_Device())
            d->Script().logDraws = false;
        if (m_round > kRoundLimit) {
            ADD_FAILURE() << "the segment took more than " << kRoundLimit << " rounds";
            W().Close();
            return;
        }
        if (m_wait > 0) {
            --m_wait;
            return;
        }
        if (g_app->state == APP_STATE_LOGO) {
            W().KeyPress(VK_ESCAPE);
            m_wait = 10;
            return;
        }
        if (g_app->state == APP_STATE_LOADING) {
            if (m_round % 30 == 0)
                W().Click(683, 384);
            return;
        }
        if (g_app->state != APP_STATE_GAME || !g_game || !g_profiles)
            return;
        CheckStage();
        if (m_done)
            return;
        // Past the segment's last stage: the game closes there (whatever the
        // director has started next).
        if (SegmentOver()) {
            Log("segment over");
            m_endStage = g_profiles->GetCurrentStage();
            m_done = true;
            W().Close();
            return;
        }
        Step();
    }

    // After each stage (its screen gone, or the campaign moved on without
    // one): the saved players agree with the game's.
    void CheckStage()
    {
        const CProfile* p = g_profiles->GetProfile(g_profiles->GetActiveIndex());
        const int kind = RunningStageKind();
        const CRunningScreen* screen = kind >= 0 ? g_mainMenu->screens[size_t(kind)].get() : nullptr;
        if (!p) {
            m_prevKind = kind;
            m_prevScreen = screen;
            return;
        }
        const int stage = p->level;
        const int completed = p->completed;
        const bool screenEnded = m_prevScreen && screen != m_prevScreen;
        m_prevKind = kind;
        m_prevScreen = screen;
        if (m_lastStage == 0) {
            m_lastStage = stage;
            m_lastCompleted = completed;
            m_lastStageKind = int(g_profiles->GetStage(stage) ? g_profiles->GetStage(stage)->kind : STAGE_LEVEL);
            return;
        }
        const bool moved = stage != m_lastStage || completed != m_lastCompleted;
        if (!moved && !screenEnded)
            return;
        Log("stage " + std::to_string(m_lastStage) + " -> " + std::to_string(stage)
            + (completed ? " (campaign completed)" : "") + (m_player ? ": " + m_player->trace : std::string()));
        if (m_player && m_player->plan() == StagePlan::LoseRetry)
            m_retried = m_retried || m_player->retried;
        // A match-3 level moves the campaign on as it is won (or skipped),
        // a mini-game as its screen ends: either way the stage is over.
        if (moved && m_player && m_lastStageKind == SCREEN_M3) {
            if (m_player->skipped)
                ++m_m3Skipped;
            else
                ++m_m3Won;
        }
        if (moved || screenEnded)
            m_player.reset();
        if (p->name == kFirstName && !m_asSecond) {
            if (moved && m_lastCompleted && completed)
                m_playedWrapped = true;
            if (completed && !m_lastCompleted)
                m_finalStage = m_lastStage;
        }
        m_lastStage = stage;
        m_lastCompleted = completed;
        m_lastStageKind = int(g_profiles->GetStage(stage) ? g_profiles->GetStage(stage)->kind : STAGE_LEVEL);
        const std::string d = SavedDisagreement();
        if (!d.empty())
            m_disagreements.push_back("at stage " + std::to_string(stage) + ": " + d);
    }

    bool SegmentOver() const
    {
        const CProfile* p = g_profiles->GetProfile(g_profiles->GetActiveIndex());
        if (!p || p->name != kFirstName)
            return false;
        // The outro comes after the town's last build-up, once its stage is won.
        if (m_segment.first <= OutroStage() && OutroStage() <= m_segment.last && !m_sawOutro)
            return false;
        if (m_segment.finale)
            return m_playedWrapped;
        return p->level > m_segment.last;
    }

    void Step()
    {
        CGame& game = *g_game;
        if (game.enterName) {
            // The first start: a name.
            if (SetReady(game.enterName->layout.get())) {
                Log("first name");
                m_sawFirstName = true;
                Type(kFirstName);
                m_wait = 30;
            }
            return;
        }
        CMainMenu* menu = g_mainMenu;
        if (!menu)
            return;
        if (menu->notReady) {
            ADD_FAILURE() << "stage " << g_profiles->GetCurrentStage() << " has no screen in this build";
            Click(menu->notReady.get(), 2, "not ready", 30);
            m_done = true;
            W().Close();
            return;
        }
        if (menu->personage) {
            CPersonage& p = *menu->personage;
            if (p.isOutro)
                m_sawOutro = true;
            else if (g_profiles->GetInitStatus() != 0)
                m_sawIntro = true;
            Click(p.layout.get(), 1000, "the dialogue goes on", 20);
            return;
        }
        if (menu->skipMahjongs) {
            Click(menu->skipMahjongs.get(), 1, "skip mahjongs always: yes", 30);
            return;
        }
        if (menu->skipSolitaires) {
            Click(menu->skipSolitaires.get(), 2, "skip solitaires always: no", 30);
            return;
        }
        if (menu->moreChallenge) {
            Click(menu->moreChallenge.get(), 1, "greater challenge: no", 30);
            return;
        }
        if (menu->tryMoreGames) {
            Click(menu->tryMoreGames.get(), 1, "more games: no", 30);
            return;
        }
        if (menu->help) {
            HelpStep(*menu->help);
            return;
        }
        if (menu->hint) {
            if (menu->hint->layout && menu->hint->layout->TotalTime() > 1.2) {
                W().Click(683, 384);
                m_wait = 30;
            }
            return;
        }
        if (menu->options) {
            OptionsStep(*menu->options);
            return;
        }
        if (menu->changeName) {
            PlayersStep(*menu->changeName);
            return;
        }
        const int kind = RunningStageKind();
        if (kind >= 0) {
            StageStep(kind);
            return;
        }
        if (menu->city && menu->city->IsBuilding())
            return;
        if (!SetReady(menu->layout.get()))
            return;
        // The menu, idle.
        m_player.reset();
        if (SegmentOver()) {
            Log("segment over");
            m_endStage = g_profiles->GetCurrentStage();
            m_done = true;
            W().Close();
            return;
        }
        if (m_segment.fresh && !m_sawOptions) {
            Click(menu->layout.get(), 2, "options", 20);
            return;
        }
        if (m_segment.fresh && m_helpPages == 0) {
            Click(menu->layout.get(), 4, "help", 20);
            return;
        }
        // The menu greets the active player.
        if (const char* shown = menu->layout->GetText(kMenuName);
            m_greeted != m_playerChanges && shown) {
            m_greeted = m_playerChanges;
            const CProfile* p = g_profiles->GetProfile(g_profiles->GetActiveIndex());
            EXPECT_EQ(std::string(shown), p ? p->name : "") << "the menu's name after " << m_playerChanges
                                                            << " player changes";
            Log(std::string("the menu greets ") + shown);
        }
        // The second player: added and chosen, then the first chosen again
        // before the segment's stages.
        if (m_segment.secondPlayer && m_playerChanges < 2) {
            Click(menu->layout.get(), 5, "the player list", 20);
            return;
        }
        Click(menu->layout.get(), 1, "play", 20);
    }

    void HelpStep(CHelp& help)
    {
        if (help.closing || !SetReady(help.iface.get()) || !SetReady(help.pageLayout.get()))
            return;
        // Two pages on from where it opened, then closed.
        if (m_helpClicks < 2) {
            Click(help.iface.get(), 2, "help: next page", 20);
            if (m_wait)
                ++m_helpClicks, ++m_helpPages;
            return;
        }
        Click(help.iface.get(), 3, "help: close", 30);
        if (m_wait)
            m_helpClicks = 0;
    }

    void OptionsStep(COptions& options)
    {
        if (!SetReady(options.layout.get()) || options.notice)
            return;
        // The tutorial hints off, then OK.
        if (options.layout->IsChecked(kHintsBox)) {
            Click(options.layout.get(), kHintsBox, "options: tutorial hints off", 10);
            return;
        }
        m_sawOptions = true;
        Click(options.layout.get(), 7, "options: OK", 30);
    }

    void PlayersStep(CChangeName& list)
    {
        if (list.newName) {
            if (SetReady(list.newName->layout.get())) {
                Log("new player's name");
                Type(kSecondName);
                m_wait = 30;
            }
            return;
        }
        if (list.notice || list.confirm || !SetReady(list.layout.get()))
            return;
        const int count = g_profiles->GetProfileCount();
        if (m_playerChanges == 0 && count == 1) {
            Click(list.layout.get(), 3, "player list: new player", 20);
            return;
        }
        // The player to change to: the new one first, then the first again.
        const std::string want = m_playerChanges == 0 ? kSecondName : kFirstName;
        const CProfile* chosen = g_profiles->GetProfile(list.selected);
        if (!chosen || chosen->name != want) {
            for (int row = 0; row < NAME_LIST_ROWS; ++row) {
                const CProfile* p = list.rowProfile[row] >= 0 ? g_profiles->GetProfile(list.rowProfile[row]) : nullptr;
                if (p && p->name == want) {
                    Click(list.layout.get(), 20 + row, "player list: a row", 10);
                    return;
                }
            }
            return;
        }
        ++m_playerChanges;
        m_asSecond = m_playerChanges == 1;
        Click(list.layout.get(), 1, m_asSecond ? "player list: OK, the second player" : "player list: OK, back", 40);
        // The game is made anew for the player: the next stage check starts over.
        m_lastStage = 0;
    }

    void StageStep(int kind)
    {
        const int stage = g_profiles->GetCurrentStage();
        const StagePlan plan = PlanOf(stage);
        // One player a screen (a screen that has moved the campaign on is
        // still played out by its own).
        const CRunningScreen* screen = g_mainMenu->screens[size_t(kind)].get();
        if (!m_player || m_playerScreen != screen) {
            m_player = std::make_unique<MiniGamePlayer>(plan);
            m_playerScreen = screen;
            Log("stage " + std::to_string(stage) + ": " + g_screenKinds[kind].name
                + (plan == StagePlan::Skip ? " (skip)" : plan == StagePlan::LoseRetry ? " (lose, retry)" : ""));
        }
        m_wait = m_player->Step(*m_env, kind);
    }

    static constexpr int kRoundLimit = 60000;
    static constexpr int kHintsBox = 13;
    static constexpr int kMenuName = 6;
    static constexpr const char* kFirstName = "Ada";
    static constexpr const char* kSecondName = "Bea";

    const Segment& m_segment;
    HeadlessEnv* m_env = nullptr;
    int m_round = 0;
    int m_wait = 0;
    bool m_done = false;
    std::string m_log;
    std::vector<std::string> m_disagreements;
    int m_lastStage = 0;
    int m_lastCompleted = 0;
    int m_finalStage = 0;  // the stage whose win completed the campaign
    int m_endStage = 0;    // where the first player stood at the end
    int m_prevKind = -1;   // the stage screen running in the round before
    int m_lastStageKind = 0; // the kind of m_lastStage
    const CRunningScreen* m_prevScreen = nullptr;
    bool m_playedWrapped = false;
    bool m_sawFirstName = false, m_sawOptions = false, m_sawIntro = false, m_sawOutro = false;
    int m_helpPages = 0, m_helpClicks = 0;
    int m_playerChanges = 0;
    bool m_asSecond = false;
    bool m_retried = false;
    int m_greeted = -1;
    int m_m3Won = 0, m_m3Skipped = 0;
    std::unique_ptr<MiniGamePlayer> m_player;
    const CRunningScreen* m_playerScreen = nullptr;
};

class CampaignTest : public ::testing::TestWithParam<Segment> {};

TEST_P(CampaignTest, IsPlayedThroughAndSavedAfterEveryStage)
{
    if (!GameContentBaked())
        GTEST_SKIP() << "the build baked no content";
    ASSERT_GT(StageCount(), 0);
    for (int k = 0; k < SCREEN_KINDS; ++k)
        if (!g_screenKinds[k].start)
            GTEST_SKIP() << "this build has no " << g_screenKinds[k].name << " screen: the campaign cannot be played";
    CampaignPlayer player(GetParam());
    player.Run();
}

INSTANTIATE_TEST_SUITE_P(Campaign, CampaignTest, ::testing::ValuesIn(Segments()),
    [](const auto& info) { return info.param.name; });

} // namespace
