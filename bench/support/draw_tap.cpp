/*
 * Wraps a graphics system so that the devices it creates forward their calls to the real device
 * and keep a mirror of the state a draw depends on. DrawTap_Wrap makes a TapSystem, whose
 * CreateDevice makes a TapDevice that registers itself in the shared DrawTap. State setters update
 * the mirror once the real call has succeeded; while recording is on, a successful draw or clear
 * copies what it needs from the mirror into a TapCommand. Present moves the finished list to
 * lastFrame and runs the callback. The DrawTap is borrowed, so it must stay alive while the system
 * or a device is in use.
 */
#include "support/draw_tap.h"

#include <cstring>

#include "platform/gfx_state.h"
#include "support/raw_gl.h"

namespace {

// The mirror is kept up even while recording is off, so that a draw made after recording is
// switched on still gets the right textures, states and target.
class TapDevice : public GfxDevice {
public:
    TapDevice(std::unique_ptr<GfxDevice> real, DrawTap* tap, const GfxPresentParams& params)
        : m_real(std::move(real))
        , m_tap(tap)
    {
        // Record copies the mirror whole, including states the engine has not set, so it must hold
        // the defaults before the first draw.
        ResetState(params);
        m_tap->device = this;
    }
    ~TapDevice() override
    {
        // Clears the pointer only if it still names this device: when a second device was made
        // before this one is destroyed, the pointer already belongs to the second.
        if (m_tap->device == this)
            m_tap->device = nullptr;
    }

    int32_t TestCooperativeLevel() override { return m_real->TestCooperativeLevel(); }
    int32_t Reset(const GfxPresentParams& params) override
    {
        const int32_t r = m_real->Reset(params);
        // This also drops the mirrored stream, so Record skips draws until a stream is set again.
        ResetState(params);
        return r;
    }
    void GetCaps(GfxCaps* caps) override { m_real->GetCaps(caps); }
    uint32_t GetAvailableTextureMem() override { return m_real->GetAvailableTextureMem(); }
    void ResourceManagerDiscardBytes(uint32_t bytes) override { m_real->ResourceManagerDiscardBytes(bytes); }

    std::unique_ptr<GfxTexture> CreateTexture(int width, int height, int levels, uint32_t usage, int format, int pool,
        int32_t* result) override
    {
        std::unique_ptr<GfxTexture> t = m_real->CreateTexture(width, height, levels, usage, format, pool, result);
        // The handle set lets the replay tell a texture to draw into from one whose pixels it has
        // to copy. The map is for SetRenderTarget, which is given a surface while commands name
        // their target by texture handle.
        if (t && (usage & GFXUSAGE_RENDERTARGET)) {
            m_tap->renderTargets.insert(t->Handle());
            if (GfxSurface* s = t->Surface())
                m_surfaceTexture[s] = t->Handle();
        }
        return t;
    }
    std::unique_ptr<GfxVertexBuffer> CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, int pool,
        int32_t* result) override
    {
        return m_real->CreateVertexBuffer(length, usage, fvf, pool, result);
    }
    std::unique_ptr<GfxIndexBuffer> CreateIndexBuffer(uint32_t length, uint32_t usage, int format, int pool,
        int32_t* result) override
    {
        return m_real->CreateIndexBuffer(length, usage, format, pool, result);
    }
    std::unique_ptr<GfxSurface> CreateDepthStencilSurface(int width, int height, int format, int32_t* result) override
    {
        return m_real->CreateDepthStencilSurface(width, height, format, result);
    }
    GfxTexture* FindTexture(uint32_t handle) override { return m_real->FindTexture(handle); }

