// Hostile numbers in window files: required integers are whole integers,
// everything stays within the pixel range, and a refusal is logged.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "gui/widget.h"
#include "gui/widget_kinds.h"
#include "pictures_set_fixture.h"

namespace {

class WindowFileNumbersTest : public PicturesSetTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, because the font and pictures below are made with the
        // helpers it prepares.
        PicturesSetTest::SetUp();
        MakeFont("F");
        Picture("knob.png", 20, 20);
        Picture("check.png", 16, 16);
    }

    bool Load(const std::string& text)
    {
        File("win.txt", text);
        // Emptied before each load, so a refusal logged for an earlier text cannot satisfy a later
        // check.
        engine.log.clear();
        return window.Load("win.txt");
    }

    bool Logged(const char* attribute) const
    {
        // The leading space keeps a short name from matching the end of a longer one: a search for
        // w does not find btnw or pressw.
        std::string needle = std::string(" ") + attribute + "=\"";
        return std::any_of(engine.log.begin(), engine.log.end(),
                           [&](const std::string& l) { return l.find(needle) != std::string::npos; });
    }

    // The same window object is loaded again for each text in the table.
    CWidgetMainWnd window;
};

} // namespace

TEST_F(WindowFileNumbersTest, RequiredIntegersAreWholeAndBounded)
{
    // The texts cover trailing letters, values too large for an int, words such as nan and inf,
    // and an empty value. The y of -2147483648 does fit an int and is refused only for lying
    // outside the pixel range.
    struct {
        const char* text;
        bool loads;
        const char* attribute;
    } cases[] = {
        { "<window w=\"12abc\" h=\"768\" id=\"1\"/>", false, "w" },
        { "<window w=\"1366\" h=\"99999999999\" id=\"1\"/>", false, "h" },
        { "<window w=\"1366\" h=\"768\" id=\"nan\"/>", false, "id" },
        { "<window w=\"1e300\" h=\"768\" id=\"1\"/>", false, "w" },
        { "<window w=\"1366\" h=\"\" id=\"1\"/>", false, "h" },
        { "<window w=\"1366\" h=\"768\" id=\"1\"><image x=\"12abc\" y=\"0\" id=\"2\"/></window>", false, "x" },
        { "<window w=\"1366\" h=\"768\" id=\"1\"><image x=\"0\" y=\"-2147483648\" id=\"2\"/></window>", false, "y" },
        { "<window w=\"1366\" h=\"768\" id=\"1\"><slider x=\"0\" y=\"0\" id=\"2\" btntex=\"knob.png\" btnw=\"inf\" "
          "btnh=\"20\"/></window>",
          false, "btnw" },
        { "<window w=\"1366\" h=\"768\" id=\"1\"><list x=\"0\" y=\"0\" w=\"100\" h=\"100\" id=\"2\" font=\"F\" "
          "btntex=\"knob.png\" markertex=\"knob.png\" btn_y1=\"0\" btn_y2=\"9\" btn_x=\"0\" btn_w=\"4\" btn_h=\"4x\"/></window>",
          false, "btn_h" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Load(c.text), c.loads) << c.text;
        // A load can fail for other reasons, so the log has to name the attribute that was
        // refused.
        EXPECT_TRUE(Logged(c.attribute)) << c.text;
    }
}

TEST_F(WindowFileNumbersTest, OptionalNumbersTakeTheirDefaults)
{
    // Each bad number here is optional, so the window loads and the refused values fall back to
    // defaults.
    ASSERT_TRUE(Load("<window x=\"2147483647\" y=\"-1e300\" w=\"100\" h=\"50\" id=\"1\" morphtime=\"nan\">"
                     "<image x=\"0\" y=\"0\" id=\"2\" w=\"99999999999\" h=\"4\" z=\"12abc\" r=\"300\" g=\"-1\" b=\"7\" "
                     "a=\"inf\"/>"
                     "<slider x=\"0\" y=\"0\" w=\"200\" h=\"20\" id=\"3\" btntex=\"knob.png\" btnw=\"20\" btnh=\"20\" "
                     "sidemarginw=\"2147483647\"/>"
                     "<checkbox x=\"5\" y=\"6\" id=\"4\" tex=\"check.png\" pressw=\"99999999999\" pressx=\"1e300\"/>"
                     "<list x=\"0\" y=\"0\" w=\"100\" h=\"100\" id=\"5\" font=\"F\" btntex=\"knob.png\" "
                     "markertex=\"knob.png\" btn_y1=\"0\" btn_y2=\"9\" btn_x=\"0\" btn_w=\"4\" btn_h=\"4\" step=\"-2147483648\" "
                     "marker_x1=\"nan\"/>"
                     "</window>"));
    // Both positions were out of range and became 0, which puts the right edge at 0 + 100.
    EXPECT_EQ(window.vLeft, 0.0);
    EXPECT_EQ(window.vTop, 0.0);
    EXPECT_EQ(window.vRight, 100.0);
    EXPECT_EQ(window.morphTime, 0.5);
    // The names are looked up across the whole load. The w comes from the image, as the window's
    // own width is valid.
    for (const char* a : { "x", "y", "morphtime", "w", "z", "r", "g", "a", "sidemarginw", "pressw", "pressx", "step" })
        EXPECT_TRUE(Logged(a)) << a;

    auto* image = dynamic_cast<CImageWidget*>(window.FindWidget(2));
    ASSERT_NE(image, nullptr);
    // Without a usable width the image keeps 0, and its z falls back to 100.
    EXPECT_EQ(image->w, 0);
    EXPECT_EQ(image->z, 100);
    // A channel wider than a byte spilled into the next one; now it is 255.
    EXPECT_EQ(image->color, 0xFFFFFF07u);

    auto* slider = dynamic_cast<CSliderWidget*>(window.FindWidget(3));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->sideMargin, 0);

    auto* box = dynamic_cast<CCheckBoxWidget*>(window.FindWidget(4));
    ASSERT_NE(box, nullptr);
    // The refused press position falls back to the widget's own x.
    EXPECT_EQ(box->pressX, 5);
    // The checkbox gives no width of its own either, so the fallback goes one step further, to the
    // 16 pixels of the picture.
    EXPECT_EQ(box->pressW, 16) << "the widget's width, then the picture's";

    auto* list = dynamic_cast<CSelectionListWidget*>(window.FindWidget(5));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->step, 20) << "the font's line height";
}
