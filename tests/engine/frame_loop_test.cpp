#include <gtest/gtest.h>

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
int g_renders = 0;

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
    void TearDown() override { g_onFrame = nullptr; }

    HeadlessEnv env;
};

struct DtCase {
    const char* name;
    uint32_t start;     // the clock when the system starts
    uint32_t stepMs;    // clock step per round of the loop
    int fps;            // ENGINE_FPS
    float expected;     // the first frame's delta
};

void PrintTo(const DtCase& c, std::ostream* os)
{
    *os << c.name;
}

class DtRulesTest : public FrameLoopTest, public ::testing::WithParamInterface<DtCase> {};

TEST_P(DtRulesTest, FirstFrameDelta)
{
    const DtCase& c = GetParam();
    env.Clock().now = c.start;
    Engine* e = env.StartEngine();
    ASSERT_NE(e, nullptr);
    e->System_SetStateInt(ENGINE_FPS, c.fps);
    env.Windows().frameStepMs = c.stepMs;

    std::vector<float> deltas;
    g_onFrame = [&] {
        deltas.push_back(e->Timer_GetDelta());
        return true;
    };
    e->System_SetStateFunc(ENGINE_FRAMEFUNC, TestFrame);
    ASSERT_TRUE(e->System_Start());
    ASSERT_EQ(deltas.size(), 1u);
    EXPECT_FLOAT_EQ(deltas[0], c.expected) << c.name;
    EXPECT_FLOAT_EQ(e->Timer_GetTime(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DtRulesTest,
    ::testing::Values(
        DtCase { "200 ms is taken as it is", 1000, 200, 0, 0.2f },
        DtCase { "201 ms is a stall", 1000, 201, 0, 0.01f },
        DtCase { "a stall with a fixed step takes the step", 1000, 250, 30, 0.033f },
        DtCase { "16 ms steps wait for the fixed 33 ms", 1000, 16, 30, 0.033f },
        DtCase { "the clock wraps from 0xFFFFFFF0 to 0x10", 0xFFFFFFF0u, 32, 0, 0.032f }));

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
    EXPECT_EQ(g_renders, 0);
}

TEST_F(FrameLoopTest, StartNeedsInitiateAndAFrameFunction)
{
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
    EXPECT_EQ(e->System_GetStateHwnd(ENGINE_HWND), nullptr);
}

TEST(EngineCreate, OneObjectWithAReferenceCount)
{
    HeadlessEnv env;
    Engine* a = engineCreate(ENGINE_VERSION);
    Engine* b = engineCreate(ENGINE_VERSION);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(engineCreate(0x181), nullptr);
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
    EXPECT_EQ(log.substr(log.size() - 15), "\\Quillmoor6.log");
    e->Release();
}

TEST(EngineRandom, SeededSequenceWorkedOutByHand)
{
    HeadlessEnv env;
    Engine* e = engineCreate(ENGINE_VERSION);
    ASSERT_NE(e, nullptr);

    // s1 = 7 * 214013 + 2531011 = 4029102; s1 ^ (s1 >> 15) = 4029140.
    e->Random_Seed(7);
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
    EXPECT_EQ(e->Random_Int(0, 99), 69);

    // The whole range adds the value without a modulo.
    e->Random_Seed(7);
    EXPECT_EQ(e->Random_Int(INT32_MIN, INT32_MAX), INT32_MIN + 4029140);

    // (s1 >> 16) = 61; 10 + 61 * 1.5259022e-5 * 10.
    e->Random_Seed(7);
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
    const int expected = e->Random_Int(0, 1 << 30);

    e->Random_Seed(12345);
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
    for (int i = 0; i < n; ++i)
        expected.push_back(e->Random_Int(0, 1000));

    std::atomic<bool> started { false }, drew { false };
    std::vector<int> got;
    std::thread t;
    {
        EngineRandomHold hold;
        EngineRandomHold nested; // holds nest on one thread
        e->Random_Seed(4242);
        t = std::thread([&] {
            started = true;
            e->Random_Int(0, 1000);
            drew = true;
        });
        while (!started)
            std::this_thread::yield();
        for (int i = 0; i < n; ++i) {
            got.push_back(e->Random_Int(0, 1000));
            if (i % 500 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(drew) << "the other thread drew inside the hold";
    }
    t.join();
    EXPECT_TRUE(drew);
    EXPECT_EQ(got, expected);
    e->Release();
}

} // namespace
