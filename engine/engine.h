#ifndef ENGINE_ENGINE_H
#define ENGINE_ENGINE_H
/*
 * The engine interface.
 *
 * One engine object per process, created by engineCreate and reached through
 * g_engine: the window and its message loop, the frame loop with its
 * callbacks, graphics, input, resource files, INI access, the timer and the
 * random generator. The 113 operations have fixed slots, numbered in the
 * comments below; a new operation goes after the last.
 *
 * Everything here runs on the main thread, except the random generator (the
 * music thread draws from it too; each draw is atomic, and EngineRandomHold
 * makes a run of draws atomic) and texture locking by
 * the video renderer (serialised with drawing by the video code).
 */
#include <cstdint>
#include <string>

class PlatformWindow;
class GfxDevice;
class GfxVertexBuffer;

// Interface version engineCreate accepts.
#define ENGINE_VERSION 0x180

// Handles. 0 is none everywhere.
typedef uint32_t HTEXTURE;
typedef uint32_t HTARGET;
typedef uint32_t HEFFECT;
typedef uint32_t HMUSIC;
typedef uint32_t HSTREAM;
typedef uint32_t HCHANNEL;
typedef PlatformWindow* HWND;

// A callback of the state table; a true result from the frame callback ends
// the frame loop.
typedef bool (*engineCallback)();

// Bool states.
enum {
    ENGINE_WINDOWED = 1,
    ENGINE_ZBUFFER = 2,
    ENGINE_TEXTUREFILTER = 3,
    ENGINE_USESOUND = 4,
    ENGINE_DONTSUSPEND = 5,
    ENGINE_HIDEMOUSE = 6,
    ENGINE_SHOWSPLASH = 7,
    ENGINE_WIDESCREEN = 100, // set only
    ENGINE_ZTEST = 101,      // set only
};

// Callback states.
enum {
    ENGINE_FRAMEFUNC = 8,
    ENGINE_RENDERFUNC = 9,
    ENGINE_FOCUSLOSTFUNC = 10,
    ENGINE_FOCUSGAINFUNC = 11,
    ENGINE_GFXRESTOREFUNC = 12,
    ENGINE_EXITFUNC = 13,
};

// Window states.
enum {
    ENGINE_HWND = 15,       // get only
    ENGINE_HWNDPARENT = 16, // set only, before the window exists
};

// Int states.
enum {
    ENGINE_SCREENWIDTH = 17,
    ENGINE_SCREENHEIGHT = 18,
    ENGINE_SCREENBPP = 19,
    ENGINE_SAMPLERATE = 20,
    ENGINE_FXVOLUME = 21,
    ENGINE_MUSVOLUME = 22,
    ENGINE_STREAMVOLUME = 23,
    ENGINE_FPS = 24,
    ENGINE_POWERSTATUS = 25, // get only
};

// String states.
enum {
    ENGINE_ICON = 26,
    ENGINE_TITLE = 27,
    ENGINE_INIFILE = 28,
    ENGINE_LOGFILE = 29,
};

// ENGINE_FPS values.
enum { ENGINE_FPS_UNLIMITED = 0, ENGINE_FPS_VSYNC = -1 };

// ENGINE_POWERSTATUS values besides a battery percentage.
enum { ENGINE_PWR_AC = -1, ENGINE_PWR_UNSUPPORTED = -2 };

// Blend bits of a primitive.
enum {
    BLEND_COLORADD = 1,    // vertex colour added to the texture colour; clear: multiplied
    BLEND_ALPHABLEND = 2,  // destination factor one minus source alpha; clear: one (additive)
    BLEND_ZWRITE = 4,      // depth writes on
    BLEND_VERTEXCOLOR = 8, // colour from the vertex alone, the texture supplies alpha
    BLEND_DEFAULT = BLEND_ALPHABLEND,
};

// Primitive kinds: the number of vertices of one primitive.
enum {
    ENGINEPRIM_LINES = 2,
    ENGINEPRIM_TRIPLES = 3,
    ENGINEPRIM_QUADS = 4,
};

// One vertex: position in virtual units, z 0 to 1, ARGB colour, texture
// coordinates. 24 bytes.
struct engineVertex {
    float x, y;
    float z;
    uint32_t col;
    float tx, ty;
};

struct engineTriple {
    engineVertex v[3];
    HTEXTURE tex;
    int blend;
};

