#ifndef PLATFORM_SDL_BACKEND_H
#define PLATFORM_SDL_BACKEND_H
/*
 * Internals of the SDL backend, shared by its parts.
 */
#include <SDL.h>

#include <deque>
#include <memory>

#include "platform/window.h"

class GfxSystem;
class SoundSystem;
class MediaSystem;
class SdlWindowSystem;

// The engine's virtual-key code of an SDL key; 0 for keys without one.
int Sdl_KeyToVirtualKey(const SDL_Keysym& key);
// The character the key (with its code vk) gives with the modifiers of the
// event, as the Windows keyboard translation gives it; 0 for none.
int Sdl_KeyToChar(const SDL_Keysym& key, int vk);

class SdlWindow : public PlatformWindow {
public:
    explicit SdlWindow(SDL_Window* window);
    ~SdlWindow() override;

    void SetTitle(const char* utf8) override;
    void SetPlacement(const WindowPlacement& placement) override;
    void Show() override;
    void Focus() override;
    void CaptureMouse(bool capture) override;
    void WarpMouse(int x, int y) override;
    bool GetMousePos(int* x, int* y) override;
    bool IsMouseOver() override;
    void SetCursorVisible(bool visible) override;
    void ScreenToClient(int* x, int* y) override;
    void GetClientSize(int* w, int* h) override;
    void* NativeHandle() override { return m_window; }

    SDL_Window* Sdl() const { return m_window; }
    const WindowPlacement& Placement() const { return m_placement; }

    // Puts the window on the screen as the graphics device asks: in a window
    // at its placement, or in full screen at width by height. Full screen at
    // the desktop's own size covers the desktop without touching its video
    // mode; any other size switches to the display's mode of that size
    // (refreshRate 0: the desktop's rate, or the closest), and leaving full
    // screen gives the desktop its own mode back. False when no mode of that
    // size exists or SDL refuses; the window is then as it was.
    bool SetDisplay(bool fullscreen, int width, int height, int refreshRate);
    // True while the window covers the screen in either kind of full screen.
    bool IsFullscreen() const;

private:
    void ApplyPlacement();

    SDL_Window* m_window;
    WindowPlacement m_placement;
    int m_cursorShown = -1;
};

class SdlWindowSystem : public PlatformWindowSystem {
public:
    SdlWindowSystem();
    ~SdlWindowSystem() override;

    bool Register() override;
    void Unregister() override;
    std::unique_ptr<PlatformWindow> CreateWindow(const char* title, const WindowPlacement& placement) override;
    bool PeekMessage(PlatformMessage* out) override;
    void PostMessage(const PlatformMessage& msg) override;
    bool IsKeyHeld(int vk) override;
    bool IsKeyToggled(int vk) override;
    void GetScreenSize(int* w, int* h) override;
    void GetFrameMetrics(int* borderW, int* borderH, int* captionH) override;
    bool GetDesktopMode(DisplayMode* mode) override;
    std::vector<DisplayMode> GetDisplayModes() override;

    // The window created last (there is one), or null.
    SdlWindow* Window() const { return m_window; }
    void ForgetWindow(SdlWindow* w)
    {
        if (m_window == w)
            m_window = nullptr;
    }

private:
    void Translate(const SDL_Event& e);

    std::deque<PlatformMessage> m_queue;
    // Keys held as of the message taken last (IsKeyHeld), and as of the
    // event translated last (a key-down's repeat flag).
    bool m_held[256] = {};
    bool m_translatedDown[256] = {};
    SdlWindow* m_window = nullptr;
};

// Parts made by their own files.
std::unique_ptr<GfxSystem> SdlGl_CreateGfxSystem(SdlWindowSystem* windows);
std::unique_ptr<SoundSystem> Sdl_CreateSoundSystem();
std::unique_ptr<MediaSystem> Ffmpeg_CreateMediaSystem();

#endif
