/*
 * Checks the logo screen, the loading screen, the start-up volume setter, and the cursor and
 * screen margins, each on a GuiHarness with small files written for the test. Files have to be
 * written before the screen's Start, which already reads from them. Time moves by frameMs for each
 * frame, so durations are tested as exact frame counts, and input is queued with At for a coming
 * frame before RunFrames reaches it. The checks then read the widget's own fields, the quads drawn
 * or the sound device's events.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "gui/cursor.h"
#include "gui/pictures_set.h"
#include "gui/render_list.h"
#include "gui/widget.h"
#include "platform/headless/memory_sound.h"
#include "platform/keys.h"
#include "services/media/sound_manager.h"
#include "services/persistence/settings.h"
#include "services/resources/resource_cache.h"
#include "services/resources/texture.h"
#include "shell/app.h"
#include "shell/logo_gui.h"
#include "support/gfx_test_support.h"
#include "support/gui_harness.h"
#include "support/ogg_fixture.h"

namespace {

// A picture of one solid colour, given as 0xAARRGGBB.
std::vector<uint8_t> Picture(int w, int h, uint32_t colour)
{
    return MakePngArgb(w, h, std::vector<uint32_t>(size_t(w * h), colour));
}

// ---------------------------------------------------------------------------
// Logo screen

class LogoTest : public ::testing::Test {
protected:
    // Sums of 0.125 carry no rounding error, so a phase ends in exactly the frame worked out for
    // it.
    LogoTest()
    {
        h.frameMs = 125; // 0.125 s: exact in binary
    }
    // Finds the screen's widget by its type in the main window; null if there is none, as before
    // Start.
    CLogoWidget* Widget()
    {
        for (CWidget* w : h.widgets->MainWindow()->Widgets())
            if (auto* l = dynamic_cast<CLogoWidget*>(w))
                return l;
        return nullptr;
    }

    // Members are destroyed in reverse order, so gui goes while the harness it was started on
    // still exists. Keep h first.
    GuiHarness h;
    CLogoGUI gui;
};

TEST_F(LogoTest, FolderPicturesSortBytewiseThenTheMakersLogo)
{
    // Bytewise, the capitals 'A' (0x41) and 'B' (0x42) come before 'a' (0x61), so a.jpg is last;
    // an order that ignored case would put it ahead of B.png. The text file must not be listed.
    h.Program().Write("logo/B.png", Picture(4, 4, 0xFF0000FF));
    h.Program().Write("logo/A.png", Picture(4, 4, 0xFF00FF00));
    h.Program().Write("logo/a.jpg", MakeJpeg(4, 4, 1, std::vector<uint8_t>(16, 200)));
    h.Program().Write("logo/notes.txt", "not a picture");
    h.Program().Write("graph/logo/KVT_Logo.jpg", MakeJpeg(4, 4, 1, std::vector<uint8_t>(16, 90)));
    ASSERT_TRUE(gui.Start());
    CLogoWidget* w = Widget();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->pictures.size(), 3u);
    EXPECT_EQ(w->pictures[0].path, "logo\\A.png");
    EXPECT_EQ(w->pictures[1].path, "logo\\B.png");
    EXPECT_EQ(w->pictures[2].path, "logo\\a.jpg");
    EXPECT_EQ(w->phase, 0);
    EXPECT_NE(w->makerLogo, nullptr);

    // A phase ends in the frame that reaches its length, so at 0.125 s a
    // frame a folder picture's 1.0, 0.9 and 1.0 s take 8 frames each and the
    // maker's 1.75, 0.85 and 1.25 s take 14, 7 and 10.
    h.RunFrames(3 * 24 - 1);
    // 71 frames are the 48 of the first two pictures and 23 of the third's 24, so its fade-out
    // still has one frame to go.
    EXPECT_EQ(w->phase, 2);
    EXPECT_EQ(w->index, 2);
    h.RunFrames(1);
    EXPECT_EQ(w->phase, 3);
    // The maker's logo takes 14 + 7 + 10 = 31 frames; 30 of them leave the screen running and the
    // next one ends it.
    h.RunFrames(30);
    EXPECT_TRUE(gui.running);
    h.RunFrames(1);
    EXPECT_FALSE(gui.running); // the logo ended by itself
}

TEST_F(LogoTest, WithoutFolderPicturesTheMakersLogoShowsAlone)
{
    ASSERT_TRUE(gui.Start());
    CLogoWidget* w = Widget();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->pictures.empty());
    // With no folder pictures the screen begins directly at phase 3, the maker's fade-in.
    EXPECT_EQ(w->phase, 3);
    // No maker's logo either: a plain white rectangle under the fading black.
    h.RunFrames(1);
    auto quads = h.Quads();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].texture, 0u);
    EXPECT_EQ(quads[0].colour[0], 0xFFFFFFFFu);
    // The mask drops the alpha, which changes with the fade, and checks only that the colour is
    // black.
    EXPECT_EQ(quads[1].colour[0] & 0x00FFFFFFu, 0u);
}

// One input at one moment, and whether the whole logo screen has stopped by the end of the frame
// that receives it.
struct LogoInput {
    const char* name;
    double at;    // seconds after the start
    bool escape;  // else a click
    bool ends;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const LogoInput& c, std::ostream* os)
{
    *os << c.name;
}

class LogoTimelineTest : public LogoTest, public ::testing::WithParamInterface<LogoInput> {};

// One folder picture: fade in 0..1, hold 1..1.9, fade out 1.9..2.9; then the
// maker's logo: fade in 2.9..4.65, hold 4.65..5.5, fade out 5.5..6.75.
TEST_P(LogoTimelineTest, EscapeAndClicksAgainstThePhases)
{
    const LogoInput& c = GetParam();
    h.Program().Write("logo/one.png", Picture(4, 4, 0xFF0000FF));
    ASSERT_TRUE(gui.Start());
    // Rounds to the nearest frame: 3.5 s is frame 28. A whole folder picture takes 24 frames, and
    // the maker's fade-in the 14 after it, so frame 28 lies well inside that fade-in. The table's
    // times all keep clear of the phase borders in this way.
    int frame = int(c.at / 0.125 + 0.5);
    h.At(frame, [&] {
        if (c.escape)
            h.Windows().KeyPress(VK_ESCAPE);
        else
            h.Windows().Click(600, 400);
    });
    h.RunFrames(frame);
    EXPECT_EQ(!gui.running, c.ends) << c.name;
}

// Escape is ignored only while the folder picture fades in, whereas a click counts only while a
// picture is fully shown. Either one, when it counts, ends the whole screen: at 1.5 s the maker's
// logo has not yet appeared and is passed over.
INSTANTIATE_TEST_SUITE_P(Table, LogoTimelineTest,
    ::testing::Values(LogoInput { "Escape while the picture fades in", 0.5, true, false },
        LogoInput { "Escape while it is shown", 1.5, true, true },
        LogoInput { "Escape while it fades out", 2.5, true, true },
        LogoInput { "Escape during the maker's fade-in", 3.5, true, true },
        LogoInput { "a click during a fade-in", 0.5, false, false },
        LogoInput { "a click while shown", 1.5, false, true },
        LogoInput { "a click during a fade-out", 2.5, false, false },
        LogoInput { "a click during the maker's fade-in", 3.5, false, false },
        LogoInput { "a click while the maker's logo is shown", 5.0, false, true }),
    NamedCase());

// ---------------------------------------------------------------------------
// Loading screen

class LoadingTest : public ::testing::Test {
protected:
    // The files every loading test starts from; a test may write one of them again before Start to
    // replace it. Element 22 is the progress bar, and element 21 begins invisible and flashes once
    // loading is done.
    LoadingTest()
    {
        h.frameMs = 125;
        h.Program().Write("dialogs/loading.txt", "<window w=\"1366\" h=\"768\" id=\"2\"/>");
        h.Program().Write("graph/bar.png", Picture(100, 10, 0xFFFFFFFF));
        h.Program().Write("graph/loading/loading.xml",
            "<ElementsList><Texture id=\"20\" fname=\"graph\\bar.png\"/><Texture id=\"21\" fname=\"graph\\bar.png\" alpha=\"0\"/>"
            "<Texture id=\"22\" fname=\"graph\\bar.png\" y=\"20\"/></ElementsList>");
    }
    CLoadingScreenWidget* Widget()
    {
        for (CWidget* w : h.widgets->MainWindow()->Widgets())
            if (auto* l = dynamic_cast<CLoadingScreenWidget*>(w))
                return l;
        return nullptr;
    }
    // The bar shows progress as the part of its picture's width that is drawn, from 0 to 1. The
    // layout must hold element 22, as there is no check for null.
    double Bar(CLoadingScreenWidget* w) { return w->layout->FindElement(22)->partXTo; }

    GuiHarness h;
    CLoadingGUI gui;
};

TEST_F(LoadingTest, TheBarGrowsByTheEntriesWeights)
{
    // Five entries of weight 2 against a total of 10 move the bar by 0.2 each. The last names a
    // picture that does not exist and must still add its weight, or the bar would stop at 0.8.
    h.Program().Write("reslist.xml",
        "<total val=\"10\"/><texture file=\"graph\\bar.png\" val=\"2\"/><bytes file=\"graph\\bar.png\" val=\"2\"/>"
        "<fonts val=\"2\"/><city val=\"2\"/><texture file=\"graph\\missing.png\" val=\"2\"/>");
    ASSERT_TRUE(gui.Start());
    CLoadingScreenWidget* w = Widget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->total, 10);
    EXPECT_DOUBLE_EQ(Bar(w), 0.0);
    h.RunFrames(1); // the total itself
    EXPECT_DOUBLE_EQ(Bar(w), 0.0);
    // The list is worked off at one entry a frame, which makes every step of the bar visible to
    // the test.
    for (int i = 1; i <= 5; ++i) {
        h.RunFrames(1);
        EXPECT_DOUBLE_EQ(Bar(w), 0.2 * i) << "after entry " << i;
    }
    // The last entry fills the bar but does not finish the loading; that takes one more frame,
    // which finds the list at its end.
    EXPECT_FALSE(w->done);
    EXPECT_NE(h.cache->GetBytes("graph\\bar.png", true), nullptr);
    h.RunFrames(1);
    EXPECT_TRUE(w->done);
    EXPECT_TRUE(w->layout->FindElement(21)->animator.IsFlashing());
    EXPECT_TRUE(gui.running); // only a click continues

    // The game starts 0.1 s after the click.
    h.frameMs = 50;
    h.At(1, [&] { h.Windows().Click(10, 10); });
    h.RunFrames(1);
    EXPECT_TRUE(gui.running);
    h.RunFrames(1);
    EXPECT_FALSE(gui.running);
}

TEST_F(LoadingTest, HostileWeightsAreRefusedOrSaturate)
{
    // Has to exist before Start, because the total is read there and its refusal is one of the
    // lines counted below.
    LogCapture capture;
    h.Program().Write("reslist.xml",
        "<total val=\"nan\"/><city val=\"1000000000\"/><city val=\"1000000000\"/><city val=\"1000000000\"/>"
        "<city val=\"99999999999\"/><city val=\"12abc\"/><city val=\"-inf\"/>");
    ASSERT_TRUE(gui.Start());
    CLoadingScreenWidget* w = Widget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->total, 1) << "a refused total is the default";
    // One frame for the total and three for the large weights: 1e9, then 2e9, then 3e9, which is
    // beyond INT_MAX (2147483647). Progress is held at 1.0 although the count is far above the
    // total of 1.
    h.RunFrames(4);
    EXPECT_EQ(w->count, INT_MAX) << "three weights of 1e9 saturate instead of overflowing";
    EXPECT_DOUBLE_EQ(w->progress, 1.0);
    h.RunFrames(3); // each refused weight counts 1
    EXPECT_EQ(w->count, INT_MAX);
    EXPECT_EQ(capture.Count("reslist.xml:1: <"), 4u) << "one line per refused value";
}

TEST_F(LoadingTest, AMissingListFinishesAtOnce)
{
    ASSERT_TRUE(gui.Start());
    CLoadingScreenWidget* w = Widget();
    ASSERT_NE(w, nullptr);
    // Without a list the total keeps its default of 1, so progress still has a divisor, and the
    // first frame already finds nothing to load.
    EXPECT_EQ(w->total, 1);
    h.RunFrames(1);
    EXPECT_TRUE(w->done);
    EXPECT_DOUBLE_EQ(w->progress, 1.0);
}

TEST_F(LoadingTest, AMissingWindowFileStillLoadsAndEnds)
{
    h.Program().Write("dialogs/loading.txt", "<window/>");
    h.Program().Write("reslist.xml", "<total val=\"0\"/><texture file=\"graph\\bar.png\"/>");
    // Start reports the failure but leaves its widget in place, and that widget must still load
    // the list and take the click, or the player would be stuck on this screen.
    EXPECT_FALSE(gui.Start());
    CLoadingScreenWidget* w = Widget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->total, 1); // a total of 0 counts as 1
    // One frame each for the total, the texture and the end of the list. The texture gives no
    // weight of its own.
    h.RunFrames(3);
    EXPECT_TRUE(w->done);
    h.At(1, [&] { h.Windows().Click(10, 10); });
    h.RunFrames(3);
    EXPECT_FALSE(gui.running);
}

// ---------------------------------------------------------------------------
// The volume setter

TEST(VolumeSetter, MusicAndSoundZeroThenOneThenTheSettingsThenGone)
{
    GuiHarness h;
    h.Program().Write("sound/mouse_click.ogg", MakeOggTone(1, 22050, 2205));
    CSoundManager& sound = *h.sound;
    ASSERT_TRUE(sound.IsInitialised());
    ASSERT_NE(sound.GetSample("mouse_click.ogg"), nullptr);
    MemorySoundSystem* mem = Headless_MemorySound(h.env.platform.get());
    ASSERT_NE(mem, nullptr);
    // Drops the events made while the sounds were set up, so that only the volume setter's remain.
    mem->device->ClearEvents();

    CBrackwynApp app;
    h.updaters->Add(&app.volumeSetter);
    h.RunFrames(1);
    // The setter takes itself off the list after its one frame. It must, since app is destroyed
    // before h and the list holds only a pointer into it.
    EXPECT_EQ(h.updaters->Count(), 0u);

    // The music stream is the buffer made first.
    std::vector<int> music;
    // Keeps the volume changes of buffer 1 in the order they came, leaving out those of the other
    // buffers.
    for (const MemorySoundEvent& e : mem->device->Events())
        if (e.kind == MemorySoundEvent::SetVolume && e.buffer == 1)
            music.push_back(e.value);
    // Each volume is set twice, one step off first, so the device always
    // takes the change.
    EXPECT_EQ(music, (std::vector<int> { -9999, -10000, -3299, -3300, -1265, -1266 }));
}

// ---------------------------------------------------------------------------
// Cursor and margins

class MarginsTest : public ::testing::Test {
protected:
    // Describes a screen whose only mode is its desktop mode, then switches the engine to full
    // screen. ResetDevice comes last because it is what applies the states and the screen size set
    // before it.
    void StartFullscreen(int w, int hgt)
    {
        h.Windows().screenW = w;
        h.Windows().screenH = hgt;
        h.Windows().desktop = DisplayMode { w, hgt, 60, GFXFMT_X8R8G8B8 };
        h.Windows().modes = { h.Windows().desktop };
        h.engine->System_SetStateBool(ENGINE_WINDOWED, false);
        h.engine->System_SetStateBool(ENGINE_WIDESCREEN, true);
        ASSERT_TRUE(h.engine->ResetDevice());
    }
    void SetUp() override
    {
        h.Program().Write("graph/cursor.png", Picture(42, 55, 0xFFFFFFFF));
        h.Program().Write("graph/iface/IFACE_side_pattern_01.png", Picture(40, 768, 0xFF404040));
        h.Program().Write("graph/iface/IFACE_side_pattern_02.png", Picture(100, 768, 0xFF808080));
        // The globals point at members of this fixture; TearDown clears them before those members
        // are destroyed.
        g_settings = &settings;
        g_cursor = &cursor;
        // The game's frame draws this cursor after the render list.
        ASSERT_TRUE(cursor.Init());
    }
    void TearDown() override
    {
        g_cursor = nullptr;
        g_settings = nullptr;
    }
    // Gives the handle to compare with drawn quads. The picture must be loadable, as the result is
    // used without a check.
    HTEXTURE Tex(const char* name) { return h.cache->GetTexture(name, false)->texture; }

    GuiHarness h;
    CSettings settings;
    CCursor cursor;
};

TEST_F(MarginsTest, SidePatternsForABorderOf232)
{
    StartFullscreen(2560, 1080);
    ASSERT_EQ(h.engine->Gfx_GetWideScreenBorder(), 232);
    h.RunFrames(1);
    auto p1 = h.QuadsWithTexture(Tex("graph\\iface\\IFACE_side_pattern_01.png"));
    auto p2 = h.QuadsWithTexture(Tex("graph\\iface\\IFACE_side_pattern_02.png"));
    ASSERT_EQ(p1.size(), 2u);
    ASSERT_EQ(p2.size(), 4u); // (232 - 40) / 100 + 1 = 2.92: two copies a side
    EXPECT_FLOAT_EQ(p1[0].left, -40);
    EXPECT_FLOAT_EQ(p1[0].right, 0);
    // The wide pattern starts one unit inside the narrow one: its right edge is at -39 where the
    // narrow one's left edge is at -40. The second copy joins the first at -139 and reaches -239,
    // past the border of 232.
    EXPECT_FLOAT_EQ(p2[0].left, -139);
    EXPECT_FLOAT_EQ(p2[0].right, -39);
    EXPECT_FLOAT_EQ(p2[1].left, -239);
    EXPECT_FLOAT_EQ(p2[1].right, -139);
    // The right side is mirrored: the picture's left edge lies outwards.
    EXPECT_FLOAT_EQ(p1[1].left, 1366);
    EXPECT_FLOAT_EQ(p1[1].right, 1406);
    // On this side the overlap is two units, 1404 against 1406. The last copy ends at 1604, beyond
    // the border's outer edge at 1366 + 232 = 1598.
    EXPECT_FLOAT_EQ(p2[2].left, 1404);
    EXPECT_FLOAT_EQ(p2[2].right, 1504);
    EXPECT_FLOAT_EQ(p2[3].left, 1504);
    EXPECT_FLOAT_EQ(p2[3].right, 1604);
    for (const DrawnQuad& q : p1) {
        EXPECT_FLOAT_EQ(q.top, 0);
        EXPECT_FLOAT_EQ(q.bottom, 768);
    }
}

TEST_F(MarginsTest, BandsForALetterbox)
{
    StartFullscreen(1280, 1024);
    int border = h.engine->Gfx_GetWideScreenBorder();
    // A negative border means that the spare room lies above and below the picture, not beside it.
    ASSERT_EQ(border, -167);
    h.RunFrames(1);
    std::vector<DrawnQuad> bands;
    // The bands have no texture and are opaque black, which tells them from the other quads of the
    // frame.
    for (const DrawnQuad& q : h.Quads())
        if (q.texture == 0 && q.colour[0] == 0xFF000000u)
            bands.push_back(q);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_FLOAT_EQ(bands[0].top, -167);
    EXPECT_FLOAT_EQ(bands[0].bottom, 0);
    EXPECT_FLOAT_EQ(bands[1].top, 768);
    EXPECT_FLOAT_EQ(bands[1].bottom, 768 + 167);
    EXPECT_FLOAT_EQ(bands[1].right - bands[1].left, 1366);
}

TEST_F(MarginsTest, ThePointerFollowsTheMouseOnlyWhileOverTheWindow)
{
    h.At(1, [&] { h.Windows().MouseMove(300, 200); });
    h.RunFrames(1);
    // The move arrives during the first frame, Update then takes over the position, and the second
    // frame draws the pointer there. The same order is needed below when the mouse leaves.
    cursor.Update();
    h.RunFrames(1);
    auto pointer = h.QuadsWithTexture(Tex("graph\\cursor.png"));
    ASSERT_EQ(pointer.size(), 1u);
    // The picture is drawn 8 units left of the mouse position, at 292, and is not shifted
    // vertically.
    EXPECT_FLOAT_EQ(pointer[0].left, 300 - 8);
    EXPECT_FLOAT_EQ(pointer[0].top, 200);
    EXPECT_FLOAT_EQ(pointer[0].Width(), 42);

    h.Windows().mouseInside = false;
    h.RunFrames(1);
    cursor.Update();
    h.RunFrames(1);
    EXPECT_TRUE(h.QuadsWithTexture(Tex("graph\\cursor.png")).empty());

    settings.CustomCursor = false;
    // With the custom cursor switched off the engine must stop hiding the system's pointer, or
    // there would be none to see.
    cursor.UpdateSystemCursor();
    EXPECT_FALSE(h.engine->System_GetStateBool(ENGINE_HIDEMOUSE));
}

} // namespace