// Vertices clockwise from the top left: top left, top right, bottom right, bottom left.
struct engineQuad {
    engineVertex v[4];
    HTEXTURE tex;
    int blend;
};

// A vertex with two pairs of texture coordinates. 32 bytes.
struct engineVertex2 {
    float x, y;
    float z;
    uint32_t col;
    float tx0, ty0;
    float tx1, ty1;
};

// A quad blending tex1 over tex0 by the vertex alpha.
struct engineQuad2 {
    engineVertex2 v[4];
    HTEXTURE tex0;
    HTEXTURE tex1;
    int blend;
};

// Input event types.
enum {
    INPUT_KEYDOWN = 1,
    INPUT_KEYUP = 2,
    INPUT_MBUTTONDOWN = 3,
    INPUT_MBUTTONUP = 4,
    INPUT_MOUSEMOVE = 5,
    INPUT_MOUSEWHEEL = 6,
    INPUT_CAPTIONDBLCLK = 7,
};

// Input event flags.
enum {
    ENGINE_INP_SHIFT = 1,
    ENGINE_INP_CTRL = 2,
    ENGINE_INP_ALT = 4,
    ENGINE_INP_CAPSLOCK = 8,
    ENGINE_INP_SCROLLLOCK = 16,
    ENGINE_INP_NUMLOCK = 32,
    ENGINE_INP_REPEAT = 64,
};

struct engineInputEvent {
    int type;   // INPUT_*
    int key;    // virtual-key code; 1 left, 2 right, 4 middle button
    int flags;  // ENGINE_INP_*
    int chr;    // the key's character, 0 for none
    int wheel;  // wheel steps, positive away from the user
    float x, y; // mouse position in back-buffer pixels
};

class Engine {
public:
    // 0
    virtual void Release() = 0;
    // 1 - 9
    virtual bool System_Initiate() = 0;
    virtual bool System_IsWindowed() = 0;
    virtual void System_Shutdown() = 0;
    virtual void System_ShowWindowedFallback() = 0;
    virtual bool System_Start() = 0;
    virtual const char* System_GetErrorMessage() = 0;
    // Discards its arguments: no log file is written.
    virtual void System_Log(const char* format, ...) = 0;
    virtual bool System_Launch(const char* url) = 0;
    // Saves the back buffer as a BMP file; false when there is no device, the
    // path does not fit or the file cannot be written.
    virtual bool System_Snapshot(const char* filename = nullptr) = 0;
    // 10 - 19: the state table; unknown states are ignored by the setters
    // and give false, null or 0 from the getters.
    virtual void System_SetStateBool(int state, bool value) = 0;
    virtual void System_SetStateFunc(int state, engineCallback value) = 0;
    virtual void System_SetStateHwnd(int state, HWND value) = 0;
    virtual void System_SetStateInt(int state, int value) = 0;
    virtual void System_SetStateString(int state, const char* value) = 0;
    virtual bool System_GetStateBool(int state) = 0;
    virtual engineCallback System_GetStateFunc(int state) = 0;
    virtual HWND System_GetStateHwnd(int state) = 0;
    virtual int System_GetStateInt(int state) = 0;
    virtual const char* System_GetStateString(int state) = 0;

    // 20 - 28: files. Resource_Load gives a new buffer (freed with
    // Resource_Free) or null; a relative name is asked of the resource pack
    // first, then read from the program folder.
    virtual void* Resource_Load(const char* filename, uint32_t* size = nullptr) = 0;
    virtual void Resource_Free(void* res) = 0;
    virtual bool Resource_AttachPack(const char* filename, const char* password = nullptr) = 0;
    virtual void Resource_RemovePack(const char* filename) = 0;
    virtual void Resource_RemoveAllPacks() = 0;
    // The full path in an internal buffer that the next call overwrites.
    virtual char* Resource_MakePath(const char* filename = nullptr) = 0;
    virtual std::wstring Resource_MakePathW(const std::wstring& filename) = 0;
    virtual char* Resource_EnumFiles(const char* wildcard = nullptr) = 0;
    virtual char* Resource_EnumFolders(const char* wildcard = nullptr) = 0;

