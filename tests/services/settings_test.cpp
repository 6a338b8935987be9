/*
 * Exercises CSettings against a headless engine: reading and writing "Settings.dat", taking input
 * events and applying video modes. A request such as SetVideoMode or Alt+Enter first changes the
 * fields and marks the settings as pending; ApplyPendingVideoMode later carries the values to the
 * engine, the device and the hooks. Tests that look at device resets call System_Initiate after
 * Init, so the device starts in the mode the settings chose. The hooks, g_settings and
 * CanWorkInWindowedMode are globals shared by the whole program, so they have to be put back after
 * use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "platform/headless/recording_device.h"
#include "platform/keys.h"
#include "services/persistence/settings.h"
#include "support/test_support.h"

namespace {

// The order in which a save must write the keys: the first two stand under [Audio], the other five
// under [Graphics].
const char* const kKeyOrder[] = { "SoundVol", "MusicVol", "VideoModeW", "VideoModeH", "Fullscreen", "Widescreen", "CustomCursor" };

engineInputEvent Key(int type, int key, int flags)
{
    // The braces zero the fields not set below, so an event carries nothing left over from the
    // stack.
    engineInputEvent e {};
    e.type = type;
    e.key = key;
    e.flags = flags;
    return e;
}

// Gives a test a fresh engine and an uninitialised CSettings. The members are built in the order
// env, settings and destroyed in reverse, so the settings never outlive the platform they read
// from. Tests call Init themselves because the file must be written first.
class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, so tests use g_engine
        // without checking it.
        ASSERT_NE(env.CreateEngine(), nullptr);
        CanWorkInWindowedMode = true;
    }
    void TearDown() override
    {
        CanWorkInWindowedMode = true;
        // Lambdas installed by one test would otherwise be called in the next. g_settings must go
        // as well, since it may point at the fixture's own member, which is destroyed right after
        // this.
        g_settingsHooks = SettingsHooks();
        g_settings = nullptr;
    }

    std::string FileText() { return env.userDir.Read("Quillmoor6/Settings.dat"); }
    void WriteFile(const std::string& text) { env.userDir.Write("Quillmoor6/Settings.dat", text); }

    HeadlessEnv env;
    CSettings settings;
};

// At namespace scope so that lambdas without captures can add to it; a test clears it before
// counting.
std::vector<std::string> g_calls;

} // namespace

TEST_F(Settings, AFileWithoutGraphicsGivesTheDefaultsAndIsWrittenInFull)
{
    // MusicVol is left out as well, so the 62 below is the default while the 40 comes from the
    // file.
    WriteFile("[Audio]\nSoundVol=40\n");
    ASSERT_TRUE(settings.Init());
    EXPECT_EQ(settings.Path(), env.userDir.File("Quillmoor6/Settings.dat"));
    EXPECT_EQ(settings.SoundVol, 40);
    EXPECT_EQ(settings.MusicVol, 62);
    EXPECT_TRUE(settings.Fullscreen);
    EXPECT_TRUE(settings.Widescreen);
    EXPECT_TRUE(settings.CustomCursor);
    // Init hands the video mode to the engine directly, so nothing waits for
    // ApplyPendingVideoMode.
    EXPECT_FALSE(settings.IsPending());
    // The video choices reach the engine's states.
    EXPECT_FALSE(g_engine->System_GetStateBool(ENGINE_WINDOWED));
    EXPECT_EQ(g_engine->System_GetStateInt(ENGINE_SCREENWIDTH), 1366);
    EXPECT_EQ(g_engine->System_GetStateInt(ENGINE_SCREENHEIGHT), 768);
    EXPECT_EQ(g_engine->System_GetStateInt(ENGINE_SCREENBPP), 32);
    EXPECT_TRUE(IsFullscreen());

    ASSERT_TRUE(settings.Save());
    const std::string text = FileText();
    // Starting from 0 works for the first key too: the [Audio] heading stands before it, so its
    // position is greater than 0.
    size_t last = 0;
    for (const char* key : kKeyOrder) {
        size_t at = text.find(std::string(key) + "=");
        ASSERT_NE(at, std::string::npos) << key << " missing in:\n" << text;
        EXPECT_GT(at, last) << key << " out of order in:\n" << text;
        last = at;
    }
    EXPECT_LT(text.find("[Audio]"), text.find("SoundVol="));
    EXPECT_LT(text.find("MusicVol="), text.find("[Graphics]"));
    EXPECT_LT(text.find("[Graphics]"), text.find("VideoModeW="));

    // A second object has no values in memory, so what it shows must come from disk. The default
    // of -1 tells a missing key from a stored 0 or 1.
    CSettings again;
    again.Init();
    EXPECT_EQ(again.SoundVol, 40);
    EXPECT_EQ(again.ReadInt("Graphics", "Fullscreen", -1), 1);
    EXPECT_EQ(again.ReadInt("Graphics", "CustomCursor", -1), 1);
}

TEST_F(Settings, ValuesAreTakenAsTheyStandButTheVirtualScreenIsNeverRead)
{
    WriteFile("[Audio]\nSoundVol=250\nMusicVol=-4\n[Graphics]\nVideoModeW=1024\nVideoModeH=600\n"
              "Fullscreen=5\nWidescreen=0\nCustomCursor=0\n");
    settings.Init();
    EXPECT_EQ(settings.SoundVol, 250);
    EXPECT_EQ(settings.MusicVol, -4);
    EXPECT_EQ(settings.VideoModeW, 1366);
    EXPECT_EQ(settings.VideoModeH, 768);
    EXPECT_TRUE(settings.Fullscreen); // any non-zero number
    EXPECT_FALSE(settings.Widescreen);
    EXPECT_FALSE(settings.CustomCursor);
    EXPECT_EQ(g_engine->System_GetStateInt(ENGINE_SCREENWIDTH), 1366);
    // The save replaces the 1024 by 600 of the file with the fixed 1366 by 768, so the unread
    // values do not survive in it.
    settings.Save();
    EXPECT_EQ(settings.ReadInt("Graphics", "VideoModeW", 0), 1366);
    EXPECT_EQ(settings.ReadInt("Graphics", "VideoModeH", 0), 768);
    EXPECT_EQ(settings.ReadInt("Graphics", "Widescreen", -1), 0);
}

TEST_F(Settings, HostileNumbersKeepTheLeadingDigitsOrTheDefault)
{
    // Leading digits as the profile functions read them; a number beyond 32
    // bits wrapped around to another value and now keeps the default.
    struct {
        // The text is what follows "SoundVol=", and 99 is the default of that key. Reading stops
        // at the first character that is no digit: "12abc" gives 12, "1e300" gives 1, and "nan"
        // gives 0 as it has none. A number outside 32 bits gives 99 and a log line, while an empty
        // value gives 99 silently. The smallest int is written as a subtraction because 2147483648
        // does not fit an int literal.
        const char* text;
        int expected;
        bool logged;
    } cases[] = {
        { "99999999999", 99, true },
        { "-99999999999", 99, true },
        { "4294967296", 99, true },
        { "2147483647", 2147483647, false },
        { "-2147483648", -2147483647 - 1, false },
        { "12abc", 12, false },
        { "1e300", 1, false },
        { "nan", 0, false },
        { "", 99, false },
    };
    for (const auto& c : cases) {
        // The same two odd values accompany every case. 99999999999 wrapped to 32 bits would be
        // 1215752191, which also counts as true, so for Fullscreen it is the log line checked
        // below that tells a refusal from a wrapped number.
        WriteFile(std::string("[Audio]\nSoundVol=") + c.text + "\nMusicVol=inf\n[Graphics]\nFullscreen=99999999999\n");
        LogCapture capture;
        CSettings s;
        s.Init();
        EXPECT_EQ(s.SoundVol, c.expected) << c.text;
        EXPECT_EQ(s.MusicVol, 0) << "inf has no digits, so 0 as the profile functions give";
        EXPECT_TRUE(s.Fullscreen) << "refused, the default";
        EXPECT_EQ(capture.Count("[Audio] SoundVol="), c.logged ? 1u : 0u) << c.text;
        EXPECT_EQ(capture.Count("[Graphics] Fullscreen="), 1u);
    }
}

TEST_F(Settings, WithoutAPerUserFolderTheFileLiesInTheProgramFolder)
{
    // A file where the per-user folder should be: it cannot be created.
    env.userDir.Write("Quillmoor6", "in the way");
    // Init picks the folder, and Save then uses that same path, so reading and writing stay with
    // one file.
    settings.Init();
    EXPECT_EQ(settings.Path(), env.programDir.File("Settings.dat"));
    settings.Save();
    EXPECT_TRUE(env.programDir.Exists("Settings.dat"));
}

TEST_F(Settings, InputEvents)
{
    struct Case {
        const char* what;
        bool fullscreenBefore;
        bool canWindow;
        engineInputEvent event;
        // What OnInputEvent returns: whether the event was used up. It can be true with no change
        // of mode.
        bool taken;
        bool fullscreenAfter;
        // One flag for both effects, because a change of mode is written to disk at once but
        // reaches the device later.
        bool savedAndPending;
    };
    const int alt = ENGINE_INP_ALT;
    // Alt+Enter flips the mode, except that full screen stays when no window is allowed; the way
    // from a window to full screen remains open. A repeat from a held key is taken but ignored, or
    // the mode would flip back and forth. A double click on the caption asks for full screen
    // whatever the mode was, so it saves even when nothing differs. Key releases and mouse buttons
    // pass through despite the Alt flag.
    const Case cases[] = {
        { "Alt+Enter in full screen", true, true, Key(INPUT_KEYDOWN, VK_RETURN, alt), true, false, true },
        { "Alt+Enter in a window", false, true, Key(INPUT_KEYDOWN, VK_RETURN, alt), true, true, true },
        { "Alt+Enter with Shift held", true, true, Key(INPUT_KEYDOWN, VK_RETURN, alt | ENGINE_INP_SHIFT), true, false, true },
        { "Alt+Enter when no window is allowed", true, false, Key(INPUT_KEYDOWN, VK_RETURN, alt), true, true, false },
        { "Alt+Enter in a window when no window is allowed", false, false, Key(INPUT_KEYDOWN, VK_RETURN, alt), true, true, true },
        { "auto-repeated Alt+Enter", false, true, Key(INPUT_KEYDOWN, VK_RETURN, alt | ENGINE_INP_REPEAT), true, false, false },
        { "caption double click in full screen", true, true, Key(INPUT_CAPTIONDBLCLK, 0, 0), true, true, true },
        { "caption double click in a window", false, true, Key(INPUT_CAPTIONDBLCLK, 0, 0), true, true, true },
        { "Enter alone", true, true, Key(INPUT_KEYDOWN, VK_RETURN, 0), false, true, false },
        { "Alt alone", true, true, Key(INPUT_KEYDOWN, VK_MENU, alt), false, true, false },
        { "Alt+Enter released", true, true, Key(INPUT_KEYUP, VK_RETURN, alt), false, true, false },
        { "a click", true, true, Key(INPUT_MBUTTONDOWN, 1, alt), false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so any text found afterwards was saved by the event. This also
        // relies on Init not writing the defaults back.
        env.userDir.Write("Quillmoor6/Settings.dat", "");
        CSettings s;
        s.Init();
        // Set directly and not through SetVideoMode, which would already leave a pending change
        // before the event arrives.
        s.Fullscreen = c.fullscreenBefore;
        CanWorkInWindowedMode = c.canWindow;
        EXPECT_EQ(s.OnInputEvent(&c.event), c.taken);
        EXPECT_EQ(s.Fullscreen, c.fullscreenAfter);
        EXPECT_EQ(s.IsPending(), c.savedAndPending);
        const std::string text = FileText();
        EXPECT_EQ(!text.empty(), c.savedAndPending) << text;
        if (c.savedAndPending) {
            EXPECT_EQ(s.ReadInt("Graphics", "Fullscreen", -1), c.fullscreenAfter ? 1 : 0);
        }
    }
    // A null event is reported as not taken, even on settings that never ran Init.
    EXPECT_FALSE(settings.OnInputEvent(nullptr));
}

TEST_F(Settings, ApplyingTellsFontsWidgetsAndCursorInOrder)
{
    g_calls.clear();
    g_settingsHooks.rescaleFonts = [] { g_calls.push_back("fonts"); };
    g_settingsHooks.screenResized = [] { g_calls.push_back("widgets"); };
    g_settingsHooks.updateCursorScale = [] { g_calls.push_back("cursor"); };
    g_settingsHooks.applySoundVolumes = [] { g_calls.push_back("volumes"); };
    g_settingsHooks.updateSystemCursor = [] { g_calls.push_back("system cursor"); };
    // The hooks are in place before Init, so the empty list checked below also shows that Init
    // itself calls none of them.
    settings.Init();

    settings.ApplyPendingVideoMode(); // nothing pending
    EXPECT_TRUE(g_calls.empty());

    // The arguments are width, height, full screen and widescreen. The request alone calls no
    // hook; the three calls checked below come from applying it.
    settings.SetVideoMode(1366, 768, false, false);
    EXPECT_TRUE(settings.IsPending());
    settings.ApplyPendingVideoMode();
    EXPECT_FALSE(settings.IsPending());
    EXPECT_TRUE(g_engine->System_GetStateBool(ENGINE_WINDOWED));
    EXPECT_FALSE(IsFullscreen());
    // The volume and system cursor hooks must stay out of a video change, and the comparison of
    // the whole list checks that along with the order.
    EXPECT_EQ(g_calls, (std::vector<std::string> { "fonts", "widgets", "cursor" }));

    g_calls.clear();
    // The effects volume comes first here, then the music. Both setters take effect at once, with
    // no pending step.
    settings.SetVolumes(10, 20);
    settings.SetCustomCursor(false);
    EXPECT_EQ(settings.SoundVol, 10);
    EXPECT_EQ(settings.MusicVol, 20);
    EXPECT_FALSE(settings.CustomCursor);
    EXPECT_EQ(g_calls, (std::vector<std::string> { "volumes", "system cursor" }));
    // Neither saves: the options dialog does.
    EXPECT_FALSE(env.userDir.Exists("Quillmoor6/Settings.dat"));
}

TEST_F(Settings, TheEngineHooksReachTheSettings)
{
    // The free functions work through g_settings, which is still null: the query answers false and
    // the others do nothing. After Init the same query answers true, so false here does not come
    // from the defaults.
    EXPECT_FALSE(Settings_Fullscreen());
    Settings_SetVideoMode(1366, 768, false, true); // no settings: nothing
    Settings_Save();
    settings.Init();
    g_settings = &settings;
    EXPECT_TRUE(Settings_Fullscreen());
    // The query follows the requested value at once, before anything is applied, and the save
    // below writes that value too.
    Settings_SetVideoMode(1366, 768, false, true);
    EXPECT_TRUE(settings.IsPending());
    EXPECT_FALSE(Settings_Fullscreen());
    Settings_Save();
    EXPECT_EQ(settings.ReadInt("Graphics", "Fullscreen", -1), 0);
}

TEST_F(Settings, SeveralRequestsBeforeApplyingMakeOneResetWithTheLastValues)
{
    WriteFile("[Graphics]\nFullscreen=0\n");
    settings.Init();
    ASSERT_TRUE(g_engine->System_Initiate());
    RecordingDevice* dev = Recording_Device();
    ASSERT_NE(dev, nullptr);
    ASSERT_TRUE(dev->params.windowed);
    // Later checks compare against these counts, so resets made while the engine started do not
    // matter.
    const int attempts = dev->resetAttempts;
    const int discards = dev->discards;

    // The three requests go to full screen, to a window and back to full screen. Alt+Enter flips
    // the value requested just before, not the mode the device is in, which is still a window.
    settings.SetVideoMode(1366, 768, true, true);
    engineInputEvent altEnter = Key(INPUT_KEYDOWN, VK_RETURN, ENGINE_INP_ALT);
    EXPECT_TRUE(settings.OnInputEvent(&altEnter)); // back to a window
    settings.SetVideoMode(1366, 768, true, false); // last: full screen without fitting
    EXPECT_EQ(dev->resetAttempts, attempts);        // nothing before the end of the frame

    settings.ApplyPendingVideoMode();
    EXPECT_EQ(dev->resetAttempts - attempts, 1);
    EXPECT_EQ(dev->discards - discards, 1);
    EXPECT_FALSE(dev->params.windowed);
    EXPECT_EQ(dev->params.backBufferWidth, 1366);
    EXPECT_EQ(dev->params.backBufferHeight, 768);
    EXPECT_FALSE(g_engine->System_GetStateBool(ENGINE_WINDOWED));
    EXPECT_TRUE(env.Dialogs().boxes.empty());
    // The pending mark was cleared by the first call, so a second one must not touch the device.
    settings.ApplyPendingVideoMode();
    EXPECT_EQ(dev->resetAttempts - attempts, 1);

    // A window asked for where none is allowed stays full screen.
    CanWorkInWindowedMode = false;
    // The request is turned into full screen, yet it still counts as a change and costs the second
    // reset.
    settings.SetVideoMode(1366, 768, false, true);
    settings.ApplyPendingVideoMode();
    EXPECT_TRUE(settings.Fullscreen);
    EXPECT_FALSE(dev->params.windowed);
    EXPECT_EQ(dev->resetAttempts - attempts, 2);
}

TEST_F(Settings, AFailingResetInFullScreenFallsBackToAWindowAndSavesIt)
{
    settings.Init();
    ASSERT_TRUE(g_engine->System_Initiate());
    RecordingDevice* dev = Recording_Device();
    ASSERT_NE(dev, nullptr);
    ASSERT_FALSE(dev->params.windowed);
    // Stores Fullscreen=1 first, so the 0 read at the end can only have been written by the
    // fallback.
    settings.Save();
    ASSERT_EQ(settings.ReadInt("Graphics", "Fullscreen", -1), 1);

    // Without any full-screen mode the reset in full screen fails.
    env.Windows().modes.clear();
    // This asks for the mode already in use. It must still reach the device, or there would be no
    // reset to fail.
    settings.SetVideoMode(1366, 768, true, true);
    settings.ApplyPendingVideoMode();
    EXPECT_FALSE(settings.Fullscreen);
    EXPECT_TRUE(g_engine->System_GetStateBool(ENGINE_WINDOWED));
    EXPECT_TRUE(dev->params.windowed);
    ASSERT_EQ(env.Dialogs().boxes.size(), 1u);
    EXPECT_EQ(env.Dialogs().boxes[0].caption, "Problem launching");
    EXPECT_EQ(settings.ReadInt("Graphics", "Fullscreen", -1), 0);
    // Reads the file anew: the next start of the game begins in a window and does not run into the
    // same failure.
    CSettings next;
    next.Init();
    EXPECT_FALSE(next.Fullscreen);
}

// The display comes back but will not take the full-screen mode again (SDL
// cannot set it, or the back buffer is larger than the device can make):
// the frames that follow, as the game runs them, end in a window.
TEST_F(Settings, ADeviceThatRefusesEveryFullScreenResetEndsInAWindow)
{
    settings.Init();
    g_settings = &settings;
    // The hook and g_settings together let the engine ask the settings for another mode while it
    // tries to bring the device back.
    g_engineHooks.setVideoMode = Settings_SetVideoMode;
    ASSERT_TRUE(g_engine->System_Initiate());
    RecordingDevice* dev = Recording_Device();
    ASSERT_NE(dev, nullptr);
    ASSERT_FALSE(dev->params.windowed);
    settings.Save();
    // Windowed parameters are still accepted, so falling back can succeed.
    dev->Script().refuseReset = [](const GfxPresentParams& p) { return !p.windowed; };
    dev->LoseDevice();
    dev->ReturnDevice();

    // The longest frame by the platform's clock, which shows whether waiting for the device piles
    // up within one frame.
    uint32_t longest = 0;
    int drawn = 0;
    for (int frame = 0; frame < 5; ++frame) {
        const uint32_t start = env.Clock().now;
        // The end of the frame callback, then the render callback.
        settings.ApplyPendingVideoMode();
        // A false result means the device is not ready. The frame is then skipped, and EndScene
        // must not be called for it.
        if (g_engine->Gfx_BeginScene(0)) {
            g_engine->Gfx_Clear(0);
            g_engine->Gfx_EndScene();
            ++drawn;
        }
        longest = std::max(longest, env.Clock().now - start);
    }
    // Put back ahead of the checks, because a failing ASSERT leaves the function at once.
    g_engineHooks = EngineHooks();
    EXPECT_GE(drawn, 3) << "the game draws again in a window within a few frames";
    EXPECT_TRUE(dev->params.windowed);
    EXPECT_FALSE(settings.Fullscreen);
    EXPECT_TRUE(g_engine->System_GetStateBool(ENGINE_WINDOWED));
    EXPECT_EQ(settings.ReadInt("Graphics", "Fullscreen", -1), 0);
    ASSERT_EQ(env.Dialogs().boxes.size(), 1u) << "the player is told once";
    EXPECT_EQ(env.Dialogs().boxes[0].caption, "Problem launching");
    EXPECT_LE(longest, 1700u) << "no frame waits longer than one bounded restore";
}

// Every time "Settings.dat" is replaced, a new file is renamed onto its
// name; a save that rewrote the file key by key would do that seven times,
// and a crash in between would leave a mix of old and new values.
TEST_F(Settings, ASaveReplacesTheFileOnce)
{
    // This first save creates the folder, which must exist before it can be watched, and keeps its
    // own rename out of the count.
    settings.Init();
    settings.Save();
    const std::string folder = env.userDir.File("Quillmoor6");
    // Without IN_NONBLOCK the read below would wait forever once the queue is empty; with it, read
    // returns -1 and the loop ends.
    int fd = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_GE(inotify_add_watch(fd, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    // One key from each section is changed, so a save that worked by section or by key would show
    // as more than one replacement.
    settings.SoundVol = 12;
    settings.Fullscreen = false;
    settings.Save();
    int replaced = 0;
    // The buffer is read through inotify_event pointers and so needs that type's alignment.
    alignas(inotify_event) char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof(buf));
        if (n <= 0)
            break;
        for (char* p = buf; p < buf + n;) {
            auto* ev = reinterpret_cast<inotify_event*>(p);
            // A rename reports the new name under IN_MOVED_TO, so the temporary name does not
            // count. The test of len comes first because an event may carry no name.
            if ((ev->mask & IN_MOVED_TO) && ev->len && std::string(ev->name) == "Settings.dat")
                ++replaced;
            // Records vary in size: the name follows the header, and len includes its padding.
            // Stepping by the header alone would land inside the name.
            p += sizeof(inotify_event) + ev->len;
        }
    }
    close(fd);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(settings.ReadInt("Audio", "SoundVol", -1), 12);
    EXPECT_EQ(settings.ReadInt("Graphics", "Fullscreen", -1), 0);
}

// On a desktop too small for a window there is nothing to fall back to: the
// refused resets are tried again frame by frame, and nothing is shown or
// saved over and over.
TEST_F(Settings, WhereNoWindowIsAllowedARefusedResetShowsNoNoticeAgainAndAgain)
{
    settings.Init();
    g_settings = &settings;
    g_engineHooks.setVideoMode = Settings_SetVideoMode;
    ASSERT_TRUE(g_engine->System_Initiate());
    RecordingDevice* dev = Recording_Device();
    ASSERT_NE(dev, nullptr);
    // Set after the engine has started in full screen, so from here on a fallback to a window is
    // ruled out.
    CanWorkInWindowedMode = false;
    dev->Script().refuseReset = [](const GfxPresentParams& p) { return !p.windowed; };
    dev->LoseDevice();
    dev->ReturnDevice();
    uint32_t longest = 0;
    for (int frame = 0; frame < 5; ++frame) {
        const uint32_t start = env.Clock().now;
        settings.ApplyPendingVideoMode();
        if (g_engine->Gfx_BeginScene(0))
            g_engine->Gfx_EndScene();
        longest = std::max(longest, env.Clock().now - start);
    }
    g_engineHooks = EngineHooks();
    EXPECT_TRUE(env.Dialogs().boxes.empty());
    EXPECT_TRUE(settings.Fullscreen);
    // Much tighter than the limit of the test with a window: these retries go on frame after
    // frame, so a long wait in each would freeze the game.
    EXPECT_LE(longest, 200u);
    // The display takes the mode again: the game draws again.
    dev->Script().refuseReset = nullptr;
    // The engine hooks are already reset here, so the return to drawing has to work without the
    // engine calling the settings.
    settings.ApplyPendingVideoMode();
    ASSERT_TRUE(g_engine->Gfx_BeginScene(0));
    g_engine->Gfx_EndScene();
}
