/*
 * Checks loading particle descriptions by name through the resource cache, including the textures
 * they refer to. The effects loaders are installed into a global, the cache asks them for a
 * description, and the file contents come from an engine that serves them from memory. Failures
 * all return null, but they differ in what the user sees: a particle file or its texture that
 * cannot be found brings up a message box, while faulty contents and any tested beam or cps
 * failure stay silent.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "effects/beam_particle_system.h"
#include "effects/effects_loaders.h"
#include "effects/particle_system.h"
#include "services/resources/resource_cache.h"
#include "services/resources/resource_loaders.h"
#include "services/resources/texture.h"
#include "support/resource_test_engine.h"
#include "effects_fixture.h"
#include "support/test_support.h"

namespace {

// Removes an attribute together with its quoted value. The word boundary stops a short name from
// matching the tail of a longer one, and text without the attribute comes back unchanged.
std::string Without(const std::string& text, const std::string& name)
{
    return std::regex_replace(text, std::regex("\\b" + name + "=\"[^\"]*\""), "");
}

// The descriptions read through the cache from files held in memory; the
// headless platform records the message boxes.
class DescLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The loaders have to be in place before the first lookup, since the cache itself is
        // created without any.
        Effects_InstallResourceLoaders();
        engine.AddFile("particles\\star.png", FakeImage(32, 16));
        engine.AddFile("particles\\ray.png", FakeImage(8, 64));
        engine.AddFile("fx\\sparkle.psi", Fixture("sparkle.psi"));
        engine.AddFile("fx\\ray.psb", Fixture("ray.psb"));
        engine.AddFile("fx\\glow.cpsparam", Fixture("glow.cpsparam"));
        cache = std::make_unique<CResourceCache>();
        g_resourceCache = cache.get();
    }
    void TearDown() override
    {
        // Destroys the cache before the globals are put back, so no installed loader or cache
        // pointer carries over into the next test. The buffer count is checked last and covers
        // failed loads too.
        cache.reset();
        g_resourceCache = nullptr;
        g_resourceLoaders = CResourceLoaders();
        EXPECT_EQ(engine.outstandingBuffers, 0) << "file buffers not given back";
    }

    const std::vector<RecordedMessageBox>& Boxes() { return env.Dialogs().boxes; }

    HeadlessEnv env;
    ResourceTestEngine engine;
    std::unique_ptr<CResourceCache> cache;
};

} // namespace

TEST_F(DescLoadTest, ParticleDescriptionWithItsTexture)
{
    CParticleDesc* d = cache->GetParticleDesc("fx\\sparkle.psi");
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->texture, nullptr);
    // 32 is the width of the fake star image, which shows that the texture was loaded from the
    // name inside the description.
    EXPECT_EQ(d->texture->width, 32.0);
    EXPECT_EQ(d->nEmission, 40);
    // Lookup ignores case, and the same pointer comes back, so callers share one description.
    EXPECT_EQ(cache->GetParticleDesc("FX\\Sparkle.psi"), d) << "cached and shared";
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DescLoadTest, MissingParticleFileOrTextureShowsItsMessageBox)
{
    EXPECT_EQ(cache->GetParticleDesc("fx\\none.psi"), nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "fx\\none.psi");
    EXPECT_EQ(Boxes()[0].caption, "Cannot find particle");
    EXPECT_EQ(Boxes()[0].icon, MessageBoxIcon::Error);
    EXPECT_EQ(cache->GetParticleDesc("fx\\none.psi"), nullptr);
    EXPECT_EQ(Boxes().size(), 2u) << "nothing was cached, so it is tried again";

    // The description itself is sound here and names an image that does not exist. The box then
    // shows the texture's path, not the description's.
    engine.AddFile("fx\\lost.psi", std::regex_replace(Fixture("sparkle.psi"), std::regex("star\\.png"), "gone.png"));
    EXPECT_EQ(cache->GetParticleDesc("fx\\lost.psi"), nullptr);
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[2].text, "particles\\gone.png");
    EXPECT_EQ(Boxes()[2].caption, "Cannot find texture for particle");
    EXPECT_EQ(Boxes()[2].icon, MessageBoxIcon::Error);
}

TEST_F(DescLoadTest, FaultyParticleFilesFailWithoutAMessage)
{
    // A required number missing, the texture name missing, a tag cut off, and a file of length
    // zero. In each of them the file itself is found, so no box appears.
    const std::pair<const char*, std::string> files[] = {
        { "fx\\nospeed.psi", Without(Fixture("sparkle.psi"), "SpeedMin") },
        { "fx\\notex.psi", Without(Fixture("sparkle.psi"), "Tex") },
        { "fx\\broken.psi", "<ps Lifetime=\"1\"" },
        { "fx\\empty.psi", "" },
    };
    for (const auto& f : files) {
        engine.AddFile(f.first, f.second);
        EXPECT_EQ(cache->GetParticleDesc(f.first), nullptr) << f.first;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(DescLoadTest, BeamAndCpsDescriptionsFailSilently)
{
    CBeamParticleDesc* b = cache->GetBeamParticleDesc("fx\\ray.psb");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->texture, nullptr);
    EXPECT_EQ(b->texture->height, 64.0);
    CCpsParticleDesc* c = cache->GetCpsParticleDesc("fx\\glow.cpsparam");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->nEmission, 12);

    // The emission count is required in a beam file, unlike in a psi file, where a missing one
    // reads as 0. The relative flag is likewise required in a cpsparam file.
    engine.AddFile("fx\\noemit.psb", Without(Fixture("ray.psb"), "nEmission"));
    engine.AddFile("fx\\notex.psb", std::regex_replace(Fixture("ray.psb"), std::regex("ray\\.png"), "gone.png"));
    engine.AddFile("fx\\norel.cpsparam", Without(Fixture("glow.cpsparam"), "bRelative"));
    EXPECT_EQ(cache->GetBeamParticleDesc("fx\\none.psb"), nullptr);
    EXPECT_EQ(cache->GetBeamParticleDesc("fx\\noemit.psb"), nullptr);
    EXPECT_EQ(cache->GetBeamParticleDesc("fx\\notex.psb"), nullptr);
    EXPECT_EQ(cache->GetCpsParticleDesc("fx\\none.cpsparam"), nullptr);
    EXPECT_EQ(cache->GetCpsParticleDesc("fx\\norel.cpsparam"), nullptr);
    EXPECT_TRUE(Boxes().empty());
}
