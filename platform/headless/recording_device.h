#ifndef PLATFORM_HEADLESS_RECORDING_DEVICE_H
#define PLATFORM_HEADLESS_RECORDING_DEVICE_H
/*
 * The recording graphics device: a test instrument.
 *
 * It keeps the whole device state, logs every draw with its vertices,
 * textures, states and matrices, and every state call, and can be scripted
 * to lose the device, to refuse resets and to fail the creation of the
 * device or of a resource. It draws no pixels: the back buffer holds what
 * Clear wrote, so a screenshot of it is the clear colour.
 *
 * It behaves as the strictest device the engine must work on: Reset fails
 * while a default-pool resource is alive, a lock outside a texture fails,
 * and a draw outside BeginScene / EndScene or past the end of a buffer is
 * counted as a misuse (misuses) instead of being logged as a draw.
 *
 * Reading the log in a test:
 *     RecordingDevice* dev = Recording_Device();   // the live device or null
 *     dev->frame        draws since the last Present
 *     dev->lastFrame    draws of the frame presented last
 *     dev->calls        state calls since the last Present (lastCalls: the frame before)
 *     dev->ClearLog()   forgets all of them
 */
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/gfx_device.h"
#include "platform/gfx_state.h"

// One vertex of a draw, whatever its format (u1, v1 are 0 for GFXFVF_ENGINE).
struct RecordedVertex {
    float x, y, z;
    uint32_t col;
    float u0, v0, u1, v1;
};

struct RecordedDraw {
    int primitiveType = 0;  // GFXPT_*
    int primitiveCount = 0;
    bool indexed = false;
    uint32_t fvf = 0;
    int stride = 0;
    // The vertices in primitive order, indices resolved: two per line,
    // three per triangle (a quad of the engine is six).
    std::vector<RecordedVertex> vertices;
    uint32_t texture[GFX_STAGE_COUNT] = {}; // texture handles; 0 for an empty stage
    GfxStateBlock state;                    // render states, stage states, transforms
    GfxViewport viewport;
    uint32_t targetTexture = 0;             // the render-target texture's handle; 0 for the back buffer

    uint32_t RenderState(int s) const { return state.renderStates[s]; }
    uint32_t StageState(int stage, int type) const { return state.stageStates[stage][type]; }
};

enum class RecordedCallKind {
    RenderState,  // state, value
    StageState,   // stage, state, value
    Texture,      // stage, value = texture handle
    Transform,    // state = transform id, matrix
    Viewport,
    RenderTarget, // value = target texture handle (0: back buffer)
    VertexFormat, // value = fvf
    Stream,       // value = stride
    Indices,
    Clear,        // value = colour, state = flags
    BeginScene,
    EndScene,
    Present,
    Reset,
};

struct RecordedCall {
    RecordedCallKind kind;
    int stage = 0;
    int state = 0;
    uint32_t value = 0;
    GfxMatrix matrix {};
};

class RecordingDevice;
class RecordingGfxSystem;

// A resource of the device; the device orphans those still alive when it goes.
class RecordingResource {
public:
    virtual ~RecordingResource() = default;
    RecordingDevice* owner = nullptr; // null once orphaned
    int pool = GFXPOOL_MANAGED;
};

// What a test can make go wrong.
struct RecordingScript {
    // Refuses CreateDevice when it returns true (null: never). Count of the
    // refusals in RecordingGfxSystem::refusedDevices.
    std::function<bool(const GfxPresentParams&)> refuseDevice;
    // The next n creations of each kind fail (GFX_ERR_OUTOFMEMORY).
    int failTextures = 0;
    int failRenderTargets = 0;
    int failVertexBuffers = 0;
    int failIndexBuffers = 0;
    int failIndexLocks = 0;
    int failDepthSurfaces = 0;
    // The next n Reset calls fail with GFX_ERR_INVALIDCALL and leave the
    // device waiting for a reset.
    int failResets = 0;
    // Refuses every Reset whose parameters it returns true for, in the
    // same way (null: none), e.g. a display that cannot set a mode.
    std::function<bool(const GfxPresentParams&)> refuseReset;
    // Draws are written to the log with their vertices and states; off,
    // they are only counted (long runs, benchmarks).
    bool logDraws = true;
    // Textures are made with power-of-two sizes, as some devices do.
    bool padTexturesToPowerOfTwo = false;
    // Reset refuses while default-pool resources are alive.
    bool strictReset = true;
    int maxAnisotropy = 16;
};

class RecordingSurface : public GfxSurface {
public:
    RecordingSurface(int w, int h, int format, uint32_t textureHandle)
        : m_w(w), m_h(h), m_format(format), m_textureHandle(textureHandle) {}
    int Width() const override { return m_w; }
    int Height() const override { return m_h; }
    int Format() const override { return m_format; }
    uint32_t TextureHandle() const { return m_textureHandle; }

private:
    int m_w, m_h, m_format;
    uint32_t m_textureHandle;
};

class RecordingDevice : public GfxDevice {
public:
    RecordingDevice(RecordingGfxSystem* system, const GfxPresentParams& params);
    ~RecordingDevice() override;

    int32_t TestCooperativeLevel() override;
    int32_t Reset(const GfxPresentParams& params) override;
    void GetCaps(GfxCaps* caps) override;
    uint32_t GetAvailableTextureMem() override { return 256u << 20; }
    void ResourceManagerDiscardBytes(uint32_t) override { ++discards; }

