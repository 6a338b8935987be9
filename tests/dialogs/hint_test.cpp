/*
 * Checks when a hint may be closed and what it reports. Show creates the hint, ClickAfter runs the
 * world to a given frame and clicks, and the owner deletes the hint on either closing code. After
 * that the hint pointer is null and only the owner's record can be examined.
 */
#include <gtest/gtest.h>

#include "dialogs/hint.h"
#include "gui/pictures_set.h"
#include "services/media/sound_manager.h"
#include "support/content_world.h"

namespace {

class HintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ContentTreeBaked())
            GTEST_SKIP() << "the build baked no content";
        // At 100 ms a frame, frame counts read as tenths of a second.
        world = std::make_unique<ContentWorld>(100); // 0.1 s a frame
        owner.onMessage = [this](int code, CPicturesSet*) {
            if (code == HINT_CLOSED || code == HINT_CLOSED_WAITING)
                hint.reset();
        };
    }
    void Show(int mode)
    {
        hint = std::make_unique<CHint>();
        appear = world->BufferNumberOf(g_soundManager->GetSample("hint_appears.ogg"));
        hint->Show(&owner, "Hints\\for_bigger_challenge.xml", mode);
    }
    // A click in the middle of the screen before the next frame, after the
    // hint has been up for the given number of frames.
    void ClickAfter(int frames)
    {
        // The argument is a total since the world began, not an addition: ClickAfter(9) uses 9 + 1
        // frames, so ClickAfter(11) runs one more before its click.
        world->h.RunFrames(frames - world->h.FramesRun() + start);
        world->h.At(1, [this] { world->h.Windows().Click(683, 300); });
        world->h.RunFrames(1);
    }

    std::unique_ptr<ContentWorld> world;
    RecordingReceiver owner;
    std::unique_ptr<CHint> hint;
    int appear = 0;
    int start = 0;
};

TEST_F(HintTest, AClickWithinTheFirstSecondIsIgnoredAndOneAfterItCloses)
{
    Show(0);
    EXPECT_EQ(world->PlaysOf(appear), 1);
    ASSERT_NE(hint->layout->FindElement(MSG_DONE), nullptr) << "the touch area over the screen";
    ClickAfter(9); // 0.9 s shown
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->layout->Alpha(), 1.0);
    ClickAfter(11); // 1.1 s
    // The click has only started the fade; the report follows when it ends.
    EXPECT_LT(hint->layout->Alpha(), 1.0);
    world->h.RunFrames(10);
    EXPECT_EQ(hint, nullptr);
    EXPECT_EQ(owner.codes, (std::vector<int> { HINT_CLOSED }));
}

TEST_F(HintTest, ModeOneHasNoTouchAreaNoSoundAndReportsWaiting)
{
    Show(1);
    EXPECT_EQ(hint->layout->FindElement(MSG_DONE), nullptr);
    EXPECT_EQ(world->PlaysOf(appear), 0);
    world->h.RunFrames(20);
    ClickAfter(25);
    EXPECT_EQ(hint->layout->Alpha(), 1.0) << "a click does not close it";
    // With no touch area, the hint goes only when its user calls Hide, and it then reports the
    // other code.
    hint->Hide();
    world->h.RunFrames(10);
    EXPECT_EQ(hint, nullptr);
    EXPECT_EQ(owner.codes, (std::vector<int> { HINT_CLOSED_WAITING }));
    EXPECT_EQ(owner.senders, (std::vector<CPicturesSet*> { nullptr }));
}

TEST_F(HintTest, AMissingLayoutStillClosesOnAClick)
{
    hint = std::make_unique<CHint>();
    hint->Show(&owner, "Hints\\no_such_hint.xml", 0);
    // Waits 1.5 s, because the first second ignores clicks here too.
    ClickAfter(15);
    world->h.RunFrames(10);
    EXPECT_EQ(hint, nullptr);
    EXPECT_EQ(owner.codes, (std::vector<int> { HINT_CLOSED }));
}

} // namespace
