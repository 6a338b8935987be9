// The picture games on real frames of the headless engine: real pictures
// decoded from PNG, presses and clicks through the game window, the sound
// manager on the memory device. A host widget plays the part of the game
// widget and the menu: it passes presses and updates on and deletes the
// screen when it reports.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/effects_loaders.h"
#include "effects/flying_spark.h"
#include "gui/pictures_set.h"
#include "gui/widget.h"
#include "minigames/hog_ftd/ftd.h"
#include "minigames/hog_ftd/hog.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "services/persistence/settings.h"
#include "services/resources/resource_cache.h"
#include "services/resources/resource_loaders.h"
#include "services/resources/texture.h"
#include "support/gfx_test_support.h"
#include "support/gui_harness.h"
#include "support/ogg_fixture.h"

namespace {

// Passes presses and updates to the screen it owns. Once the screen has reported, the pointer is
// null and later frames and clicks do nothing, so a test can go on running frames after the game
// is gone.
template <class Screen>
class Host : public CWidget, public CMessage {
public:
    void OnMessage(int code, CPicturesSet* sender) override
    {
        EXPECT_EQ(sender, nullptr);
        // The codes are collected in a list, so a test comparing it with a single value also fails
        // when the screen reports twice.
        codes.push_back(code);
        // The flag has to be copied out before reset() destroys the screen, because the tests read
        // it afterwards.
        skipped = screen && screen->skippedFlag;
        screen.reset();
    }
    void OnMouseDown(double x, double y) override
    {
        if (screen)
            screen->OnMouseDown(x, y);
    }
    void Update(float dt, bool) override
    {
        if (screen)
            screen->Update(dt);
    }
    // Nothing is drawn from here, so the quads that the tests count come from the games' own
    // layouts and dialogs.
    void Render() override {}

    std::unique_ptr<Screen> screen;
    std::vector<int> codes;
    bool skipped = false;
};

// Writes a small set of content files, points the program's globals at its own members and tears
// both down again. Only the files of the level being played are left to the tests.
class PictureGameFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        Effects_InstallResourceLoaders();
        // The sounds all hold the same generated tone; the tests tell them apart by sample name
        // alone.
        for (const char* s : {"hog_open", "hog_false", "hog_trail", "hog_trail_finish", "LevelCompleteFanfares",
                 "can_use_hint", "mouse_click"})
            h.Program().Write(std::string("sound/") + s + ".ogg", MakeOggTone(1, 22050, 22050));
        Picture("graph/button.png", 100, 40, 0xFF3080C0);
        Picture("graph/meter.png", 174, 14, 0xFF40C040);
        Picture("particles/spark.png", 16, 16, 0xFFFFFFFF);
        // The texture is named with a backslash although the picture was written with a forward
        // slash; the button paths in the dialogs below do the same.
        h.Program().Write("particles/to_sunduk_green.psi",
            "<ps Lifetime=\"-1\" ParticleLifeMin=\"0.2\" ParticleLifeMax=\"0.4\" Direction=\"0\" Spread=\"6.28\" "
            "SpeedMin=\"10\" SpeedMax=\"20\" GravityMin=\"0\" GravityMax=\"0\" RadialAccelMin=\"0\" "
            "RadialAccelMax=\"0\" TangentialAccelMin=\"0\" TangentialAccelMax=\"0\" SizeStart=\"1\" SizeEnd=\"0.2\" "
            "SizeVar=\"0\" SpinStart=\"0\" SpinEnd=\"0\" SpinVar=\"0\" ColorVar=\"0\" AlphaVar=\"0\" "
            "ColorStartR=\"0.6\" ColorStartG=\"1\" ColorStartB=\"0.4\" ColorStartA=\"1\" ColorEndR=\"0.6\" "
            "ColorEndG=\"1\" ColorEndB=\"0.4\" ColorEndA=\"0\" nEmission=\"50\" Tex=\"particles\\spark.png\"/>");
        // Buttons are 100 by 40, so a click goes to the corner plus (50, 20): button 4 at (1185,
        // 728) is pressed at (1235, 748). Texture 100 names no file; the level's back picture is
        // looked up under that id once the game has started.
        h.Program().Write("dialogs/hog.xml",
            "<ElementsList fadein=\"0.25\" fadeout=\"0.25\"><Texture id=\"100\" x=\"0\" y=\"0\"/>"
            "<Button id=\"3\" fname=\"graph\\button.png\" x=\"1240\" y=\"10\"/>"
            "<Button id=\"4\" fname=\"graph\\button.png\" x=\"1185\" y=\"728\"/>"
            "<Texture id=\"5\" fname=\"graph\\meter.png\" x=\"1147\" y=\"717\"/></ElementsList>");
        // Texture 101 starts at 683, half of the 1366 wide screen, which is also the width of the
        // level's back picture.
        h.Program().Write("dialogs/ftd.xml",
            "<ElementsList fadein=\"0.25\" fadeout=\"0.25\"><Texture id=\"100\" x=\"0\" y=\"0\"/>"
            "<Texture id=\"101\" x=\"683\" y=\"0\"/><Button id=\"3\" fname=\"graph\\button.png\" x=\"619\" y=\"712\"/>"
            "<Button id=\"4\" fname=\"graph\\button.png\" x=\"1180\" y=\"728\"/></ElementsList>");
        h.Program().Write("dialogs/minigame_complete.xml", "<ElementsList fadein=\"0.25\" fadeout=\"0.25\">"
                                                          "<Button id=\"1\" fname=\"graph\\button.png\" x=\"600\" "
                                                          "y=\"400\"/></ElementsList>");
        h.Program().Write("dialogs/skip_minigames.xml",
            "<ElementsList fadein=\"0.25\" fadeout=\"0.25\"><Button id=\"1\" fname=\"graph\\button.png\" x=\"500\" "
            "y=\"400\"/><Button id=\"2\" fname=\"graph\\button.png\" x=\"700\" y=\"400\"/></ElementsList>");
        // The globals point at members of the fixture, so TearDown has to clear them before those
        // members are destroyed.
        g_settings = &settings;
        g_soundManager = &sound;
        ASSERT_TRUE(sound.Init());
        g_profiles = &profiles;
        // The active profile must exist before a game starts: the tests read hogCompleted from
        // profile 0.
        profiles.AddProfile("Tester", 0);
        profiles.SetActiveProfile(0);
        h.widgets->SetMainWindow(new CWidgetMainWnd());
    }
    void TearDown() override
    {
        // The widgets go first, while the sound manager, the settings and the profiles can still
        // be reached through their globals. The cache is dropped before its global and the loaders
        // are reset, which leaves nothing for the next test to inherit.
        h.widgets->Clear();
        sound.Shutdown();
        g_soundManager = nullptr;
        g_settings = nullptr;
        g_profiles = nullptr;
        h.cache.reset();
        g_resourceCache = nullptr;
        g_resourceLoaders = CResourceLoaders();
    }

    // Makes a picture of a single ARGB colour; 0xFF in the top byte makes it opaque. The height is
    // called hgt because h would hide the harness.
    void Picture(const std::string& name, int w, int hgt, uint32_t colour)
    {
        h.Program().Write(name, MakePngArgb(w, hgt, std::vector<uint32_t>(size_t(w * hgt), colour)));
    }
    // Gives the host the full 1366 by 768 area, so window clicks anywhere on the screen fall
    // inside it. The caller still has to create the screen and start it with the host as its
    // receiver.
    template <class Screen>
    Host<Screen>* AddHost()
    {
        auto* host = new Host<Screen>();
        host->w = 1366;
        host->h = 768;
        h.widgets->MainWindow()->AddWidget(host);
        return host;
    }
    bool Playing(const char* name) { return SoundSample_IsPlaying(sound.GetSample(name)); }
    // Used between two clicks, so that a later Playing() answers for the second click and not for
    // a tone left over from the first.
    void StopSound(const char* name) { SoundSample_Stop(sound.GetSample(name)); }

    GuiHarness h;
    CSettings settings;
    CSoundManager sound;
    CProfiles profiles;
};

