/*
 * Checks how the engine gathers primitives into batches and what reaches a recording device.
 * Primitives collect until the batch is full, the kind, texture or blend mode changes, or
 * something else forces a flush; the device then records one draw with the states in force.
 * Draws() shows the current frame's draws so far, and lastFrame holds them after Gfx_EndScene.
 * Many tests end by checking that the device counted no misuse.
 */
#include "gfx_fixture.h"

#include <algorithm>

namespace {

// The stage and render state calls between two draws, as "kind:stage:state=value".
std::vector<std::string> StateCallsOf(const std::vector<RecordedCall>& calls)
{
    // Other kinds of call are skipped and the order is kept, so a comparison also fixes the
    // sequence of the state changes.
    std::vector<std::string> out;
    for (const RecordedCall& c : calls) {
        if (c.kind == RecordedCallKind::RenderState)
            out.push_back("rs:" + std::to_string(c.state) + "=" + std::to_string(c.value));
        else if (c.kind == RecordedCallKind::StageState)
            out.push_back("tss" + std::to_string(c.stage) + ":" + std::to_string(c.state) + "=" + std::to_string(c.value));
    }
    return out;
}

class GfxBatchTest : public GfxTest {
protected:
    void SetUp() override
    {
        ASSERT_NE(Start(), nullptr);
        tex1 = e->Texture_Create(8, 8);
        tex2 = e->Texture_Create(8, 8);
        ASSERT_TRUE(e->Gfx_BeginScene());
        // Calls made while starting up and opening the scene are dropped, so each test begins with
        // an empty log and an open scene.
        dev->ClearLog();
    }
    HTEXTURE tex1 = 0, tex2 = 0;
};

TEST_F(GfxBatchTest, The1001stQuadStartsASecondDraw)
{
    // The arguments are position and size, so the corners run from (10, 20) to (40, 60).
    engineQuad q = MakeQuad(10, 20, 30, 40, 0xFF102030u, tex1);
    for (int i = 0; i < 1001; ++i)
        e->Gfx_RenderQuad(&q);
    EXPECT_EQ(Draws().size(), 1u) << "the first 1000 are drawn when the 1001st comes";
    e->Gfx_EndScene();
    ASSERT_EQ(dev->lastFrame.size(), 2u);
    const RecordedDraw& a = dev->lastFrame[0];
    const RecordedDraw& b = dev->lastFrame[1];
    EXPECT_EQ(a.primitiveType, GFXPT_TRIANGLELIST);
    EXPECT_TRUE(a.indexed);
    // Each quad is two triangles: 1000 quads make 2000, and the single one left over makes 2.
    EXPECT_EQ(a.primitiveCount, 2000);
    EXPECT_EQ(b.primitiveCount, 2);
    EXPECT_EQ(a.texture[0], tex1);
    // A quad is the triangles (0, 1, 2) and (2, 3, 0) of its four vertices.
    ASSERT_EQ(b.vertices.size(), 6u);
    // The recorded vertices are already expanded through the indices, so corners 2 and 0 appear
    // twice, in the order 0, 1, 2, 2, 3, 0.
    const float xs[6] = { 10, 40, 40, 40, 10, 10 };
    const float ys[6] = { 20, 20, 60, 60, 60, 20 };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(b.vertices[size_t(i)].x, xs[i]) << "vertex " << i;
        EXPECT_EQ(b.vertices[size_t(i)].y, ys[i]) << "vertex " << i;
        EXPECT_EQ(b.vertices[size_t(i)].col, 0xFF102030u);
    }
    // The count for the finished frame is read once the next scene has begun; -1 marks a failed
    // begin.
    EXPECT_EQ(e->Gfx_BeginScene() ? Impl()->GfxDrawCallsLastFrame() : -1, 2);
    EXPECT_EQ(dev->misuses, 0) << dev->lastMisuse;
}

