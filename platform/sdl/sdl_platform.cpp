/*
 * The SDL backend: window, messages, clock, message boxes and the shell.
 * The graphics, sound and media parts live in files of their own.
 */
#include <cstdio>
#include <cstring>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/gfx_device.h"
#include "platform/keys.h"
#include "platform/media_graph.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sound_device.h"

// POSIX leaves this declaration to the program. ShellOpen passes it on so that the child sees the
// same environment, including the display variables.
extern char** environ;

namespace {

// The time counts from SDL's start and wraps to 0 after about 49.7 days; intervals taken by
// unsigned 32-bit subtraction stay right across the wrap.
class SdlClock : public PlatformClock {
public:
    uint32_t Milliseconds() override { return SDL_GetTicks(); }
    void Sleep(uint32_t ms) override { SDL_Delay(ms); }
};

// A null driver means that video is not initialised. The two named drivers do run, but put nothing
// on a screen.
bool HasNoDisplay()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

class SdlDialogs : public PlatformDialogs {
public:
    void MessageBox(const char* text, const char* caption, MessageBoxIcon icon) override
    {
        // Passing null to a %s in the fprintf below would be undefined, so both strings are
        // replaced first.
        if (!text)
            text = "";
        if (!caption)
            caption = "";
        Uint32 flags = icon == MessageBoxIcon::Error ? SDL_MESSAGEBOX_ERROR
            : icon == MessageBoxIcon::Warning        ? SDL_MESSAGEBOX_WARNING
                                                     : SDL_MESSAGEBOX_INFORMATION;
        // The display test comes first, so no box is attempted where nobody could see or close it.
        // A box that SDL fails to show ends up on stderr as well.
        if (HasNoDisplay() || SDL_ShowSimpleMessageBox(flags, caption, text, nullptr) != 0)
            std::fprintf(stderr, "[%s] %s\n", caption, text);
    }

    // True means that xdg-open was started, not that it managed to open the target; its exit
    // status is dropped.
    bool ShellOpen(const char* target) override
    {
        if (!target || !target[0])
            return false;
        char prog[] = "xdg-open";
        // The target is one argument with no shell in between, so spaces in it need no quoting.
        // The list must end in a null pointer.
        char* argv[] = { prog, const_cast<char*>(target), nullptr };
        pid_t pid;
        // posix_spawnp returns the error number itself, not -1, so anything other than 0 is a
        // failure.
        if (posix_spawnp(&pid, prog, nullptr, nullptr, argv, environ) != 0)
            return false;
        // xdg-open hands the target on and ends; reap it without blocking the game.
        std::thread([pid] {
            // The pid was captured by value because ShellOpen may have returned, and its local be
            // gone, before this thread runs.
            int status;
            waitpid(pid, &status, 0);
        }).detach();
        return true;
    }
};

struct SdlPlatform : Platform {
    // The base class would destroy its members after this body, and so after SDL_Quit. The parts
    // that depend on SDL are therefore released by hand first, with gfx ahead of windows because
    // it was created with a raw pointer to the window system.
    ~SdlPlatform() override
    {
        media.reset();
        sound.reset();
        gfx.reset();
        windows.reset();
        SDL_Quit();
    }
};

} // namespace

// ---------------------------------------------------------------------------
// SdlWindow

SdlWindow::SdlWindow(SDL_Window* window)
    : m_window(window)
{
}

// The object owns the SDL window it was constructed with, so nothing else may destroy that handle.
SdlWindow::~SdlWindow()
{
    SDL_DestroyWindow(m_window);
}

void SdlWindow::SetTitle(const char* utf8)
{
    SDL_SetWindowTitle(m_window, utf8 ? utf8 : "");
}

void SdlWindow::SetPlacement(const WindowPlacement& placement)
{
    m_placement = placement;
    // In full screen the display mode decides the window's size; the
    // placement is kept for the return to a window.
    if (IsFullscreen())
        return;
    ApplyPlacement();
}

