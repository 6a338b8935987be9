/*
 * Drives CPicturesSet through its running life: fades, presses, hover, sliders, the slide clock,
 * element animators, owned objects, parent links, windows and layout videos. A test builds a set,
 * moves time on with Update and the pointer with the OnMouse calls, then checks the codes its
 * owner recorded and the values read back from the set. Live sets share the global g_picturesSets,
 * and the newest one takes the input, so the order in which a test creates sets decides which gets
 * a press. Sets from NewSet are deleted by the fixture; a test whose handler deletes one must call
 * Release on it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/pictures_set.h"
#include "gui/render_list.h"
#include "gui/widget.h"
#include "pictures_set_fixture.h"
#include "platform/headless/scripted_media.h"
#include "services/media/sound_manager.h"
#include "services/media/video_clip.h"
#include "support/ogg_fixture.h"
#include "support/test_support.h"

namespace {

// Adds three pictures of known size to the base fixture. The hit rectangles and slider ranges
// expected below are worked out from these sizes, so changing one changes many expected numbers.
class PicturesSetRuntimeTest : public PicturesSetTest {
protected:
    void SetUp() override
    {
        // Has to come first: it creates the cache that the GetTexture calls below load from.
        PicturesSetTest::SetUp();
        Picture("b.png", 100, 40);
        Picture("bar.png", 200, 20);
        Picture("knob.png", 20, 30);
        button = cache->GetTexture("b.png", false);
        bar = cache->GetTexture("bar.png", false);
        knob = cache->GetTexture("knob.png", false);
    }

    // A set faded in at once and updated once, so it takes clicks; the
    // owner's record of MSG_SHOWN is cleared.
    CPicturesSet* ShownSet(RecordingOwner* owner)
    {
        // FadeIn(0) sets alpha to 1 at once but holds MSG_SHOWN back until the next update, so the
        // zero-length Update is what delivers it. Only codes is cleared afterwards; senders keeps
        // its entry, so the two lists no longer line up by index.
        CPicturesSet* s = NewSet(owner);
        s->FadeIn(0);
        s->Update(0.0f, true);
        if (owner)
            owner->codes.clear();
        return s;
    }

    // Adds a button with no title and no hit rectangle of its own: the four -1 values leave it to
    // the picture, so at (0, 0) it covers 0..100 by 0..40.
    int AddPlainButton(CPicturesSet* s, int id, double x, double y)
    {
        return s->AddButton(x, y, button, id, nullptr, nullptr, 0, 0, nullptr, -1, -1, -1, -1, 0);
    }

    // Shared by the sets of one test, so codes from several sets end up in the same list.
    RecordingOwner owner;
    CTexture* button = nullptr;
    CTexture* bar = nullptr;
    CTexture* knob = nullptr;
};

TEST_F(PicturesSetRuntimeTest, FadesReportShownAndClosedOnArrival)
{
    CPicturesSet* s = NewSet(&owner);
    EXPECT_EQ(s->Alpha(), 0.0);
    // A negative time picks the default, so 0.25 s is half the way and alpha reads 0.5.
    s->FadeIn(-1); // the default 0.5 s
    s->Update(0.25f, true);
    EXPECT_DOUBLE_EQ(s->Alpha(), 0.5);
    EXPECT_TRUE(owner.codes.empty());
    s->Update(0.25f, true);
    EXPECT_EQ(s->Alpha(), 1.0);
    EXPECT_EQ(owner.codes, (std::vector<int> {MSG_SHOWN}));
    EXPECT_EQ(owner.senders.back(), s);
    s->Update(0.25f, true);
    EXPECT_EQ(owner.codes.size(), 1u) << "staying at 1 reports nothing";
    s->FadeOut(1.0);
    s->Update(0.5f, true);
    s->Update(0.5f, true);
    EXPECT_EQ(owner.codes, (std::vector<int> {MSG_SHOWN, MSG_CLOSED}));
    // The clock counts every update, also the one that changed no alpha: 3 * 0.25 + 2 * 0.5 =
    // 1.75.
    EXPECT_EQ(s->TotalTime(), 1.75);
}

TEST_F(PicturesSetRuntimeTest, FadeOfTimeZeroReportsOnTheNextUpdate)
{
    CPicturesSet* s = NewSet(&owner);
    s->FadeIn(0);
    EXPECT_EQ(s->Alpha(), 1.0) << "at once";
    EXPECT_TRUE(owner.codes.empty());
    s->Update(0.0f, true);
    EXPECT_EQ(owner.codes, (std::vector<int> {MSG_SHOWN}));

    // A zero fade-out during a running fade-in wins over it.
    s->FadeOut(0.5);
    s->Update(0.125f, true);
    // The fade-out has brought alpha to 0.75 here. The zero fade-in replaces it, so the next
    // update reports MSG_SHOWN a second time instead of lowering alpha further.
    s->FadeIn(0);
    s->Update(0.125f, true);
    EXPECT_EQ(s->Alpha(), 1.0);
    EXPECT_EQ(owner.codes, (std::vector<int> {MSG_SHOWN, MSG_SHOWN}));
    s->FadeOut(0);
    EXPECT_EQ(s->Alpha(), 0.0);
    s->Update(0.125f, true);
    EXPECT_EQ(owner.codes.back(), MSG_CLOSED);

    // A layout's fadein="0" makes the default fades immediate.
    File("instant.xml", "<ElementsList fadein=\"0\" fadeout=\"0\"/>");
    RecordingOwner other;
    CPicturesSet* t = NewSet(&other);
    ASSERT_TRUE(t->Load("instant.xml"));
    // With -1 the set takes the times read from the layout, here 0, so one zero-length update is
    // enough for each message.
    t->FadeIn(-1);
    t->Update(0.0f, true);
    t->FadeOut(-1);
    t->Update(0.0f, true);
    EXPECT_EQ(other.codes, (std::vector<int> {MSG_SHOWN, MSG_CLOSED}));
}

// A dialog closed before its first update (Enter in the frame it opened)
// never had any alpha to lose: it reports its closing all the same, once.
TEST_F(PicturesSetRuntimeTest, AFadeOutBeforeTheSetShowedStillReportsClosed)
{
    CPicturesSet* s = NewSet(&owner);
    // No update runs between the two calls, so alpha is still 0 when the fade-out starts. The
    // first update has to report the closing although there is nothing to lower, and the second
    // must not repeat it.
    s->FadeIn(0.5);
    s->FadeOut(0.5);
    s->Update(0.125f, true);
    EXPECT_EQ(owner.codes, (std::vector<int> {MSG_CLOSED}));
    s->Update(0.125f, true);
    EXPECT_EQ(owner.codes, (std::vector<int> {MSG_CLOSED}));
    // Faded in again before it reached 0: no report.
    CPicturesSet* t = NewSet(&owner);
    // The reverse order: the later fade-in cancels the pending close. Both sets share one owner,
    // so the list still holds just the first set's message.
    t->FadeOut(0.5);
    t->FadeIn(0.5);
    t->Update(0.125f, true);
    EXPECT_EQ(owner.codes, (std::vector<int> {MSG_CLOSED}));
}

TEST_F(PicturesSetRuntimeTest, OwnerDeletesTheSetInsideItsHandlers)
{
    // On MSG_CLOSED from an update.
    CPicturesSet* s = NewSet(&owner);
    // The handler will delete the set, so the fixture's unique_ptr must let go first or the set
    // would be deleted twice.
    Release(s);
    AddPlainButton(s, 5, 0, 0);
    s->FadeIn(0);
    s->Update(0.0f, true);
    owner.onMessage = [](int code, CPicturesSet* sender) {
        if (code == MSG_CLOSED)
            delete sender;
    };
    s->FadeOut(0.25);
    // The step is longer than the fade, so MSG_CLOSED is sent in this call and the set is deleted
    // while its own Update is still running. Nothing in Update may touch the set after that
    // message.
    s->Update(0.5f, true);
    EXPECT_EQ(owner.codes.back(), MSG_CLOSED);
    EXPECT_TRUE(g_picturesSets.empty());

    // On a click, with more buttons after the one clicked.
    RecordingOwner clicker;
    CPicturesSet* t = ShownSet(&clicker);
    Release(t);
    AddPlainButton(t, 1, 0, 0);
    AddPlainButton(t, 2, 0, 0);
    // Installed only after ShownSet, because it deletes the set on whatever code arrives, and
    // MSG_SHOWN would set it off too early.
    clicker.onMessage = [](int, CPicturesSet* sender) { delete sender; };
    t->OnMouseDown(10, 10);
    // Button 2 lies under the same point, yet it reports nothing: the walk over the elements has
    // to stop once the set is gone.
    EXPECT_EQ(clicker.codes, (std::vector<int> {1}));
    EXPECT_TRUE(g_picturesSets.empty());

    // While dragging a slider.
    RecordingOwner dragger;
    CPicturesSet* u = ShownSet(&dragger);
    Release(u);
    u->AddSlider(0, 0, bar, 0, 0, knob, 0, 3, 0);
    u->AddSlider(0, 0, bar, 0, 0, knob, 0, 4, 0);
    // This press hits neither slider; it only marks the mouse button as held, which is what turns
    // the following move into a drag.
    u->OnMouseDown(-100, -100);
    dragger.onMessage = [](int, CPicturesSet* sender) { delete sender; };
    u->OnMouseMove(50, 5);
    // Both sliders are under the pointer, but the first report deletes the set, so id 4 is never
    // reached.
    EXPECT_EQ(dragger.codes, (std::vector<int> {3}));
    EXPECT_TRUE(g_picturesSets.empty());
}

TEST_F(PicturesSetRuntimeTest, HandlerMayAddAndRemoveElementsDuringAClick)
{
    CPicturesSet* s = ShownSet(&owner);
    for (int id = 1; id <= 3; ++id)
        AddPlainButton(s, id, 0, 0);
    // All three buttons lie under the click. The first one's handler grows the list by 50 ghosts
    // and removes button 2, so the walk cannot keep pointers into the list and must skip elements
    // that have gone. Button 3 is still reached, and the ghosts report nothing.
    owner.onMessage = [&](int code, CPicturesSet* sender) {
        if (code == 1) {
            for (int i = 0; i < 50; ++i)
                sender->AddGhost(0, 100 + i, 0, 0, 0); // the list moves
            sender->RemoveElement(2);
        }
    };
    s->OnMouseDown(5, 5);
    EXPECT_EQ(owner.codes, (std::vector<int> {1, 3}));
}

TEST_F(PicturesSetRuntimeTest, ClicksNeedFullAlphaAStillSlideClockAndTheNewestSet)
{
    // Each row after the first breaks one of the three conditions for a click. The fade lasts 1 s,
    // so fadeTo is also the alpha reached: 0.999 is already too little.
    struct Case {
        const char* what;
        double fadeTo;  // fade in over 1 s, updated this long
        bool shifting;
        bool newerSet;
        bool reported;
    } cases[] = {
        {"fully shown", 1.0, false, false, true},
        {"alpha 0.999", 0.999, false, false, false},
        {"slide clock running", 1.0, true, false, false},
        {"a newer invisible set", 1.0, false, true, false},
    };
    for (const Case& c : cases) {
        RecordingOwner o;
        CPicturesSet* s = NewSet(&o);
        AddPlainButton(s, 7, 0, 0);
        s->FadeIn(1.0);
        s->Update(float(c.fadeTo), true);
        o.codes.clear();
        if (c.shifting)
            s->ShiftIn(2.0);
        // The newer set has never been faded in, but being the newest it still takes the input
        // away from s.
        CPicturesSet* newer = c.newerSet ? NewSet(nullptr) : nullptr;
        s->OnMouseDown(10, 10);
        EXPECT_EQ(!o.codes.empty(), c.reported) << c.what;
        if (newer) {
            EXPECT_EQ(newer->Alpha(), 0.0);
            // The newer set is the last entry, so this deletes it and makes s the topmost set
            // again.
            sets.pop_back();
            s->OnMouseDown(10, 10);
            EXPECT_EQ(o.codes, (std::vector<int> {7})) << "topmost again once the newer set is gone";
        }
    }
}

TEST_F(PicturesSetRuntimeTest, OverlappingElementsAllReportInListOrder)
{
    CPicturesSet* s = ShownSet(&owner);
    s->SetPosition(100, 50);
    AddPlainButton(s, 1, 0, 0);   // 0..100 x 0..40
    AddPlainButton(s, 2, 50, 20); // 50..150 x 20..60
    // The last two numbers are the right and bottom edges, not a size: the area is 90..95 by
    // 30..35. That is why (95, 32) hits it and the later (100, 40) does not.
    s->AddTouchArea(3, 90, 30, 95, 35);
    // Covers 60..160 by 25..65. A new checkbox starts out checked, so the first press leaves it
    // unchecked and the second checks it again.
    s->AddCheckbox(60, 25, button, 4, nullptr, -1, -1, -1, -1, 0);
    AddPlainButton(s, 5, 90, 30);
    s->SetActive(5, false);
    s->AddGhost(0, 6, 90, 30, 0);
    // The window-relative point less the origin: (95, 32) in the set.
    owner.onMessage = [&](int code, CPicturesSet* sender) {
        if (code == 4) {
            EXPECT_FALSE(sender->IsChecked(4)) << "a checkbox flips before its owner hears of it";
        }
    };
    s->OnMouseDown(195, 82);
    EXPECT_EQ(owner.codes, (std::vector<int> {1, 2, 3, 4}));
    EXPECT_TRUE(s->FindElement(1)->hovered);
    // Edges are inclusive (a double click is a press too); past them is a miss.
    owner.codes.clear();
    owner.onMessage = nullptr;
    // In the set this is (100, 40), the lower right corner of button 1, and it still counts as a
    // hit.
    s->OnDoubleClick(100 + 100, 50 + 40);
    EXPECT_EQ(owner.codes, (std::vector<int> {1, 2, 4}));
    EXPECT_TRUE(s->IsChecked(4));
    // In the set this is (161, 66), one past the checkbox's corner. Button 5 does cover the point
    // but is inactive, so nothing is added to the three codes.
    s->OnMouseDown(100 + 161, 50 + 66);
    EXPECT_EQ(owner.codes.size(), 3u);
}

TEST_F(PicturesSetRuntimeTest, NoOwnerNoReports)
{
    CPicturesSet* s = ShownSet(nullptr);
    s->AddCheckbox(0, 0, button, 4, nullptr, -1, -1, -1, -1, 0);
    // The checkbox flips from its initial checked state even though there is nobody to tell.
    s->OnMouseDown(5, 5);
    EXPECT_FALSE(s->IsChecked(4));
}

TEST_F(PicturesSetRuntimeTest, HoverGlowsButtonsAndTouchAreas)
{
    CPicturesSet* s = ShownSet(&owner);
    AddPlainButton(s, 1, 0, 0);
    s->AddTouchArea(2, 0, 0, 10, 10);
    AddPlainButton(s, 3, 0, 0);
    s->SetActive(3, false);
    // The value acts as the seconds a full glow takes: 0.25 s of hover brings the touch area to 1,
    // while the button, left at its default, gets to 0.5. Fading back runs at the same rates, so
    // 0.125 s takes off 0.5 and 0.25.
    s->SetGlowSpeed(2, 0.25);
    s->OnMouseMove(5, 5);
    EXPECT_TRUE(s->FindElement(1)->hovered);
    EXPECT_TRUE(s->FindElement(2)->hovered);
    EXPECT_FALSE(s->FindElement(3)->hovered);
    s->Update(0.25f, true);
    EXPECT_EQ(s->FindElement(1)->glow, 0.5);
    EXPECT_EQ(s->FindElement(2)->glow, 1.0) << "clamped at 1";
    s->OnMouseMove(50, 50);
    s->Update(0.125f, true);
    EXPECT_EQ(s->FindElement(1)->glow, 0.25);
    EXPECT_EQ(s->FindElement(2)->glow, 0.5);
    EXPECT_TRUE(owner.codes.empty()) << "hover reports nothing";

    // Below full alpha the pointer changes nothing.
    s->FadeOut(1.0);
    // Alpha is now 0.875, which is enough to make the set ignore the pointer.
    s->Update(0.125f, true);
    s->OnMouseMove(5, 5);
    EXPECT_FALSE(s->FindElement(1)->hovered);
}

TEST_F(PicturesSetRuntimeTest, SliderPressesAndDrags)
{
    CPicturesSet* s = ShownSet(&owner);
    // Bar 200 wide at (100, 50) with a side margin of 20: range 160 from x 120.
    s->AddSlider(100, 50, bar, -10, -5, knob, 20, 9, 0);
    const CPictureElement* e = s->FindElement(9);
    // The bar covers 100..300 by 50..70; its hit rectangle is 10 larger on each side.
    EXPECT_EQ(e->hitLeft, 90);
    EXPECT_EQ(e->hitTop, 40);
    EXPECT_EQ(e->hitRight, 310);
    EXPECT_EQ(e->hitBottom, 80);
    // The value is (x - 120) / 160, clamped to 0..1, so x = 200 gives 0.5 and x = 92 gives 0. The
    // rows depend on their order: the miss expects the 1.0 left by the row before it, and the last
    // row expects the knob that value puts at 270..290 by 45..75. Its press at x = 275 gives
    // 0.96875.
    struct Case {
        double x, y;
        bool reported;
        double value;
    } cases[] = {
        {200, 60, true, 0.5},   // on the bar
        {92, 41, true, 0.0},    // in the grown rectangle, left of the range: clamped
        {310, 80, true, 1.0},   // the far corner, inclusive
        {311, 60, false, 1.0},  // outside
        {120 + 160 - 10 + 5, 50 - 5 + 29 + 0.5, true, (120 + 160 - 10 + 5 - 120) / 160.0}, // strictly on the knob
    };
    for (const Case& c : cases) {
        owner.codes.clear();
        s->OnMouseDown(c.x, c.y);
        s->OnMouseUp(c.x, c.y);
        EXPECT_EQ(!owner.codes.empty(), c.reported) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(s->GetValue(9), c.value) << c.x << "," << c.y;
    }
    // Dragging reports every move while the button is held, nothing after release.
    owner.codes.clear();
    // The press reports too, so with the two moves there are three codes, at values 0, 0.25 and
    // 0.5.
    s->OnMouseDown(120, 60);
    s->OnMouseMove(160, 60);
    s->OnMouseMove(200, 60);
    EXPECT_EQ(owner.codes, (std::vector<int> {9, 9, 9}));
    EXPECT_DOUBLE_EQ(s->GetValue(9), 0.5);
    s->OnMouseUp(200, 60);
    s->OnMouseMove(240, 60);
    EXPECT_EQ(owner.codes.size(), 3u);
    EXPECT_DOUBLE_EQ(s->GetValue(9), 0.5);

    // A knob that sticks out of the grown rectangle takes presses there too.
    RecordingOwner other;
    CPicturesSet* t = ShownSet(&other);
    t->AddSlider(100, 50, bar, -10, -25, knob, 20, 10, 0); // knob 110..130 by 25..55
    // Moves the knob without a report; the list checked below holds only the code of the press.
    t->SetValue(10, 0.125);                                // knob 130..150
    // Above the grown rectangle, whose top is 40, so only the knob can take this press. The value
    // comes out as (140 - 120) / 160 = 0.125, the same as before, and is reported all the same.
    t->OnMouseDown(140, 30);
    EXPECT_EQ(other.codes, (std::vector<int> {10}));
    EXPECT_DOUBLE_EQ(t->GetValue(10), 0.125);
    t->OnMouseDown(130, 30); // on the knob's edge: not strictly inside
    EXPECT_EQ(other.codes.size(), 1u);
}

TEST_F(PicturesSetRuntimeTest, SliderWithoutARangeKeepsItsValue)
{
    CPicturesSet* s = ShownSet(&owner);
    // 200 wide with margins of 100: nothing to slide along.
    s->AddSlider(0, 0, bar, 0, 0, knob, 100, 9, 0);
    // The range is 200 - 2 * 100 = 0, so a pointer position cannot be turned into a value. The
    // press is still reported, but the value stays as set here.
    s->SetValue(9, 0.25);
    s->OnMouseDown(150, 10);
    EXPECT_EQ(owner.codes, (std::vector<int> {9}));
    EXPECT_EQ(s->GetValue(9), 0.25);
}

TEST_F(PicturesSetRuntimeTest, SlideClockRunsBothWays)
{
    CPicturesSet* s = ShownSet(&owner);
    AddPlainButton(s, 1, 0, 0);
    // Puts the clock at its start and sets its length to 1 s. A negative length, as in ShiftIn(-1)
    // below, keeps the current one.
    s->SetShiftState(false, 1.0);
    EXPECT_EQ(s->ShiftTime(), 0.0);
    s->ShiftIn(-1);
    EXPECT_TRUE(s->IsShifting());
    s->Update(0.75f, true);
    EXPECT_EQ(s->ShiftTime(), 0.75);
    s->OnMouseDown(5, 5);
    EXPECT_TRUE(owner.codes.empty()) << "no clicks while sliding";
    // Makes 1.5 s in all, but the clock stops at its length of 1.0, and clicks work again.
    s->Update(0.75f, true);
    EXPECT_EQ(s->ShiftTime(), 1.0);
    EXPECT_FALSE(s->IsShifting());
    s->OnMouseDown(5, 5);
    EXPECT_EQ(owner.codes, (std::vector<int> {1}));
    s->ShiftOut();
    s->Update(0.5f, true);
    EXPECT_EQ(s->ShiftTime(), 0.5);
    // Would run to -0.25; the clock stops at 0 on the way back.
    s->Update(0.75f, true);
    EXPECT_EQ(s->ShiftTime(), 0.0);
    EXPECT_FALSE(s->IsShifting());
    s->ShiftIn(2.0);
    s->Update(1.5f, true);
    EXPECT_EQ(s->ShiftTime(), 1.5);
    // Jumps straight to the far end. ShiftTime is in seconds and not a fraction, so it reads 2.0,
    // the length given to ShiftIn above.
    s->SetShiftState(true, -1);
    EXPECT_EQ(s->ShiftTime(), 2.0);
}

TEST_F(PicturesSetRuntimeTest, ElementAnimatorsDriveTheElementAlpha)
{
    CPicturesSet* s = NewSet(&owner);
    int a = s->AddPicture(button, 0, 0, 0, 0);
    int m = s->AddMask(0.4, 0, 0);
    EXPECT_EQ(s->GetAlpha(m), 0.4);
    s->Update(0.125f, true);
    EXPECT_EQ(s->GetAlpha(m), 0.4) << "the animator holds the mask's alpha";
    s->SetAlpha(a, 0.0);
    s->FadeInElement(a, 0.5);
    s->Update(0.25f, true);
    EXPECT_DOUBLE_EQ(s->GetAlpha(a), 0.5);
    // The flash takes over from the fade, which is only half done. A quarter of its 1 s period
    // lies halfway between 0.2 and 1.0, which is 0.6.
    s->StartFlash(a, 1.0, 0.2, 1.0);
    s->Update(0.25f, true);
    EXPECT_DOUBLE_EQ(s->GetAlpha(a), 0.2 + 0.8 * 0.5);
    // Stopping leaves the alpha where the flash had it: it neither returns to 1 nor goes on
    // changing.
    s->StopFlash(a);
    s->Update(0.25f, true);
    EXPECT_DOUBLE_EQ(s->GetAlpha(a), 0.6);
    // An unknown id reads as 0.0.
    EXPECT_EQ(s->GetAlpha(12345), 0.0);
}

TEST_F(PicturesSetRuntimeTest, SequencesAdvanceOneFrameAtMostPerUpdate)
{
    CPicturesSet* s = NewSet();
    auto* seq = new CFrameSequence();
    seq->frames = {button, bar, knob};
    seq->frameCount = 3;
    seq->frameTime = 0.25;
    s->AddSequence(seq, 1, 0, 0, 0);
    std::vector<int> frames;
    // The 1.0 s step is worth four frame times but moves on by one frame, from 1 to 2. The next
    // step wraps from the last frame back to 0.
    for (float dt : {0.125f, 0.25f, 1.0f, 0.25f, 0.25f, 0.25f})
        s->Update(dt, true), frames.push_back(seq->currentFrame);
    EXPECT_EQ(frames, (std::vector<int> {0, 1, 2, 0, 1, 2}));
    // An empty sequence stands.
    auto* empty = new CFrameSequence();
    s->AddSequence(empty, 2, 0, 0, 0);
    s->Update(1.0f, true);
    EXPECT_EQ(empty->currentFrame, 0);
}

// Stands in for a special object and counts its live instances, so that a test can tell which ones
// the set deleted.
struct CountingSpecial : CSpecialPicturesSet {
    // Raises the test's own counter and the global g_liveSkyCount together; the destructor lowers
    // both, and the test expects both back at 0.
    explicit CountingSpecial(int* alive) : live(alive) { ++*live; ++g_liveSkyCount; }
    ~CountingSpecial() override { --*live; --g_liveSkyCount; }
    void Render(double x, double y, double alpha, double scale, double value) override
    {
        renders.push_back({x, y, alpha, scale, value});
    }
    // Sums the time passed on, which shows whether the set's Update reached the object.
    void Update(double dt) override { time += dt; }
    int* live;
    double time = 0;
    std::vector<std::vector<double>> renders;
};

TEST_F(PicturesSetRuntimeTest, SpecialObjectsAreUpdatedAndDeletedWhenOwned)
{
    int live = 0;
    {
        CPicturesSet* s = NewSet();
        s->AddSpecial(88, 0, 0, 0);
        s->AddSpecial(89, 0, 0, 0);
        auto* owned = new CountingSpecial(&live);
        // Lives on the stack, so the set must not delete it and must be gone before this block
        // ends; sets.clear() below sees to that.
        CountingSpecial kept(&live);
        s->SetOwnedObject(88, owned);
        s->SetObject(89, &kept);
        s->Update(0.5f, true);
        EXPECT_EQ(owned->time, 0.5);
        EXPECT_EQ(kept.time, 0.5);
        EXPECT_EQ(static_cast<CSpecialPicturesSet*>(s->GetElementObject(88)), owned);
        sets.clear();
        EXPECT_EQ(live, 1) << "only the owned object goes with the set";
    }
    EXPECT_EQ(live, 0);
    EXPECT_EQ(g_liveSkyCount, 0);
}

TEST_F(PicturesSetRuntimeTest, ClearKeepingGhostsKeepsOnlyTheGhostIds)
{
    CPicturesSet* s = NewSet();
    CTexture* own = cache->GetTexture("b.png", false);
    s->AddGhost(1, 33335, 0, 0, 0);
    // Added as a ghost but dropped by Clear(true), while the picture with id 33337 stays: the id
    // decides, not the kind of element.
    s->AddGhost(2, 33338, 0, 0, 0);
    s->AddPicture(own, 33337, 0, 0, 0);
    // Makes the set give the picture back when the element is removed. Since the element is kept,
    // that must not happen during Clear(true).
    s->SetAutoRemove(33337);
    s->AddPicture(own, 33332, 0, 0, 0);
    s->Clear(true);
    ASSERT_EQ(s->ElementCount(), 2u);
    EXPECT_EQ(s->ElementAt(0).id, 33335);
    EXPECT_EQ(s->ElementAt(1).id, 33337);
    EXPECT_EQ(s->ElementAt(1).object, own) << "a kept element keeps its picture";
    // The last two log lines carry the element counts, 4 before and 2 after.
    EXPECT_EQ(engine.log.end()[-2], "before clear except ghosts:4");
    EXPECT_EQ(engine.log.end()[-1], "after clear except ghosts:2");
    s->Clear(false);
    EXPECT_EQ(s->ElementCount(), 0u);
}

TEST_F(PicturesSetRuntimeTest, OwnedPicturesGoBackToTheCacheOthersStay)
{
    Picture("own.png", 8, 8);
    Picture("lent.png", 8, 8);
    CPicturesSet* s = NewSet();
    s->AddPicture(cache->GetTexture("own.png", false), 1, 0, 0, 0);
    s->SetAutoRemove(1);
    s->AddPicture(cache->GetTexture("lent.png", false), 2, 0, 0, 0);
    // Counted relative to this point because the fixture's own three textures are loaded as well.
    int before = engine.LiveTextures();
    s->RemoveElement(1);
    EXPECT_EQ(engine.LiveTextures(), before - 1);
    EXPECT_EQ(s->ElementCount(), 1u);
    s->RemoveElement(1); // absent: nothing
    // The element with the lent picture goes with the set, yet its texture stays loaded: without
    // SetAutoRemove the set gives nothing back.
    sets.clear();
    EXPECT_EQ(engine.LiveTextures(), before - 1);
}

TEST_F(PicturesSetRuntimeTest, PositionsFollowTheParentChain)
{
    CPicturesSet* s = NewSet();
    s->SetPosition(1000, 1000);
    s->AddGhost(0, 1, 10, 20, 0);
    s->AddGhost(0, 2, 1, 2, 0);
    s->AddGhost(0, 3, 100, 200, 0);
    s->SetParent(2, 1);
    s->SetParent(3, 2);
    double x = 0, y = 0;
    ASSERT_TRUE(s->GetPosition(3, &x, &y));
    // The element's own offset plus those of its parents: 100 + 1 + 10, and 200 + 2 + 20 for y.
    // The set's origin of 1000 is not included.
    EXPECT_EQ(x, 111.0);
    EXPECT_EQ(y, 222.0);
    EXPECT_FALSE(s->GetPosition(4, &x, &y));
    // A loop of parents ends instead of recursing for ever.
    s->SetParent(1, 3);
    EXPECT_TRUE(s->GetPosition(3, &x, &y));
    s->Render();
}

TEST_F(PicturesSetRuntimeTest, ElementPositionMovesAButtonsHitRectangleAndTitle)
{
    CPicturesSet* s = NewSet();
    s->AddButton(10, 20, button, 1, nullptr, button, 30, 40, nullptr, -1, -1, -1, -1, 0);
    // Moves the button by (+5.5, -10). With -1 for the last two values the title moves along, from
    // (30, 40) to (35.5, 30); a button keeps its title position in w and h. The hit rectangle is
    // whole numbers, so 15.5 becomes 15.
    s->SetElementPosition(1, 15.5, 10, -1, -1);
    const CPictureElement* e = s->FindElement(1);
    EXPECT_EQ(e->hitLeft, 15);
    EXPECT_EQ(e->hitRight, 115);
    EXPECT_EQ(e->hitTop, 10);
    EXPECT_EQ(e->hitBottom, 50);
    EXPECT_EQ(e->w, 35.5);
    EXPECT_EQ(e->h, 30.0);
    // Anything but -1 is taken as the new title position, and that includes 0.
    s->SetElementPosition(1, 15.5, 10, 0, 7);
    EXPECT_EQ(e->w, 0.0);
    EXPECT_EQ(e->h, 7.0);
}

TEST_F(PicturesSetRuntimeTest, SortByZKeepsEqualZInOrder)
{
    CPicturesSet* s = NewSet();
    s->AddGhost(0, 1, 0, 0, 5);
    s->AddGhost(0, 2, 0, 0, 3);
    s->AddGhost(0, 3, 0, 0, 5);
    s->AddGhost(0, 4, 0, 0, 1);
    // Raises element 4 from z 1 to 9, which takes it from first place to last. Elements 1 and 3
    // share z 5 and must stay in the order they were added.
    s->SetZ(4, 9);
    s->SortByZ();
    std::vector<int> ids;
    for (const CPictureElement& e : s->Elements())
        ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<int> {2, 1, 3, 4}));
    // Text has one line more than it has newlines, so a trailing newline counts as starting
    // another line. Empty and null text have none.
    EXPECT_EQ(CountTextLines(""), 0);
    EXPECT_EQ(CountTextLines(nullptr), 0);
    EXPECT_EQ(CountTextLines("a"), 1);
    EXPECT_EQ(CountTextLines("a\nb\n"), 3);
}

TEST_F(PicturesSetRuntimeTest, SetsJoinAndLeaveTheirWindow)
{
    CRenderList renderList;
    CWidgetManager manager;
    // Both globals must be set before the first set is made, since a set joins the main window and
    // the render list as it is constructed.
    g_renderList = &renderList;
    g_widgetManager = &manager;
    auto* window = new CWidgetMainWnd();
    manager.SetMainWindow(window);

    auto* a = new CPicturesSet(&owner, 0);
    auto* b = new CPicturesSet(&owner, 250);
    // A z of 0 is replaced by 100; other values, such as 250, are kept.
    EXPECT_EQ(a->z, 100);
    EXPECT_EQ(b->z, 250);
    EXPECT_TRUE(a->notOwnedByWindow);
    EXPECT_EQ(window->WidgetCount(), 2u);
    EXPECT_EQ(renderList.Count(), 2u);
    EXPECT_TRUE(b->IsTopmost());
    delete b;
    EXPECT_TRUE(a->IsTopmost());
    EXPECT_EQ(window->WidgetCount(), 1u);
    EXPECT_EQ(renderList.Count(), 1u);

    // The window retires and is deleted before the set: the set goes quietly.
    manager.SetMainWindow(new CWidgetMainWnd());
    // Deletes the window that a was in, so the set's destructor must not reach for it any more.
    manager.DeleteRetiredWindows();
    delete a;
    EXPECT_TRUE(g_picturesSets.empty());

    // A set still in a retired window leaves it.
    auto* c = new CPicturesSet(&owner, 0);
    CWidgetMainWnd* current = manager.MainWindow();
    manager.SetMainWindow(new CWidgetMainWnd());
    EXPECT_TRUE(manager.IsRetired(current));
    delete c;
    EXPECT_EQ(current->WidgetCount(), 0u);

    manager.Clear();
    // The globals point at locals of this test and have to be reset before those go out of scope.
    g_widgetManager = nullptr;
    g_renderList = nullptr;
}

// Input goes to the newest set of the current window. A set made while
// there was no window, or one whose window was replaced, takes none and
// does not keep the sets of the current window from theirs.
TEST_F(PicturesSetRuntimeTest, OnlySetsOfTheCurrentWindowCountForTheTopmost)
{
    CRenderList renderList;
    CWidgetManager manager;
    g_renderList = &renderList;
    g_widgetManager = &manager;

    // Joins no window, and does not join the one set right after it either.
    auto* orphan = new CPicturesSet(&owner, 0); // no main window yet
    manager.SetMainWindow(new CWidgetMainWnd());
    auto* a = new CPicturesSet(&owner, 0);
    EXPECT_FALSE(orphan->TakesInput());
    EXPECT_TRUE(a->IsTopmost());
    // Newest set of the second window; it is kept past that window's deletion to show that age
    // alone does not make a set topmost.
    auto* late = new CPicturesSet(&owner, 0);
    EXPECT_TRUE(late->IsTopmost());
    // late's window is replaced and deleted; late lives on.
    manager.SetMainWindow(new CWidgetMainWnd());
    manager.DeleteRetiredWindows();
    // Here owner is the window holding the set, not the receiver of its messages. Deleting the
    // window clears it.
    EXPECT_EQ(late->owner, nullptr);
    auto* b = new CPicturesSet(&owner, 0);
    auto* stale = new CPicturesSet(&owner, 0);
    manager.MainWindow()->RemoveWidget(stale); // as if its window had let it go
    stale->owner = nullptr;
    // Both stale, which is newer, and late are passed over because neither belongs to the current
    // window.
    EXPECT_TRUE(b->IsTopmost());
    EXPECT_FALSE(stale->IsTopmost());
    EXPECT_FALSE(late->IsTopmost());
    delete a;
    delete orphan;
    delete late;
    delete stale;
    delete b;

    manager.Clear();
    g_widgetManager = nullptr;
    g_renderList = nullptr;
}

TEST_F(PicturesSetRuntimeTest, PressesOnButtonsTouchAreasAndCheckboxesClick)
{
    HeadlessEnv env;
    engine.AddFile("sound\\mouse_click.ogg", MakeOggTone(1, 22050, 2205));
    {
        CSoundManager sound;
        ASSERT_TRUE(sound.Init());
        // Set before any element is added, because buttons, touch areas and checkboxes pick up
        // their click sound when they are created.
        g_soundManager = &sound;
        CSoundSample* click = sound.GetSample("mouse_click.ogg");
        ASSERT_NE(click, nullptr);
        struct Case {
            const char* what;
            int kind;
            double x;
            bool clicks;
        } cases[] = {
            {"button", PE_BUTTON, 5, true},       {"touch area", PE_TOUCH, 5, true},
            {"checkbox", PE_CHECKBOX, 5, true},   {"button missed", PE_BUTTON, 500, false},
            {"slider", PE_SLIDER, 5, false},
        };
        for (const Case& c : cases) {
            // Sets of earlier rows stay alive, but each new one is the newest and so takes the
            // press.
            CPicturesSet* s = ShownSet(&owner);
            if (c.kind == PE_BUTTON)
                AddPlainButton(s, 1, 0, 0);
            else if (c.kind == PE_TOUCH)
                s->AddTouchArea(1, 0, 0, 50, 50);
            else if (c.kind == PE_CHECKBOX)
                s->AddCheckbox(0, 0, button, 1, nullptr, -1, -1, -1, -1, 0);
            else
                s->AddSlider(0, 0, bar, 0, 0, knob, 0, 1, 0);
            EXPECT_EQ(s->FindElement(1)->clickSound, c.kind == PE_SLIDER ? nullptr : click) << c.what;
            // Silences the sample left playing by the row before, so that IsPlaying answers for
            // this press alone.
            SoundSample_Stop(click);
            s->OnMouseDown(c.x, 5);
            EXPECT_EQ(SoundSample_IsPlaying(click), c.clicks) << c.what;
            s->SetClickSound(1, nullptr);
        }
        // The sets go first, so no element still refers to the sample when the sound manager shuts
        // down.
        sets.clear();
        sound.Shutdown();
        g_soundManager = nullptr;
    }
}

TEST_F(PicturesSetRuntimeTest, LayoutVideosPlayIntoTheirPictureUntilTheElementGoes)
{
    HeadlessEnv env;
    ScriptedMediaSystem* media = Headless_ScriptedMedia(env.platform.get());
    ASSERT_NE(media, nullptr);
    // Lets the scripted media play a video whose file was never added to the engine.
    media->script->needFiles = false;
    File("video.xml", "<ElementsList><Texture id=\"1\" fname=\"b.png\" video=\"video\\intro.avi\" duration=\"5\"/>"
                      "<Texture id=\"2\" video=\"video\\intro.avi\"/></ElementsList>");
    CPicturesSet* s = NewSet();
    ASSERT_TRUE(s->Load("video.xml"));
    CVideoClip* clip = s->FindElement(1)->videoClip;
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(s->FindElement(2)->videoClip, nullptr) << "no picture, no video";
    EXPECT_TRUE(clip->playing);
    ASSERT_NE(clip->renderer, nullptr);
    // The layout's picture and the fixture's button come from the same file, so they share a
    // texture, and the video is drawn into it.
    EXPECT_EQ(clip->renderer->Texture(), button->texture);
    ScriptedMediaGraph* graph = media->script->graph;
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(graph->Recorded().running);
    // Past the loop time the update sends the video back to the start.
    graph->SetReportedPosition(6.0);
    s->Update(0.125f, true);
    EXPECT_EQ(graph->Recorded().seeks, (std::vector<double> {0.0}));
    s->RemoveElement(1);
    // Removing the element stops the graph but leaves it in place, so it can still be read here;
    // Video_ReleaseGraph lets it go at the end.
    EXPECT_FALSE(graph->Recorded().running);
    sets.clear();
    Video_ReleaseGraph();
}

} // namespace
