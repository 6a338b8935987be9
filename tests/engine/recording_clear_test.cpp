/*
 * Fills the back buffer with one colour, sets the viewport, clears again with a second colour and
 * reads every pixel back. Pixels inside the viewport must show the second colour, the others the
 * first. The first clear has to come before SetViewport, since a clear reaches no further than the
 * viewport.
 */
#include "gfx_fixture.h"

namespace {

// A clear of the recording device's back buffer covers its viewport and
// nothing else.
struct ClearCase {
    const char* name;
    GfxViewport viewport;
};

void PrintTo(const ClearCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecordingClearTest : public GfxTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(RecordingClearTest, FillsTheViewportOnly)
{
    ASSERT_NE(Start(), nullptr);
    const ClearCase& c = GetParam();
    ASSERT_EQ(dev->Clear(GFXCLEAR_TARGET, 0xFF102030u, 1, 0), GFX_OK);
    ASSERT_EQ(dev->SetViewport(c.viewport), GFX_OK);
    ASSERT_EQ(dev->Clear(GFXCLEAR_TARGET, 0xFFA0B0C0u, 1, 0), GFX_OK);

    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(dev->ReadBackBuffer(&pixels, &w, &h));
    ASSERT_EQ(w, 1366);
    ASSERT_EQ(h, 768);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const GfxViewport& v = c.viewport;
            // The right and bottom edges are exclusive: a viewport at x 1000 with width 366 ends
            // at pixel 1365.
            const bool inside = x >= v.x && x < v.x + v.width && y >= v.y && y < v.y + v.height;
            const uint32_t want = inside ? 0xFFA0B0C0u : 0xFF102030u;
            // wrong goes up for each bad pixel, but only the first three are described, so a
            // broken clear does not flood the log.
            if (pixels[size_t(y) * size_t(w) + size_t(x)] != want && wrong++ < 3)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                              << pixels[size_t(y) * size_t(w) + size_t(x)] << ", not " << want;
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, RecordingClearTest,
    ::testing::Values(ClearCase { "the whole back buffer", { 0, 0, 1366, 768, 0, 1 } },
        ClearCase { "a rectangle inside", { 100, 50, 300, 200, 0, 1 } },
        ClearCase { "the bottom right corner", { 1000, 700, 366, 68, 0, 1 } },
        ClearCase { "one pixel", { 683, 384, 1, 1, 0, 1 } }),
    NamedCase());

} // namespace
