/*
 * Drawing: lines, triples and quads batched in one shared vertex buffer,
 * blend modes, the view transform and clipping, the two-texture quad,
 * direct device access for the scene renderer, textures and render targets.
 *
 * Primitives of one kind, texture and blend mode collect in the locked
 * vertex array; the batch is drawn when any of the three changes, when it
 * is full (1000 quads, 1333 triples, 2000 lines), at the end of the scene,
 * and before anything else touches the device. Quads are drawn through the
 * index buffer filled once at set-up. Device state changes only where it
 * differs: the texture when another one comes, and of a blend mode only
 * the bits that changed.
 */
#include <cstring>

#include "engine/engine_local.h"
#include "engine/gfx_local.h"
#include "platform/image.h"
#include "platform/matrix.h"

namespace {

// Both formats store a pixel in 32 bits, which Texture_Lock relies on when it hands out pixels as
// uint32_t.
bool IsLockableFormat(int format)
{
    return format == GFXFMT_A8R8G8B8 || format == GFXFMT_X8R8G8B8;
}

} // namespace

// ---------------------------------------------------------------------------
// The batch

void Engine_Impl::RenderBatch(bool endScene)
{
    EngineGfx& g = *gfx;
    // A null vertArray means the buffer is not locked, so there is nothing to draw and nothing to
    // unlock. The function does not lock the buffer again from this state; that is left to other
    // code, such as Gfx_RestoreRenderState.
    if (!g.vertArray)
        return;
    GfxDevice* dev = g.device.get();
    // The buffer has to be unlocked before the device draws from it. Clearing the pointer at once
    // makes the primitive calls refuse to write until a new lock succeeds.
    g.vertexBuffer->Unlock();
    g.vertArray = nullptr;
    if (g.nPrim) {
        switch (g.curPrimType) {
        case ENGINEPRIM_QUADS:
            // Each quad has four vertices and is drawn as two triangles through the index buffer:
            // 3 queued quads pass 12 vertices and 6 triangles.
            dev->DrawIndexedPrimitive(GFXPT_TRIANGLELIST, 0, g.nPrim * 4, 0, g.nPrim * 2);
            break;
        case ENGINEPRIM_TRIPLES:
            dev->DrawPrimitive(GFXPT_TRIANGLELIST, 0, g.nPrim);
            break;
        case ENGINEPRIM_LINES:
            dev->DrawPrimitive(GFXPT_LINELIST, 0, g.nPrim);
            break;
        default:
            break;
        }
        g.nPrim = 0;
        ++g.drawCalls;
    }
    // At the end of a scene, and when Gfx_GetDevice hands out the device, the buffer stays
    // unlocked. Otherwise it is locked again for the next batch; if that fails, vertArray stays
    // null, so callers test it after the call.
    if (!endScene) {
        void* p = nullptr;
        if (!GfxFailed(g.vertexBuffer->Lock(0, 0, &p, 0)))
            g.vertArray = static_cast<engineVertex*>(p);
    }
}

// Sends the device only the states whose bits differ from curBlendMode, found by XOR: if only
// BLEND_ZWRITE differs, one render state is set. This works only while curBlendMode matches the
// device, and queued primitives must be drawn first or they would get the new mode.
void Engine_Impl::SetBlendMode(int blend)
{
    EngineGfx& g = *gfx;
    GfxDevice* dev = g.device.get();
    const int changed = blend ^ g.curBlendMode;
    if (changed & BLEND_VERTEXCOLOR) {
        if (blend & BLEND_VERTEXCOLOR) {
            // The colour comes from the vertex alone here. Leaving the mode must therefore set
            // both colour arguments again as well as the operation.
            dev->SetTextureStageState(0, GFXTSS_COLOROP, GFXTOP_SELECTARG1);
            dev->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_DIFFUSE);
        } else {
            dev->SetTextureStageState(0, GFXTSS_COLOROP, GFXTOP_MODULATE);
            dev->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
            dev->SetTextureStageState(0, GFXTSS_COLORARG2, GFXTA_DIFFUSE);
        }
    }
    if (changed & BLEND_ALPHABLEND)
        dev->SetRenderState(GFXRS_DESTBLEND, (blend & BLEND_ALPHABLEND) ? GFXBLEND_INVSRCALPHA : GFXBLEND_ONE);
    if (changed & BLEND_ZWRITE)
        dev->SetRenderState(GFXRS_ZWRITEENABLE, (blend & BLEND_ZWRITE) ? 1 : 0);
    if (changed & BLEND_COLORADD)
        dev->SetTextureStageState(0, GFXTSS_COLOROP, (blend & BLEND_COLORADD) ? GFXTOP_ADD : GFXTOP_MODULATE);
    g.curBlendMode = blend;
}