TEST_F(GfxBatchTest, PerKindLimits)
{
    struct {
        int kind;
        int limit;
    } kinds[] = { { ENGINEPRIM_LINES, 2000 }, { ENGINEPRIM_TRIPLES, 1333 }, { ENGINEPRIM_QUADS, 1000 } };
    engineTriple t {};
    t.blend = BLEND_DEFAULT;
    engineQuad q = MakeQuad(0, 0, 1, 1, 0xFFFFFFFFu);
    for (auto k : kinds) {
        // Each round leaves its last primitive pending. It is flushed before the log is cleared,
        // or the change of kind would add a draw to the next count.
        Impl()->RenderBatch();
        dev->ClearLog();
        // One primitive more than the limit is sent, and that one forces the full batch out.
        for (int i = 0; i <= k.limit; ++i) {
            if (k.kind == ENGINEPRIM_LINES)
                e->Gfx_RenderLine(0, 0, 5, 5);
            else if (k.kind == ENGINEPRIM_TRIPLES)
                e->Gfx_RenderTriple(&t);
            else
                e->Gfx_RenderQuad(&q);
        }
        ASSERT_EQ(Draws().size(), 1u) << "kind " << k.kind;
        int perPrim = k.kind == ENGINEPRIM_QUADS ? 2 : 1;
        EXPECT_EQ(Draws()[0].primitiveCount, k.limit * perPrim) << "kind " << k.kind;
    }
}

// A change from one blend mode to another, with the exact state calls it must cause, in order.
struct BlendCase {
    int from, to;
    std::vector<std::string> calls;
};

TEST_F(GfxBatchTest, OnlyTheBlendBitsThatDifferReachTheDevice)
{
    const std::string modulate = "tss0:1=" + std::to_string(GFXTOP_MODULATE);
    const std::string add = "tss0:1=" + std::to_string(GFXTOP_ADD);
    const std::string select = "tss0:1=" + std::to_string(GFXTOP_SELECTARG1);
    const std::string arg1Diffuse = "tss0:2=" + std::to_string(GFXTA_DIFFUSE);
    const std::string arg1Texture = "tss0:2=" + std::to_string(GFXTA_TEXTURE);
    const std::string arg2Diffuse = "tss0:3=" + std::to_string(GFXTA_DIFFUSE);
    const std::string invSrcAlpha = "rs:20=" + std::to_string(GFXBLEND_INVSRCALPHA);
    const std::string one = "rs:20=" + std::to_string(GFXBLEND_ONE);
    // Leaving out the alpha bit selects the additive destination factor, as in the step from the
    // default to 0. Vertex colour alone replaces the colour operation and its first argument;
    // clearing it restores three states. In the last row the colour operation is written twice,
    // and the add must come last to win.
    const BlendCase cases[] = {
        { BLEND_DEFAULT, BLEND_DEFAULT, {} },
        { BLEND_DEFAULT, BLEND_ALPHABLEND | BLEND_COLORADD, { add } },
        { BLEND_DEFAULT, 0, { one } },
        { BLEND_DEFAULT, BLEND_ALPHABLEND | BLEND_ZWRITE, { "rs:14=1" } },
        { BLEND_ALPHABLEND | BLEND_COLORADD, BLEND_ZWRITE, { one, "rs:14=1", modulate } },
        { BLEND_DEFAULT, BLEND_DEFAULT | BLEND_VERTEXCOLOR, { select, arg1Diffuse } },
        { BLEND_DEFAULT | BLEND_VERTEXCOLOR, BLEND_DEFAULT, { modulate, arg1Texture, arg2Diffuse } },
        { 0, BLEND_COLORADD | BLEND_ALPHABLEND | BLEND_ZWRITE | BLEND_VERTEXCOLOR,
            { select, arg1Diffuse, invSrcAlpha, "rs:14=1", add } },
    };
    for (const BlendCase& c : cases) {
        engineQuad a = MakeQuad(0, 0, 4, 4, 0xFFFFFFFFu, tex1, c.from);
        engineQuad b = MakeQuad(0, 0, 4, 4, 0xFFFFFFFFu, tex1, c.to);
        e->Gfx_RenderQuad(&a);
        // This flush brings the device into the starting mode. With the log cleared afterwards,
        // only the second quad's changes are left to see.
        Impl()->RenderBatch();
        dev->ClearLog();
        e->Gfx_RenderQuad(&b);
        Impl()->RenderBatch();
        ASSERT_EQ(Draws().size(), 1u);
        EXPECT_EQ(StateCallsOf(dev->calls), c.calls) << "from " << c.from << " to " << c.to;
    }
}

