/*
 * The recording graphics device.
 *
 * Every call is checked as strictly as a device that draws must check it
 * (arguments, locks, scenes, targets), the state is kept in full, and each draw is written to the log with
 * its vertices resolved through the index buffer, so a test sees exactly
 * what would have reached the screen. Nothing is rasterised.
 */
#include "platform/headless/recording_device.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace {

// Counts the mip levels down to 1 x 1, level 0 included. A side that has reached 1 stays there
// while the other still halves, so 256 x 64 gives 9 levels.
int LevelCount(int w, int h)
{
    int n = 1;
    while (w > 1 || h > 1) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        ++n;
    }
    return n;
}

// The smallest power of two not below v: 640 gives 1024, 512 stays 512. CreateTexture bounds v to
// 16384 first, which keeps the shift inside an int.
int NextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

bool Is32Bit(int format)
{
    return format == GFXFMT_A8R8G8B8 || format == GFXFMT_X8R8G8B8;
}

// Spends one scripted failure. With a counter of 2 the next two calls that get this far fail, and
// the third goes through with the counter resting at 0.
bool TakeFailure(int* counter)
{
    if (*counter <= 0)
        return false;
    --*counter;
    return true;
}

void SetResult(int32_t* result, int32_t value)
{
    if (result)
        *result = value;
}

// A texture whose level 0 is plain memory; the lower levels exist as a count and hold no pixels.
// One made as a render target also owns a surface, and having that surface is what makes Lock
// refuse it.
class RecordingTexture : public GfxTexture, public RecordingResource {
public:
    RecordingTexture(RecordingDevice* dev, int w, int h, int levels, uint32_t usage, int format, int p)
        : m_w(w), m_h(h), m_levels(levels), m_usage(usage), m_format(format)
    {
        m_handle = NextHandle();
        owner = dev;
        pool = p;
        // CreateTexture does not check the format, so another format still yields a texture, but
        // one without pixels. Lock tests the format again for that reason.
        if (Is32Bit(format))
            pixels.assign(size_t(w) * size_t(h), 0);
        if (usage & GFXUSAGE_RENDERTARGET)
            m_surface = std::make_unique<RecordingSurface>(w, h, format, m_handle);
        // Comes after m_handle is set, because Attach files the texture under its handle.
        dev->Attach(this, this);
    }
    ~RecordingTexture() override
    {
        // The owner is null once the device has gone, and there is then nothing to detach from.
        // The call is made here, while the object is still whole, because Detach calls the virtual
        // Surface().
        if (owner)
            owner->Detach(this, this);
    }

    int Width() const override { return m_w; }
    int Height() const override { return m_h; }
    int Format() const override { return m_format; }
    int Levels() const override { return m_levels; }
    int Pool() const override { return pool; }
    uint32_t Usage() const override { return m_usage; }

    // The flags are ignored, so a read-only lock is treated like a writing one.
    int32_t Lock(const GfxRect* rect, uint32_t, uint32_t** data, int* pitch) override
    {
        if (!data || !owner || m_surface || !Is32Bit(m_format))
            return GFX_ERR_INVALIDCALL;
        GfxRect r { 0, 0, m_w, m_h };
        if (rect)
            r = *rect;
        // right and bottom are exclusive, and an empty rectangle is refused along with one that
        // leaves the level.
        if (r.left < 0 || r.top < 0 || r.right > m_w || r.bottom > m_h || r.left >= r.right || r.top >= r.bottom)
            return GFX_ERR_INVALIDCALL;
        // The exchange tests and takes the lock in one step, so when two threads try at once
        // exactly one of them gets the pixels.
        bool expected = false;
        if (!m_locked.compare_exchange_strong(expected, true))
            return GFX_ERR_INVALIDCALL;
        // Counts granted locks, not attempts. The pointer then skips whole rows of level 0: in a
        // texture 256 pixels wide, a rectangle at left 8, top 2 starts at pixel 2 * 256 + 8 = 520.
        ++locks;
        *data = pixels.data() + size_t(r.top) * size_t(m_w) + size_t(r.left);
        // The pitch is that of the whole level even for a small rectangle, since the caller writes
        // straight into the full picture.
        if (pitch)
            *pitch = m_w * 4;
        return GFX_OK;
    }
    // Does not ask for an owner, so a lock still held when the device goes can be given back
    // afterwards.
    int32_t Unlock() override
    {
        bool expected = true;
        return m_locked.compare_exchange_strong(expected, false) ? GFX_OK : GFX_ERR_INVALIDCALL;
    }
    GfxSurface* Surface() override { return m_surface.get(); }

    std::vector<uint32_t> pixels;
    std::atomic<int> locks { 0 };

private:
    int m_w, m_h, m_levels;
    uint32_t m_usage;
    int m_format;
    std::atomic<bool> m_locked { false };
    std::unique_ptr<RecordingSurface> m_surface;
};

