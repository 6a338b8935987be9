/*
 * Input: the key table, the event queue and the mouse.
 *
 * The window procedure hands every key and mouse message to InputMessage,
 * which turns it into one engineInputEvent at the end of the queue and into
 * the frame's state: keys that went down or up, the last key and character,
 * the wheel sum, the mouse position. The frame callback takes the events in
 * order; whatever it leaves, and the frame's state, is cleared after the
 * frame by ClearInputQueue. The mouse position outlives the frame.
 *
 * A button press captures the mouse, so a drag that leaves the window keeps
 * reporting; positions are clamped to the back buffer, and on release the
 * cursor is put back at the last (clamped) position, where the release is
 * reported. A double click arrives as a second press with the repeat flag.
 */
#include <algorithm>
#include <iterator>

#include "engine/engine_local.h"
#include "engine/input_local.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace {

bool InKeyTable(int key)
{
    return key >= 0 && key < 256;
}

const char* KeyName(int key)
{
    static const char* const digits[10] = { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9" };
    static const char* const letters[26] = { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
        "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z" };
    static const char* const numpad[10] = { "NumPad 0", "NumPad 1", "NumPad 2", "NumPad 3", "NumPad 4",
        "NumPad 5", "NumPad 6", "NumPad 7", "NumPad 8", "NumPad 9" };
    static const char* const functions[12] = { "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
        "F11", "F12" };
    if (key >= VK_0 && key <= VK_0 + 9)
        return digits[key - VK_0];
    if (key >= VK_A && key <= VK_A + 25)
        return letters[key - VK_A];
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9)
        return numpad[key - VK_NUMPAD0];
    if (key >= VK_F1 && key <= VK_F12)
        return functions[key - VK_F1];
    switch (key) {
    case VK_LBUTTON: return "Left Mouse Button";
    case VK_RBUTTON: return "Right Mouse Button";
    case VK_MBUTTON: return "Middle Mouse Button";
    case VK_BACK: return "Backspace";
    case VK_TAB: return "Tab";
    case VK_RETURN: return "Enter";
    case VK_SHIFT: return "Shift";
    case VK_CONTROL: return "Ctrl";
    case VK_MENU: return "Alt";
    case VK_PAUSE: return "Pause";
    case VK_CAPITAL: return "Caps Lock";
    case VK_ESCAPE: return "Escape";
    case VK_SPACE: return "Space";
    case VK_PRIOR: return "Page Up";
    case VK_NEXT: return "Page Down";
    case VK_END: return "End";
    case VK_HOME: return "Home";
    case VK_LEFT: return "Left Arrow";
    case VK_UP: return "Up Arrow";
    case VK_RIGHT: return "Right Arrow";
    case VK_DOWN: return "Down Arrow";
    case VK_INSERT: return "Insert";
    case VK_DELETE: return "Delete";
    case VK_LWIN: return "Left Win";
    case VK_RWIN: return "Right Win";
    case VK_APPS: return "Application";
    case VK_MULTIPLY: return "Multiply";
    case VK_ADD: return "Add";
    case VK_SUBTRACT: return "Subtract";
    case VK_DECIMAL: return "Decimal";
    case VK_DIVIDE: return "Divide";
    case VK_NUMLOCK: return "Num Lock";
    case VK_SCROLL: return "Scroll Lock";
    case VK_OEM_1: return "Semicolon";
    case VK_OEM_PLUS: return "Equals";
    case VK_OEM_COMMA: return "Comma";
    case VK_OEM_MINUS: return "Minus";
    case VK_OEM_PERIOD: return "Period";
    case VK_OEM_2: return "Slash";
    case VK_OEM_3: return "Grave";
    case VK_OEM_4: return "Left bracket";
    case VK_OEM_5: return "Backslash";
    case VK_OEM_6: return "Right bracket";
    case VK_OEM_7: return "Apostrophe";
    default: return "?";
    }
}

// The button (1, 2, 4) of a button message and whether it is a press,
// a release or a double click.
enum class ButtonAction { None, Down, Up, DoubleClick };

ButtonAction ButtonOf(uint32_t message, int* button)
{
    switch (message) {
    case WM_LBUTTONDOWN: *button = VK_LBUTTON; return ButtonAction::Down;
    case WM_LBUTTONUP: *button = VK_LBUTTON; return ButtonAction::Up;
    case WM_LBUTTONDBLCLK: *button = VK_LBUTTON; return ButtonAction::DoubleClick;
    case WM_RBUTTONDOWN: *button = VK_RBUTTON; return ButtonAction::Down;
    case WM_RBUTTONUP: *button = VK_RBUTTON; return ButtonAction::Up;
    case WM_RBUTTONDBLCLK: *button = VK_RBUTTON; return ButtonAction::DoubleClick;
    case WM_MBUTTONDOWN: *button = VK_MBUTTON; return ButtonAction::Down;
    case WM_MBUTTONUP: *button = VK_MBUTTON; return ButtonAction::Up;
    case WM_MBUTTONDBLCLK: *button = VK_MBUTTON; return ButtonAction::DoubleClick;
    default: return ButtonAction::None;
    }
}