TEST_F(GfxBatchTest, ATextureOrBlendChangeFlushesAndALineStartsAnUntexturedBatch)
{
    engineQuad a = MakeQuad(0, 0, 4, 4, 0xFFFFFFFFu, tex1);
    engineQuad b = MakeQuad(0, 0, 4, 4, 0xFFFFFFFFu, tex2);
    engineQuad c = MakeQuad(0, 0, 4, 4, 0xFFFFFFFFu, tex2, BLEND_COLORADD | BLEND_ALPHABLEND);
    e->Gfx_RenderQuad(&a);
    e->Gfx_RenderQuad(&a);
    e->Gfx_RenderQuad(&b);
    e->Gfx_RenderQuad(&c);
    e->Gfx_RenderLine(1, 2, 3, 4, 0xFF00FF00u, 0.25f);
    e->Gfx_RenderQuad(&c);
    e->Gfx_EndScene();
    const std::vector<RecordedDraw>& d = dev->lastFrame;
    // The two equal quads share one draw of 4 triangles. Then the texture, the blend mode and the
    // kind change in turn, and the last quad needs a fifth draw because the line came between.
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(d[0].texture[0], tex1);
    EXPECT_EQ(d[0].primitiveCount, 4);
    EXPECT_EQ(d[1].texture[0], tex2);
    EXPECT_EQ(d[1].StageState(0, GFXTSS_COLOROP), uint32_t(GFXTOP_MODULATE));
    EXPECT_EQ(d[2].StageState(0, GFXTSS_COLOROP), uint32_t(GFXTOP_ADD));
    EXPECT_EQ(d[3].primitiveType, GFXPT_LINELIST);
    EXPECT_FALSE(d[3].indexed);
    // The line must unbind the texture of the quads before it, or it would be drawn with it.
    EXPECT_EQ(d[3].texture[0], 0u);
    // The line uses its own default blend mode and not the additive colour mode of the quad before
    // it.
    EXPECT_EQ(d[3].RenderState(GFXRS_DESTBLEND), uint32_t(GFXBLEND_INVSRCALPHA));
    ASSERT_EQ(d[3].vertices.size(), 2u);
    EXPECT_EQ(d[3].vertices[1].x, 3);
    EXPECT_EQ(d[3].vertices[1].z, 0.25f);
    EXPECT_EQ(d[3].vertices[1].col, 0xFF00FF00u);
    // Same texture as before the line, so the batch has to bind it again.
    EXPECT_EQ(d[4].texture[0], tex2);
    EXPECT_EQ(dev->misuses, 0) << dev->lastMisuse;
}

