/*
 * Checks the text of web links and the help pages that offer them. Link text goes through
 * Links_Read or Links_Parse into global slots, and the tests compare the slots, their count and
 * the addresses Links_Open hands to the desktop. The dialog tests run real content in a
 * ContentWorld: Open shows a page, Press clicks a button and runs frames, and the owner deletes
 * the dialog when HELP_CLOSED arrives. The slots outlive a single test, so dialog tests that fill
 * them parse an empty text before they end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dialogs/help.h"
#include "dialogs/links.h"
#include "gui/pictures_set.h"
#include "platform/headless/headless.h"
#include "support/content_world.h"

namespace {

// ---------------------------------------------------------------------------
// The links file

struct LinksCase {
    // Serves twice: as the text of a failed check and, through TestCaseName, as the name of the
    // generated test.
    const char* what;
    std::string file; // "-": no file
    std::vector<std::string> slots; // the first slots expected, the rest empty
    // A dropped line still counts: the over-long case expects 3 although its middle slot stays
    // empty.
    int count;        // lines that were not "NULL"
};

// GoogleTest finds this by argument lookup and prints the case by its description instead of its
// raw bytes.
void PrintTo(const LinksCase& c, std::ostream* os)
{
    *os << c.what;
}

class LinksTest : public ::testing::TestWithParam<LinksCase> {};

TEST_P(LinksTest, ReadsTheSlots)
{
    const LinksCase& c = GetParam();
    // The environment supplies the program folder, so it must exist before the file is written and
    // read.
    HeadlessEnv env;
    if (c.file != "-")
        env.programDir.Write("links.txt", c.file);
    // Stale text in a slot that short files do not reach: with three lines, slot 5 passes only if
    // Links_Read clears what it does not fill.
    std::strcpy(g_links[5], "left over");
    Links_Read();
    // Runs over the whole array, so text that spilled into a later slot fails as well.
    for (int i = 0; i < LINK_SLOTS; ++i) {
        std::string want = i < int(c.slots.size()) ? c.slots[size_t(i)] : "";
        EXPECT_EQ(std::string(g_links[i]), want) << c.what << ", slot " << i;
    }
    EXPECT_EQ(g_linkCount, c.count) << c.what;
}

// Numbers start at 1 while slots start at 0, so slot i should hold the address ending in i + 1.
// The last line gets its line end too.
std::string Lines(int n, const char* eol)
{
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += "https://q.example/" + std::to_string(i) + eol;
    return s;
}

// The counterpart of Lines without line ends: what the slots should hold once "\n" or "\r\n" has
// been stripped.
std::vector<std::string> Slots(int n)
{
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i)
        v.push_back("https://q.example/" + std::to_string(i));
    return v;
}

// The length cases sit on both sides of the limit: 511 characters are kept, while 8 + 600 = 608
// leave their slot empty and the next line still lands in slot 2. With 25 lines, reading ends at
// 20 and the count does too.
INSTANTIATE_TEST_SUITE_P(Table, LinksTest, ::testing::Values(
    LinksCase { "no file", "-", {}, 0 },
    LinksCase { "LF lines", Lines(3, "\n"), Slots(3), 3 },
    LinksCase { "CRLF lines lose both", Lines(3, "\r\n"), Slots(3), 3 },
    LinksCase { "no line break at the end", "https://a.example/x\nhttps://b.example/y", { "https://a.example/x", "https://b.example/y" }, 2 },
    LinksCase { "NULL keeps its slot empty", "https://a.example/\nhttps://b.example/\nNULL\nhttps://d.example/\n",
                { "https://a.example/", "https://b.example/", "", "https://d.example/" }, 3 },
    LinksCase { "an over-long line is dropped, not spread", "https://a.example/\nhttps://" + std::string(600, 'x') + "\nhttps://c.example/\n",
                { "https://a.example/", "", "https://c.example/" }, 3 },
    LinksCase { "511 characters still fit", std::string(511, 'y') + "\n", { std::string(511, 'y') }, 1 },
    LinksCase { "lines beyond the twentieth are ignored", Lines(25, "\n"), Slots(20), 20 }),
    [](const auto& info) { return TestCaseName(info.param.what); });

// The scheme may be in either case but needs something after it. Spaces, control characters and
// bytes above 127 are refused anywhere in the address, so an extra argument cannot ride along
// behind a valid start.
TEST(Links, OnlyPlainWebAddressesAreOpenable)
{
    struct Case {
        const char* link;
        bool openable;
    } cases[] = {
        { "https://quillmoor.example/games", true },
        { "http://quillmoor.example/", true },
        { "HTTPS://Quillmoor.example/", true },
        { "https://", false },
        { "ftp://quillmoor.example/", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "/usr/bin/xterm", false },
        { "--help", false },
        { "https://a.example/ --new-window", false },
        { "https://a.example/\tx", false },
        { "https://a.example/\x7f", false },
        { "https://a.example/\xe9", false },
        { "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Links_IsOpenable(c.link), c.openable) << c.link;
    EXPECT_FALSE(Links_IsOpenable(nullptr));
}

TEST(Links, TheDesktopReceivesOnlyOpenableLinks)
{
    HeadlessEnv env;
    env.programDir.Write("links.txt", "https://a.example/one\nNULL\nfile:///etc/passwd\n");
    Links_Read();
    EXPECT_TRUE(Links_Open(0));
    EXPECT_FALSE(Links_Open(1)) << "empty slot";
    EXPECT_FALSE(Links_Open(2)) << "not a web address";
    // Slot 3 has no line in the file; the next two indexes lie just outside the array at either
    // end.
    EXPECT_FALSE(Links_Open(3));
    EXPECT_FALSE(Links_Open(-1));
    EXPECT_FALSE(Links_Open(LINK_SLOTS));
    // Comparing the full record shows that the refused calls passed nothing on, beyond returning
    // false.
    EXPECT_EQ(env.Dialogs().opened, (std::vector<std::string> { "https://a.example/one" }));
}

// ---------------------------------------------------------------------------
// The dialog

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ContentTreeBaked())
            GTEST_SKIP() << "the build baked no content";
        world = std::make_unique<ContentWorld>();
        // The dialog is destroyed inside its own report, so a test must expect help to be null
        // once the closing fade is over.
        owner.onMessage = [this](int code, CPicturesSet*) {
            if (code == HELP_CLOSED)
                help.reset();
        };
    }
    // Waits for the page to be fully shown, because buttons do not react while a page fades.
    void Open(int page, bool onTop = false)
    {
        help = std::make_unique<CHelp>();
        help->Show(&owner, page, onTop);
        ASSERT_TRUE(world->RunUntilShown(help->pageLayout.get()));
    }
    // Presses a frame button (or the links page's own) and lets the turn run.
    void Press(int id, int frames = 40)
    {
        // From the links page on, the page's own layout covers the frame and carries the buttons
        // under the same ids, so the click has to go there.
        CPicturesSet* target = help->page >= HELP_LINKS_PAGE ? help->pageLayout.get() : help->iface.get();
        ASSERT_TRUE(world->Click(target, id, frames));
    }

    // Members are destroyed in reverse order, so a dialog still open goes before its owner and the
    // world it runs in.
    std::unique_ptr<ContentWorld> world;
    RecordingReceiver owner;
    std::unique_ptr<CHelp> help;
};

TEST_F(HelpTest, PagesTurnWithinTheirBounds)
{
    Open(1);
    EXPECT_EQ(help->iface->GetAlpha(1), 0.0) << "no previous page on page 1";
    Press(1);
    EXPECT_EQ(help->page, 1);
    Press(2);
    EXPECT_EQ(help->page, 2);
    EXPECT_EQ(help->iface->GetAlpha(1), 1.0);
    Press(1);
    EXPECT_EQ(help->page, 1);
    // Ten presses lead from page 1 to page 11, the links page.
    for (int i = 1; i < HELP_LINKS_PAGE; ++i)
        Press(2);
    EXPECT_EQ(help->page, HELP_LINKS_PAGE);
    EXPECT_EQ(help->iface->GetAlpha(2), 0.0) << "no next page on the last";
    // Press would aim at the links page here, so the frame's hidden button is clicked directly.
    ASSERT_TRUE(world->Click(help->iface.get(), 2, 40)); // where next was
    EXPECT_EQ(help->page, HELP_LINKS_PAGE);
    // The links page lies above the frame and brings its own buttons.
    EXPECT_TRUE(help->pageLayout->IsTopmost());
    Press(1);
    EXPECT_EQ(help->page, 10);
    EXPECT_TRUE(help->iface->IsTopmost());
}

TEST_F(HelpTest, ButtonsWaitWhileThePageFades)
{
    Open(3);
    // The page number changes at once, while the picture needs more than these three frames; the
    // next three presses fall into that gap.
    Press(2, 3); // the old page is still fading out
    EXPECT_EQ(help->page, 4);
    Press(2, 1);
    Press(1, 1);
    Press(3, 1);
    EXPECT_EQ(help->page, 4);
    EXPECT_FALSE(help->closing);
    world->h.RunFrames(60);
    EXPECT_EQ(help->pageLayout->Alpha(), 1.0);
}

TEST_F(HelpTest, CloseReportsOnceTheFrameHasFaded)
{
    Open(11, true);
    // Opened on top, the three layers take consecutive depths: background, frame, then page.
    EXPECT_EQ(help->back->z, 130);
    EXPECT_EQ(help->iface->z, 131);
    EXPECT_EQ(help->pageLayout->z, 132);
    // Ten frames are too few for the fade, so the dialog must still exist and have reported
    // nothing; the 30 after them complete it.
    Press(3, 10);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->closing);
    EXPECT_TRUE(owner.codes.empty());
    world->h.RunFrames(30);
    EXPECT_EQ(help, nullptr);
    EXPECT_EQ(owner.codes, (std::vector<int> { HELP_CLOSED }));
    EXPECT_EQ(owner.senders, (std::vector<CPicturesSet*> { nullptr }));
}

TEST_F(HelpTest, LinksOpenTheirSlotsAndLightUpUnderThePointer)
{
    const char* file = "https://a.example/\nNULL\nhttps://c.example/\n";
    Links_Parse(file, std::strlen(file));
    Open(11);
    // Button 101 belongs to slot 0 and its light is 201, so slot n has button 101 + n and light
    // 201 + n.
    ASSERT_TRUE(world->Click(help->pageLayout.get(), 101));
    ASSERT_TRUE(world->Click(help->pageLayout.get(), 102)); // the NULL slot: nothing
    ASSERT_TRUE(world->Click(help->pageLayout.get(), 103));
    EXPECT_EQ(world->h.env.Dialogs().opened, (std::vector<std::string> { "https://a.example/", "https://c.example/" }));

    int x, y;
    ASSERT_TRUE(ContentWorld::ElementCentre(help->pageLayout.get(), 103, &x, &y));
    help->OnMouseMove(x, y);
    // Lights fade rather than switch; 15 frames are enough to reach full strength, or to go out
    // again below.
    world->h.RunFrames(15);
    EXPECT_EQ(help->pageLayout->GetAlpha(203), 1.0);
    EXPECT_EQ(help->pageLayout->GetAlpha(201), 0.0);
    EXPECT_EQ(help->pageLayout->GetAlpha(202), 0.0) << "an empty slot never lights";
    help->OnMouseMove(5, 5);
    world->h.RunFrames(15);
    EXPECT_EQ(help->pageLayout->GetAlpha(203), 0.0);
    Links_Parse(nullptr, 0);
}

// A touch area with a light's id is no picture: it is not measured as one.
TEST_F(HelpTest, HoverSkipsElementsThatAreNoPictures)
{
    // Slot 0 has to be filled, since the light of an empty slot stays off whatever the pointer
    // does. The length 19 includes the line break.
    Links_Parse("https://a.example/\n", 19);
    ASSERT_STREQ(g_links[0], "https://a.example/");
    Open(11);
    help->pageLayout->RemoveElement(201);
    // The area covers the pointer position used below, so a hover test that took it for a picture
    // would have something to hit.
    help->pageLayout->AddTouchArea(201, 0, 0, 2000, 2000);
    help->OnMouseMove(400, 330);
    world->h.RunFrames(15);
    EXPECT_EQ(help->pageLayout->GetAlpha(201), 1.0) << "left as it was";
    Links_Parse(nullptr, 0);
}

} // namespace