// Key events carry no position of their own: they take the stored one.
constexpr int kNoPosition = -1;

} // namespace

void Engine_Impl::InputConstruct()
{
    input = std::make_unique<EngineInput>();
}

void Engine_Impl::InputDestruct()
{
    input.reset();
}

void Engine_Impl::InitInput()
{
    int x = 0, y = 0;
    if (window && window->GetMousePos(&x, &y)) {
        input->mouseX = float(x);
        input->mouseY = float(y);
    }
    std::fill(std::begin(input->keys), std::end(input->keys), uint8_t(0));
}

void Engine_Impl::ClearInputQueue()
{
    std::fill(std::begin(input->keys), std::end(input->keys), uint8_t(0));
    input->queue.clear();
    input->lastKey = 0;
    input->lastChar = 0;
    input->wheel = 0;
}

void Engine_Impl::DropStaleInput()
{
    std::deque<engineInputEvent>& queue = input->queue;
    std::deque<engineInputEvent> kept;
    for (const engineInputEvent& ev : queue) {
        if (ev.type == INPUT_KEYDOWN && (ev.flags & ENGINE_INP_REPEAT))
            continue;
        if (ev.type == INPUT_MOUSEMOVE && !kept.empty() && kept.back().type == INPUT_MOUSEMOVE) {
            kept.back() = ev;
            continue;
        }
        kept.push_back(ev);
    }
    queue.swap(kept);
}

void Engine_Impl::UpdateMouseOver()
{
    if (input->captured)
        input->mouseOver = true;
    else
        input->mouseOver = window && window->IsMouseOver();
}

void Engine_Impl::InputMessage(const PlatformMessage& msg)
{
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        BuildInputEvent(INPUT_KEYDOWN, msg.key, msg.chr, msg.repeat ? ENGINE_INP_REPEAT : 0, kNoPosition, kNoPosition);
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        BuildInputEvent(INPUT_KEYUP, msg.key, msg.chr, 0, kNoPosition, kNoPosition);
        return;
    case WM_MOUSEMOVE:
        BuildInputEvent(INPUT_MOUSEMOVE, 0, 0, 0, msg.x, msg.y);
        return;
    case WM_MOUSEWHEEL: {
        // Whole notches only; a part of a notch (a fine-grained wheel) counts 0.
        int x = msg.x, y = msg.y;
        if (window)
            window->ScreenToClient(&x, &y);
        BuildInputEvent(INPUT_MOUSEWHEEL, msg.wheelDelta / WHEEL_DELTA, 0, 0, x, y);
        return;
    }
    case WM_NCLBUTTONDBLCLK:
        // Only queued: the default handling (maximising) never runs.
        if (msg.hitTest == HTCAPTION)
            BuildInputEvent(INPUT_CAPTIONDBLCLK, 0, 0, 0, 0, 0);
        return;
    default:
        break;
    }

    int button = 0;
    switch (ButtonOf(msg.message, &button)) {
    case ButtonAction::Down:
        if (window)
            window->Focus();
        BuildInputEvent(INPUT_MBUTTONDOWN, button, 0, 0, msg.x, msg.y);
        return;
    case ButtonAction::DoubleClick:
        if (window)
            window->Focus();
        BuildInputEvent(INPUT_MBUTTONDOWN, button, 0, ENGINE_INP_REPEAT, msg.x, msg.y);
        return;
    case ButtonAction::Up:
        BuildInputEvent(INPUT_MBUTTONUP, button, 0, 0, msg.x, msg.y);
        return;
    case ButtonAction::None:
        return;
    }
}

void Engine_Impl::InputClampSize(int* width, int* height)
{
    // While widescreen fitting is active (it alone gives a border) the back
    // buffer has the fitted mode's size, and the device set-up sizes the
    // full-screen window to the back buffer.
    if (Gfx_GetWideScreenBorder() != 0 && fullscreenPlacement.width > 0 && fullscreenPlacement.height > 0) {
        *width = fullscreenPlacement.width;
        *height = fullscreenPlacement.height;
        return;
    }
    *width = screenWidth;
    *height = screenHeight;
}

