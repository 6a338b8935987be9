/*
 * Drives the engine's input queue through a headless window and checks the events and the key and
 * mouse state that come out. A test queues messages on env.Windows(), then Frame() runs
 * System_Start for a single frame; inside it the callback in g_inFrame first runs the test's own
 * checks and then drains Input_GetEvent. Answers such as Input_KeyDown have to be asked inside
 * that callback, because they are gone by the next frame. Held buttons, mouse capture and the
 * mouse position carry over from one Frame() to the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/keys.h"
#include "support/test_support.h"

namespace {

// InputFrame is a plain function and can capture nothing, so the current frame's lambda reaches it
// through this global. While it is empty a frame does nothing.
std::function<void()> g_inFrame;

bool InputFrame()
{
    if (g_inFrame)
        g_inFrame();
    return true; // one frame per System_Start
}

std::string Describe(const engineInputEvent& e)
{
    std::ostringstream os;
    os << "{type " << e.type << ", key " << e.key << ", flags " << e.flags << ", chr " << e.chr
              << ", wheel " << e.wheel << ", at " << e.x << "," << e.y << "}";
    return os.str();
}

class InputTest : public ::testing::Test {
protected:
    // A fatal failure in here makes gtest skip the test body, so the tests use engine and win
    // without checking them again.
    void SetUp() override
    {
        engine = env.StartEngine();
        ASSERT_NE(engine, nullptr);
        engine->System_SetStateFunc(ENGINE_FRAMEFUNC, InputFrame);
        win = env.Windows().window;
        ASSERT_NE(win, nullptr);
    }
    // Frame() clears the callback on its normal way out; this also covers a frame left early by an
    // exception.
    void TearDown() override { g_inFrame = nullptr; }

    // Runs one frame on the queued messages; returns every event it saw.
    // check runs inside the frame, before the events are taken.
    std::vector<engineInputEvent> Frame(const std::function<void()>& check = nullptr)
    {
        std::vector<engineInputEvent> events;
        g_inFrame = [&] {
            if (check)
                check();
            engineInputEvent e;
            while (engine->Input_GetEvent(&e))
                events.push_back(e);
        };
        engine->System_Start();
        // The lambda refers to events and check, which die with this call, so it must not stay
        // installed.
        g_inFrame = nullptr;
        return events;
    }

    // The two pointers below are borrowed from env and are never deleted here.
    HeadlessEnv env;
    Engine* engine = nullptr;
    HeadlessWindow* win = nullptr;
};

TEST_F(InputTest, EventsComeFirstInFirstOutAndAnEmptyQueueLeavesTheRecord)
{
    env.Windows().MouseMove(10, 20);
    env.Windows().KeyDown('A');
    env.Windows().KeyUp('A');
    auto events = Frame();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, INPUT_MOUSEMOVE);
    EXPECT_EQ(events[1].type, INPUT_KEYDOWN);
    EXPECT_EQ(events[1].key, 'A');
    EXPECT_EQ(events[1].chr, 'a');
    EXPECT_FLOAT_EQ(events[1].x, 10) << "a key takes the stored mouse position";
    EXPECT_FLOAT_EQ(events[1].y, 20);
    EXPECT_EQ(events[2].type, INPUT_KEYUP);
    EXPECT_EQ(events[2].chr, 'a') << "a release carries the key's character too";

    // With Shift held, the press and the release both give the capital.
    env.Windows().KeyDown(VK_SHIFT);
    env.Windows().KeyPress('A');
    env.Windows().KeyUp(VK_SHIFT);
    events = Frame();
    // Shift down, A down, A up, Shift up: indices 1 and 2 are the letter.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].chr, 'A');
    EXPECT_EQ(events[2].type, INPUT_KEYUP);
    EXPECT_EQ(events[2].chr, 'A');
    EXPECT_EQ(events[2].flags & ENGINE_INP_SHIFT, ENGINE_INP_SHIFT);
    EXPECT_EQ(events[3].flags & ENGINE_INP_SHIFT, 0) << "Shift's own release: Shift is up";

    // A fill pattern no real event has lets the byte compare show any write a failed call makes to
    // the record.
    engineInputEvent untouched;
    std::memset(&untouched, 0x5A, sizeof(untouched));
    engineInputEvent copy = untouched;
    EXPECT_FALSE(engine->Input_GetEvent(&copy));
    EXPECT_EQ(std::memcmp(&copy, &untouched, sizeof(copy)), 0);
    EXPECT_FALSE(engine->Input_GetEvent(nullptr));
}

// One row of the flag table: the keyboard's state while Enter goes down, and the flags its event
// must carry.
struct FlagCase {
    const char* name;
    std::vector<int> held;       // keys held while the message is taken
    bool caps, num, scroll;      // toggles
    bool repeat;
    // The whole flags value, compared for equality, so a stray bit fails as well.
    int expected;
};

// gtest finds this overload by argument lookup and prints the row's name in a failure instead of
// its raw bytes.
void PrintTo(const FlagCase& c, std::ostream* os)
{
    *os << c.name;
}

class InputFlagTest : public InputTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(InputFlagTest, KeyEventFlags)
{
    const FlagCase& c = GetParam();
    // The held keys are set directly rather than through KeyDown, which would queue messages of
    // its own and break the count of one event below.
    for (int k : c.held)
        env.Windows().held[k] = true;
    env.Windows().capsLock = c.caps;
    env.Windows().numLock = c.num;
    env.Windows().scrollLock = c.scroll;
    env.Windows().KeyDown(VK_RETURN, c.repeat);
    auto events = Frame();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, VK_RETURN);
    EXPECT_EQ(events[0].flags, c.expected) << Describe(events[0]);
}

// The literal numbers pin the bit values themselves: the three modifiers together make 7, the
// three toggles 8 + 16 + 32 = 56, and Caps Lock with a repeat 8 + 64 = 72.
INSTANTIATE_TEST_SUITE_P(Table, InputFlagTest,
    ::testing::Values(
        FlagCase { "none", {}, false, false, false, false, 0 },
        FlagCase { "shift", { VK_SHIFT }, false, false, false, false, ENGINE_INP_SHIFT },
        FlagCase { "ctrl", { VK_CONTROL }, false, false, false, false, ENGINE_INP_CTRL },
        FlagCase { "alt_enter", { VK_MENU }, false, false, false, false, ENGINE_INP_ALT },
        FlagCase { "all_modifiers", { VK_SHIFT, VK_CONTROL, VK_MENU }, false, false, false, false, 7 },
        FlagCase { "toggles", {}, true, true, true, false, 8 | 16 | 32 },
        FlagCase { "repeat_with_caps", {}, true, false, false, true, 8 | 64 }),
    NamedCase());

TEST_F(InputTest, AHeldKeyGoesDownOnceAndThenRepeats)
{
    env.Windows().KeyDown('Q');
    auto first = Frame([&] {
        EXPECT_TRUE(engine->Input_KeyDown('Q'));
        EXPECT_FALSE(engine->Input_KeyUp('Q'));
        EXPECT_EQ(engine->Input_GetKey(), 'Q');
        EXPECT_EQ(engine->Input_GetChar(), 'q');
        EXPECT_TRUE(engine->Input_GetKeyState('Q'));
    });
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].flags, 0);

    env.Windows().KeyDown('Q', true);
    auto second = Frame([&] { EXPECT_FALSE(engine->Input_KeyDown('Q')) << "a repeat is no new press"; });
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].flags, ENGINE_INP_REPEAT);

    env.Windows().KeyUp('Q');
    Frame([&] {
        EXPECT_TRUE(engine->Input_KeyUp('Q'));
        EXPECT_FALSE(engine->Input_GetKeyState('Q'));
        EXPECT_EQ(engine->Input_GetKey(), 0) << "a key up is no last key";
    });

    // The frame's state is gone after the frame; events it left are dropped.
    env.Windows().KeyDown('W');
    // This frame takes the press. No message arrives for the next one, and although W was never
    // released, it must not report the press again.
    Frame([&] {});
    Frame([&] {
        EXPECT_FALSE(engine->Input_KeyDown('W'));
        EXPECT_EQ(engine->Input_GetKey(), 0);
        EXPECT_EQ(engine->Input_GetChar(), 0);
    });
}

TEST_F(InputTest, KeyCodesOutsideTheTableAreRefused)
{
    // -1 and 256 lie just outside the two ends of a 256-entry table. The last value is INT_MIN,
    // written as a subtraction because 2147483648 does not fit an int before the minus is applied.
    for (int key : { -1, 256, 100000, -2147483647 - 1 }) {
        EXPECT_FALSE(engine->Input_KeyDown(key)) << key;
        EXPECT_FALSE(engine->Input_KeyUp(key)) << key;
        EXPECT_FALSE(engine->Input_GetKeyState(key)) << key;
        EXPECT_STREQ(engine->Input_GetKeyName(key), "?") << key;
    }
}

TEST_F(InputTest, KeyNames)
{
    // Several rows sit at the edge of a run of named keys: 0x7C directly follows F12 (0x7B), and
    // 0xFF is the last code in range. Codes without a name give "?", the same answer as codes out
    // of range.
    struct {
        int key;
        const char* name;
    } const names[] = {
        { 0x00, "?" }, { VK_LBUTTON, "Left Mouse Button" }, { VK_MBUTTON, "Middle Mouse Button" },
        { 0x03, "?" }, { VK_BACK, "Backspace" }, { VK_RETURN, "Enter" }, { VK_MENU, "Alt" },
        { VK_ESCAPE, "Escape" }, { VK_PRIOR, "Page Up" }, { VK_DELETE, "Delete" }, { '0', "0" },
        { '9', "9" }, { 'A', "A" }, { 'Z', "Z" }, { VK_APPS, "Application" }, { VK_NUMPAD0 + 7, "NumPad 7" },
        { VK_SUBTRACT, "Subtract" }, { 0x6C, "?" }, { VK_F4, "F4" }, { VK_F12, "F12" }, { 0x7C, "?" },
        { VK_SCROLL, "Scroll Lock" }, { VK_OEM_MINUS, "Minus" }, { VK_OEM_PERIOD, "Period" },
        { VK_OEM_4, "Left bracket" }, { VK_OEM_7, "Apostrophe" }, { 0xFF, "?" },
    };
    for (const auto& n : names)
        EXPECT_STREQ(engine->Input_GetKeyName(n.key), n.name) << "key 0x" << std::hex << n.key;
}

TEST_F(InputTest, ADoubleClickIsASecondPressWithTheRepeatFlag)
{
    env.Windows().DoubleClick(30, 40);
    auto events = Frame([&] { EXPECT_TRUE(engine->Input_KeyDown(VK_LBUTTON)); });
    // One DoubleClick call must yield two full clicks, and only the second press differs, by its
    // repeat flag.
    struct Want {
        int type, flags;
    } const want[] = {
        { INPUT_MBUTTONDOWN, 0 }, { INPUT_MBUTTONUP, 0 }, { INPUT_MBUTTONDOWN, ENGINE_INP_REPEAT }, { INPUT_MBUTTONUP, 0 }
    };
    ASSERT_EQ(events.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].type, want[i].type) << i << ": " << Describe(events[i]);
        EXPECT_EQ(events[i].flags, want[i].flags) << i << ": " << Describe(events[i]);
        EXPECT_EQ(events[i].key, VK_LBUTTON) << i;
    }
    EXPECT_FALSE(win->captured) << "released on the last button up";
    EXPECT_TRUE(win->focused);
}

TEST_F(InputTest, RightAndMiddleButtonsAndTheLastKey)
{
    // Button 2 is the right one and 4 the middle one, as the event keys below show. The middle
    // button goes down last, so it is the one Input_GetKey must return.
    env.Windows().MouseDown(2, 5, 6);
    env.Windows().MouseDown(4, 5, 6);
    auto events = Frame([&] {
        EXPECT_EQ(engine->Input_GetKey(), VK_MBUTTON);
        EXPECT_TRUE(engine->Input_KeyDown(VK_RBUTTON));
        EXPECT_TRUE(win->captured);
        EXPECT_TRUE(engine->Input_IsMouseOver());
    });
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].key, VK_RBUTTON);
    EXPECT_EQ(events[1].key, VK_MBUTTON);
}

TEST_F(InputTest, TheWheelCountsWholeNotchesTowardTheClient)
{
    // The windowed 1366 by 768 window is centred on the 1920 by 1080 screen.
    const int left = win->placement.x, top = win->placement.y;
    // Wheel messages carry screen coordinates, whereas MouseMove takes client ones. Adding the
    // window's corner here makes the event come out at 23, 44.
    env.Windows().Wheel(-2, left + 23, top + 44);
    // Wheel() takes whole notches, so a delta of 119, one short of a notch, needs a message built
    // by hand.
    PlatformMessage part;
    part.message = WM_MOUSEWHEEL;
    part.wheelDelta = 119;
    part.x = left;
    part.y = top;
    env.Windows().queue.push_back(part);
    env.Windows().Wheel(1, left, top);
    // The frame's wheel value is the sum of its events: -2 + 0 + 1 = -1.
    auto events = Frame([&] { EXPECT_EQ(engine->Input_GetMouseWheel(), -1); });
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, INPUT_MOUSEWHEEL);
    EXPECT_EQ(events[0].wheel, -2);
    EXPECT_EQ(events[0].key, 0);
    EXPECT_FLOAT_EQ(events[0].x, 23);
    EXPECT_FLOAT_EQ(events[0].y, 44);
    EXPECT_EQ(events[1].wheel, 0) << "119 is less than a notch";
    EXPECT_EQ(events[2].wheel, 1);
    // The sum belongs to one frame, so a frame without wheel messages starts again from 0.
    Frame([&] { EXPECT_EQ(engine->Input_GetMouseWheel(), 0); });
}

TEST_F(InputTest, PositionsAreClampedAndAReleaseComesBackInside)
{
    // The client is 1366 by 768, so positions end at 1365, 767: x 2000 becomes 1365 and y -5
    // becomes 0.
    env.Windows().MouseMove(2000, -5);
    auto moved = Frame();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_FLOAT_EQ(moved[0].x, 1365);
    EXPECT_FLOAT_EQ(moved[0].y, 0);

    // A drag that leaves the window while the button is held.
    env.Windows().MouseDown(1, 100, 100);
    env.Windows().MouseMove(100, 100);
    env.Windows().MouseMove(-300, 5000);
    env.Windows().MouseUp(1, -300, 5000);
    auto drag = Frame();
    ASSERT_EQ(drag.size(), 4u);
    // Index 2 is the move that left the window, after the press and the first move: -300 becomes 0
    // and 5000 becomes 767.
    EXPECT_FLOAT_EQ(drag[2].x, 0);
    EXPECT_FLOAT_EQ(drag[2].y, 767);
    EXPECT_EQ(drag[3].type, INPUT_MBUTTONUP);
    EXPECT_FLOAT_EQ(drag[3].x, 0) << "the release is reported where the mouse was last seen";
    EXPECT_FLOAT_EQ(drag[3].y, 767);
    // Must stay a fatal check, since back() on an empty vector is undefined.
    ASSERT_FALSE(win->warps.empty());
    EXPECT_EQ(win->warps.back(), std::make_pair(0, 767)) << "the cursor is put back there";

    // Clamped positions are never negative, so -1 cannot be mistaken for an answer.
    float x = -1, y = -1;
    engine->Input_GetMousePos(&x, &y);
    EXPECT_FLOAT_EQ(x, 0) << "the position outlives the frame";
    EXPECT_FLOAT_EQ(y, 767);
}

TEST_F(InputTest, MouseOverFollowsTheWindowUnlessCaptured)
{
    env.Windows().mouseInside = false;
    Frame([&] { EXPECT_FALSE(engine->Input_IsMouseOver()); });
    env.Windows().MouseDown(1, 1, 1);
    // This frame takes the press and with it the capture. The check waits for the next frame,
    // which shows that the capture outlasts the frame it began in, with mouseInside still false.
    Frame();
    Frame([&] { EXPECT_TRUE(engine->Input_IsMouseOver()) << "a captured mouse counts as over"; });
    env.Windows().MouseUp(1, 1, 1);
    Frame();
    Frame([&] { EXPECT_FALSE(engine->Input_IsMouseOver()); });
}

TEST_F(InputTest, ACaptionDoubleClickIsQueuedWithNothingElse)
{
    // A baseline, because starting the engine may already have changed the placement.
    const int changes = win->placementChanges;
    env.Windows().CaptionDoubleClick();
    // The same message with a hit test on the client instead of the caption must add no event, so
    // two messages give one event.
    PlatformMessage border;
    border.message = WM_NCLBUTTONDBLCLK;
    border.hitTest = HTCLIENT;
    env.Windows().queue.push_back(border);
    auto events = Frame();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, INPUT_CAPTIONDBLCLK);
    EXPECT_EQ(events[0].key, 0);
    EXPECT_EQ(events[0].flags, 0);
    EXPECT_FLOAT_EQ(events[0].x, 0);
    EXPECT_FLOAT_EQ(events[0].y, 0);
    EXPECT_EQ(win->placementChanges, changes) << "the window is never maximised";
}

// Uses its own environment instead of the fixture, because the cursor must be placed before
// StartEngine runs and the fixture's SetUp has already started the engine by then.
TEST(InputStartTest, TheMousePositionStartsWhereTheCursorIs)
{
    HeadlessEnv env;
    env.Windows().mouseX = 321;
    env.Windows().mouseY = 123;
    Engine* e = env.StartEngine();
    ASSERT_NE(e, nullptr);
    float x = 0, y = 0;
    e->Input_GetMousePos(&x, &y);
    EXPECT_FLOAT_EQ(x, 321);
    EXPECT_FLOAT_EQ(y, 123);
    e->Input_GetMousePos(nullptr, nullptr);
    // The warp takes whole pixels by cutting off the fraction: 7.9 gives 7, where rounding would
    // give 8.
    e->Input_SetMousePos(7.9f, 8.2f);
    ASSERT_NE(env.Windows().window, nullptr);
    EXPECT_EQ(env.Windows().window->warps.back(), std::make_pair(7, 8));
}

} // namespace
