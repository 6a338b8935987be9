/*
 * Loads windows into a widget manager, fills them with probes that log what reaches them, and then
 * sends input events, updates and draw passes. Adding a widget to a window also puts an entry in
 * the render list, and leaving the window takes it out again, so the two are checked together. A
 * window deletes its widgets unless they are flagged as not owned, which is why probes are made
 * with new and handed over. A replaced window is only retired, and it lives until the retired
 * windows are deleted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "gui/render_list.h"
#include "gui/widget.h"
#include "gui/widget_kinds.h"
#include "support/test_support.h"

namespace {

// A widget that records what reaches it.
struct Probe : CWidget {
    explicit Probe(std::vector<std::string>* log, std::string n, int zz = 100)
        : out(log)
        , name(std::move(n))
    {
        // Assigned in the body because z belongs to the base class. It has to be set before
        // AddWidget, which files the drawing entry under the z of that moment.
        z = zz;
    }
    void Note(const std::string& what) { out->push_back(name + ":" + what); }
    void OnMouseWheel(int s) override { Note("wheel" + std::to_string(s)); }
    void OnKeyDown(int k, int) override { Note("key" + std::to_string(k)); }
    void OnDoubleClick(double, double) override { Note("double"); }
    // The note comes first because the callback may delete this probe. No member may be touched
    // once it returns.
    void OnMouseDown(double, double) override { Note("down"); if (onDown) onDown(this); }
    void OnRightMouseDown(double, double) override { Note("rdown"); }
    void OnMouseUp(double, double) override { Note("up"); }
    void OnMouseMove(double, double) override { Note("move"); }
    // Same order as for a press: log first, then let the callback change things.
    void Update(float, bool) override { Note("update"); if (onUpdate) onUpdate(this); }
    void Render() override { Note("render"); }

    std::vector<std::string>* out;
    std::string name;
    std::function<void(Probe*)> onDown, onUpdate;
};

struct Sink : CGUICommandSink {
    void OnCommand(int windowId, int command, int argument, CWidgetWnd*) override
    {
        commands.push_back({ windowId, command, argument });
    }
    struct Cmd {
        int window, command, argument;
        // Lets a test compare a whole command with an expected one in a single check.
        bool operator==(const Cmd& o) const { return window == o.window && command == o.command && argument == o.argument; }
    };
    std::vector<Cmd> commands;
};

class WidgetWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // When this fails the test body does not run, so the tests can rely on a running engine.
        ASSERT_NE(env.StartEngine(), nullptr);
        g_renderList = &renderList;
        g_widgetManager = &manager;
    }
    void TearDown() override
    {
        // Widgets leaving a window withdraw their entries from the render list, so both globals
        // stay set until the windows are gone.
        manager.Clear();
        g_widgetManager = nullptr;
        g_renderList = nullptr;
    }
    engineInputEvent Event(int type, int key = 0, int flags = 0, float x = 10, float y = 10)
    {
        // Fields not set below stay zero. A wheel event made here therefore carries no wheel
        // movement and is logged as wheel0.
        engineInputEvent e {};
        e.type = type;
        e.key = key;
        e.flags = flags;
        e.x = x;
        e.y = y;
        return e;
    }

    // Members are destroyed in reverse order, so the manager goes before the render list, and both
    // go before the engine environment.
    HeadlessEnv env;
    CRenderList renderList;
    CWidgetManager manager;
    Sink sink;
    std::vector<std::string> log;
};

struct FileCase {
    const char* name;
    const char* text;
    bool loads;
    // The number of widgets in the window after loading. After a failed load it counts those added
    // before the failing one.
    size_t widgets;
};

// The test library finds this by its name and prints the case's name in reports in place of the
// raw bytes.
void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowFileTest : public WidgetWindowTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(WindowFileTest, Loads)
{
    const FileCase& c = GetParam();
    env.programDir.Write("dialogs/test.txt", c.text);
    bool ok = manager.SetMainDialog("dialogs\\test.txt", &sink, nullptr);
    EXPECT_EQ(ok, c.loads) << c.name;
    ASSERT_NE(manager.MainWindow(), nullptr) << "the new window stays even when its load fails";
    EXPECT_EQ(manager.MainWindow()->WidgetCount(), c.widgets) << c.name;
    // The sink is attached only after a successful load, so a window that failed has nobody to
    // send commands to.
    EXPECT_EQ(manager.MainWindow()->sink, c.loads ? &sink : nullptr);
}

// The last column shows how far loading got. Skipped elements do not count, a second image with
// the same id does, and an image without its id ends the load with the earlier image still in
// place.
INSTANTIATE_TEST_SUITE_P(Table, WindowFileTest,
    ::testing::Values(
        FileCase { "minimal", "<window w=\"1366\" h=\"768\" id=\"5\"/>", true, 0 },
        FileCase { "missing w", "<window h=\"768\" id=\"5\"/>", false, 0 },
        FileCase { "missing h", "<window w=\"1366\" id=\"5\"/>", false, 0 },
        FileCase { "missing id", "<window w=\"1366\" h=\"768\"/>", false, 0 },
        FileCase { "no window root", "<windows w=\"1\" h=\"1\" id=\"1\"/>", false, 0 },
        FileCase { "not XML", "<window w=\"1\"", false, 0 },
        FileCase { "images may share ids",
            "<window w=\"1366\" h=\"768\" id=\"5\"><image x=\"0\" y=\"0\" id=\"1\" w=\"4\" h=\"4\"/>"
            "<image x=\"0\" y=\"0\" id=\"1\" w=\"4\" h=\"4\"/></window>",
            true, 2 },
        FileCase { "unknown and wrongly cased elements are skipped",
            "<window w=\"1366\" h=\"768\" id=\"5\"><Image x=\"0\" y=\"0\" id=\"1\"/><picture/>"
            "<image x=\"0\" y=\"0\" id=\"2\" w=\"4\" h=\"4\"/></window>",
            true, 1 },
        FileCase { "a widget without its id fails the window",
            "<window w=\"1366\" h=\"768\" id=\"5\"><image x=\"0\" y=\"0\" id=\"1\" w=\"4\" h=\"4\"/>"
            "<image x=\"0\" y=\"0\"/></window>",
            false, 1 },
        FileCase { "a button without its pictures fails the window",
            "<window w=\"1366\" h=\"768\" id=\"5\"><button x=\"0\" y=\"0\" id=\"1\" normal=\"a.png\" light=\"b.png\" press=\"c.png\"/></window>",
            false, 0 }),
    NamedCase());

TEST_F(WidgetWindowTest, EnterSendsOkThenTheKeyGoesToEveryEnabledWidget)
{
    env.programDir.Write("dialogs/w.txt", "<window w=\"1366\" h=\"768\" id=\"7\"/>");
    ASSERT_TRUE(manager.SetMainDialog("dialogs\\w.txt", &sink, nullptr));
    CWidgetMainWnd* w = manager.MainWindow();
    auto* a = new Probe(&log, "a");
    auto* b = new Probe(&log, "b");
    auto* off = new Probe(&log, "off");
    // The disabled probe is added between the other two, so its absence from the log also shows
    // that it does not stop the loop before b.
    off->disabled = true;
    w->AddWidget(a);
    w->AddWidget(off);
    w->AddWidget(b);

    // Enter is used twice: the window sends OK with its own id 7 to the sink, and the widgets
    // still get key 13. Escape does the same with CANCEL.
    EXPECT_TRUE(manager.OnInputEvent(Event(INPUT_KEYDOWN, 13)));
    EXPECT_TRUE(manager.OnInputEvent(Event(INPUT_KEYDOWN, 27)));
    ASSERT_EQ(sink.commands.size(), 2u);
    EXPECT_EQ(sink.commands[0], (Sink::Cmd { 7, CMD_OK, 0 }));
    EXPECT_EQ(sink.commands[1], (Sink::Cmd { 7, CMD_CANCEL, 0 }));
    EXPECT_EQ(log, (std::vector<std::string> { "a:key13", "b:key13", "a:key27", "b:key27" }));

    log.clear();
    // The flag turns the left press into a double click, and the log shows that no separate press
    // comes with it.
    manager.OnInputEvent(Event(INPUT_MBUTTONDOWN, 1, 64)); // a double click
    manager.OnInputEvent(Event(INPUT_MBUTTONDOWN, 2));     // right press
    manager.OnInputEvent(Event(INPUT_MBUTTONUP, 2));       // right release: dropped
    manager.OnInputEvent(Event(INPUT_KEYUP, 13));          // ignored
    manager.OnInputEvent(Event(INPUT_MOUSEWHEEL));
    EXPECT_EQ(log, (std::vector<std::string> { "a:double", "b:double", "a:rdown", "b:rdown", "a:wheel0", "b:wheel0" }));

    log.clear();
    // The disabled probe is left out of updates as well as events.
    manager.Update(0.125f);
    EXPECT_EQ(log, (std::vector<std::string> { "a:update", "b:update" }));
}

TEST_F(WidgetWindowTest, DrawnByZAndNotWhenHiddenOrRetired)
{
    env.programDir.Write("dialogs/w.txt", "<window w=\"1366\" h=\"768\" id=\"7\"/>");
    ASSERT_TRUE(manager.SetMainDialog("dialogs\\w.txt", &sink, nullptr));
    CWidgetMainWnd* w = manager.MainWindow();
    auto* top = new Probe(&log, "top", 200);
    auto* low = new Probe(&log, "low", 50);
    auto* hid = new Probe(&log, "hidden", 100);
    auto* off = new Probe(&log, "off", 100);
    hid->hidden = true;
    off->disabled = true;
    w->AddWidget(top);
    w->AddWidget(low);
    w->AddWidget(hid);
    w->AddWidget(off);
    // Added as 200, 50, 100, 100 and drawn by z. A disabled widget is still drawn, as it only
    // loses input and updates; a hidden one is not.
    renderList.RenderAll();
    EXPECT_EQ(log, (std::vector<std::string> { "low:render", "off:render", "top:render" }));

    // Retired: alive until the end of the frame, but not drawn.
    ASSERT_TRUE(manager.SetMainDialog("dialogs\\w.txt", &sink, nullptr));
    // Loading a second window retires the first one instead of deleting it, so w may still be used
    // here.
    EXPECT_TRUE(manager.IsRetired(w));
    log.clear();
    renderList.RenderAll();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(w->WidgetCount(), 4u);
    // From here on w dangles. The new window came from the same file and has no widgets, so an
    // empty render list means that the old entries left with their widgets.
    manager.DeleteRetiredWindows();
    EXPECT_EQ(renderList.Count(), 0u);
}

TEST_F(WidgetWindowTest, RemovingDuringAPassSkipsNoOtherWidget)
{
    env.programDir.Write("dialogs/w.txt", "<window w=\"1366\" h=\"768\" id=\"7\"/>");
    ASSERT_TRUE(manager.SetMainDialog("dialogs\\w.txt", &sink, nullptr));
    CWidgetMainWnd* w = manager.MainWindow();
    auto* a = new Probe(&log, "a");
    auto* b = new Probe(&log, "b");
    auto* c = new Probe(&log, "c");
    Probe* added = nullptr;
    w->AddWidget(a);
    w->AddWidget(b);
    w->AddWidget(c);
    // a removes and deletes itself, and adds a new widget, during the pass.
    a->onDown = [&](Probe* me) {
        // Removal comes before the delete at the end, so the window never holds a pointer to a
        // deleted widget.
        w->RemoveWidget(me);
        added = new Probe(&log, "new");
        w->AddWidget(added);
        delete me;
    };
    // Removing a must not move b out of reach of the running pass, and the probe appended by the
    // callback is reached in that same pass.
    manager.OnInputEvent(Event(INPUT_MBUTTONDOWN, 1));
    EXPECT_EQ(log, (std::vector<std::string> { "a:down", "b:down", "c:down", "new:down" }));
    EXPECT_EQ(w->WidgetCount(), 3u);
    // No probe sets an id, so all of them answer to 0. Finding b shows that the first one in order
    // is returned and that a is gone.
    EXPECT_EQ(w->FindWidget(0), b);
}

TEST_F(WidgetWindowTest, ClearingDropsWidgetsTheWindowDoesNotOwn)
{
    env.programDir.Write("dialogs/w.txt", "<window w=\"1366\" h=\"768\" id=\"7\"/>");
    ASSERT_TRUE(manager.SetMainDialog("dialogs\\w.txt", &sink, nullptr));
    // Lives on the stack, so deleting it would be an error. The flag has to be set before the
    // window is cleared.
    Probe kept(&log, "kept");
    kept.notOwnedByWindow = true;
    manager.MainWindow()->AddWidget(&kept);
    manager.MainWindow()->AddWidget(new Probe(&log, "owned"));
    manager.Clear();
    EXPECT_EQ(manager.MainWindow(), nullptr);
    EXPECT_EQ(renderList.Count(), 0u);
    EXPECT_EQ(kept.name, "kept"); // still alive: the window did not delete it
}

// A widget whose z changed after it was added still takes its drawing
// entry with it: nothing is left to draw a deleted widget.
TEST_F(WidgetWindowTest, AWidgetLeavesWithItsEntryWhateverItsZBecame)
{
    env.programDir.Write("dialogs/w.txt", "<window w=\"1366\" h=\"768\" id=\"7\"/>");
    ASSERT_TRUE(manager.SetMainDialog("dialogs\\w.txt", &sink, nullptr));
    auto* moved = new Probe(&log, "moved", 100);
    manager.MainWindow()->AddWidget(moved);
    // The entry was filed under 100. Looking for it under the new z of 400 would miss it and leave
    // a pointer to the deleted probe in the list.
    moved->z = 400;
    manager.MainWindow()->RemoveWidget(moved);
    delete moved;
    EXPECT_EQ(renderList.Count(), 0u);
    // Would call the deleted probe if its entry had stayed behind.
    renderList.RenderAll();
    EXPECT_TRUE(log.empty());
}

TEST_F(WidgetWindowTest, AWidgetDroppedByItsWindowHasNoWindowAfterwards)
{
    env.programDir.Write("dialogs/w.txt", "<window w=\"1366\" h=\"768\" id=\"7\"/>");
    ASSERT_TRUE(manager.SetMainDialog("dialogs\\w.txt", &sink, nullptr));
    Probe kept(&log, "kept");
    kept.notOwnedByWindow = true;
    manager.MainWindow()->AddWidget(&kept);
    EXPECT_EQ(kept.owner, manager.MainWindow());
    manager.Clear();
    // The probe outlives the window, so its pointer back to that window has to be cleared.
    EXPECT_EQ(kept.owner, nullptr);
}

TEST_F(WidgetWindowTest, NoWindowTakesNoEvent)
{
    // The result tells the caller whether a window took the event. With a window loaded, the same
    // key returns true.
    EXPECT_FALSE(manager.OnInputEvent(Event(INPUT_KEYDOWN, 13)));
}

} // namespace

namespace {

// A widget that makes another widget the window does not own and deletes it
// with itself, as a screen does with its layout.
struct Maker : CWidget {
    explicit Maker(CWidgetWnd* w)
    {
        // The type is defined further down, which works because member function bodies are
        // compiled with the whole class known.
        made = new Made;
        made->notOwnedByWindow = true;
        w->AddWidget(made); // before the maker itself: the list holds it first
    }
    // The maker owns the other widget. When the window deletes the maker, this runs in the middle
    // of the window's clearing and frees a widget the window also had in its list.
    ~Maker() override { delete made; }
    void Render() override {}
    struct Made : CWidget {
        void Render() override {}
    };
    Made* made;
};

TEST_F(WidgetWindowTest, ClearingSurvivesAWidgetThatDeletesAnother)
{
    env.programDir.Write("dialogs/w.txt", "<window w=\"1366\" h=\"768\" id=\"7\"/>");
    ASSERT_TRUE(manager.SetMainDialog("dialogs\\w.txt", &sink, nullptr));
    CWidgetMainWnd* w = manager.MainWindow();
    // The constructor adds its own widget first, so the list holds that one and then the maker.
    // Clearing must be finished with the first before it deletes the second.
    w->AddWidget(new Maker(w));
    ASSERT_EQ(w->WidgetCount(), 2u);
    // Retires the window without putting another in its place, so the next call deletes the window
    // and both widgets.
    manager.RetireMainWindow();
    manager.DeleteRetiredWindows(); // under the sanitizers: no use after free
    EXPECT_EQ(renderList.Count(), 0u);
}

} // namespace
