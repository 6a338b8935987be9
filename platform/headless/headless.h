#ifndef PLATFORM_HEADLESS_H
#define PLATFORM_HEADLESS_H
/*
 * The headless backend: a test instrument.
 *
 * A clock the test steps, a scripted message queue, recorded message boxes
 * and shell calls, and (in their own files) a recording graphics device,
 * a memory sound device and a scripted media graph.
 *
 * The frame loop reads messages until the queue is empty and then runs a
 * frame. When a read finds the queue empty the idle hook runs once (the
 * default hook advances the clock by the frame step), so a test hook runs
 * exactly once per round of the loop: it can step the clock, push the next
 * frame's messages, or post WM_QUIT.
 */
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "platform/window.h"

class HeadlessClock : public PlatformClock {
public:
    uint32_t Milliseconds() override
    {
        // A loop that waits on the clock while nothing steps it would never
        // end; after very many reads of one value the clock moves by 1 ms.
        if (now == m_lastRead) {
            if (++m_sameReads > 100000) {
                ++now;
                m_sameReads = 0;
            }
        } else {
            m_lastRead = now;
            m_sameReads = 0;
        }
        return now;
    }
    // Sleeping advances the clock by the time slept.
    void Sleep(uint32_t ms) override { now += ms; slept += ms; }
    void Advance(uint32_t ms) { now += ms; }

    uint32_t now = 0;
    uint64_t slept = 0;

private:
    uint32_t m_lastRead = 0;
    uint32_t m_sameReads = 0;
};

class HeadlessWindowSystem;

class HeadlessWindow : public PlatformWindow {
public:
    explicit HeadlessWindow(HeadlessWindowSystem* owner, const char* title, const WindowPlacement& p);
    ~HeadlessWindow() override;

    void SetTitle(const char* utf8) override { title = utf8 ? utf8 : ""; }
    void SetPlacement(const WindowPlacement& p) override { placement = p; ++placementChanges; }
    void Show() override { shown = true; }
    void Focus() override { focused = true; }
    void CaptureMouse(bool c) override { captured = c; }
    void WarpMouse(int x, int y) override;
    bool GetMousePos(int* x, int* y) override;
    bool IsMouseOver() override;
    void SetCursorVisible(bool v) override { cursorVisible = v; }
    void ScreenToClient(int* x, int* y) override { *x -= placement.x; *y -= placement.y; }
    void GetClientSize(int* w, int* h) override { *w = placement.width; *h = placement.height; }
    void* NativeHandle() override { return this; }

    std::string title;
    WindowPlacement placement;
    int placementChanges = 0;
    bool shown = false;
    bool focused = false;
    bool captured = false;
    bool cursorVisible = true;
    std::vector<std::pair<int, int>> warps;

private:
    HeadlessWindowSystem* m_owner;
};

class HeadlessWindowSystem : public PlatformWindowSystem {
public:
    explicit HeadlessWindowSystem(HeadlessClock* clock);
    ~HeadlessWindowSystem() override;

    bool Register() override { return !failRegister; }
    void Unregister() override {}
    std::unique_ptr<PlatformWindow> CreateWindow(const char* title, const WindowPlacement& placement) override;
    bool PeekMessage(PlatformMessage* out) override;
    void PostMessage(const PlatformMessage& msg) override { queue.push_back(msg); }
    bool IsKeyHeld(int vk) override { return vk >= 0 && vk < 256 && held[vk]; }
    bool IsKeyToggled(int vk) override;
    void GetScreenSize(int* w, int* h) override { *w = screenW; *h = screenH; }
    void GetFrameMetrics(int* bw, int* bh, int* ch) override { *bw = *bh = *ch = 0; }
    bool GetDesktopMode(DisplayMode* mode) override;
    std::vector<DisplayMode> GetDisplayModes() override { return modes; }

    // Script helpers; each queues the messages a real window would get.
    // chr < 0 lets the backend compute the character from the held modifiers.
    void KeyDown(int vk, bool repeat = false, int chr = -1);
    void KeyUp(int vk);
    void KeyPress(int vk) { KeyDown(vk); KeyUp(vk); }
    void MouseMove(int x, int y);
    void MouseDown(int button, int x, int y); // button: 1 left, 2 right, 4 middle
    void MouseUp(int button, int x, int y);
    void Click(int x, int y) { MouseDown(1, x, y); MouseUp(1, x, y); }
    void DoubleClick(int x, int y); // down, up, double-click, up
    void Wheel(int notches, int screenX, int screenY);
    void CaptionDoubleClick();
    void Activate(bool active, bool minimized = false);
    void Close(); // the window's close box

    HeadlessClock* clock;
    std::deque<PlatformMessage> queue;
    // Runs when a read finds the queue empty (see above). Null: advance the
    // clock by frameStepMs.
    std::function<void()> idleHook;
    uint32_t frameStepMs = 16;
    uint64_t idleRounds = 0;

    bool failRegister = false;
    bool failCreateWindow = false;
    bool held[256] = {};
    bool capsLock = false, numLock = false, scrollLock = false;
    int screenW = 1920, screenH = 1080;
    bool desktopModeKnown = true;
    DisplayMode desktop { 1920, 1080, 60, GFXFMT_X8R8G8B8 };
    std::vector<DisplayMode> modes { { 1920, 1080, 60, GFXFMT_X8R8G8B8 }, { 1366, 768, 60, GFXFMT_X8R8G8B8 } };
    int mouseX = 0, mouseY = 0;      // client coordinates
    bool mouseInside = true;
    HeadlessWindow* window = nullptr; // the live window, or null
    int windowsCreated = 0;

private:
    bool m_hookArmed = true;
};

struct RecordedMessageBox {
    std::string text;
    std::string caption;
    MessageBoxIcon icon;
};

class HeadlessDialogs : public PlatformDialogs {
public:
    void MessageBox(const char* text, const char* caption, MessageBoxIcon icon) override
    {
        boxes.push_back({ text ? text : "", caption ? caption : "", icon });
    }
    bool ShellOpen(const char* target) override
    {
        opened.push_back(target ? target : "");
        return shellSucceeds;
    }

    std::vector<RecordedMessageBox> boxes;
    std::vector<std::string> opened;
    bool shellSucceeds = true;
};

struct HeadlessOptions {
    std::string programFolder; // empty: the executable's folder
    std::string userFolder;    // empty: the real per-user folder
    bool withGfx = true;
    bool withSound = true;
    bool withMedia = true;
};

// The headless platform, with typed access to its parts.
struct HeadlessPlatform : Platform {
    HeadlessClock* hclock = nullptr;
    HeadlessWindowSystem* hwindows = nullptr;
    HeadlessDialogs* hdialogs = nullptr;
};

std::unique_ptr<HeadlessPlatform> HeadlessPlatform_Create(const HeadlessOptions& options);

// Parts made by their own files.
std::unique_ptr<GfxSystem> Headless_CreateGfxSystem();
std::unique_ptr<SoundSystem> Headless_CreateSoundSystem();
std::unique_ptr<MediaSystem> Headless_CreateMediaSystem();

#endif