    // 29 - 34: the INI file of ENGINE_INIFILE.
    virtual void Ini_SetInt(const char* section, const char* name, int value) = 0;
    virtual int Ini_GetInt(const char* section, const char* name, int def_val) = 0;
    virtual void Ini_SetFloat(const char* section, const char* name, float value) = 0;
    virtual float Ini_GetFloat(const char* section, const char* name, float def_val) = 0;
    virtual void Ini_SetString(const char* section, const char* name, const char* value) = 0;
    // The text in an internal buffer that the next call overwrites.
    virtual char* Ini_GetString(const char* section, const char* name, const char* def_val) = 0;

    // 35 - 37: the engine's random generator (thread-safe).
    virtual void Random_Seed(int seed = 0) = 0;
    virtual int Random_Int(int min, int max) = 0;
    virtual float Random_Float(float min, float max) = 0;

    // 38 - 40
    virtual float Timer_GetTime() = 0;
    virtual float Timer_GetDelta() = 0;
    virtual int Timer_GetFPS() = 0;

    // 41 - 74: the engine's own sound layer. The game switches it off
    // (all sound goes through the sound manager), and no sound library is
    // bound here: every operation reports that no sound is available.
    virtual HEFFECT Effect_Load(const char* filename, uint32_t size = 0) = 0;
    virtual void Effect_Free(HEFFECT eff) = 0;
    virtual HCHANNEL Effect_Play(HEFFECT eff) = 0;
    virtual HCHANNEL Effect_PlayEx(HEFFECT eff, int volume = 100, int pan = 0, float pitch = 1.0f, bool loop = false) = 0;
    virtual HMUSIC Music_Load(const char* filename, uint32_t size = 0) = 0;
    virtual void Music_Free(HMUSIC mus) = 0;
    virtual HCHANNEL Music_Play(HMUSIC mus, bool loop, int volume = 100, int order = -1, int row = -1) = 0;
    virtual void Music_SetAmplification(HMUSIC music, int ampl) = 0;
    virtual int Music_GetAmplification(HMUSIC music) = 0;
    virtual int Music_GetLength(HMUSIC music) = 0;
    virtual void Music_SetPos(HMUSIC music, int order, int row) = 0;
    virtual bool Music_GetPos(HMUSIC music, int* order, int* row) = 0;
    virtual void Music_SetInstrVolume(HMUSIC music, int instr, int volume) = 0;
    virtual int Music_GetInstrVolume(HMUSIC music, int instr) = 0;
    virtual void Music_SetChannelVolume(HMUSIC music, int channel, int volume) = 0;
    virtual int Music_GetChannelVolume(HMUSIC music, int channel) = 0;
    virtual HSTREAM Stream_Load(const char* filename, uint32_t size = 0) = 0;
    virtual void Stream_Free(HSTREAM stream) = 0;
    virtual HCHANNEL Stream_Play(HSTREAM stream, bool loop, int volume = 100) = 0;
    virtual void Channel_SetPanning(HCHANNEL chn, int pan) = 0;
    virtual void Channel_SetVolume(HCHANNEL chn, int volume) = 0;
    virtual void Channel_SetPitch(HCHANNEL chn, float pitch) = 0;
    virtual void Channel_Pause(HCHANNEL chn) = 0;
    virtual void Channel_Resume(HCHANNEL chn) = 0;
    virtual void Channel_Stop(HCHANNEL chn) = 0;
    virtual void Channel_PauseAll() = 0;
    virtual void Channel_ResumeAll() = 0;
    virtual void Channel_StopAll() = 0;
    virtual bool Channel_IsPlaying(HCHANNEL chn) = 0;
    virtual float Channel_GetLength(HCHANNEL chn) = 0;
    virtual float Channel_GetPos(HCHANNEL chn) = 0;
    virtual void Channel_SetPos(HCHANNEL chn, float fSeconds) = 0;
    virtual void Channel_SlideTo(HCHANNEL channel, float time, int volume, int pan = -101, float pitch = -1) = 0;
    virtual bool Channel_IsSliding(HCHANNEL channel) = 0;

    // 75 - 85: input of the current frame.
    virtual void Input_GetMousePos(float* x, float* y) = 0;
    virtual void Input_SetMousePos(float x, float y) = 0;
    virtual int Input_GetMouseWheel() = 0;
    virtual bool Input_IsMouseOver() = 0;
    virtual bool Input_KeyDown(int key) = 0;
    virtual bool Input_KeyUp(int key) = 0;
    virtual bool Input_GetKeyState(int key) = 0;
    virtual const char* Input_GetKeyName(int key) = 0;
    virtual int Input_GetKey() = 0;
    virtual int Input_GetChar() = 0;
    // Takes the oldest queued event; false (and ev untouched) when none is queued.
    virtual bool Input_GetEvent(engineInputEvent* ev) = 0;

