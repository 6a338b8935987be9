#ifndef TESTS_MINIGAMES_HOG_FTD_FIXTURE_H
#define TESTS_MINIGAMES_HOG_FTD_FIXTURE_H
/*
 * The world of a picture-game test: files and lockable textures in memory
 * (ResourceTestEngine, whose Random_Int gives its lower bound), the
 * resource cache with the effects' loaders, a silent sound manager, one
 * active profile, and a director stand-in that deletes the screen when it
 * reports, as the menu does. Frames run every live picture set and then
 * the screen, as the game window and the menu do.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/effects_loaders.h"
#include "effects/flying_spark.h"
#include "gui/pictures_set.h"
#include "minigames/hog_ftd/ftd.h"
#include "minigames/hog_ftd/hog.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "services/resources/resource_cache.h"
#include "services/resources/resource_loaders.h"
#include "services/resources/texture.h"
#include "support/resource_test_engine.h"

// What the director would do: note the result and the skip, delete the screen.
template <class Screen>
struct DirectorStandIn : CMessage {
    void OnMessage(int code, CPicturesSet* sender) override
    {
        codes.push_back(code);
        EXPECT_EQ(sender, nullptr);
        if (screen) {
            skipped = screen->skippedFlag;
            screen.reset();
        }
    }
    std::unique_ptr<Screen> screen;
    std::vector<int> codes;
    bool skipped = false;
};

// Notes how many picture sets were alive whenever a texture was freed.
struct FreeWatchingEngine : ResourceTestEngine {
    void Texture_Free(HTEXTURE tex) override
    {
        setsAliveAtFree[tex] = g_picturesSets.size();
        ResourceTestEngine::Texture_Free(tex);
    }
    std::map<HTEXTURE, size_t> setsAliveAtFree;
};

class PictureGameWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        Effects_InstallResourceLoaders();
        cache = std::make_unique<CResourceCache>();
        g_resourceCache = cache.get();
        g_soundManager = &sound;
        g_profiles = &profiles;
        profiles.AddProfile("Tester", 0);
        profiles.SetActiveProfile(0);

        Picture("graph\\button.png", 100, 40);
        Picture("graph\\meter.png", 174, 16);
        Picture("graph\\ray.png", 16, 16);
        File("hog\\open.psb", Beams());
        File("graph\\hog\\hint_finish.psb", Beams());
        // The game layouts: the ids the screens address.
        const char* common = "<Button id=\"3\" fname=\"graph\\button.png\" x=\"1240\" y=\"10\"/>"
                             "<Button id=\"4\" fname=\"graph\\button.png\" x=\"1185\" y=\"728\"/>"
                             "<Texture id=\"5\" fname=\"graph\\meter.png\" x=\"1147\" y=\"712\"/>";
        File("dialogs\\hog.xml", std::string("<ElementsList><Texture id=\"100\" x=\"0\" y=\"0\"/>") + common
                                     + "</ElementsList>");
        File("dialogs\\ftd.xml", std::string("<ElementsList><Texture id=\"100\" x=\"0\" y=\"0\"/>"
                                             "<Texture id=\"101\" x=\"683\" y=\"0\"/>")
                                     + common + "</ElementsList>");
        File("dialogs\\minigame_complete.xml",
            "<ElementsList><Button id=\"1\" fname=\"graph\\button.png\" x=\"600\" y=\"400\"/></ElementsList>");
        File("dialogs\\skip_minigames.xml", "<ElementsList><Button id=\"1\" fname=\"graph\\button.png\" x=\"500\" "
                                            "y=\"400\"/><Button id=\"2\" fname=\"graph\\button.png\" x=\"700\" "
                                            "y=\"400\"/></ElementsList>");
    }

    void TearDown() override
    {
        hog.screen.reset();
        ftd.screen.reset();
        EXPECT_TRUE(g_picturesSets.empty()) << "a set outlived its screen";
        EXPECT_EQ(g_hogGame, nullptr);
        EXPECT_EQ(g_ftdGame, nullptr);
        cache.reset();
        g_resourceCache = nullptr;
        g_resourceLoaders = CResourceLoaders();
        g_soundManager = nullptr;
        g_profiles = nullptr;
    }

    static std::string Beams()
    {
        return "<ps Tx=\"0\" Ty=\"0\" Lifetime=\"0.2\" ParticleLifeMin=\"0.3\" ParticleLifeMax=\"0.4\" Direction=\"0\" "
               "Spread=\"6.28\" BeamWidthMin=\"4\" BeamWidthMax=\"6\" BeamLengthMin=\"20\" BeamLengthMax=\"30\" "
               "SpawnRadiusMin=\"0\" SpawnRadiusMax=\"4\" BeamEndWidenMin=\"1\" BeamEndWidenMax=\"2\" "
               "BeamLScaleMin=\"1\" BeamLScaleMax=\"1\" BeamWScaleMin=\"1\" BeamWScaleMax=\"1\" "
               "AppearingInterval=\"0.2\" StartRotVelMin=\"0\" StartRotVelMax=\"0\" RotAccelMin=\"0\" "
               "RotAccelMax=\"0\" ColorVar=\"0\" AlphaVar=\"0\" ColorStartR=\"1\" ColorStartG=\"1\" "
               "ColorStartB=\"1\" ColorStartA=\"1\" ColorEndR=\"1\" ColorEndG=\"1\" ColorEndB=\"1\" "
               "ColorEndA=\"0\" BlendMode=\"1\" nEmission=\"20\" Tex=\"graph\\ray.png\"/>";
    }

    void Picture(const std::string& name, int w, int h) { engine.AddFile(name, FakeImage(w, h)); }
    void File(const std::string& name, const std::string& text) { engine.AddFile(name, text); }

    // The texels of a picture the screen loaded: all transparent, then the
    // listed ones opaque (x, y in the picture).
    void Texels(const CTexture* picture, const std::vector<std::pair<int, int>>& opaque)
    {
        ASSERT_NE(picture, nullptr);
        ResourceTestEngine::Texture& t = engine.textures.at(picture->texture);
        std::fill(t.pixels.begin(), t.pixels.end(), 0x00FFFFFFu);
        for (auto [x, y] : opaque)
            t.pixels[size_t(y) * size_t(t.texW) + size_t(x)] = 0xFF804020u;
    }

    // One frame of dt seconds: every live set, then the running screens.
    void Frame(double dt)
    {
        std::vector<CPicturesSet*> sets = g_picturesSets;
        for (CPicturesSet* s : sets)
            if (std::find(g_picturesSets.begin(), g_picturesSets.end(), s) != g_picturesSets.end())
                s->Update(float(dt), true);
        if (hog.screen)
            hog.screen->Update(float(dt));
        if (ftd.screen)
            ftd.screen->Update(float(dt));
    }
    // Frames of 1/64 s (exact in binary) for about seconds.
    void Run(double seconds)
    {
        for (int i = 0, n = int(seconds * 64 + 0.5); i < n; ++i)
            Frame(1.0 / 64);
    }
    // Runs until the set exists and is fully shown (at most 5 s).
    bool Shown(const std::unique_ptr<CPicturesSet>& set)
    {
        for (int i = 0; i < 320 && !(set && set->Alpha() == 1.0); ++i)
            Frame(1.0 / 64);
        return set && set->Alpha() == 1.0;
    }

    CHog& StartHog(int level)
    {
        hog.screen = std::make_unique<CHog>();
        hog.screen->Start(&hog, level);
        return *hog.screen;
    }
    CFtd& StartFtd(int level)
    {
        ftd.screen = std::make_unique<CFtd>();
        ftd.screen->Start(&ftd, level);
        return *ftd.screen;
    }

    FreeWatchingEngine engine;
    std::unique_ptr<CResourceCache> cache;
    CSoundManager sound;
    CProfiles profiles;
    DirectorStandIn<CHog> hog;
    DirectorStandIn<CFtd> ftd;
};

#endif
