/*
 * Checks how the city turns the player's stage into built elements, reads its changes file, keeps
 * its sky and plays build-ups. The tests put the files in place before LoadHouse, then step the
 * city with Update or with Run, whose frames last 1/64 s. An element with startId S has the
 * pictures S to S + 49 for before it is built and S + 50 to S + 99 for after. Results are read
 * from picture alphas, builtCount, the live effects and the messages that owner records.
 */
#include <cmath>

#include "city_fixture.h"
#include "effects/flying_spark.h"
#include "engine/engine.h"
#include "services/resources/texture.h"

namespace {

using CityTest = CityWorld;

// A level of 0 leaves the attribute out, which gives an element without a stage. Trails go in the
// body, and further attributes such as when_ready in extra.
std::string Change(int level, int startId, const std::string& body = "", const std::string& extra = "")
{
    std::string s = "<Change";
    if (level)
        s += " level=\"" + std::to_string(level) + "\"";
    s += " startId=\"" + std::to_string(startId) + "\" " + extra + ">" + body + "</Change>";
    return s;
}

// With x and y both 0 neither attribute is written, so the spark has to take its aim from the
// trail's first picture. If one of them is set, both are written.
std::string Trail(double time, std::vector<int> ids, int x = 0, int y = 0)
{
    std::string s = "<Trail time=\"" + std::to_string(time) + "\"";
    if (x || y)
        s += " x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"";
    s += ">";
    for (int id : ids)
        s += "<Object id=\"" + std::to_string(id) + "\"/>";
    return s + "</Trail>";
}

// ---------------------------------------------------------------------------
// What the profile has built

TEST_F(CityTest, RefreshShowsWhatTheProfileHasBuilt)
{
    // Element stages: E1 1, E2 4, E3 none, E4 7, E5 9 (startId 0: ends every
    // search for a block), E6 11 (behind E5, so its pictures are in no block).
    Changes("<ElementsList>" + Change(1, 100) + Change(3, 200) + Change(200, 300) + Change(5, 400) + Change(6, 0)
            + Change(7, 600) + "</ElementsList>");
    // These ids sit on both sides of the before/after split: 249 is the last before picture of E2
    // and 250 its first after picture. 650 would belong to E6 and 5000 to nothing, so both stay
    // hidden in every row.
    const std::vector<int> ids = { 101, 150, 249, 250, 310, 360, 499, 650, 5000 };
    std::string body;
    for (int id : ids)
        body += Pic(id);
    Layout(body + Pic(99) + Pic(30000));
    LoadHouse();
    // Neither alpha is a value a refresh would set (0 or 1), so a write to these two ids would
    // show at the end.
    house->Layout()->SetAlpha(99, 0.5);
    house->Layout()->SetAlpha(30000, 0.25);

    struct Row {
        int stage;
        bool completed;
        int built;
        const char* shown; // for ids, in order
    };
    // An element counts as built once the stage is past its own: at stage 4 E2 is still a plan, at
    // stage 5 picture 249 gives way to 250. The count is the place of the last element passed, so
    // at stage 8 it goes from 2 to 4 and takes E3 along, which has no stage. A completed campaign
    // gives 29 even with stage 3.
    const Row rows[] = {
        { 1, false, 0, "101010000" },
        { 2, false, 1, "011010000" },
        { 4, false, 1, "011010000" },
        { 5, false, 2, "010110000" },
        { 8, false, 4, "010101100" },
        { 9, false, 4, "010101100" },
        { 10, false, 5, "010101100" },
        { 12, false, 6, "010101100" },
        { 3, true, 29, "010101100" },
    };
    // One house serves all rows, so a refresh also has to undo what the row before it showed.
    for (const Row& r : rows) {
        SetStage(r.stage);
        SetCompleted(r.completed);
        house->RefreshBuiltElements();
        EXPECT_EQ(house->builtCount, r.built) << "stage " << r.stage;
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(Alpha(ids[i]), r.shown[i] == '1' ? 1.0 : 0.0) << "stage " << r.stage << ", id " << ids[i];
    }
    // Ids outside 100..29999 are not the city's to touch.
    EXPECT_EQ(Alpha(99), 0.5);
    EXPECT_EQ(Alpha(30000), 0.25);
}

TEST_F(CityTest, ACompletedCampaignShows29ElementsAndStartsNoBuildUp)
{
    std::string changes = "<ElementsList>", body;
    // Only the first 8 elements get a level; the rest have no stage and can be shown as built only
    // through the completed campaign.
    for (int k = 1; k <= 30; ++k) {
        changes += Change(k <= 8 ? k : 0, k * 100);
        body += Pic(k * 100) + Pic(k * 100 + 50);
    }
    Changes(changes + "</ElementsList>");
    Layout(body);
    LoadHouse();
    // The argument is a stage, not a level: stage 4 is match-3 level 3, which belongs to the third
    // element. It is asked before completion because afterwards the same call gives 0.
    EXPECT_EQ(house->FindElementForLevel(4), 3) << "level 3 is stage 4";
    SetCompleted(true);
    house->RefreshBuiltElements();
    EXPECT_EQ(house->builtCount, 29);
    EXPECT_EQ(Alpha(2950), 1.0);
    EXPECT_EQ(Alpha(2900), 0.0);
    EXPECT_EQ(Alpha(3000), 1.0) << "the thirtieth stays unbuilt";
    EXPECT_EQ(Alpha(3050), 0.0);
    EXPECT_EQ(house->FindElementForLevel(4), 0);
    EXPECT_EQ(house->CountStagesToNextElement(), 0);
}

TEST_F(CityTest, StagesToTheNextElementCountOnlyMatchThreeStages)
{
    // E1 at stage 2, E2 at stage 9 (level 6), E3 at stage 12.
    Changes("<ElementsList>" + Change(2, 100) + Change(6, 200) + Change(8, 300) + "</ElementsList>");
    Layout("");
    LoadHouse();
    struct Row {
        int stage, expected;
    };
    // From stage 3 to 9: stages 4, 6, 7 and 9 are match-3 stages.
    for (const Row& r : { Row { 1, 2 }, Row { 2, 1 }, Row { 3, 4 }, Row { 9, 1 }, Row { 10, 2 }, Row { 13, 0 } }) {
        SetStage(r.stage);
        EXPECT_EQ(house->CountStagesToNextElement(), r.expected) << "stage " << r.stage;
    }
    EXPECT_EQ(house->FindElementForLevel(9), 2);
    // Stage 3 is not a match-3 stage, so no element can wait for it.
    EXPECT_EQ(house->FindElementForLevel(3), 0);
}

// ---------------------------------------------------------------------------
// The changes file

TEST_F(CityTest, ChangesFileLimitsAndDefaults)
{
    std::string changes = "<Other><Change level=\"1\" startId=\"9900\"/></Other><ElementsList>";
    std::string trails;
    // Two trails more than the 30 that are read, each with two objects more than the 20 that are
    // read. The ids run from 100 to 121, so the last one kept is 119, and a trail's time equals
    // its index.
    for (int t = 0; t < 32; ++t) {
        std::vector<int> ids;
        for (int o = 0; o < 22; ++o)
            ids.push_back(100 + o);
        trails += Trail(t, ids);
    }
    // The Note element must not use up a trail slot; if it did, trails[29] would not have the time
    // 29.
    changes += Change(1, 100, "<Note/>" + trails, "when_ready=\"First\"");
    changes += "</ElementsList><ElementsList>";
    // The first trail leaves out its time and objects. The second mixes unusable values with a
    // good y, to show that attributes fall back one by one: x becomes 0 while y stays 40.
    changes += Change(0, 200, "<Trail color=\"FF0000\" x=\"5\"/><Trail color=\"zz\" time=\"1e9\" x=\"900000\" y=\"40\"/>");
    // With the two elements above this makes 32. The thirtieth, at index 29, has startId 3000, and
    // the last two are dropped.
    for (int k = 3; k <= 32; ++k)
        changes += Change(0, k * 100);
    Changes(changes + "</ElementsList>");
    Layout("");
    LoadHouse();

    const CHouseElement& e1 = house->Element(0);
    EXPECT_EQ(e1.stage, 1);
    EXPECT_EQ(e1.startId, 100) << "top-level elements other than ElementsList are skipped";
    EXPECT_EQ(e1.whenReady, "First");
    for (const CHouseTrail& t : e1.trails) {
        EXPECT_TRUE(t.defined) << "30 trails are read";
        EXPECT_EQ(t.objectIds.back(), 119) << "20 objects per trail are read";
    }
    EXPECT_EQ(e1.trails[29].time, 29.0);
    const CHouseElement& e2 = house->Element(1);
    EXPECT_EQ(e2.startId, 200) << "every ElementsList is read in order";
    EXPECT_EQ(e2.stage, 0);
    EXPECT_EQ(e2.trails[0].color, 0xFF0000u);
    EXPECT_EQ(e2.trails[0].x, 5);
    // An id of 0 means that the trail has no picture.
    EXPECT_EQ(e2.trails[0].objectIds[0], 0);
    EXPECT_EQ(e2.trails[1].color, 0x50DD70u) << "an unreadable colour keeps the default";
    // A trail that would hold the build-up for ages falls back to the defaults.
    EXPECT_EQ(e2.trails[1].time, 0.0);
    EXPECT_EQ(e2.trails[1].x, 0);
    EXPECT_EQ(e2.trails[1].y, 40);
    EXPECT_FALSE(e2.trails[2].defined);
    EXPECT_EQ(house->Element(29).startId, 3000) << "30 elements are read";
}

TEST_F(CityTest, MissingChangesFileLeavesTheCityEmptyAndIdle)
{
    // The effects are there but no changes file is, so whatever stays idle does so for want of
    // elements.
    EffectFiles();
    Layout(Pic(100) + Pic(150) + Pic(250));
    LoadHouse();
    EXPECT_EQ(house->buildingElement, 0);
    EXPECT_EQ(house->buildTime, 0);
    EXPECT_EQ(house->shakePhase, 0);
    EXPECT_EQ(house->builtCount, 0);
    EXPECT_EQ(house->FindElementForLevel(1), 0);
    EXPECT_EQ(house->CountStagesToNextElement(), 0);
    SetStage(5);
    house->RefreshBuiltElements();
    // Without elements no id lies in a block, so before pictures are hidden as well as after
    // pictures.
    for (int id : { 100, 150, 250 })
        EXPECT_EQ(Alpha(id), 0.0) << id;
    Run(10);
    EXPECT_FALSE(house->IsBuilding());
    EXPECT_TRUE(owner.codes.empty());

    // An unparsable one does the same.
    DeleteHouse();
    // The Change is never closed. Its startId must not survive from the part before the error.
    Changes("<ElementsList><Change level=\"1\" startId=\"100\">");
    LoadHouse();
    EXPECT_EQ(house->FindElementForLevel(1), 0);
    EXPECT_EQ(house->Element(0).startId, 0);
}

// ---------------------------------------------------------------------------
// The sky's place

TEST_F(CityTest, TheSkyLivesInSpecialElement88OrNowhere)
{
    SkyFiles();
    Layout("<Special id=\"88\"/>");
    LoadHouse();
    ASSERT_NE(house->Sky(), nullptr);
    // The cast brings both pointers to the same base type, so the comparison is about the same
    // object.
    EXPECT_EQ(house->Layout()->GetElementObject(88), static_cast<CSpecialPicturesSet*>(house->Sky()));
    EXPECT_EQ(g_liveSkyCount, liveSkiesBefore + 1);
    EXPECT_GE(house->Sky()->StarCount(), 3000);
    DeleteHouse();
    EXPECT_EQ(g_liveSkyCount, liveSkiesBefore);
    // The rest needs no stars (they only cost time).
    engine.files.erase("graph\\particles\\010.png");

    // No Special 88: the sky is not kept, and no other element gets it.
    Layout(Pic(88) + "<Special id=\"87\"/>");
    LoadHouse();
    EXPECT_EQ(house->Sky(), nullptr);
    EXPECT_EQ(g_liveSkyCount, liveSkiesBefore);
    // The lookup by id finds the picture, but only an element of the Special kind can hold a sky.
    EXPECT_EQ(house->Layout()->FindElement(88)->kind, PE_TEXTURE);
    EXPECT_EQ(house->Layout()->GetElementObject(87), nullptr);
    Run(3);
    DeleteHouse();

    // Two Special 88: only the first holds it.
    Layout("<Special id=\"88\"/><Special id=\"88\"/>");
    LoadHouse();
    // Both elements have id 88, so the second one can only be reached by its position.
    EXPECT_EQ(house->Layout()->ElementAt(1).object, nullptr);
    Run(3);
}

TEST_F(CityTest, TheCityGivesItsPicturesBackOnceWhenItGoes)
{
    SkyFiles();
    Layout("<Special id=\"88\"/>" + Pic(150));
    LoadHouse();
    Run(5);
    // The handle has to be taken now, as the sky and its texture pointer go with the house.
    HTEXTURE star = house->Sky()->starTexture->texture;
    EXPECT_EQ(engine.textureFrees[star], 0);
    DeleteHouse();
    EXPECT_EQ(engine.textureFrees[star], 1);
    cache.reset();
    g_resourceCache = nullptr;
    // By now both the house and the cache have let go of their textures. A handle released by both
    // would show 2 frees here.
    for (const auto& [handle, frees] : engine.textureFrees)
        EXPECT_LE(frees, 1) << engine.textures[handle].name;
}

// ---------------------------------------------------------------------------
// Build-ups

TEST_F(CityTest, TrailsLaunchStrictlyAfterTheirTime)
{
    EffectFiles();
    Changes("<ElementsList>" + Change(1, 100, Trail(0, { 150 }, 600, 300) + Trail(0.5, { 151 }, 600, 300))
            + "</ElementsList>");
    Layout(Pic(150) + Pic(151));
    LoadHouse();
    house->StartBuilding(1);
    EXPECT_TRUE(house->IsBuilding());
    // Held by reference, so the started flags below are read live after each update.
    const CHouseElement& e = house->Element(0);

    // Steps of 0.25 are exact in binary, so buildTime meets the second trail's 0.5 exactly and the
    // test can tell "past" from "reached".
    house->Update(0.0);
    EXPECT_FALSE(e.trails[0].started) << "no time has passed";
    house->Update(0.25);
    EXPECT_TRUE(e.trails[0].started);
    EXPECT_FALSE(e.trails[1].started);
    house->Update(0.25);
    EXPECT_EQ(house->buildTime, 0.5);
    EXPECT_FALSE(e.trails[1].started) << "a time equal to the trail's is not past it";
    house->Update(0.25);
    EXPECT_TRUE(e.trails[1].started);
    ASSERT_EQ(house->Effects().size(), 2u);

    // Every spark comes from beyond a screen edge towards its target.
    for (const auto& effect : house->Effects()) {
        const CFlyingSpark& s = *effect->spark;
        EXPECT_TRUE(s.X0 == -30 || s.X0 == 1400 || s.Y0 == -30 || s.Y0 == 1000) << s.X0 << ", " << s.Y0;
        EXPECT_EQ(s.X3, 600);
        EXPECT_EQ(s.Y3, 300);
    }
    EXPECT_TRUE(RunBuild());
    EXPECT_EQ(house->builtCount, 1);
}

TEST_F(CityTest, ASparkAimsAtTheCentreOfItsFirstPicture)
{
    EffectFiles();
    // None of these trails has a place of its own. The first lists two pictures and only 150, at
    // (300, 200), may set the aim; the expected (320, 210) is that place plus half the picture's
    // size.
    Changes("<ElementsList>" + Change(1, 100, Trail(0, { 150, 151 }) + Trail(0, { 0 }) + Trail(0, { 177 }))
            + "</ElementsList>");
    Layout(Pic(150, 300, 200) + Pic(151, 10, 10));
    LoadHouse();
    house->StartBuilding(1);
    house->Update(0.1);
    // The trail without a picture to aim at, and the one whose picture the
    // layout lacks, launch nothing.
    ASSERT_EQ(house->Effects().size(), 1u);
    const CFlyingSpark& s = *house->Effects().front()->spark;
    EXPECT_EQ(s.X3, 320);
    EXPECT_EQ(s.Y3, 210);
    EXPECT_TRUE(RunBuild());
}

TEST_F(CityTest, PicturesChangeByTheirPlaceInTheBlock)
{
    EffectFiles();
    // Element 4 starts at 400, so 437 and 449 are before pictures that fade out, while 450, 487
    // and 488 fade in. 449 and 450 test the split itself, and 488 is of a kind that is no picture.
    Changes("<ElementsList>" + Change(1, 100) + Change(2, 200) + Change(3, 300) + Change(4, 400,
            Trail(0, { 437, 487, 488, 450, 449 }, 700, 400)) + "</ElementsList>");
    Layout(Pic(437) + Pic(487) + "<Ghost id=\"488\"/>" + Pic(450) + Pic(449));
    LoadHouse();
    // Element 4 has level 4, which is stage 6. The player stands on that stage and has not passed
    // it, so three elements are built.
    SetStage(6);
    house->RefreshBuiltElements();
    ASSERT_EQ(house->builtCount, 3);
    EXPECT_EQ(Alpha(437), 1.0);
    EXPECT_EQ(Alpha(487), 0.0);
    EXPECT_EQ(Alpha(488), 0.0);

    house->StartBuilding(4);
    // The list is empty until the trail launches, so it must be checked before front() is used.
    while (house->Effects().empty() || !house->Effects().front()->arrived)
        Run(1);
    for (const char* line : { "House element 437 ready", "House element 487 ready", "House element 449 ready" })
        EXPECT_NE(std::find(engine.log.begin(), engine.log.end(), line), engine.log.end()) << line;
    Run(32); // half a second
    EXPECT_LT(Alpha(437), 1.0);
    EXPECT_GT(Alpha(487), 0.0);
    EXPECT_GT(Alpha(450), 0.0);
    EXPECT_LT(Alpha(449), 1.0);
    // A picture fades with a pulse over 1 s, any other kind plainly over 2 s.
    Run(48);
    // 80 frames have passed since the arrival, 1.25 s: the 1 s fades are over, and the 2 s fade of
    // 488 is a little over half way.
    EXPECT_EQ(Alpha(437), 0.0);
    EXPECT_EQ(Alpha(487), 1.0);
    EXPECT_GT(Alpha(488), 0.4);
    EXPECT_LT(Alpha(488), 0.9);
    EXPECT_TRUE(RunBuild());
    EXPECT_EQ(house->builtCount, 4);
    // Another second brings the slow fade past its 2 s.
    Run(64);
    EXPECT_EQ(Alpha(488), 1.0);
}

TEST_F(CityTest, AnArrivalShakesTheCityByAPixelForAFewFrames)
{
    EffectFiles();
    Changes("<ElementsList>" + Change(1, 100, Trail(0, { 150 }, 500, 500)) + "</ElementsList>");
    Layout(Pic(150));
    LoadHouse();
    house->StartBuilding(1);
    // The phase leaves 0 when the spark arrives and is 0 again when the shake is over, so the two
    // loops bracket exactly one shake.
    while (house->shakePhase == 0)
        Run(1);
    double maxOffset = 0;
    int frames = 0;
    while (house->shakePhase > 0) {
        double y = 0;
        house->Layout()->GetPosition(0, nullptr, &y);
        maxOffset = std::max(maxOffset, std::fabs(y));
        Run(1);
        ++frames;
    }
    // Both start at 1, so a 0 afterwards was really written by GetPosition.
    double x = 1, y = 1;
    house->Layout()->GetPosition(0, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_LE(maxOffset, 1.0);
    // Without a lower bound a layout that never moved would pass as well.
    EXPECT_GT(maxOffset, 0.1);
    // 8 pi at 40 per second: about 0.63 s of 1/64 s frames.
    EXPECT_NEAR(frames, 40, 2);
}

TEST_F(CityTest, TheDialogueOfAnElementFollowsItsBuildUp)
{
    EffectFiles();
    // Three cases in one file: a dialogue without trails, neither dialogue nor trails, and a
    // dialogue that has to wait for a trail.
    Changes("<ElementsList>" + Change(1, 100, "", "when_ready=\"Quick\"") + Change(2, 200)
            + Change(3, 300, Trail(0, { 350 }, 400, 300), "when_ready=\"Bridge\"") + "</ElementsList>");
    Layout(Pic(350));
    LoadHouse();

    // Without trails: over on the first update, the dialogue at once.
    house->StartBuilding(1);
    house->Update(1.0 / 64);
    EXPECT_FALSE(house->IsBuilding());
    EXPECT_EQ(house->builtCount, 1);
    ASSERT_EQ(owner.codes.size(), 1u);
    EXPECT_EQ(owner.codes[0], HOUSE_MSG_DIALOGUE);
    EXPECT_EQ(owner.senders[0], nullptr);
    EXPECT_EQ(owner.names[0], "Quick");
    EXPECT_TRUE(owner.took[0]) << "the dialogue is made for the owner to run";

    // No dialogue named: nothing to tell.
    house->StartBuilding(2);
    Run(1);
    EXPECT_EQ(house->builtCount, 2);
    EXPECT_EQ(owner.codes.size(), 1u);

    // With a trail: only once its effects have died out.
    house->StartBuilding(3);
    // Shows that the loop really saw the time between the arrival and the end, when the message
    // must still be held back.
    bool arrived = false;
    while (house->IsBuilding()) {
        Run(1);
        if (!house->Effects().empty() && house->Effects().front()->arrived)
            arrived = true;
        // Asked again after the step, because the step that ends the build-up also sends the
        // message.
        if (house->IsBuilding()) {
            EXPECT_EQ(owner.codes.size(), 1u);
        }
    }
    EXPECT_TRUE(arrived);
    EXPECT_EQ(house->builtCount, 3);
    ASSERT_EQ(owner.codes.size(), 2u);
    EXPECT_EQ(owner.names[1], "Bridge");
    EXPECT_TRUE(owner.took[1]);
}

TEST_F(CityTest, ABuildUpStartedDuringAnotherKeepsEachRecordsOwnTrails)
{
    EffectFiles();
    // The trails of element 2 wait 3 s, which leaves time for the first spark to land while
    // element 2 is the one being built. Both elements have a trail 0, so taking the trail from the
    // current element would change 250 in place of 150.
    Changes("<ElementsList>" + Change(1, 100, Trail(0, { 150 }, 683, 384))
            + Change(2, 200, Trail(3, { 250 }, 683, 384) + Trail(3, { 251 }, 683, 384)) + "</ElementsList>");
    Layout(Pic(150) + Pic(250) + Pic(251));
    LoadHouse();
    house->RefreshBuiltElements();
    house->StartBuilding(1);
    Run(1);
    ASSERT_EQ(house->Effects().size(), 1u);
    house->StartBuilding(2);
    // The clock starts again for the new element, but the spark in flight stays and remembers that
    // it belongs to element 1.
    EXPECT_EQ(house->buildTime, 0);
    const CHouseTrailEffect& first = *house->Effects().front();
    EXPECT_EQ(first.element, 1);
    // The reference is into an effect that the house owns, so it is not used once the effect has
    // arrived and may be removed.
    while (!first.arrived)
        Run(1);
    EXPECT_LT(house->buildTime, 3.0);
    // 1.25 s, enough for the 1 s fade of a picture.
    Run(80);
    EXPECT_EQ(Alpha(150), 1.0) << "the first element's own picture changed";
    EXPECT_EQ(Alpha(250), 0.0);
    EXPECT_EQ(Alpha(251), 0.0);
    EXPECT_TRUE(RunBuild());
    EXPECT_EQ(house->builtCount, 2);
    Run(80);
    EXPECT_EQ(Alpha(250), 1.0);
    EXPECT_EQ(Alpha(251), 1.0);
}

TEST_F(CityTest, MissingDescriptionsAndSamplesDoNotHoldTheBuildUpBack)
{
    // EffectFiles is not called, so there is no trail description to load; the trail must still
    // run its course and let the build-up end.
    Changes("<ElementsList>" + Change(1, 100, Trail(0, { 150 }, 400, 400)) + "</ElementsList>");
    Layout(Pic(150));
    LoadHouse();
    EXPECT_EQ(house->trailDesc, nullptr);
    house->StartBuilding(1);
    EXPECT_TRUE(RunBuild());
    EXPECT_EQ(house->builtCount, 1);
}

TEST_F(CityTest, AnOutOfRangeElementStartsNothing)
{
    Layout("");
    LoadHouse();
    // StartBuilding counts from 1 to 30, unlike Element, which counts from 0. These values lie
    // just outside that range and far beyond it.
    for (int n : { 0, -1, 31, 1000 }) {
        house->StartBuilding(n);
        EXPECT_FALSE(house->IsBuilding()) << n;
    }
}

// ---------------------------------------------------------------------------
// The wired pictures

std::string TwelveElements(const std::string& twelfth = "")
{
    // Only the twelfth element has a level. At stage 13 the count therefore goes straight to 12,
    // and the tests set any other count by hand.
    std::string s = "<ElementsList>";
    for (int k = 1; k <= 11; ++k)
        s += Change(0, k * 100);
    s += Change(8, 1200, twelfth); // level 8 is stage 12
    for (int k = 13; k <= 24; ++k)
        s += Change(0, k * 100);
    return s + "</ElementsList>";
}

TEST_F(CityTest, PicturesRetiredByElementTwelveFadeOutAndStayHidden)
{
    Changes(TwelveElements());
    Layout(Pic(452) + Pic(754) + Pic(1052) + Pic(2154));
    LoadHouse();
    house->RefreshBuiltElements();
    // Set by hand, since elements 1 to 11 have no stage a refresh could count.
    house->builtCount = 11;
    for (int id : { 452, 754, 1052 })
        house->Layout()->SetAlpha(id, 1.0);

    // Element 12 has no trails, so its build-up ends in the first frame, and that same frame
    // starts the fades at 0.99.
    house->StartBuilding(12);
    Run(1);
    EXPECT_EQ(house->builtCount, 12);
    EXPECT_EQ(Alpha(452), 0.99);
    Run(1);
    EXPECT_LT(Alpha(452), 0.99);
    EXPECT_GT(Alpha(452), 0.98);
    // With the two frames above this is just over 6 s; the next runs bring it to 8 s and 15 s. The
    // three pictures fade at different speeds: 1052 is gone first, then 452, and 754 last.
    Run(64 * 6); // 6 s
    EXPECT_EQ(Alpha(1052), 0.0);
    EXPECT_GT(Alpha(452), 0.0);
    Run(64 * 2); // 8 s
    EXPECT_EQ(Alpha(452), 0.0);
    EXPECT_GT(Alpha(754), 0.0) << "15 s";
    Run(64 * 7);
    EXPECT_EQ(Alpha(754), 0.0);

    // A city made anew shows them whole after its refresh; its first update
    // hides them.
    DeleteHouse();
    LoadHouse();
    SetStage(13);
    house->RefreshBuiltElements();
    EXPECT_EQ(house->builtCount, 12);
    EXPECT_EQ(Alpha(452), 1.0);
    Run(1);
    for (int id : { 452, 754, 1052 })
        EXPECT_EQ(Alpha(id), 0.0) << id;

    // The match-3 screen's check fades in what a refresh would show.
    house->builtCount = 5;
    house->specialsCheckRequested = true;
    Run(2);
    EXPECT_FALSE(house->specialsCheckRequested);
    EXPECT_GT(Alpha(452), 0.0) << "element 4 built: its after picture";
    EXPECT_EQ(Alpha(754), 0.0) << "element 7 not built";
    EXPECT_EQ(Alpha(2154), 0.0);
}

TEST_F(CityTest, TheLightsFollowElementsNineAndTen)
{
    Changes(TwelveElements());
    Layout(Pic(751) + Pic(752) + Pic(753) + Pic(950) + Pic(1050));
    LoadHouse();
    struct Row {
        int built;
        double a950, a1050;
        double lights; // -1: left as it was
    };
    // With 8 built the lights go out once 950 is fully shown. With 9 built they come back once
    // 1050 is fully shown, and from 10 on they are lit whatever the two alphas are. With 7 built
    // nothing is touched, even with both at 1.
    const Row rows[] = {
        { 7, 1, 1, -1 }, { 8, 0.5, 0, -1 }, { 8, 1, 0, 0 }, { 9, 1, 0.5, 0 }, { 9, 1, 1, 1 }, { 10, 0, 0, 1 },
        { 20, 0, 0, 1 },
    };
    for (const Row& r : rows) {
        house->builtCount = r.built;
        // 0.5 is neither on nor off, so a row that leaves the lights alone can be told from one
        // that sets them.
        for (int id : { 751, 752, 753 })
            house->Layout()->SetAlpha(id, 0.5);
        house->Layout()->SetAlpha(950, r.a950);
        house->Layout()->SetAlpha(1050, r.a1050);
        house->Update(0.01);
        for (int id : { 751, 752, 753 })
            EXPECT_EQ(Alpha(id), r.lights < 0 ? 0.5 : r.lights) << "built " << r.built << ", id " << id;
    }

    // While element 10 is built the lights flicker.
    house->builtCount = 9;
    // In the table 9 built with 1050 full gave lights at 1, so the dark updates counted below come
    // from the build-up.
    house->Layout()->SetAlpha(1050, 1.0);
    house->StartBuilding(10);
    house->elements[9].trails[0].defined = true; // keeps the build-up running
    // The loop covers only 0.4 s, so this trail never launches.
    house->elements[9].trails[0].time = 100;
    // Any alpha other than 1 counts as off. The limits ask only that both states come up
    // repeatedly, not for a certain rhythm.
    int on = 0, off = 0;
    for (int i = 0; i < 40; ++i) {
        house->Update(0.01);
        (Alpha(751) == 1.0 ? on : off) += 1;
    }
    EXPECT_GT(on, 5);
    EXPECT_GT(off, 5);
}

} // namespace
