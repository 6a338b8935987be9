#ifndef CITY_SKY_H
#define CITY_SKY_H
/*
 * The night sky behind the city: small star pictures that are born at the
 * left edge at random heights, drift right at 5.64 pixels per second while
 * they fade in over their first 3 seconds, and leave at x 1390 after 250
 * seconds; now and then a meteor, a particle trail falling from above the
 * top edge on a straight line, at most one at a time.
 *
 * The city makes one, runs Init and gives it to its layout as the owned
 * object of the Special element 88; from then on the layout updates, draws
 * and deletes it. Stars and meteor are drawn at their own screen
 * coordinates whatever the element's place and scale.
 *
 * Random numbers come from the engine's generator. Positions are virtual
 * pixels, times seconds of sky time (the sum of the update steps).
 * Main thread only.
 */
#include <array>
#include <memory>

#include "gui/pictures_set.h"

class CParticleDesc;
class CParticleSystem;
class CTexture;

// One star.
struct CSkyStar {
    double brightness = 0; // factor of the drawing alpha
    double age = 0;        // seconds since birth
    double angle = 0;      // rotation of the picture, radians
    double scale = 0;
    double alpha = 1.0;    // fade-in, from the age once the sky is ready
    double x = 0;          // from the age once the sky is ready
    double y = 0;          // fixed for the star's life
};

class CSky : public CSpecialPicturesSet {
public:
    static constexpr int kMaxStars = 3500;
    // A star's whole life, and the way it travels in that time.
    static constexpr double kStarLife = 250.0;
    static constexpr double kStarStartX = -20.0;
    static constexpr double kStarTravel = 1410.0;
    static constexpr double kFadeInTime = 3.0;
    // The step of the pre-simulation.
    static constexpr double kInitStep = 1.0 / 60.0;

    // Empty and not ready; raises g_liveSkyCount.
    CSky();
    // Deletes the stars and the meteor, gives the star picture back to the
    // cache, lowers g_liveSkyCount.
    ~CSky() override;
    CSky(const CSky&) = delete;
    CSky& operator=(const CSky&) = delete;

    // Gets the star picture ("graph\particles\010.png") and the meteor
    // description ("particles\meteor.psi") and runs 250 seconds of sky time
    // in steps of 1/60 s, so that the sky opens full with stars at every
    // stage of their drift. Once, right after construction. A sky without
    // its star picture holds no stars, one without the meteor description
    // launches no meteors; the rest works as ever.
    void Init();

    // Births, ageing, the meteor.
    void Update(double dt) override;
    // Only alpha is used: the stars at brightness x their fade x alpha,
    // then the meteor at full alpha whatever alpha is.
    void Render(double x, double y, double alpha, double scale, double value) override;
    // The meteor's countdown, launch and flight; the last step of Update.
    void UpdateMeteor(double dt);

    // What tests and the city look at.
    int StarCount() const;
    // Puts a star into a slot (null empties it), replacing what was there.
    void PlaceStar(int slot, std::unique_ptr<CSkyStar> star);
    const CSkyStar* Star(int slot) const { return stars[size_t(slot)].get(); }
    bool HasMeteor() const { return meteor != nullptr; }

    // Read freely; filled only by the sky itself and PlaceStar.
    std::array<std::unique_ptr<CSkyStar>, kMaxStars> stars;
    CTexture* starTexture = nullptr; // the cache's; one hold, given back by the destructor
    double clock = 0;
    double nextStarTime = 0;
    int ready = 0;                   // 1 once Init has pre-simulated
    double meteorAge = 0;
    double meteorCountdown = 0;
    std::unique_ptr<CParticleSystem> meteor;
    CParticleDesc* meteorDesc = nullptr; // the cache's
    double meteorAngle = 0;  // radians, y growing downwards
    double meteorStartX = 0;
    double meteorSpeed = 0;  // pixels per second

private:
    // Stars in the slots: the walks end early in a sky without any.
    int m_liveStars = 0;
};

#endif
