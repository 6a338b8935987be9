/*
 * Checks typing a player name and managing the list of players. Name tests pass keys straight to
 * CEnterName::OnKeyDown and read its buffers, or let it fade and collect NAME_ENTERED. List tests
 * fill g_profiles, open CChangeName and click its buttons by element id, which may open a
 * confirmation, a notice or the name dialog on top. Closing takes frames to fade, and the owner
 * deletes the dialog from within its report, so results must be copied there.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialogs/names.h"
#include "gui/pictures_set.h"
#include "platform/keys.h"
#include "services/persistence/profiles.h"
#include "services/resources/font.h"
#include "support/content_world.h"

namespace {

class NamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ContentTreeBaked())
            GTEST_SKIP() << "the build baked no content";
        world = std::make_unique<ContentWorld>();
    }

    std::unique_ptr<ContentWorld> world;
    RecordingReceiver owner;
};

// ---------------------------------------------------------------------------
// Typing a name

struct Key {
    // A key press as the dialog receives it: the virtual key and the character it produced. Zero
    // in either means there is none, which makes the dialog work from the other.
    int key;
    int chr;
    bool shift = false;
};

struct TypingCase {
    const char* what;
    std::vector<Key> keys;
    const char* name;
};

// Both cases of a letter share one key: 'c' and 'C' give VK_A + 2 and differ only in the
// character. Digits and signs get key 0, so they are recognised by their character alone.
Key Char(char c)
{
    int vk = c >= 'a' && c <= 'z' ? VK_A + (c - 'a') : c >= 'A' && c <= 'Z' ? VK_A + (c - 'A') : c == ' ' ? VK_SPACE : 0;
    return Key { vk, c };
}

std::vector<Key> Text(const char* text)
{
    std::vector<Key> keys;
    for (const char* p = text; *p; ++p)
        keys.push_back(Char(*p));
    return keys;
}

// Takes the left side by value, so it can append to its own copy and leave the caller's keys
// alone.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Key> Backspaces(int n)
{
    return std::vector<Key>(size_t(n), Key { VK_BACK, 8 });
}

TEST_F(NamesTest, KeySequences)
{
    // The offer "Player1" has 7 characters. A letter or digit typed first replaces it, while a
    // space or backspace first edits it and makes it ordinary text: one backspace and "x" give
    // "Playerx". Seven backspaces empty it, and then a leading space is refused. A refused byte
    // leaves the offer standing.
    const TypingCase cases[] = {
        { "nothing typed keeps the offer", {}, "Player1" },
        { "the first letter replaces the offer", Text("Zoe"), "Zoe" },
        { "a space first is appended", Text(" 2"), "Player1 2" },
        { "a digit first replaces the offer", Text("7up"), "7up" },
        { "the thirteenth character is refused", Text("abcdefghijklmn"), "abcdefghijkl" },
        { "a backspace ends the offer", Backspaces(1) + Text("x"), "Playerx" },
        { "no leading space", Backspaces(7) + Text(" a"), "a" },
        { "Delete removes the last character too", { Key { VK_DELETE, 0 } }, "Player" },
        { "the signs are taken", Text("a@-!$&*+."), "a@-!$&*+." },
        { "other signs are not", Text("a#%/?b"), "ab" },
        { "Shift+A without a character gives A", { Key { VK_A, 0, true }, Key { VK_A + 1, 0 } }, "Ab" },
        { "minus and period keys without a character", { Key { 'q', 'q' }, Key { VK_OEM_MINUS, 0 }, Key { VK_OEM_PERIOD, 0 } }, "q-." },
        { "a byte above 127 is refused", { Key { 0, 0xE9 }, Key { 0, 0xC4 } }, "Player1" },
        { "a byte above 127 after the offer is gone", Text("a") + std::vector<Key> { Key { 0, 0xE9 } }, "a" },
    };
    for (const TypingCase& c : cases) {
        // A fresh dialog for each case, so the offer is in place again. Keys go in directly,
        // without waiting for the fade-in.
        CEnterName dialog;
        dialog.Show(&owner, true);
        bool shiftHeld = false;
        for (const Key& k : c.keys) {
            // A message is sent only when the state changes, and one frame must run to deliver it
            // before the key is handled.
            if (k.shift != shiftHeld) {
                // The engine learns of Shift from the window's own messages.
                bool down = k.shift;
                world->h.At(1, [this, down] {
                    if (down)
                        world->h.Windows().KeyDown(VK_SHIFT, false, 0);
                    else
                        world->h.Windows().KeyUp(VK_SHIFT);
                });
                world->h.RunFrames(1);
                shiftHeld = k.shift;
            }
            dialog.OnKeyDown(k.key, k.chr);
        }
        // A case that ends with Shift down would otherwise pass it on to the next case.
        if (shiftHeld) {
            world->h.At(1, [this] { world->h.Windows().KeyUp(VK_SHIFT); });
            world->h.RunFrames(1);
        }
        EXPECT_STREQ(dialog.name, c.name) << c.what;
        EXPECT_FALSE(dialog.confirmed) << c.what;
    }
}

TEST_F(NamesTest, EnterConfirmsAndTheReportComesAfterTheFade)
{
    auto dialog = std::make_unique<CEnterName>();
    // The checks sit inside the callback because the dialog no longer exists once it returns.
    owner.onMessage = [&](int code, CPicturesSet*) {
        if (code == NAME_ENTERED) {
            EXPECT_TRUE(dialog->confirmed);
            EXPECT_STREQ(dialog->name, "Ida");
            dialog.reset();
        }
    };
    dialog->Show(&owner, true);
    ASSERT_TRUE(world->RunUntilShown(dialog->layout.get()));
    for (char c : std::string("Ida"))
        dialog->OnKeyDown(Char(c).key, c);
    dialog->OnKeyDown(VK_RETURN, 13);
    // Return has confirmed the name, but the owner hears nothing until the fade is over.
    EXPECT_TRUE(owner.codes.empty());
    world->h.RunFrames(40);
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(owner.codes, (std::vector<int> { NAME_ENTERED }));
}

TEST_F(NamesTest, TheNameStaysCentredAndTheCursorBlinks)
{
    CEnterName dialog;
    dialog.Show(&owner, false);
    EXPECT_STREQ(dialog.display, "Player1 ");
    // The clock stands at 0.6 s and the cursor shows; 0.5 s more makes 1.1 s, which is over 1 s,
    // so it restarts with the cursor hidden.
    dialog.Update(0.6);
    EXPECT_STREQ(dialog.display, "Player1_");
    dialog.Update(0.5);
    EXPECT_STREQ(dialog.display, "Player1 ") << "over 1 s the clock starts again";
    const CPictureElement* e = dialog.layout->FindElement(10);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->Font(), nullptr);
    // Measured without the cursor character, so the name does not shift as the cursor blinks. A
    // width of 100 would put the left edge at 513 - 50 = 463.
    double w = e->Font()->GetTextWidth("Player1", 1.0);
    EXPECT_DOUBLE_EQ(e->x, 513 - w / 2);
    EXPECT_DOUBLE_EQ(e->y, 280);
}

TEST_F(NamesTest, ANameRubbedOutToNothingBecomesTheOffer)
{
    auto dialog = std::make_unique<CEnterName>();
    std::string reported;
    owner.onMessage = [&](int code, CPicturesSet*) {
        if (code == NAME_ENTERED) {
            // Copied into a string of the test's own, as the dialog's buffer goes with the dialog.
            reported = dialog->name;
            dialog.reset();
        }
    };
    dialog->Show(&owner, true);
    // Three more than the offer's seven characters, so backspace on an empty name is covered too.
    for (int i = 0; i < 10; ++i)
        dialog->OnKeyDown(VK_BACK, 8);
    dialog->OnKeyDown(VK_RETURN, 13);
    world->h.RunFrames(40);
    EXPECT_EQ(reported, "Player1");
}

// Names with the XML's own characters come back from the file unchanged.
TEST_F(NamesTest, SignsSurviveTheProfilesFile)
{
    ASSERT_GE(g_profiles->AddProfile("A&B <@> \"C\"", 0), 0);
    ASSERT_GE(g_profiles->AddProfile("x@y&z", 0), 0);
    g_profiles->SetActiveProfile(1);
    g_profiles->Save();
    // A second object that has only the file to go by; reading g_profiles back would prove nothing
    // about the escaping.
    CProfiles again;
    again.Load();
    ASSERT_EQ(again.GetProfileCount(), 2);
    EXPECT_EQ(again.GetProfile(0)->name, "A&B <@> \"C\"");
    EXPECT_EQ(again.GetProfile(1)->name, "x@y&z");
    EXPECT_STREQ(again.GetActiveName(), "x@y&z");
}

// ---------------------------------------------------------------------------
// The player list

class ChangeNameTest : public NamesTest {
protected:
    void SetUp() override
    {
        NamesTest::SetUp();
        // GTEST_SKIP returns from the base SetUp only, so the derived one has to stop by itself.
        if (IsSkipped())
            return;
        owner.onMessage = [this](int code, CPicturesSet*) {
            if (code == NAMES_CHANGED) {
                // Saved before the list is deleted, so tests can still ask for it afterwards.
                changed = list->changed;
                list.reset();
            }
        };
    }
    // Players and the active index must be set before Show, which builds the rows and picks the
    // first visible one from them.
    void Open(std::vector<const char*> names, int active)
    {
        for (const char* n : names)
            g_profiles->AddProfile(n, 0);
        g_profiles->SetActiveProfile(active);
        list = std::make_unique<CChangeName>();
        list->Show(&owner);
        ASSERT_TRUE(world->RunUntilShown(list->layout.get()));
    }
    // Counts visible rows, not profiles: after scrolling, row i shows profile firstRow + i.
    std::string Row(int i) const { return list->layout->GetText(10 + i); }
    // Elements from 20 up are the click areas over the rows; the chosen row's area is switched
    // off.
    bool RowActive(int i) const { return list->layout->FindElement(20 + i)->active; }
    // Goes through the confirmation: 30 frames bring it up, and 40 after its button let it close
    // and the deletion take effect.
    void Delete()
    {
        ASSERT_TRUE(world->Click(list->layout.get(), 4, 30));
        ASSERT_NE(list->confirm, nullptr);
        ASSERT_TRUE(world->Click(list->confirm.get(), 1, 40));
    }

    std::unique_ptr<CChangeName> list;
    bool changed = false;
};

TEST_F(ChangeNameTest, RowsShowThePlayersAndTheChosenOneCannotBeClicked)
{
    Open({ "Ann", "Bob", "A very long1" }, 1);
    EXPECT_EQ(Row(0), "Ann");
    EXPECT_EQ(Row(1), "Bob");
    EXPECT_EQ(Row(2), "A very long1");
    EXPECT_EQ(Row(3), " ");
    // The twelve-character name is drawn smaller to fit its row, while short names keep full size.
    EXPECT_DOUBLE_EQ(list->layout->FindElement(12)->scale, 0.85);
    EXPECT_DOUBLE_EQ(list->layout->FindElement(10)->scale, 1.0);
    EXPECT_TRUE(RowActive(0));
    EXPECT_FALSE(RowActive(1));
    // Three players fit into the five rows, so neither scroll button has anything to do.
    EXPECT_FALSE(list->layout->FindElement(5)->active);
    EXPECT_FALSE(list->layout->FindElement(6)->active);
    ASSERT_TRUE(world->Click(list->layout.get(), 20));
    EXPECT_EQ(list->selected, 0);
    EXPECT_FALSE(RowActive(0));
    ASSERT_TRUE(world->Click(list->layout.get(), 1, 30)); // OK
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(g_profiles->GetActiveIndex(), 0);
    EXPECT_TRUE(changed);
}

TEST_F(ChangeNameTest, TheListScrollsOverFivePlayers)
{
    Open({ "P1", "P2", "P3", "P4", "P5", "P6", "P7" }, 6);
    // Seven players in five rows leave 7 - 5 = 2 above the view, so row 4 shows index 2 + 4 = 6,
    // the active one.
    EXPECT_EQ(list->firstRow, 2) << "the chosen player is in view";
    EXPECT_EQ(Row(4), "P7");
    EXPECT_TRUE(list->layout->FindElement(5)->active);
    EXPECT_FALSE(list->layout->FindElement(6)->active);
    ASSERT_TRUE(world->Click(list->layout.get(), 5));
    ASSERT_TRUE(world->Click(list->layout.get(), 5));
    EXPECT_EQ(list->firstRow, 0);
    EXPECT_EQ(Row(0), "P1");
    EXPECT_FALSE(list->layout->FindElement(5)->active);
    ASSERT_TRUE(world->Click(list->layout.get(), 2, 30)); // cancel
    EXPECT_FALSE(changed);
    EXPECT_EQ(g_profiles->GetActiveIndex(), 6);
}

TEST_F(ChangeNameTest, DeletingTheActivePlayerMakesTheOneBeforeItActive)
{
    Open({ "Ann", "Bob", "Cy" }, 2);
    Delete();
    EXPECT_EQ(g_profiles->GetProfileCount(), 2);
    EXPECT_STREQ(g_profiles->GetActiveName(), "Bob");
    EXPECT_EQ(list->selected, 1);
    EXPECT_TRUE(list->deleted);
    EXPECT_EQ(Row(2), " ");
    // Cancel does not bring the deleted player back, so the owner must still learn that the list
    // differs.
    ASSERT_TRUE(world->Click(list->layout.get(), 2, 30));
    EXPECT_TRUE(changed) << "a deletion counts as a change";
}

TEST_F(ChangeNameTest, DeletingTheFirstWhileActiveMakesTheNextActive)
{
    Open({ "Ann", "Bob" }, 0);
    Delete();
    EXPECT_STREQ(g_profiles->GetActiveName(), "Bob");
    // Nobody stands before index 0, so the index stays and the next player moves into it.
    EXPECT_EQ(g_profiles->GetActiveIndex(), 0);
}

TEST_F(ChangeNameTest, TheLastPlayerCannotBeDeleted)
{
    Open({ "Solo" }, 0);
    ASSERT_TRUE(world->Click(list->layout.get(), 4, 30));
    // With one player left, a notice takes the place of the confirmation.
    EXPECT_EQ(list->confirm, nullptr);
    ASSERT_NE(list->notice, nullptr);
    EXPECT_EQ(g_profiles->GetProfileCount(), 1);
    ASSERT_TRUE(world->Click(list->notice.get(), 2, 30));
    EXPECT_EQ(list->notice, nullptr);
}

TEST_F(ChangeNameTest, ANewPlayerIsAddedAndChosen)
{
    Open({ "Ann" }, 0);
    ASSERT_TRUE(world->Click(list->layout.get(), 3, 30));
    ASSERT_NE(list->newName, nullptr);
    // The list receives the keys and passes them to the name dialog open above it.
    list->OnKeyDown(VK_A + ('z' - 'a'), 'z');
    list->OnKeyDown(VK_RETURN, 13);
    world->h.RunFrames(40);
    EXPECT_EQ(list->newName, nullptr);
    ASSERT_EQ(g_profiles->GetProfileCount(), 2);
    EXPECT_EQ(g_profiles->GetProfile(1)->name, "z");
    EXPECT_EQ(list->selected, 1);
    EXPECT_EQ(Row(1), "z");
    EXPECT_STREQ(g_profiles->GetActiveName(), "Ann") << "chosen only by OK";
}

TEST_F(ChangeNameTest, ATakenNameShowsTheNoticeAndAddsNothing)
{
    Open({ "Ann", "Bob" }, 0);
    ASSERT_TRUE(world->Click(list->layout.get(), 3, 30));
    // The typed letters replace the offer, so the name is exactly "Bob", which is already in the
    // list.
    for (char c : std::string("Bob"))
        list->OnKeyDown(Char(c).key, c);
    list->OnKeyDown(VK_RETURN, 13);
    world->h.RunFrames(40);
    EXPECT_EQ(list->newName, nullptr);
    ASSERT_NE(list->notice, nullptr);
    EXPECT_EQ(g_profiles->GetProfileCount(), 2);
}

TEST_F(ChangeNameTest, ACancelledNewPlayerAddsNothing)
{
    Open({ "Ann" }, 0);
    ASSERT_TRUE(world->Click(list->layout.get(), 3, 30));
    // Cancels in the name dialog's own layout; the list below stays open.
    ASSERT_TRUE(world->Click(list->newName->layout.get(), 2, 40));
    EXPECT_EQ(list->newName, nullptr);
    EXPECT_EQ(g_profiles->GetProfileCount(), 1);
}

} // namespace
