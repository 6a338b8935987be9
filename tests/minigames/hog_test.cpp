#include <string>
#include <vector>

#include "dialogs/hint.h"
#include "minigames/hog_ftd/hog.h"
#include "minigames/hog_ftd_fixture.h"

namespace {

class HogTest : public PictureGameWorld {
protected:
    // One "picture" element of hog\layouts.xml.
    static std::string Object(const char* hidden, int xh, int yh, int hx, int hy, const char* open = nullptr)
    {
        std::string s = std::string("<picture hidden=\"") + hidden + "\" hint_on=\"icon.png\"";
        // Without an open picture the attribute is left out, and the screen then uses the hidden
        // picture in its place.
        if (open)
            s += std::string(" open=\"") + open + "\"";
        return s + " x=\"" + std::to_string(xh) + "\" y=\"" + std::to_string(yh) + "\" xh=\"" + std::to_string(xh)
            + "\" yh=\"" + std::to_string(yh) + "\" hx=\"" + std::to_string(hx) + "\" hy=\"" + std::to_string(hy)
            + "\"/>";
    }
    // Sizes matter to the tests: the cup is 40 by 40, so one placed at (200, 200) has its centre
    // at (220, 220). The dot is 30 by 20.
    void Level(int level, const std::string& objects)
    {
        std::string folder = "hog\\" + std::to_string(level) + "\\";
        Picture(folder + "back.jpg", 1366, 768);
        Picture(folder + "dot.png", 30, 20);
        Picture(folder + "cup.png", 40, 40);
        Picture(folder + "cup_open.png", 44, 44);
        Picture(folder + "icon.png", 60, 60);
        // The attribute name is spelt trasparency here, and under that spelling the 0.4 reaches
        // panelAlpha.
        File("hog\\layouts.xml", "<hint trasparency=\"0.4\"/><layout level=\"" + std::to_string(level)
                                     + "\" back=\"back.jpg\">" + objects + "</layout>");
    }
    // Presses at the centre of object k's hidden picture.
    void PressObject(CHog& game, int k)
    {
        // The index counts the objects the screen kept. An element left out for want of its
        // picture moves the later ones down by one.
        const CHogObject& o = game.objects[k];
        game.OnMouseDown(o.xh + o.w / 2, o.yh + o.h / 2);
    }
};

// The one opaque texel of a 30 by 20 picture at (100, 100) lies at (20, 10);
// presses are relative to the picture's corner.
TEST_F(HogTest, ProbesFindAnObjectNearItsOnlyOpaqueTexel)
{
    Level(3, Object("dot.png", 100, 100, 1250, 60) + Object("cup.png", 600, 300, 1250, 140));
    // A press is compared through a set of probe offsets: (12.5, 7.5) lies in texel (12, 7), and
    // the probe (8, 3) takes it to (20, 10), the opaque one. From (12.5, 10.5) the probes (5, 0)
    // and (10, 0) reach x 17 and 22 and miss it.
    struct Row {
        double x, y;
        bool found;
        const char* why;
    } rows[] = {
        {20.5, 10.5, true, "on the texel"},
        {15.5, 10.5, true, "5 px left of it: the probe (5, 0)"},
        {10.5, 10.5, true, "10 px left: the probe (10, 0)"},
        {9.5, 10.5, false, "11 px left: beyond every probe"},
        {23.5, 13.5, true, "the probe (-3, -3)"},
        {20.5, 0.5, true, "10 px above: the probe (0, 10)"},
        {12.5, 10.5, false, "8 px left: between the probes (10, 0) and (5, 0)"},
        {12.5, 7.5, true, "the probe (8, 3)"},
        {31.5, 10.5, false, "11 px right, inside the search margin"},
        {-4.5, 10.5, false, "left of the picture, inside the margin: no probe reaches"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // A new screen for each row, since an object once found would stay found and spoil the
        // rows after it.
        CHog& game = StartHog(3);
        ASSERT_EQ(game.itemCount, 2);
        // Must follow the start: the texels are changed in the texture the screen has just loaded.
        // The cup far away at (600, 300) is not touched by these presses.
        Texels(game.objects[0].hidden, {{20, 10}});
        game.OnMouseDown(100 + r.x, 100 + r.y);
        EXPECT_EQ(game.itemState[0], r.found ? CHog::ITEM_FOUND : CHog::ITEM_TO_FIND);
        EXPECT_EQ(game.foundCount, r.found ? 1 : 0);
        hog.screen.reset();
    }
}

TEST_F(HogTest, TexelsOutsideThePictureAndUnlockablePicturesFindNothing)
{
    Level(3, Object("dot.png", 100, 100, 1250, 60) + Object("cup.png", 600, 300, 1250, 140));
    CHog& game = StartHog(3);
    // The 30-pixel picture lies in a 32-pixel texture: the padding does not count.
    Texels(game.objects[0].hidden, {{31, 5}});
    game.OnMouseDown(100 + 26.5, 100 + 5.5); // (5, 0) would reach x = 31
    EXPECT_EQ(game.itemState[0], CHog::ITEM_TO_FIND);

    Texels(game.objects[0].hidden, {{20, 10}});
    // With locking made to fail, the texels cannot be read and a press right on the opaque one
    // counts as a miss. The same press works afterwards, so the failure leaves nothing behind.
    engine.failLocks = true;
    game.OnMouseDown(120.5, 110.5);
    EXPECT_EQ(game.itemState[0], CHog::ITEM_TO_FIND);
    engine.failLocks = false;
    game.OnMouseDown(120.5, 110.5);
    EXPECT_EQ(game.itemState[0], CHog::ITEM_FOUND);
}

TEST_F(HogTest, FindingEveryObjectWinsAndTheScreenReportsAfterFadingOut)
{
    Level(2, Object("cup.png", 200, 200, 1250, 60, "cup_open.png") + Object("dot.png", 700, 400, 1250, 140));
    CHog& game = StartHog(2);
    // The running screen is reachable through this global; TearDown expects it to be null again
    // once the screen is gone.
    EXPECT_EQ(g_hogGame, &game);
    EXPECT_DOUBLE_EQ(game.panelAlpha, 0.4);
    EXPECT_DOUBLE_EQ(game.layout->GetAlpha(CHog::ID_PANEL_PICTURE + 1), 0.4);
    Run(1.5); // the layout fades and slides in

    PressObject(game, 0);
    ASSERT_EQ(game.itemState[0], CHog::ITEM_FOUND);
    ASSERT_NE(game.layout->FindElement(CHog::ID_OPEN_PICTURE + 0), nullptr);
    // A found object that has an open picture shows it through an element of its own, at the same
    // index in the open-picture id block.
    EXPECT_EQ(game.layout->FindElement(CHog::ID_OPEN_PICTURE + 0)->Picture(), game.objects[0].open);
    Run(0.6);
    EXPECT_EQ(game.itemState[0], CHog::ITEM_DONE);
    EXPECT_DOUBLE_EQ(game.layout->GetAlpha(CHog::ID_ITEM_PICTURE + 0), 0.0); // the hidden picture faded out
    EXPECT_FALSE(game.completed);

    PressObject(game, 1);
    // The last object is found, but the game is won only once it has flown to the panel.
    Frame(1.0 / 64);
    EXPECT_FALSE(game.completed);
    // At most 10 s for the flight. The loop stops on the winning frame, so the mover and the panel
    // are checked just as the object lands.
    for (int i = 0; i < 640 && !game.completed; ++i)
        Frame(1.0 / 64);
    ASSERT_TRUE(game.completed);
    EXPECT_EQ(game.objects[1].mover, nullptr);
    EXPECT_DOUBLE_EQ(game.layout->GetAlpha(CHog::ID_PANEL_FOUND + 1), 1.0);
    EXPECT_EQ(profiles.GetProfile(0)->hogCompleted, 1);
    // Either group may be the silent one, so the check holds both when the music has already
    // changed and when the change is still queued.
    EXPECT_EQ(sound.GetMusicGroup() == MUSIC_NONE || sound.GetQueuedMusicGroup() == MUSIC_NONE, true);

    // The complete dialog follows half a second later; its button ends the game.
    Run(0.4);
    // Shown below waits up to 5 s, so this check is what proves the dialog does not open together
    // with the win.
    EXPECT_EQ(game.completeDialog, nullptr);
    ASSERT_TRUE(Shown(game.completeDialog));
    game.OnMessage(1, game.completeDialog.get());
    Run(4.0);
    ASSERT_EQ(hog.codes, std::vector<int>{1112});
    EXPECT_FALSE(hog.skipped);
    EXPECT_EQ(hog.screen, nullptr);
    // Still 1: the win was counted when the last object landed, and the report does not count it a
    // second time.
    EXPECT_EQ(profiles.GetProfile(0)->hogCompleted, 1);
}

TEST_F(HogTest, SkippingEndsTheGameUncounted)
{
    Level(2, Object("cup.png", 200, 200, 1250, 60));
    CHog& game = StartHog(2);
    Run(1.5);
    game.OnMessage(CHog::ID_SKIP, game.layout.get());
    ASSERT_TRUE(Shown(game.skipDialog));
    // No search behind the open dialog.
    PressObject(game, 0);
    EXPECT_EQ(game.itemState[0], CHog::ITEM_TO_FIND);
    // "No" closes the dialog and play goes on.
    game.OnMessage(2, game.skipDialog.get());
    // The dialog fades before it is dropped, so the pointer becomes null some frames after the
    // answer.
    Run(1.0);
    EXPECT_EQ(game.skipDialog, nullptr);
    EXPECT_FALSE(game.closing);

    game.OnMessage(CHog::ID_SKIP, game.layout.get());
    ASSERT_TRUE(Shown(game.skipDialog));
    game.OnMessage(1, game.skipDialog.get());
    EXPECT_TRUE(game.closing);
    EXPECT_TRUE(game.skippedFlag);
    Run(4.0);
    EXPECT_EQ(hog.codes, std::vector<int>{1112});
    EXPECT_TRUE(hog.skipped);
    EXPECT_EQ(profiles.GetProfile(0)->hogCompleted, 0);
}

TEST_F(HogTest, PicturesGoBackOnceEachAfterTheLayoutsAreGone)
{
    // The second object's open picture is its hidden one: two holds on one texture.
    Level(2, Object("cup.png", 200, 200, 1250, 60, "cup_open.png") + Object("dot.png", 700, 400, 1250, 140));
    CHog& game = StartHog(2);
    // Keeps the texture handles rather than the CTexture pointers, which must not be followed
    // after the screen is deleted.
    std::vector<HTEXTURE> handles;
    for (CTexture* t : {game.objects[0].hidden, game.objects[0].open, game.objects[0].hintOn,
             game.objects[1].hidden, static_cast<CTexture*>(game.layout->GetElementObject(100))}) {
        ASSERT_NE(t, nullptr);
        handles.push_back(t->texture);
    }
    EXPECT_EQ(game.objects[1].open, game.objects[1].hidden);
    Run(1.0);
    // Only the centre of the 30 by 20 dot stays opaque, at (15, 10), which is the point
    // PressObject hits.
    Texels(game.objects[1].hidden, {{15, 10}});
    PressObject(game, 0);
    PressObject(game, 1);
    for (int i = 0; i < 640 && !game.completeDialog; ++i)
        Frame(1.0 / 64);
    for (HTEXTURE h : handles)
        EXPECT_EQ(engine.textureFrees[h], 0);
    // Deleted with the layout and the complete dialog alive.
    ASSERT_NE(game.completeDialog, nullptr);
    // The hard case for the order of destruction: layout and dialog still refer to the textures,
    // so both have to go before the pictures are given back.
    hog.screen.reset();
    for (HTEXTURE h : handles) {
        // Exactly one free for each texture, though the icon serves both objects and the dot is
        // held twice. A second free would show as 2, a leak as 0.
        EXPECT_EQ(engine.textureFrees[h], 1) << "texture " << h;
        EXPECT_EQ(engine.textures.count(h), 0u);
        // FreeWatchingEngine noted the number of live picture sets at each free; 0 means no layout
        // was left to draw the texture.
        EXPECT_EQ(engine.setsAliveAtFree[h], 0u) << "texture " << h << " freed while a layout could still draw it";
    }
}

TEST_F(HogTest, ALevelHoldsAtMostTwentyObjects)
{
    std::string objects;
    for (int k = 0; k < 25; ++k)
        objects += Object("dot.png", 20 + 40 * k, 100, 1250, 60);
    Level(4, objects);
    CHog& game = StartHog(4);
    // The limit keeps the id blocks apart. Item 19 is the last that fits; an item 20 would land on
    // the first id of the open pictures, which is looked up below and must be empty.
    EXPECT_EQ(game.itemCount, CHog::kMaxItems);
    EXPECT_NE(game.layout->FindElement(CHog::ID_ITEM_PICTURE + 19), nullptr);
    // The next id block starts right after the twentieth object.
    EXPECT_EQ(game.layout->FindElement(CHog::ID_OPEN_PICTURE), nullptr);
}

TEST_F(HogTest, ObjectsWithoutAPictureAreLeftOut)
{
    // No file named missing.png is ever added, so its element is dropped and the cup, second in
    // the file, becomes object 0.
    Level(2, Object("missing.png", 200, 200, 1250, 60) + Object("cup.png", 600, 300, 1250, 140));
    CHog& game = StartHog(2);
    ASSERT_EQ(game.itemCount, 1);
    EXPECT_EQ(game.objects[0].xh, 600);
}

TEST_F(HogTest, TheFirstLevelsTutorialAsksForTheFourthObject)
{
    std::string objects;
    // Five cups 150 apart, at x 100, 250, 400, 550 and 700. The tutorial's object is the one at
    // index 3, x 550.
    for (int k = 0; k < 5; ++k)
        objects += Object("cup.png", 100 + 150 * k, 300, 1250, 60 + 60 * k);
    Level(1, objects);
    CHog& game = StartHog(1);
    Frame(1.0 / 64);
    ASSERT_NE(game.hint, nullptr);
    // Mode 1 is the tutorial, which lets its own object through; the idle hint has mode 0 and
    // stops the search altogether.
    EXPECT_EQ(game.hint->mode, 1);
    EXPECT_EQ(game.hint->file, "Hints\\hog_click_to_item.xml");
    Run(1.5);
    PressObject(game, 0);
    EXPECT_EQ(game.itemState[0], CHog::ITEM_TO_FIND);
    PressObject(game, 3);
    EXPECT_EQ(game.itemState[3], CHog::ITEM_FOUND);
    // The tutorial is over once its object is found: the rest may be found
    // while its hint fades, and the hint goes when it has faded.
    PressObject(game, 0);
    EXPECT_EQ(game.itemState[0], CHog::ITEM_FOUND);
    Run(1.0);
    EXPECT_EQ(game.hint, nullptr);
}

TEST_F(HogTest, TheFirstLevelWithFewerThanFourObjectsCanBeWon)
{
    // Two objects, so index 3 does not exist. Were the tutorial to wait for it all the same, the
    // level could never be finished.
    Level(1, Object("cup.png", 200, 200, 1250, 60) + Object("dot.png", 700, 400, 1250, 140));
    CHog& game = StartHog(1);
    Run(1.5);
    ASSERT_NE(game.hint, nullptr);
    // No fourth object: the tutorial holds none back.
    PressObject(game, 1);
    EXPECT_EQ(game.itemState[1], CHog::ITEM_FOUND);
    PressObject(game, 0);
    for (int i = 0; i < 640 && !game.completed; ++i)
        Frame(1.0 / 64);
    EXPECT_TRUE(game.completed);
    EXPECT_EQ(game.hint, nullptr);
}

TEST_F(HogTest, TheIdleHintComesAfterTwentySecondsWithoutAFind)
{
    std::string objects;
    for (int k = 0; k < 5; ++k)
        objects += Object("cup.png", 100 + 150 * k, 300, 1250, 60 + 60 * k);
    Level(1, objects);
    CHog& game = StartHog(1);
    Run(1.5);
    PressObject(game, 3); // ends the tutorial
    Run(1.0);
    ASSERT_EQ(game.hint, nullptr);
    // Together with the second before it this makes 20 s since the find, and the hint is still not
    // there; it opens within the next 1.5 s.
    Run(19.0);
    EXPECT_EQ(game.hint, nullptr);
    Run(1.5);
    ASSERT_NE(game.hint, nullptr);
    EXPECT_EQ(game.hint->mode, 0);
    EXPECT_EQ(game.hint->file, "Hints\\ftd_hint_stuck.xml");
    // The idle clock stands at -1 while the hint is up, as it also does right after the hint
    // button is used.
    EXPECT_EQ(game.idleClock, -1);
    // No search while it is up.
    PressObject(game, 0);
    EXPECT_EQ(game.itemState[0], CHog::ITEM_TO_FIND);
}

TEST_F(HogTest, AMissingLevelIsWonAtOnce)
{
    // With no objects nothing is left to find, so the first frame wins, and the win counts for the
    // profile like a played one.
    CHog& game = StartHog(7); // no hog\layouts.xml at all
    EXPECT_EQ(game.itemCount, 0);
    Frame(1.0 / 64);
    EXPECT_TRUE(game.completed);
    EXPECT_EQ(profiles.GetProfile(0)->hogCompleted, 1);
}

TEST_F(HogTest, TheHintComesBackAfterThirtySeconds)
{
    Level(2, Object("cup.png", 200, 200, 1250, 60) + Object("dot.png", 700, 400, 1250, 140));
    CHog& game = StartHog(2);
    Run(1.0);
    EXPECT_TRUE(game.layout->FindElement(CHog::ID_HINT)->active);
    game.OnMessage(CHog::ID_HINT, game.layout.get());
    ASSERT_NE(game.hintSpark, nullptr);
    // Using the hint empties the charge, which then climbs back to 1 over thirty seconds; the
    // button stays inactive until it is full.
    EXPECT_EQ(game.charge, 0.0);
    EXPECT_EQ(game.idleClock, -1);
    // The spark flies from the button to the first object still to find.
    EXPECT_DOUBLE_EQ(game.hintSpark->X3, 220);
    EXPECT_DOUBLE_EQ(game.hintSpark->Y3, 220);
    double tx = 0, ty = 0;
    game.layout->GetPosition(CHog::ID_HINT_TARGET, &tx, &ty);
    EXPECT_DOUBLE_EQ(tx, 220);

    // 29.5 s are just short of a full charge, and the second after them takes it past 30 s. The
    // charge stops at exactly 1.0 rather than running over.
    Run(29.5);
    EXPECT_FALSE(game.layout->FindElement(CHog::ID_HINT)->active);
    EXPECT_LT(game.charge, 1.0);
    Run(1.0);
    EXPECT_TRUE(game.layout->FindElement(CHog::ID_HINT)->active);
    EXPECT_EQ(game.charge, 1.0);
    game.OnMessage(CHog::ID_HINT, game.layout.get());
    EXPECT_EQ(game.charge, 0.0);
}

TEST_F(HogTest, AHintWithNothingLeftToFindDoesNothing)
{
    Level(2, Object("cup.png", 200, 200, 1250, 60));
    CHog& game = StartHog(2);
    Run(1.0);
    // The object may still be flying to its place, but it already no longer counts as a target.
    // The hint must then keep its charge instead of wasting it.
    PressObject(game, 0); // found: nothing is left to find
    game.OnMessage(CHog::ID_HINT, game.layout.get());
    EXPECT_EQ(game.hintSpark, nullptr);
    EXPECT_EQ(game.charge, 1.0);
}

TEST_F(HogTest, PressesOnTheHintAreaAndButtonsAreNoSearch)
{
    // Both are placed under controls: the cup's centre is (1200, 746), and the dot's is (1257,
    // 20), inside the button that covers x 1240 to 1340 and y 10 to 50.
    Level(2, Object("cup.png", 1180, 726, 1250, 60) + Object("dot.png", 1242, 10, 1250, 140));
    CHog& game = StartHog(2);
    Run(1.5);
    PressObject(game, 0); // inside the hint area
    PressObject(game, 1); // on the skip button
    EXPECT_EQ(game.itemState[0], CHog::ITEM_TO_FIND);
    EXPECT_EQ(game.itemState[1], CHog::ITEM_TO_FIND);
}

TEST_F(HogTest, PositionsFromTheFileAreChecked)
{
    // Called for its pictures; the layout it writes is replaced by the next line.
    Level(2, "");
    File("hog\\layouts.xml", "<hint trasparency=\"7\"/><layout level=\"2\" back=\"back.jpg\">"
                              "<picture hidden=\"cup.png\" hint_on=\"icon.png\" x=\"nan\" y=\"7\" xh=\"1e30\" "
                              "yh=\"-5000000\" hx=\"12abc\" hy=\" 40 \"/></layout>");
    CHog& game = StartHog(2);
    ASSERT_EQ(game.itemCount, 1);
    // Values that are not plain numbers in range become 0: "nan", "1e30", "-5000000" and "12abc",
    // where trailing letters spoil the whole value. Spaces around a number are accepted, so " 40 "
    // gives 40.
    const CHogObject& o = game.objects[0];
    EXPECT_EQ(o.x, 0);
    EXPECT_EQ(o.y, 7);
    EXPECT_EQ(o.xh, 0);
    EXPECT_EQ(o.yh, 0);
    EXPECT_EQ(o.hx, 0);
    EXPECT_EQ(o.hy, 40);
    EXPECT_DOUBLE_EQ(game.panelAlpha, 0.5); // an alpha beyond 1 keeps the default
}

} // namespace
