// The town behind a full-screen stage: the whole program on the headless
// platform over the baked content, a player at the campaign's first stage
// of each mini-game kind presses Play. While the screen fades in the town
// still shows through; once the screen's own picture covers everything,
// no draw of the frame uses the town's pictures; after the player skips
// the stage the town is drawn again, showing what the profile has built.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "city/house.h"
#include "gui/pictures_set.h"
#include "platform/headless/recording_device.h"
#include "services/persistence/stage_list.h"
#include "services/resources/texture.h"
#include "services/resources/xml_helper.h"
#include "shell/app.h"
#include "shell/entry.h"
#include "shell/main_menu.h"
#include "shell/screens.h"
#include "support/stage_players.h"
#include "support/test_support.h"

namespace {

// The first stage (1-based) of the kind in the demo campaign, read with the
// game's own reader; 0 when there is none.
int FirstStageOf(EStageKind kind)
{
    std::ifstream in(SourceDir() + "/content/level/levels.xml");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TiXmlDocument doc;
    if (!XmlParse(doc, text.c_str(), text.size(), "levels.xml"))
        return 0;
    static CStageEntry stages[kMaxStages];
    const int count = StageList_Read(doc, stages, kMaxStages);
    for (int i = 0; i < count; ++i)
        if (stages[i].kind == kind)
            return i + 1;
    return 0;
}

// The device textures of a set's pictures.
std::set<uint32_t> Textures(const CPicturesSet* set)
{
    std::set<uint32_t> out;
    if (set)
        for (const CPictureElement& e : set->Elements())
            if (e.kind == PE_TEXTURE && e.Picture())
                out.insert(e.Picture()->texture);
    return out;
}

// Draws of the last frame that use one of the textures.
int DrawsWith(const std::set<uint32_t>& textures)
{
    RecordingDevice* d = Recording_Device();
    int n = 0;
    if (d)
        for (const RecordedDraw& draw : d->lastFrame)
            if (textures.count(draw.texture[0]))
                ++n;
    return n;
}

struct CoverRun {
    int menuTownDraws = -1;    // the menu's frame, before Play
    int fadingTownDraws = -1;  // the first frame of the screen, still fading in
    bool covered = false;      // the screen came to cover the screen
    int coveredTownDraws = -1; // a frame while it covers
    bool townHidden = false;
    int afterTownDraws = -1;   // back in the menu after the skip
    bool townShownAfter = false;
    int builtBefore = -1, builtAfter = -1, builtByProfile = -1;
    std::string trace;
};

CoverRun RunStage(int kind, int stage)
{
    CoverRun run;
    HeadlessOptions options;
    options.programFolder = BinaryDir() + "game/";
    HeadlessEnv env(options);
    env.userDir.Write("Quillmoor6/Settings.dat", "[Graphics]\nFullscreen=0\n");
    env.userDir.Write("Quillmoor6/Profiles.dat", "<meta active=\"0\" />\n<profile name=\"Tester\" level=\""
            + std::to_string(stage) + "\" InitStatus=\"0\" EnabledHints=\"0\" />\n");
    MiniGamePlayer skipper(StagePlan::Skip);
    std::set<uint32_t> town;
    int round = 0, phase = 0, wait = 0, coveredFrames = 0;
    env.Windows().idleHook = [&] {
        env.Clock().Advance(16);
        if (++round > 20000 || !g_app) {
            env.Windows().PostQuit(0);
            return;
        }
        if (wait > 0) {
            --wait;
            return;
        }
        switch (phase) {
        case 0: // to the game window
            if (g_app->state == APP_STATE_GAME)
                phase = 1;
            else if (g_app->state == APP_STATE_LOADING && round % 60 == 0)
                env.Windows().Click(683, 384);
            break;
        case 1: // the menu: the town is drawn; Play
            if (g_house && g_mainMenu && SetReady(g_mainMenu->layout.get())) {
                town = Textures(g_house->Layout());
                run.menuTownDraws = DrawsWith(town);
                run.builtBefore = g_house->builtCount;
                if (ClickSetElement(env, g_mainMenu->layout.get(), 1))
                    phase = 2;
            }
            break;
        case 2: // the screen's first frames: it fades in over the town
            if (g_mainMenu && g_mainMenu->screens[size_t(kind)] && StageLayout(kind)) {
                if (run.fadingTownDraws < 0 && StageLayout(kind)->Alpha() < 1.0)
                    run.fadingTownDraws = DrawsWith(town);
                if (g_mainMenu->CoversScreen()) {
                    // Pictures the screen shares with the town do not count.
                    for (uint32_t t : Textures(StageLayout(kind)))
                        town.erase(t);
                    run.covered = true;
                    phase = 3;
                }
            }
            break;
        case 3: // covered: a few frames without the town, then the skip
            if (++coveredFrames == 3) {
                run.coveredTownDraws = DrawsWith(town);
                run.townHidden = g_house && g_house->Layout()->hidden;
                phase = 4;
            }
            break;
        case 4:
            if (!g_mainMenu || !g_mainMenu->screens[size_t(kind)]) {
                phase = 5;
                wait = 40;
                break;
            }
            wait = skipper.Step(env, kind);
            break;
        case 5: // back in the menu
            town = Textures(g_house ? g_house->Layout() : nullptr);
            run.afterTownDraws = DrawsWith(town);
            run.townShownAfter = g_house && !g_house->Layout()->hidden && !g_house->Layout()->disabled;
            run.builtAfter = g_house ? g_house->builtCount : -1;
            if (g_house) {
                // What the profile has built, as the town works it out.
                g_house->RefreshBuiltElements();
                run.builtByProfile = g_house->builtCount;
            }
            env.Windows().Close();
            phase = 6;
            break;
        default:
            break;
        }
    };
    EXPECT_EQ(GameMain(env.platform.get()), 0);
    run.trace = "phase " + std::to_string(phase) + ", round " + std::to_string(round) + ": " + skipper.trace;
    return run;
}

TEST(TownCover, AFullScreenStageHidesTheTownAndGivesItBackWhenItEnds)
{
    if (!GameContentBaked())
        GTEST_SKIP() << "the content tree was not baked";
    const struct {
        int kind;
        EStageKind stage;
    } cases[] = {
        { SCREEN_SOLITAIRE, STAGE_SOLITAIRE },
        { SCREEN_MAHJONG, STAGE_MAHJONG },
        { SCREEN_HOG, STAGE_HOG },
        { SCREEN_FTD, STAGE_FTD },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(g_screenKinds[c.kind].name);
        if (!g_screenKinds[c.kind].start)
            continue;
        const int stage = FirstStageOf(c.stage);
        ASSERT_GT(stage, 0);
        const CoverRun run = RunStage(c.kind, stage);
        SCOPED_TRACE(run.trace);
        EXPECT_GT(run.menuTownDraws, 0) << "the menu's frame draws the town";
        EXPECT_GT(run.fadingTownDraws, 0) << "the town shows through while the screen fades in";
        ASSERT_TRUE(run.covered) << "the screen never covered the whole screen";
        EXPECT_EQ(run.coveredTownDraws, 0);
        EXPECT_TRUE(run.townHidden);
        EXPECT_GT(run.afterTownDraws, 0) << "the town is drawn again after the stage";
        EXPECT_TRUE(run.townShownAfter);
        EXPECT_EQ(run.builtAfter, run.builtBefore);
        EXPECT_EQ(run.builtAfter, run.builtByProfile);
    }
}

} // namespace
