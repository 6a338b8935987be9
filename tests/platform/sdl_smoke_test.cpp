/*
 * Runs the engine on the SDL platform backend and checks two things: that the frame loop starts
 * and ends, and that SDL key events come out as engine input events. Both tests publish the
 * platform in g_platform before they create the engine, then set states, initiate, install a frame
 * function and start. System_Start keeps calling the frame function until it returns true, so each
 * callback counts its calls to end the loop. The callbacks take no arguments, so they hand their
 * results to the tests through globals.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/engine.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace {

int g_frames = 0;

bool CountFrames()
{
    // True ends the loop. The increment comes first, so the fifth call compares 5 with 5 and
    // g_frames is left at 5, the value the test expects.
    return ++g_frames == 5;
}

// The SDL backend under the offscreen driver: the engine starts, runs
// frames and shuts down.
TEST(SdlPlatform, EngineRunsFramesAndShutsDown)
{
    std::unique_ptr<Platform> platform = Platform_Create("sdl");
    ASSERT_NE(platform, nullptr);
    // The unique_ptr keeps ownership. g_platform only borrows the pointer, so it is cleared after
    // the engine is released and before the platform is destroyed.
    g_platform = platform.get();
    Engine* e = engineCreate(ENGINE_VERSION);
    ASSERT_NE(e, nullptr);
    e->System_SetStateBool(ENGINE_WINDOWED, true);
    e->System_SetStateBool(ENGINE_USESOUND, false);
    e->System_SetStateBool(ENGINE_SHOWSPLASH, false);
    e->System_SetStateInt(ENGINE_SCREENWIDTH, 1366);
    e->System_SetStateInt(ENGINE_SCREENHEIGHT, 768);
    ASSERT_TRUE(e->System_Initiate()) << e->System_GetErrorMessage();
    e->System_SetStateFunc(ENGINE_FRAMEFUNC, CountFrames);
    e->System_SetStateBool(ENGINE_DONTSUSPEND, true);
    EXPECT_TRUE(e->System_Start());
    EXPECT_EQ(g_frames, 5);
    e->System_Shutdown();
    e->Release();
    g_platform = nullptr;
}

std::vector<engineInputEvent> g_keyEvents;
int g_keyFrames = 0;

SDL_Event SdlKey(Uint32 type, SDL_Scancode code, SDL_Keycode sym, Uint16 mod)
{
    SDL_Event e {};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

bool KeyFrame()
{
    // This has to yield the engine that is already running, since its input queue is read below.
    // The Release at the end pairs with this call, and the test goes on using its own pointer.
    Engine* e = engineCreate(ENGINE_VERSION);
    ++g_keyFrames;
    if (g_keyFrames == 1) {
        // Shift+A and Alt+Enter pressed and released before the next frame:
        // SDL hands the whole batch over at once.
        const SDL_Event batch[] = {
            SdlKey(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT),
            SdlKey(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT),
            SdlKey(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT),
            SdlKey(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE),
            SdlKey(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT),
            SdlKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT),
            SdlKey(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT),
            SdlKey(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE),
        };
        for (SDL_Event ev : batch)
            SDL_PushEvent(&ev);
    } else {
        engineInputEvent ev;
        // Frames 2 and 3 drain the queue. Events of other kinds are dropped here so that they
        // cannot shift the indexes compared later.
        while (e->Input_GetEvent(&ev))
            if (ev.type == INPUT_KEYDOWN || ev.type == INPUT_KEYUP)
                g_keyEvents.push_back(ev);
    }
    e->Release();
    return g_keyFrames == 3;
}

// Under the offscreen driver: SDL key events reach the engine's events with
// the modifiers held at each event, and releases with their character.
TEST(SdlPlatform, KeyEventsCarryTheModifiersOfTheirOwnMoment)
{
    std::unique_ptr<Platform> platform = Platform_Create("sdl");
    ASSERT_NE(platform, nullptr);
    g_platform = platform.get();
    Engine* e = engineCreate(ENGINE_VERSION);
    ASSERT_NE(e, nullptr);
    e->System_SetStateBool(ENGINE_WINDOWED, true);
    e->System_SetStateBool(ENGINE_USESOUND, false);
    e->System_SetStateBool(ENGINE_SHOWSPLASH, false);
    e->System_SetStateInt(ENGINE_SCREENWIDTH, 1366);
    e->System_SetStateInt(ENGINE_SCREENHEIGHT, 768);
    ASSERT_TRUE(e->System_Initiate()) << e->System_GetErrorMessage();
    e->System_SetStateFunc(ENGINE_FRAMEFUNC, KeyFrame);
    e->System_SetStateBool(ENGINE_DONTSUSPEND, true);
    g_keyEvents.clear();
    EXPECT_TRUE(e->System_Start());

    // The order is that of the pushed batch. A modifier's own release expects 0, because its SDL
    // event already carries KMOD_NONE, while the release of A still expects Shift.
    struct Want {
        int type, key, chr, flags;
    } const want[] = {
        { INPUT_KEYDOWN, VK_SHIFT, 0, ENGINE_INP_SHIFT },
        { INPUT_KEYDOWN, 'A', 'A', ENGINE_INP_SHIFT },
        { INPUT_KEYUP, 'A', 'A', ENGINE_INP_SHIFT },
        { INPUT_KEYUP, VK_SHIFT, 0, 0 },
        { INPUT_KEYDOWN, VK_MENU, 0, ENGINE_INP_ALT },
        { INPUT_KEYDOWN, VK_RETURN, '\r', ENGINE_INP_ALT },
        { INPUT_KEYUP, VK_RETURN, '\r', ENGINE_INP_ALT },
        { INPUT_KEYUP, VK_MENU, 0, 0 },
    };
    // The loop indexes g_keyEvents by the size of want, so a wrong count has to stop the test
    // here.
    ASSERT_EQ(g_keyEvents.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const int modifiers = ENGINE_INP_SHIFT | ENGINE_INP_CTRL | ENGINE_INP_ALT;
        EXPECT_EQ(g_keyEvents[i].type, want[i].type) << i;
        EXPECT_EQ(g_keyEvents[i].key, want[i].key) << i;
        EXPECT_EQ(g_keyEvents[i].chr, want[i].chr) << i;
        EXPECT_EQ(g_keyEvents[i].flags & modifiers, want[i].flags) << i;
    }
    e->System_Shutdown();
    e->Release();
    g_platform = nullptr;
}

} // namespace