    GfxSurface* GetBackBuffer() override { return m_real->GetBackBuffer(); }
    GfxSurface* GetDepthStencilSurface() override { return m_real->GetDepthStencilSurface(); }
    int32_t SetRenderTarget(GfxSurface* color, GfxSurface* depth) override
    {
        const int32_t r = m_real->SetRenderTarget(color, depth);
        // A null colour surface is passed on, but the tracked target and viewport stay as they
        // were.
        if (GfxFailed(r) || !color)
            return r;
        auto it = m_surfaceTexture.find(color);
        // A surface missing from the map, such as the back buffer, is written down as 0.
        m_target = it == m_surfaceTexture.end() ? 0u : it->second;
        // A new target brings a viewport that covers it: a 256 by 128 texture gives { 0, 0, 256,
        // 128, 0, 1 }. Without this, later draws would be written down with the viewport of the
        // target before.
        m_viewport = GfxViewport { 0, 0, color->Width(), color->Height(), 0, 1 };
        if (m_tap->recording) {
            TapCommand c;
            c.kind = TapCommand::Target;
            c.target = m_target;
            c.viewport = m_viewport;
            m_tap->frame.push_back(std::move(c));
        }
        return r;
    }
    GfxSurface* GetRenderTarget() override { return m_real->GetRenderTarget(); }
    int32_t BeginScene() override { return m_real->BeginScene(); }
    int32_t EndScene() override { return m_real->EndScene(); }
    int32_t Present() override
    {
        const int32_t r = m_real->Present();
        // Swapping hands the list over without copying its commands, and the clear then empties
        // the old one for the next frame. Both happen even when the real Present failed, so the
        // commands of two frames do not run together.
        m_tap->lastFrame.swap(m_tap->frame);
        m_tap->frame.clear();
        m_tap->lastRecordMs = m_tap->recordMs;
        m_tap->recordMs = 0;
        // Runs last, so that the callback finds lastFrame and lastRecordMs already complete.
        if (!GfxFailed(r) && m_tap->onPresent)
            m_tap->onPresent();
        return r;
    }
    int32_t Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) override
    {
        const int32_t r = m_real->Clear(flags, color, z, stencil);
        // The stencil value reaches the real device but is not written down.
        if (!GfxFailed(r) && m_tap->recording) {
            TapCommand c;
            c.kind = TapCommand::Clear;
            c.clearFlags = flags;
            c.clearColour = color;
            c.clearZ = z;
            c.target = m_target;
            c.viewport = m_viewport;
            m_tap->frame.push_back(std::move(c));
        }
        return r;
    }
    int32_t SetViewport(const GfxViewport& viewport) override
    {
        const int32_t r = m_real->SetViewport(viewport);
        if (!GfxFailed(r))
            m_viewport = viewport;
        return r;
    }
    void GetViewport(GfxViewport* viewport) override { m_real->GetViewport(viewport); }
    bool ReadBackBuffer(std::vector<uint32_t>* pixels, int* width, int* height) override
    {
        return m_real->ReadBackBuffer(pixels, width, height);
    }

    int32_t SetTransform(int transform, const GfxMatrix& matrix) override
    {
        const int32_t r = m_real->SetTransform(transform, matrix);
        // The mirror is left alone when the call failed or when Transform has no slot for this
        // number.
        if (GfxMatrix* m = GfxFailed(r) ? nullptr : m_state.Transform(transform))
            *m = matrix;
        return r;
    }
    int32_t GetTransform(int transform, GfxMatrix* matrix) override { return m_real->GetTransform(transform, matrix); }
    int32_t SetRenderState(int state, uint32_t value) override
    {
        const int32_t r = m_real->SetRenderState(state, value);
        // The check guards the array write; success on the real device alone does not show that
        // the number fits the mirror's array.
        if (!GfxFailed(r) && GfxStateBlock::ValidRenderState(state))
            m_state.renderStates[state] = value;
        return r;
    }
    int32_t GetRenderState(int state, uint32_t* value) override { return m_real->GetRenderState(state, value); }
    int32_t SetTextureStageState(int stage, int type, uint32_t value) override
    {
        const int32_t r = m_real->SetTextureStageState(stage, type, value);
        if (!GfxFailed(r) && GfxStateBlock::ValidStageState(stage, type))
            m_state.stageStates[stage][type] = value;
        return r;
    }
    int32_t GetTextureStageState(int stage, int type, uint32_t* value) override
    {
        return m_real->GetTextureStageState(stage, type, value);
    }
    int32_t SetTexture(int stage, GfxTexture* texture) override
    {
        const int32_t r = m_real->SetTexture(stage, texture);
        // Storing the handle instead of the pointer keeps recorded commands free of pointers to
        // textures that may be gone by the time they are replayed. No texture is handle 0.
        if (!GfxFailed(r) && stage >= 0 && stage < GFX_STAGE_COUNT)
            m_textures[stage] = texture ? texture->Handle() : 0u;
        return r;
    }
    GfxTexture* GetTexture(int stage) override { return m_real->GetTexture(stage); }

    int32_t SetVertexFormat(uint32_t fvf) override
    {
        const int32_t r = m_real->SetVertexFormat(fvf);
        if (!GfxFailed(r))
            m_fvf = fvf;
        return r;
    }
    uint32_t GetVertexFormat() override { return m_real->GetVertexFormat(); }
    int32_t SetStreamSource(int stream, GfxVertexBuffer* buffer, int stride) override
    {
        const int32_t r = m_real->SetStreamSource(stream, buffer, stride);
        // Record reads its vertices from stream 0 alone, so other streams are not tracked.
        if (!GfxFailed(r) && stream == 0) {
            m_stream = buffer;
            m_stride = stride;
        }
        return r;
    }
    int32_t SetIndices(GfxIndexBuffer* buffer, int baseVertex) override
    {
        const int32_t r = m_real->SetIndices(buffer, baseVertex);
        if (!GfxFailed(r)) {
            m_indices = buffer;
            // Record adds this to each index, so it has to change together with the buffer.
            m_baseVertex = baseVertex;
        }
        return r;
    }
    int32_t DrawPrimitive(int type, int startVertex, int primitiveCount) override
    {
        const int32_t r = m_real->DrawPrimitive(type, startVertex, primitiveCount);
        // The real draw comes first, which keeps it out of the time Record measures and keeps
        // refused draws out of the frame.
        if (!GfxFailed(r) && m_tap->recording)
            Record(type, primitiveCount, false, startVertex, 0, 0);
        return r;
    }
    int32_t DrawIndexedPrimitive(int type, int minIndex, int numVertices, int startIndex, int primitiveCount) override
    {
        const int32_t r = m_real->DrawIndexedPrimitive(type, minIndex, numVertices, startIndex, primitiveCount);
        // Here first is an index position, while minIndex and numVertices give the range of
        // vertices Record has to lock.
        if (!GfxFailed(r) && m_tap->recording)
            Record(type, primitiveCount, true, startIndex, minIndex, numVertices);
        return r;
    }