TEST_F(GfxBatchTest, DrawingOutsideASceneDoesNothing)
{
    e->Gfx_EndScene();
    dev->ClearLog();
    engineQuad q = MakeQuad(0, 0, 4, 4, 0xFFFFFFFFu, tex1);
    engineTriple t {};
    engineQuad2 q2 {};
    e->Gfx_RenderQuad(&q);
    e->Gfx_RenderTriple(&t);
    e->Gfx_RenderLine(0, 0, 1, 1);
    e->Gfx_RenderQuad2(&q2);
    int max = -1;
    // A caller must check for null before writing vertices. Finishing a batch that never started
    // has no effect either.
    EXPECT_EQ(e->Gfx_StartBatch(ENGINEPRIM_QUADS, tex1, BLEND_DEFAULT, &max), nullptr);
    e->Gfx_FinishBatch(3);
    // A null quad is accepted without being read, at least while no scene is open.
    e->Gfx_RenderQuad(nullptr);
    e->Gfx_EndScene();
    EXPECT_TRUE(dev->frame.empty());
    EXPECT_EQ(dev->drawCalls, 0);
    EXPECT_EQ(dev->misuses, 0) << dev->lastMisuse;
}

TEST_F(GfxBatchTest, StartAndFinishBatchFillTheArrayDirectly)
{
    engineQuad q = MakeQuad(0, 0, 4, 4, 0xFFFFFFFFu, tex1);
    e->Gfx_RenderQuad(&q);
    int max = 0;
    engineVertex* v = e->Gfx_StartBatch(ENGINEPRIM_TRIPLES, tex2, BLEND_DEFAULT, &max);
    ASSERT_NE(v, nullptr);
    // The maximum is counted in primitives, not vertices.
    EXPECT_EQ(max, 1333);
    ASSERT_EQ(Draws().size(), 1u) << "the pending quad is drawn first";
    for (int i = 0; i < 6; ++i)
        v[i] = engineVertex { float(i), 1, 0.5f, 0xFF0000FFu, 0, 0 };
    // The argument is the number of triples: 2 here, for the 6 vertices written above.
    e->Gfx_FinishBatch(2);
    e->Gfx_EndScene();
    ASSERT_EQ(dev->lastFrame.size(), 2u);
    const RecordedDraw& d = dev->lastFrame[1];
    EXPECT_EQ(d.primitiveType, GFXPT_TRIANGLELIST);
    EXPECT_EQ(d.primitiveCount, 2);
    EXPECT_EQ(d.texture[0], tex2);
    EXPECT_EQ(d.vertices[5].x, 5);
}

TEST_F(GfxBatchTest, TwoTextureQuadBlendsByVertexAlphaAndPutsTheStatesBack)
{
    // The first quad has a mode different from the two-texture quad's, so a state that is not put
    // back would show in the draw at the end.
    engineQuad a = MakeQuad(0, 0, 4, 4, 0xFFFFFFFFu, tex1, BLEND_ALPHABLEND | BLEND_COLORADD);
    e->Gfx_RenderQuad(&a);
    engineQuad2 q {};
    for (int i = 0; i < 4; ++i)
        q.v[i] = engineVertex2 { float(i), float(i), 0.5f, 0x80FFFFFFu, 0, 0, 1, 1 };
    q.tex0 = tex1;
    q.tex1 = tex2;
    q.blend = 0;
    e->Gfx_RenderQuad2(&q);
    // The pending quad goes out first and the two-texture quad at once, without waiting for the
    // end of the scene.
    ASSERT_EQ(Draws().size(), 2u);
    const RecordedDraw& d = Draws()[1];
    EXPECT_EQ(d.fvf, GFXFVF_ENGINE2);
    EXPECT_EQ(d.stride, 32);
    EXPECT_EQ(d.texture[0], tex1);
    EXPECT_EQ(d.texture[1], tex2);
    EXPECT_EQ(d.StageState(0, GFXTSS_COLOROP), uint32_t(GFXTOP_SELECTARG1));
    EXPECT_EQ(d.StageState(1, GFXTSS_COLOROP), uint32_t(GFXTOP_BLENDDIFFUSEALPHA));
    EXPECT_EQ(d.StageState(1, GFXTSS_ALPHAOP), uint32_t(GFXTOP_BLENDDIFFUSEALPHA));
    // Stage 1 mixes its texture with the result of stage 0, which here is the first texture.
    EXPECT_EQ(d.StageState(1, GFXTSS_COLORARG2), uint32_t(GFXTA_CURRENT));
    EXPECT_EQ(d.vertices[2].u1, 1);
    EXPECT_EQ(d.vertices[2].col, 0x80FFFFFFu);

    // Afterwards: the normal format, stage 1 off, no textures, and the
    // device in the quad's own mode (0: additive, modulated), whatever the
    // two-texture quad set on the way.
    EXPECT_EQ(dev->GetVertexFormat(), GFXFVF_ENGINE);
    EXPECT_EQ(dev->state.stageStates[1][GFXTSS_COLOROP], uint32_t(GFXTOP_DISABLE));
    EXPECT_EQ(dev->state.stageStates[0][GFXTSS_COLOROP], uint32_t(GFXTOP_MODULATE));
    EXPECT_EQ(dev->state.renderStates[GFXRS_DESTBLEND], uint32_t(GFXBLEND_ONE));
    EXPECT_EQ(dev->GetTexture(0), nullptr);
    EXPECT_EQ(dev->GetTexture(1), nullptr);
    e->Gfx_RenderQuad(&a);
    e->Gfx_EndScene();
    ASSERT_EQ(dev->lastFrame.size(), 3u);
    EXPECT_EQ(dev->lastFrame[2].stride, 24);
    EXPECT_EQ(dev->lastFrame[2].texture[0], tex1);
    // The engine must know that the device is now in mode 0; if it still assumed the first quad's
    // mode, it would skip these changes.
    EXPECT_EQ(dev->lastFrame[2].StageState(0, GFXTSS_COLOROP), uint32_t(GFXTOP_ADD));
    EXPECT_EQ(dev->lastFrame[2].RenderState(GFXRS_DESTBLEND), uint32_t(GFXBLEND_INVSRCALPHA));
    EXPECT_EQ(dev->misuses, 0) << dev->lastMisuse;
}