TEST_F(PictureGameFrames, AHiddenObjectGameIsPlayedToItsEnd)
{
    Picture("hog/3/back.png", 1366, 768, 0xFF806040);
    Picture("hog/3/cup.png", 40, 40, 0xFFC0C0C0);
    Picture("hog/3/icon.png", 60, 60, 0xFFFFFFFF);
    // A 30 by 20 picture with one opaque texel at (20, 10).
    std::vector<uint32_t> dot(30 * 20, 0x00000000);
    // Texels are stored row by row, so (20, 10) is index 10 * 30 + 20 = 320.
    dot[10 * 30 + 20] = 0xFF102030;
    h.Program().Write("hog/3/dot.png", MakePngArgb(30, 20, dot));
    // The cup covers 200 to 240 both ways, so (220, 220) is its middle. The dot's picture starts
    // at (600, 300), which puts its opaque texel at (620, 310) on the screen.
    h.Program().Write("hog/layouts.xml",
        "<layout level=\"3\" back=\"back.png\">"
        "<picture hidden=\"cup.png\" hint_on=\"icon.png\" x=\"200\" y=\"200\" xh=\"200\" yh=\"200\" hx=\"1250\" hy=\"60\"/>"
        "<picture hidden=\"dot.png\" hint_on=\"icon.png\" x=\"600\" y=\"300\" xh=\"600\" yh=\"300\" hx=\"1250\" hy=\"140\"/>"
        "</layout>");
    auto* host = AddHost<CHog>();
    host->screen = std::make_unique<CHog>();
    host->screen->Start(host, 3);
    CHog* game = host->screen.get();
    // Clicks start only when the layout is fully opaque and has stopped moving; the limit of 200
    // frames turns a layout that never settles into a failure.
    ASSERT_TRUE(h.RunUntil([&] { return game->layout->Alpha() == 1.0 && !game->layout->IsShifting(); }, 200));
    HTEXTURE back = static_cast<CTexture*>(game->layout->GetElementObject(100))->texture;
    EXPECT_EQ(h.QuadsWithTexture(back).size(), 1u);

    // A miss sounds; after the hint's spark has set off it does not.
    h.Windows().Click(900, 500);
    h.RunFrames(1);
    EXPECT_TRUE(Playing("hog_false.ogg"));
    StopSound("hog_false.ogg");
    h.Windows().Click(1235, 748); // the hint button
    h.RunFrames(1);
    ASSERT_NE(game->hintSpark, nullptr);
    EXPECT_TRUE(Playing("hog_trail.ogg"));
    h.Windows().Click(900, 500);
    h.RunFrames(1);
    EXPECT_FALSE(Playing("hog_false.ogg"));
    EXPECT_EQ(game->foundCount, 0);

    // The real texels decide: 5 pixels left of the one opaque texel finds
    // the second object, 11 pixels left of it would not.
    h.Windows().Click(600 + 9, 300 + 10);
    h.RunFrames(1);
    EXPECT_EQ(game->itemState[1], CHog::ITEM_TO_FIND);
    h.Windows().Click(600 + 15, 300 + 10);
    h.RunFrames(1);
    // At least ITEM_FOUND is asked for, since the item may already have gone on to a later state
    // within the frame.
    EXPECT_GE(game->itemState[1], CHog::ITEM_FOUND);
    h.Windows().Click(220, 220);
    h.RunFrames(1);
    EXPECT_GE(game->itemState[0], CHog::ITEM_FOUND);

    ASSERT_TRUE(h.RunUntil([&] { return game->completeDialog && game->completeDialog->Alpha() == 1.0; }, 600));
    // The win is credited by the time the dialog is fully shown, before its button is pressed.
    EXPECT_EQ(profiles.GetProfile(0)->hogCompleted, 1);
    // While the dialog is open the layout's buttons take no clicks.
    h.Windows().Click(1290, 30);
    h.RunFrames(1);
    // The click was on the middle of button 3 (1240 + 50, 10 + 20), so a missing skip dialog means
    // the press was held back, not that it missed.
    EXPECT_EQ(game->skipDialog, nullptr);
    h.Windows().Click(650, 420);
    // When a code arrives the host has already destroyed the screen, so game dangles from here on
    // and only the host and the profiles may be read.
    ASSERT_TRUE(h.RunUntil([&] { return !host->codes.empty(); }, 600));
    EXPECT_EQ(host->codes, std::vector<int>{1112});
    EXPECT_FALSE(host->skipped);
}

