#ifndef TESTS_CITY_CITY_FIXTURE_H
#define TESTS_CITY_CITY_FIXTURE_H
/*
 * The world of a city test: files and textures in memory with the engine's
 * own random generator (state * 214013 + 2531011, seeded), the resource
 * cache with the effects' loaders, a silent sound manager, a campaign of
 * match-3 levels and mini-games with one active profile, and an owner that
 * records what the city tells it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "city/house.h"
#include "city/sky.h"
#include "dialogs/personage.h"
#include "effects/effects_loaders.h"
#include "gui/pictures_set.h"
#include "platform/crt.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "services/resources/resource_cache.h"
#include "services/resources/resource_loaders.h"
#include "services/resources/xml_helper.h"
#include "support/resource_test_engine.h"

// ResourceTestEngine with the engine's generator instead of fixed answers.
class SeededTestEngine : public ResourceTestEngine {
public:
    void Random_Seed(int seed) override { state = uint32_t(seed); }
    int Random_Int(int min, int max) override
    {
        if (min > max)
            std::swap(min, max);
        uint32_t s = Step();
        uint32_t v = s ^ (s >> 15);
        return int(uint32_t(min) + v % (uint32_t(max) - uint32_t(min) + 1u));
    }
    float Random_Float(float min, float max) override
    {
        if (min > max)
            std::swap(min, max);
        return min + float(Step() >> 16) * 1.5259022e-5f * (max - min);
    }

    uint32_t state = 12345;

private:
    uint32_t Step() { return state = state * 214013u + 2531011u; }
};

struct CityOwner : CMessage {
    void OnMessage(int code, CPicturesSet* sender) override
    {
        codes.push_back(code);
        senders.push_back(sender);
        names.push_back(g_house ? g_house->ReadyDialogueName() : std::string());
        // The owner takes the dialogue it was told of; a second take finds none.
        took.push_back(g_house && g_house->TakeReadyDialogue() != nullptr);
        if (g_house) {
            EXPECT_EQ(g_house->TakeReadyDialogue(), nullptr);
        }
    }
    std::vector<int> codes;
    std::vector<CPicturesSet*> senders;
    std::vector<std::string> names;
    std::vector<bool> took;
};

class CityWorld : public ::testing::Test {
protected:
    // The campaign: match-3 ordinal n at the stages below, mini-games between.
    //   stage: 1 L1, 2 L2, 3 Hog, 4 L3, 5 Sol, 6 L4, 7 L5, 8 Mhj, 9 L6, 10 Ftd, 11 L7, 12 L8
    static constexpr const char* kCampaign =
        "<Levels><Level number=\"1\"/><Level number=\"2\"/><Hog number=\"1\"/><Level number=\"3\"/>"
        "<Solitaire number=\"1\"/><Level number=\"4\"/><Level number=\"5\"/><Mahjong number=\"1\"/>"
        "<Level number=\"6\"/><Ftd number=\"1\"/><Level number=\"7\"/><Level number=\"8\"/></Levels>";

    void SetUp() override
    {
        Effects_InstallResourceLoaders();
        cache = std::make_unique<CResourceCache>();
        g_resourceCache = cache.get();
        g_soundManager = &sound;
        g_profiles = &profiles;
        TiXmlDocument doc;
        ASSERT_TRUE(XmlParse(doc, kCampaign, std::char_traits<char>::length(kCampaign)));
        profiles.ReadStageList(doc);
        profiles.AddProfile("Tester", 0);
        profiles.SetActiveProfile(0);
        crt_srand(1);
        liveSkiesBefore = g_liveSkyCount;
    }

    void TearDown() override
    {
        DeleteHouse();
        EXPECT_TRUE(g_picturesSets.empty()) << "a set outlived the city";
        EXPECT_EQ(g_liveSkyCount, liveSkiesBefore) << "a sky outlived the city";
        cache.reset();
        g_resourceCache = nullptr;
        g_resourceLoaders = CResourceLoaders();
        g_soundManager = nullptr;
        g_profiles = nullptr;
    }

    void Picture(const std::string& name, int w, int h) { engine.AddFile(name, FakeImage(w, h)); }
    void File(const std::string& name, const std::string& text) { engine.AddFile(name, text); }

    // A particle description that emits for lifetime seconds (-1 without end).
    static std::string Particles(double lifetime, const char* tex = "graph\\dot.png")
    {
        return "<ps Lifetime=\"" + std::to_string(lifetime)
            + "\" ParticleLifeMin=\"0.2\" ParticleLifeMax=\"0.3\" Direction=\"0\" Spread=\"6.28\" "
              "SpeedMin=\"10\" SpeedMax=\"20\" GravityMin=\"0\" GravityMax=\"0\" RadialAccelMin=\"0\" "
              "RadialAccelMax=\"0\" TangentialAccelMin=\"0\" TangentialAccelMax=\"0\" InitialDistMin=\"0\" "
              "InitialDistMax=\"0\" FadeIn=\"0\" FadeOut=\"0\" OriginXAmplitude=\"0\" OriginYAmplitude=\"0\" "
              "SizeStart=\"1\" SizeEnd=\"1\" SizeVar=\"0\" SpinStart=\"0\" SpinEnd=\"0\" SpinVar=\"0\" "
              "ColorVar=\"0\" AlphaVar=\"0\" ColorStartR=\"1\" ColorStartG=\"1\" ColorStartB=\"1\" "
              "ColorStartA=\"1\" ColorEndR=\"1\" ColorEndG=\"1\" ColorEndB=\"1\" ColorEndA=\"0\" "
              "BlendMode=\"0\" ParticleHotX=\"4\" ParticleHotY=\"4\" ParticleWidth=\"8\" ParticleHeight=\"8\" "
              "nEmission=\"30\" bRelative=\"0\" bRandomAngle=\"0\" Tex=\""
            + tex + "\"/>";
    }
    static std::string Beams(double lifetime)
    {
        return "<ps Tx=\"0\" Ty=\"0\" Lifetime=\"" + std::to_string(lifetime)
            + "\" ParticleLifeMin=\"0.3\" ParticleLifeMax=\"0.4\" Direction=\"0\" "
              "Spread=\"6.28\" BeamWidthMin=\"4\" BeamWidthMax=\"6\" BeamLengthMin=\"20\" BeamLengthMax=\"30\" "
              "SpawnRadiusMin=\"0\" SpawnRadiusMax=\"4\" BeamEndWidenMin=\"1\" BeamEndWidenMax=\"2\" "
              "BeamLScaleMin=\"1\" BeamLScaleMax=\"1\" BeamWScaleMin=\"1\" BeamWScaleMax=\"1\" "
              "AppearingInterval=\"0.2\" StartRotVelMin=\"0\" StartRotVelMax=\"0\" RotAccelMin=\"0\" "
              "RotAccelMax=\"0\" ColorVar=\"0\" AlphaVar=\"0\" ColorStartR=\"1\" ColorStartG=\"1\" "
              "ColorStartB=\"1\" ColorStartA=\"1\" ColorEndR=\"1\" ColorEndG=\"1\" ColorEndB=\"1\" "
              "ColorEndA=\"0\" BlendMode=\"1\" nEmission=\"20\" Tex=\"graph\\dot.png\"/>";
    }

    // The effect descriptions and pictures a build-up uses, all short-lived.
    void EffectFiles()
    {
        Picture("graph\\dot.png", 8, 8);
        File("particles\\house_morph_trail.psi", Particles(-1));
        File("particles\\house_morph_area_hit.psi", Particles(0.1));
        File("particles\\star_appears.psb", Beams(0.1));
    }

    // The sky's files: the star picture and the meteor.
    void SkyFiles()
    {
        Picture("graph\\particles\\010.png", 16, 16);
        Picture("graph\\dot.png", 8, 8);
        File("particles\\meteor.psi", Particles(-1));
    }

    void Layout(const std::string& body) { File("graph\\city\\city.xml", "<ElementsList>" + body + "</ElementsList>"); }
    void Changes(const std::string& body) { File("graph\\city\\changes.xml", body); }

    // A picture element of the layout, 40 by 20, at (x, y).
    std::string Pic(int id, int x = 100, int y = 100)
    {
        Picture("graph\\city\\p.png", 40, 20);
        return "<Texture id=\"" + std::to_string(id) + "\" fname=\"graph\\city\\p.png\" x=\"" + std::to_string(x)
            + "\" y=\"" + std::to_string(y) + "\"/>";
    }

    CHouse& LoadHouse()
    {
        house = std::make_unique<CHouse>();
        g_house = house.get();
        house->Load(&owner);
        return *house;
    }

    void DeleteHouse()
    {
        house.reset();
        g_house = nullptr;
    }

    // Frames of dt seconds: the city's layout (which drives the sky), then
    // the city, as the game window and the game widget do.
    void Run(int frames, double dt = 1.0 / 64)
    {
        for (int i = 0; i < frames; ++i) {
            if (house && house->Layout())
                house->Layout()->Update(float(dt), true);
            if (house)
                house->Update(dt);
        }
    }

    // Runs until the build-up is over, at most seconds of frames.
    bool RunBuild(double seconds = 30, double dt = 1.0 / 64)
    {
        for (int i = 0; i < int(seconds / dt); ++i) {
            Run(1, dt);
            if (!house->IsBuilding())
                return true;
        }
        return false;
    }

    // The profile is plain data; the tests set its campaign place directly.
    CProfile& Player() { return *const_cast<CProfile*>(profiles.GetProfile(0)); }
    void SetStage(int stage) { Player().level = stage; }
    void SetCompleted(bool yes) { Player().completed = yes ? 1 : 0; }

    double Alpha(int id) const { return house->Layout()->GetAlpha(id); }

    SeededTestEngine engine;
    std::unique_ptr<CResourceCache> cache;
    CSoundManager sound;
    CProfiles profiles;
    CityOwner owner;
    std::unique_ptr<CHouse> house;
    int liveSkiesBefore = 0;
};

#endif
