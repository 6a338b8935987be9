#include <string>
#include <vector>

#include "dialogs/hint.h"
#include "minigames/hog_ftd/ftd.h"
#include "minigames/hog_ftd_fixture.h"

namespace {

class FtdTest : public PictureGameWorld {
protected:
    // Puts the same point into x, y and xh, yh. With coin set, the element also gets an open
    // picture and coin="1", which takes it out of the differences to find.
    static std::string Difference(int xh, int yh, bool coin = false)
    {
        return std::string("<picture hidden=\"") + (coin ? "coin.png\" open=\"coin_open.png\" coin=\"1\"" : "patch.png\"")
            + " x=\"" + std::to_string(xh) + "\" y=\"" + std::to_string(yh) + "\" xh=\"" + std::to_string(xh)
            + "\" yh=\"" + std::to_string(yh) + "\"/>";
    }
    // The patch is 40 by 30, so Difference(100, 100) covers x 100 to 140 and y 100 to 130, and the
    // tests press its centre (120, 115).
    void Level(int level, const std::string& pictures)
    {
        std::string folder = "ftd\\" + std::to_string(level) + "\\";
        // One half of the screen: 683 is also the x where the fixture's ftd.xml places the second
        // back picture, element 101.
        Picture(folder + "back.jpg", 683, 690);
        Picture(folder + "patch.png", 40, 30);
        Picture(folder + "coin.png", 32, 32);
        Picture(folder + "coin_open.png", 32, 32);
        File("ftd\\layouts.xml", "<layout level=\"" + std::to_string(level) + "\" back=\"back.jpg\">" + pictures
                                     + "</layout>");
    }
};

TEST_F(FtdTest, ADifferenceIsFoundOnceFromEitherHalf)
{
    Level(2, Difference(100, 100) + Difference(400, 500));
    for (bool rightFirst : {false, true}) {
        SCOPED_TRACE(rightFirst ? "right half first" : "left half first");
        CFtd& game = StartFtd(2);
        Run(1.5);
        double left = 120, right = 120 + CFtd::kHalfWidth;
        game.OnMouseDown(rightFirst ? right : left, 115);
        ASSERT_EQ(game.itemState[0], CFtd::ITEM_FOUND);
        EXPECT_EQ(game.differences[0].foundRight, rightFirst);
        // The same spot in the other half. It must neither count again nor change which half was
        // pressed first.
        game.OnMouseDown(rightFirst ? left : right, 115);
        EXPECT_EQ(game.foundCount, 1);
        EXPECT_EQ(game.differences[0].foundRight, rightFirst);
        EXPECT_EQ(game.RemainingCount(), 1);

        // The found half blends into the other one.
        Run(2.1);
        EXPECT_EQ(game.itemState[0], CFtd::ITEM_DONE);
        // The half pressed first decides how the two are made equal: from the right, the patch
        // ends up on both halves; from the left, it fades away and neither half shows it.
        if (rightFirst) {
            EXPECT_DOUBLE_EQ(game.layout->GetAlpha(CFtd::ID_RIGHT_PICTURE + 0), 1.0);
            EXPECT_DOUBLE_EQ(game.layout->GetAlpha(CFtd::ID_ITEM_PICTURE + 0), 1.0);
        } else {
            EXPECT_DOUBLE_EQ(game.layout->GetAlpha(CFtd::ID_ITEM_PICTURE + 0), 0.0);
            EXPECT_DOUBLE_EQ(game.layout->GetAlpha(CFtd::ID_RIGHT_PICTURE + 0), 0.0);
        }
        EXPECT_FALSE(game.completed);
        // StartFtd constructs the new screen before it replaces the old one, so without this reset
        // two would be alive at once on the second pass.
        ftd.screen.reset();
    }
}

TEST_F(FtdTest, TheBoxEdgesAreOutside)
{
    Level(2, Difference(100, 100) + Difference(400, 500));
    CFtd& game = StartFtd(2);
    // Presses exactly on the left, right and bottom edge, then on the left edge in the right half,
    // all miss: the box counts strictly between 100 and 140, and below 130. No frame has run yet,
    // so presses are taken straight after the start.
    game.OnMouseDown(100, 115);
    game.OnMouseDown(140, 115);
    game.OnMouseDown(120, 130);
    game.OnMouseDown(100 + CFtd::kHalfWidth, 115);
    EXPECT_EQ(game.foundCount, 0);
    // Half a pixel inside the corner is enough.
    game.OnMouseDown(100.5, 100.5);
    EXPECT_EQ(game.foundCount, 1);
}

TEST_F(FtdTest, FindingEveryDifferenceWinsAtOnce)
{
    // One difference and one coin: a single find leaves nothing to look for, as coins are not
    // needed to win.
    Level(2, Difference(100, 100) + Difference(400, 500, true));
    CFtd& game = StartFtd(2);
    // The coin lies on both halves; the difference only on the left.
    EXPECT_DOUBLE_EQ(game.layout->GetAlpha(CFtd::ID_RIGHT_PICTURE + 1), 1.0);
    EXPECT_DOUBLE_EQ(game.layout->GetAlpha(CFtd::ID_RIGHT_PICTURE + 0), 0.0);
    EXPECT_NE(game.differences[1].open, nullptr);
    Run(1.5);
    game.OnMouseDown(120, 115);
    // Waits at most 320 frames, or 5 s, and stops on the frame that completes the game, so the
    // checks below see the state of that very frame.
    for (int i = 0; i < 320 && !game.completed; ++i)
        Frame(1.0 / 64);
    ASSERT_TRUE(game.completed);
    EXPECT_TRUE(game.ended);
    EXPECT_NE(game.completeDialog, nullptr);
    EXPECT_EQ(profiles.GetProfile(0)->hogCompleted, 1);
    // After the end there is no skipping and no hint.
    game.OnMessage(CFtd::ID_SKIP, game.layout.get());
    EXPECT_EQ(game.skipDialog, nullptr);
    ASSERT_TRUE(Shown(game.completeDialog));
    // Code 1 is the button of minigame_complete.xml. The screen then ends by itself within the
    // next 4 s and is deleted.
    game.OnMessage(1, game.completeDialog.get());
    Run(4.0);
    EXPECT_EQ(ftd.codes, std::vector<int>{1116});
    EXPECT_FALSE(ftd.skipped);
}

TEST_F(FtdTest, ALevelOfCoinsOnlyIsCompleteAtOnce)
{
    Level(3, Difference(100, 100, true) + Difference(300, 300, true));
    CFtd& game = StartFtd(3);
    // Coins are items, so itemCount is 2, but RemainingCount leaves them out and is 0 from the
    // start. The first frame therefore wins.
    ASSERT_EQ(game.itemCount, 2);
    EXPECT_EQ(game.RemainingCount(), 0);
    Frame(1.0 / 64);
    EXPECT_TRUE(game.completed);
    EXPECT_TRUE(game.ended);
    EXPECT_NE(game.completeDialog, nullptr);
}

TEST_F(FtdTest, TheHintPointsAtADifferenceNeverAtACoin)
{
    // The coin comes first in the file, so a hint that took the first item would fly to (120, 115)
    // or thereabouts and fail here.
    Level(2, Difference(100, 100, true) + Difference(400, 500));
    CFtd& game = StartFtd(2);
    Run(1.0);
    game.OnMessage(CFtd::ID_HINT, game.layout.get());
    ASSERT_NE(game.hintSpark, nullptr);
    EXPECT_DOUBLE_EQ(game.hintSpark->X0, 1297);
    // The spark ends at the centre of the patch: 400 + 40 / 2 = 420 and 500 + 30 / 2 = 515.
    EXPECT_DOUBLE_EQ(game.hintSpark->X3, 420);
    EXPECT_DOUBLE_EQ(game.hintSpark->Y3, 515);
    // The spark lands and goes.
    for (int i = 0; i < 640 && game.hintSpark; ++i)
        Frame(1.0 / 64);
    EXPECT_EQ(game.hintSpark, nullptr);
}

TEST_F(FtdTest, SkippingMarksTheGameEnded)
{
    Level(2, Difference(100, 100));
    CFtd& game = StartFtd(2);
    Run(1.5);
    game.OnMessage(CFtd::ID_SKIP, game.layout.get());
    ASSERT_TRUE(Shown(game.skipDialog));
    game.OnMouseDown(120, 115); // no search behind the dialog
    EXPECT_EQ(game.foundCount, 0);
    game.OnMessage(1, game.skipDialog.get());
    EXPECT_TRUE(game.ended);
    Run(4.0);
    EXPECT_EQ(ftd.codes, std::vector<int>{1116});
    EXPECT_TRUE(ftd.skipped);
    // A skipped game is reported with the same code as a won one; the skip flag and this unchanged
    // count tell them apart.
    EXPECT_EQ(profiles.GetProfile(0)->hogCompleted, 0);
}

TEST_F(FtdTest, TheFirstPictureShowsHowToPlayWhenHintsAreOn)
{
    Level(1, Difference(100, 100) + Difference(400, 500));
    for (bool hintsOn : {true, false}) {
        SCOPED_TRACE(hintsOn ? "hints on" : "hints off");
        profiles.SetEnabledHints(hintsOn);
        CFtd& game = StartFtd(1);
        // Brackets the moment the hint opens: not yet there after about 1.4 s, there by about 1.6
        // s.
        Run(1.4);
        EXPECT_EQ(game.hint, nullptr);
        Run(0.2);
        if (!hintsOn) {
            EXPECT_EQ(game.hint, nullptr);
            // Longer than the twenty idle seconds, so the second kind of hint would have shown by
            // now too.
            Run(25);
            EXPECT_EQ(game.hint, nullptr) << "no idle hint with hints off";
            ftd.screen.reset();
            continue;
        }
        ASSERT_NE(game.hint, nullptr);
        EXPECT_EQ(game.hint->file, "Hints\\hog_find_the_difference.xml");
        game.OnMouseDown(120, 115); // no search under the hint
        EXPECT_EQ(game.foundCount, 0);
        Run(1.2);
        game.hint->OnMessage(MSG_DONE, game.hint->layout.get()); // a click on it
        Run(1.0);
        EXPECT_EQ(game.hint, nullptr);
        // Twenty seconds without a find bring the idle hint.
        Run(18.0);
        EXPECT_EQ(game.hint, nullptr);
        Run(2.5);
        ASSERT_NE(game.hint, nullptr);
        EXPECT_EQ(game.hint->file, "Hints\\ftd_hint_stuck.xml");
        ftd.screen.reset();
    }
}

} // namespace
