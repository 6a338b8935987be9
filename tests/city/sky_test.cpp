/*
 * Checks the star field and the meteor of the sky, mostly without a house around it. A star's age
 * decides its place and fade, so the tests set or read ages and compare positions. Init makes a
 * sky that is already full; the tests that skip it set the fields they need by hand. Drawing is
 * checked through the quads the engine records, which are told apart by their texture.
 */
#include <algorithm>
#include <cmath>

#include "city_fixture.h"
#include "effects/particle_system.h"
#include "services/resources/texture.h"

namespace {

class SkyTest : public CityWorld {
protected:
    // Finds the star texture by the name it was loaded under. 0 means it is not loaded, which
    // callers have to rule out first.
    HTEXTURE StarHandle()
    {
        for (const auto& [handle, t] : engine.textures)
            if (t.name == "graph\\particles\\010.png")
                return handle;
        return 0;
    }
};

TEST_F(SkyTest, OpensFullWithStarsAcrossTheWholeWidth)
{
    SkyFiles();
    CSky sky;
    sky.Init();
    int n = sky.StarCount();
    EXPECT_GE(n, 3000);
    EXPECT_LE(n, CSky::kMaxStars);

    double minX = 1e9, maxX = -1e9;
    // Slots can be free, so the walk covers all of them and not just the first n.
    for (int i = 0; i < CSky::kMaxStars; ++i) {
        const CSkyStar* s = sky.Star(i);
        if (!s)
            continue;
        minX = std::min(minX, s->x);
        maxX = std::max(maxX, s->x);
        // Place and fade follow the age once the sky is ready.
        EXPECT_DOUBLE_EQ(s->x, s->age / 250.0 * 1410.0 - 20.0);
        EXPECT_DOUBLE_EQ(s->alpha, std::clamp(s->age / 3.0, 0.0, 1.0));
        // x runs from -20 at age 0 to 1390 at age 250, so a star aged 125 s is at 685. The fade-in
        // takes the first 3 s.
        EXPECT_GE(s->y, -10.0);
        EXPECT_LE(s->y, 770.0);
    }
    EXPECT_GE(minX, -20.0);
    // Stars move 5.64 a second, so this asks for one younger than about 0.18 s, and the limit of
    // 1385 below for one older than 249 s.
    EXPECT_LT(minX, -19.0);
    EXPECT_LE(maxX, 1390.0);
    EXPECT_GT(maxX, 1385.0);
}

TEST_F(SkyTest, BeforeItIsReadyStarsOnlyAgeAndALargeStepBornsOnePerInterval)
{
    SkyFiles();
    CSky sky;
    // Init is left out so that the sky is not ready, but births need the picture, so it is set by
    // hand.
    sky.starTexture = cache->GetTexture("graph\\particles\\010.png", false);
    sky.Update(1.0);
    // Intervals of 0.05 .. 0.1 s: one birth for each that has passed.
    int n = sky.StarCount();
    // 1 s holds 10 of the longest intervals or 20 of the shortest, plus one birth at an end of the
    // step.
    EXPECT_GE(n, 10);
    EXPECT_LE(n, 21);
    EXPECT_GE(sky.nextStarTime, 1.0);
    for (int i = 0; i < n; ++i) {
        const CSkyStar* s = sky.Star(i);
        ASSERT_NE(s, nullptr) << "births take the lowest free slots";
        EXPECT_DOUBLE_EQ(s->age, 1.0) << "a star born in the update is aged by it";
        // Place and alpha keep their starting values, as they are not worked out from the age yet.
        EXPECT_EQ(s->x, 0.0);
        EXPECT_EQ(s->alpha, 1.0);
    }
}

TEST_F(SkyTest, AStarGoesInTheUpdateItsAgePasses250)
{
    SkyFiles();
    CSky sky;
    sky.ready = 1;
    sky.nextStarTime = 1e9; // no births
    auto star = std::make_unique<CSkyStar>();
    star->age = 249.5;
    sky.PlaceStar(7, std::move(star));
    // 249.5 + 0.5 is exactly 250, which is not past the limit, so the star is still there at the
    // right end.
    sky.Update(0.5);
    ASSERT_NE(sky.Star(7), nullptr);
    EXPECT_DOUBLE_EQ(sky.Star(7)->x, 1390.0);
    sky.Update(0.001);
    EXPECT_EQ(sky.Star(7), nullptr);
}

TEST_F(SkyTest, OneMeteorAtATimeAndAStoppedOneStaysUntilItsTrailIsGone)
{
    SkyFiles();
    CSky sky;
    sky.Init();
    const double dt = 1.0 / 60;
    int launches = 0;
    bool had = sky.HasMeteor();
    double age = sky.meteorAge;
    bool sawStoppedWithTrail = false;
    for (int i = 0; i < 60 * 60; ++i) {
        sky.Update(dt);
        if (sky.HasMeteor()) {
            // A meteor replaced within a single update would fail here too, because its age would
            // fall back to one step.
            if (had) {
                // The same meteor flies on: a new one would start at age 0.
                EXPECT_NEAR(sky.meteorAge, age + dt, 1e-9) << "frame " << i;
            } else {
                ++launches;
                EXPECT_NEAR(sky.meteorAge, dt, 1e-9);
            }
            if (sky.meteor->age == CParticleSystem::kStopped && sky.meteor->liveCount > 0)
                sawStoppedWithTrail = true;
            age = sky.meteorAge;
        }
        had = sky.HasMeteor();
    }
    // One every 2 to 5 s, or later while a trail runs out.
    EXPECT_GE(launches, 8);
    // 60 s at 2 s each make 30, and one more at the start. The lower limit is below 60 / 5 = 12 to
    // allow for trails that delay the next launch.
    EXPECT_LE(launches, 31);
    EXPECT_TRUE(sawStoppedWithTrail);
}

TEST_F(SkyTest, WithTheLayoutInvisibleOnlyTheMeteorIsDrawn)
{
    SkyFiles();
    CSky sky;
    sky.Init();
    // Waits for live particles as well, since a meteor without any would draw nothing to find
    // later.
    while (!sky.HasMeteor() || sky.meteor->liveCount == 0)
        sky.Update(1.0 / 60);
    HTEXTURE star = StarHandle();
    ASSERT_NE(star, 0u);

    engine.quads.clear();
    sky.Render(300, 200, 1.0, 2.0, 0.0);
    size_t stars = std::count_if(engine.quads.begin(), engine.quads.end(),
        [&](const engineQuad& q) { return q.tex == star; });
    EXPECT_GT(stars, 2500u);
    // Stars at their own place, whatever the element's position and scale.
    const CSkyStar* first = nullptr;
    // Picks a star that is on the screen and not wholly faded, so that a quad for it can be
    // expected.
    for (int i = 0; i < CSky::kMaxStars && !first; ++i)
        if (sky.Star(i) && sky.Star(i)->x >= 0 && sky.Star(i)->x < 1300 && sky.Star(i)->alpha > 0)
            first = sky.Star(i);
    ASSERT_NE(first, nullptr);
    bool found = std::any_of(engine.quads.begin(), engine.quads.end(), [&](const engineQuad& q) {
        // Corners 0 and 2 are opposite, so their mean is the centre. The star's x and y are its
        // top left corner, half a scaled 16 pixel picture away.
        float cx = (q.v[0].x + q.v[2].x) / 2, cy = (q.v[0].y + q.v[2].y) / 2;
        float half = float(8 * first->scale);
        return q.tex == star && std::fabs(cx - float(first->x) - half) < 1 && std::fabs(cy - float(first->y) - half) < 1;
    });
    EXPECT_TRUE(found);

    engine.quads.clear();
    sky.Render(0, 0, 0.0, 1.0, 0.0);
    size_t meteor = 0;
    for (const engineQuad& q : engine.quads) {
        EXPECT_NE(q.tex, star);
        meteor += q.tex != star;
    }
    EXPECT_GT(meteor, 0u) << "the meteor is drawn at full alpha";
}

TEST_F(SkyTest, WithoutItsPicturesItSkipsStarsOrMeteors)
{
    // No star picture: no stars; meteors as ever.
    Picture("graph\\dot.png", 8, 8);
    File("particles\\meteor.psi", Particles(-1));
    {
        CSky sky;
        sky.Init();
        EXPECT_EQ(sky.StarCount(), 0);
        bool meteor = false;
        // 10 s, twice the longest wait for a meteor.
        for (int i = 0; i < 600 && !meteor; ++i) {
            sky.Update(1.0 / 60);
            meteor = sky.HasMeteor();
        }
        EXPECT_TRUE(meteor);
        engine.quads.clear();
        sky.Render(0, 0, 1.0, 1.0, 0.0);
    }
    // No meteor description: stars, never a meteor.
    engine.files.erase("particles\\meteor.psi");
    // An empty cache, so the second sky loads from the files as they are now and not from what the
    // first one left cached.
    CResourceCache fresh;
    CResourceCache* previous = g_resourceCache;
    g_resourceCache = &fresh;
    Picture("graph\\particles\\010.png", 16, 16);
    {
        CSky sky;
        sky.Init();
        EXPECT_GE(sky.StarCount(), 3000);
        for (int i = 0; i < 60 * 30; ++i) {
            sky.Update(1.0 / 60);
            ASSERT_FALSE(sky.HasMeteor());
        }
    }
    // The sky is gone by now, so it has used the same cache from start to end.
    g_resourceCache = previous;
}

TEST_F(SkyTest, TheLiveSkyCountFollowsConstructionAndDeletion)
{
    int before = g_liveSkyCount;
    auto a = std::make_unique<CSky>();
    EXPECT_EQ(g_liveSkyCount, before + 1);
    {
        CSky b;
        EXPECT_EQ(g_liveSkyCount, before + 2);
    }
    EXPECT_EQ(g_liveSkyCount, before + 1);
    a.reset();
    EXPECT_EQ(g_liveSkyCount, before);
}

TEST_F(SkyTest, TheSkyGivesItsPictureBackOnce)
{
    SkyFiles();
    // Declared outside the block because the handle is still needed after the sky is gone.
    HTEXTURE star = 0;
    {
        CSky sky;
        sky.Init();
        star = StarHandle();
        ASSERT_NE(star, 0u);
        EXPECT_EQ(engine.textureFrees[star], 0);
    }
    EXPECT_EQ(engine.textureFrees[star], 1);
    cache.reset();
    g_resourceCache = nullptr;
    EXPECT_EQ(engine.textureFrees[star], 1);
}

} // namespace
