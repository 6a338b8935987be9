/*
 * The engine core: construction and the reference count, the state table,
 * start-up and shutdown of the system, the window procedure, the frame loop,
 * the timer, the random generator and the power status.
 *
 * The frame loop takes every pending message before it runs a frame, so the
 * frame sees all input that arrived since the last one. A frame measures
 * whole milliseconds since the previous one (at least 1); a step above 0.2 s
 * (a stall, a dragged window) counts as 0.01 s, or as the fixed step when a
 * frame rate is set, so the game never jumps. While the window is inactive
 * the loop only pumps messages and sleeps, unless ENGINE_DONTSUSPEND is on.
 */
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "engine/engine_hooks.h"
#include "engine/engine_local.h"
#include "engine/gfx_local.h"
#include "engine/input_local.h"
#include "engine/resource_local.h"
#include "engine/sound_local.h"
#include "engine/splash_png.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/system.h"

// Release clears this pointer when the engine it names is deleted. engineCreate only returns the
// engine and does not store it here.
Engine* g_engine = nullptr;
EngineHooks g_engineHooks;
bool CanWorkInWindowedMode = true;

// One engine serves every caller of engineCreate. The count is the number of successful calls not
// yet matched by a Release.
Engine_Impl* Engine_Impl::s_instance = nullptr;
int Engine_Impl::s_refCount = 0;

namespace {

// The generator's state and its lock: the music thread draws from it too.
// Recursive, so that a thread holding it (EngineRandomHold) still draws.
std::recursive_mutex g_randomLock;
uint32_t g_randomState = 0;

// Copies at most cap - 1 bytes and ends the text. src may be dst itself or
// overlap it (a getter's own buffer handed back to its setter).
void CopyText(char* dst, size_t cap, const char* src)
{
    if (!src)
        src = "";
    // A longer text is cut: with cap 4, "abcdef" becomes "abc" and the closing zero. cap must be
    // at least 1, because cap - 1 would wrap round for 0.
    size_t n = strnlen(src, cap - 1);
    std::memmove(dst, src, n);
    dst[n] = 0;
}

// System_Start calls its frame function without arguments, so this wrapper reaches the engine
// through the single instance.
bool SplashFrameFunc()
{
    return Engine_Impl::Instance()->SplashFrame();
}

} // namespace

// The version must match exactly, and g_platform must be set beforehand because the constructor
// asks it for the program folder. Each non-null result counts as one reference and needs its own
// Release.
Engine* engineCreate(int version)
{
    if (version != ENGINE_VERSION || !g_platform)
        return nullptr;
    if (!Engine_Impl::s_instance)
        Engine_Impl::s_instance = new Engine_Impl();
    Engine_Impl::s_refCount++;
    return Engine_Impl::s_instance;
}

Engine_Impl::Engine_Impl()
{
    // Paths are kept with backslashes, so "/games/demo" becomes "\games\demo". The wide copy is
    // made from appPath and therefore has to follow the copy into it.
    std::string folder = g_platform->files->ProgramFolder();
    for (char& c : folder)
        if (c == '/')
            c = '\\';
    CopyText(appPath, sizeof(appPath), folder.c_str());
    appPathW = AnsiToWide(appPath);

    GfxConstruct();
    InputConstruct();
    ResourceConstruct();
}

// Takes the three parts down in the reverse of the order in which the constructor set them up.
Engine_Impl::~Engine_Impl()
{
    ResourceDestruct();
    InputDestruct();
    GfxDestruct();
}

// Earlier releases only lower the count. The last one shuts the system down if a window is still
// open, drops the attached packs and deletes the engine, after which engineCreate builds a fresh
// one.
void Engine_Impl::Release()
{
    if (--s_refCount > 0)
        return;
    if (window)
        System_Shutdown();
    Resource_RemoveAllPacks();
    delete this;
    s_instance = nullptr;
    s_refCount = 0;
    if (g_engine == this)
        g_engine = nullptr;
}

