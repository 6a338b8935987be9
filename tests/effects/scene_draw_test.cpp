/*
 * Builds small scenes in memory, encodes them to files in the headless program folder, loads them
 * and checks what their drawing sends to the recording device. Most tests load through the
 * resource cache, while a few call CScene2D::Load directly to choose the version, the mode or the
 * texture manager. Render has to run between the engine's begin and end of a frame, after which
 * the recorded draws carry the vertices, matrices and states to compare. The fixture swaps the
 * global cache and loaders for its own and puts them back after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "effects/scene.h"
#include "engine/engine.h"
#include "platform/headless/recording_device.h"
#include "platform/matrix.h"
#include "services/resources/resource_cache.h"
#include "services/resources/resource_loaders.h"
#include "services/resources/texture.h"
#include "support/gfx_test_support.h"
#include "support/test_support.h"
#include "tools/bake/scene/scene_writer.h"

namespace {

const float kPi = 3.14159265f;

// Scenes loaded through the cache on the headless engine and drawn on its
// recording device.
class SceneDrawTest : public ::testing::Test {
protected:
    // The order matters: the recording device is fetched once the engine has been initiated, and
    // the global loaders are copied before the scene loaders replace them, so that TearDown can
    // restore them.
    void SetUp() override
    {
        e = env.CreateEngine();
        ASSERT_NE(e, nullptr);
        e->System_SetStateBool(ENGINE_WINDOWED, true);
        ASSERT_TRUE(e->System_Initiate());
        dev = Recording_Device();
        ASSERT_NE(dev, nullptr);
        savedLoaders = g_resourceLoaders;
        Scene_InstallResourceLoaders();
        cache = std::make_unique<CResourceCache>();
        g_resourceCache = cache.get();
        AddTexture("glow.png", 64, 64);
    }
    void TearDown() override
    {
        // The cache is destroyed first, while the scene loaders are still installed and the global
        // pointer still refers to it.
        cache.reset();
        g_resourceCache = nullptr;
        g_resourceLoaders = savedLoaders;
    }

    void AddTexture(const std::string& name, int w, int h)
    {
        // Each pixel has all its bits set, so the picture is opaque white and any transparency
        // seen in a draw comes from the scene.
        env.programDir.Write("graph/scene_tex/" + name, MakePngArgb(w, h, std::vector<uint32_t>(size_t(w * h), 0xFFFFFFFFu)));
    }
    // Writes the scene (version 2 layout) and loads it through the cache.
    CScene2D* LoadScene(const bake::ScnScene& s, const std::string& file = "anim.scn")
    {
        // Writing a file again does not replace a scene the cache still holds under that name:
        // GetScene then returns the held one. Tests that need different scenes side by side must
        // pass different file names.
        env.programDir.Write("graph/" + file, bake::ScnEncode(s));
        return cache->GetScene(("graph\\" + file).c_str());
    }
    // Draws one frame of the scene inside a frame of the engine and gives
    // what reached the device.
    std::vector<RecordedDraw> Draw(CScene2D* scene, int frame, double alpha, double x, double y, double angle = 0,
                                   bool mirror = false, double scale = 1)
    {
        // EXPECT is used rather than ASSERT because the function returns a value, and ASSERT works
        // only in functions returning void.
        EXPECT_TRUE(e->Gfx_BeginScene());
        scene->Render(frame, alpha, x, y, angle, mirror, scale);
        e->Gfx_EndScene();
        EXPECT_EQ(dev->misuses, 0) << dev->lastMisuse;
        // The draws are read after the frame has ended, and the vector is returned by value, so a
        // later frame does not change a result already taken.
        return dev->lastFrame;
    }
    // Where a scene point lands on the screen for a draw.
    static void Screen(const RecordedDraw& d, float x, float y, float z, float out[2])
    {
        // Applies the node's world matrix and then the view. The projection is left out, so the
        // result is in the same units as the x and y given to Render.
        float w[3], v[3];
        MatrixTransformPoint(d.state.world, x, y, z, w);
        MatrixTransformPoint(d.state.view, w[0], w[1], w[2], v);
        out[0] = v[0];
        out[1] = v[1];
    }

    // Members are destroyed in reverse order, so the environment, declared first, outlives the
    // cache.
    HeadlessEnv env;
    Engine* e = nullptr;
    RecordingDevice* dev = nullptr;
    CResourceLoaders savedLoaders;
    std::unique_ptr<CResourceCache> cache;
};

// One 20 by 10 sprite placed at (10, -20) in screen terms (scene X 10, Z 20).
bake::ScnScene OneSprite(std::vector<double> opacity = { 1.0 })
{
    // The parts are built from the bottom up, because the mesh refers to its material by index and
    // the node refers to its mesh by index.
    bake::ScnScene s;
    s.frameCount = 1;
    uint32_t m = bake::ScnAddMaterial(s, "glow.png", std::move(opacity));
    uint32_t mesh = bake::ScnAddMesh(s, bake::ScnSprite(20, 10, m));
    bake::ScnAddNode(s, mesh, { bake::ScnPlacement(10, -20, 0, 1) });
    return s;
}

// n nodes of one sprite, node i placed at x = 100 i.
bake::ScnScene Row(int n, uint32_t frames, uint32_t mode)
{
    bake::ScnScene s;
    s.frameCount = frames;
    s.mode = mode;
    uint32_t m = bake::ScnAddMaterial(s, "glow.png", { 1.0 });
    uint32_t mesh = bake::ScnAddMesh(s, bake::ScnSprite(8, 8, m));
    // The spacing of 100 is what NodesDrawn divides by to get node numbers back from a draw, so
    // the two must change together.
    for (int i = 0; i < n; ++i)
        bake::ScnAddNode(s, mesh, { bake::ScnPlacement(float(100 * i), 0, 0, 1) });
    return s;
}

// Recovers node numbers from the x translation in the fourth row of the world matrix: 700 / 100
// gives node 7. It is meaningful only for scenes made by Row, and it keeps the order of drawing.
std::vector<int> NodesDrawn(const std::vector<RecordedDraw>& draws)
{
    std::vector<int> out;
    for (const RecordedDraw& d : draws)
        out.push_back(int(std::lround(d.state.world.m[3][0] / 100.0f)));
    return out;
}

TEST_F(SceneDrawTest, LoadsThroughTheCacheWithTexturesFromTheSceneFolder)
{
    CScene2D* scene = LoadScene(OneSprite());
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->materials.size(), 1u);
    CTexture* tex = scene->materials[0]->texture;
    ASSERT_NE(tex, nullptr);
    // Asking the cache for the same file must give the same texture object. The request takes a
    // reference of its own, which is released at once so that the resource counts below stay
    // right.
    EXPECT_EQ(tex, cache->GetTexture("graph\\scene_tex\\glow.png", true));
    cache->ReleaseTexture(tex);
    EXPECT_EQ(scene->device, dev);

    const CSceneMesh& mesh = *scene->meshes[0];
    ASSERT_NE(mesh.vertexBuffer, nullptr);
    ASSERT_NE(mesh.indexBuffer, nullptr);
    // A sprite is four vertices of 24 bytes and two triangles, which need six 16-bit indices.
    EXPECT_EQ(mesh.vertexBuffer->Length(), 4u * 24u);
    EXPECT_EQ(mesh.vertexBuffer->Pool(), int(GFXPOOL_MANAGED));
    EXPECT_EQ(mesh.vertexBuffer->Fvf(), uint32_t(GFXFVF_ENGINE));
    EXPECT_EQ(mesh.indexBuffer->Length(), 6u * 2u);
    EXPECT_EQ(mesh.indexBuffer->Pool(), int(GFXPOOL_MANAGED));
    EXPECT_EQ(mesh.indexBuffer->Format(), int(GFXFMT_INDEX16));

    // A second request shares the scene; giving both back frees it all.
    EXPECT_EQ(LoadScene(OneSprite()), scene);
    // Counted while both references are held. The first release must free nothing, and the second
    // must free the vertex buffer, the index buffer and the texture.
    int live = dev->LiveResources();
    cache->ReleaseScene(scene);
    EXPECT_EQ(dev->LiveResources(), live);
    cache->ReleaseScene(scene);
    EXPECT_EQ(dev->LiveResources(), live - 3) << "two buffers and the texture";
}

TEST_F(SceneDrawTest, ScenesThatDoNotLoad)
{
    // The baseline is taken before the first load, so anything a failed load leaves behind shows
    // in the final count.
    int live = dev->LiveResources();
    // The smallest valid file names an empty texture, which is not found.
    bake::ScnScene minimal;
    minimal.materials.push_back({ { 1.0 }, "" });
    bake::ScnMesh m;
    m.vertices.push_back({ 0, 0, 0, 0xFFFFFFFFu, 0, 0 });
    m.indices.push_back(0);
    minimal.meshes.push_back(m);
    minimal.nodes.push_back({ { bake::ScnIdentity() }, 0 });
    EXPECT_EQ(LoadScene(minimal, "minimal.scn"), nullptr);

    bake::ScnScene missing = OneSprite();
    // No mesh uses this second material, yet its missing texture must still fail the whole load,
    // although glow.png can be found.
    bake::ScnAddMaterial(missing, "absent.png", { 1.0 });
    EXPECT_EQ(LoadScene(missing, "missing.scn"), nullptr) << "one texture is not found";

    bake::ScnScene noFrames = OneSprite();
    // The refusal comes from the cache path: CScene2D::Load itself accepts a scene with no frames,
    // as the last part of ModesChooseTheirNodes shows.
    noFrames.frameCount = 0;
    EXPECT_EQ(LoadScene(noFrames, "empty.scn"), nullptr) << "no frames";

    std::vector<uint8_t> cut = bake::ScnEncode(OneSprite());
    cut.resize(cut.size() - 1);
    env.programDir.Write("graph/cut.scn", cut);
    EXPECT_EQ(cache->GetScene("graph\\cut.scn"), nullptr) << "one byte short";
    EXPECT_EQ(cache->GetScene("graph\\nowhere.scn"), nullptr) << "no file";

    // Whatever a failed load took is given back.
    EXPECT_EQ(dev->LiveResources(), live);
}

TEST_F(SceneDrawTest, VersionOneTakesTheModeFromTheCaller)
{
    bake::ScnScene s = Row(4, 1, 0);
    // Gives one node three matrices and leaves the others with one, so that the longest matrix
    // list (3) and the number of nodes (4) can be told apart.
    s.nodes[2].matrices.resize(3, s.nodes[2].matrices[0]);
    env.programDir.Write("graph/old.scn", bake::ScnEncode(s, false));
    struct Case {
        int mode;
        // The expected count is derived on loading, not the 1 set in Row. Modes 0 and 2 give 3,
        // the length of the longest matrix list, and mode 1 gives 4, one frame for each node.
        uint32_t frames;
    } cases[] = { { 0, 3 }, { 1, 4 }, { 2, 3 } };
    for (const Case& c : cases) {
        CScene2D scene;
        ASSERT_EQ(scene.Load("graph\\old.scn", 1, c.mode), 0);
        EXPECT_EQ(scene.mode, uint32_t(c.mode));
        EXPECT_EQ(scene.frameCount, c.frames) << "mode " << c.mode;
    }
}

TEST_F(SceneDrawTest, APointLandsAtXPlusXAndYMinusZ)
{
    CScene2D* scene = LoadScene(OneSprite());
    ASSERT_NE(scene, nullptr);
    auto draws = Draw(scene, 0, 1.0, 300, 200);
    ASSERT_EQ(draws.size(), 1u);
    const RecordedDraw& d = draws[0];
    EXPECT_TRUE(d.indexed);
    EXPECT_EQ(d.primitiveType, GFXPT_TRIANGLELIST);
    EXPECT_EQ(d.primitiveCount, 2);
    EXPECT_EQ(d.fvf, uint32_t(GFXFVF_ENGINE));
    EXPECT_EQ(d.stride, 24);
    EXPECT_EQ(d.texture[0], scene->materials[0]->texture->texture);

    // The view alone: (10, 5, 20) goes to (x + 10, y - 20).
    float v[3];
    // The scene's Y of 5 leaves no trace in the result: 300 + 10 = 310 and 200 - 20 = 180. Height
    // on the screen comes from Z alone, with its sign turned.
    MatrixTransformPoint(d.state.view, 10, 5, 20, v);
    EXPECT_FLOAT_EQ(v[0], 310);
    EXPECT_FLOAT_EQ(v[1], 180);
    // With the node: the sprite's centre at (10, -20) in screen terms.
    float p[2];
    Screen(d, 0, 0, 0, p);
    EXPECT_FLOAT_EQ(p[0], 310);
    EXPECT_FLOAT_EQ(p[1], 180);
    // Its top-left corner (the first vertex) is up and left of the centre.
    ASSERT_EQ(d.vertices.size(), 6u);
    // The six recorded vertices follow the index order, three for each triangle, though the buffer
    // holds four. Half the sprite's size is taken from the centre: 310 - 10 = 300 and 180 - 5 =
    // 175.
    Screen(d, d.vertices[0].x, d.vertices[0].y, d.vertices[0].z, p);
    EXPECT_FLOAT_EQ(p[0], 300);
    EXPECT_FLOAT_EQ(p[1], 175);

    // The states of the drawing.
    EXPECT_EQ(d.RenderState(GFXRS_CLIPPING), 0u);
    EXPECT_EQ(d.RenderState(GFXRS_DESTBLEND), uint32_t(GFXBLEND_INVSRCALPHA));
    // The colour is taken from the texture alone, and disabling stage 1 ends the texture stages
    // there.
    EXPECT_EQ(d.StageState(0, GFXTSS_COLOROP), uint32_t(GFXTOP_SELECTARG1));
    EXPECT_EQ(d.StageState(0, GFXTSS_COLORARG1), uint32_t(GFXTA_TEXTURE));
    EXPECT_EQ(d.StageState(1, GFXTSS_COLOROP), uint32_t(GFXTOP_DISABLE));
}

TEST_F(SceneDrawTest, MirrorTurnsAndScales)
{
    CScene2D* scene = LoadScene(OneSprite());
    ASSERT_NE(scene, nullptr);
    // The point is 10 units along the X axis, so its distance from (300, 200) is 10 times the
    // scale: 20 for scale 2. Screen y grows downwards, so 190 is above the origin and 210 and 220
    // are below it.
    struct Case {
        const char* what;
        double angle;
        bool mirror;
        double scale;
        float x, y; // where the scene point (10, 0, 0) lands from (300, 200)
    } cases[] = {
        { "plain", 0, false, 1, 310, 200 },
        { "mirror", 0, true, 1, 290, 200 },
        { "scale 2", 0, false, 2, 320, 200 },
        // A positive quarter turn at scale 1 goes counter-clockwise...
        { "quarter turn at scale 1", kPi / 2, false, 1, 300, 190 },
        // ...and clockwise once scaled or mirrored.
        { "quarter turn at scale 2", kPi / 2, false, 2, 300, 220 },
        { "quarter turn mirrored", kPi / 2, true, 1, 300, 210 },
    };
    for (const Case& c : cases) {
        auto draws = Draw(scene, 0, 1.0, 300, 200, c.angle, c.mirror, c.scale);
        ASSERT_EQ(draws.size(), 1u) << c.what;
        float v[3];
        // Only the view is applied, since the node's own placement would add its offset to the
        // result. The tolerance covers the rounding of kPi and of the sine and cosine.
        MatrixTransformPoint(draws[0].state.view, 10, 0, 0, v);
        EXPECT_NEAR(v[0], c.x, 1e-3) << c.what;
        EXPECT_NEAR(v[1], c.y, 1e-3) << c.what;
    }
}

TEST_F(SceneDrawTest, OpacityComesThroughTheTextureFactor)
{
    // The scene has a single frame, yet frames 1, 2 and 7 are drawn too, so here the frame number
    // only selects the opacity. A material with opacity 0 still produces a draw.
    CScene2D* scene = LoadScene(OneSprite({ 1.0, 0.5, 0.0 }));
    ASSERT_NE(scene, nullptr);
    struct Case {
        int frame;
        double alpha;
        bool own; // the texture's own alpha
        // The factor is the material's opacity times the caller's alpha, scaled to 255, rounded
        // and put in the top byte. For 0.5 that is 127.5, rounded to 128 or 0x80, and for 0.5 *
        // 0.2 it is 25.5, rounded to 26 or 0x1A. The 0 in the first row is not compared, because
        // full opacity skips the factor.
        uint32_t factor;
    } cases[] = {
        { 0, 1.0, true, 0 },
        { 1, 1.0, false, 0x80000000u }, // 0.5
        { 0, 0.5, false, 0x80000000u },
        { 2, 1.0, false, 0x00000000u },
        { 7, 1.0, false, 0x00000000u }, // past the values: the last one
        { 1, 0.2, false, 0x1A000000u }, // 0.1 of 255 is 25.5
    };
    for (const Case& c : cases) {
        auto draws = Draw(scene, c.frame, c.alpha, 0, 0);
        ASSERT_EQ(draws.size(), 1u);
        const RecordedDraw& d = draws[0];
        EXPECT_EQ(d.StageState(1, GFXTSS_ALPHAOP), uint32_t(GFXTOP_DISABLE));
        EXPECT_EQ(d.StageState(0, GFXTSS_ALPHAARG1), uint32_t(GFXTA_TEXTURE));
        if (c.own) {
            EXPECT_EQ(d.StageState(0, GFXTSS_ALPHAOP), uint32_t(GFXTOP_SELECTARG1)) << "frame " << c.frame;
        } else {
            EXPECT_EQ(d.StageState(0, GFXTSS_ALPHAOP), uint32_t(GFXTOP_MODULATE)) << "frame " << c.frame;
            EXPECT_EQ(d.StageState(0, GFXTSS_ALPHAARG2), uint32_t(GFXTA_TFACTOR));
            EXPECT_EQ(d.RenderState(GFXRS_TEXTUREFACTOR), c.factor) << "frame " << c.frame << " alpha " << c.alpha;
        }
    }
}

TEST_F(SceneDrawTest, ModesChooseTheirNodes)
{
    // In mode 2 the nodes form groups as long as the frame count, and a frame draws its own member
    // of each full group. With 12 nodes and 3 frames, frame 1 draws 1, 4, 7 and 10. With 7 nodes
    // there are two full groups, so node 6 is left out and frame 0 draws only 0 and 3.
    struct Case {
        const char* what;
        int nodes;
        uint32_t frames, mode;
        int frame;
        std::vector<int> drawn;
    } cases[] = {
        { "mode 0 draws every node", 3, 2, 0, 1, { 0, 1, 2 } },
        { "mode 1 draws node number frame", 5, 5, 1, 2, { 2 } },
        { "mode 1 past its nodes", 5, 5, 1, 5, {} },
        { "mode 1 before its nodes", 5, 5, 1, -1, {} },
        { "mode 2, 12 nodes, 3 frames, frame 1", 12, 3, 2, 1, { 1, 4, 7, 10 } },
        { "mode 2, frame 0", 12, 3, 2, 0, { 0, 3, 6, 9 } },
        { "mode 2, frame 2", 12, 3, 2, 2, { 2, 5, 8, 11 } },
        { "mode 2 past its frames", 12, 3, 2, 3, {} },
        { "mode 2 with a partial group", 7, 3, 2, 0, { 0, 3 } },
    };
    int n = 0;
    for (const Case& c : cases) {
        // The scenes are not released between cases, so each needs a file name of its own. Under a
        // shared name the cache would return the first scene again.
        CScene2D* scene = LoadScene(Row(c.nodes, c.frames, c.mode), "modes" + std::to_string(n++) + ".scn");
        ASSERT_NE(scene, nullptr) << c.what;
        EXPECT_EQ(NodesDrawn(Draw(scene, c.frame, 1.0, 0, 0)), c.drawn) << c.what;
    }

    // Mode 2 without frames draws nothing (the cache would refuse the file).
    env.programDir.Write("graph/noframes.scn", bake::ScnEncode(Row(12, 0, 2)));
    CScene2D bare;
    // Loading directly gets past the cache's check on frames. The mode argument is 0, but a
    // version 2 file carries its own mode; if the argument counted, all 12 nodes would be drawn.
    ASSERT_EQ(bare.Load("graph\\noframes.scn", 2, 0), 0);
    EXPECT_TRUE(Draw(&bare, 0, 1.0, 0, 0).empty());
}

TEST_F(SceneDrawTest, FramesPastANodesMatricesUseItsLast)
{
    bake::ScnScene s = OneSprite();
    s.frameCount = 5;
    s.nodes[0].matrices = { bake::ScnPlacement(1, 0, 0, 1), bake::ScnPlacement(2, 0, 0, 1),
                            bake::ScnPlacement(3, 0, 0, 1) };
    CScene2D* scene = LoadScene(s);
    ASSERT_NE(scene, nullptr);
    const struct {
        int frame;
        // Frame 4 is within the scene's five frames but past the node's three matrices, so the
        // last one, x = 3, is used. A negative frame uses the first, x = 1.
        float x;
    } cases[] = { { 0, 1 }, { 2, 3 }, { 4, 3 }, { -2, 1 } };
    for (const auto& c : cases) {
        auto draws = Draw(scene, c.frame, 1.0, 0, 0);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].state.world.m[3][0], c.x) << "frame " << c.frame;
    }
}

TEST_F(SceneDrawTest, EveryStateItChangesIsPutBack)
{
    CScene2D* scene = LoadScene(OneSprite({ 0.5 }));
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(e->Gfx_BeginScene());
    HTEXTURE tex = e->Texture_Create(8, 8);
    // Additive colour gives the device a state that differs from what the scene sets, so a state
    // that was not put back would show in the comparison.
    engineQuad q = MakeQuad(10, 10, 20, 20, 0xFFFFFFFFu, tex, BLEND_COLORADD | BLEND_ALPHABLEND);
    e->Gfx_RenderQuad(&q);
    // The engine's quad is drawn before the scene takes the device.
    GfxStateBlock before = dev->state;
    // The arguments are chosen to touch as much as possible: the opacity 0.5 * 0.75 = 0.375 needs
    // the texture factor, and the turn, mirror and scale all alter the view.
    scene->Render(0, 0.75, 500, 400, 1.0, true, 1.5);
    GfxStateBlock after = dev->state;
    EXPECT_EQ(std::memcmp(before.renderStates, after.renderStates, sizeof(before.renderStates)), 0);
    // Compared one by one, unlike the render states, so that a failure names the stage and the
    // state.
    for (int s = 0; s < GFX_STAGE_COUNT; ++s)
        for (int t = 0; t < GFX_STAGESTATE_COUNT; ++t)
            EXPECT_EQ(before.stageStates[s][t], after.stageStates[s][t]) << "stage " << s << " state " << t;
    EXPECT_EQ(std::memcmp(&before.view, &after.view, sizeof(GfxMatrix)), 0) << "view";
    EXPECT_EQ(std::memcmp(&before.world, &after.world, sizeof(GfxMatrix)), 0) << "world";
    EXPECT_EQ(std::memcmp(&before.projection, &after.projection, sizeof(GfxMatrix)), 0) << "projection";

    // The engine draws on as before: its next quad keeps its texture and
    // blend mode and lands in a batch of its own.
    e->Gfx_RenderQuad(&q);
    e->Gfx_EndScene();
    // The three draws are the first quad, the scene's sprite and the second quad. Had the engine
    // joined both quads into one batch, there would be only two.
    ASSERT_EQ(dev->lastFrame.size(), 3u);
    const RecordedDraw& last = dev->lastFrame[2];
    EXPECT_EQ(last.texture[0], tex);
    EXPECT_EQ(last.fvf, uint32_t(GFXFVF_ENGINE));
    EXPECT_EQ(last.StageState(0, GFXTSS_COLOROP), uint32_t(GFXTOP_ADD));
    EXPECT_EQ(last.vertices[0].x, 10.0f);
    EXPECT_EQ(dev->misuses, 0) << dev->lastMisuse;
    e->Texture_Free(tex);
}

TEST_F(SceneDrawTest, TextureCoordinatesAreMappedIntoTheRegion)
{
    // A region of a 64 by 64 atlas: x 16 .. 48, y 0 .. 16.
    struct RegionManager : CScene::CTextureManager {
        // Borrowed, not owned: it points to a local of the test, which is why ReleaseTexture does
        // nothing.
        CTexture* region = nullptr;
        CTexture* GetTexture(const char*, int) override { return region; }
        void ReleaseTexture(CTexture*) override {}
    };
    CTexture* atlas = cache->GetTexture("graph\\scene_tex\\glow.png", false);
    ASSERT_NE(atlas, nullptr);
    // Shares the atlas's device texture and describes a 32 by 16 part starting at (16, 0). It is
    // declared before the scene and so outlives it.
    CTexture region(atlas->texture, 16, 0, 32, 16, 64, 64);
    auto manager = std::make_unique<RegionManager>();
    manager->region = &region;

    env.programDir.Write("graph/region.scn", bake::ScnEncode(OneSprite()));
    CScene2D scene;
    // The manager has to be in place before Load, which asks it for the material's texture.
    scene.textureManager = std::move(manager);
    ASSERT_EQ(scene.Load("graph\\region.scn", 2, 0), 0);
    auto draws = Draw(&scene, 0, 1.0, 0, 0);
    ASSERT_EQ(draws.size(), 1u);
    // The sprite's corners (0, 0), (1, 0), (1, 1) become the region's.
    EXPECT_FLOAT_EQ(draws[0].vertices[0].u0, 0.25f);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].v0, 0.0f);
    EXPECT_FLOAT_EQ(draws[0].vertices[1].u0, 0.75f);
    EXPECT_FLOAT_EQ(draws[0].vertices[2].v0, 0.25f);
    EXPECT_EQ(draws[0].texture[0], atlas->texture);
    scene.materials[0]->texture = nullptr; // the region is the test's
    cache->ReleaseTexture(atlas);
}

TEST_F(SceneDrawTest, DrawsThroughTheScenePlayer)
{
    CScene2D* scene = LoadScene(Row(12, 3, 2));
    ASSERT_NE(scene, nullptr);
    CSceneAnimation anim;
    anim.scene = scene;
    anim.SetFps(10);
    // At 10 frames a second, 0.1 seconds moves the player on by one frame, so mode 2 draws the
    // second node of each group of three.
    anim.Update(0.1);
    ASSERT_TRUE(e->Gfx_BeginScene());
    anim.Render(1.0, 0, 0, 0, 1);
    e->Gfx_EndScene();
    EXPECT_EQ(NodesDrawn(dev->lastFrame), (std::vector<int> { 1, 4, 7, 10 }));
    anim.Update(0.25);
    // The time now adds up to 0.35 seconds, or 3.5 frames. That reaches frame 3, which wraps round
    // to 0.
    EXPECT_EQ(anim.frame, 0) << "three frames loop";
}

} // namespace
