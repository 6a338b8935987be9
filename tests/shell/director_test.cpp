#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/help.h"
#include "dialogs/hint.h"
#include "dialogs/options.h"
#include "dialogs/personage.h"
#include "gui/pictures_set.h"
#include "services/persistence/profiles.h"
#include "services/resources/xml_helper.h"
#include "shell/main_menu.h"
#include "shell/screens.h"
#include "support/content_world.h"
#include "support/test_support.h"

namespace {

// ---------------------------------------------------------------------------
// Stand-in screens: they record how they were started and end when told.

struct StandIn;
std::vector<StandIn*> g_running;
// Unlike g_running, this keeps a start after its screen is deleted. Tests clear it before a step
// to see only the starts that step causes.
std::vector<std::pair<int, int>> g_started; // kind, number

struct StandIn : CRunningScreen {
    StandIn(int k, CMessage* o, int n) : kind(k), owner(o), number(n) { g_running.push_back(this); }
    ~StandIn() override { g_running.erase(std::find(g_running.begin(), g_running.end(), this)); }
    ScreenResult Result() const override { return result; }
    int kind;
    CMessage* owner;
    int number;
    ScreenResult result;
};

// A start function receives just the owner and the number, so the kind is a template argument and
// each table entry gets its own instantiation.
template <int Kind>
std::unique_ptr<CRunningScreen> StartStandIn(CMessage* owner, int number)
{
    g_started.push_back({ Kind, number });
    return std::make_unique<StandIn>(Kind, owner, number);
}

// A town that records its build-ups.
struct StandInCity : CCity {
    void Update(double) override {}
    void RefreshBuiltElements() override {}
    void StartBuilding(int element) override
    {
        built.push_back(element);
        building = true;
    }
    // Nothing sets the flag back to false, so a build-up started here lasts for the rest of the
    // test.
    bool IsBuilding() const override { return building; }
    std::vector<int> built;
    bool building = false;
};

// Drives the menu from the window's frames as the game widget does.
struct MenuDriver : CWidget {
    // The fixture's unique_ptr owns the driver, hence the flag for the window. The driver holds
    // the address of the menu's unique_ptr, not of the menu, so it sees null as soon as the menu
    // is reset.
    explicit MenuDriver(std::unique_ptr<CMainMenu>* m) : menu(m) { notOwnedByWindow = true; }
    void Update(float dt, bool) override
    {
        if (*menu)
            (*menu)->Update(dt);
    }
    void OnMouseDown(double x, double y) override
    {
        if (*menu)
            (*menu)->OnMouseDown(x, y);
    }
    void OnMouseMove(double x, double y) override
    {
        if (*menu)
            (*menu)->OnMouseMove(x, y);
    }
    void Render() override {}
    std::unique_ptr<CMainMenu>* menu;
};

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ContentTreeBaked())
            GTEST_SKIP() << "the build baked no content";
        // Whole entries are copied before the start functions are replaced. TearDown writes them
        // back, which also undoes a test's own change to the table.
        saved = { g_screenKinds[0], g_screenKinds[1], g_screenKinds[2], g_screenKinds[3], g_screenKinds[4] };
        g_screenKinds[SCREEN_M3].start = StartStandIn<SCREEN_M3>;
        g_screenKinds[SCREEN_SOLITAIRE].start = StartStandIn<SCREEN_SOLITAIRE>;
        g_screenKinds[SCREEN_MAHJONG].start = StartStandIn<SCREEN_MAHJONG>;
        g_screenKinds[SCREEN_HOG].start = StartStandIn<SCREEN_HOG>;
        g_screenKinds[SCREEN_FTD].start = StartStandIn<SCREEN_FTD>;
        g_started.clear();
        world = std::make_unique<ContentWorld>();
    }
    void TearDown() override
    {
        Close();
        for (int k = 0; k < SCREEN_KINDS; ++k)
            g_screenKinds[k] = saved[size_t(k)];
    }

    // The campaign: L match-3 (level files 1, 2, ...), S solitaire, M mahjong,
    // H hidden object, F find the difference; the profile at stage `at`,
    // intro seen unless told otherwise.
    void Campaign(const char* kinds, int at, bool introSeen = true)
    {
        // Numbers count up separately for each kind: "LHL" becomes Level 1, Hog 1, Level 2. For
        // 'H', strchr finds index 2 of "SMHF", which picks names[2] and counts[2]; a letter
        // outside the five adds nothing.
        std::string xml = "<Levels>";
        int file = 0, counts[4] = {};
        for (const char* k = kinds; *k; ++k) {
            static const char* names[] = { "Solitaire", "Mahjong", "Hog", "Ftd" };
            const char* tags = "SMHF";
            if (*k == 'L')
                xml += "<Level number=\"" + std::to_string(++file) + "\"/>";
            else if (const char* t = std::strchr(tags, *k))
                xml += std::string("<") + names[t - tags] + " number=\"" + std::to_string(++counts[t - tags]) + "\"/>";
        }
        xml += "</Levels>";
        TiXmlDocument doc;
        ASSERT_TRUE(XmlParse(doc, xml.data(), xml.size()));
        g_profiles->ReadStageList(doc);
        g_profiles->AddProfile("Tester", 0);
        g_profiles->SetActiveProfile(0);
        if (introSeen)
            g_profiles->ClearInitStatus();
        // A new profile stands at stage 1, so reaching stage 5 takes four advances. The assertion
        // below stops the set-up if the profile landed elsewhere.
        for (int s = 1; s < at; ++s)
            g_profiles->AdvanceStage();
        ASSERT_EQ(g_profiles->GetCurrentStage(), at);
        menu = std::make_unique<CMainMenu>();
        // The menu only borrows the town, so a test that wants one must create it before calling
        // Campaign.
        menu->city = city ? &*city : nullptr;
        menu->Start(&game);
        driver = std::make_unique<MenuDriver>(&menu);
        world->h.widgets->MainWindow()->AddWidget(driver.get());
        world->h.RunFrames(2);
    }
    // Ends the menu and the world.
    void Close()
    {
        // The order matters: the menu goes while its world still exists, the driver leaves the
        // window before it is freed, and the world that holds the window goes last. With
        // everything already null this does nothing, so a test may call Close itself before
        // TearDown does.
        menu.reset();
        if (driver && world)
            world->h.widgets->MainWindow()->RemoveWidget(driver.get());
        driver.reset();
        world.reset();
    }
    // The menu's layout in and still: its buttons take clicks.
    bool MenuReady()
    {
        CPicturesSet* l = menu->layout.get();
        return world->h.RunUntil([l] { return l->Alpha() == 1.0 && !l->IsShifting(); }, 200);
    }
    StandIn* Running() const { return g_running.empty() ? nullptr : g_running.back(); }
    // The running stand-in ends with a result; a won match-3 level advances
    // the profile itself first, as the real level does.
    void Finish(ScreenResult r)
    {
        StandIn* s = Running();
        ASSERT_NE(s, nullptr);
        s->result = r;
        if (s->kind == SCREEN_M3 && r.won)
            g_profiles->AdvanceStage();
        s->owner->OnMessage(g_screenKinds[s->kind].resultCode, nullptr);
    }
    int RunningKind() const { return Running() ? Running()->kind : -1; }

    std::array<ScreenKindEntry, SCREEN_KINDS> saved {};
    std::unique_ptr<ContentWorld> world;
    RecordingReceiver game;
    std::unique_ptr<StandInCity> city;
    std::unique_ptr<CMainMenu> menu;
    std::unique_ptr<MenuDriver> driver;
};

