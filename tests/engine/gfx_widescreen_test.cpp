#include "gfx_fixture.h"

#include <cmath>

namespace {

struct WideCase {
    const char* name;
    DisplayMode desktop;
    std::vector<DisplayMode> modes;
    bool fullscreen;
    bool widescreen;
    int backW, backH;    // the device's back buffer
    int translateX, translateY;
    int border;          // Gfx_GetWideScreenBorder
};

DisplayMode M(int w, int h, int hz = 60)
{
    return DisplayMode { w, h, hz, GFXFMT_X8R8G8B8 };
}

// The expected offsets are worked out by hand. With ky = 768 / mode height
// and kx = 1366 / mode width: a display wider than the virtual screen
// (ky > kx) gets translateX = (int)((W - 1366 / ky) * 0.5 * ky), else
// translateY = (int)((H - 768 / kx) * 0.5 * kx).
const WideCase kCases[] = {
    // 3840 x 1080: ky 0.711111, 1366 / ky = 1920.94, (3840 - 1920.94) * 0.355556 = 682.33
    { "32:9, wider than 16:9", M(3840, 1080), { M(3840, 1080), M(1920, 1080), M(1366, 768) }, true, true,
        3840, 1080, 682, 0, 687 },
    // 1920 x 1080: kx 0.711458 > ky; (1080 - 1079.47) * 0.355729 = 0.19
    { "16:9 desktop", M(1920, 1080), { M(1920, 1080), M(1366, 768) }, true, true, 1920, 1080, 0, 0, -5 },
    // 1280 x 1024: kx 1.067188; (1024 - 719.65) * 0.533594 = 162.40
    { "5:4 desktop", M(1280, 1024), { M(1280, 1024), M(1024, 768) }, true, true, 1280, 1024, 0, 162, -167 },
    // 1680 x 1050: kx 0.813095; (1050 - 944.55) * 0.406548 = 42.87
    { "16:10 desktop", M(1680, 1050), { M(1680, 1050), M(1366, 768) }, true, true, 1680, 1050, 0, 42, -47 },
    // 2560 x 1080: (2560 - 1920.94) * 0.355556 = 227.22
    { "21:9 desktop", M(2560, 1080), { M(2560, 1080), M(1920, 1080) }, true, true, 2560, 1080, 227, 0, 232 },
    { "1366 x 768 itself", M(1366, 768), { M(1366, 768), M(1024, 768) }, true, true, 1366, 768, 0, 0, -5 },
    // The desktop's mode is listed only at another rate: the search takes
    // 1920 x 1080 by its shape and centres the picture the same way.
    { "desktop mode missing from the list", M(1920, 1080, 60), { M(1920, 1080, 59), M(1366, 768), M(1280, 720) },
        true, true, 1920, 1080, 0, 0, -5 },
    // No mode is 768 high: the tallest, 1024 x 600; kx 1.333984;
    // (600 - 575.72) * 0.666992 = 16.20
    { "no mode high enough", M(1024, 600, 75), { M(1024, 600), M(800, 480) }, true, true, 1024, 600, 0, 16, -21 },
    { "windowed", M(1920, 1080), { M(1920, 1080), M(1366, 768) }, false, true, 1366, 768, 0, 0, 0 },
    { "widescreen off", M(1920, 1080), { M(1920, 1080), M(1366, 768) }, true, false, 1366, 768, 0, 0, 0 },
};

class WideScreenTable : public GfxTest, public ::testing::WithParamInterface<WideCase> {};

// Where the projection puts a virtual point, in back-buffer pixels counted
// from the buffer's left or top edge. The device's pixel centres lie on whole
// screen coordinates, so pixel i spans screen coordinates i - 0.5 to i + 0.5.
void ToPixels(const GfxMatrix& proj, float x, float y, int backW, int backH, float* px, float* py)
{
    float out[3];
    MatrixTransformPoint(proj, x, y, 0.5f, out);
    *px = (out[0] + 1.0f) * 0.5f * float(backW) + 0.5f;
    *py = (1.0f - out[1]) * 0.5f * float(backH) + 0.5f;
}

TEST_P(WideScreenTable, ModeOffsetsBorderAndProjection)
{
    const WideCase& c = GetParam();
    env.Windows().desktop = c.desktop;
    env.Windows().modes = c.modes;
    ASSERT_NE(Start(c.fullscreen, c.widescreen), nullptr) << c.name << ": " << e->System_GetErrorMessage();
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(dev->params.windowed, !c.fullscreen) << c.name;
    EXPECT_EQ(dev->params.backBufferWidth, c.backW) << c.name;
    EXPECT_EQ(dev->params.backBufferHeight, c.backH) << c.name;
    const bool active = c.fullscreen && c.widescreen;
    EXPECT_EQ(Gfx().wideScreenActive, active) << c.name;
    if (active) {
        EXPECT_EQ(Gfx().wsd.translateX, c.translateX) << c.name;
        EXPECT_EQ(Gfx().wsd.translateY, c.translateY) << c.name;
    }
    EXPECT_EQ(e->Gfx_GetWideScreenBorder(), c.border) << c.name;

    // The virtual screen's corners land where the point mapping says they
    // are: mapping back gives the corners again.
    const GfxMatrix& proj = dev->state.projection;
    for (float vx : { 0.0f, 1366.0f }) {
        for (float vy : { 0.0f, 768.0f }) {
            float px, py;
            ToPixels(proj, vx, vy, c.backW, c.backH, &px, &py);
            float mx = px, my = py;
            e->Gfx_ScalePointToScreen(&mx, &my);
            EXPECT_NEAR(mx, vx, 2.0f) << c.name << " corner " << vx << "," << vy;
            EXPECT_NEAR(my, vy, 2.0f) << c.name << " corner " << vx << "," << vy;
        }
    }
    if (active) {
        // The picture keeps its shape: equal scales in x and y.
        float x0, y0, x1, y1;
        ToPixels(proj, 0, 0, c.backW, c.backH, &x0, &y0);
        ToPixels(proj, 1366, 768, c.backW, c.backH, &x1, &y1);
        EXPECT_NEAR((x1 - x0) / 1366.0f, (y1 - y0) / 768.0f, 0.002f) << c.name;
        // And it is centred, within the whole virtual units the offsets are
        // kept in.
        const float tolerance = 2.0f * float(c.backH) / 768.0f + 1.0f;
        EXPECT_NEAR(x0, float(c.backW) - x1, tolerance) << c.name;
        EXPECT_NEAR(y0, float(c.backH) - y1, tolerance) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, WideScreenTable, ::testing::ValuesIn(kCases),
    NamedCase());

TEST_F(GfxTest, PointMappingAtBothEdgesOfA21To9Display)
{
    env.Windows().desktop = M(2560, 1080);
    env.Windows().modes = { M(2560, 1080) };
    ASSERT_NE(Start(true), nullptr);
    struct {
        float realX, realY, virtX, virtY;
    } points[] = { { 320, 0, 0, 0 }, { 2240, 1080, 1366, 768 }, { 1280, 540, 683, 384 } };
    for (auto p : points) {
        float x = p.realX, y = p.realY;
        e->Gfx_ScalePointToScreen(&x, &y);
        EXPECT_NEAR(x, p.virtX, 1.0f) << "real x " << p.realX;
        EXPECT_NEAR(y, p.virtY, 1.0f) << "real y " << p.realY;
    }
    e->Gfx_ScalePointToScreen(nullptr, nullptr);
}

TEST_F(GfxTest, ClippingOffOnAFittedDisplayGivesTheFittedScreenBack)
{
    env.Windows().desktop = M(2560, 1080);
    env.Windows().modes = { M(2560, 1080) };
    ASSERT_NE(Start(true), nullptr);
    ASSERT_TRUE(e->Gfx_BeginScene());
    GfxViewport fitted;
    dev->GetViewport(&fitted);
    const GfxMatrix fittedProjection = dev->state.projection;
    ASSERT_EQ(fitted.width, 2560);
    ASSERT_EQ(fitted.height, 1080);

    e->Gfx_SetClipping(100, 50, 300, 200);
    GfxViewport vp;
    dev->GetViewport(&vp);
    EXPECT_EQ(vp.width, 300);
    e->Gfx_SetClipping();
    dev->GetViewport(&vp);
    EXPECT_EQ(vp.x, 0);
    EXPECT_EQ(vp.y, 0);
    EXPECT_EQ(vp.width, 2560);
    EXPECT_EQ(vp.height, 1080);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(dev->state.projection.m[r][c], fittedProjection.m[r][c]) << r << "," << c;
    e->Gfx_EndScene();
    EXPECT_EQ(dev->misuses, 0) << dev->lastMisuse;
}

TEST_F(GfxTest, WindowedPointMappingIsTheIdentity)
{
    ASSERT_NE(Start(false), nullptr);
    float x = 320, y = 17;
    e->Gfx_ScalePointToScreen(&x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 17);
    double sx = 0, sy = 0;
    GetScreenScale(&sx, &sy);
    EXPECT_EQ(sx, 1.0);
    EXPECT_EQ(sy, 1.0);
}

TEST_F(GfxTest, ZeroSizedModesAreIgnored)
{
    // The offscreen driver lists a mode of no size; it must neither win the
    // search nor divide by zero.
    env.Windows().desktop = M(1920, 1080, 75);
    env.Windows().modes = { DisplayMode { 0, 0, 0, GFXFMT_X8R8G8B8 }, M(1920, 1080, 60), M(1366, 768) };
    ASSERT_NE(Start(true), nullptr);
    EXPECT_EQ(dev->params.backBufferWidth, 1920);
    EXPECT_EQ(dev->params.backBufferHeight, 1080);
}

TEST_F(GfxTest, CheckWideScreenModeKeepsTheFittingInForce)
{
    env.Windows().desktop = M(2560, 1080);
    env.Windows().modes = { M(2560, 1080), M(1280, 1024) };
    ASSERT_NE(Start(true), nullptr);
    WideScreenData before = Gfx().wsd;
    EXPECT_TRUE(e->Gfx_CheckWideScreenMode(1024, 768));
    EXPECT_EQ(Gfx().wsd.width, before.width);
    EXPECT_EQ(Gfx().wsd.translateX, before.translateX);
    env.Windows().modes.clear();
    EXPECT_FALSE(e->Gfx_CheckWideScreenMode(1366, 768));
    EXPECT_EQ(e->Gfx_GetWideScreenBorder(), 232);
}

} // namespace