TEST_F(PictureGameFrames, AFindTheDifferenceGameIsSkipped)
{
    Picture("ftd/2/back.png", 683, 690, 0xFF60A060);
    Picture("ftd/2/patch.png", 40, 30, 0xFFC04040);
    h.Program().Write("ftd/layouts.xml", "<layout level=\"2\" back=\"back.png\">"
                                         "<picture hidden=\"patch.png\" x=\"100\" y=\"100\" xh=\"100\" yh=\"100\"/>"
                                         "<picture hidden=\"patch.png\" x=\"300\" y=\"400\" xh=\"300\" yh=\"400\"/>"
                                         "</layout>");
    auto* host = AddHost<CFtd>();
    host->screen = std::make_unique<CFtd>();
    host->screen->Start(host, 2);
    CFtd* game = host->screen.get();
    ASSERT_TRUE(h.RunUntil([&] { return game->layout->Alpha() == 1.0 && !game->layout->IsShifting(); }, 200));
    // The difference is drawn over the left half only.
    HTEXTURE patch = static_cast<CTexture*>(game->layout->GetElementObject(CFtd::ID_ITEM_PICTURE))->texture;
    std::vector<DrawnQuad> drawn = h.QuadsWithTexture(patch);
    // Both items use the same picture, so drawing them in both halves would give four quads; two
    // means one for each item.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].left, 100);

    // The patch's middle is (120, 115); adding the half width clicks the matching point on the
    // right, where no patch is drawn, and it must count just the same.
    h.Windows().Click(120 + CFtd::kHalfWidth, 115);
    h.RunFrames(1);
    EXPECT_EQ(game->foundCount, 1);
    EXPECT_TRUE(Playing("hog_open.ogg"));
    // One of the two differences is still open, so the game cannot end by itself before the skip.
    EXPECT_EQ(game->RemainingCount(), 1);

    h.Windows().Click(669, 732); // skip
    ASSERT_TRUE(h.RunUntil([&] { return game->skipDialog && game->skipDialog->Alpha() == 1.0; }, 200));
    h.Windows().Click(550, 420); // skip it
    ASSERT_TRUE(h.RunUntil([&] { return !host->codes.empty(); }, 600));
    // This game reports 1116 where the hidden object game reports 1112.
    EXPECT_EQ(host->codes, std::vector<int>{1116});
    EXPECT_TRUE(host->skipped);
    // A skipped game is not credited as completed.
    EXPECT_EQ(profiles.GetProfile(0)->hogCompleted, 0);
}

} // namespace
