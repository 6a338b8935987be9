/*
 * Checks the translation of SDL key events into Windows virtual-key codes, characters and key
 * messages. The table test calls the two translation functions directly on hand-built key records,
 * so it needs no window or event queue. The second test goes the whole way: it pushes events into
 * SDL's queue, drains them through the platform's PeekMessage and looks at the messages that come
 * out. Between them they show that the result depends on the modifiers stored in each event.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "support/test_support.h"

namespace {

struct KeyCase {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode sym;
    Uint16 mod;
    int vk;
    int chr; // -1: not checked (the character of a foreign layout)
};

// Without this overload GoogleTest would print a failing parameter as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class SdlKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SdlKeyTest, CodeAndCharacter)
{
    const KeyCase& c = GetParam();
    // The braces zero the whole record, so fields the table does not set have a fixed value.
    SDL_Keysym key {};
    key.scancode = c.scancode;
    key.sym = c.sym;
    key.mod = c.mod;
    int vk = Sdl_KeyToVirtualKey(key);
    EXPECT_EQ(vk, c.vk) << c.name;
    if (c.chr >= 0) {
        // The character is worked out from the code just computed, not from the expected one, so a
        // wrong code may make this check fail as well.
        EXPECT_EQ(Sdl_KeyToChar(key, vk), c.chr) << c.name;
    }
}

constexpr Uint16 kShift = KMOD_LSHIFT;

// Caps Lock and Shift cancel out for letters. Ctrl with a letter gives its place in the alphabet,
// so C is 3 and Z is 26, with or without Shift. The code follows the layout where the key's symbol
// is a Latin letter: "dvorak_o" sits on the S position but gives 'O'. Where the symbol is
// something else, as in the AZERTY digit row and the Cyrillic letter, the expected code is that of
// the physical position. Num Lock decides whether keypad 7 is a digit or Home, and a key without a
// code gives 0 for both results.
INSTANTIATE_TEST_SUITE_P(Table, SdlKeyTest,
    ::testing::Values(
        KeyCase { "a", SDL_SCANCODE_A, SDLK_a, 0, 'A', 'a' },
        KeyCase { "shift_a", SDL_SCANCODE_A, SDLK_a, kShift, 'A', 'A' },
        KeyCase { "right_shift_z", SDL_SCANCODE_Z, SDLK_z, KMOD_RSHIFT, 'Z', 'Z' },
        KeyCase { "caps_a", SDL_SCANCODE_A, SDLK_a, KMOD_CAPS, 'A', 'A' },
        KeyCase { "caps_shift_a", SDL_SCANCODE_A, SDLK_a, KMOD_CAPS | kShift, 'A', 'a' },
        KeyCase { "ctrl_c", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, 'C', 3 },
        KeyCase { "ctrl_shift_z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL | kShift, 'Z', 26 },
        KeyCase { "alt_a", SDL_SCANCODE_A, SDLK_a, KMOD_LALT, 'A', 'a' },
        KeyCase { "digit_7", SDL_SCANCODE_7, SDLK_7, 0, '7', '7' },
        KeyCase { "digit_0", SDL_SCANCODE_0, SDLK_0, 0, '0', '0' },
        KeyCase { "at_sign", SDL_SCANCODE_2, SDLK_2, kShift, '2', '@' },
        KeyCase { "exclamation", SDL_SCANCODE_1, SDLK_1, kShift, '1', '!' },
        KeyCase { "dollar", SDL_SCANCODE_4, SDLK_4, kShift, '4', '$' },
        KeyCase { "ampersand", SDL_SCANCODE_7, SDLK_7, kShift, '7', '&' },
        KeyCase { "star", SDL_SCANCODE_8, SDLK_8, kShift, '8', '*' },
        KeyCase { "minus", SDL_SCANCODE_MINUS, SDLK_MINUS, 0, VK_OEM_MINUS, '-' },
        KeyCase { "plus", SDL_SCANCODE_EQUALS, SDLK_EQUALS, kShift, VK_OEM_PLUS, '+' },
        KeyCase { "period", SDL_SCANCODE_PERIOD, SDLK_PERIOD, 0, VK_OEM_PERIOD, '.' },
        KeyCase { "question_mark", SDL_SCANCODE_SLASH, SDLK_SLASH, kShift, VK_OEM_2, '?' },
        KeyCase { "backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, VK_BACK, 8 },
        KeyCase { "delete", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, VK_DELETE, 0 },
        KeyCase { "enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, VK_RETURN, 13 },
        KeyCase { "keypad_enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, VK_RETURN, 13 },
        KeyCase { "alt_enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, VK_RETURN, 13 },
        KeyCase { "escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, VK_ESCAPE, 27 },
        KeyCase { "space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, VK_SPACE, ' ' },
        KeyCase { "alt_f4", SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT, VK_F4, 0 },
        KeyCase { "f12", SDL_SCANCODE_F12, SDLK_F12, 0, VK_F12, 0 },
        KeyCase { "left_shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, kShift, VK_SHIFT, 0 },
        KeyCase { "right_shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT, VK_SHIFT, 0 },
        KeyCase { "right_ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, VK_CONTROL, 0 },
        KeyCase { "right_alt", SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT, VK_MENU, 0 },
        KeyCase { "arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, VK_LEFT, 0 },
        KeyCase { "keypad_7_num_lock", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, VK_NUMPAD0 + 7, '7' },
        KeyCase { "keypad_0_num_lock", SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, VK_NUMPAD0, '0' },
        KeyCase { "keypad_7_no_num_lock", SDL_SCANCODE_KP_7, SDLK_KP_7, 0, VK_HOME, 0 },
        KeyCase { "keypad_period_no_num_lock", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, VK_DELETE, 0 },
        KeyCase { "keypad_plus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 0, VK_ADD, '+' },
        KeyCase { "dvorak_o", SDL_SCANCODE_S, SDLK_o, 0, 'O', 'o' },
        KeyCase { "azerty_digit_row", SDL_SCANCODE_1, SDLK_AMPERSAND, 0, '1', -1 },
        KeyCase { "cyrillic_letter", SDL_SCANCODE_F, SDL_Keycode(0x0430), 0, 'F', -1 },
        KeyCase { "no_code", SDL_SCANCODE_F13, SDLK_F13, 0, 0, 0 }),
    NamedCase());

// Events read in one batch keep the modifiers they were made with, though the
// live state has moved on by the time they are translated.
TEST(SdlKeyEvents, ABatchKeepsEachEventsModifiers)
{
    // SDL accepts pushed events only while its event queue is running, so the platform is created
    // before the first push.
    std::unique_ptr<Platform> platform = Platform_Create("sdl");
    ASSERT_NE(platform, nullptr);

    // A failed ASSERT inside the lambda leaves only the lambda, not the test. SDL_PushEvent
    // returns 1 when the event was queued, and 0 when a filter dropped it.
    auto push = [](Uint32 type, SDL_Scancode sc, SDL_Keycode sym, Uint16 mod) {
        SDL_Event e {};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    // All six events are queued before any is read. By the time the 'A' press is translated, the
    // release of Shift is already waiting behind it, so only the modifiers inside the event can
    // still give a capital.
    push(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, kShift);
    push(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, kShift);
    push(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, kShift);
    push(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0);
    push(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    push(SDL_KEYDOWN, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT);

    std::vector<PlatformMessage> keys;
    PlatformMessage m;
    // Window and other messages outside the key range are dropped, which makes the index in keys
    // equal to the order of the pushes: 1 is the 'A' press, 4 is Alt and 5 is F4.
    while (platform->windows->PeekMessage(&m))
        if (m.message >= WM_KEYDOWN && m.message <= WM_SYSKEYUP)
            keys.push_back(m);
    // This has to stop the test on a mismatch, as the checks below index up to keys[5].
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(keys[1].message, uint32_t(WM_KEYDOWN));
    EXPECT_EQ(keys[1].key, 'A');
    EXPECT_EQ(keys[1].chr, 'A');
    // Pressing Alt is itself a system key message, as is F4 while Alt is held; the 'A' press with
    // Shift stays an ordinary one.
    EXPECT_EQ(keys[4].message, uint32_t(WM_SYSKEYDOWN));
    EXPECT_EQ(keys[4].key, VK_MENU);
    EXPECT_EQ(keys[5].message, uint32_t(WM_SYSKEYDOWN));
    EXPECT_EQ(keys[5].key, VK_F4);
}

} // namespace