// A width or height of 0 or less leaves the present size alone while border, topmost state and
// position still change.
void SdlWindow::ApplyPlacement()
{
    SDL_SetWindowBordered(m_window, m_placement.style == WindowStyle::Windowed ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(m_window, m_placement.topmost ? SDL_TRUE : SDL_FALSE);
    if (m_placement.width > 0 && m_placement.height > 0)
        SDL_SetWindowSize(m_window, m_placement.width, m_placement.height);
    SDL_SetWindowPosition(m_window, m_placement.x, m_placement.y);
}

bool SdlWindow::IsFullscreen() const
{
    return (SDL_GetWindowFlags(m_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

// Leaves full screen, covers the desktop at its own mode, or switches the display to another mode.
// False means that SDL refused a step or that no mode has the exact size.
bool SdlWindow::SetDisplay(bool fullscreen, int width, int height, int refreshRate)
{
    if (!fullscreen) {
        if (IsFullscreen() && SDL_SetWindowFullscreen(m_window, 0) != 0)
            return false;
        // Runs even if the window was not in full screen, and brings back a placement that
        // SetPlacement could only store meanwhile.
        ApplyPlacement();
        return true;
    }
    int display = SDL_GetWindowDisplayIndex(m_window);
    if (display < 0)
        display = 0;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(display, &desktop) != 0)
        return false;
    // In this case refreshRate is ignored, as the desktop keeps its own rate.
    if (width == desktop.w && height == desktop.h) {
        // The desktop's own mode: cover it, change nothing.
        return SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    }
    SDL_DisplayMode want {};
    want.w = width;
    want.h = height;
    want.refresh_rate = refreshRate > 0 ? refreshRate : desktop.refresh_rate;
    SDL_DisplayMode mode;
    // SDL may answer with a larger mode, so the size is checked again: a request for 800x600
    // answered with 1024x768 is refused. The refresh rate may differ from the one asked for.
    if (!SDL_GetClosestDisplayMode(display, &want, &mode) || mode.w != width || mode.h != height)
        return false;
    // The mode has to be set before the switch below, because SDL_WINDOW_FULLSCREEN uses the
    // window's stored mode.
    if (SDL_SetWindowDisplayMode(m_window, &mode) != 0)
        return false;
    return SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN) == 0;
}

void SdlWindow::Show()
{
    SDL_ShowWindow(m_window);
}

void SdlWindow::Focus()
{
    SDL_RaiseWindow(m_window);
}

void SdlWindow::CaptureMouse(bool capture)
{
    SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

void SdlWindow::WarpMouse(int x, int y)
{
    // Without this test the pointer could be pulled away while the user works in another program.
    if (SDL_GetMouseFocus() == m_window || SDL_GetKeyboardFocus() == m_window)
        SDL_WarpMouseInWindow(m_window, x, y);
}

// Works from desktop coordinates, so it also answers while the pointer is outside the window; the
// result can then be negative or beyond the size. With the pointer at 500,300 and the window at
// 420,250 it gives 80,50.
bool SdlWindow::GetMousePos(int* x, int* y)
{
    int gx, gy, wx, wy;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(m_window, &wx, &wy);
    *x = gx - wx;
    *y = gy - wy;
    return true;
}

bool SdlWindow::IsMouseOver()
{
    if (SDL_GetMouseFocus() != m_window)
        return false;
    int x, y, w, h;
    // These coordinates are relative to the window with mouse focus, which is why focus is tested
    // first. A captured mouse can keep that focus outside the window, hence the bounds check.
    SDL_GetMouseState(&x, &y);
    SDL_GetWindowSize(m_window, &w, &h);
    return x >= 0 && y >= 0 && x < w && y < h;
}

void SdlWindow::SetCursorVisible(bool visible)
{
    // Compares with the last state requested here, so a direct SDL_ShowCursor call elsewhere would
    // put this record out of step.
    if (m_cursorShown == int(visible))
        return;
    m_cursorShown = int(visible);
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlWindow::ScreenToClient(int* x, int* y)
{
    int wx, wy;
    SDL_GetWindowPosition(m_window, &wx, &wy);
    *x -= wx;
    *y -= wy;
}

void SdlWindow::GetClientSize(int* w, int* h)
{
    SDL_GetWindowSize(m_window, w, h);
}

// ---------------------------------------------------------------------------
// SdlWindowSystem

SdlWindowSystem::SdlWindowSystem() = default;
SdlWindowSystem::~SdlWindowSystem() = default;

// There is no window class to register; this just reports whether SDL's video part is running.
bool SdlWindowSystem::Register()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

void SdlWindowSystem::Unregister()
{
}

std::unique_ptr<PlatformWindow> SdlWindowSystem::CreateWindow(const char* title, const WindowPlacement& placement)
{
    // SDL reads these attributes when it creates an OpenGL window, so they must be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);

    // The window stays hidden until Show is called, so its setup is not seen.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (placement.style != WindowStyle::Windowed)
        flags |= SDL_WINDOW_BORDERLESS;
    if (placement.topmost)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    SDL_Window* w = SDL_CreateWindow(title ? title : "", placement.x, placement.y,
        placement.width > 0 ? placement.width : 1, placement.height > 0 ? placement.height : 1, flags);
    if (!w)
        return nullptr;
    // Characters come from the key events in Translate, so SDL's separate text input is switched
    // off.
    SDL_StopTextInput();
    auto window = std::make_unique<SdlWindow>(w);
    // The caller gets the ownership; this pointer is valid only as long as the caller keeps the
    // window.
    m_window = window.get();
    return window;
}

// SDL is asked only once the queue has run dry, and then all its pending events are translated in
// one go. Some events yield no message, so the queue can still be empty afterwards.
bool SdlWindowSystem::PeekMessage(PlatformMessage* out)
{
    if (m_queue.empty()) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            Translate(e);
    }
    if (m_queue.empty())
        return false;
    *out = m_queue.front();
    m_queue.pop_front();
    // The held keys follow the messages as they are taken, not as SDL
    // delivered them: a whole batch is translated at once, and the flags of
    // each event must be the state at that event.
    switch (out->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Key 0 and codes above 255 are left out of the table. Key messages added through
        // PostMessage pass here too and change the held state.
        if (out->key > 0 && out->key < 256)
            m_held[out->key] = true;
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (out->key > 0 && out->key < 256)
            m_held[out->key] = false;
        break;
    default:
        break;
    }
    return true;
}

void SdlWindowSystem::PostMessage(const PlatformMessage& msg)
{
    m_queue.push_back(msg);
}

// Mouse buttons are read live from SDL, whereas keys reflect the messages taken so far by
// PeekMessage.
bool SdlWindowSystem::IsKeyHeld(int vk)
{
    if (vk < 0 || vk > 255)
        return false;
    if (vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON) {
        Uint32 b = SDL_GetMouseState(nullptr, nullptr);
        return vk == VK_LBUTTON ? (b & SDL_BUTTON_LMASK) : vk == VK_RBUTTON ? (b & SDL_BUTTON_RMASK) : (b & SDL_BUTTON_MMASK);
    }
    return m_held[vk];
}

bool SdlWindowSystem::IsKeyToggled(int vk)
{
    SDL_Keymod mod = SDL_GetModState();
    switch (vk) {
    case VK_CAPITAL: return (mod & KMOD_CAPS) != 0;
    case VK_NUMLOCK: return (mod & KMOD_NUM) != 0;
    case VK_SCROLL: return (mod & KMOD_SCROLL) != 0;
    default: return false;
    }
}

void SdlWindowSystem::GetScreenSize(int* w, int* h)
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        *w = mode.w;
        *h = mode.h;
    } else {
        *w = *h = 0;
    }
}

void SdlWindowSystem::GetFrameMetrics(int* borderW, int* borderH, int* captionH)
{
    // The window manager draws the frame outside the client area here, so
    // a window is sized by its client area alone.
    *borderW = *borderH = *captionH = 0;
}

namespace {

// Channel order is not preserved: BGR888 is reported as X8R8G8B8 too. Formats not listed are
// judged by depth, so 24 bits or more count as X8R8G8B8, 16 as R5G6B5, and the rest as unknown.
int FormatOf(Uint32 sdlFormat)
{
    switch (sdlFormat) {
    case SDL_PIXELFORMAT_ARGB8888: return GFXFMT_A8R8G8B8;
    case SDL_PIXELFORMAT_RGB888:
    case SDL_PIXELFORMAT_BGR888:
    case SDL_PIXELFORMAT_RGBX8888: return GFXFMT_X8R8G8B8;
    case SDL_PIXELFORMAT_RGB565: return GFXFMT_R5G6B5;
    case SDL_PIXELFORMAT_RGB555: return GFXFMT_X1R5G5B5;
    case SDL_PIXELFORMAT_ARGB1555: return GFXFMT_A1R5G5B5;
    default:
        if (SDL_BITSPERPIXEL(sdlFormat) >= 24)
            return GFXFMT_X8R8G8B8;
        if (SDL_BITSPERPIXEL(sdlFormat) == 16)
            return GFXFMT_R5G6B5;
        return GFXFMT_UNKNOWN;
    }
}

} // namespace

bool SdlWindowSystem::GetDesktopMode(DisplayMode* mode)
{
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) != 0)
        return false;
    mode->width = m.w;
    mode->height = m.h;
    mode->refreshRate = m.refresh_rate;
    mode->format = FormatOf(m.format);
    return true;
}

