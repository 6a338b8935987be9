#ifndef PLATFORM_WINDOW_H
#define PLATFORM_WINDOW_H
/*
 * Window and messages.
 *
 * The engine's window procedure runs on these messages: one fixed number
 * for each kind of event and the engine's key codes (platform/keys.h), so
 * that the procedure is one switch whatever the backend; each backend
 * translates its own events into them (the SDL backend from SDL events, the
 * headless backend from a script a test writes).
 */
#include <cstdint>
#include <memory>
#include <vector>

// Message numbers (the Windows values).
enum : uint32_t {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_SETCURSOR = 0x0020,
    WM_NCLBUTTONDBLCLK = 0x00A3,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCOMMAND = 0x0112,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSEWHEEL = 0x020A,
};

// WM_SYSCOMMAND commands, WM_SIZE types and hit-test codes used by the engine.
enum { SC_CLOSE = 0xF060 };
enum { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
enum { HTCLIENT = 1, HTCAPTION = 2 };
enum { WHEEL_DELTA = 120 };

// One message. Only the fields that belong to the message number are set.
struct PlatformMessage {
    uint32_t message = WM_NULL;
    int key = 0;           // virtual-key code (key messages)
    int scanCode = 0;      // hardware scan code (key messages)
    int chr = 0;           // character of the key with the keyboard state (key messages), 0 for none
    bool repeat = false;   // key messages: the key was already down
    int x = 0, y = 0;      // client coordinates (mouse messages); screen coordinates for the wheel
    int wheelDelta = 0;    // WM_MOUSEWHEEL: multiples of WHEEL_DELTA, positive away from the user
    int hitTest = 0;       // WM_NCLBUTTONDBLCLK, WM_SETCURSOR
    int command = 0;       // WM_SYSCOMMAND
    bool active = false;   // WM_ACTIVATE: activated (low word non-zero)
    bool minimized = false;// WM_ACTIVATE: minimised (high word non-zero)
    int sizeType = 0;      // WM_SIZE
    int width = 0, height = 0; // WM_SIZE: new client size
    int exitCode = 0;      // WM_QUIT
};

// Pixel formats of display modes and surfaces.
enum {
    GFXFMT_UNKNOWN = 0,
    GFXFMT_A8R8G8B8 = 21,
    GFXFMT_X8R8G8B8 = 22,
    GFXFMT_R5G6B5 = 23,
    GFXFMT_X1R5G5B5 = 24,
    GFXFMT_A1R5G5B5 = 25,
};

struct DisplayMode {
    int width = 0;
    int height = 0;
    int refreshRate = 0;
    int format = GFXFMT_UNKNOWN;
};

enum class WindowStyle { Windowed, Fullscreen, Child };

struct WindowPlacement {
    WindowStyle style = WindowStyle::Windowed;
    int x = 0, y = 0;
    int width = 0, height = 0; // outer size for Windowed (client size + frame), client size otherwise
    bool topmost = false;
};

// One top-level window. Created by PlatformWindowSystem::CreateWindow.
class PlatformWindow {
public:
    virtual ~PlatformWindow() = default;

    // Replaces the title; text is UTF-8.
    virtual void SetTitle(const char* utf8) = 0;
    // Moves and restyles the window (the frame change of a style switch).
    virtual void SetPlacement(const WindowPlacement& placement) = 0;
    virtual void Show() = 0;
    // Gives the window the keyboard focus.
    virtual void Focus() = 0;

    // Mouse capture: while captured the window receives mouse messages
    // from outside its client area.
    virtual void CaptureMouse(bool capture) = 0;
    // Moves the system cursor to a client point, in pixels.
    virtual void WarpMouse(int x, int y) = 0;
    // The cursor position in client coordinates; false when unknown.
    virtual bool GetMousePos(int* x, int* y) = 0;
    // True when the cursor lies inside the client area and no other window covers it.
    virtual bool IsMouseOver() = 0;
    virtual void SetCursorVisible(bool visible) = 0;

    // Converts a point from screen to client coordinates.
    virtual void ScreenToClient(int* x, int* y) = 0;
    // The client size in pixels.
    virtual void GetClientSize(int* w, int* h) = 0;
    // The backend's own window object (SDL_Window* for SDL), for the graphics device.
    virtual void* NativeHandle() = 0;
};

// The message queue, the keyboard state and the screen.
class PlatformWindowSystem {
public:
    virtual ~PlatformWindowSystem() = default;

    // Readies window creation (the window class registration). False on failure.
    virtual bool Register() = 0;
    virtual void Unregister() = 0;
    // Null on failure. The engine owns the window.
    virtual std::unique_ptr<PlatformWindow> CreateWindow(const char* title, const WindowPlacement& placement) = 0;

    // Takes the oldest pending message; false when none is pending.
    virtual bool PeekMessage(PlatformMessage* out) = 0;
    // Queues a message behind the pending ones.
    virtual void PostMessage(const PlatformMessage& msg) = 0;
    // Queues WM_QUIT with the exit code.
    void PostQuit(int exitCode)
    {
        PlatformMessage m;
        m.message = WM_QUIT;
        m.exitCode = exitCode;
        PostMessage(m);
    }

    // True while the key (virtual-key code) is held.
    virtual bool IsKeyHeld(int vk) = 0;
    // True while a toggle key (Caps Lock, Num Lock, Scroll Lock) is on.
    virtual bool IsKeyToggled(int vk) = 0;

    // The primary screen's size in pixels.
    virtual void GetScreenSize(int* w, int* h) = 0;
    // Sizes of the fixed window frame and of the caption, in pixels.
    virtual void GetFrameMetrics(int* borderW, int* borderH, int* captionH) = 0;
    // The desktop display mode; false when it cannot be read.
    virtual bool GetDesktopMode(DisplayMode* mode) = 0;
    // Every full-screen mode the display offers.
    virtual std::vector<DisplayMode> GetDisplayModes() = 0;
};

#endif
