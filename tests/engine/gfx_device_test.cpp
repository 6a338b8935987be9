/*
 * Drives the engine's graphics device through loss, reset, failed set-up and state changes, on a
 * headless platform that records what reaches the device. SetUp replaces the engine's setVideoMode
 * hook with a recorder, so a frame's request for a reset is only noted in g_requests. The tests
 * then call ResetDevice() themselves, in the place of the settings code that would answer the
 * request. Results are read from the counters and recorded draws of dev, and from the two globals
 * that SetUp clears. The table tests build their own environment and engine for each row, because
 * a device script has to be in place before System_Initiate().
 */
#include "gfx_fixture.h"

#include "engine/engine_hooks.h"
#include "platform/headless/headless.h"

namespace {

struct VideoModeRequest {
    int w, h;
    bool fullscreen, widescreen;
};
// Requests in the order they came. Storing one resets nothing, so a test can look at the device
// between the request and the reset.
std::vector<VideoModeRequest> g_requests;
int g_restores = 0;

void RecordVideoMode(int w, int h, bool fullscreen, bool widescreen)
{
    g_requests.push_back({ w, h, fullscreen, widescreen });
}

bool CountRestore()
{
    ++g_restores;
    return true;
}

class GfxDeviceTest : public GfxTest {
protected:
    void SetUp() override
    {
        g_requests.clear();
        g_restores = 0;
        // The whole hook table goes back to its defaults before one entry is set, so a hook left
        // by another test cannot answer here. TearDown does the same, so that no pointer to this
        // file's recorder stays in the global.
        g_engineHooks = EngineHooks();
        g_engineHooks.setVideoMode = RecordVideoMode;
    }
    void TearDown() override { g_engineHooks = EngineHooks(); }