// Binds the texture and records its handle for the batch comparison; handle 0 unbinds. Callers
// draw the queued primitives first, since those belong to the previous texture.
void Engine_Impl::BindBatchTexture(HTEXTURE tex)
{
    EngineGfx& g = *gfx;
    g.device->SetTexture(0, tex ? g.device->FindTexture(tex) : nullptr);
    g.curTexture = tex;
}

namespace {

// Readies the batch for one primitive of a kind, texture and blend mode;
// false when nothing can be drawn.
inline bool PreparePrimitive(Engine_Impl& e, int kind, HTEXTURE tex, int blend, int maxPrim)
{
    EngineGfx& g = *e.gfx;
    // A full batch goes through the same path as a change of state, so after this block there is
    // room for at least one more primitive.
    if (g.curPrimType != kind || g.nPrim >= maxPrim || g.curTexture != tex || g.curBlendMode != blend) {
        e.RenderBatch(false);
        if (!g.vertArray)
            return false;
        // The new kind may be recorded only after the flush, because RenderBatch picks its draw
        // call from curPrimType. The blend mode and texture follow for the same reason.
        g.curPrimType = kind;
        if (g.curBlendMode != blend)
            e.SetBlendMode(blend);
        if (g.curTexture != tex)
            e.BindBatchTexture(tex);
    }
    return true;
}

} // namespace

// Lines take no texture and the default blend mode, so a line between textured quads ends their
// batch, and the next quad starts another.
void Engine_Impl::Gfx_RenderLine(float x1, float y1, float x2, float y2, uint32_t color, float z)
{
    EngineGfx& g = *gfx;
    if (!g.vertArray || !PreparePrimitive(*this, ENGINEPRIM_LINES, 0, BLEND_DEFAULT, GFX_VERTEX_COUNT / 2))
        return;
    // The ENGINEPRIM constants double as the number of vertices in a primitive, so nPrim times the
    // kind is the first free vertex. With 5 lines queued, the sixth starts at vertex 10.
    engineVertex* v = &g.vertArray[g.nPrim * ENGINEPRIM_LINES];
    v[0] = engineVertex { x1, y1, z, color, 0.0f, 0.0f };
    v[1] = engineVertex { x2, y2, z, color, 0.0f, 0.0f };
    g.nPrim++;
}

void Engine_Impl::Gfx_RenderTriple(const engineTriple* triple)
{
    EngineGfx& g = *gfx;
    if (!g.vertArray || !triple
        || !PreparePrimitive(*this, ENGINEPRIM_TRIPLES, triple->tex, triple->blend, GFX_VERTEX_COUNT / 3))
        return;
    // The vertices are copied, so the caller may change or discard the triple once this returns,
    // even though it is drawn later.
    std::memcpy(&g.vertArray[g.nPrim * ENGINEPRIM_TRIPLES], triple->v, sizeof(triple->v));
    g.nPrim++;
}

void Engine_Impl::Gfx_RenderQuad(const engineQuad* quad)
{
    EngineGfx& g = *gfx;
    if (!g.vertArray || !quad || !PreparePrimitive(*this, ENGINEPRIM_QUADS, quad->tex, quad->blend, GFX_QUAD_COUNT))
        return;
    std::memcpy(&g.vertArray[g.nPrim * ENGINEPRIM_QUADS], quad->v, sizeof(quad->v));
    g.nPrim++;
}

// Lets the caller write vertices straight into the locked array. The caller fills at most max_prim
// primitives from the start and then reports the number to Gfx_FinishBatch. Until then nPrim is 0,
// so other primitives queued in between would land on the same vertices, and without that call
// nothing written here is drawn.
engineVertex* Engine_Impl::Gfx_StartBatch(int prim_type, HTEXTURE tex, int blend, int* max_prim)
{
    EngineGfx& g = *gfx;
    if (!g.vertArray
        || (prim_type != ENGINEPRIM_LINES && prim_type != ENGINEPRIM_TRIPLES && prim_type != ENGINEPRIM_QUADS))
        return nullptr;
    // The flush happens even when kind, texture and mode stay the same, because the caller writes
    // from the first vertex on.
    RenderBatch(false);
    if (!g.vertArray)
        return nullptr;
    g.curPrimType = prim_type;
    if (g.curBlendMode != blend)
        SetBlendMode(blend);
    if (g.curTexture != tex)
        BindBatchTexture(tex);
    // For 4000 vertices this gives 1000 quads, 1333 triples or 2000 lines.
    if (max_prim)
        *max_prim = GFX_VERTEX_COUNT / prim_type;
    return g.vertArray;
}

