#ifndef ENGINE_ENGINE_LOCAL_H
#define ENGINE_ENGINE_LOCAL_H
/*
 * Inside the engine: Engine_Impl, the one implementation of Engine.
 *
 * The object's state is split by area. The system part (window, state table,
 * frame loop, timer) lives here; graphics, input, resource files and the
 * sound layer keep their state in structs of their own, defined in
 * engine/<area>_local.h and implemented in engine/engine_<area>.cpp, so each area can
 * change without touching the others.
 */
#include <atomic>
#include <cstdarg>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "platform/window.h"

struct EngineGfx;
struct EngineInput;
struct EngineResources;
struct EngineSound;

// Integer resource ids travel in a pointer, as on Windows.
#define MAKEINTRESOURCE(i) (reinterpret_cast<const char*>(static_cast<uintptr_t>(i)))
inline bool IsIntResource(const char* p)
{
    return (reinterpret_cast<uintptr_t>(p) >> 16) == 0;
}

class Engine_Impl : public Engine {
public:
    Engine_Impl();
    ~Engine_Impl() override;

    static Engine_Impl* Instance() { return s_instance; }

    void Release() override;
    bool System_Initiate() override;
    bool System_IsWindowed() override;
    void System_Shutdown() override;
    void System_ShowWindowedFallback() override;
    bool System_Start() override;
    const char* System_GetErrorMessage() override;
    void System_Log(const char* format, ...) override;
    bool System_Launch(const char* url) override;
    bool System_Snapshot(const char* filename = nullptr) override;
    void System_SetStateBool(int state, bool value) override;
    void System_SetStateFunc(int state, engineCallback value) override;
    void System_SetStateHwnd(int state, HWND value) override;
    void System_SetStateInt(int state, int value) override;
    void System_SetStateString(int state, const char* value) override;
    bool System_GetStateBool(int state) override;
    engineCallback System_GetStateFunc(int state) override;
    HWND System_GetStateHwnd(int state) override;
    int System_GetStateInt(int state) override;
    const char* System_GetStateString(int state) override;
    void* Resource_Load(const char* filename, uint32_t* size = nullptr) override;
    void Resource_Free(void* res) override;
    bool Resource_AttachPack(const char* filename, const char* password = nullptr) override;
    void Resource_RemovePack(const char* filename) override;
    void Resource_RemoveAllPacks() override;
    char* Resource_MakePath(const char* filename = nullptr) override;
    std::wstring Resource_MakePathW(const std::wstring& filename) override;
    char* Resource_EnumFiles(const char* wildcard = nullptr) override;
    char* Resource_EnumFolders(const char* wildcard = nullptr) override;
    void Ini_SetInt(const char* section, const char* name, int value) override;
    int Ini_GetInt(const char* section, const char* name, int def_val) override;
    void Ini_SetFloat(const char* section, const char* name, float value) override;
    float Ini_GetFloat(const char* section, const char* name, float def_val) override;
    void Ini_SetString(const char* section, const char* name, const char* value) override;
    char* Ini_GetString(const char* section, const char* name, const char* def_val) override;
    void Random_Seed(int seed = 0) override;
    int Random_Int(int min, int max) override;
    float Random_Float(float min, float max) override;
    float Timer_GetTime() override;
    float Timer_GetDelta() override;
    int Timer_GetFPS() override;
    HEFFECT Effect_Load(const char* filename, uint32_t size = 0) override;
    void Effect_Free(HEFFECT eff) override;
    HCHANNEL Effect_Play(HEFFECT eff) override;
    HCHANNEL Effect_PlayEx(HEFFECT eff, int volume = 100, int pan = 0, float pitch = 1.0f, bool loop = false) override;
    HMUSIC Music_Load(const char* filename, uint32_t size = 0) override;
    void Music_Free(HMUSIC mus) override;
    HCHANNEL Music_Play(HMUSIC mus, bool loop, int volume = 100, int order = -1, int row = -1) override;
    void Music_SetAmplification(HMUSIC music, int ampl) override;
    int Music_GetAmplification(HMUSIC music) override;
    int Music_GetLength(HMUSIC music) override;
    void Music_SetPos(HMUSIC music, int order, int row) override;
    bool Music_GetPos(HMUSIC music, int* order, int* row) override;
    void Music_SetInstrVolume(HMUSIC music, int instr, int volume) override;
    int Music_GetInstrVolume(HMUSIC music, int instr) override;
    void Music_SetChannelVolume(HMUSIC music, int channel, int volume) override;
    int Music_GetChannelVolume(HMUSIC music, int channel) override;
    HSTREAM Stream_Load(const char* filename, uint32_t size = 0) override;
    void Stream_Free(HSTREAM stream) override;
    HCHANNEL Stream_Play(HSTREAM stream, bool loop, int volume = 100) override;
    void Channel_SetPanning(HCHANNEL chn, int pan) override;
    void Channel_SetVolume(HCHANNEL chn, int volume) override;
    void Channel_SetPitch(HCHANNEL chn, float pitch) override;
    void Channel_Pause(HCHANNEL chn) override;
    void Channel_Resume(HCHANNEL chn) override;
    void Channel_Stop(HCHANNEL chn) override;
    void Channel_PauseAll() override;
    void Channel_ResumeAll() override;
    void Channel_StopAll() override;
    bool Channel_IsPlaying(HCHANNEL chn) override;
    float Channel_GetLength(HCHANNEL chn) override;
    float Channel_GetPos(HCHANNEL chn) override;
    void Channel_SetPos(HCHANNEL chn, float fSeconds) override;
    void Channel_SlideTo(HCHANNEL channel, float time, int volume, int pan = -101, float pitch = -1) override;
    bool Channel_IsSliding(HCHANNEL channel) override;
    void Input_GetMousePos(float* x, float* y) override;
    void Input_SetMousePos(float x, float y) override;
    int Input_GetMouseWheel() override;
    bool Input_IsMouseOver() override;
    bool Input_KeyDown(int key) override;
    bool Input_KeyUp(int key) override;
    bool Input_GetKeyState(int key) override;
    const char* Input_GetKeyName(int key) override;
    int Input_GetKey() override;
    int Input_GetChar() override;
    bool Input_GetEvent(engineInputEvent* ev) override;
    bool Gfx_BeginScene(HTARGET target = 0) override;
    void Gfx_EndScene() override;
    int Gfx_GetWideScreenBorder() override;
    void Gfx_Clear(uint32_t color) override;
    void Gfx_RenderLine(float x1, float y1, float x2, float y2, uint32_t color = 0xFFFFFFFF, float z = 0.5f) override;
    void Gfx_RenderTriple(const engineTriple* triple) override;
    void Gfx_RenderQuad(const engineQuad* quad) override;
    engineVertex* Gfx_StartBatch(int prim_type, HTEXTURE tex, int blend, int* max_prim) override;
    void Gfx_FinishBatch(int nprim) override;
    void Gfx_SetClipping(int x = 0, int y = 0, int w = 0, int h = 0) override;
    void Gfx_SetTransform(float x = 0, float y = 0, float dx = 0, float dy = 0, float rot = 0, float hscale = 0, float vscale = 0) override;
    HTARGET Target_Create(int width, int height, bool zbuffer) override;
    void Target_Free(HTARGET target) override;
    HTEXTURE Target_GetTexture(HTARGET target) override;
    HTEXTURE Texture_Create(int width, int height) override;
    HTEXTURE Texture_Load(const char* filename, uint32_t size = 0, bool bMipmap = false) override;
    void Texture_Free(HTEXTURE tex) override;
    int Texture_GetWidth(HTEXTURE tex, bool bOriginal = false) override;
    int Texture_GetHeight(HTEXTURE tex, bool bOriginal = false) override;
    uint32_t* Texture_Lock(HTEXTURE tex, bool bReadOnly = true, int left = 0, int top = 0, int width = 0, int height = 0) override;
    void Texture_Unlock(HTEXTURE tex) override;
    bool Gfx_GetDevice(GfxDevice** device, GfxVertexBuffer** vertexBuffer) override;
    void Gfx_RestoreRenderState() override;
    void Gfx_RenderQuad2(const engineQuad2* quad) override;
    bool ResetDevice() override;
    bool Gfx_CheckWideScreenMode(int width, int height) override;
    void Gfx_ScalePointToScreen(float* x, float* y) override;