ScreenResult Won()
{
    ScreenResult r;
    r.won = true;
    return r;
}
// A default result, neither won nor skipped. For a level it means staying at the stage; the
// mahjong and find-the-difference rows below still advance with it.
ScreenResult Lost()
{
    return ScreenResult();
}
ScreenResult Skipped()
{
    ScreenResult r;
    r.skipped = true;
    return r;
}

// ---------------------------------------------------------------------------
// The table

enum Opens { NOTHING, MORE_CHALLENGE, TRY_MORE_GAMES, SKIP_SOLITAIRES, SKIP_MAHJONGS };

// One row of the table. With "HL", stage 1 and Won(), the hidden-object game ends, the profile
// moves to stage 2 and the match-3 screen starts at once.
struct DirectorCase {
    const char* what;
    const char* campaign;
    int at;          // the stage played
    ScreenResult result;
    int stageAfter;  // the profile's stage afterwards
    int nextKind;    // the screen started at once, -1 for none
    Opens opens;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's text instead of its raw
// bytes.
void PrintTo(const DirectorCase& c, std::ostream* os)
{
    *os << c.what;
}

// WithParamInterface adds GetParam to the existing fixture; TestWithParam would bring in a second
// Test base.
class DirectorTableTest : public DirectorTest, public ::testing::WithParamInterface<DirectorCase> {};

TEST_P(DirectorTableTest, WhatFollowsAScreen)
{
    const DirectorCase& c = GetParam();
    Campaign(c.campaign, c.at);
    menu->StartNextStage();
    ASSERT_NE(Running(), nullptr) << c.what;
    // Remembered now, because after Finish the running screen may already be the next one.
    int played = RunningKind();
    g_started.clear();
    Finish(c.result);
    EXPECT_EQ(menu->screens[size_t(played)], nullptr) << "the screen is deleted";
    EXPECT_EQ(g_profiles->GetCurrentStage(), c.stageAfter) << c.what;
    // Checked before any frame runs, so the next screen has to start inside the result message
    // itself. A row with NOTHING also requires the four dialogs below to be absent.
    EXPECT_EQ(RunningKind(), c.nextKind) << c.what;
    EXPECT_EQ(menu->moreChallenge != nullptr, c.opens == MORE_CHALLENGE) << c.what;
    EXPECT_EQ(menu->tryMoreGames != nullptr, c.opens == TRY_MORE_GAMES) << c.what;
    EXPECT_EQ(menu->skipSolitaires != nullptr, c.opens == SKIP_SOLITAIRES) << c.what;
    EXPECT_EQ(menu->skipMahjongs != nullptr, c.opens == SKIP_MAHJONGS) << c.what;
    world->h.RunFrames(60);
    if (c.nextKind < 0 && c.opens == NOTHING) {
        EXPECT_FALSE(menu->IsScreenActive()) << c.what;
        EXPECT_FALSE(menu->hidden) << "the menu is back: " << c.what;
        EXPECT_EQ(menu->layout->Alpha(), 1.0) << c.what;
    }
}

// The texts become test names, so they must stay unique. In the last row the mini-game at stage 2
// is the final stage: the profile returns to stage 1, and the level there does not start by
// itself.
INSTANTIATE_TEST_SUITE_P(Results, DirectorTableTest, ::testing::Values(
    DirectorCase { "a won hidden-object game starts the next stage", "HL", 1, Won(), 2, SCREEN_M3, NOTHING },
    DirectorCase { "a skipped hidden-object game waits", "HL", 1, Skipped(), 2, -1, NOTHING },
    DirectorCase { "a finished find-the-difference game starts the next", "FM", 1, Lost(), 2, SCREEN_MAHJONG, NOTHING },
    DirectorCase { "a skipped find-the-difference game waits", "FM", 1, Skipped(), 2, -1, NOTHING },
    DirectorCase { "a finished solitaire starts the next", "SH", 1, Won(), 2, SCREEN_HOG, NOTHING },
    DirectorCase { "a skipped solitaire waits", "SH", 1, Skipped(), 2, -1, NOTHING },
    DirectorCase { "a won mahjong game waits", "ML", 1, Won(), 2, -1, NOTHING },
    DirectorCase { "a lost mahjong game waits", "ML", 1, Lost(), 2, -1, NOTHING },
    DirectorCase { "a won level starts the next", "LS", 1, Won(), 2, SCREEN_SOLITAIRE, NOTHING },
    DirectorCase { "a lost level waits at its stage", "LS", 1, Lost(), 1, -1, NOTHING },
    DirectorCase { "a won level reaching stage 36 offers more games",
        "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL", 35, Won(), 36, -1, TRY_MORE_GAMES },
    DirectorCase { "a mini-game after the last stage waits (completed campaign)", "LH", 2, Won(), 1, -1, NOTHING }),
    [](const auto& info) { return TestCaseName(info.param.what); });

// The stage with no screen in this build: the player is told and stays.
TEST_F(DirectorTest, AStageWithoutItsScreenKeepsThePlayerThere)
{
    // A null start function marks a kind that has no screen. Stage 1 of "FL" is of that kind, so
    // the menu opens notReady instead.
    g_screenKinds[SCREEN_FTD].start = nullptr;
    Campaign("FL", 1);
    menu->StartNextStage();
    EXPECT_EQ(Running(), nullptr);
    ASSERT_NE(menu->notReady, nullptr);
    EXPECT_EQ(g_profiles->GetCurrentStage(), 1);
    ASSERT_TRUE(world->RunUntilShown(menu->notReady.get()));
    ASSERT_TRUE(world->Click(menu->notReady.get(), 2, 60));
    EXPECT_EQ(menu->notReady, nullptr);
    EXPECT_FALSE(menu->hidden);
    EXPECT_EQ(menu->layout->Alpha(), 1.0);
}

// ---------------------------------------------------------------------------
// The greater challenge at stage 6

struct ChallengeCase {
    int time, moves;
    bool challengeUsed;
    bool offered;
};

class ChallengeTest : public DirectorTest, public ::testing::WithParamInterface<ChallengeCase> {};

TEST_P(ChallengeTest, TheEdgesOfTheOffer)
{
    const ChallengeCase& c = GetParam();
    // Levels 1 to 3 get 100 and 50 each and level 4 the remainder: for 500 and 212 that is 200 and
    // 62. Winning stage 5 then brings the profile to stage 6, where the offer is decided.
    Campaign("LLLLLLL", 5);
    // Levels 1 to 4 with the sums given (the last level takes the rest).
    for (int level = 1; level <= 4; ++level)
        g_profiles->UpdateLevelResult(level, level < 4 ? 100 : c.time - 300, level < 4 ? 50 : c.moves - 150);
    if (c.challengeUsed)
        g_profiles->WasChallengeMode(true);
    menu->StartNextStage();
    Finish(Won());
    ASSERT_EQ(g_profiles->GetCurrentStage(), 6);
    EXPECT_EQ(menu->moreChallenge != nullptr, c.offered) << c.time << "/" << c.moves;
    EXPECT_EQ(RunningKind() == SCREEN_M3, !c.offered) << "the next stage instead";
}

// Both limits are inclusive: 500 with 212 is offered, and one more of either loses it. The last
// case is well inside both, so the earlier challenge alone prevents the offer.
INSTANTIATE_TEST_SUITE_P(Edges, ChallengeTest, ::testing::Values(
    ChallengeCase { 500, 212, false, true },
    ChallengeCase { 501, 212, false, false },
    ChallengeCase { 500, 213, false, false },
    ChallengeCase { 400, 200, true, false }),
    [](const auto& info) {
        const ChallengeCase& c = info.param;
        return TestCaseName(std::to_string(c.time) + " s " + std::to_string(c.moves) + " moves"
                            + (c.challengeUsed ? " after a challenge" : ""));
    });

TEST_F(DirectorTest, AcceptingTheChallengeOpensTheOptionsWithAHint)
{
    Campaign("LLLLLLL", 5);
    // The sums are 240 and 80, well within the limits, so the offer is certain to appear.
    for (int level = 1; level <= 4; ++level)
        g_profiles->UpdateLevelResult(level, 60, 20);
    menu->StartNextStage();
    Finish(Won());
    ASSERT_NE(menu->moreChallenge, nullptr);
    ASSERT_TRUE(world->RunUntilShown(menu->moreChallenge.get()));
    ASSERT_TRUE(world->Click(menu->moreChallenge.get(), 2, 60));
    EXPECT_EQ(menu->moreChallenge, nullptr);
    EXPECT_NE(menu->options, nullptr);
    ASSERT_NE(menu->hint, nullptr);
    EXPECT_EQ(menu->hint->file, "Hints\\for_bigger_challenge.xml");
    EXPECT_EQ(Running(), nullptr) << "no stage starts";
}

TEST_F(DirectorTest, DecliningMoreGamesOpensNothing_AcceptingOpensTheLinks)
{
    for (int answer : { 1, 2 }) {
        // Each answer needs a fresh menu and profile. SetUp has already built a world, so even the
        // first round discards one.
        Close();
        world = std::make_unique<ContentWorld>();
        Campaign("LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL", 35);
        menu->StartNextStage();
        Finish(Won());
        ASSERT_NE(menu->tryMoreGames, nullptr);
        ASSERT_TRUE(world->RunUntilShown(menu->tryMoreGames.get()));
        ASSERT_TRUE(world->Click(menu->tryMoreGames.get(), answer, 60));
        EXPECT_EQ(menu->tryMoreGames, nullptr);
        ASSERT_EQ(menu->help != nullptr, answer == 2);
        if (menu->help) {
            EXPECT_EQ(menu->help->page, HELP_LINKS_PAGE);
        }
    }
}

// ---------------------------------------------------------------------------
// Skips, the town, dialogues

TEST_F(DirectorTest, ThreeSkipsInARowAskAndYesPassesThatKindSilently)
{
    // Stages 1 to 3 are the skipped solitaires, 4 is a level, 5 and 6 are the solitaires to be
    // passed over, and 7 is the level that must start.
    Campaign("SSSLSSL", 1);
    for (int i = 0; i < 3; ++i) {
        menu->StartNextStage();
        ASSERT_EQ(RunningKind(), SCREEN_SOLITAIRE) << i;
        Finish(Skipped());
        EXPECT_EQ(menu->skipSolitaires != nullptr, i == 2) << i;
    }
    ASSERT_TRUE(world->RunUntilShown(menu->skipSolitaires.get()));
    // Button 1 means yes in this dialog and 2 means no, the reverse of the challenge and
    // more-games dialogs, where 2 accepts.
    ASSERT_TRUE(world->Click(menu->skipSolitaires.get(), 1, 60));
    EXPECT_EQ(menu->skipSolitaires, nullptr);
    EXPECT_FALSE(g_profiles->IsSolitaireEnabled());
    EXPECT_EQ(Running(), nullptr) << "the answer starts nothing";
    // Stage 4, a level; then two solitaires pass silently and stage 7 starts.
    menu->StartNextStage();
    ASSERT_EQ(RunningKind(), SCREEN_M3);
    // Cleared so that the count below proves stages 5 and 6 were passed without their screens ever
    // being started.
    g_started.clear();
    Finish(Won());
    EXPECT_EQ(g_profiles->GetCurrentStage(), 7);
    ASSERT_EQ(g_started.size(), 1u);
    EXPECT_EQ(g_started[0].first, SCREEN_M3);
}

TEST_F(DirectorTest, NoToSkippingAlwaysNeverAsksAgain)
{
    // Seven mahjong stages: three skips bring up the question, and four more after the "no" exceed
    // the run of three that would raise it again.
    Campaign("MMMMMMML", 1);
    for (int i = 0; i < 3; ++i) {
        menu->StartNextStage();
        Finish(Skipped());
    }
    ASSERT_NE(menu->skipMahjongs, nullptr);
    ASSERT_TRUE(world->RunUntilShown(menu->skipMahjongs.get()));
    ASSERT_TRUE(world->Click(menu->skipMahjongs.get(), 2, 60));
    EXPECT_TRUE(g_profiles->IsMahjongEnabled());
    for (int i = 0; i < 4; ++i) {
        menu->StartNextStage();
        ASSERT_EQ(RunningKind(), SCREEN_MAHJONG);
        Finish(Skipped());
        EXPECT_EQ(menu->skipMahjongs, nullptr) << i;
    }
}

TEST_F(DirectorTest, AWonMahjongCountsAndAWonLevelCompletingAnElementBuilds)
{
    city = std::make_unique<StandInCity>();
    Campaign("MLL", 1);
    menu->StartNextStage();
    Finish(Won());
    // A won mahjong game waits in the menu, so the level has to be started by hand.
    menu->StartNextStage();
    ASSERT_EQ(RunningKind(), SCREEN_M3);
    ScreenResult r = Won();
    r.cityElement = 3;
    Finish(r);
    EXPECT_EQ(city->built, (std::vector<int> { 3 }));
    EXPECT_EQ(Running(), nullptr) << "the build-up instead of the next stage";
    EXPECT_TRUE(menu->IsScreenActive()) << "a build-up counts as a screen";
    const CProfile* p = g_profiles->GetProfile(0);
    EXPECT_EQ(p->mahjongCompleted, 1);
}

TEST_F(DirectorTest, AReportFromAScreenNoLongerRunningIsIgnored)
{
    Campaign("HL", 1);
    // No stage was started, so neither kind has a screen. One code matches the current stage's
    // kind and the other does not; both must leave the profile alone.
    menu->OnMessage(RESULT_HOG, nullptr);
    menu->OnMessage(RESULT_M3, nullptr);
    EXPECT_EQ(g_profiles->GetCurrentStage(), 1);
    EXPECT_EQ(Running(), nullptr);
}

TEST_F(DirectorTest, TheIntroComesFirstThenTheFirstStage)
{
    Campaign("LH", 1, false);
    ASSERT_NE(g_profiles->GetInitStatus(), 0);
    // Play: the layout fades out and the stage begins.
    ASSERT_TRUE(MenuReady());
    ASSERT_TRUE(world->Click(menu->layout.get(), 1, 60));
    ASSERT_NE(menu->personage, nullptr);
    EXPECT_EQ(menu->personage->name, "Intro");
    EXPECT_EQ(Running(), nullptr);
    // The player reads through.
    for (int i = 0; i < 40 && menu->personage; ++i) {
        // Each pass reports the layout as done, as the end of a page would. The limit of 40 makes
        // a dialogue that never ends fail the check below instead of hanging.
        menu->personage->OnMessage(MSG_DONE, menu->personage->layout.get());
        world->h.RunFrames(30);
    }
    EXPECT_EQ(menu->personage, nullptr);
    EXPECT_EQ(g_profiles->GetInitStatus(), 0);
    EXPECT_EQ(RunningKind(), SCREEN_M3) << "the first stage follows at once";
    EXPECT_EQ(g_started.back(), std::make_pair(int(SCREEN_M3), 1));
}

TEST_F(DirectorTest, TheOutroIsFollowedByTheLinksPage)
{
    Campaign("LL", 2);
    auto p = std::make_unique<CPersonage>();
    // Kept because the move empties p. The menu owns the dialogue from then on, so this pointer is
    // valid only while menu->personage is set, which the loop tests before each use.
    CPersonage* outro = p.get();
    CMessage* owner = menu->AdoptPersonage(std::move(p));
    outro->Start(owner, "Outro");
    for (int i = 0; i < 40 && menu->personage; ++i) {
        if (outro->layout->Alpha() == 1.0)
            outro->OnMessage(MSG_DONE, outro->layout.get());
        world->h.RunFrames(10);
    }
    ASSERT_EQ(menu->personage, nullptr);
    EXPECT_TRUE(g_profiles->IsOutroDone());
    ASSERT_NE(menu->help, nullptr);
    EXPECT_EQ(menu->help->page, HELP_LINKS_PAGE);
    EXPECT_EQ(Running(), nullptr);
}

} // namespace