    std::unique_ptr<GfxTexture> CreateTexture(int width, int height, int levels, uint32_t usage, int format, int pool,
        int32_t* result = nullptr) override;
    std::unique_ptr<GfxVertexBuffer> CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, int pool,
        int32_t* result = nullptr) override;
    std::unique_ptr<GfxIndexBuffer> CreateIndexBuffer(uint32_t length, uint32_t usage, int format, int pool,
        int32_t* result = nullptr) override;
    std::unique_ptr<GfxSurface> CreateDepthStencilSurface(int width, int height, int format,
        int32_t* result = nullptr) override;
    GfxTexture* FindTexture(uint32_t handle) override;

    GfxSurface* GetBackBuffer() override { return &m_backBuffer; }
    GfxSurface* GetDepthStencilSurface() override { return m_autoDepth.get(); }
    int32_t SetRenderTarget(GfxSurface* color, GfxSurface* depth) override;
    GfxSurface* GetRenderTarget() override { return m_target; }
    int32_t BeginScene() override;
    int32_t EndScene() override;
    int32_t Present() override;
    int32_t Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
    int32_t SetViewport(const GfxViewport& viewport) override;
    void GetViewport(GfxViewport* viewport) override { *viewport = m_viewport; }
    bool ReadBackBuffer(std::vector<uint32_t>* pixels, int* width, int* height) override;

    int32_t SetTransform(int transform, const GfxMatrix& matrix) override;
    int32_t GetTransform(int transform, GfxMatrix* matrix) override;
    int32_t SetRenderState(int state, uint32_t value) override;
    int32_t GetRenderState(int state, uint32_t* value) override;
    int32_t SetTextureStageState(int stage, int type, uint32_t value) override;
    int32_t GetTextureStageState(int stage, int type, uint32_t* value) override;
    int32_t SetTexture(int stage, GfxTexture* texture) override;
    GfxTexture* GetTexture(int stage) override;

    int32_t SetVertexFormat(uint32_t fvf) override;
    uint32_t GetVertexFormat() override { return m_fvf; }
    int32_t SetStreamSource(int stream, GfxVertexBuffer* buffer, int stride) override;
    int32_t SetIndices(GfxIndexBuffer* buffer, int baseVertex) override;
    int32_t DrawPrimitive(int type, int startVertex, int primitiveCount) override;
    int32_t DrawIndexedPrimitive(int type, int minIndex, int numVertices, int startIndex, int primitiveCount) override;

    // --- the script -------------------------------------------------------

    // The display is taken away: TestCooperativeLevel reports lost. After
    // pollsUntilBack more polls (never when negative) it reports not-reset,
    // as ReturnDevice does.
    void LoseDevice(int pollsUntilBack = -1);
    // The display is back: not-reset until a Reset succeeds.
    void ReturnDevice();

    void ClearLog();

    // --- what happened ----------------------------------------------------

    GfxPresentParams params;      // of the creation or the last good Reset
    GfxStateBlock state;          // the current state
    std::vector<RecordedDraw> frame;
    std::vector<RecordedDraw> lastFrame;
    std::vector<RecordedCall> calls;
    std::vector<RecordedCall> lastCalls;
    int drawCalls = 0;            // every draw since creation
    int presents = 0;
    int resets = 0;               // successful ones
    int resetAttempts = 0;
    int polls = 0;                // TestCooperativeLevel calls
    int discards = 0;
    int misuses = 0;              // calls a real device would refuse or crash on
    std::string lastMisuse;
    bool inScene = false;
    std::vector<uint32_t> backBufferPixels; // what Clear wrote, rows top first

    // Resources alive (textures, buffers, depth surfaces), and those of them
    // in the default pool.
    int LiveResources() const { return int(m_resources.size()); }
    int LiveDefaultPoolResources() const;

    RecordingScript& Script();

    // --- for the resources --------------------------------------------------

    void Attach(RecordingResource* r, GfxTexture* texture);
    // Forgets the resource and unbinds it wherever it is bound.
    void Detach(RecordingResource* r, GfxTexture* texture);
    void Misuse(const std::string& what);

private:
    void Log(RecordedCallKind kind, int stage = 0, int state = 0, uint32_t value = 0);
    // One vertex of the bound stream's bytes (data, size).
    bool ReadVertex(const uint8_t* data, size_t size, int index, RecordedVertex* out);
    void RecordDraw(int type, int primitiveCount, bool indexed, const std::vector<int>& order);
    void ResetState();

    RecordingGfxSystem* m_system;
    enum { Ok, Lost, NotReset } m_coop = Ok;
    int m_pollsUntilBack = -1;
    RecordingSurface m_backBuffer;
    std::unique_ptr<RecordingSurface> m_autoDepth;
    GfxSurface* m_target = nullptr;
    GfxSurface* m_depth = nullptr;
    GfxViewport m_viewport;
    GfxTexture* m_textures[GFX_STAGE_COUNT] = {};
    uint32_t m_fvf = GFXFVF_ENGINE;
    GfxVertexBuffer* m_stream = nullptr;
    int m_stride = 0;
    GfxIndexBuffer* m_indices = nullptr;
    int m_baseVertex = 0;
    std::vector<RecordingResource*> m_resources;
    std::mutex m_registryLock;
    std::unordered_map<uint32_t, GfxTexture*> m_registry;
};

class RecordingGfxSystem : public GfxSystem {
public:
    void GetAdapterIdentifier(GfxAdapterIdentifier* id) override;
    std::unique_ptr<GfxDevice> CreateDevice(const GfxPresentParams& params, int32_t* result = nullptr) override;

    // The live device, or null.
    RecordingDevice* Device() const { return device; }

    RecordingScript script;
    RecordingDevice* device = nullptr;
    int devicesCreated = 0;
    int refusedDevices = 0;
    std::vector<GfxPresentParams> creations; // every CreateDevice call, refused or not
};

// The recording system of the platform in use (g_platform), or null when
// the platform has another graphics system.
RecordingGfxSystem* Recording_System();
// Its live device, or null.
RecordingDevice* Recording_Device();

#endif