    // --- system (engine_system.cpp) ---------------------------------------

    // Keeps the text as the last error (cut at 255 characters) and logs it.
    void ReportError(const char* format, ...);
    // The window procedure: handles one message of the engine's window.
    void WindowProc(const PlatformMessage& msg);
    void FocusChange(bool active);
    void ReadPowerStatus();
    bool SplashFrame();
    // The least time of a frame, in milliseconds, while presentation is tied
    // to vertical sync: the display's refresh period; 0 otherwise.
    uint32_t VsyncFrameMs() const;

    // --- graphics (engine_gfx.cpp) ----------------------------------------

    void GfxConstruct();
    void GfxDestruct();
    bool GfxInit();            // the device set-up with the mode search
    bool RestoreGraphics();
    void ReleaseGraphics();
    void OnResize(int width, int height);
    bool GfxDeviceExists() const;
    bool GfxSceneActive() const; // the vertex array is locked
    // ENGINE_TEXTUREFILTER changed while the device exists.
    void GfxApplyTextureFilter();
    // ENGINE_FPS crosses between negative and non-negative while the device
    // exists: switches the presentation to newFps and restores the graphics.
    void GfxApplyPresentation(int newFps);
    // Places the window for the windowed or full-screen style in use.
    void AdjustWindow();
    // The mode search for a virtual screen of w by h: sets WideScreenData
    // and the found flag from the listed display modes.
    void ModeSearch(int w, int h);
    // The projection for a target of width by height, with the widescreen
    // terms when wide is set; kept as the current projection.
    void SetProjectionMatrix(int width, int height, bool wide);
    // The resources a reset takes away; false (with the error) on failure.
    bool InitLost();
    // Draws the pending primitives; relocks the vertex array unless the
    // scene ends.
    void RenderBatch(bool endScene = false);
    // Sends the device only the blend bits that differ from the current mode.
    void SetBlendMode(int blend);
    // Binds an engine texture to stage 0 as the batch's texture.
    void BindBatchTexture(HTEXTURE tex);
    // The area the mouse position is kept in: the full-screen mode while
    // widescreen fitting is active, else the screen size (back-buffer pixels).
    void GfxMouseArea(int* w, int* h) const;
    // Draw calls of the frame presented last (the screen's EndScene).
    int GfxDrawCallsLastFrame() const;
    // The refresh rate of the display in Hz, 0 when unknown.
    int GfxRefreshRate() const;