void Engine_Impl::BuildInputEvent(int type, int key, int chr, int flags, int x, int y)
{
    EngineInput& in = *input;
    PlatformWindowSystem* ws = g_platform->windows.get();

    engineInputEvent ev {};
    ev.type = type;
    ev.key = key;
    ev.chr = 0;

    switch (type) {
    case INPUT_KEYDOWN:
        // A held key's repeats do not count as going down again.
        if (!(flags & ENGINE_INP_REPEAT) && InKeyTable(key))
            in.keys[key] |= INPUT_KEY_WENTDOWN;
        ev.chr = chr;
        break;
    case INPUT_KEYUP:
        if (InKeyTable(key))
            in.keys[key] |= INPUT_KEY_WENTUP;
        ev.chr = chr;
        break;
    case INPUT_MOUSEWHEEL:
        ev.wheel = key;
        ev.key = 0;
        break;
    case INPUT_MBUTTONDOWN:
        in.keys[key] |= INPUT_KEY_WENTDOWN;
        if (window)
            window->CaptureMouse(true);
        in.captured = true;
        break;
    case INPUT_MBUTTONUP:
        in.keys[key] |= INPUT_KEY_WENTUP;
        if (window) {
            window->CaptureMouse(false);
            window->WarpMouse(int(in.mouseX), int(in.mouseY));
        }
        x = int(in.mouseX);
        y = int(in.mouseY);
        in.captured = false;
        break;
    default:
        break;
    }

    ev.flags = flags;
    if (ws->IsKeyHeld(VK_SHIFT))
        ev.flags |= ENGINE_INP_SHIFT;
    if (ws->IsKeyHeld(VK_CONTROL))
        ev.flags |= ENGINE_INP_CTRL;
    if (ws->IsKeyHeld(VK_MENU))
        ev.flags |= ENGINE_INP_ALT;
    if (ws->IsKeyToggled(VK_CAPITAL))
        ev.flags |= ENGINE_INP_CAPSLOCK;
    if (ws->IsKeyToggled(VK_SCROLL))
        ev.flags |= ENGINE_INP_SCROLLLOCK;
    if (ws->IsKeyToggled(VK_NUMLOCK))
        ev.flags |= ENGINE_INP_NUMLOCK;

    if (x != kNoPosition) {
        int w, h;
        InputClampSize(&w, &h);
        x = std::clamp(x, 0, std::max(w - 1, 0));
        y = std::clamp(y, 0, std::max(h - 1, 0));
        ev.x = float(x);
        ev.y = float(y);
    } else {
        ev.x = in.mouseX;
        ev.y = in.mouseY;
    }

    in.queue.push_back(ev);

    switch (type) {
    case INPUT_KEYDOWN:
    case INPUT_MBUTTONDOWN:
        in.lastKey = ev.key;
        in.lastChar = ev.chr;
        break;
    case INPUT_MOUSEMOVE:
        in.mouseX = ev.x;
        in.mouseY = ev.y;
        break;
    case INPUT_MOUSEWHEEL:
        in.wheel += ev.wheel;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// The input operations

void Engine_Impl::Input_GetMousePos(float* x, float* y)
{
    if (x)
        *x = input->mouseX;
    if (y)
        *y = input->mouseY;
}

void Engine_Impl::Input_SetMousePos(float x, float y)
{
    if (window)
        window->WarpMouse(int(x), int(y));
}

int Engine_Impl::Input_GetMouseWheel()
{
    return input->wheel;
}

bool Engine_Impl::Input_IsMouseOver()
{
    return input->mouseOver;
}

// Codes outside the table are refused rather than read past its end.
bool Engine_Impl::Input_KeyDown(int key)
{
    return InKeyTable(key) && (input->keys[key] & INPUT_KEY_WENTDOWN);
}

bool Engine_Impl::Input_KeyUp(int key)
{
    return InKeyTable(key) && (input->keys[key] & INPUT_KEY_WENTUP);
}

bool Engine_Impl::Input_GetKeyState(int key)
{
    return InKeyTable(key) && g_platform->windows->IsKeyHeld(key);
}

const char* Engine_Impl::Input_GetKeyName(int key)
{
    return InKeyTable(key) ? KeyName(key) : "?";
}

int Engine_Impl::Input_GetKey()
{
    return input->lastKey;
}

int Engine_Impl::Input_GetChar()
{
    return input->lastChar;
}

bool Engine_Impl::Input_GetEvent(engineInputEvent* ev)
{
    if (!ev || input->queue.empty())
        return false;
    *ev = input->queue.front();
    input->queue.pop_front();
    return true;
}
