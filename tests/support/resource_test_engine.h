/*
 * Lets resource code run without a window, a sound device or files on disk. The file and texture
 * calls work on the public maps, which a test fills beforehand and inspects afterwards; most of
 * the other calls are answered inline with fixed values, so that runs repeat exactly. Code under
 * test reaches the double through g_engine, so it must be constructed before that code runs and
 * outlive the resources that code still has to free through it.
 */
#ifndef TESTS_SUPPORT_RESOURCE_TEST_ENGINE_H
#define TESTS_SUPPORT_RESOURCE_TEST_ENGINE_H
/*
 * An Engine double for the resource services: files in memory, textures
 * with an image size and a padded size, lockable pixels, and every quad
 * recorded. Installs itself as g_engine for its lifetime.
 *
 * An image file is any file whose bytes begin like a PNG (signature and
 * IHDR chunk): the texture takes the width and height of its header, and
 * its padded size is the next power of two unless padding is switched off.
 * FakeImage makes such a header-only file.
 */
#include <cstdarg>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"

// The bytes of a PNG header for a w by h image (no pixel data).
std::vector<uint8_t> FakeImage(int w, int h);

// The constructor keeps the engine it replaces and the destructor puts it back, so two of these
// alive together must be destroyed in reverse order.
class ResourceTestEngine : public Engine {
public:
    // With padding on, a 100 by 60 image has texW 128 and texH 64; callers choose between the two
    // sizes through bOriginal.
    struct Texture {
        int imageW = 0, imageH = 0; // 0 for a created texture (not listed)
        int texW = 0, texH = 0;
        bool mipmap = false;
        // texW * texH texels, row by row, with all bits set at first. A lock hands out this
        // storage itself, so writes stay.
        std::vector<uint32_t> pixels;
        // Empty for a created texture, whose free is then recorded as "texture " with nothing
        // after it.
        std::string name;
        // Locks minus unlocks: 0 when balanced, above 0 while one is open, below 0 after an unlock
        // too many.
        int locks = 0;
    };

    ResourceTestEngine();
    ~ResourceTestEngine() override;

    // A second file of the same name replaces the first; buffers and textures already loaded keep
    // what they have.
    void AddFile(const std::string& name, const std::vector<uint8_t>& bytes);
    // The terminating zero is not stored: "ab" gives 2 bytes.
    void AddFile(const std::string& name, const std::string& text);

    // Files: exact names; how many loads and how many buffers are out.
    std::map<std::string, std::vector<uint8_t>> files;
    // Successful loads only; a name that is not in files leaves it alone.
    int resourceLoads = 0;
    // Up with each load, down with each non-null free, so one buffer kept too long leaves 1.
    int outstandingBuffers = 0;
    // Textures by handle; loads per name; frees per handle (two is a double free).
    std::map<HTEXTURE, Texture> textures;
    std::map<std::string, int> textureLoads;
    std::map<HTEXTURE, int> textureFrees;
    // Read when a texture is loaded, so a change does not touch those already there;
    // Texture_Create does not pad.
    bool padToPowerOfTwo = true;
    // While true, Texture_Lock returns null and leaves the lock count as it was.
    bool failLocks = false;
    // Every quad drawn, every log line, and the frees in their order
    // ("texture <name>" for a loaded texture, "buffer" for a file buffer).
    std::vector<engineQuad> quads;
    std::vector<std::string> log;
    std::vector<std::string> events;

    // Textures loaded and not freed.
    int LiveTextures() const;