// Only sets the count; the drawing happens at the next flush. Further primitives of the same kind,
// texture and mode are added behind these.
void Engine_Impl::Gfx_FinishBatch(int nprim)
{
    EngineGfx& g = *gfx;
    if (!g.vertArray)
        return;
    // A count beyond what the array holds would draw past its end.
    const int most = g.curPrimType == ENGINEPRIM_QUADS ? GFX_QUAD_COUNT : GFX_VERTEX_COUNT / g.curPrimType;
    // With triples, 1500 becomes 1333 and -1 becomes 0. A count at the limit makes the next
    // primitive flush first.
    g.nPrim = nprim < 0 ? 0 : nprim > most ? most : nprim;
}

// ---------------------------------------------------------------------------
// Clipping and the view transform

void Engine_Impl::Gfx_SetClipping(int x, int y, int w, int h)
{
    EngineGfx& g = *gfx;
    GfxDevice* dev = g.device.get();
    if (!dev)
        return;
    const int fullW = g.curTarget ? g.curTarget->width : screenWidth;
    const int fullH = g.curTarget ? g.curTarget->height : screenHeight;
    // Queued primitives were meant for the old viewport and projection, so they are drawn before
    // either changes.
    RenderBatch(false);
    // A width of 0 alone asks for the reset; x, y and h are then ignored. The test comes before
    // the trimming below, so a rectangle that shrinks to nothing there is not taken for a reset.
    if (w == 0) {
        // The whole area, with the target's own projection. On the screen
        // that is the whole back buffer, which is the display's mode, not
        // the virtual screen, while widescreen fitting is active; the
        // projection keeps the fitting.
        if (g.curTarget) {
            dev->SetViewport(GfxViewport { 0, 0, fullW, fullH, 0.0f, 1.0f });
            SetProjectionMatrix(fullW, fullH, false);
        } else {
            const int backW = g.pp ? g.pp->backBufferWidth : screenWidth;
            const int backH = g.pp ? g.pp->backBufferHeight : screenHeight;
            dev->SetViewport(GfxViewport { 0, 0, backW, backH, 0.0f, 1.0f });
            SetProjectionMatrix(screenWidth, screenHeight, g.wideScreenActive);
        }
        dev->SetTransform(GFXTS_PROJECTION, g.proj);
        return;
    }
    // Trimming the left edge keeps the right edge in place: x = -10 with w = 50 becomes x = 0 with
    // w = 40. The top edge works the same way.
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    // On an area 800 wide, x = 600 with w = 300 is cut to w = 200.
    if (x + w > fullW)
        w = fullW - x;
    if (y + h > fullH)
        h = fullH - y;
    // When nothing of the rectangle lies inside the area, the previous viewport and projection
    // stay in force.
    if (w <= 0 || h <= 0)
        return;
    dev->SetViewport(GfxViewport { x, y, w, h, 0.0f, 1.0f });
    // The projection covers the same rectangle as the viewport, so clipping cuts the picture
    // without moving or scaling it. With x = 100 and w = 200, a vertex at 150 is shifted to 149.5,
    // lies 49.5 into the range 100 to 300, and lands at 149.5 on the target. The y axis is negated
    // because drawing coordinates grow downwards.
    GfxMatrix p = MatrixScaling(1.0f, -1.0f, 1.0f);
    p = MatrixMultiply(p, MatrixTranslation(-0.5f, 0.5f, 0.0f));
    p = MatrixMultiply(p, MatrixOrthoOffCenterLH(float(x), float(x + w), float(-(y + h)), float(-y), 0.0f, 1.0f));
    g.proj = p;
    dev->SetTransform(GFXTS_PROJECTION, g.proj);
}

