/*
 * Runs the engine against a simulated clock and window system, so that timing, focus and closing
 * can be tested without real waiting. A test installs callbacks, calls System_Start and is blocked
 * in it until a callback or a posted quit ends the loop; the checks follow. The callbacks reach
 * the running test through file-level variables, which the fixture resets. Further tests create
 * the engine without running the loop, to check its reference count, its states and its random
 * generator, including use from two threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "platform/keys.h"
#include "support/test_support.h"

namespace {

// The frame and render callbacks of the running test.
std::function<bool()> g_onFrame;
// Counts calls of the render callback. It is reset per test, and by hand where one test runs the
// loop twice.
int g_renders = 0;

// A plain function that can be handed to the engine, while the lambda behind it can capture a
// test's locals. With no lambda set it returns true, which ends the loop instead of letting it run
// forever.
bool TestFrame()
{
    return g_onFrame ? g_onFrame() : true;
}

bool TestRender()
{
    ++g_renders;
    return false;
}

class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_onFrame = nullptr;
        g_renders = 0;
    }
    // The lambda usually captures locals of the test body by reference, and those are gone by now,
    // so it must not outlive the test.
    void TearDown() override { g_onFrame = nullptr; }

    HeadlessEnv env;
};

// One row of the frame time table: the clock and rate to set up, and the delta that the first
// frame must see.
struct DtCase {
    const char* name;
    uint32_t start;     // the clock when the system starts
    uint32_t stepMs;    // clock step per round of the loop
    int fps;            // ENGINE_FPS
    float expected;     // the first frame's delta
};

// googletest finds this overload by argument lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const DtCase& c, std::ostream* os)
{
    *os << c.name;
}

class DtRulesTest : public FrameLoopTest, public ::testing::WithParamInterface<DtCase> {};

TEST_P(DtRulesTest, FirstFrameDelta)
{
    const DtCase& c = GetParam();
    // The clock is set before the engine starts, so that its first reading is the start value of
    // the case.
    env.Clock().now = c.start;
    Engine* e = env.StartEngine();
    ASSERT_NE(e, nullptr);
    // 1000 / 30 cut to whole milliseconds is 33, hence the 0.033 expected wherever the rate is 30.
    e->System_SetStateInt(ENGINE_FPS, c.fps);
    env.Windows().frameStepMs = c.stepMs;

    std::vector<float> deltas;
    // Returning true at once stops the loop after one frame, so the list holds exactly the first
    // delta.
    g_onFrame = [&] {
        deltas.push_back(e->Timer_GetDelta());
        return true;
    };
    e->System_SetStateFunc(ENGINE_FRAMEFUNC, TestFrame);
    ASSERT_TRUE(e->System_Start());
    ASSERT_EQ(deltas.size(), 1u);
    EXPECT_FLOAT_EQ(deltas[0], c.expected) << c.name;
    // After a single frame the running time is the sum of one delta, so both must agree, even when
    // a stall was replaced.
    EXPECT_FLOAT_EQ(e->Timer_GetTime(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DtRulesTest,
    ::testing::Values(
        DtCase { "200 ms is taken as it is", 1000, 200, 0, 0.2f },
        DtCase { "201 ms is a stall", 1000, 201, 0, 0.01f },
        DtCase { "a stall with a fixed step takes the step", 1000, 250, 30, 0.033f },
        DtCase { "16 ms steps wait for the fixed 33 ms", 1000, 16, 30, 0.033f },
        DtCase { "the clock wraps from 0xFFFFFFF0 to 0x10", 0xFFFFFFF0u, 32, 0, 0.032f }),
    NamedCase());

TEST_F(FrameLoopTest, FixedStepWaitsWithSleeps)
{
    Engine* e = env.StartEngine();
    ASSERT_NE(e, nullptr);
    e->System_SetStateInt(ENGINE_FPS, 30);
    env.Windows().frameStepMs = 1;
    int frames = 0;
    g_onFrame = [&] { return ++frames == 3; };
    e->System_SetStateFunc(ENGINE_FRAMEFUNC, TestFrame);
    e->System_Start();
    EXPECT_EQ(frames, 3);
    // Each frame waited until 33 ms had passed.
    EXPECT_GE(env.Clock().now, 3u * 33u);
    // A loop that only polled the clock would also reach the time; this tells sleeping from
    // spinning.
    EXPECT_GT(env.Clock().slept, 0u);
}

TEST_F(FrameLoopTest, TrueFromTheFrameFunctionEndsTheLoopBeforeRendering)
{
    Engine* e = env.StartEngine();
    ASSERT_NE(e, nullptr);
    g_onFrame = [] { return true; };
    e->System_SetStateFunc(ENGINE_FRAMEFUNC, TestFrame);
    e->System_SetStateFunc(ENGINE_RENDERFUNC, TestRender);
    EXPECT_TRUE(e->System_Start());
    // The frame function's result is looked at before the render function is called, so the frame
    // that ends the loop is never drawn.
    EXPECT_EQ(g_renders, 0);
}

TEST_F(FrameLoopTest, StartNeedsInitiateAndAFrameFunction)
{
    // CreateEngine leaves out System_Initiate. The frame function is set first, so that the
    // missing initiation is the only thing Start can complain about.
    Engine* e = env.CreateEngine();
    ASSERT_NE(e, nullptr);
    e->System_SetStateFunc(ENGINE_FRAMEFUNC, TestFrame);
    EXPECT_FALSE(e->System_Start());
    EXPECT_STREQ(e->System_GetErrorMessage(), "System_Start: System_Initiate wasn't called");

    ASSERT_TRUE(e->System_Initiate());
    e->System_SetStateFunc(ENGINE_FRAMEFUNC, nullptr);
    EXPECT_FALSE(e->System_Start());
    EXPECT_STREQ(e->System_GetErrorMessage(), "System_Start: No frame function defined");
}

TEST_F(FrameLoopTest, CloseBoxEndsTheLoopUnlessTheExitFunctionRefuses)
{
    Engine* e = env.StartEngine();
    ASSERT_NE(e, nullptr);
    int frames = 0;
    g_onFrame = [&] {
        ++frames;
        if (frames == 1)
            env.Windows().Close();
        // The limit of 10 is a guard: if the close were ignored, the run would end with 11 frames
        // and fail instead of hanging.
        return frames > 10;
    };
    e->System_SetStateFunc(ENGINE_FRAMEFUNC, TestFrame);
    e->System_Start();
    EXPECT_EQ(frames, 1);

    // Refused: Alt+F4 and the close box leave the window open.
    static bool refuse;
    refuse = true;
    e->System_SetStateFunc(ENGINE_EXITFUNC, [] { return !refuse; });
    frames = 0;
    g_onFrame = [&] {
        ++frames;
        if (frames == 1) {
            env.Windows().Close();
            env.Windows().KeyDown(VK_MENU);
            env.Windows().KeyDown(VK_F4);
        }
        return frames == 5;
    };
    // The same engine can start its loop again after an earlier run has ended. Both ways of
    // closing are refused in frame 1, so only the count of 5 ends this run.
    e->System_Start();
    EXPECT_EQ(frames, 5);

    // Allowed: Alt+F4 closes.
    refuse = false;
    frames = 0;
    g_onFrame = [&] {
        ++frames;
        if (frames == 1) {
            env.Windows().KeyDown(VK_MENU);
            env.Windows().KeyDown(VK_F4);
        }
        return frames > 10;
    };
    e->System_Start();
    EXPECT_EQ(frames, 1);
}

TEST_F(FrameLoopTest, ShutdownTwiceIsSafe)
{
    Engine* e = env.StartEngine();
    ASSERT_NE(e, nullptr);
    e->System_Shutdown();
    e->System_Shutdown();
    // The window handle reads as null after shutdown, and the second call must leave it so.
    EXPECT_EQ(e->System_GetStateHwnd(ENGINE_HWND), nullptr);
}

// --- focus -----------------------------------------------------------------

int g_focusLost = 0;
// Both focus counters are globals because the focus callbacks below are captureless lambdas.
int g_focusGained = 0;

// Adds focus counters and a scripted run, in which each round of the loop is numbered and each
// frame records the round it ran in.
class FocusTest : public FrameLoopTest {
protected:
    void SetUp() override
    {
        FrameLoopTest::SetUp();
        g_focusLost = g_focusGained = 0;
        e = env.StartEngine();
        ASSERT_NE(e, nullptr);
        e->System_SetStateFunc(ENGINE_FOCUSLOSTFUNC, [] {
            ++g_focusLost;
            return false;
        });
        e->System_SetStateFunc(ENGINE_FOCUSGAINFUNC, [] {
            ++g_focusGained;
            return false;
        });
        e->System_SetStateFunc(ENGINE_FRAMEFUNC, TestFrame);
    }

    // Runs the loop; script runs once per round of the loop with the
    // round's number (the clock moves 16 ms a round) and may end the run
    // by returning true. Each frame's events are kept in frames.
    void Run(const std::function<bool(int)>& script)
    {
        int round = 0;
        bool stop = false;
        // The hook runs once a round even while frames are suspended, so a script can bring the
        // focus back. Once stop is set, the script is not called again and the round number stays
        // put, but the quit is posted anew.
        env.Windows().idleHook = [&] {
            env.Clock().Advance(16);
            if (stop || script(++round)) {
                stop = true;
                env.Windows().PostQuit(0);
            }
        };
        // Draining the queue each frame ties every event to the first frame that could see it. The
        // result is always false, so only the posted quit ends the run.
        g_onFrame = [&] {
            std::vector<engineInputEvent> events;
            engineInputEvent ev;
            while (e->Input_GetEvent(&ev))
                events.push_back(ev);
            frames.push_back({ round, events });
            return false;
        };
        e->System_Start();
    }

    struct Frame {
        int round;
        std::vector<engineInputEvent> events;
    };
    Engine* e = nullptr;
    std::vector<Frame> frames;
};

TEST_F(FocusTest, WhileInactiveTheLoopSleepsAndInputWaitsForTheNextFrame)
{
    HeadlessWindowSystem& w = env.Windows();
    uint64_t sleptWhileAway = 0;
    Run([&](int round) {
        // The focus goes in the same round as the press, before a frame could read it. The press
        // therefore waits in the queue with everything that follows.
        if (round == 2) {
            // A press, then the focus goes, then the release and a held key.
            w.MouseDown(1, 100, 100);
            w.Activate(false);
            w.MouseMove(110, 100);
            w.MouseMove(120, 100);
            w.MouseUp(1, 120, 100);
            w.KeyDown(VK_A);
            w.KeyDown(VK_A, true);
            w.KeyDown(VK_A, true);
            w.KeyUp(VK_A);
        }
        if (round == 3)
            sleptWhileAway = env.Clock().slept;
        if (round == 40) {
            // The first reading was taken in round 3, so this difference covers 37 rounds of
            // sleeping; the check below asks for 36.
            sleptWhileAway = env.Clock().slept - sleptWhileAway;
            w.Activate(true);
        }
        return round == 45;
    });
    EXPECT_EQ(g_focusLost, 1);
    EXPECT_EQ(g_focusGained, 1);
    EXPECT_GE(sleptWhileAway, 36u) << "suspended rounds sleep 1 ms each";
    // Round 2 is left out because the focus is lost in the middle of it, and round 40 because it
    // returns there.
    for (const Frame& f : frames)
        EXPECT_FALSE(f.round >= 3 && f.round < 40) << "a frame ran while inactive, in round " << f.round;

    // The first frame after the focus is back gets what arrived meanwhile,
    // the release of the button among it; the key's repeats and the mouse
    // move overtaken by the next one are gone.
    auto back = std::find_if(frames.begin(), frames.end(), [](const Frame& f) { return f.round >= 40; });
    ASSERT_NE(back, frames.end());
    std::vector<int> types;
    for (const engineInputEvent& ev : back->events)
        types.push_back(ev.type);
    // Eight inputs went in and five come out: the move to 110 gives way to the one to 120, and the
    // two repeated key presses are dropped. The order of the rest is kept.
    EXPECT_EQ(types, (std::vector<int> { INPUT_MBUTTONDOWN, INPUT_MOUSEMOVE, INPUT_MBUTTONUP, INPUT_KEYDOWN, INPUT_KEYUP }));
    ASSERT_EQ(back->events.size(), 5u);
    EXPECT_EQ(back->events[1].x, 120.0f);
    EXPECT_EQ(back->events[2].key, 1);
    EXPECT_EQ(back->events[3].key, VK_A);
    // The key press that survives is the original one, not a repeat.
    EXPECT_EQ(back->events[3].flags & ENGINE_INP_REPEAT, 0);
}

TEST_F(FocusTest, DontSuspendKeepsTheFramesRunning)
{
    e->System_SetStateBool(ENGINE_DONTSUSPEND, true);
    Run([&](int round) {
        if (round == 2)
            env.Windows().Activate(false);
        if (round == 20)
            env.Windows().Activate(false, true); // minimised: still inactive, no second call
        return round == 30;
    });
    // Losing the focus is reported even though the frames go on.
    EXPECT_EQ(g_focusLost, 1);
    EXPECT_EQ(g_focusGained, 0);
    int whileAway = 0;
    for (const Frame& f : frames)
        if (f.round > 2)
            ++whileAway;
    // Rounds 3 to 30 make 28 possible frames; 25 leaves some slack at the ends.
    EXPECT_GE(whileAway, 25);
}

// Presentation tied to vertical sync, on a device that does not wait for
// it: the loop holds the frames to the display's 60 Hz itself.
TEST_F(FrameLoopTest, VsyncWithoutADeviceThatWaitsIsPacedToTheRefreshRate)
{
    Engine* e = env.StartEngine();
    ASSERT_NE(e, nullptr);
    e->System_SetStateInt(ENGINE_FPS, ENGINE_FPS_VSYNC);
    env.Windows().frameStepMs = 1; // the device presents at once
    int frames = 0;
    const uint32_t start = env.Clock().now;
    // The run lasts 1000 simulated milliseconds. With rounds of 1 ms, an unpaced loop would draw
    // about 1000 frames instead of about 60.
    g_onFrame = [&] { return env.Clock().now - start >= 1000; };
    e->System_SetStateFunc(ENGINE_FRAMEFUNC, [] { return TestFrame(); });
    e->System_SetStateFunc(ENGINE_RENDERFUNC, [] {
        ++g_renders;
        return false;
    });
    e->System_Start();
    // Rendered frames are counted, since the frame that ends the loop is not drawn.
    frames = g_renders;
    EXPECT_GE(frames, 55);
    EXPECT_LE(frames, 64) << "about one frame per refresh at 60 Hz";
    EXPECT_GT(env.Clock().slept, 300u) << "the waiting is done asleep";

    // A frame rate of its own is left alone.
    g_renders = 0;
    e->System_SetStateInt(ENGINE_FPS, 0);
    const uint32_t again = env.Clock().now;
    g_onFrame = [&] { return env.Clock().now - again >= 100; };
    e->System_Start();
    // About 100 rounds fit into 100 ms. Pacing left over from the first run would allow only about
    // 6.
    EXPECT_GT(g_renders, 90);
}

TEST(EngineCreate, OneObjectWithAReferenceCount)
{
    HeadlessEnv env;
    Engine* a = engineCreate(ENGINE_VERSION);
    Engine* b = engineCreate(ENGINE_VERSION);
    ASSERT_NE(a, nullptr);
    // Both calls return the same object and each takes a reference, so each needs its own Release.
    EXPECT_EQ(a, b);
    EXPECT_EQ(engineCreate(0x181), nullptr);
    // The count goes from 2 to 1 here, to 2 with the next creation, and down to 0 with the last
    // two releases.
    a->Release();
    // Still alive after the first release: the second creation holds it.
    Engine* c = engineCreate(ENGINE_VERSION);
    EXPECT_EQ(c, a);
    c->Release();
    b->Release();
}

TEST(EngineStates, DefaultsAndSetOnlyStates)
{
    HeadlessEnv env;
    Engine* e = engineCreate(ENGINE_VERSION);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->System_GetStateInt(ENGINE_SCREENWIDTH), 800);
    EXPECT_EQ(e->System_GetStateInt(ENGINE_SCREENHEIGHT), 600);
    EXPECT_EQ(e->System_GetStateInt(ENGINE_SCREENBPP), 32);
    EXPECT_EQ(e->System_GetStateInt(ENGINE_SAMPLERATE), 44100);
    EXPECT_EQ(e->System_GetStateInt(ENGINE_POWERSTATUS), -2);
    EXPECT_TRUE(e->System_GetStateBool(ENGINE_TEXTUREFILTER));
    EXPECT_TRUE(e->System_GetStateBool(ENGINE_HIDEMOUSE));
    EXPECT_STREQ(e->System_GetStateString(ENGINE_TITLE), "Engine");
    EXPECT_EQ(e->System_GetStateString(ENGINE_INIFILE), nullptr);

    // Some states can be set but do not read back: this one stays false, and the restore function
    // below reads as null.
    e->System_SetStateBool(ENGINE_WIDESCREEN, true);
    EXPECT_FALSE(e->System_GetStateBool(ENGINE_WIDESCREEN));
    e->System_SetStateFunc(ENGINE_GFXRESTOREFUNC, [] { return true; });
    EXPECT_EQ(e->System_GetStateFunc(ENGINE_GFXRESTOREFUNC), nullptr);
    EXPECT_EQ(e->System_GetStateInt(999), 0);

    // An integer icon id is kept but never read back as text.
    e->System_SetStateString(ENGINE_ICON, reinterpret_cast<const char*>(uintptr_t(101)));
    EXPECT_EQ(e->System_GetStateString(ENGINE_ICON), nullptr);

    e->System_SetStateInt(ENGINE_FPS, 30);
    EXPECT_EQ(e->System_GetStateInt(ENGINE_FPS), 30);

    e->System_SetStateString(ENGINE_LOGFILE, "Quillmoor6.log");
    std::string log = e->System_GetStateString(ENGINE_LOGFILE);
    // The file name has 14 characters, so 15 include the separator, which shows that a directory
    // was put in front.
    EXPECT_EQ(log.substr(log.size() - 15), "\\Quillmoor6.log");

    // The title handed back from its own getter, whole or in part; a long
    // one is cut at 255 characters.
    e->System_SetStateString(ENGINE_TITLE, "Quillmoor 6");
    e->System_SetStateString(ENGINE_TITLE, e->System_GetStateString(ENGINE_TITLE));
    EXPECT_STREQ(e->System_GetStateString(ENGINE_TITLE), "Quillmoor 6");
    // The source may lie inside the buffer being written, so the copy has to cope with overlap.
    // Skipping six characters leaves "oor 6".
    e->System_SetStateString(ENGINE_TITLE, e->System_GetStateString(ENGINE_TITLE) + 6);
    EXPECT_STREQ(e->System_GetStateString(ENGINE_TITLE), "oor 6");
    e->System_SetStateString(ENGINE_TITLE, std::string(300, 't').c_str());
    EXPECT_EQ(std::string(e->System_GetStateString(ENGINE_TITLE)), std::string(255, 't'));
    e->System_SetStateString(ENGINE_TITLE, nullptr);
    EXPECT_STREQ(e->System_GetStateString(ENGINE_TITLE), "");
    e->Release();
}

TEST(EngineRandom, SeededSequenceWorkedOutByHand)
{
    HeadlessEnv env;
    Engine* e = engineCreate(ENGINE_VERSION);
    ASSERT_NE(e, nullptr);

    // s1 = 7 * 214013 + 2531011 = 4029102; s1 ^ (s1 >> 15) = 4029140.
    e->Random_Seed(7);
    // 4029140 % 100 is 40. The next mixed value, 3289378469, is above INT32_MAX, so the modulo
    // must be unsigned to give 69.
    EXPECT_EQ(e->Random_Int(0, 99), 40);
    EXPECT_EQ(e->Random_Int(0, 99), 69);
    EXPECT_EQ(e->Random_Int(0, 99), 11);

    e->Random_Seed(7);
    EXPECT_EQ(e->Random_Int(5, 1), 1); // swapped to (1, 5): 1 + 4029140 % 5
    e->Random_Seed(7);
    EXPECT_EQ(e->Random_Int(1, 5), 1);

    // Equal bounds still advance the state.
    e->Random_Seed(7);
    EXPECT_EQ(e->Random_Int(3, 3), 3);
    // 69 is the second number of the sequence above, so the draw between equal bounds used up the
    // first.
    EXPECT_EQ(e->Random_Int(0, 99), 69);

    // The whole range adds the value without a modulo.
    e->Random_Seed(7);
    // The size of this range is 2^32, which wraps to 0 in 32 bits and would make the modulo divide
    // by zero.
    EXPECT_EQ(e->Random_Int(INT32_MIN, INT32_MAX), INT32_MIN + 4029140);

    // (s1 >> 16) = 61; 10 + 61 * 1.5259022e-5 * 10.
    e->Random_Seed(7);
    // The result is about 10.0093; swapped bounds give the same, as the lower one is used as the
    // base.
    EXPECT_FLOAT_EQ(e->Random_Float(10, 20), 10.0f + 61 * 1.5259022e-5f * 10.0f);
    e->Random_Seed(7);
    EXPECT_FLOAT_EQ(e->Random_Float(20, 10), 10.0f + 61 * 1.5259022e-5f * 10.0f);
    e->Release();
}

TEST(EngineRandom, TwoThreadsEndInTheSequentialState)
{
    HeadlessEnv env;
    Engine* e = engineCreate(ENGINE_VERSION);
    ASSERT_NE(e, nullptr);
    const int n = 20000;

    e->Random_Seed(12345);
    for (int i = 0; i < 2 * n; ++i)
        e->Random_Int(0, 10);
    // This draw follows 40000 others. Its wide range makes a state that is off by even one step
    // very likely to show.
    const int expected = e->Random_Int(0, 1 << 30);

    e->Random_Seed(12345);
    // Integer and float draws advance the state by the same step, so how the threads interleave
    // does not matter. A lost update would leave the final state behind.
    std::thread t([&] {
        for (int i = 0; i < n; ++i)
            e->Random_Float(0, 1);
    });
    for (int i = 0; i < n; ++i)
        e->Random_Int(0, 10);
    t.join();
    EXPECT_EQ(e->Random_Int(0, 1 << 30), expected);
    e->Release();
}

TEST(EngineRandom, AHoldKeepsAnotherThreadsDrawsOutOfASeededRun)
{
    HeadlessEnv env;
    Engine* e = engineCreate(ENGINE_VERSION);
    ASSERT_NE(e, nullptr);
    const int n = 5000;
    std::vector<int> expected;
    e->Random_Seed(4242);
    // The reference run has no other thread, so it shows what the seeded sequence is when
    // undisturbed.
    for (int i = 0; i < n; ++i)
        expected.push_back(e->Random_Int(0, 1000));

    std::atomic<bool> started { false }, drew { false };
    std::vector<int> got;
    std::thread t;
    {
        EngineRandomHold hold;
        // A lock that one thread cannot take twice would hang here.
        EngineRandomHold nested; // holds nest on one thread
        e->Random_Seed(4242);
        t = std::thread([&] {
            started = true;
            e->Random_Int(0, 1000);
            drew = true;
        });
        // Waits until the other thread is really running, so that its draw competes with the loop
        // below.
        while (!started)
            std::this_thread::yield();
        for (int i = 0; i < n; ++i) {
            got.push_back(e->Random_Int(0, 1000));
            // Ten short pauses give the other thread time to draw if the hold fails to keep it
            // out.
            if (i % 500 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(drew) << "the other thread drew inside the hold";
    }
    // The join comes after the hold's scope: inside it, this thread would wait for one that is
    // itself waiting for the hold.
    t.join();
    EXPECT_TRUE(drew);
    EXPECT_EQ(got, expected);
    e->Release();
}

} // namespace