// ---------------------------------------------------------------------------
// Errors and the log

void Engine_Impl::ReportError(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(lastError, sizeof(lastError), format, ap);
    va_end(ap);
    // The finished message goes through "%s", so a percent sign in it is not taken as a format
    // instruction.
    System_Log("%s", lastError);
}

// Points into the engine's own buffer, so the next ReportError changes the text under a caller
// that kept the pointer.
const char* Engine_Impl::System_GetErrorMessage()
{
    return lastError;
}

void Engine_Impl::System_Log(const char* format, ...)
{
    // Diagnostics are discarded (no log file is written) unless someone
    // listens through the hooks.
    if (!g_engineHooks.logLine || !format)
        return;
    // Lines longer than 1023 characters are cut.
    char line[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(line, sizeof(line), format, ap);
    va_end(ap);
    g_engineHooks.logLine(line);
}

bool Engine_Impl::System_Launch(const char* url)
{
    return g_platform->dialogs->ShellOpen(url);
}

void Engine_Impl::System_ShowWindowedFallback()
{
    const char* caption = "Problem launching";
    const char* text = "Game cannot be opened in fullscreen mode because some problems with driver of videoadapter. "
                       "Game launched in windowed mode.";
    if (g_engineHooks.getText) {
        caption = g_engineHooks.getText(caption);
        text = g_engineHooks.getText(text);
    }
    g_platform->dialogs->MessageBox(text, caption, MessageBoxIcon::Warning);
}

// Can differ from what was asked for, since System_Initiate turns it on for a parent window or
// when full-screen graphics fail to start.
bool Engine_Impl::System_IsWindowed()
{
    return windowed;
}

// ---------------------------------------------------------------------------
// Start-up and shutdown

bool Engine_Impl::System_Initiate()
{
    System_Log("Engine Started..\n");
    // The version is printed in hexadecimal, the part above the low byte first: 0x180 would show
    // as 1.80.
    System_Log("Engine version: %X.%X", ENGINE_VERSION >> 8, ENGINE_VERSION & 0xFF);
    std::time_t now = std::time(nullptr);
    std::tm lt {};
    localtime_r(&now, &lt);
    System_Log("Date: %02d.%02d.%d, %02d:%02d:%02d\n", lt.tm_mday, lt.tm_mon + 1, lt.tm_year + 1900, lt.tm_hour, lt.tm_min, lt.tm_sec);
    System_Log("Application: %s", winTitle);
    unsigned major, minor;
    Platform_GetVersion(&major, &minor);
    System_Log("OS: %u.%u", major, minor);
    unsigned long totalK, freeK;
    Platform_GetMemoryStatus(&totalK, &freeK);
    System_Log("Memory: %ldK total, %ldK free\n", totalK, freeK);

    // Kept because the steps below may turn windowed on; the comparison after GfxInit needs the
    // caller's original wish.
    const bool windowedRequested = windowed;
    PlatformWindowSystem* ws = g_platform->windows.get();

    if (!ws->Register()) {
        ReportError("Can't register window class");
        return false;
    }
    // Lets System_Shutdown unregister the class once, and only if registering it succeeded.
    windowClassRegistered = true;

    // Both placements are worked out now so that the GfxInit loop can change to the windowed one
    // later. For a 1366 by 768 client area with borders of 8, a caption of 30 and a 1920 by 1080
    // screen, the window is 1382 by 814 at 269, 133.
    int scrW, scrH, borderW, borderH, captionH;
    ws->GetScreenSize(&scrW, &scrH);
    ws->GetFrameMetrics(&borderW, &borderH, &captionH);
    windowedPlacement.style = WindowStyle::Windowed;
    windowedPlacement.width = screenWidth + borderW * 2;
    windowedPlacement.height = screenHeight + borderH * 2 + captionH;
    windowedPlacement.x = (scrW - windowedPlacement.width) / 2;
    windowedPlacement.y = (scrH - windowedPlacement.height) / 2;
    windowedPlacement.topmost = false;
    fullscreenPlacement.style = WindowStyle::Fullscreen;
    fullscreenPlacement.x = 0;
    fullscreenPlacement.y = 0;
    fullscreenPlacement.width = screenWidth;
    fullscreenPlacement.height = screenHeight;
    fullscreenPlacement.topmost = true;
    // Inside a parent the window is a borderless child at the parent's origin, and full screen is
    // ruled out.
    if (parentWindow) {
        windowedPlacement = WindowPlacement { WindowStyle::Child, 0, 0, screenWidth, screenHeight, false };
        windowed = true;
    }

    window = ws->CreateWindow(winTitle, windowed ? windowedPlacement : fullscreenPlacement);
    if (!window) {
        ReportError("Can't create window");
        return false;
    }
    window->Show();

    Random_Seed(0);
    ReadPowerStatus();
    InitInput();

    // Runs at most twice. A full-screen failure turns windowed on, moves the existing window and
    // tries again; a failure while windowed ends the start-up.
    while (!GfxInit()) {
        if (windowed) {
            System_Shutdown();
            return false;
        }
        windowed = true;
        window->SetPlacement(windowedPlacement);
    }

    // The settings are rewritten and the player told only if windowed was turned on during this
    // call, and either the settings ask for full screen or no profile file is reported. A missing
    // profileFileExists hook counts as no profile.
    if (windowed && !windowedRequested
        && ((g_engineHooks.settingsFullscreen && g_engineHooks.settingsFullscreen())
            || !(g_engineHooks.profileFileExists && g_engineHooks.profileFileExists()))) {
        if (g_engineHooks.setVideoMode)
            g_engineHooks.setVideoMode(1366, 768, false, true);
        if (g_engineHooks.saveSettings)
            g_engineHooks.saveSettings();
        System_ShowWindowedFallback();
    }

    if (!InitSound()) {
        System_Shutdown();
        return false;
    }

    System_Log("Init done.\n");
    // The clocks start here, after the device and sound are up, so the time spent on them does not
    // enter the first frame's step.
    time = 0;
    frameStart = fpsStart = g_platform->clock->Milliseconds();
    frameCounter = 0;
    rawDelta = 0;
    fps = 0;

    // The splash borrows the normal frame loop by putting its own frame function in place, and
    // System_Start returns once that function reports true. The caller's callbacks and parent are
    // put back afterwards.
    if (showSplash) {
        g_platform->clock->Sleep(200);
        engineCallback savedFrame = frameFunc;
        engineCallback savedRender = renderFunc;
        HWND savedParent = parentWindow;
        // With a parent set, System_Start would run a single frame and skip the messages, so the
        // parent is hidden for the length of the splash.
        parentWindow = nullptr;
        frameFunc = SplashFrameFunc;
        // SplashFrame draws by itself; a render function left in place would draw over it after
        // each frame and on WM_PAINT.
        renderFunc = nullptr;
        splashTime = 0;
        splashTexture = Texture_Load(reinterpret_cast<const char*>(kSplashPng), uint32_t(sizeof(kSplashPng)), false);
        System_Start();
        if (splashTexture)
            Texture_Free(splashTexture);
        splashTexture = 0;
        frameFunc = savedFrame;
        renderFunc = savedRender;
        parentWindow = savedParent;
    }
    return true;
}

// Fades in for 0.25 s, stays opaque until 1 s and fades out until 1.25 s, then returns true to end
// the loop. At t = 0.125 and again at t = 1.125 alpha is 127, half of 255 cut to a whole number.
bool Engine_Impl::SplashFrame()
{
    splashTime += delta;
    float t = splashTime;
    int alpha;
    if (t < 0.25f)
        alpha = int(t * 4 * 255);
    else if (t < 1.0f)
        alpha = 255;
    else if (t < 1.25f)
        alpha = int((1 - (t - 1) * 4) * 255);
    else
        return true;

    engineQuad q {};
    float x = (screenWidth - 128) / 2.0f;
    float y = (screenHeight - 128) / 2.0f;
    // Corners run clockwise from the top left, and the texture coordinates below follow the same
    // order. The 128 by 128 picture is centred on the screen.
    const float xs[4] = { x, x + 128, x + 128, x };
    const float ys[4] = { y, y, y + 128, y + 128 };
    const float us[4] = { 0, 1, 1, 0 };
    const float vs[4] = { 0, 0, 1, 1 };
    for (int i = 0; i < 4; ++i) {
        q.v[i].x = xs[i];
        q.v[i].y = ys[i];
        q.v[i].z = 0.5f;
        // White leaves the picture's own colours alone, so only the top byte changes its opacity:
        // alpha 127 gives 0x7FFFFFFF.
        q.v[i].col = (uint32_t(alpha) << 24) | 0xFFFFFF;
        q.v[i].tx = us[i];
        q.v[i].ty = vs[i];
    }
    q.tex = splashTexture;
    q.blend = BLEND_ALPHABLEND;
    // If the scene cannot begin, this frame draws nothing, but splashTime has already moved on, so
    // the splash still ends on time.
    if (Gfx_BeginScene(0)) {
        Gfx_Clear(0);
        Gfx_RenderQuad(&q);
        Gfx_EndScene();
    }
    return false;
}

// Safe to call more than once: a failing start-up shuts the system down
// itself, and its caller then shuts down again on the way out.
void Engine_Impl::System_Shutdown()
{
    System_Log("\nFinishing..");
    CloseEnumeration();
    ClearInputQueue();
    ShutdownSound();
    // Graphics are released while the window they present to still exists, and the window goes
    // before its class is unregistered. With window null, System_Start refuses to run and Release
    // skips a second shutdown.
    ReleaseGraphics();
    window.reset();
    if (windowClassRegistered) {
        g_platform->windows->Unregister();
        windowClassRegistered = false;
    }
    System_Log("The End.");
}

// ---------------------------------------------------------------------------
// The window procedure

void Engine_Impl::FocusChange(bool a)
{
    // The callbacks run after the flag has changed, and their results are ignored.
    active = a;
    if (a) {
        if (focusGainFunc)
            focusGainFunc();
    } else {
        if (focusLostFunc)
            focusLostFunc();
    }
}

// System_Start hands over messages one at a time. Some are answered here, keys and mouse events go
// to InputMessage, and the rest are dropped. Closing the window calls this function again with
// WM_DESTROY.
void Engine_Impl::WindowProc(const PlatformMessage& msg)
{
    switch (msg.message) {
    case WM_CREATE:
        return;
    case WM_DESTROY:
        // Posts the WM_QUIT that makes System_Start leave its loop.
        g_platform->windows->PostQuit(0);
        return;
    case WM_ACTIVATE: {
        // A minimized window counts as inactive even when the message calls it active. Comparing
        // with the present state keeps a repeated message from calling the focus callbacks twice.
        bool a = msg.active && !msg.minimized;
        if (GfxDeviceExists() && a != active)
            FocusChange(a);
        return;
    }
    case WM_SIZE:
        if (GfxDeviceExists() && msg.sizeType == SIZE_RESTORED)
            OnResize(msg.width, msg.height);
        return;
    // A windowed game is redrawn through its render function outside the normal frame, so that
    // function must not rely on the frame function having just run.
    case WM_PAINT:
        if (GfxDeviceExists() && renderFunc && windowed)
            renderFunc();
        return;
    case WM_SETCURSOR:
        // The system pointer is hidden only over the client area of an active window, so it stays
        // visible on the title bar and borders.
        if (window)
            window->SetCursorVisible(!(active && msg.hitTest == HTCLIENT && hideMouse));
        return;
    case WM_SYSCOMMAND:
        if (msg.command == SC_CLOSE) {
            // An exit function that returns false refuses the closing and the game runs on.
            // Without one, closing is accepted.
            if (exitFunc && !exitFunc())
                return;
            active = false;
            // What the default handling does: the window goes, and with it the loop.
            PlatformMessage destroy;
            destroy.message = WM_DESTROY;
            WindowProc(destroy);
        }
        return;
    case WM_SYSKEYDOWN:
        // Alt+F4 arrives as a system key and takes the same path as the close command, including
        // the exit function's right to refuse. Other system keys are ordinary input.
        if (msg.key == VK_F4) {
            if (exitFunc && !exitFunc())
                return;
            active = false;
            PlatformMessage destroy;
            destroy.message = WM_DESTROY;
            WindowProc(destroy);
            return;
        }
        InputMessage(msg);
        return;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
        InputMessage(msg);
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// The frame loop

bool Engine_Impl::System_Start()
{
    if (!window) {
        ReportError("System_Start: System_Initiate wasn't called");
        return false;
    }
    if (!frameFunc) {
        ReportError("System_Start: No frame function defined");
        return false;
    }
    PlatformClock* clock = g_platform->clock.get();
    PlatformWindowSystem* ws = g_platform->windows.get();

    active = true;
    for (;;) {
        // With a parent window no messages are taken here, and each call runs one frame at most
        // before returning to the caller.
        if (!parentWindow) {
            PlatformMessage msg;
            if (ws->PeekMessage(&msg)) {
                if (msg.message == WM_QUIT)
                    break;
                WindowProc(msg);
                // Going back to the top empties the message queue before any frame is considered.
                continue;
            }
        }

        UpdateMouseOver();
        if (window) {
            bool hide = active && hideMouse && Input_IsMouseOver();
            // cursorHidden remembers the last setting, so the window is called only on a change
            // and not in every pass.
            if (hide != cursorHidden) {
                cursorHidden = hide;
                window->SetCursorVisible(!hide);
            }
        }

        if (!active && !dontSuspend) {
            // Input that arrives while suspended waits for the next frame,
            // so that a button pressed before the focus went still gets its
            // release. Only what is stale by then goes: the repeats of a
            // held key, and mouse moves that a later one has overtaken.
            DropStaleInput();
            clock->Sleep(1);
            continue;
        }

        // Waits for the clock to move on, so delta is at least 0.001 and game code can divide by
        // it.
        do {
            rawDelta = clock->Milliseconds() - frameStart;
        } while (rawDelta < 1);

        // Sleeps while more than 3 ms remain and then spins, because a sleep can overrun. At 60
        // frames per second fixedDelta is 16: a rawDelta of 12 sleeps, while 13 to 15 spin. Each
        // pass goes through the messages again. With no fixed step this test is false.
        if (rawDelta < uint32_t(fixedDelta)) {
            if (fixedDelta && rawDelta + 3 < uint32_t(fixedDelta))
                clock->Sleep(1);
            continue;
        }
        // Presentation tied to vertical sync paces the frames itself; where
        // it is not in effect (the driver refuses the swap interval, or
        // presents faster than the display shows), frames are held to the
        // display's refresh rate here, in sleeps of 1 ms.
        const uint32_t refreshMs = fixedDelta ? 0u : VsyncFrameMs();
        // At 60 Hz refreshMs is 16, so the loop sleeps up to a rawDelta of 14 and spins at 15. A
        // value of 0 switches this hold off.
        if (rawDelta < refreshMs) {
            if (rawDelta + 1 < refreshMs)
                clock->Sleep(1);
            continue;
        }

        delta = float(rawDelta) / 1000.0f;
        if (delta > 0.2f)
            delta = fixedDelta ? float(fixedDelta) / 1000.0f : 0.01f;
        time += delta;

        // Taken before the frame function runs, so the time this frame spends working and drawing
        // counts towards the next step.
        frameStart = clock->Milliseconds();
        // The frame count is published about once a second, and the power status is read on the
        // same beat to keep that query out of ordinary frames.
        if (frameStart - fpsStart > 1000) {
            fps = frameCounter;
            frameCounter = 0;
            fpsStart = frameStart;
            ReadPowerStatus();
        } else {
            frameCounter++;
        }

        // A true result ends the loop at once, without drawing this frame.
        if (frameFunc())
            break;
        if (renderFunc)
            renderFunc();
        if (parentWindow)
            break;
        // Events are dropped only after the frame has run, so each frame sees its own input and
        // none of the previous frame's.
        ClearInputQueue();
    }

    ClearInputQueue();
    active = false;
    return true;
}

// ---------------------------------------------------------------------------
// The state table

void Engine_Impl::System_SetStateBool(int state, bool value)
{
    switch (state) {
    case ENGINE_WINDOWED:
        // Only the flag changes here; an open window is neither moved nor restyled.
        windowed = value;
        break;
    case ENGINE_ZBUFFER:
        // The depth buffer setting is fixed once the device exists, and a later change is ignored
        // without an error. ENGINE_ZTEST follows the same rule.
        if (!GfxDeviceExists())
            zBuffer = value;
        break;
    case ENGINE_TEXTUREFILTER:
        textureFilter = value;
        if (GfxDeviceExists())
            GfxApplyTextureFilter();
        break;
    case ENGINE_USESOUND:
        if (useSound != value) {
            useSound = value;
            // Before the window exists only the wish is stored, and System_Initiate starts the
            // sound. Afterwards a change takes effect at once.
            if (window) {
                if (useSound)
                    InitSound();
                else
                    ShutdownSound();
            }
        }
        break;
    case ENGINE_DONTSUSPEND:
        dontSuspend = value;
        break;
    case ENGINE_HIDEMOUSE:
        hideMouse = value;
        break;
    case ENGINE_SHOWSPLASH:
        showSplash = value;
        break;
    case ENGINE_WIDESCREEN:
        wideScreen = value;
        break;
    case ENGINE_ZTEST:
        if (!GfxDeviceExists())
            zTest = value;
        break;
    default:
        break;
    }
}

bool Engine_Impl::System_GetStateBool(int state)
{
    switch (state) {
    case ENGINE_WINDOWED: return windowed;
    case ENGINE_ZBUFFER: return zBuffer;
    case ENGINE_TEXTUREFILTER: return textureFilter;
    case ENGINE_USESOUND: return useSound;
    case ENGINE_DONTSUSPEND: return dontSuspend;
    case ENGINE_HIDEMOUSE: return hideMouse;
    case ENGINE_SHOWSPLASH: return showSplash;
    default: return false;
    }
}

void Engine_Impl::System_SetStateFunc(int state, engineCallback value)
{
    switch (state) {
    case ENGINE_FRAMEFUNC: frameFunc = value; break;
    case ENGINE_RENDERFUNC: renderFunc = value; break;
    case ENGINE_FOCUSLOSTFUNC: focusLostFunc = value; break;
    case ENGINE_FOCUSGAINFUNC: focusGainFunc = value; break;
    case ENGINE_GFXRESTOREFUNC: gfxRestoreFunc = value; break;
    case ENGINE_EXITFUNC: exitFunc = value; break;
    default: break;
    }
}

engineCallback Engine_Impl::System_GetStateFunc(int state)
{
    switch (state) {
    case ENGINE_FRAMEFUNC: return frameFunc;
    case ENGINE_RENDERFUNC: return renderFunc;
    case ENGINE_FOCUSLOSTFUNC: return focusLostFunc;
    case ENGINE_FOCUSGAINFUNC: return focusGainFunc;
    case ENGINE_EXITFUNC: return exitFunc;
    default: return nullptr;
    }
}

void Engine_Impl::System_SetStateHwnd(int state, HWND value)
{
    // A parent counts only before the window is created, since System_Initiate chooses the
    // placement from it.
    if (state == ENGINE_HWNDPARENT && !window)
        parentWindow = value;
}

// Answers for the engine's own window only, and with null before it is created or after shutdown.
// The engine keeps ownership.
HWND Engine_Impl::System_GetStateHwnd(int state)
{
    if (state == ENGINE_HWND)
        return window.get();
    return nullptr;
}

void Engine_Impl::System_SetStateInt(int state, int value)
{
    switch (state) {
    case ENGINE_SCREENWIDTH:
        screenWidth = value;
        break;
    case ENGINE_SCREENHEIGHT:
        screenHeight = value;
        break;
    case ENGINE_SCREENBPP:
        if (!GfxDeviceExists())
            screenBPP = value;
        break;
    case ENGINE_SAMPLERATE:
        // No sound library is ever loaded, so the rate is always taken.
        sampleRate = value;
        break;
    case ENGINE_FXVOLUME:
        fxVolume = value;
        SetSampleVolume(fxVolume);
        break;
    case ENGINE_MUSVOLUME:
        musVolume = value;
        SetMusicVolume(musVolume);
        break;
    case ENGINE_STREAMVOLUME:
        streamVolume = value;
        SetStreamVolume(streamVolume);
        break;
    case ENGINE_FPS:
        // A change of frame rate in the middle of a scene is ignored.
        if (GfxSceneActive())
            break;
        // Presentation is set again only when the value crosses between negative and non-negative.
        // The test needs the old fpsLimit, so the new value is passed along and stored afterwards.
        if (GfxDeviceExists() && ((fpsLimit < 0) != (value < 0)))
            GfxApplyPresentation(value);
        fpsLimit = value;
        // The step is cut to whole milliseconds: 60 gives 16. Zero, negative values and rates
        // above 1000 give 0, which means no fixed step.
        fixedDelta = value > 0 ? int(1000.0f / float(value)) : 0;
        break;
    default:
        break;
    }
}

int Engine_Impl::System_GetStateInt(int state)
{
    switch (state) {
    case ENGINE_SCREENWIDTH: return screenWidth;
    case ENGINE_SCREENHEIGHT: return screenHeight;
    case ENGINE_SCREENBPP: return screenBPP;
    case ENGINE_SAMPLERATE: return sampleRate;
    case ENGINE_FXVOLUME: return fxVolume;
    case ENGINE_MUSVOLUME: return musVolume;
    case ENGINE_STREAMVOLUME: return streamVolume;
    case ENGINE_FPS: return fpsLimit;
    case ENGINE_POWERSTATUS: return powerStatus;
    default: return 0;
    }
}

void Engine_Impl::System_SetStateString(int state, const char* value)
{
    switch (state) {
    // Only the pointer is stored, so a name passed here has to stay alive as long as it may be
    // read back.
    case ENGINE_ICON:
        // Kept as given: a name, or an integer resource id that is never
        // read as text. No icon resources exist here, so nothing is loaded.
        icon = value;
        break;
    case ENGINE_TITLE:
        CopyText(winTitle, sizeof(winTitle), value);
        if (window)
            window->SetTitle(winTitle);
        break;
    case ENGINE_INIFILE:
        // The path is built in a buffer that later Resource_MakePath calls reuse, so it is copied
        // out at once. Null clears the setting.
        if (value)
            CopyText(iniFile, sizeof(iniFile), Resource_MakePath(value));
        else
            iniFile[0] = 0;
        break;
    case ENGINE_LOGFILE:
        if (value)
            CopyText(logFile, sizeof(logFile), Resource_MakePath(value));
        else
            logFile[0] = 0;
        break;
    default:
        break;
    }
}

const char* Engine_Impl::System_GetStateString(int state)
{
    switch (state) {
    // An integer id is not the address of a text, so it is reported as null rather than handed to
    // a caller who would read it.
    case ENGINE_ICON: return (icon && !IsIntResource(icon)) ? icon : nullptr;
    case ENGINE_TITLE: return winTitle;
    // An unset file name reads back as null, whereas an unset title reads back as whatever
    // winTitle holds.
    case ENGINE_INIFILE: return iniFile[0] ? iniFile : nullptr;
    case ENGINE_LOGFILE: return logFile[0] ? logFile : nullptr;
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Random numbers, timer, power

void Engine_Impl::Random_Seed(int seed)
{
    // Seed 0 takes the clock and so varies from run to run; any other seed repeats the same
    // sequence.
    uint32_t s = seed ? uint32_t(seed) : g_platform->clock->Milliseconds();
    std::lock_guard<std::recursive_mutex> lock(g_randomLock);
    g_randomState = s;
}

// Both ends are included, and they may be given in either order. With -2 and 3 the range is 6, so
// a v of 10 leaves 4 and the result is 2.
int Engine_Impl::Random_Int(int min, int max)
{
    if (min > max)
        std::swap(min, max);
    uint32_t s;
    {
        std::lock_guard<std::recursive_mutex> lock(g_randomLock);
        // The unsigned product wraps at 32 bits, which is the generator's modulus. Random_Float
        // advances the same state, so mixing the two calls changes both sequences.
        g_randomState = g_randomState * 214013u + 2531011u;
        s = g_randomState;
    }
    // The low bits of such a generator repeat after short periods, and the modulo leans on them,
    // so higher bits are mixed in first.
    uint32_t v = s ^ (s >> 15);
    // Unsigned arithmetic keeps a wide span from overflowing. The full int range wraps to 0, where
    // every value is allowed and the modulo would divide by zero.
    uint32_t range = uint32_t(max) - uint32_t(min) + 1u;
    if (range != 0)
        v %= range;
    return int(uint32_t(min) + v);
}

float Engine_Impl::Random_Float(float min, float max)
{
    if (min > max)
        std::swap(min, max);
    uint32_t s;
    {
        std::lock_guard<std::recursive_mutex> lock(g_randomLock);
        g_randomState = g_randomState * 214013u + 2531011u;
        s = g_randomState;
    }
    // The top 16 bits give 65536 evenly spaced steps. The factor is about 1/65535, so 0 gives min
    // and 65535 gives max, to within rounding.
    return min + float(s >> 16) * 1.5259022e-5f * (max - min);
}

// Keeps other threads from drawing for as long as the object lives, so a run of draws stays
// unbroken. It must be destroyed on the thread that made it, as the mutex requires.
EngineRandomHold::EngineRandomHold()
{
    g_randomLock.lock();
}

EngineRandomHold::~EngineRandomHold()
{
    g_randomLock.unlock();
}

// The sum of the frame steps, not wall time: stalls count in their shortened form and suspended
// spells add next to nothing.
float Engine_Impl::Timer_GetTime()
{
    return time;
}

float Engine_Impl::Timer_GetDelta()
{
    return delta;
}

int Engine_Impl::Timer_GetFPS()
{
    return fps;
}

// The shortest frame time in milliseconds while vertical sync is chosen, or 0 for no hold. An
// unknown refresh rate counts as 60 Hz. 60 Hz gives 16 and 144 Hz gives 6.
uint32_t Engine_Impl::VsyncFrameMs() const
{
    if (fpsLimit != ENGINE_FPS_VSYNC || !GfxDeviceExists())
        return 0;
    int hz = GfxRefreshRate();
    if (hz <= 0)
        hz = 60;
    // Whole milliseconds below the refresh period, so that a display that
    // does pace the frames is never held back by this.
    return uint32_t(1000 / hz);
}

void Engine_Impl::ReadPowerStatus()
{
    powerStatus = Platform_GetPowerStatus();
}