TEST_F(GfxBatchTest, DirectDeviceAccessFlushesAndHandsTheBatchBack)
{
    engineQuad q = MakeQuad(0, 0, 4, 4, 0xFFFFFFFFu, tex1);
    e->Gfx_RenderQuad(&q);
    GfxDevice* device = nullptr;
    GfxVertexBuffer* vb = nullptr;
    ASSERT_TRUE(e->Gfx_GetDevice(&device, &vb));
    EXPECT_EQ(device, dev);
    ASSERT_NE(vb, nullptr);
    // The device draws from this buffer, so it must not be handed out while the batch still has it
    // locked.
    EXPECT_FALSE(vb->IsLocked());
    EXPECT_EQ(Draws().size(), 1u);

    // What the scene renderer does: its own buffers, format and transforms.
    auto sceneVb = device->CreateVertexBuffer(3 * 24, GFXUSAGE_WRITEONLY, GFXFVF_ENGINE, GFXPOOL_MANAGED);
    auto sceneIb = device->CreateIndexBuffer(3 * 2, GFXUSAGE_WRITEONLY, GFXFMT_INDEX16, GFXPOOL_MANAGED);
    void* p = nullptr;
    ASSERT_EQ(sceneIb->Lock(0, 0, &p, 0), GFX_OK);
    const uint16_t idx[3] = { 0, 1, 2 };
    std::memcpy(p, idx, sizeof(idx));
    sceneIb->Unlock();
    device->SetVertexFormat(GFXFVF_ENGINE);
    device->SetStreamSource(0, sceneVb.get(), 24);
    device->SetIndices(sceneIb.get(), 0);
    device->SetTransform(GFXTS_WORLD, MatrixTranslation(5, 0, 0));
    device->DrawIndexedPrimitive(GFXPT_TRIANGLELIST, 0, 3, 0, 1);
    // The direct calls changed streams, indices and a transform without the engine noticing. This
    // call must come before the next quad, or the batch would draw with foreign buffers.
    e->Gfx_RestoreRenderState();

    e->Gfx_RenderQuad(&q);
    e->Gfx_EndScene();
    ASSERT_EQ(dev->lastFrame.size(), 3u);
    // The translation sits in row 3, so the x offset of 5 is at m[3][0].
    EXPECT_EQ(dev->lastFrame[1].state.world.m[3][0], 5.0f);
    EXPECT_EQ(dev->lastFrame[2].texture[0], tex1) << "the texture is bound again after the hand-back";
    EXPECT_EQ(dev->lastFrame[2].stride, 24);
    EXPECT_EQ(dev->misuses, 0) << dev->lastMisuse;
}