    // One frame: begin, clear, a quad, end. False when the frame drew nothing.
    bool Frame(HTEXTURE tex = 0)
    {
        // A scene that did not begin must not be ended, so a refused begin leaves before the
        // clear, the quad and Gfx_EndScene().
        if (!e->Gfx_BeginScene())
            return false;
        e->Gfx_Clear(0);
        engineQuad q = MakeQuad(0, 0, 10, 10, 0xFFFFFFFFu, tex);
        e->Gfx_RenderQuad(&q);
        e->Gfx_EndScene();
        return true;
    }
};

TEST_F(GfxDeviceTest, LostDeviceDrawsNothingUntilItIsResetOnRequest)
{
    ASSERT_NE(Start(true), nullptr);
    e->System_SetStateFunc(ENGINE_GFXRESTOREFUNC, CountRestore);
    // The target is there because it has to be given up for a reset and made anew afterwards,
    // while the created texture below has to come through with its handle unchanged.
    HTARGET target = e->Target_Create(64, 64, true);
    ASSERT_NE(target, 0u);
    HTEXTURE loaded = e->Texture_Create(4, 4);
    ASSERT_TRUE(Frame());
    // Taken after one good frame, so the later checks count from here: no present while the device
    // is lost, exactly one more after the reset.
    const int presents = dev->presents;

    dev->LoseDevice();
    EXPECT_FALSE(Frame());
    EXPECT_FALSE(Frame());
    EXPECT_EQ(dev->presents, presents);
    EXPECT_EQ(dev->resetAttempts, 0);
    EXPECT_TRUE(g_requests.empty());

    // The display is back: the frame asks the settings for a reset of the
    // mode in use and draws nothing.
    dev->ReturnDevice();
    EXPECT_FALSE(Frame());
    ASSERT_EQ(g_requests.size(), 1u);
    // The request repeats what Start(true) set up: full screen, and widescreen from the default
    // argument.
    EXPECT_EQ(g_requests[0].w, 1366);
    EXPECT_EQ(g_requests[0].h, 768);
    EXPECT_TRUE(g_requests[0].fullscreen);
    EXPECT_TRUE(g_requests[0].widescreen);

    // What the settings then do at the end of the next frame callback.
    const HTEXTURE oldTargetTexture = e->Target_GetTexture(target);
    EXPECT_TRUE(e->ResetDevice());
    EXPECT_EQ(dev->resets, 1);
    EXPECT_EQ(dev->misuses, 0) << dev->lastMisuse; // nothing of the default pool outlived the reset
    EXPECT_EQ(g_restores, 1);
    EXPECT_NE(e->Target_GetTexture(target), 0u);
    EXPECT_NE(e->Target_GetTexture(target), oldTargetTexture);
    EXPECT_EQ(e->Texture_GetWidth(loaded), 4) << "managed textures survive";
    ASSERT_TRUE(Frame(loaded));
    EXPECT_EQ(dev->presents, presents + 1);
    EXPECT_EQ(dev->lastFrame.back().texture[0], loaded);
    // The states of the set-up are back.
    EXPECT_EQ(dev->state.renderStates[GFXRS_CULLMODE], uint32_t(GFXCULL_NONE));
    EXPECT_EQ(dev->state.renderStates[GFXRS_ALPHAREF], 1u);

    // And the target draws again.
    ASSERT_TRUE(e->Gfx_BeginScene(target));
    e->Gfx_Clear(0);
    e->Gfx_EndScene();
    EXPECT_EQ(dev->misuses, 0) << dev->lastMisuse;
}

TEST_F(GfxDeviceTest, RefusedResetFailsQuicklyAndIsRetriedInALaterFrame)
{
    ASSERT_NE(Start(true), nullptr);
    dev->ReturnDevice();
    // Far more refusals than one call is expected to use up, so ResetDevice() cannot succeed just
    // by trying again.
    dev->Script().failResets = 1000;
    // This is the environment's own clock, not the machine's, so the measured wait does not depend
    // on how fast the test runs.
    const uint32_t before = env.Clock().now;
    EXPECT_FALSE(e->ResetDevice()) << "a refused reset is the caller's to handle";
    const uint32_t waited = env.Clock().now - before;
    EXPECT_LE(waited, 100u) << "a refusal is not waited out";
    // Together with the limit on the wait: the call tries more than once by itself, but gives up
    // soon and returns false.
    EXPECT_GT(dev->resetAttempts, 1);
    EXPECT_FALSE(Frame());
    EXPECT_FALSE(g_requests.empty()) << "the frame asks for another reset";

    // Only the refusals stop here. The same device recovers with the next ResetDevice(), without a
    // new start of the engine.
    dev->Script().failResets = 0;
    EXPECT_TRUE(e->ResetDevice());
    EXPECT_TRUE(Frame());
    EXPECT_EQ(dev->misuses, 0) << dev->lastMisuse;
}

TEST_F(GfxDeviceTest, DeviceThatStaysLostDuringTheRestoreIsLeftForLater)
{
    ASSERT_NE(Start(false), nullptr);
    dev->LoseDevice();
    // True does not mean that the device can draw. While it is lost, ResetDevice() returns true
    // without one reset attempt, and the frame after it still fails. Only the call made after
    // ReturnDevice() brings drawing back.
    EXPECT_TRUE(e->ResetDevice());
    EXPECT_EQ(dev->resetAttempts, 0) << "nothing is reset while the device is lost";
    EXPECT_FALSE(Frame());
    dev->ReturnDevice();
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(e->ResetDevice());
    EXPECT_TRUE(Frame());
}

TEST_F(GfxDeviceTest, FullScreenFailureFallsBackToAWindow)
{
    // Refuses by the parameters, not by a count, so each full-screen try fails however many there
    // are, and a windowed one passes. It has to be set before Start(), which creates the device.
    System().script.refuseDevice = [](const GfxPresentParams& p) { return !p.windowed; };
    ASSERT_NE(Start(true), nullptr) << e->System_GetErrorMessage();
    EXPECT_TRUE(e->System_IsWindowed());
    EXPECT_TRUE(dev->params.windowed);
    // Two full-screen tries (the second passes the desktop's exact mode
    // over), then the window.
    ASSERT_EQ(System().creations.size(), 3u);
    EXPECT_FALSE(System().creations[0].windowed);
    EXPECT_FALSE(System().creations[1].windowed);
    EXPECT_TRUE(System().creations[2].windowed);
    ASSERT_EQ(env.Dialogs().boxes.size(), 1u);
    EXPECT_EQ(env.Dialogs().boxes[0].caption, "Problem launching");
    // The window has to follow the device: it was meant for full screen and must end up with the
    // windowed style.
    EXPECT_EQ(env.platform->hwindows->window->placement.style, WindowStyle::Windowed);
}

TEST_F(GfxDeviceTest, SetUpFailuresAreReported)
{
    struct Case {
        const char* name;
        std::function<void(RecordingScript&)> script;
        const char* error;
    } cases[] = {
        { "no device", [](RecordingScript& s) { s.refuseDevice = [](const GfxPresentParams&) { return true; }; },
            "Can't create D3D device" },
        { "no vertex buffer", [](RecordingScript& s) { s.failVertexBuffers = 1; }, "Can't create D3D vertex buffer" },
        { "no index buffer", [](RecordingScript& s) { s.failIndexBuffers = 1; }, "Can't create D3D index buffer" },
        { "index buffer not lockable", [](RecordingScript& s) { s.failIndexLocks = 1; }, "Can't lock D3D index buffer" },
    };
    for (const Case& c : cases) {
        // A new environment for each case, so that neither a half-finished start nor an unused
        // failure count reaches the next one.
        HeadlessEnv local;
        // Set before System_Initiate(), which creates the device and both buffers and locks the
        // index buffer. A count of 1 fails the first such call, and that must be enough to fail
        // the whole start.
        c.script(Recording_System()->script);
        Engine* eng = local.CreateEngine();
        ASSERT_NE(eng, nullptr);
        EXPECT_FALSE(eng->System_Initiate()) << c.name;
        EXPECT_STREQ(eng->System_GetErrorMessage(), c.error) << c.name;
        // In the buffer cases the device already exists when the start fails, so the error path
        // has to release it again.
        EXPECT_EQ(Recording_Device(), nullptr) << c.name << ": a failed set-up keeps no device";
    }
}

TEST_F(GfxDeviceTest, NoGraphicsSystemFailsTheStart)
{
    HeadlessOptions options;
    // Here the graphics system itself is absent, which is an earlier failure than a refused device
    // and has its own message.
    options.withGfx = false;
    HeadlessEnv local(options);
    Engine* eng = local.CreateEngine();
    EXPECT_FALSE(eng->System_Initiate());
    EXPECT_STREQ(eng->System_GetErrorMessage(), "Can't create D3D interface");
}

TEST_F(GfxDeviceTest, SecondBeginSceneFails)
{
    ASSERT_NE(Start(), nullptr);
    ASSERT_TRUE(e->Gfx_BeginScene());
    EXPECT_FALSE(e->Gfx_BeginScene());
    EXPECT_STREQ(e->System_GetErrorMessage(), "Gfx_BeginScene: Scene is already being rendered");
    // The refused second begin must leave the open scene as it was: this call still closes it, and
    // a new scene can begin.
    e->Gfx_EndScene();
    EXPECT_TRUE(e->Gfx_BeginScene());
    e->Gfx_EndScene();
}

TEST_F(GfxDeviceTest, PresentationFollowsTheFrameRateState)
{
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(dev->params.swapEffect, GFXSWAPEFFECT_COPY);
    e->System_SetStateInt(ENGINE_FPS, ENGINE_FPS_VSYNC);
    // Only a change between vsync and a plain rate costs a reset. Going to vsync is the first,
    // leaving it for 60 is the second, and 60 to 30 adds none, so the count ends at 2.
    EXPECT_EQ(dev->resets, 1);
    EXPECT_EQ(dev->params.swapEffect, GFXSWAPEFFECT_COPY_VSYNC);
    e->System_SetStateInt(ENGINE_FPS, 60); // still non-negative: no reset
    e->System_SetStateInt(ENGINE_FPS, 30);
    EXPECT_EQ(dev->resets, 2);
    EXPECT_EQ(dev->params.swapEffect, GFXSWAPEFFECT_COPY);
}

// The anisotropy used is the device's maximum, but at most 4: 16 gives 4 and 2 gives 2. A maximum
// of 1 means plain linear filtering, and so does ENGINE_TEXTUREFILTER set to true, even on a
// device that offers 16.
TEST_F(GfxDeviceTest, TextureFilterFollowsTheDevicesAnisotropy)
{
    struct {
        int maxAnisotropy;
        bool linearState;
        uint32_t filter, anisotropy;
    } cases[] = {
        { 16, false, GFXTEXF_ANISOTROPIC, 4 },
        { 2, false, GFXTEXF_ANISOTROPIC, 2 },
        { 1, false, GFXTEXF_LINEAR, 1 },
        { 16, true, GFXTEXF_LINEAR, 1 },
    };
    for (auto c : cases) {
        HeadlessEnv local;
        Recording_System()->script.maxAnisotropy = c.maxAnisotropy;
        Engine* eng = local.CreateEngine();
        eng->System_SetStateBool(ENGINE_TEXTUREFILTER, c.linearState);
        ASSERT_TRUE(eng->System_Initiate());
        RecordingDevice* d = Recording_Device();
        // Both texture stages have to get the same filter and clamping.
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(d->state.stageStates[s][GFXTSS_MINFILTER], c.filter) << c.maxAnisotropy;
            EXPECT_EQ(d->state.stageStates[s][GFXTSS_MAGFILTER], c.filter) << c.maxAnisotropy;
            EXPECT_EQ(d->state.stageStates[s][GFXTSS_MAXANISOTROPY], c.anisotropy) << c.maxAnisotropy;
            EXPECT_EQ(d->state.stageStates[s][GFXTSS_ADDRESSU], uint32_t(GFXTADDRESS_CLAMP));
            EXPECT_EQ(d->state.stageStates[s][GFXTSS_ADDRESSV], uint32_t(GFXTADDRESS_CLAMP));
        }
    }
}

} // namespace