// The bytes of a vertex or index buffer and their one lock at a time.
class RecordingBytes {
public:
    explicit RecordingBytes(uint32_t length)
        : data(length, 0)
    {
    }
    // A region inside the buffer, not already locked.
    bool CanLock(uint32_t offset, uint32_t size, void** out) const
    {
        // offset is tested first so that the subtraction cannot wrap below zero. With 100 bytes,
        // offset 90 and size 20 fail because 20 > 10. A size of 0 passes for an offset up to the
        // end.
        return out && !m_locked && offset <= data.size() && size <= data.size() - offset;
    }
    // Makes no checks of its own: the caller must have had a yes from CanLock, or an earlier lock
    // would be handed out twice.
    int32_t LockAt(uint32_t offset, void** out)
    {
        m_locked = true;
        *out = data.data() + offset;
        return GFX_OK;
    }
    int32_t UnlockBytes()
    {
        if (!m_locked)
            return GFX_ERR_INVALIDCALL;
        m_locked = false;
        return GFX_OK;
    }
    bool Locked() const { return m_locked; }

    std::vector<uint8_t> data;

private:
    bool m_locked = false;
};

class RecordingVertexBuffer : public GfxVertexBuffer, public RecordingResource, public RecordingBytes {
public:
    RecordingVertexBuffer(RecordingDevice* dev, uint32_t length, uint32_t fvf, int p)
        : RecordingBytes(length), m_fvf(fvf)
    {
        owner = dev;
        pool = p;
        dev->Attach(this, nullptr);
    }
    ~RecordingVertexBuffer() override
    {
        // Detach finds the bound stream by a dynamic_cast from the resource to GfxVertexBuffer.
        // That works while this destructor body runs; from a base destructor the object would no
        // longer be a vertex buffer.
        if (owner)
            owner->Detach(this, nullptr);
    }
    uint32_t Length() const override { return uint32_t(data.size()); }
    uint32_t Fvf() const override { return m_fvf; }
    int Pool() const override { return pool; }
    int32_t Lock(uint32_t offset, uint32_t size, void** out, uint32_t) override
    {
        if (!CanLock(offset, size, out))
            return GFX_ERR_INVALIDCALL;
        return LockAt(offset, out);
    }
    int32_t Unlock() override { return UnlockBytes(); }
    bool IsLocked() const override { return Locked(); }

private:
    uint32_t m_fvf;
};

class RecordingIndexBuffer : public GfxIndexBuffer, public RecordingResource, public RecordingBytes {
public:
    RecordingIndexBuffer(RecordingDevice* dev, uint32_t length, int p)
        : RecordingBytes(length)
    {
        owner = dev;
        pool = p;
        dev->Attach(this, nullptr);
    }
    ~RecordingIndexBuffer() override
    {
        if (owner)
            owner->Detach(this, nullptr);
    }
    uint32_t Length() const override { return uint32_t(data.size()); }
    int Format() const override { return GFXFMT_INDEX16; }
    int Pool() const override { return pool; }
    int32_t Lock(uint32_t offset, uint32_t size, void** out, uint32_t) override
    {
        if (!CanLock(offset, size, out))
            return GFX_ERR_INVALIDCALL;
        // Asked after CanLock, so a lock that is refused for its arguments does not use up a
        // scripted failure.
        if (owner && TakeFailure(&owner->Script().failIndexLocks))
            return GFX_ERR_INVALIDCALL;
        return LockAt(offset, out);
    }
    int32_t Unlock() override { return UnlockBytes(); }
    bool IsLocked() const override { return Locked(); }
};