    // Does not delete: the object belongs to whoever constructed it.
    void Release() override {}
    bool System_Initiate() override { return true; }
    bool System_IsWindowed() override { return true; }
    void System_Shutdown() override {}
    void System_ShowWindowedFallback() override {}
    // Returns at once and calls no frame function, so a test has to drive the frames itself.
    bool System_Start() override { return true; }
    const char* System_GetErrorMessage() override { return ""; }
    void System_Log(const char* format, ...) override;
    bool System_Launch(const char*) override { return false; }
    bool System_Snapshot(const char*) override { return false; }
    void System_SetStateBool(int, bool) override {}
    void System_SetStateFunc(int, engineCallback) override {}
    void System_SetStateHwnd(int, HWND) override {}
    void System_SetStateInt(int, int) override {}
    void System_SetStateString(int, const char*) override {}
    bool System_GetStateBool(int) override { return false; }
    engineCallback System_GetStateFunc(int) override { return nullptr; }
    HWND System_GetStateHwnd(int) override { return nullptr; }
    int System_GetStateInt(int) override { return 0; }
    const char* System_GetStateString(int) override { return nullptr; }

    void* Resource_Load(const char* filename, uint32_t* size = nullptr) override;
    void Resource_Free(void* res) override;
    // Attaching a pack fails, so files come from the files map alone.
    bool Resource_AttachPack(const char*, const char*) override { return false; }
    void Resource_RemovePack(const char*) override {}
    void Resource_RemoveAllPacks() override {}
    char* Resource_MakePath(const char* filename = nullptr) override;
    std::wstring Resource_MakePathW(const std::wstring& filename) override { return filename; }
    char* Resource_EnumFiles(const char*) override { return nullptr; }
    char* Resource_EnumFolders(const char*) override { return nullptr; }

    void Ini_SetInt(const char*, const char*, int) override {}
    // Writes are dropped and reads give the caller's default: a value set to 5 and read with
    // default 2 comes back as 2.
    int Ini_GetInt(const char*, const char*, int def_val) override { return def_val; }
    void Ini_SetFloat(const char*, const char*, float) override {}
    float Ini_GetFloat(const char*, const char*, float def_val) override { return def_val; }
    void Ini_SetString(const char*, const char*, const char*) override {}
    // Unlike the number reads, this ignores the default. The shared buffer has room for the
    // terminator alone, so callers must not write text into it.
    char* Ini_GetString(const char*, const char*, const char*) override { return m_empty; }

    void Random_Seed(int) override {}
    // The lower bound each time, so Random_Int(3, 9) is 3 on every call.
    int Random_Int(int min, int) override { return min; }
    float Random_Float(float min, float) override { return min; }
    float Timer_GetTime() override { return 0.0f; }
    // With a delta of 0, anything moved by elapsed time stays where it is.
    float Timer_GetDelta() override { return 0.0f; }
    int Timer_GetFPS() override { return 0; }

    HEFFECT Effect_Load(const char*, uint32_t) override { return 0; }
    void Effect_Free(HEFFECT) override {}
    HCHANNEL Effect_Play(HEFFECT) override { return 0; }
    HCHANNEL Effect_PlayEx(HEFFECT, int, int, float, bool) override { return 0; }
    HMUSIC Music_Load(const char*, uint32_t) override { return 0; }
    void Music_Free(HMUSIC) override {}
    HCHANNEL Music_Play(HMUSIC, bool, int, int, int) override { return 0; }
    void Music_SetAmplification(HMUSIC, int) override {}
    int Music_GetAmplification(HMUSIC) override { return 0; }
    int Music_GetLength(HMUSIC) override { return 0; }
    void Music_SetPos(HMUSIC, int, int) override {}
    // Leaves both outputs unset, so the caller has to look at the result.
    bool Music_GetPos(HMUSIC, int*, int*) override { return false; }
    void Music_SetInstrVolume(HMUSIC, int, int) override {}
    int Music_GetInstrVolume(HMUSIC, int) override { return 0; }
    void Music_SetChannelVolume(HMUSIC, int, int) override {}
    int Music_GetChannelVolume(HMUSIC, int) override { return 0; }
    HSTREAM Stream_Load(const char*, uint32_t) override { return 0; }
    void Stream_Free(HSTREAM) override {}
    HCHANNEL Stream_Play(HSTREAM, bool, int) override { return 0; }
    void Channel_SetPanning(HCHANNEL, int) override {}
    void Channel_SetVolume(HCHANNEL, int) override {}
    void Channel_SetPitch(HCHANNEL, float) override {}
    void Channel_Pause(HCHANNEL) override {}
    void Channel_Resume(HCHANNEL) override {}
    void Channel_Stop(HCHANNEL) override {}
    void Channel_PauseAll() override {}
    void Channel_ResumeAll() override {}
    void Channel_StopAll() override {}
    bool Channel_IsPlaying(HCHANNEL) override { return false; }
    float Channel_GetLength(HCHANNEL) override { return 0.0f; }
    float Channel_GetPos(HCHANNEL) override { return 0.0f; }
    void Channel_SetPos(HCHANNEL, float) override {}
    void Channel_SlideTo(HCHANNEL, float, int, int, float) override {}
    bool Channel_IsSliding(HCHANNEL) override { return false; }

