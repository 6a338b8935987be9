/*
 * SDL keys onto the engine's key space (the Windows virtual-key codes).
 *
 * Letters, digits and punctuation are taken from the key code, so that the
 * layout's own letters are meant (on a Dvorak or AZERTY keyboard the key
 * that types "a" is the A key, as it is on Windows). A key whose code is none
 * of those (a digit-row key of AZERTY, any key of a Cyrillic or Greek layout)
 * falls back to its position, as Windows gives such keys the codes of the US
 * positions. Every other key comes from its scan code; either side of Shift,
 * Ctrl and Alt is the one generic code. The keypad gives its digits only with
 * Num Lock on and its navigation keys otherwise, as on Windows.
 */
#include "platform/keys.h"
#include "platform/sdl/sdl_backend.h"

namespace {

constexpr int VK_CLEAR = 0x0C;   // keypad 5 without Num Lock
constexpr int VK_OEM_102 = 0xE2; // the extra key of ISO keyboards

int FromKeyCode(SDL_Keycode k)
{
    if (k >= SDLK_a && k <= SDLK_z)
        return VK_A + int(k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9)
        return VK_0 + int(k - SDLK_0);
    switch (k) {
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
    }
}

// The US code of a key of the letter, digit and punctuation block by its position.
int FromTypingPosition(SDL_Scancode s)
{
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return VK_A + int(s - SDL_SCANCODE_A);
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return VK_0 + 1 + int(s - SDL_SCANCODE_1);
    switch (s) {
    case SDL_SCANCODE_0: return VK_0;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    default: return 0;
    }
}

int FromKeypad(SDL_Scancode s, bool numLock)
{
    static const int digits[10] = { VK_NUMPAD0 + 1, VK_NUMPAD0 + 2, VK_NUMPAD0 + 3, VK_NUMPAD0 + 4, VK_NUMPAD0 + 5,
        VK_NUMPAD0 + 6, VK_NUMPAD0 + 7, VK_NUMPAD0 + 8, VK_NUMPAD0 + 9, VK_NUMPAD0 };
    static const int navigation[10] = { VK_END, VK_DOWN, VK_NEXT, VK_LEFT, VK_CLEAR, VK_RIGHT, VK_HOME, VK_UP,
        VK_PRIOR, VK_INSERT };
    if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_0) {
        int i = int(s - SDL_SCANCODE_KP_1);
        return numLock ? digits[i] : navigation[i];
    }
    if (s == SDL_SCANCODE_KP_PERIOD)
        return numLock ? VK_DECIMAL : VK_DELETE;
    return 0;
}

} // namespace

int Sdl_KeyToVirtualKey(const SDL_Keysym& key)
{
    if (int vk = FromKeyCode(key.sym))
        return vk;
    if (int vk = FromTypingPosition(key.scancode))
        return vk;

    SDL_Scancode s = key.scancode;
    if (int vk = FromKeypad(s, (key.mod & KMOD_NUM) != 0))
        return vk;
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return VK_F1 + int(s - SDL_SCANCODE_F1);
    switch (s) {
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    default: return 0;
    }
}

int Sdl_KeyToChar(const SDL_Keysym& key, int vk)
{
    // The modifiers of the event itself: the live state may already be ahead
    // of it when several events were read in one go.
    const Uint16 mod = key.mod;
    return TranslateKeyToChar(vk, (mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0,
        (mod & KMOD_CAPS) != 0);
}