// Sets the view to a scaling and rotation about the point (x, y), followed by a shift of (dx, dy).
// A vscale of 0 resets the view to identity, whatever the other arguments are.
void Engine_Impl::Gfx_SetTransform(float x, float y, float dx, float dy, float rot, float hscale, float vscale)
{
    EngineGfx& g = *gfx;
    GfxDevice* dev = g.device.get();
    if (!dev)
        return;
    if (vscale == 0.0f) {
        g.view = MatrixIdentity();
    } else {
        // The order matters: the pivot moves to the origin, scaling and rotation act there, and
        // the last step moves it back with the shift added. With x = 100, hscale = 2, dx = 10 and
        // no rotation, a point at 120 goes to 20, 40 and then 150.
        GfxMatrix m = MatrixTranslation(-x, -y, 0.0f);
        m = MatrixMultiply(m, MatrixScaling(hscale, vscale, 1.0f));
        m = MatrixMultiply(m, MatrixRotationZ(-rot));
        m = MatrixMultiply(m, MatrixTranslation(x + dx, y + dy, 0.0f));
        g.view = m;
    }
    // The device still holds the old view here, so the queued primitives are drawn with it.
    RenderBatch(false);
    dev->SetTransform(GFXTS_VIEW, g.view);
}

// ---------------------------------------------------------------------------
// The two-texture quad and direct device access

void Engine_Impl::Gfx_RenderQuad2(const engineQuad2* quad)
{
    EngineGfx& g = *gfx;
    GfxDevice* dev = g.device.get();
    if (!g.vertArray || !quad)
        return;
    // This quad uses another vertex layout in the same buffer, so it cannot join a batch. The
    // flush empties the array, and the quad is written at its start.
    RenderBatch(false);
    if (!g.vertArray)
        return;
    // Format and stride have to change together; the stride tells the device where each vertex
    // begins.
    dev->SetVertexFormat(GFXFVF_ENGINE2);
    dev->SetStreamSource(0, g.vertexBuffer.get(), sizeof(engineVertex2));
    std::memcpy(g.vertArray, quad->v, sizeof(quad->v));

    dev->SetTexture(0, quad->tex0 ? dev->FindTexture(quad->tex0) : nullptr);
    dev->SetTexture(1, quad->tex1 ? dev->FindTexture(quad->tex1) : nullptr);
    // Stage 0 passes on the first texture unchanged. Stage 1 mixes in the second by the vertex
    // alpha: 0 shows only the first, 1 only the second, and 0.25 a quarter of the second with
    // three quarters of the first.
    dev->SetTextureStageState(0, GFXTSS_COLOROP, GFXTOP_SELECTARG1);
    dev->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
    dev->SetTextureStageState(0, GFXTSS_ALPHAOP, GFXTOP_SELECTARG1);
    dev->SetTextureStageState(0, GFXTSS_ALPHAARG1, GFXTA_TEXTURE);
    dev->SetTextureStageState(1, GFXTSS_COLOROP, GFXTOP_BLENDDIFFUSEALPHA);
    dev->SetTextureStageState(1, GFXTSS_COLORARG1, GFXTA_TEXTURE);
    dev->SetTextureStageState(1, GFXTSS_COLORARG2, GFXTA_CURRENT);
    dev->SetTextureStageState(1, GFXTSS_ALPHAOP, GFXTOP_BLENDDIFFUSEALPHA);
    dev->SetTextureStageState(1, GFXTSS_ALPHAARG1, GFXTA_TEXTURE);
    dev->SetTextureStageState(1, GFXTSS_ALPHAARG2, GFXTA_CURRENT);
    // These states go to the device without passing through SetBlendMode, so curBlendMode has to
    // be brought back in step after the draw.
    dev->SetRenderState(GFXRS_DESTBLEND, GFXBLEND_INVSRCALPHA);
    dev->SetRenderState(GFXRS_ZWRITEENABLE, 0);

    g.vertexBuffer->Unlock();
    g.vertArray = nullptr;
    dev->DrawIndexedPrimitive(GFXPT_TRIANGLELIST, 0, 4, 0, 2);
    ++g.drawCalls;
    g.nPrim = 0;

    // The ordinary vertex layout returns before the buffer is locked again for the batch.
    dev->SetVertexFormat(GFXFVF_ENGINE);
    dev->SetStreamSource(0, g.vertexBuffer.get(), sizeof(engineVertex));
    void* p = nullptr;
    if (!GfxFailed(g.vertexBuffer->Lock(0, 0, &p, 0)))
        g.vertArray = static_cast<engineVertex*>(p);
    g.curPrimType = ENGINEPRIM_QUADS;
    dev->SetTextureStageState(0, GFXTSS_COLOROP, GFXTOP_MODULATE);
    dev->SetTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
    dev->SetTextureStageState(0, GFXTSS_COLORARG2, GFXTA_DIFFUSE);
    dev->SetTextureStageState(0, GFXTSS_ALPHAOP, GFXTOP_MODULATE);
    dev->SetTextureStageState(0, GFXTSS_ALPHAARG1, GFXTA_TEXTURE);
    dev->SetTextureStageState(0, GFXTSS_ALPHAARG2, GFXTA_DIFFUSE);
    // With stage 1 left on, later one-texture primitives would still go through the second blend.
    dev->SetTextureStageState(1, GFXTSS_COLOROP, GFXTOP_DISABLE);
    dev->SetTextureStageState(1, GFXTSS_ALPHAOP, GFXTOP_DISABLE);
    // The device now holds the default mode's states (modulate, alpha
    // blending, no depth writes), whatever mode the batch had before; the
    // quad's mode is applied from there, so the record and the device agree.
    g.curBlendMode = BLEND_DEFAULT;
    SetBlendMode(quad->blend);
    // Both textures are unbound and the record is cleared with them, so the next textured
    // primitive binds its own again.
    dev->SetTexture(0, nullptr);
    dev->SetTexture(1, nullptr);
    g.curTexture = 0;
}

