/*
 * Opens each of five dialogs over the baked content, checks that its picture and text are drawn,
 * closes it and checks the code it reports. One test body serves them all: a DrawnCase names the
 * dialog and what to expect, and the body picks the class by that name. The owner destroys the
 * dialog when its closing message arrives, so the layout pointer must not be used after that.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "dialogs/help.h"
#include "dialogs/hint.h"
#include "dialogs/names.h"
#include "dialogs/options.h"
#include "gui/pictures_set.h"
#include "services/resources/resource_cache.h"
#include "services/resources/texture.h"
#include "support/content_world.h"

namespace {

// One dialog of the content: how to open it, the picture and the text its
// layout draws, the layout and button that close it, and its report.
struct DrawnCase {
    const char* what;
    const char* picture;
    const char* text;
    int closeButton; // 0: a click anywhere
    int code;
};

// gtest finds this by argument type and prints the name where it would otherwise dump the struct's
// bytes.
void PrintTo(const DrawnCase& c, std::ostream* os)
{
    *os << c.what;
}

class DrawnTest : public ::testing::TestWithParam<DrawnCase> {};

TEST_P(DrawnTest, OpensDrawsItsLayoutAndClosesWithItsCode)
{
    if (!ContentTreeBaked())
        GTEST_SKIP() << "the build baked no content";
    const DrawnCase& c = GetParam();
    ContentWorld world;
    RecordingReceiver owner;
    std::unique_ptr<CMessage> dialog;
    CPicturesSet* layout = nullptr;
    std::string what = c.what;
    // Each branch keeps the concrete pointer, as the layout is not reached through CMessage; the
    // dialog is owned before it opens. An unknown name leaves layout null and stops at the
    // assertion.
    if (what == "options") {
        auto* d = new COptions();
        dialog.reset(d);
        d->Open(&owner);
        layout = d->layout.get();
    } else if (what == "help") {
        auto* d = new CHelp();
        dialog.reset(d);
        d->Show(&owner, 2, false);
        layout = d->iface.get();
    } else if (what == "hint") {
        auto* d = new CHint();
        dialog.reset(d);
        d->Show(&owner, "Hints\\for_bigger_challenge.xml", 0);
        layout = d->layout.get();
    } else if (what == "first name") {
        auto* d = new CEnterName();
        dialog.reset(d);
        d->Show(&owner, true);
        layout = d->layout.get();
    } else if (what == "player list") {
        auto* d = new CChangeName();
        dialog.reset(d);
        d->Show(&owner);
        layout = d->layout.get();
    }
    ASSERT_NE(layout, nullptr);
    // A null sender marks the dialog's own report; messages that come with a picture set leave it
    // alone. The dialog is destroyed from inside its own call here.
    owner.onMessage = [&](int, CPicturesSet* sender) {
        if (!sender)
            dialog.reset();
    };
    ASSERT_TRUE(world.RunUntilShown(layout));
    world.h.RunFrames(60); // past the first second, for the hint

    CTexture* picture = world.h.cache->GetTexture(c.picture, false);
    ASSERT_NE(picture, nullptr) << c.picture;
    EXPECT_FALSE(world.h.QuadsWithTexture(picture->texture).empty()) << c.picture;
    // Gives back the reference taken by GetTexture above.
    world.h.cache->ReleaseTexture(picture);
    EXPECT_NE(world.h.FindText(c.text), nullptr) << c.text;

    if (c.closeButton) {
        ASSERT_TRUE(world.Click(layout, c.closeButton, 60));
    } else {
        world.h.At(1, [&] { world.h.Windows().Click(20, 20); });
        world.h.RunFrames(60);
    }
    // Null only if the owner got the closing message, since nothing else resets it.
    EXPECT_EQ(dialog, nullptr);
    ASSERT_EQ(owner.codes.size(), 1u);
    EXPECT_EQ(owner.codes[0], c.code);
    EXPECT_EQ(owner.senders[0], nullptr);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DrawnTest, ::testing::Values(
    DrawnCase { "options", "graph\\dialogs\\panel_large.png", "Options", 7, MSG_DONE },
    DrawnCase { "help", "graph\\helps\\help_back.png", "Matching gems", 3, HELP_CLOSED },
    DrawnCase { "hint", "graph\\dialogs\\hint_panel.png", "A greater challenge", 0, HINT_CLOSED },
    DrawnCase { "first name", "graph\\dialogs\\name_field.png", "Player1", 1, NAME_ENTERED },
    DrawnCase { "player list", "graph\\dialogs\\row.png", "Players", 2, NAMES_CHANGED }),
    [](const auto& info) { return TestCaseName(info.param.what); });

} // namespace
