/*
 * Draws small picture sets into a recording engine and checks the quads that come out: corner
 * positions, the alpha byte and the blend flags. Each test takes a set at a known alpha, adds
 * elements under numeric ids, adjusts them through setters, then renders and filters the recorded
 * quads by texture handle. Elements are added before their setters run, because the setters find
 * them by id. Quad corners run clockwise from the top left, so v[0] and v[2] give the whole box of
 * an unrotated quad. Expected values are worked out by hand from the image sizes set in the
 * fixture.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gui/pictures_set.h"
#include "pictures_set_fixture.h"

namespace {

class PicturesSetDrawTest : public PicturesSetTest {
protected:
    // Image sizes are declared before the cache loads them, and the expected coordinates below
    // depend on them. The three 100 x 40 images share a size but have separate textures, so a test
    // can tell which one was drawn by its handle alone.
    void SetUp() override
    {
        PicturesSetTest::SetUp();
        Picture("p.png", 100, 40);
        Picture("g.png", 100, 40);
        Picture("d.png", 100, 40);
        Picture("t.png", 20, 10);
        Picture("bar.png", 200, 20);
        Picture("knob.png", 20, 30);
        pic = cache->GetTexture("p.png", false);
        glow = cache->GetTexture("g.png", false);
        disabled = cache->GetTexture("d.png", false);
        title = cache->GetTexture("t.png", false);
        bar = cache->GetTexture("bar.png", false);
        knob = cache->GetTexture("knob.png", false);
    }

    // A set at the given alpha (a fade of 1 s run that long).
    CPicturesSet* SetAt(double alpha)
    {
        // The fade advances before the caller adds elements, so later Update calls in a test start
        // from a set that already has its alpha. At 0.5, half of a one-second fade has run; at 1.0
        // the fade has zero length and no Update is needed.
        CPicturesSet* s = NewSet();
        if (alpha >= 1.0) {
            s->FadeIn(0);
        } else {
            s->FadeIn(1.0);
            s->Update(float(alpha), true);
        }
        return s;
    }

    void Draw(CPicturesSet* s)
    {
        // The engine keeps collecting quads, so without this the counts would include earlier
        // frames, or other sets drawn in the same test.
        engine.quads.clear();
        s->Render();
    }

    CTexture* pic = nullptr;
    CTexture* glow = nullptr;
    CTexture* disabled = nullptr;
    CTexture* title = nullptr;
    CTexture* bar = nullptr;
    CTexture* knob = nullptr;
};

TEST_F(PicturesSetDrawTest, SliderBarFillsToTheValueAndTheKnobUsesTheSetAlphaSquared)
{
    CPicturesSet* s = SetAt(0.5);
    s->SetPosition(10, 20);
    // The bar is 200 wide and the 20 is kept free at both ends, which leaves the knob a travel of
    // 160. The -10 and -5 shift the knob from that track position.
    s->AddSlider(100, 50, bar, -10, -5, knob, 20, 1, 0);
    s->SetValue(1, 0.25);
    Draw(s);
    std::vector<engineQuad> bars = Quads(bar->texture), knobs = Quads(knob->texture);
    ASSERT_EQ(bars.size(), 1u);
    ASSERT_EQ(knobs.size(), 1u);
    EXPECT_FLOAT_EQ(bars[0].v[0].x, 110.0f);
    // The bar is cut at the value: 200 x 0.25 = 50 wide, from 110 to 160.
    EXPECT_FLOAT_EQ(bars[0].v[1].x, 160.0f);
    EXPECT_FLOAT_EQ(bars[0].v[0].y, 70.0f);
    EXPECT_FLOAT_EQ(bars[0].v[2].y, 90.0f);
    EXPECT_EQ(AlphaByte(bars[0]), 128u);
    // 100 + 20 + 160 x 0.25 - 10 + 10, 50 - 5 + 20.
    EXPECT_FLOAT_EQ(knobs[0].v[0].x, 160.0f);
    EXPECT_FLOAT_EQ(knobs[0].v[0].y, 65.0f);
    // The set alpha counts twice for the knob: 0.5 x 0.5 x 255 rounds to 64, while the bar gets
    // 128.
    EXPECT_EQ(AlphaByte(knobs[0]), 64u);
    EXPECT_EQ(knobs[0].blend, BLEND_ALPHABLEND);
}

TEST_F(PicturesSetDrawTest, SingleLineTextsAlignInTheirBox)
{
    CFont* font = MakeFont();
    ASSERT_NE(font, nullptr);
    // Stands for a coordinate that is not given. Which of the start and end coordinates are
    // present selects the alignment: both centre the text, the end alone aligns it to that end,
    // the start alone places it there.
    const double none = -20000;
    // The letters are 10 wide and 20 high, so "abcde" measures 50. In 100..301 its centred start
    // is 175.5, which becomes 175 at scale 1; at scale 1.1 the width is 55 and the start stays at
    // the fractional 172.5. Vertically, 10..111 gives 50.5, cut to 50. The left and top values
    // exclude the set position, which is added in the checks.
    struct Case {
        const char* what;
        const char* text;
        double x, y, x2, y2, scale;
        double left, top;
    } cases[] = {
        {"centred", "abcde", 100, 0, 300, none, 1.0, 175, 0},
        {"centred, rounded down", "abcde", 100, 0, 301, none, 1.0, 175, 0},
        {"centred unrounded at another scale", "abcde", 100, 0, 300, none, 1.1, 200 - 27.5, 0},
        {"right-aligned", "abcde", none, 5, 300, none, 1.0, 250, 5},
        {"left", "abcde", 40, 5, none, none, 1.0, 40, 5},
        {"nothing given", "abcde", none, none, none, none, 1.0, 0, 0},
        {"centred vertically", "ab", 0, 10, none, 111, 1.0, 0, 50},
        {"bottom-aligned", "ab", 0, none, none, 100, 1.0, 0, 80},
    };
    for (const Case& c : cases) {
        CPicturesSet* s = SetAt(1.0);
        s->SetPosition(5, 7);
        s->AddText(font, c.text, 1, c.x, c.y, c.x2, c.y2, 0);
        s->SetScale(1, c.scale);
        Draw(s);
        std::vector<engineQuad> glyphs = Quads(font->texture);
        ASSERT_EQ(glyphs.size(), std::string(c.text).size()) << c.what;
        EXPECT_NEAR(glyphs[0].v[0].x, c.left + 5, 1e-4) << c.what;
        EXPECT_NEAR(glyphs[0].v[0].y, c.top + 7, 1e-4) << c.what;
        EXPECT_EQ(glyphs[0].blend, BLEND_ALPHABLEND) << c.what;
    }
}

TEST_F(PicturesSetDrawTest, SeveralLinesFormOneBlock)
{
    CFont* font = MakeFont();
    ASSERT_NE(font, nullptr);
    CPicturesSet* s = SetAt(1.0);
    s->AddText(font, "ab\ncdef", 1, 100, 0, 300, 100, 0);
    s->SetLineSpace(1, 4);
    s->SetAdditive(1, true);
    Draw(s);
    std::vector<engineQuad> glyphs = Quads(font->texture);
    // Six letters give six quads; the line break draws nothing. Index 2 is therefore the "c" that
    // starts the second line.
    ASSERT_EQ(glyphs.size(), 6u);
    // Block height 20 + 20 + 4 centred in 0..100 from y 28; each line centred in 100..300.
    EXPECT_FLOAT_EQ(glyphs[0].v[0].x, 190.0f);
    EXPECT_FLOAT_EQ(glyphs[0].v[0].y, 28.0f);
    EXPECT_FLOAT_EQ(glyphs[2].v[0].x, 180.0f);
    // The second line starts one line height plus the extra spacing further down: 28 + 20 + 4 =
    // 52.
    EXPECT_FLOAT_EQ(glyphs[2].v[0].y, 52.0f);
    EXPECT_EQ(glyphs[0].blend, 0) << "additive";
    EXPECT_STREQ(s->GetText(1), "ab\ncdef") << "the element's text is not cut";
}

TEST_F(PicturesSetDrawTest, WrappedTextBreaksAtTheWidth)
{
    CFont* font = MakeFont();
    ASSERT_NE(font, nullptr);
    CPicturesSet* s = SetAt(1.0);
    s->AddTextCopy(font, "aaa bbb ccc", 1, 10, 0, -20000, -20000, 0);
    s->SetWrap(1, true);
    s->SetTextWidth(1, 90); // "aaa bbb" is 72 wide, "aaa bbb ccc" 114
    Draw(s);
    // Collecting the distinct top edges counts the lines without depending on how many quads a
    // line produces.
    std::set<float> rows;
    for (const engineQuad& q : Quads(font->texture)) {
        rows.insert(q.v[0].y);
        EXPECT_GE(q.v[0].x, 10.0f);
        // The widest line, "aaa bbb", ends at 10 + 72 = 82, so a glyph beyond that means the break
        // came too late.
        EXPECT_LE(q.v[1].x, 82.0f);
    }
    EXPECT_EQ(rows, (std::set<float> {0.0f, 20.0f}));
    EXPECT_STREQ(s->GetText(1), "aaa bbb ccc");
}

TEST_F(PicturesSetDrawTest, SlideOffsetsEaseIntoPlace)
{
    CPicturesSet* s = SetAt(1.0);
    s->AddPicture(pic, 1, 300, 100, 0);
    // The offset of (-200, 40) applies in full at time 0 and is gone at 0.5. Halfway through, a
    // quarter of it is left, (1 - 0.5) squared, so x is 300 - 50 = 250 and y is 100 + 10 = 110.
    s->SetShift(1, -200, 40, 0, 0.5);
    s->SetShiftState(false, 1.0);
    struct Step {
        float dt;
        double x, y;
    } steps[] = {{0.0f, 100, 140}, {0.25f, 250, 110}, {0.25f, 300, 100}, {0.25f, 300, 100}};
    s->ShiftIn(-1);
    for (const Step& st : steps) {
        s->Update(st.dt, true);
        Draw(s);
        std::vector<engineQuad> q = Quads(pic->texture);
        ASSERT_EQ(q.size(), 1u) << "clock " << s->ShiftTime();
        EXPECT_FLOAT_EQ(q[0].v[0].x, float(st.x)) << "clock " << s->ShiftTime();
        EXPECT_FLOAT_EQ(q[0].v[0].y, float(st.y)) << "clock " << s->ShiftTime();
    }
    // Equal times: a step at time1 instead of a division by zero.
    s->SetShift(1, -200, 0, 0.5, 0.5);
    s->SetShiftState(false, 1.0);
    Draw(s);
    EXPECT_FLOAT_EQ(Quads(pic->texture)[0].v[0].x, 100.0f);
    // The true state puts the clock past 0.5, so the offset has gone; with false it is still
    // before the step and applies in full.
    s->SetShiftState(true, 1.0);
    Draw(s);
    EXPECT_FLOAT_EQ(Quads(pic->texture)[0].v[0].x, 300.0f);
}

TEST_F(PicturesSetDrawTest, MaskShadesTheWholeScreenWhereverItIs)
{
    CPicturesSet* s = SetAt(0.5);
    s->SetPosition(300, 200);
    // Neither the set position nor the element position below may move the mask; its corners stay
    // on the 1366 x 768 screen.
    int id = s->AddMask(0.8, 0, 0);
    s->SetElementPosition(id, 500, 400, -1, -1);
    Draw(s);
    ASSERT_EQ(engine.quads.size(), 1u);
    const engineQuad& q = engine.quads[0];
    const float corners[4][2] = {{0, 0}, {1366, 0}, {1366, 768}, {0, 768}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.v[i].x, corners[i][0]) << "corner " << i;
        EXPECT_EQ(q.v[i].y, corners[i][1]) << "corner " << i;
        // Alpha sits in the top byte and the colour bytes are zero: 0.5 x 0.8 x 255 = 102.
        EXPECT_EQ(q.v[i].col, 102u << 24) << "black at 0.5 x 0.8, corner " << i;
    }
    EXPECT_EQ(q.tex, 0u);
    EXPECT_EQ(q.blend, BLEND_ALPHABLEND);
}

TEST_F(PicturesSetDrawTest, OnlyTexturePicturesOffTheScreenAreSkipped)
{
    // The picture is 100 x 40, so at x -99.5 half a pixel is still visible and at -100.5 nothing
    // is. The limits are not symmetric: a bottom edge exactly at 0 (y -40) is still drawn, while a
    // left edge at 1366 or a top edge at 768 is skipped.
    struct Case {
        double x, y, scale;
        bool drawn;
    } cases[] = {
        {-99.5, 10, 1.0, true},
        {-100.5, 10, 1.0, false},
        {-150, 10, 2.0, true},   // scaled, it reaches back on
        {1365, 10, 1.0, true},
        {1366, 10, 1.0, false},
        {10, -40, 1.0, true},
        {10, -41, 1.0, false},
        {10, 768, 1.0, false},
    };
    for (const Case& c : cases) {
        CPicturesSet* s = SetAt(1.0);
        s->AddPicture(pic, 1, c.x, c.y, 0);
        s->SetScale(1, c.scale);
        Draw(s);
        EXPECT_EQ(Quads(pic->texture).size(), c.drawn ? 1u : 0u) << c.x << "," << c.y << " x" << c.scale;
    }
    // A sequence frame below the screen still goes to the engine.
    CPicturesSet* s = SetAt(1.0);
    auto* seq = new CFrameSequence();
    // The frame reuses the plain picture's texture, so one count covers both elements: of the two
    // at y 800, a single quad must remain.
    seq->frames = {pic};
    seq->frameCount = 1;
    s->AddSequence(seq, 2, 10, 800, 0);
    s->AddPicture(pic, 3, 10, 800, 0);
    Draw(s);
    ASSERT_EQ(Quads(pic->texture).size(), 1u);
    EXPECT_FLOAT_EQ(Quads(pic->texture)[0].v[0].y, 800.0f);
}

TEST_F(PicturesSetDrawTest, PictureScaleAlphaAngleAndBlend)
{
    CPicturesSet* s = SetAt(0.5);
    s->AddPicture(pic, 1, 100, 100, 0);
    s->SetScale(1, 0.5);
    // Scaling about the centre (150, 120) halves 100 x 40 to 50 x 20, which puts the box at
    // 125..175 by 110..130.
    s->SetScaleFromCenter(1, true);
    s->SetAlpha(1, 0.5);
    s->SetAlphaMultiplier(1, 0.5);
    s->SetAdditive(1, true);
    Draw(s);
    std::vector<engineQuad> q = Quads(pic->texture);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].v[0].x, 125.0f);
    EXPECT_FLOAT_EQ(q[0].v[0].y, 110.0f);
    EXPECT_FLOAT_EQ(q[0].v[2].x, 175.0f);
    // Set alpha, element alpha and multiplier are multiplied together, 0.5 three times.
    EXPECT_EQ(AlphaByte(q[0]), 32u); // 0.125 x 255
    EXPECT_EQ(q[0].blend, 0);

    // The angle turns it about its centre; the visible part draws a fraction.
    CPicturesSet* t = SetAt(1.0);
    t->AddPicture(pic, 1, 0, 0, 0);
    // Half a turn in radians swaps opposite corners, so v[0] lands where the bottom right was, at
    // (100, 40).
    t->SetValue(1, 3.14159265358979);
    t->AddPicture(pic, 2, 200, 300, 0);
    // The fractions are left, right, top and bottom. The part keeps its place within the picture
    // instead of moving to its origin: y runs from 300 + 40 x 0.25 = 310 to 340.
    t->SetVisiblePart(2, 0.0, 0.5, 0.25, 1.0);
    Draw(t);
    q = Quads(pic->texture);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_NEAR(q[0].v[0].x, 100.0, 1e-3);
    EXPECT_NEAR(q[0].v[0].y, 40.0, 1e-3);
    EXPECT_FLOAT_EQ(q[1].v[0].x, 200.0f);
    EXPECT_FLOAT_EQ(q[1].v[0].y, 310.0f);
    EXPECT_FLOAT_EQ(q[1].v[2].x, 250.0f);
    EXPECT_FLOAT_EQ(q[1].v[2].y, 340.0f);
}

TEST_F(PicturesSetDrawTest, PulsesAddCopiesAtThePulseLevel)
{
    CPicturesSet* s = SetAt(1.0);
    s->AddPicture(pic, 1, 10, 10, 0);
    s->SetAlpha(1, 0.0);
    // The element fades in over 1 s while the pulse rises over 0.2 s, so after 0.1 s they stand at
    // 0.1 and 0.5. The last argument asks for three extra copies.
    s->FadeInElementWithPulse(1, 1.0, 0.2, 1.5, 3);
    s->Update(0.1f, true); // pulse level 0.5, element alpha 0.1
    Draw(s);
    std::vector<engineQuad> q = Quads(pic->texture);
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(AlphaByte(q[0]), 26u);
    EXPECT_EQ(q[0].blend, BLEND_ALPHABLEND);
    for (int i = 1; i < 4; ++i) {
        // The copies take the pulse level alone; multiplied by the element's alpha of 0.1 they
        // would be far fainter than 128.
        EXPECT_EQ(AlphaByte(q[size_t(i)]), 128u) << "copy " << i;
        EXPECT_EQ(q[size_t(i)].blend, 0) << "copy " << i;
        EXPECT_EQ(q[size_t(i)].v[0].x, q[0].v[0].x);
    }
    s->Update(2.0f, true);
    Draw(s);
    EXPECT_EQ(Quads(pic->texture).size(), 1u) << "the pulse is over";
}

TEST_F(PicturesSetDrawTest, ButtonsWithGlowTitleAndDisabledPicture)
{
    CPicturesSet* s = SetAt(1.0);
    s->AddButton(10, 20, pic, 1, glow, title, 30, 25, nullptr, -1, -1, -1, -1, 0);
    // The pointer is inside the button's box, and the glow then grows during Update, reaching half
    // after 0.25 s.
    s->OnMouseMove(15, 25);
    s->Update(0.25f, true); // glow 0.5
    Draw(s);
    ASSERT_EQ(Quads(pic->texture).size(), 1u);
    ASSERT_EQ(Quads(glow->texture).size(), 1u);
    EXPECT_EQ(AlphaByte(Quads(glow->texture)[0]), 128u);
    ASSERT_EQ(Quads(title->texture).size(), 1u);
    // The title's coordinates belong to the set, not to the button: it is drawn at 30, not at 10 +
    // 30.
    EXPECT_FLOAT_EQ(Quads(title->texture)[0].v[0].x, 30.0f);
    EXPECT_FLOAT_EQ(Quads(title->texture)[0].v[0].y, 25.0f);

    // Inactive without a disabled picture: the normal picture, no glow.
    s->SetActive(1, false);
    Draw(s);
    EXPECT_EQ(Quads(pic->texture).size(), 1u);
    EXPECT_EQ(Quads(glow->texture).size(), 0u);
    EXPECT_EQ(Quads(title->texture).size(), 1u);

    // Inactive with one: the disabled picture instead.
    s->AddButton(10, 200, pic, 2, glow, nullptr, 0, 0, disabled, -1, -1, -1, -1, 0);
    s->SetActive(2, false);
    engine.quads.clear();
    s->Render();
    std::vector<engineQuad> d = Quads(disabled->texture);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_FLOAT_EQ(d[0].v[0].y, 200.0f);
    EXPECT_EQ(Quads(pic->texture).size(), 1u) << "only the first button's normal picture";
}

TEST_F(PicturesSetDrawTest, CheckboxShowsItsStatePicture)
{
    CPicturesSet* s = SetAt(1.0);
    s->AddCheckbox(0, 0, pic, 1, disabled, -1, -1, -1, -1, 0);
    // This one has no unchecked picture, so once unchecked it draws nothing at all, while the
    // first switches to its second texture.
    s->AddCheckbox(0, 0, pic, 2, nullptr, -1, -1, -1, -1, 0);
    Draw(s);
    EXPECT_EQ(Quads(pic->texture).size(), 2u);
    s->SetChecked(1, false);
    s->SetChecked(2, false);
    Draw(s);
    EXPECT_EQ(Quads(pic->texture).size(), 0u);
    EXPECT_EQ(Quads(disabled->texture).size(), 1u);
}

// Keeps the arguments of each Render call and draws nothing, so it adds no quads to the engine's
// count.
struct RecordingSpecial : CSpecialPicturesSet {
    void Render(double x, double y, double alpha, double scale, double value) override
    {
        calls.push_back({x, y, alpha, scale, value});
    }
    void Update(double) override {}
    std::vector<std::vector<double>> calls;
};

// The callback lambda captures nothing, so it reports through these globals; the engine pointer
// must be set before the set is drawn.
int g_afterRenderCalls = 0;
size_t g_quadsAtCallback = 0;
ResourceTestEngine* g_callbackEngine = nullptr;

TEST_F(PicturesSetDrawTest, ParentsSpecialsAndTheAfterRenderCallback)
{
    CPicturesSet* s = SetAt(0.5);
    s->SetPosition(1, 2);
    s->AddGhost(0, 1, 100, 200, 0);
    s->AddPicture(pic, 2, 10, 20, 0);
    s->SetParent(2, 1);
    RecordingSpecial special;
    s->AddSpecial(3, 30, 40, 0);
    s->SetObject(3, &special);
    // Positions add up along the chain of parents: set (1, 2), ghost (100, 200) and picture (10,
    // 20) give (111, 222), and the special's own (30, 40) makes (141, 262). Its scale of 2 is
    // passed on without changing that position.
    s->SetParent(3, 2);
    s->SetScale(3, 2.0);
    s->SetValue(3, 0.75);
    g_afterRenderCalls = 0;
    g_callbackEngine = &engine;
    s->SetAfterRenderCallback([] {
        ++g_afterRenderCalls;
        g_quadsAtCallback = g_callbackEngine->quads.size();
    });
    Draw(s);
    ASSERT_EQ(Quads(pic->texture).size(), 1u);
    EXPECT_FLOAT_EQ(Quads(pic->texture)[0].v[0].x, 111.0f);
    EXPECT_FLOAT_EQ(Quads(pic->texture)[0].v[0].y, 222.0f);
    ASSERT_EQ(special.calls.size(), 1u);
    EXPECT_EQ(special.calls[0], (std::vector<double> {141, 262, 0.5, 2.0, 0.75}));
    EXPECT_EQ(g_afterRenderCalls, 1);
    EXPECT_EQ(g_quadsAtCallback, 1u) << "after the elements";
}

} // namespace