// Draws what is queued and leaves the vertex buffer unlocked, so the caller can use the device
// directly. Until Gfx_RestoreRenderState locks it again, the primitive calls do nothing. The
// pointers handed out stay owned by the engine.
bool Engine_Impl::Gfx_GetDevice(GfxDevice** device, GfxVertexBuffer** vertexBuffer)
{
    EngineGfx& g = *gfx;
    if (!g.device)
        return false;
    if (g.vertArray) {
        RenderBatch(true);
        g.vbUnlockedByGetDevice = true;
    } else {
        // The buffer was not locked, so Gfx_RestoreRenderState must not lock it either.
        g.vbUnlockedByGetDevice = false;
    }
    if (device)
        *device = g.device.get();
    if (vertexBuffer)
        *vertexBuffer = g.vertexBuffer.get();
    return true;
}

// Ends direct device access: puts back the index buffer, vertex layout and stream, and the lock if
// Gfx_GetDevice released it. Blend, stage and transform states are not set again here, so a caller
// that changed them must restore them itself.
void Engine_Impl::Gfx_RestoreRenderState()
{
    EngineGfx& g = *gfx;
    GfxDevice* dev = g.device.get();
    if (!dev)
        return;
    dev->SetIndices(g.indexBuffer.get(), 0);
    dev->SetVertexFormat(GFXFVF_ENGINE);
    dev->SetStreamSource(0, g.vertexBuffer.get(), sizeof(engineVertex));
    if (g.vbUnlockedByGetDevice && g.vertexBuffer) {
        void* p = nullptr;
        if (!GfxFailed(g.vertexBuffer->Lock(0, 0, &p, 0)))
            g.vertArray = static_cast<engineVertex*>(p);
        g.vbUnlockedByGetDevice = false;
    }
    // The caller may have bound any texture, so both device and record return to none.
    dev->SetTexture(0, nullptr);
    g.curTexture = 0;
}

// ---------------------------------------------------------------------------
// Textures

HTEXTURE Engine_Impl::Texture_Create(int width, int height)
{
    EngineGfx& g = *gfx;
    std::unique_ptr<GfxTexture> tex;
    // A missing device, a size of zero or less and a failed creation all leave tex null and share
    // the error path below.
    if (g.device && width > 0 && height > 0)
        tex = g.device->CreateTexture(width, height, 1, 0, GFXFMT_A8R8G8B8, GFXPOOL_MANAGED);
    if (!tex) {
        ReportError("Can't create texture");
        return 0;
    }
    HTEXTURE h = tex->Handle();
    EngineTexture& entry = g.textures[h];
    entry.texture = std::move(tex);
    // Unlisted textures have no original image size, so Texture_GetWidth and Texture_GetHeight
    // answer 0 when asked for it.
    entry.listed = false;
    return h;
}