    // 86 - 99: drawing.
    virtual bool Gfx_BeginScene(HTARGET target = 0) = 0;
    virtual void Gfx_EndScene() = 0;
    virtual int Gfx_GetWideScreenBorder() = 0;
    virtual void Gfx_Clear(uint32_t color) = 0;
    virtual void Gfx_RenderLine(float x1, float y1, float x2, float y2, uint32_t color = 0xFFFFFFFF, float z = 0.5f) = 0;
    virtual void Gfx_RenderTriple(const engineTriple* triple) = 0;
    virtual void Gfx_RenderQuad(const engineQuad* quad) = 0;
    virtual engineVertex* Gfx_StartBatch(int prim_type, HTEXTURE tex, int blend, int* max_prim) = 0;
    virtual void Gfx_FinishBatch(int nprim) = 0;
    virtual void Gfx_SetClipping(int x = 0, int y = 0, int w = 0, int h = 0) = 0;
    virtual void Gfx_SetTransform(float x = 0, float y = 0, float dx = 0, float dy = 0, float rot = 0, float hscale = 0, float vscale = 0) = 0;
    virtual HTARGET Target_Create(int width, int height, bool zbuffer) = 0;
    virtual void Target_Free(HTARGET target) = 0;
    virtual HTEXTURE Target_GetTexture(HTARGET target) = 0;

    // 100 - 106: textures.
    virtual HTEXTURE Texture_Create(int width, int height) = 0;
    // size 0: filename is a file name; otherwise it points at size bytes of image data.
    virtual HTEXTURE Texture_Load(const char* filename, uint32_t size = 0, bool bMipmap = false) = 0;
    virtual void Texture_Free(HTEXTURE tex) = 0;
    virtual int Texture_GetWidth(HTEXTURE tex, bool bOriginal = false) = 0;
    virtual int Texture_GetHeight(HTEXTURE tex, bool bOriginal = false) = 0;
    // The first 32-bit pixel of the locked rectangle; rows are the texture's
    // level-0 width apart. May be called from the video thread.
    virtual uint32_t* Texture_Lock(HTEXTURE tex, bool bReadOnly = true, int left = 0, int top = 0, int width = 0, int height = 0) = 0;
    virtual void Texture_Unlock(HTEXTURE tex) = 0;

    // 107 - 112
    // Flushes and unlocks the batch for drawing straight on the device;
    // Gfx_RestoreRenderState gives the device back to the engine.
    virtual bool Gfx_GetDevice(GfxDevice** device, GfxVertexBuffer** vertexBuffer) = 0;
    virtual void Gfx_RestoreRenderState() = 0;
    virtual void Gfx_RenderQuad2(const engineQuad2* quad) = 0;
    // Applies the windowed, size and widescreen states to the device. False
    // when the device refused them (the caller falls back to a window); a
    // device that is lost again counts as reset later and gives true.
    virtual bool ResetDevice() = 0;
    virtual bool Gfx_CheckWideScreenMode(int width, int height) = 0;
    // Maps a point from back-buffer pixels into virtual units.
    virtual void Gfx_ScalePointToScreen(float* x, float* y) = 0;

protected:
    virtual ~Engine() = default;
};

// Holds the engine generator for the thread that makes it, until it goes
// out of scope: a seed and the draws after it (a seeded deal) then form one
// unbroken sequence, and another thread's draw waits until the hold ends.
// The holding thread's own calls go on; holds nest. Keep the hold short:
// no dialog or wait inside it.
class EngineRandomHold {
public:
    EngineRandomHold();
    ~EngineRandomHold();
    EngineRandomHold(const EngineRandomHold&) = delete;
    EngineRandomHold& operator=(const EngineRandomHold&) = delete;
};

// Null for any version but ENGINE_VERSION. Every call gives the same object
// and raises its reference count; Engine::Release lowers it.
Engine* engineCreate(int version);

// The engine, once created.
extern Engine* g_engine;

// The factors from the 1366 by 768 virtual screen to the screen size
// (exactly 1.0 when equal).
void GetScreenScale(double* sx, double* sy);
// Maps a screen point into virtual coordinates.
void ScalePointToScreen(float* x, float* y);

#endif