private:
    // Shared by the constructor and Reset. The viewport covers the back buffer and the target is
    // 0, the back buffer's handle.
    void ResetState(const GfxPresentParams& params)
    {
        m_state.SetDefaults(params.enableAutoDepthStencil);
        m_textures[0] = m_textures[1] = 0;
        m_target = 0;
        m_viewport = GfxViewport { 0, 0, params.backBufferWidth, params.backBufferHeight, 0, 1 };
        m_fvf = GFXFVF_ENGINE;
        m_stream = nullptr;
        m_indices = nullptr;
        m_stride = 0;
        m_baseVertex = 0;
    }

    // The draw as the device was asked for it; first is the first vertex
    // (plain) or index (indexed).
    void Record(int type, int primitiveCount, bool indexed, int first, int minIndex, int numVertices)
    {
        const BenchClock::time_point t0 = BenchClock::now();
        // Types other than a line list are counted as separate triangles: 4 primitives give 12
        // vertices, against 8 for lines.
        const int per = type == GFXPT_LINELIST ? 2 : 3;
        const int stride = GfxFvfStride(m_fvf);
        // The copy below reads vertices by the layout of the format, so a draw is left out when
        // there is no stream, or when the format's stride is 0 or differs from the stream's.
        if (!m_stream || stride == 0 || stride != m_stride)
            return;
        TapCommand c;
        c.kind = TapCommand::Draw;
        RecordedDraw& d = c.draw;
        d.primitiveType = type;
        d.primitiveCount = primitiveCount;
        d.indexed = indexed;
        d.fvf = m_fvf;
        d.stride = stride;
        d.texture[0] = m_textures[0];
        d.texture[1] = m_textures[1];
        d.state = m_state;
        d.viewport = m_viewport;
        d.targetTexture = m_target;
        c.target = m_target;
        c.viewport = m_viewport;

        const int count = per * primitiveCount;
        std::vector<uint16_t> indices;
        // The range of vertices to lock. A plain draw of 2 triangles from vertex 6 gives lo 6 and
        // n 6; at a stride of 24 that is 144 bytes from offset 144.
        int lo = first, n = count;
        if (indexed) {
            void* p = nullptr;
            // Indices are 16 bits wide, hence the factor 2: 6 indices from position 30 are 12
            // bytes at offset 60.
            if (!m_indices || GfxFailed(m_indices->Lock(uint32_t(first) * 2, uint32_t(count) * 2, &p, GFXLOCK_READONLY)))
                return;
            // Copied out, so that the index buffer can be unlocked before the vertices are read.
            indices.assign(static_cast<const uint16_t*>(p), static_cast<const uint16_t*>(p) + count);
            m_indices->Unlock();
            lo = m_baseVertex + minIndex;
            n = numVertices;
        }
        void* p = nullptr;
        if (GfxFailed(m_stream->Lock(uint32_t(lo) * uint32_t(stride), uint32_t(n) * uint32_t(stride), &p, GFXLOCK_READONLY)))
            return;
        const uint8_t* base = static_cast<const uint8_t*>(p);
        d.vertices.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            // Position within the locked range. With base vertex 100 and minIndex 4, lo is 104,
            // and index 7 becomes 100 + 7 - 104 = 3.
            const int v = indexed ? m_baseVertex + int(indices[size_t(i)]) - lo : i;
            RecordedVertex& out = d.vertices[size_t(i)];
            out = RecordedVertex {};
            // An index outside the range the draw declared keeps the default vertex, so nothing is
            // read beyond the lock and the vertex count still matches.
            if (v < 0 || v >= n)
                continue;
            const uint8_t* src = base + size_t(v) * size_t(stride);
            std::memcpy(&out, src, 24); // x, y, z, colour, u0, v0
            // Only the 32-byte layout carries a second texture coordinate pair.
            if (stride == 32)
                std::memcpy(&out.u1, src + 24, 8);
        }
        m_stream->Unlock();
        m_tap->frame.push_back(std::move(c));
        m_tap->recordMs += BenchMs(t0, BenchClock::now());
    }

    std::unique_ptr<GfxDevice> m_real;
    // Not owned; the destructor still uses it.
    DrawTap* m_tap;
    GfxStateBlock m_state;
    uint32_t m_textures[GFX_STAGE_COUNT] = {};
    uint32_t m_target = 0;
    GfxViewport m_viewport;
    uint32_t m_fvf = GFXFVF_ENGINE;
    // Borrowed from the engine, as is m_indices: a bound buffer must live until it is replaced or
    // the last recorded draw is done, because Record locks it.
    GfxVertexBuffer* m_stream = nullptr;
    int m_stride = 0;
    GfxIndexBuffer* m_indices = nullptr;
    int m_baseVertex = 0;
    std::unordered_map<GfxSurface*, uint32_t> m_surfaceTexture;
};

class TapSystem : public GfxSystem {
public:
    TapSystem(std::unique_ptr<GfxSystem> real, DrawTap* tap)
        : m_real(std::move(real))
        , m_tap(tap)
    {
    }
    void GetAdapterIdentifier(GfxAdapterIdentifier* id) override { m_real->GetAdapterIdentifier(id); }
    std::unique_ptr<GfxDevice> CreateDevice(const GfxPresentParams& params, int32_t* result) override
    {
        std::unique_ptr<GfxDevice> d = m_real->CreateDevice(params, result);
        // A failed creation passes through as null and leaves the tap's device pointer untouched.
        if (!d)
            return nullptr;
        return std::make_unique<TapDevice>(std::move(d), m_tap, params);
    }

private:
    std::unique_ptr<GfxSystem> m_real;
    DrawTap* m_tap;
};

} // namespace

std::unique_ptr<GfxSystem> DrawTap_Wrap(std::unique_ptr<GfxSystem> real, DrawTap* tap)
{
    // Null in, null out, so the caller's own check for a missing graphics system still works.
    if (!real)
        return nullptr;
    return std::make_unique<TapSystem>(std::move(real), tap);
}
