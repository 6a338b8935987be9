/*
 * Simulates a desktop with a window, mouse, keyboard and clock, driven by calls instead of real
 * input. The input methods only queue messages; key and mouse state changes when PeekMessage takes
 * them out, so state always matches what the program has seen. When the queue runs dry,
 * PeekMessage runs an idle hook or advances the clock, which keeps a message loop moving. The
 * factory at the end wires clock, windows, dialogs and files together and adds graphics, sound and
 * media on request.
 */
#include "platform/headless/headless.h"

#include "platform/gfx_device.h"
#include "platform/keys.h"
#include "platform/media_graph.h"
#include "platform/sound_device.h"

// ---------------------------------------------------------------------------
// HeadlessWindow

HeadlessWindow::HeadlessWindow(HeadlessWindowSystem* owner, const char* t, const WindowPlacement& p)
    : title(t ? t : "")
    , placement(p)
    , m_owner(owner)
{
}

HeadlessWindow::~HeadlessWindow()
{
    // A newer window may have taken the slot, so it is cleared only if it still holds this one.
    // The owner must outlive its windows.
    if (m_owner->window == this)
        m_owner->window = nullptr;
}

// Takes effect at once and queues no mouse message, unlike MouseMove, whose position counts only
// when its message is taken.
void HeadlessWindow::WarpMouse(int x, int y)
{
    warps.emplace_back(x, y);
    m_owner->mouseX = x;
    m_owner->mouseY = y;
}

bool HeadlessWindow::GetMousePos(int* x, int* y)
{
    *x = m_owner->mouseX;
    *y = m_owner->mouseY;
    return true;
}

bool HeadlessWindow::IsMouseOver()
{
    return m_owner->mouseInside;
}

// ---------------------------------------------------------------------------
// HeadlessWindowSystem

HeadlessWindowSystem::HeadlessWindowSystem(HeadlessClock* c)
    : clock(c)
{
}

HeadlessWindowSystem::~HeadlessWindowSystem() = default;

std::unique_ptr<PlatformWindow> HeadlessWindowSystem::CreateWindow(const char* title, const WindowPlacement& placement)
{
    if (failCreateWindow)
        return nullptr;
    auto w = std::make_unique<HeadlessWindow>(this, title, placement);
    // A borrowed pointer: the caller owns the window, and its destructor clears this.
    window = w.get();
    ++windowsCreated;
    return w;
}

bool HeadlessWindowSystem::PeekMessage(PlatformMessage* out)
{
    if (queue.empty()) {
        // The first empty peek after a hook that queued messages just returns false, giving the
        // caller one idle pass before time moves on. The next empty peek runs the hook.
        if (!m_hookArmed) {
            m_hookArmed = true;
            return false;
        }
        m_hookArmed = false;
        ++idleRounds;
        if (idleHook)
            idleHook();
        else
            clock->Advance(frameStepMs);
        // Nothing new arrived, so stay armed: each further empty peek runs another round.
        if (queue.empty()) {
            m_hookArmed = true;
            return false;
        }
    }
    PlatformMessage m = queue.front();
    queue.pop_front();
    // The keyboard state follows the messages as they are taken.
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
        if (m.key >= 0 && m.key < 256) {
            // The held state must be read before it is set below, so a lock key flips on a fresh
            // press and not on auto-repeat.
            if (m.key == VK_CAPITAL && !held[m.key])
                capsLock = !capsLock;
            if (m.key == VK_NUMLOCK && !held[m.key])
                numLock = !numLock;
            if (m.key == VK_SCROLL && !held[m.key])
                scrollLock = !scrollLock;
            held[m.key] = true;
        }
        // A negative character asks for translation from the key and modifiers; one supplied by
        // the caller is kept.
        if (m.chr < 0)
            m.chr = TranslateKeyToChar(m.key, held[VK_SHIFT], held[VK_CONTROL], held[VK_MENU], capsLock);
    } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) {
        // A release gives the key's character with the state at the release.
        if (m.chr < 0)
            m.chr = TranslateKeyToChar(m.key, held[VK_SHIFT], held[VK_CONTROL], held[VK_MENU], capsLock);
        // Cleared after the translation, so a Shift being released still counts as held for its
        // own message.
        if (m.key >= 0 && m.key < 256)
            held[m.key] = false;
    } else if (m.message == WM_MOUSEMOVE || (m.message >= WM_LBUTTONDOWN && m.message <= WM_MBUTTONDBLCLK)) {
        // The wheel message lies outside the range tested above, so scrolling leaves the stored
        // position alone.
        mouseX = m.x;
        mouseY = m.y;
        switch (m.message) {
        case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: held[VK_LBUTTON] = true; break;
        case WM_LBUTTONUP: held[VK_LBUTTON] = false; break;
        case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: held[VK_RBUTTON] = true; break;
        case WM_RBUTTONUP: held[VK_RBUTTON] = false; break;
        case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: held[VK_MBUTTON] = true; break;
        case WM_MBUTTONUP: held[VK_MBUTTON] = false; break;
        default: break;
        }
    }
    *out = m;
    return true;
}

bool HeadlessWindowSystem::IsKeyToggled(int vk)
{
    switch (vk) {
    case VK_CAPITAL: return capsLock;
    case VK_NUMLOCK: return numLock;
    case VK_SCROLL: return scrollLock;
    default: return false;
    }
}