    // --- input (engine_input.cpp) -----------------------------------------

    void InputConstruct();
    void InputDestruct();
    void InitInput();
    void ClearInputQueue();
    // While the loop is suspended: drops the queued events that are stale
    // (repeated key-downs, mouse moves overtaken by a later one).
    void DropStaleInput();
    void UpdateMouseOver();
    // Key and mouse messages of the window procedure.
    void InputMessage(const PlatformMessage& msg);
    // Queues one event and updates the frame's input state. x, y in client
    // pixels, -1, -1 for the stored mouse position (key events).
    void BuildInputEvent(int type, int key, int chr, int flags, int x, int y);
    // The size that event positions are clamped to: the back buffer's, in pixels.
    void InputClampSize(int* width, int* height);

    // --- resource files (engine_resource.cpp) -----------------------------

    void ResourceConstruct();
    void ResourceDestruct();
    // Closes a running file enumeration.
    void CloseEnumeration();
    // Resource_EnumFiles (folders false) and Resource_EnumFolders.
    char* EnumNext(const char* wildcard, bool folders);

    // --- sound layer (engine_sound.cpp) -----------------------------------

    bool InitSound();
    void ShutdownSound();
    void SetSampleVolume(int volume);
    void SetMusicVolume(int volume);
    void SetStreamVolume(int volume);

    // --- state ------------------------------------------------------------

    std::unique_ptr<PlatformWindow> window;
    bool active = false;
    char lastError[256] = {};
    char appPath[260] = {};     // program folder with a trailing backslash
    std::wstring appPathW;

    engineCallback frameFunc = nullptr;
    engineCallback renderFunc = nullptr;
    engineCallback focusLostFunc = nullptr;
    engineCallback focusGainFunc = nullptr;
    engineCallback gfxRestoreFunc = nullptr;
    engineCallback exitFunc = nullptr;

    const char* icon = nullptr; // a resource name, or an integer id (IsIntResource)
    char winTitle[256] = "Engine";
    int screenWidth = 800;
    int screenHeight = 600;
    int screenBPP = 32;
    bool windowed = false;
    bool zBuffer = false;
    bool zTest = true;
    bool textureFilter = true;
    char iniFile[260] = {};
    char logFile[260] = {};
    bool useSound = true;
    int sampleRate = 44100;
    int fxVolume = 100;
    int musVolume = 100;
    int streamVolume = 100;
    int fpsLimit = 0;           // ENGINE_FPS
    bool hideMouse = true;
    bool dontSuspend = false;
    HWND parentWindow = nullptr;
    bool wideScreen = false;
    bool showSplash = true;
    int powerStatus = ENGINE_PWR_UNSUPPORTED;

    float time = 0;
    float delta = 0;
    int fixedDelta = 0;         // milliseconds
    int fps = 0;
    uint32_t frameStart = 0;
    uint32_t fpsStart = 0;
    uint32_t rawDelta = 0;
    int frameCounter = 0;

    bool windowClassRegistered = false;
    bool cursorHidden = false;

    // Windowed and full-screen placements, shared with the graphics set-up.
    WindowPlacement windowedPlacement;
    WindowPlacement fullscreenPlacement;

    float splashTime = 0;
    HTEXTURE splashTexture = 0;

    std::unique_ptr<EngineGfx> gfx;
    std::unique_ptr<EngineInput> input;
    std::unique_ptr<EngineResources> res;
    std::unique_ptr<EngineSound> snd;

private:
    static Engine_Impl* s_instance;
    static int s_refCount;
    friend Engine* engineCreate(int version);
};

#endif
