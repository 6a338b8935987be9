/*
 * Turns a key code and the modifier state into one ASCII code, or 0, by testing groups of keys in
 * turn: letters, other keys under Ctrl, digits, number pad, single keys. The first match returns,
 * so the order of the tests matters.
 */
#include "platform/keys.h"

int TranslateKeyToChar(int vk, bool shift, bool ctrl, bool alt, bool capsLock)
{
    if (vk >= VK_A && vk <= VK_A + 25) {
        // Ctrl+C is 0x43 - 0x41 + 1 = 3, whatever Shift and Caps Lock are.
        if (ctrl && !alt)
            return vk - VK_A + 1;
        if (ctrl && alt)
            return 0;
        // Shift and Caps Lock cancel out: both together give lower case.
        bool upper = shift != capsLock;
        return upper ? vk : vk - VK_A + 'a';
    }
    // Must precede the digit and symbol cases, so that Ctrl+2 gives 0 and not '2'. Alt changes
    // nothing here.
    if (ctrl) {
        // Ctrl gives the control characters of a few keys, none of the rest.
        switch (vk) {
        case VK_BACK: return 0x7F;
        case VK_RETURN: return 0x0A;
        case VK_ESCAPE: return 0x1B;
        case VK_SPACE: return ' ';
        default: return 0;
        }
    }
    if (vk >= VK_0 && vk <= VK_0 + 9) {
        // Indexed by digit: Shift+2 gives '@'. Unshifted, the key code already is the ASCII digit.
        static const char shifted[] = ")!@#$%^&*(";
        return shift ? shifted[vk - VK_0] : vk;
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
    case VK_BACK: return 0x08;
    case VK_TAB: return 0x09;
    case VK_RETURN: return 0x0D;
    case VK_ESCAPE: return 0x1B;
    case VK_SPACE: return ' ';
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    default: return 0;
    }
}