std::vector<DisplayMode> SdlWindowSystem::GetDisplayModes()
{
    std::vector<DisplayMode> modes;
    // SDL returns a negative count on failure; the loop is then skipped and the list comes back
    // empty.
    int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0)
            continue;
        modes.push_back(DisplayMode { m.w, m.h, m.refresh_rate, FormatOf(m.format) });
    }
    return modes;
}

// Turns one SDL event into at most one queued message; an early return drops the event.
void SdlWindowSystem::Translate(const SDL_Event& e)
{
    PlatformMessage m;
    switch (e.type) {
    // When the last window is closed SDL sends both its close event and SDL_QUIT, so two close
    // commands can arrive.
    case SDL_QUIT:
        m.message = WM_SYSCOMMAND;
        m.command = SC_CLOSE;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            m.message = WM_ACTIVATE;
            m.active = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            m.message = WM_ACTIVATE;
            m.active = false;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            m.message = WM_ACTIVATE;
            m.active = false;
            m.minimized = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            m.message = WM_PAINT;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            m.message = WM_SIZE;
            m.sizeType = SIZE_RESTORED;
            m.width = e.window.data1;
            m.height = e.window.data2;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            m.message = WM_SYSCOMMAND;
            m.command = SC_CLOSE;
            break;
        default:
            return;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int vk = Sdl_KeyToVirtualKey(e.key.keysym);
        if (!vk)
            return;
        bool down = e.type == SDL_KEYDOWN;
        m.key = vk;
        m.scanCode = int(e.key.keysym.scancode);
        // m_held lags behind during a batch, so a second table follows the keys at translation
        // time. Both Shift keys share one code, so pressing the second while the first is down
        // counts as a repeat.
        m.repeat = down && (e.key.repeat != 0 || m_translatedDown[vk]);
        m_translatedDown[vk] = down;
        // The event's own modifiers: the live state is already past every
        // event read in this batch.
        bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        bool sys = alt || vk == VK_F1 + 9; // Alt combinations and F10 are system keys
        // Releases carry the key's character too, as the Windows
        // translation gives it.
        m.chr = Sdl_KeyToChar(e.key.keysym, vk);
        // SDL updates the modifiers before it sends the event, so the release of Alt no longer
        // carries the Alt flag; the VK_MENU test still makes it a system key.
        if (down)
            m.message = sys ? WM_SYSKEYDOWN : WM_KEYDOWN;
        else
            m.message = (sys || vk == VK_MENU) ? WM_SYSKEYUP : WM_KEYUP;
        break;
    }
    case SDL_MOUSEMOTION:
        m.message = WM_MOUSEMOVE;
        m.x = e.motion.x;
        m.y = e.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // SDL keeps counting rapid clicks, so presses 1, 2, 3 and 4 become down, double, down,
        // double.
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // The second press of a double click arrives as a double-click message.
        bool dbl = down && e.button.clicks >= 2 && e.button.clicks % 2 == 0;
        switch (e.button.button) {
        case SDL_BUTTON_LEFT: m.message = down ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP; break;
        case SDL_BUTTON_RIGHT: m.message = down ? (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: m.message = down ? (dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP; break;
        default: return;
        }
        m.x = e.button.x;
        m.y = e.button.y;
        break;
    }
    case SDL_MOUSEWHEEL: {
        int steps = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            steps = -steps;
        if (!steps)
            return;
        m.message = WM_MOUSEWHEEL;
        m.wheelDelta = steps * WHEEL_DELTA;
        // Wheel messages carry desktop coordinates, as on Windows, unlike the window-relative ones
        // of motion and buttons. ScreenToClient converts them.
        SDL_GetGlobalMouseState(&m.x, &m.y);
        break;
    }
    default:
        return;
    }
    m_queue.push_back(m);
}