TEST_F(GfxBatchTest, ClippingCutsTheRectangleToTheScreen)
{
    struct {
        int x, y, w, h;
        GfxViewport expected;
    } cases[] = {
        { 10, 20, 100, 50, { 10, 20, 100, 50 } },
        { -10, -5, 100, 50, { 0, 0, 90, 45 } },
        { 1300, 700, 200, 200, { 1300, 700, 66, 68 } },
        { 0, 0, 0, 0, { 0, 0, 1366, 768 } },
    };
    // The far edge stays in place when the near one is cut: -10 + 100 = 90 wide and -5 + 50 = 45
    // high. At the other side, 1366 - 1300 leaves 66 and 768 - 700 leaves 68. A zero size switches
    // back to the whole screen.
    for (auto c : cases) {
        e->Gfx_SetClipping(c.x, c.y, c.w, c.h);
        GfxViewport vp;
        dev->GetViewport(&vp);
        EXPECT_EQ(vp.x, c.expected.x);
        EXPECT_EQ(vp.y, c.expected.y);
        EXPECT_EQ(vp.width, c.expected.width);
        EXPECT_EQ(vp.height, c.expected.height);
    }
    // A clipped projection maps the rectangle's corners onto the viewport.
    e->Gfx_SetClipping(100, 200, 300, 100);
    float out[3];
    // The corners are met half a pixel in from the whole coordinates, and y turns over: the top
    // edge maps to +1 and the bottom edge to -1.
    MatrixTransformPoint(dev->state.projection, 100.5f, 200.5f, 0, out);
    EXPECT_NEAR(out[0], -1.0f, 1e-4f);
    EXPECT_NEAR(out[1], 1.0f, 1e-4f);
    MatrixTransformPoint(dev->state.projection, 400.5f, 300.5f, 0, out);
    EXPECT_NEAR(out[0], 1.0f, 1e-4f);
    EXPECT_NEAR(out[1], -1.0f, 1e-4f);
    EXPECT_EQ(dev->misuses, 0) << dev->lastMisuse;
}

TEST_F(GfxBatchTest, TransformTurnsAboutThePointAndFlushesFirst)
{
    engineQuad q = MakeQuad(0, 0, 4, 4, 0xFFFFFFFFu, tex1);
    e->Gfx_RenderQuad(&q);
    // A quarter turn about (100, 100), moved by (10, 0), scaled by 2.
    e->Gfx_SetTransform(100, 100, 10, 0, float(M_PI / 2), 2, 2);
    // The pending quad has to be drawn under the old transform, so it cannot wait for the end of
    // the scene.
    EXPECT_EQ(Draws().size(), 1u);
    float out[3];
    // The point is (1, 0) from the centre. Scaling makes it (2, 0), the quarter turn (0, -2), and
    // adding the centre and the shift gives (110, 98).
    MatrixTransformPoint(dev->state.view, 101, 100, 0, out);
    EXPECT_NEAR(out[0], 110, 1e-4f);
    EXPECT_NEAR(out[1], 98, 1e-4f);
    // Without arguments the view goes back to leaving points where they are.
    e->Gfx_SetTransform();
    MatrixTransformPoint(dev->state.view, 101, 100, 0, out);
    EXPECT_EQ(out[0], 101);
}

} // namespace