    void Input_GetMousePos(float* x, float* y) override { *x = *y = 0.0f; }
    void Input_SetMousePos(float, float) override {}
    int Input_GetMouseWheel() override { return 0; }
    bool Input_IsMouseOver() override { return false; }
    bool Input_KeyDown(int) override { return false; }
    bool Input_KeyUp(int) override { return false; }
    bool Input_GetKeyState(int) override { return false; }
    const char* Input_GetKeyName(int) override { return nullptr; }
    int Input_GetKey() override { return 0; }
    int Input_GetChar() override { return 0; }
    // False ends a loop that drains the event queue on its first pass.
    bool Input_GetEvent(engineInputEvent*) override { return false; }

    bool Gfx_BeginScene(HTARGET) override { return true; }
    void Gfx_EndScene() override {}
    int Gfx_GetWideScreenBorder() override { return 0; }
    void Gfx_Clear(uint32_t) override {}
    void Gfx_RenderLine(float, float, float, float, uint32_t, float) override {}
    void Gfx_RenderTriple(const engineTriple*) override {}
    // Stores a copy, in drawing order, so the caller may reuse its quad for the next call.
    void Gfx_RenderQuad(const engineQuad* quad) override { quads.push_back(*quad); }
    // Returns null without writing the count; batched vertices do not reach quads.
    engineVertex* Gfx_StartBatch(int, HTEXTURE, int, int*) override { return nullptr; }
    void Gfx_FinishBatch(int) override {}
    void Gfx_SetClipping(int, int, int, int) override {}
    void Gfx_SetTransform(float, float, float, float, float, float, float) override {}
    HTARGET Target_Create(int, int, bool) override { return 0; }
    void Target_Free(HTARGET) override {}
    HTEXTURE Target_GetTexture(HTARGET) override { return 0; }

    HTEXTURE Texture_Create(int width, int height) override;
    HTEXTURE Texture_Load(const char* filename, uint32_t size = 0, bool bMipmap = false) override;
    void Texture_Free(HTEXTURE tex) override;
    int Texture_GetWidth(HTEXTURE tex, bool bOriginal = false) override;
    int Texture_GetHeight(HTEXTURE tex, bool bOriginal = false) override;
    uint32_t* Texture_Lock(HTEXTURE tex, bool bReadOnly = true, int left = 0, int top = 0, int width = 0,
                           int height = 0) override;
    void Texture_Unlock(HTEXTURE tex) override;

    bool Gfx_GetDevice(GfxDevice**, GfxVertexBuffer**) override { return false; }
    void Gfx_RestoreRenderState() override {}
    void Gfx_RenderQuad2(const engineQuad2*) override {}
    bool ResetDevice() override { return true; }
    bool Gfx_CheckWideScreenMode(int, int) override { return false; }
    void Gfx_ScalePointToScreen(float*, float*) override {}

private:
    // Null when no engine was installed before this one.
    Engine* m_previous = nullptr;
    // Starts at 1 because 0 means failure, and only goes up, so a freed handle is not given out
    // again.
    HTEXTURE m_nextHandle = 1;
    char m_empty[1] = {0};
    char m_path[300] = {0};
};

#endif
