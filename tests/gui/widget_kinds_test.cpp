/*
 * Loads windows of one or two widgets from text, calls their mouse, key and update handlers
 * directly, and checks their state, the commands they send and the quads a headless frame draws.
 * Pictures and the font are made before a window is loaded, because widgets look them up by name
 * while loading. Time moves in two ways: by the seconds passed to Update, and by frames, which
 * also update the widgets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/widget.h"
#include "gui/widget_kinds.h"
#include "platform/keys.h"
#include "services/resources/font.h"
#include "services/resources/resource_cache.h"
#include "services/resources/texture.h"
#include "support/gfx_test_support.h"
#include "support/gui_harness.h"
#include "tools/bake/fonts/font_baker.h"

namespace {

// Keeps the command and argument and drops the window id. For a widget's own command the pair is
// the widget id and what happened, such as 7 and 1 for a completed press.
struct Sink : CGUICommandSink {
    void OnCommand(int, int command, int argument, CWidgetWnd*) override { commands.push_back({ command, argument }); }
    std::vector<std::pair<int, int>> commands;
};

// Widgets of every kind, from a window file, with pictures and a font made here.
class WidgetKindsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(h.engine, nullptr);
        WritePicture("graph/n.png", 100, 40, 0xFF0000FF);
        WritePicture("graph/l.png", 100, 40, 0xFF00FF00);
        WritePicture("graph/p.png", 100, 40, 0xFFFF0000);
        WritePicture("graph/knob.png", 20, 20, 0xFFFFFFFF);
        WritePicture("graph/bar.png", 200, 10, 0xFF808080);
        WritePicture("graph/check.png", 30, 30, 0xFF00FFFF);
        WritePicture("graph/marker.png", 10, 10, 0xFF222222);

        FontBakeSpec spec;
        // Read from the system, so the machine running these tests has to have this font at this
        // path. A failed assertion here keeps the test body from running.
        spec.ttfPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        spec.pixelSize = 16;
        std::string error;
        h.Program().Write("fonts/fonts.xml", "<font name=\"F\" tex=\"f.png\" fnt=\"f.fnt\"/>");
        ASSERT_TRUE(BakeFont(spec, h.Program().File("fonts/f.png"), h.Program().File("fonts/f.fnt"), &error)) << error;
        // Comes last because the font list names f.png and f.fnt, which the bake has only just
        // written.
        ASSERT_TRUE(h.cache->LoadFonts());
    }

    void WritePicture(const std::string& name, int w, int hgt, uint32_t colour)
    {
        // One colour for the whole picture: 100 by 40 needs 4000 pixel values, each with alpha in
        // the top byte.
        h.Program().Write(name, MakePngArgb(w, hgt, std::vector<uint32_t>(size_t(w * hgt), colour)));
    }

    bool LoadWindow(const std::string& body)
    {
        h.Program().Write("dialogs/kinds.txt", "<window w=\"1366\" h=\"768\" id=\"3\">" + body + "</window>");
        // The picture and font names inside the body are resolved during this call, and a second
        // call replaces the window of the first.
        return h.widgets->SetMainDialog("dialogs\\kinds.txt", &sink, nullptr);
    }

    template <typename T>
    T* Widget(int id)
    {
        // Null both when no widget has the id and when the widget is of another kind, so the tests
        // check the result before using it.
        return dynamic_cast<T*>(h.widgets->MainWindow()->FindWidget(id));
    }

    HTEXTURE Tex(const char* name) { return h.cache->GetTexture(name, false)->texture; }

    GuiHarness h;
    Sink sink;
};

// No size is given, so the 100 by 40 picture makes the button cover 100 to 200 across and 100 to
// 140 down. The tests use (150, 120) as inside and (500, 500) as outside.
const char kButton[] = "<button x=\"100\" y=\"100\" id=\"7\" normal=\"graph\\n.png\" light=\"graph\\l.png\" press=\"graph\\p.png\"/>";

TEST_F(WidgetKindsTest, APressReleasedOutsideStillCompletes)
{
    ASSERT_TRUE(LoadWindow(kButton));
    auto* b = Widget<CButtonWidget>(7);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->right - b->left, 100); // the size comes from the normal picture
    b->OnMouseDown(150, 120);
    b->OnMouseUp(500, 500);
    // The button was already released, yet at 0.125 s no command has gone out: it waits for the
    // end of the press transition, not for the release.
    b->Update(0.125f, true);
    EXPECT_TRUE(sink.commands.empty());
    b->Update(0.0625f, true); // 0.1875 s: the press transition is over
    ASSERT_EQ(sink.commands.size(), 1u);
    EXPECT_EQ(sink.commands[0], std::make_pair(7, 1));
    EXPECT_EQ(b->state, CButtonWidget::Releasing);
    // Going back from Releasing to Normal is silent, so the count of commands stays at one.
    b->Update(0.25f, true);
    EXPECT_EQ(b->state, CButtonWidget::Normal);
    EXPECT_EQ(sink.commands.size(), 1u);
}

TEST_F(WidgetKindsTest, HoverHalfWayThenLeaveDimsBackAsFast)
{
    ASSERT_TRUE(LoadWindow(kButton));
    auto* b = Widget<CButtonWidget>(7);
    b->OnMouseMove(150, 120);
    EXPECT_EQ(b->state, CButtonWidget::LightingUp);
    b->Update(0.0625f, true);

    // Half-way through, both pictures are drawn in one two-texture quad
    // (the frame itself advances the widget once more before drawing).
    h.RunFrames(1);
    // Read after the frame, because the frame moved the timer on before drawing and the alpha was
    // worked out from that later value.
    const double lit = b->timer;
    bool mixed = false;
    for (const DrawnQuad& q : h.Quads())
        if (q.texture == Tex("graph\\n.png") && q.texture1 == Tex("graph\\l.png")) {
            mixed = true;
            // The alpha is the share of the 0.18 s transition already spent, rounded. With lit at
            // 0.072 that is 0.4 * 255 = 102.
            EXPECT_EQ(q.Alpha(), int(lit / 0.18 * 255 + 0.5));
        }
    EXPECT_TRUE(mixed);

    b->OnMouseMove(500, 500);
    EXPECT_EQ(b->state, CButtonWidget::Dimming);
    // The timer is mirrored, not restarted. If lighting up had reached 0.07 s, dimming starts at
    // 0.11 s and has 0.07 s left, so the brightness does not jump.
    EXPECT_DOUBLE_EQ(b->timer, 0.18 - lit);
    // Stopping a millisecond short and then going a millisecond past avoids depending on exact
    // equality of floating-point times.
    b->Update(float(lit) - 0.001f, true);
    EXPECT_EQ(b->state, CButtonWidget::Dimming);
    b->Update(0.002f, true); // as long as it took to light up
    EXPECT_EQ(b->state, CButtonWidget::Normal);
    EXPECT_TRUE(sink.commands.empty());
}

TEST_F(WidgetKindsTest, ADuplicateIdFailsTheWindowButImagesMayShare)
{
    // A label and a button may not share id 7, while an image and a button may. The last window
    // has no clash and fails on its unknown font alone.
    EXPECT_FALSE(LoadWindow("<label x=\"0\" y=\"0\" id=\"7\" font=\"F\" text=\"a\"/>" + std::string(kButton)));
    EXPECT_TRUE(LoadWindow("<image x=\"0\" y=\"0\" id=\"7\" tex=\"graph\\knob.png\"/>" + std::string(kButton)));
    EXPECT_FALSE(LoadWindow("<label x=\"0\" y=\"0\" id=\"1\" font=\"NoSuchFont\" text=\"a\"/>"));
}

TEST_F(WidgetKindsTest, EditBoxTakesTwelveCharacters)
{
    ASSERT_TRUE(LoadWindow("<edit x=\"10\" y=\"10\" w=\"300\" h=\"30\" id=\"4\" font=\"F\"/>"));
    auto* e = Widget<CEditBoxWidget>(4);
    ASSERT_NE(e, nullptr);
    // Backspace on an empty text and a leading space change nothing, and a key that changes
    // nothing sends no command.
    e->OnKeyDown(VK_BACK, 8);
    e->OnKeyDown(VK_SPACE, ' '); // no space at the start
    EXPECT_TRUE(sink.commands.empty());
    // Letter key codes are consecutive, so the loop types a to l and gets one command for each
    // accepted character.
    for (int i = 0; i < 12; ++i)
        e->OnKeyDown(VK_A + i, 'a' + i);
    EXPECT_EQ(e->text, "abcdefghijkl");
    EXPECT_EQ(sink.commands.size(), 12u);
    e->OnKeyDown(VK_A, 'a');
    EXPECT_EQ(e->text.size(), 12u);
    EXPECT_EQ(sink.commands.size(), 12u);
    // Delete takes the last character just as Backspace would, and the shorter text is reported as
    // command 13.
    e->OnKeyDown(VK_DELETE, 0);
    EXPECT_EQ(e->text, "abcdefghijk");
    EXPECT_EQ(sink.commands.size(), 13u);

    // Without a usable character the key makes one: upper case while Shift is held.
    e->text.clear();
    e->OnKeyDown(VK_A, 0);
    // Shift goes down during a frame, so the box finds it held for the keys that follow.
    h.At(1, [&] { h.Windows().KeyDown(VK_SHIFT); });
    h.RunFrames(1);
    e->OnKeyDown(VK_A, 0);
    e->OnKeyDown(VK_A, 'a'); // a delivered character is taken as it is
    // Shift is still held, but it only affects letters here: the minus key gives a minus sign.
    e->OnKeyDown(VK_OEM_MINUS, 0);
    EXPECT_EQ(e->text, "aAa-");
    h.RunFrames(1);
    ASSERT_NE(h.FindText("aAa-"), nullptr);
}

TEST_F(WidgetKindsTest, SliderAtZeroDrawsNoBarAndFollowsAPress)
{
    ASSERT_TRUE(LoadWindow("<slider x=\"100\" y=\"300\" w=\"200\" h=\"20\" id=\"5\" btntex=\"graph\\knob.png\" "
                           "bartex=\"graph\\bar.png\" btnw=\"20\" btnh=\"20\"/>"));
    auto* s = Widget<CSliderWidget>(5);
    ASSERT_NE(s, nullptr);
    // At zero the bar would have no width, so no quad is made for it, while the knob is still
    // drawn.
    s->value = 0;
    h.RunFrames(1);
    EXPECT_TRUE(h.QuadsWithTexture(Tex("graph\\bar.png")).empty());
    EXPECT_EQ(h.QuadsWithTexture(Tex("graph\\knob.png")).size(), 1u);

    s->OnMouseDown(250, 310); // three quarters along
    // The slider starts at 100 and is 200 wide: (250 - 100) / 200 = 0.75. The filled bar then ends
    // at the pointer, at 100 + 0.75 * 200 = 250.
    EXPECT_DOUBLE_EQ(s->value, 0.75);
    ASSERT_EQ(sink.commands.size(), 1u);
    h.RunFrames(1);
    auto bars = h.QuadsWithTexture(Tex("graph\\bar.png"));
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_FLOAT_EQ(bars[0].right, 250);
}

TEST_F(WidgetKindsTest, AnUncheckedBoxDrawsNothingYetToggles)
{
    ASSERT_TRUE(LoadWindow("<checkbox x=\"40\" y=\"40\" id=\"6\" tex=\"graph\\check.png\"/>"));
    auto* c = Widget<CCheckBoxWidget>(6);
    ASSERT_NE(c, nullptr);
    // The file does not say whether the box is checked. It starts checked, so the picture shows in
    // the first frame and the first press clears it.
    h.RunFrames(1);
    EXPECT_EQ(h.QuadsWithTexture(Tex("graph\\check.png")).size(), 1u);
    c->OnMouseDown(50, 50);
    EXPECT_FALSE(c->checked);
    h.RunFrames(1);
    EXPECT_TRUE(h.QuadsWithTexture(Tex("graph\\check.png")).empty());
    c->OnMouseDown(50, 50);
    EXPECT_TRUE(c->checked);
    EXPECT_EQ(sink.commands.size(), 2u);
    // The 30 by 30 picture at (40, 40) sets the pressable area, so this point misses it and no
    // third command is sent.
    c->OnMouseDown(10, 10); // outside the press rectangle
    EXPECT_EQ(sink.commands.size(), 2u);
}

TEST_F(WidgetKindsTest, AWheelStepDuringAScrollIsIgnored)
{
    ASSERT_TRUE(LoadWindow("<list x=\"0\" y=\"0\" w=\"200\" h=\"140\" id=\"8\" font=\"F\" btntex=\"graph\\knob.png\" "
                           "markertex=\"graph\\marker.png\" btn_x=\"180\" btn_y1=\"10\" btn_y2=\"120\" btn_w=\"20\" "
                           "btn_h=\"20\" step=\"20\"/>"));
    auto* l = Widget<CSelectionListWidget>(8);
    ASSERT_NE(l, nullptr);
    for (int i = 0; i < 10; ++i)
        l->items.push_back("item " + std::to_string(i));
    EXPECT_EQ(l->visibleRows, 5);
    // Item 0 is about to leave the view, so the selection moves on to item 1 at once, before the
    // scroll has finished.
    l->OnMouseWheel(-1); // towards the user: down
    EXPECT_EQ(l->scrollDirection, 1);
    EXPECT_EQ(l->selected, 1); // it sat on the first visible row
    l->OnMouseWheel(-1);
    // Long enough to finish one scroll. Had the second wheel step been queued, first would end at
    // 2 or the list would still be moving.
    l->Update(0.25f, true);
    EXPECT_EQ(l->first, 1);
    EXPECT_EQ(l->scrollDirection, 0);

    // A press selects the item of its row; a double click reports 2.
    sink.commands.clear();
    // With a step of 20, y 45 falls in row 2 and y 65 in row 3. As first is 1 and the top item
    // sits in row 1, these are items 2 and 3.
    l->OnMouseDown(50, 45); // row 2: the second visible item
    EXPECT_EQ(l->selected, 2);
    l->OnDoubleClick(50, 65);
    EXPECT_EQ(l->selected, 3);
    EXPECT_EQ(sink.commands, (std::vector<std::pair<int, int>> { { 8, 1 }, { 8, 2 } }));

    // Rows that all fit: the thumb stays at the top instead of dividing by zero.
    l->items.resize(3);
    // The items are changed behind the list's back, so first, still 1 from the scroll, is put back
    // by hand to suit three items in five rows.
    l->first = 0;
    h.RunFrames(1);
    auto thumbs = h.QuadsWithTexture(Tex("graph\\knob.png"));
    ASSERT_EQ(thumbs.size(), 1u);
    // The top of the thumb's track, taken from btn_y1.
    EXPECT_FLOAT_EQ(thumbs[0].top, 10);
}

} // namespace