// ---------------------------------------------------------------------------

namespace {

// True when the video driver in use was asked for by name (SDL_VIDEODRIVER,
// in the environment or as a hint; it may list several, split by commas).
bool DriverAskedFor(const char* driver)
{
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!asked || !asked[0])
        asked = SDL_getenv("SDL_VIDEODRIVER");
    if (!asked || !driver)
        return false;
    const size_t n = std::strlen(driver);
    for (const char* p = asked; *p;) {
        const char* end = std::strchr(p, ',');
        const size_t len = end ? size_t(end - p) : std::strlen(p);
        // The length must match as well, so a mere prefix does not count. For "x11,dummy" and the
        // driver dummy, the first entry fails with 3 against 5 and the second matches.
        if (len == n && SDL_strncasecmp(p, driver, n) == 0)
            return true;
        if (!end)
            break;
        p = end + 1;
    }
    return false;
}

} // namespace

std::unique_ptr<Platform> SdlPlatform_Create()
{
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "Quillmoor6: no display could be opened (%s)\n", SDL_GetError());
        return nullptr;
    }
    // Without a display SDL falls back to drivers that show nothing; the
    // game would run unseen. They serve only where they are asked for by
    // name (the tests, a headless run).
    if (HasNoDisplay() && !DriverAskedFor(SDL_GetCurrentVideoDriver())) {
        std::fprintf(stderr,
            "Quillmoor6: no display could be opened: neither an X11 nor a Wayland display is available "
            "(is DISPLAY or WAYLAND_DISPLAY set?)\n");
        // No SdlPlatform exists yet whose destructor would shut SDL down, so it is done here.
        SDL_Quit();
        return nullptr;
    }
    auto p = std::make_unique<SdlPlatform>();
    p->name = "sdl";
    p->clock = std::make_unique<SdlClock>();
    auto windows = std::make_unique<SdlWindowSystem>();
    // The move below empties the unique_ptr, so the raw pointer that the graphics system needs is
    // taken beforehand.
    SdlWindowSystem* ws = windows.get();
    p->windows = std::move(windows);
    p->dialogs = std::make_unique<SdlDialogs>();
    p->files = std::make_unique<PlatformFiles>();
    p->gfx = SdlGl_CreateGfxSystem(ws);
    p->sound = Sdl_CreateSoundSystem();
    p->media = Ffmpeg_CreateMediaSystem();
    return p;
}