// The first argument has two meanings: with size 0 it is the name of a resource to load, otherwise
// it points to size bytes of encoded image in memory.
HTEXTURE Engine_Impl::Texture_Load(const char* filename, uint32_t size, bool bMipmap)
{
    EngineGfx& g = *gfx;
    if (!g.device || !filename)
        return 0;
    const void* data = filename;
    uint32_t dataSize = size;
    void* loaded = nullptr;
    if (size == 0) {
        loaded = Resource_Load(filename, &dataSize);
        if (!loaded)
            return 0;
        data = loaded;
    }
    Image image;
    bool decoded = Image_Decode(data, dataSize, &image);
    // Only a buffer loaded here is freed; memory passed in stays with the caller. The decoded
    // pixels live in image, so the source is no longer needed even on success.
    if (loaded)
        Resource_Free(loaded);

    std::unique_ptr<GfxTexture> tex;
    if (decoded)
        tex = g.device->CreateTexture(image.width, image.height, bMipmap ? 0 : 1, 0, GFXFMT_A8R8G8B8, GFXPOOL_MANAGED);
    uint32_t* pixels = nullptr;
    // The pitch is the number of bytes from one texture row to the next, so rows are copied one at
    // a time. An image 100 pixels wide in a texture 128 wide copies 400 bytes per row, while the
    // rows lie at least 512 bytes apart.
    int pitch = 0;
    // A failed decoding also arrives here, with tex still null. If only the lock failed, the new
    // texture is destroyed on return.
    if (!tex || GfxFailed(tex->Lock(nullptr, 0, &pixels, &pitch))) {
        ReportError("Can't create texture");
        return 0;
    }
    // The texture may be larger than the image; the rest stays clear.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(reinterpret_cast<uint8_t*>(pixels) + size_t(y) * size_t(pitch),
            image.pixels.data() + size_t(y) * size_t(image.width), size_t(image.width) * 4);
    tex->Unlock();

    // The handle is read before the move below empties tex.
    HTEXTURE h = tex->Handle();
    EngineTexture& entry = g.textures[h];
    entry.texture = std::move(tex);
    entry.listed = true;
    entry.width = image.width;
    entry.height = image.height;
    return h;
}

// Handle 0 and handles missing from the table are ignored, which covers render target textures, as
// those belong to their target.
void Engine_Impl::Texture_Free(HTEXTURE tex)
{
    EngineGfx& g = *gfx;
    auto it = g.textures.find(tex);
    if (!tex || it == g.textures.end())
        return;
    // Only the current texture can have primitives waiting, since a change of texture flushes the
    // batch. They are drawn before the texture is unbound and destroyed.
    if (g.curTexture == tex) {
        // Queued primitives still use it.
        if (g.vertArray && g.nPrim)
            RenderBatch(false);
        if (g.device)
            g.device->SetTexture(0, nullptr);
        g.curTexture = 0;
    }
    g.textures.erase(it);
}

// The original width is that of the loaded image, the other that of the device texture, which may
// be larger: 100 against 128, say. Unknown handles give 0, as does the original width of a texture
// not loaded from an image.
int Engine_Impl::Texture_GetWidth(HTEXTURE tex, bool bOriginal)
{
    EngineGfx& g = *gfx;
    if (bOriginal) {
        auto it = g.textures.find(tex);
        return it != g.textures.end() && it->second.listed ? it->second.width : 0;
    }
    GfxTexture* t = g.device && tex ? g.device->FindTexture(tex) : nullptr;
    return t ? t->Width() : 0;
}

int Engine_Impl::Texture_GetHeight(HTEXTURE tex, bool bOriginal)
{
    EngineGfx& g = *gfx;
    if (bOriginal) {
        auto it = g.textures.find(tex);
        return it != g.textures.end() && it->second.listed ? it->second.height : 0;
    }
    GfxTexture* t = g.device && tex ? g.device->FindTexture(tex) : nullptr;
    return t ? t->Height() : 0;
}