// A depth surface the caller owns. It has texture handle 0 because it belongs to no texture, and
// it sits in the default pool, so a strict Reset is refused while one is alive.
class RecordingDepthSurface : public RecordingSurface, public RecordingResource {
public:
    RecordingDepthSurface(RecordingDevice* dev, int w, int h, int format)
        : RecordingSurface(w, h, format, 0)
    {
        owner = dev;
        pool = GFXPOOL_DEFAULT;
        dev->Attach(this, nullptr);
    }
    ~RecordingDepthSurface() override
    {
        if (owner)
            owner->Detach(this, nullptr);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// RecordingDevice

RecordingDevice::RecordingDevice(RecordingGfxSystem* system, const GfxPresentParams& p)
    : params(p)
    , m_system(system)
    , m_backBuffer(p.backBufferWidth, p.backBufferHeight, p.backBufferFormat ? p.backBufferFormat : GFXFMT_X8R8G8B8, 0)
{
    ResetState();
}

RecordingDevice::~RecordingDevice()
{
    // Orphans the resources that are still alive: with owner null their destructors skip Detach
    // and do not touch the dead device.
    std::lock_guard<std::mutex> lock(m_registryLock);
    for (RecordingResource* r : m_resources)
        r->owner = nullptr;
    m_resources.clear();
    m_registry.clear();
    // The system may already point at a newer device, and that pointer must survive the end of
    // this one.
    if (m_system && m_system->device == this)
        m_system->device = nullptr;
}

// The script belongs to the system, so settings made before this device existed, or left over from
// an earlier one, apply here too.
RecordingScript& RecordingDevice::Script()
{
    return m_system->script;
}

// Puts the device into its starting state from params; the constructor and a successful Reset
// share it, so params must be set first. Logs and counters are left alone, which lets a test look
// across a reset.
void RecordingDevice::ResetState()
{
    // The surface is assigned in place, so its address, and with it a pointer from GetBackBuffer,
    // stays the same.
    m_backBuffer = RecordingSurface(params.backBufferWidth, params.backBufferHeight,
        params.backBufferFormat ? params.backBufferFormat : GFXFMT_X8R8G8B8, 0);
    if (params.enableAutoDepthStencil)
        m_autoDepth = std::make_unique<RecordingSurface>(params.backBufferWidth, params.backBufferHeight,
            params.autoDepthStencilFormat, 0);
    else
        m_autoDepth.reset();
    state.SetDefaults(params.enableAutoDepthStencil);
    m_target = &m_backBuffer;
    // Must follow the making or dropping of m_autoDepth above, or it would point at the old
    // surface.
    m_depth = m_autoDepth.get();
    m_viewport = GfxViewport { 0, 0, params.backBufferWidth, params.backBufferHeight, 0, 1 };
    for (GfxTexture*& t : m_textures)
        t = nullptr;
    m_fvf = GFXFVF_ENGINE;
    m_stream = nullptr;
    m_stride = 0;
    m_indices = nullptr;
    m_baseVertex = 0;
    inScene = false;
    // Starts as opaque black. A negative size cast to size_t would turn into a huge count; clamped
    // to 0 it gives an empty picture.
    backBufferPixels.assign(size_t(std::max(0, params.backBufferWidth)) * size_t(std::max(0, params.backBufferHeight)),
        0xFF000000u);
}

void RecordingDevice::Attach(RecordingResource* r, GfxTexture* texture)
{
    // FindTexture may run on the video thread, so changes to the registry are made under this
    // lock.
    std::lock_guard<std::mutex> lock(m_registryLock);
    m_resources.push_back(r);
    if (texture)
        m_registry[texture->Handle()] = texture;
}

// Takes a resource off the books and clears the bindings that refer to it, so a later draw meets a
// null binding instead of a dangling pointer. The lock covers the shared lists; the bindings after
// it belong to the main thread.
void RecordingDevice::Detach(RecordingResource* r, GfxTexture* texture)
{
    {
        std::lock_guard<std::mutex> lock(m_registryLock);
        m_resources.erase(std::remove(m_resources.begin(), m_resources.end(), r), m_resources.end());
        if (texture)
            m_registry.erase(texture->Handle());
    }
    // A freed resource is unbound wherever it was bound.
    for (GfxTexture*& t : m_textures)
        if (texture && t == texture)
            t = nullptr;
    // Drawing falls back to the back buffer with its own depth surface. The viewport keeps its old
    // size here, and Clear clips it to the back buffer.
    if (texture && texture->Surface() && (m_target == texture->Surface())) {
        m_target = &m_backBuffer;
        m_depth = m_autoDepth.get();
    }
    if (m_stream && dynamic_cast<GfxVertexBuffer*>(r) == m_stream)
        m_stream = nullptr;
    if (m_indices && dynamic_cast<GfxIndexBuffer*>(r) == m_indices)
        m_indices = nullptr;
    if (m_depth && dynamic_cast<GfxSurface*>(r) == m_depth)
        m_depth = nullptr;
}

// Counts what stands in the way of a strict Reset. The back buffer and the automatic depth surface
// are not attached as resources and so do not count.
int RecordingDevice::LiveDefaultPoolResources() const
{
    int n = 0;
    for (RecordingResource* r : m_resources)
        if (r->pool == GFXPOOL_DEFAULT)
            ++n;
    return n;
}

// Notes a breach of the calling rules for the test to find. Not each refused call ends up here: a
// bad state number, for one, is answered with an error code alone.
void RecordingDevice::Misuse(const std::string& what)
{
    ++misuses;
    lastMisuse = what;
}

void RecordingDevice::Log(RecordedCallKind kind, int stage, int st, uint32_t value)
{
    RecordedCall c;
    c.kind = kind;
    c.stage = stage;
    c.state = st;
    c.value = value;
    calls.push_back(c);
}

void RecordingDevice::ClearLog()
{
    frame.clear();
    lastFrame.clear();
    calls.clear();
    lastCalls.clear();
}

// A negative pollsUntilBack keeps the device lost until ReturnDevice is called; otherwise
// TestCooperativeLevel counts it down.
void RecordingDevice::LoseDevice(int pollsUntilBack)
{
    m_coop = Lost;
    m_pollsUntilBack = pollsUntilBack;
}

void RecordingDevice::ReturnDevice()
{
    m_coop = NotReset;
    m_pollsUntilBack = -1;
}

int32_t RecordingDevice::TestCooperativeLevel()
{
    ++polls;
    // With pollsUntilBack 2, two polls answer lost while the count goes 2, 1, 0, and the third
    // answers that a reset is due. With 0 the first poll already does.
    if (m_coop == Lost && m_pollsUntilBack >= 0) {
        if (m_pollsUntilBack == 0)
            m_coop = NotReset;
        else
            --m_pollsUntilBack;
    }
    switch (m_coop) {
    case Lost: return GFX_ERR_DEVICELOST;
    case NotReset: return GFX_ERR_DEVICENOTRESET;
    default: return GFX_OK;
    }
}

// Params change and the state is rebuilt after the last check, so a refused reset leaves the old
// parameters and bindings standing. The attempt is counted and logged before the checks, so
// failures show as well.
int32_t RecordingDevice::Reset(const GfxPresentParams& p)
{
    ++resetAttempts;
    Log(RecordedCallKind::Reset);
    if (m_coop == Lost)
        return GFX_ERR_DEVICELOST;
    // A lost device has returned by now, so it spends no scripted failure. While failResets lasts,
    // refuseReset is not asked.
    if (TakeFailure(&Script().failResets) || (Script().refuseReset && Script().refuseReset(p))) {
        m_coop = NotReset;
        return GFX_ERR_INVALIDCALL;
    }
    // Default-pool resources must be freed before a reset. Under strictReset a leftover one is a
    // misuse, and the device stays in need of a reset until a later attempt succeeds.
    if (Script().strictReset && LiveDefaultPoolResources() > 0) {
        char text[96];
        std::snprintf(text, sizeof(text), "Reset with %d default-pool resources alive", LiveDefaultPoolResources());
        Misuse(text);
        m_coop = NotReset;
        return GFX_ERR_INVALIDCALL;
    }
    params = p;
    ResetState();
    m_coop = Ok;
    ++resets;
    return GFX_OK;
}

void RecordingDevice::GetCaps(GfxCaps* caps)
{
    caps->maxAnisotropy = Script().maxAnisotropy;
    caps->maxTextureWidth = 16384;
    caps->maxTextureHeight = 16384;
}

// Checks the request, then the script, then settles the real size and level count. The order
// matters: a bad request spends no scripted failure, and the levels are counted from the padded
// size.
std::unique_ptr<GfxTexture> RecordingDevice::CreateTexture(int width, int height, int levels, uint32_t usage,
    int format, int pool, int32_t* result)
{
    const bool rt = (usage & GFXUSAGE_RENDERTARGET) != 0;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || levels < 0 || (rt && pool != GFXPOOL_DEFAULT)) {
        SetResult(result, GFX_ERR_INVALIDCALL);
        return nullptr;
    }
    // Render targets and plain textures fail by separate counters, so a test can break one kind
    // and leave the other working.
    if (TakeFailure(rt ? &Script().failRenderTargets : &Script().failTextures)) {
        SetResult(result, GFX_ERR_OUTOFMEMORY);
        return nullptr;
    }
    // Padding makes 640 x 480 into 1024 x 512. The limit of 16384 is itself a power of two, so
    // padding cannot push a size past it.
    if (Script().padTexturesToPowerOfTwo) {
        width = NextPowerOfTwo(width);
        height = NextPowerOfTwo(height);
    }
    int maxLevels = LevelCount(width, height);
    // 0 asks for the full chain and a larger request is cut to it: a 1024 x 512 texture gets at
    // most 11 levels.
    if (levels == 0 || levels > maxLevels)
        levels = maxLevels;
    SetResult(result, GFX_OK);
    return std::make_unique<RecordingTexture>(this, width, height, levels, usage, format, pool);
}

std::unique_ptr<GfxVertexBuffer> RecordingDevice::CreateVertexBuffer(uint32_t length, uint32_t, uint32_t fvf, int pool,
    int32_t* result)
{
    // The format must have a known stride, because ReadVertex can take apart just those layouts.
    if (length == 0 || GfxFvfStride(fvf) == 0) {
        SetResult(result, GFX_ERR_INVALIDCALL);
        return nullptr;
    }
    if (TakeFailure(&Script().failVertexBuffers)) {
        SetResult(result, GFX_ERR_OUTOFMEMORY);
        return nullptr;
    }
    SetResult(result, GFX_OK);
    return std::make_unique<RecordingVertexBuffer>(this, length, fvf, pool);
}

std::unique_ptr<GfxIndexBuffer> RecordingDevice::CreateIndexBuffer(uint32_t length, uint32_t, int format, int pool,
    int32_t* result)
{
    if (length == 0 || format != GFXFMT_INDEX16) {
        SetResult(result, GFX_ERR_INVALIDCALL);
        return nullptr;
    }
    if (TakeFailure(&Script().failIndexBuffers)) {
        SetResult(result, GFX_ERR_OUTOFMEMORY);
        return nullptr;
    }
    SetResult(result, GFX_OK);
    return std::make_unique<RecordingIndexBuffer>(this, length, pool);
}

std::unique_ptr<GfxSurface> RecordingDevice::CreateDepthStencilSurface(int width, int height, int format,
    int32_t* result)
{
    if (width <= 0 || height <= 0) {
        SetResult(result, GFX_ERR_INVALIDCALL);
        return nullptr;
    }
    if (TakeFailure(&Script().failDepthSurfaces)) {
        SetResult(result, GFX_ERR_OUTOFMEMORY);
        return nullptr;
    }
    SetResult(result, GFX_OK);
    return std::make_unique<RecordingDepthSurface>(this, width, height, format);
}

GfxTexture* RecordingDevice::FindTexture(uint32_t handle)
{
    // The lock covers the lookup; it does not keep the texture alive once the pointer has been
    // returned.
    std::lock_guard<std::mutex> lock(m_registryLock);
    auto it = m_registry.find(handle);
    return it == m_registry.end() ? nullptr : it->second;
}

int32_t RecordingDevice::SetRenderTarget(GfxSurface* color, GfxSurface* depth)
{
    // Both sides of the depth surface must reach those of the colour surface: 512 x 512 depth is
    // refused for a 640 x 480 target, since 512 < 640.
    if (!color || (depth && (depth->Width() < color->Width() || depth->Height() < color->Height())))
        return GFX_ERR_INVALIDCALL;
    m_target = color;
    m_depth = depth;
    m_viewport = GfxViewport { 0, 0, color->Width(), color->Height(), 0, 1 };
    auto* rs = dynamic_cast<RecordingSurface*>(color);
    // The log names the target by its texture's handle; the back buffer shows as 0.
    Log(RecordedCallKind::RenderTarget, 0, 0, rs ? rs->TextureHandle() : 0);
    return GFX_OK;
}

int32_t RecordingDevice::BeginScene()
{
    // Logged before the check, so a misplaced call still appears in the call list.
    Log(RecordedCallKind::BeginScene);
    if (inScene) {
        Misuse("BeginScene inside a scene");
        return GFX_ERR_INVALIDCALL;
    }
    inScene = true;
    return GFX_OK;
}

int32_t RecordingDevice::EndScene()
{
    Log(RecordedCallKind::EndScene);
    if (!inScene) {
        Misuse("EndScene outside a scene");
        return GFX_ERR_INVALIDCALL;
    }
    inScene = false;
    return GFX_OK;
}

// Ends the recorded frame: its draws and calls move to lastFrame and lastCalls, and recording
// starts afresh. While the device is lost nothing moves, and the records gather until a Present
// goes through.
int32_t RecordingDevice::Present()
{
    Log(RecordedCallKind::Present);
    if (m_coop == Lost)
        return GFX_ERR_DEVICELOST;
    // Recorded as a misuse, yet the frame is still shown and the scene stays open.
    if (inScene)
        Misuse("Present inside a scene");
    ++presents;
    lastFrame = std::move(frame);
    // A moved-from vector holds unspecified contents, so it is emptied explicitly.
    frame.clear();
    lastCalls = std::move(calls);
    calls.clear();
    return GFX_OK;
}

// The log holds the flags as the state and the colour as the value. Pixels change for a colour
// clear of the back buffer; clears of depth or of a render-target texture leave just the log
// entry.
int32_t RecordingDevice::Clear(uint32_t flags, uint32_t color, float, uint32_t)
{
    Log(RecordedCallKind::Clear, 0, int(flags), color);
    if ((flags & GFXCLEAR_ZBUFFER) && !m_depth) {
        Misuse("Clear of a depth buffer that is not there");
        return GFX_ERR_INVALIDCALL;
    }
    if ((flags & GFXCLEAR_TARGET) && m_target == &m_backBuffer) {
        const int w = params.backBufferWidth;
        // Clips the viewport to the back buffer: at width 800, a viewport at x 700 and 200 wide
        // ends at 800, not 900. Without this the fill could run past its row.
        const int x1 = std::min(w, m_viewport.x + m_viewport.width);
        const int y1 = std::min(params.backBufferHeight, m_viewport.y + m_viewport.height);
        const int x0 = std::max(0, m_viewport.x), y0 = std::max(0, m_viewport.y);
        if (x0 < x1 && y0 < y1) {
            // The first row pixel by pixel, the others copied from it: a
            // clear every frame stays cheap in long runs of unoptimised builds.
            uint32_t* first = backBufferPixels.data() + size_t(y0) * size_t(w);
            std::fill(first + x0, first + x1, color);
            for (int y = y0 + 1; y < y1; ++y)
                std::memcpy(first + size_t(y - y0) * size_t(w) + x0, first + x0, size_t(x1 - x0) * sizeof(uint32_t));
        }
    }
    return GFX_OK;
}

int32_t RecordingDevice::SetViewport(const GfxViewport& vp)
{
    if (vp.x < 0 || vp.y < 0 || vp.width <= 0 || vp.height <= 0 || !m_target
        || vp.x + vp.width > m_target->Width() || vp.y + vp.height > m_target->Height()) {
        Misuse("viewport outside the target");
        return GFX_ERR_INVALIDCALL;
    }
    m_viewport = vp;
    Log(RecordedCallKind::Viewport);
    return GFX_OK;
}

// Gives the picture left by the clears, at the back buffer's size, since draws change no pixels.
// Alpha is forced to 255 in the copy; the stored pixels keep the alpha they were cleared with.
bool RecordingDevice::ReadBackBuffer(std::vector<uint32_t>* pixels, int* width, int* height)
{
    if (!pixels)
        return false;
    *pixels = backBufferPixels;
    for (uint32_t& p : *pixels)
        p |= 0xFF000000u;
    *width = params.backBufferWidth;
    *height = params.backBufferHeight;
    return true;
}

int32_t RecordingDevice::SetTransform(int transform, const GfxMatrix& matrix)
{
    GfxMatrix* m = state.Transform(transform);
    if (!m)
        return GFX_ERR_INVALIDCALL;
    *m = matrix;
    // Built by hand because Log has no room for a matrix.
    RecordedCall c;
    c.kind = RecordedCallKind::Transform;
    c.state = transform;
    c.matrix = matrix;
    calls.push_back(c);
    return GFX_OK;
}

int32_t RecordingDevice::GetTransform(int transform, GfxMatrix* matrix)
{
    GfxMatrix* m = state.Transform(transform);
    if (!m || !matrix)
        return GFX_ERR_INVALIDCALL;
    *matrix = *m;
    return GFX_OK;
}

int32_t RecordingDevice::SetRenderState(int st, uint32_t value)
{
    if (!GfxStateBlock::ValidRenderState(st))
        return GFX_ERR_INVALIDCALL;
    state.renderStates[st] = value;
    Log(RecordedCallKind::RenderState, 0, st, value);
    return GFX_OK;
}

int32_t RecordingDevice::GetRenderState(int st, uint32_t* value)
{
    if (!GfxStateBlock::ValidRenderState(st) || !value)
        return GFX_ERR_INVALIDCALL;
    *value = state.renderStates[st];
    return GFX_OK;
}

int32_t RecordingDevice::SetTextureStageState(int stage, int type, uint32_t value)
{
    if (!GfxStateBlock::ValidStageState(stage, type))
        return GFX_ERR_INVALIDCALL;
    state.stageStates[stage][type] = value;
    Log(RecordedCallKind::StageState, stage, type, value);
    return GFX_OK;
}

int32_t RecordingDevice::GetTextureStageState(int stage, int type, uint32_t* value)
{
    if (!GfxStateBlock::ValidStageState(stage, type) || !value)
        return GFX_ERR_INVALIDCALL;
    *value = state.stageStates[stage][type];
    return GFX_OK;
}

int32_t RecordingDevice::SetTexture(int stage, GfxTexture* texture)
{
    if (stage < 0 || stage >= GFX_STAGE_COUNT)
        return GFX_ERR_INVALIDCALL;
    // A bare pointer without ownership; Detach clears it when the texture is freed.
    m_textures[stage] = texture;
    Log(RecordedCallKind::Texture, stage, 0, texture ? texture->Handle() : 0);
    return GFX_OK;
}

GfxTexture* RecordingDevice::GetTexture(int stage)
{
    return stage >= 0 && stage < GFX_STAGE_COUNT ? m_textures[stage] : nullptr;
}

int32_t RecordingDevice::SetVertexFormat(uint32_t fvf)
{
    if (GfxFvfStride(fvf) == 0)
        return GFX_ERR_INVALIDCALL;
    m_fvf = fvf;
    Log(RecordedCallKind::VertexFormat, 0, 0, fvf);
    return GFX_OK;
}

int32_t RecordingDevice::SetStreamSource(int stream, GfxVertexBuffer* buffer, int stride)
{
    // The stride is not compared with the vertex format until a draw, so the two may be set in
    // either order.
    if (stream != 0 || stride < 0)
        return GFX_ERR_INVALIDCALL;
    m_stream = buffer;
    m_stride = stride;
    Log(RecordedCallKind::Stream, 0, 0, uint32_t(stride));
    return GFX_OK;
}

int32_t RecordingDevice::SetIndices(GfxIndexBuffer* buffer, int baseVertex)
{
    m_indices = buffer;
    m_baseVertex = baseVertex;
    Log(RecordedCallKind::Indices, 0, 0, uint32_t(baseVertex));
    return GFX_OK;
}

// Takes one vertex apart by the current format and stride. On false, out is left as it was, so a
// vertex that cannot be read keeps its default values in the log.
bool RecordingDevice::ReadVertex(const uint8_t* data, size_t size, int index, RecordedVertex* out)
{
    if (!data || index < 0)
        return false;
    const size_t at = size_t(index) * size_t(m_stride);
    // Tests the bytes the format needs, not merely the start: at stride 24, vertex 3 covers bytes
    // 72 to 95 and needs a buffer of at least 96.
    const size_t need = size_t(GfxFvfStride(m_fvf));
    if (at + need > size)
        return false;
    const uint8_t* p = data + at;
    float f[8] = {};
    // The colour at bytes 12 to 15 is an integer and is copied apart from the floats. f[3] then
    // goes on with the texture coordinates: 8 bytes for the one-texture format, 16 for the
    // two-texture one.
    std::memcpy(&f[0], p, 12);
    std::memcpy(&out->col, p + 12, 4);
    std::memcpy(&f[3], p + 16, need - 16);
    out->x = f[0];
    out->y = f[1];
    out->z = f[2];
    out->u0 = f[3];
    out->v0 = f[4];
    out->u1 = m_fvf == GFXFVF_ENGINE2 ? f[5] : 0.0f;
    out->v1 = m_fvf == GFXFVF_ENGINE2 ? f[6] : 0.0f;
    return true;
}

// order lists vertex numbers in drawing order, with indices and base vertex already worked in.
// Vertices, state and viewport are copied at once, because the engine may refill the buffer or
// change state before the test looks.
void RecordingDevice::RecordDraw(int type, int primitiveCount, bool indexed, const std::vector<int>& order)
{
    // Counted even with logDraws off, so long runs can skip the records and still count draws.
    ++drawCalls;
    if (!Script().logDraws)
        return;
    RecordedDraw d;
    d.primitiveType = type;
    d.primitiveCount = primitiveCount;
    d.indexed = indexed;
    d.fvf = m_fvf;
    d.stride = m_stride;
    d.vertices.resize(order.size());
    // The buffer is looked up once per draw, not once per vertex.
    const auto* vb = dynamic_cast<const RecordingVertexBuffer*>(m_stream);
    const uint8_t* data = vb ? vb->data.data() : nullptr;
    const size_t size = vb ? vb->data.size() : 0;
    for (size_t i = 0; i < order.size(); ++i)
        ReadVertex(data, size, order[i], &d.vertices[i]);
    for (int s = 0; s < GFX_STAGE_COUNT; ++s)
        d.texture[s] = m_textures[s] ? m_textures[s]->Handle() : 0;
    d.state = state;
    d.viewport = m_viewport;
    auto* rs = dynamic_cast<RecordingSurface*>(m_target);
    d.targetTexture = rs ? rs->TextureHandle() : 0;
    frame.push_back(std::move(d));
}

int32_t RecordingDevice::DrawPrimitive(int type, int startVertex, int primitiveCount)
{
    const int per = type == GFXPT_LINELIST ? 2 : type == GFXPT_TRIANGLELIST ? 3 : 0;
    // A locked buffer is refused because its bytes may still be changing, and the stride must
    // equal the format's, since ReadVertex relies on both.
    if (!inScene || per == 0 || primitiveCount <= 0 || !m_stream || m_stream->IsLocked() || startVertex < 0
        || m_stride != GfxFvfStride(m_fvf)) {
        Misuse("DrawPrimitive without a scene, a stream of the vertex format's stride, or primitives");
        return GFX_ERR_INVALIDCALL;
    }
    // Measures to the end of the last vertex: 2 triangles from vertex 4 need 4 + 6 = 10 vertices,
    // or 240 bytes at stride 24.
    const size_t needed = size_t(startVertex + per * primitiveCount) * size_t(m_stride);
    if (needed > m_stream->Length()) {
        Misuse("DrawPrimitive past the end of the vertex buffer");
        return GFX_ERR_INVALIDCALL;
    }
    std::vector<int> order(Script().logDraws ? size_t(per * primitiveCount) : 0);
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = startVertex + int(i);
    RecordDraw(type, primitiveCount, false, order);
    return GFX_OK;
}

int32_t RecordingDevice::DrawIndexedPrimitive(int type, int minIndex, int numVertices, int startIndex,
    int primitiveCount)
{
    const int per = type == GFXPT_LINELIST ? 2 : type == GFXPT_TRIANGLELIST ? 3 : 0;
    auto* ib = dynamic_cast<RecordingIndexBuffer*>(m_indices);
    if (!inScene || per == 0 || primitiveCount <= 0 || !m_stream || m_stream->IsLocked() || !ib || ib->IsLocked()
        || startIndex < 0 || minIndex < 0 || numVertices <= 0 || m_stride != GfxFvfStride(m_fvf)) {
        Misuse("DrawIndexedPrimitive without a scene, buffers, or primitives");
        return GFX_ERR_INVALIDCALL;
    }
    const size_t count = size_t(per * primitiveCount);
    // Each index takes 2 bytes: 2 triangles from index 6 need (6 + 6) * 2 = 24 bytes.
    if ((size_t(startIndex) + count) * 2 > ib->data.size()) {
        Misuse("DrawIndexedPrimitive past the end of the index buffer");
        return GFX_ERR_INVALIDCALL;
    }
    // The stated range is moved by the base vertex: base 100, minIndex 0 and 4 vertices reach
    // vertex 104, or 2496 bytes at stride 24.
    if (size_t(m_baseVertex + minIndex + numVertices) * size_t(m_stride) > m_stream->Length()) {
        Misuse("DrawIndexedPrimitive past the end of the vertex buffer");
        return GFX_ERR_INVALIDCALL;
    }
    std::vector<int> order(Script().logDraws ? count : 0);
    // Runs over count, not order.size(), so the indices are checked even when nothing is logged.
    for (size_t i = 0; i < count; ++i) {
        uint16_t idx;
        std::memcpy(&idx, ib->data.data() + (size_t(startIndex) + i) * 2, 2);
        // The raw index is held against the range, before the base vertex is added. One stray
        // index refuses the whole draw, which is then neither counted nor recorded.
        if (int(idx) < minIndex || int(idx) >= minIndex + numVertices) {
            Misuse("DrawIndexedPrimitive with an index outside its vertex range");
            return GFX_ERR_INVALIDCALL;
        }
        if (!order.empty())
            order[i] = m_baseVertex + int(idx);
    }
    RecordDraw(type, primitiveCount, true, order);
    return GFX_OK;
}

// ---------------------------------------------------------------------------
// RecordingGfxSystem

void RecordingGfxSystem::GetAdapterIdentifier(GfxAdapterIdentifier* id)
{
    std::snprintf(id->driver, sizeof(id->driver), "recording");
    std::snprintf(id->description, sizeof(id->description), "Recording device");
    id->product = 1;
}

std::unique_ptr<GfxDevice> RecordingGfxSystem::CreateDevice(const GfxPresentParams& params, int32_t* result)
{
    // Noted before the checks, so a test can see the modes the engine tried and was refused.
    creations.push_back(params);
    // Lets a test turn down chosen parameters and watch the fallback. refusedDevices counts these
    // refusals and not the invalid requests below.
    if (script.refuseDevice && script.refuseDevice(params)) {
        ++refusedDevices;
        SetResult(result, GFX_ERR_NOTAVAILABLE);
        return nullptr;
    }
    if (!params.window || params.backBufferWidth <= 0 || params.backBufferHeight <= 0) {
        SetResult(result, GFX_ERR_INVALIDCALL);
        return nullptr;
    }
    // Width and height alone are compared, not refresh rate or format. With the headless default
    // modes 1920 x 1080 passes and 800 x 600 is refused; without a window system no mode is
    // listed.
    if (!params.windowed) {
        // Full screen needs a mode the display lists.
        bool listed = false;
        if (g_platform && g_platform->windows)
            for (const DisplayMode& m : g_platform->windows->GetDisplayModes())
                listed = listed || (m.width == params.backBufferWidth && m.height == params.backBufferHeight);
        if (!listed) {
            SetResult(result, GFX_ERR_INVALIDCALL);
            return nullptr;
        }
    }
    auto dev = std::make_unique<RecordingDevice>(this, params);
    // The system keeps a plain pointer while the caller owns the device; the device's destructor
    // clears it.
    device = dev.get();
    ++devicesCreated;
    SetResult(result, GFX_OK);
    return dev;
}

// Null when there is no platform yet or when its graphics system is of another kind, so tests must
// check before use.
RecordingGfxSystem* Recording_System()
{
    return g_platform ? dynamic_cast<RecordingGfxSystem*>(g_platform->gfx.get()) : nullptr;
}

RecordingDevice* Recording_Device()
{
    RecordingGfxSystem* s = Recording_System();
    return s ? s->Device() : nullptr;
}

std::unique_ptr<GfxSystem> Headless_CreateGfxSystem()
{
    return std::make_unique<RecordingGfxSystem>();
}