bool HeadlessWindowSystem::GetDesktopMode(DisplayMode* mode)
{
    if (!desktopModeKnown)
        return false;
    *mode = desktop;
    return true;
}

void HeadlessWindowSystem::KeyDown(int vk, bool repeat, int chr)
{
    PlatformMessage m;
    // Alt is judged when the key is queued, but held changes only as messages are taken. For an
    // Alt combination, the Alt press must be taken before the second key is queued.
    bool alt = held[VK_MENU] || vk == VK_MENU;
    // VK_F1 + 9 is F10, which Windows reports as a system key even without Alt.
    m.message = (alt || vk == VK_F1 + 9) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    m.key = vk;
    m.repeat = repeat;
    m.chr = chr;
    queue.push_back(m);
}

void HeadlessWindowSystem::KeyUp(int vk)
{
    PlatformMessage m;
    bool alt = held[VK_MENU] || vk == VK_MENU;
    m.message = alt ? WM_SYSKEYUP : WM_KEYUP;
    m.key = vk;
    // Leaves the character to PeekMessage, which works it out when the release is taken.
    m.chr = -1;
    queue.push_back(m);
}

void HeadlessWindowSystem::MouseMove(int x, int y)
{
    PlatformMessage m;
    m.message = WM_MOUSEMOVE;
    m.x = x;
    m.y = y;
    queue.push_back(m);
}

namespace {
uint32_t ButtonMessage(int button, int kind) // kind 0 down, 1 up, 2 double click
{
    uint32_t base = button == 2 ? WM_RBUTTONDOWN : button == 4 ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
    // Relies on Windows numbering down, up and double click consecutively for each button. Button
    // 2 with kind 1 gives 0x204 + 1 = 0x205, WM_RBUTTONUP. Buttons other than 2 and 4 count as
    // left.
    return base + uint32_t(kind);
}
} // namespace

void HeadlessWindowSystem::MouseDown(int button, int x, int y)
{
    PlatformMessage m;
    m.message = ButtonMessage(button, 0);
    m.x = x;
    m.y = y;
    queue.push_back(m);
}

void HeadlessWindowSystem::MouseUp(int button, int x, int y)
{
    PlatformMessage m;
    m.message = ButtonMessage(button, 1);
    m.x = x;
    m.y = y;
    queue.push_back(m);
}

// Queues the four messages Windows sends: down, up, double click, up. The double click replaces
// the second down.
void HeadlessWindowSystem::DoubleClick(int x, int y)
{
    MouseDown(1, x, y);
    MouseUp(1, x, y);
    PlatformMessage m;
    m.message = WM_LBUTTONDBLCLK;
    m.x = x;
    m.y = y;
    queue.push_back(m);
    MouseUp(1, x, y);
}

void HeadlessWindowSystem::Wheel(int notches, int screenX, int screenY)
{
    PlatformMessage m;
    m.message = WM_MOUSEWHEEL;
    // One notch is WHEEL_DELTA, 120, so -2 notches give -240.
    m.wheelDelta = notches * WHEEL_DELTA;
    m.x = screenX;
    m.y = screenY;
    queue.push_back(m);
}

void HeadlessWindowSystem::CaptionDoubleClick()
{
    PlatformMessage m;
    m.message = WM_NCLBUTTONDBLCLK;
    m.hitTest = HTCAPTION;
    queue.push_back(m);
}

void HeadlessWindowSystem::Activate(bool active, bool minimized)
{
    PlatformMessage m;
    m.message = WM_ACTIVATE;
    m.active = active;
    m.minimized = minimized;
    queue.push_back(m);
}

// Only queues the system command; destroying the window is left to whoever handles it.
void HeadlessWindowSystem::Close()
{
    PlatformMessage m;
    m.message = WM_SYSCOMMAND;
    m.command = SC_CLOSE;
    queue.push_back(m);
}

// ---------------------------------------------------------------------------

std::unique_ptr<HeadlessPlatform> HeadlessPlatform_Create(const HeadlessOptions& options)
{
    auto p = std::make_unique<HeadlessPlatform>();
    p->name = "headless";
    auto clock = std::make_unique<HeadlessClock>();
    // The plain pointers give access to the headless types and must be taken before the moves
    // below empty the local owners.
    p->hclock = clock.get();
    auto windows = std::make_unique<HeadlessWindowSystem>(clock.get());
    p->hwindows = windows.get();
    auto dialogs = std::make_unique<HeadlessDialogs>();
    p->hdialogs = dialogs.get();
    p->clock = std::move(clock);
    p->windows = std::move(windows);
    p->dialogs = std::move(dialogs);
    p->files = std::make_unique<PlatformFiles>(options.programFolder, options.userFolder);
    if (options.withGfx)
        p->gfx = Headless_CreateGfxSystem();
    if (options.withSound)
        p->sound = Headless_CreateSoundSystem();
    if (options.withMedia)
        p->media = Headless_CreateMediaSystem();
    return p;
}

std::unique_ptr<Platform> HeadlessPlatform_CreateDefault()
{
    return HeadlessPlatform_Create(HeadlessOptions());
}