// Gives direct access to the pixels, or null on failure. A successful lock must be ended with
// Texture_Unlock. The row pitch is not passed back to the caller.
uint32_t* Engine_Impl::Texture_Lock(HTEXTURE tex, bool bReadOnly, int left, int top, int width, int height)
{
    EngineGfx& g = *gfx;
    GfxTexture* t = g.device && tex ? g.device->FindTexture(tex) : nullptr;
    if (!t || !IsLockableFormat(t->Format()))
        return nullptr;
    // Right and bottom are exclusive: left 10 with width 20 covers columns 10 to 29.
    GfxRect rect { left, top, left + width, top + height };
    // One zero dimension is enough to lock the whole texture; left and top are then ignored.
    const bool whole = width == 0 || height == 0;
    uint32_t* pixels = nullptr;
    // The device refuses a rectangle that does not lie inside the texture.
    if (GfxFailed(t->Lock(whole ? nullptr : &rect, bReadOnly ? uint32_t(GFXLOCK_READONLY) : 0u, &pixels, nullptr))) {
        // The video thread's failures are not written into the main thread's last error.
        if (std::this_thread::get_id() == g.mainThread)
            ReportError("Can't lock texture");
        return nullptr;
    }
    return pixels;
}

void Engine_Impl::Texture_Unlock(HTEXTURE tex)
{
    EngineGfx& g = *gfx;
    GfxTexture* t = g.device && tex ? g.device->FindTexture(tex) : nullptr;
    if (t)
        t->Unlock();
}

// ---------------------------------------------------------------------------
// Render targets

HTARGET Engine_Impl::Target_Create(int width, int height, bool zbuffer)
{
    EngineGfx& g = *gfx;
    if (!g.device) {
        ReportError("Can't create render target texture: %08x", unsigned(GFX_ERR_INVALIDCALL));
        return 0;
    }
    auto rec = std::make_unique<EngineTarget>();
    int32_t result = GFX_OK;
    rec->texture = g.device->CreateTexture(width, height, 1, GFXUSAGE_RENDERTARGET, GFXFMT_A8R8G8B8, GFXPOOL_DEFAULT,
        &result);
    if (!rec->texture) {
        ReportError("Can't create render target texture: %08x", unsigned(result));
        return 0;
    }
    // The size is read back from the texture, so the depth buffer and Gfx_SetClipping work with
    // what the device really created.
    rec->width = rec->texture->Width();
    rec->height = rec->texture->Height();
    rec->wantDepth = zbuffer;
    if (zbuffer) {
        rec->depth = g.device->CreateDepthStencilSurface(rec->width, rec->height, GFXFMT_D16);
        // Returning here destroys rec and with it the colour texture, so no half-built target
        // enters the list.
        if (!rec->depth) {
            ReportError("Can't create render target depth buffer");
            return 0;
        }
    }
    // The number is taken only after all parts exist, and it is copied before rec is moved away.
    rec->id = ++g.lastTargetId;
    HTARGET id = rec->id;
    // The list holds pointers to the records, so inserting at the front moves no record and
    // g.curTarget stays valid.
    g.targets.insert(g.targets.begin(), std::move(rec));
    return id;
}

void Engine_Impl::Target_Free(HTARGET target)
{
    EngineGfx& g = *gfx;
    for (auto it = g.targets.begin(); it != g.targets.end(); ++it) {
        if ((*it)->id != target)
            continue;
        // The current target needs its queued primitives drawn into it before the device switches
        // away, and curTarget must be cleared before the record is destroyed.
        if (g.curTarget == it->get()) {
            // Drawing goes back to the screen, with the screen's projection.
            if (g.vertArray)
                RenderBatch(false);
            if (g.device && g.screenSurface) {
                g.device->SetRenderTarget(g.screenSurface, g.screenDepth);
                g.device->SetRenderState(GFXRS_ZENABLE, zBuffer && zTest ? 1 : 0);
                SetProjectionMatrix(screenWidth, screenHeight, g.wideScreenActive);
                g.device->SetTransform(GFXTS_PROJECTION, g.proj);
                // Any view set for the target is dropped, so the screen starts from identity.
                g.view = MatrixIdentity();
                g.device->SetTransform(GFXTS_VIEW, g.view);
            }
            g.curTarget = nullptr;
        }
        if (g.curTexture && (*it)->texture && g.curTexture == (*it)->texture->Handle())
            g.curTexture = 0;
        // Erasing destroys the record with its texture and depth buffer and invalidates the
        // iterator, so the loop must end here.
        g.targets.erase(it);
        return;
    }
}

// The texture remains the target's own: its handle is good for drawing only until Target_Free. An
// unknown target gives 0.
HTEXTURE Engine_Impl::Target_GetTexture(HTARGET target)
{
    EngineGfx& g = *gfx;
    for (auto& rec : g.targets)
        if (rec->id == target)
            return rec->texture ? rec->texture->Handle() : 0;
    return 0;
}
