// The demo city as baked: every element has its pictures and a build-up
// that ends, leaving the element shown as built.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "city/house.h"
#include "city/sky.h"
#include "effects/effects_loaders.h"
#include "gui/pictures_set.h"
#include "services/persistence/profiles.h"
#include "services/resources/resource_cache.h"
#include "services/resources/resource_loaders.h"
#include "support/content_world.h"

namespace {

// Runs the baked city on a CHouse stepped by hand, with nothing drawn. SetUp builds a new world
// and house for each test, so built elements and recorded messages don't carry over from one test
// to the next. The tests check the layout's data first, then the dialogue names, then play every
// build-up through Step.
class CityContent : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here returns with world and house still null; the test body is not run, but
        // TearDown is, and its resets accept null pointers.
        if (!ContentTreeBaked())
            GTEST_SKIP() << "the build baked no content";
        // The particle and beam descriptions, as the game's start-up installs them.
        Effects_InstallResourceLoaders();
        world = std::make_unique<ContentWorld>();
        house = std::make_unique<CHouse>();
        g_house = house.get();
        house->Load(&owner);
        house->RefreshBuiltElements();
    }

    void TearDown() override
    {
        // The house goes before the world whose resources it was loaded from. The loaders are
        // global, so they are put back to their defaults for the tests that follow.
        house.reset();
        world.reset();
        g_resourceLoaders = CResourceLoaders();
    }

    // The city's frames without drawing: its layout (with the sky), then the city.
    void Step(double dt)
    {
        // The layout advances first, so the house's step works on pictures already moved to this
        // frame.
        house->Layout()->Update(float(dt), true);
        house->Update(dt);
    }

    bool Has(int id) const { return house->Layout()->FindElement(id) != nullptr; }

    std::unique_ptr<ContentWorld> world;
    RecordingReceiver owner;
    std::unique_ptr<CHouse> house;
};

// Pictures the build-ups of later elements retire.
const std::set<int> kRetired = { 452, 754, 1052, 2154 };

TEST_F(CityContent, EveryElementHasItsPicturesAndTrailsThatNameThem)
{
    ASSERT_NE(house->Sky(), nullptr);
    EXPECT_GE(house->Sky()->StarCount(), 3000);
    int lastStage = 0;
    for (int k = 1; k <= CHouse::kCompletedCount; ++k) {
        const CHouseElement& e = house->Element(k - 1);
        // Element k owns the ids from k * 100 up to k * 100 + 99. For element 7, 700 to 749 show
        // it unbuilt and 750 to 799 built. The checks below rely on this, so a mismatch ends the
        // test.
        ASSERT_EQ(e.startId, k * 100) << "element " << k;
        // The refresh counts the elements built in slot order: their stages
        // must come in the campaign's order, and each be a match-3 stage.
        if (e.stage != 0) {
            const CStageEntry* stage = g_profiles->GetStage(e.stage);
            ASSERT_NE(stage, nullptr) << "element " << k;
            EXPECT_EQ(stage->kind, STAGE_LEVEL) << "element " << k;
            // Strictly greater, so two elements sharing a stage fail too. Elements with stage 0
            // are passed over and leave lastStage alone.
            EXPECT_GT(e.stage, lastStage) << "element " << k << " is built before the one in front of it";
            lastStage = e.stage;
        }
        bool before = false, after = false;
        for (const CPictureElement& p : house->Layout()->Elements()) {
            before = before || (p.id >= k * 100 && p.id < k * 100 + 50);
            after = after || (p.id >= k * 100 + 50 && p.id < k * 100 + 100);
        }
        EXPECT_TRUE(before) << "element " << k << " has no picture before it is built";
        EXPECT_TRUE(after) << "element " << k << " has no picture after it is built";
        bool anyTrail = false;
        for (const CHouseTrail& t : e.trails) {
            if (!t.defined)
                continue;
            anyTrail = true;
            // A trail has a fixed target only when both coordinates are nonzero; otherwise its
            // first object must exist to be aimed at.
            EXPECT_TRUE((t.x != 0 && t.y != 0) || Has(t.objectIds[0])) << "element " << k << ": a trail aims nowhere";
            for (int id : t.objectIds)
                if (id != 0) {
                    EXPECT_TRUE(Has(id)) << "element " << k << " changes " << id << ", which the layout lacks";
                }
        }
        EXPECT_TRUE(anyTrail) << "element " << k;
    }
}

TEST_F(CityContent, EveryDialogueTheCityNamesIsWritten)
{
    char* text = CResourceCache::LoadTextFile("graph\\city\\personage.xml");
    if (!text)
        GTEST_SKIP() << "the build has no character dialogues";
    std::string dialogues(text);
    std::free(text);
    // Goes through every slot up to kMaxElements, not just the first kCompletedCount, so a name in
    // a later slot is checked as well.
    for (int k = 1; k <= CHouse::kMaxElements; ++k) {
        const std::string& name = house->Element(k - 1).whenReady;
        if (!name.empty()) {
            // The closing quote is part of the search, so a name that is only the beginning of a
            // longer one doesn't match.
            EXPECT_NE(dialogues.find("name=\"" + name + "\""), std::string::npos) << "element " << k << ": " << name;
        }
    }
}

TEST_F(CityContent, EveryBuildUpEndsWithItsElementShownAsBuilt)
{
    const double dt = 1.0 / 50;
    // One house builds all the elements in order, each on top of what the earlier ones left, which
    // is why builtCount must equal k after each.
    for (int k = 1; k <= CHouse::kCompletedCount; ++k) {
        house->StartBuilding(k);
        int frames = 0;
        // At most 1000 frames of 1/50 s, so a build-up that never ends fails the assertion below
        // instead of hanging the test.
        while (house->IsBuilding() && frames < 50 * 20) {
            Step(dt);
            ++frames;
        }
        ASSERT_FALSE(house->IsBuilding()) << "element " << k << " still building after 20 s";
        EXPECT_EQ(house->builtCount, k);
        // Let the fades of the last arrivals finish.
        for (int i = 0; i < 50 * 3; ++i)
            Step(dt);
        for (const CPictureElement& p : house->Layout()->Elements()) {
            if (p.id < k * 100 || p.id >= k * 100 + 100 || kRetired.count(p.id))
                continue;
            if (p.id == 751 || p.id == 752 || p.id == 753)
                continue; // the street lights follow their own rule
            // Picture 430 gives 30 and must be gone (0.0); picture 460 gives 60 and must be fully
            // shown (1.0).
            double want = p.id % 100 >= 50 ? 1.0 : 0.0;
            EXPECT_EQ(p.alpha, want) << "element " << k << ", picture " << p.id;
        }
    }
    if (!owner.codes.empty()) {
        EXPECT_EQ(owner.codes.front(), HOUSE_MSG_DIALOGUE);
    }
}

} // namespace
