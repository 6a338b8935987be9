/*
 * The night sky.
 *
 * Stars live in a fixed array of slots; a birth takes the lowest empty
 * slot, and every update and drawing walks all of them. Until Init has run
 * its pre-simulation the stars only age: their place and fade follow from
 * the age once the sky is ready, so the long pre-simulation computes no
 * more than it must.
 *
 * A meteor is a particle emitter fired just above the top edge and moved
 * along a straight line each frame without carrying its particles, so they
 * stay behind as its trail. Once it leaves the screen it stops emitting;
 * it goes when its last particle has died, and no other starts before.
 */
#include "city/sky.h"

#include <algorithm>
#include <cmath>

#include "effects/particle_system.h"
#include "engine/engine.h"
#include "services/resources/resource_cache.h"
#include "services/resources/texture.h"

namespace {

const char kStarPicture[] = "graph\\particles\\010.png";
const char kMeteorDesc[] = "particles\\meteor.psi";

// Where a meteor starts and how it falls: at most one radian either side
// of straight down.
constexpr double kMeteorStartY = -20.0;
constexpr float kMeteorMinAngle = 0.5707964f;
constexpr float kMeteorMaxAngle = 2.5707965f;

// The box outside which stars are not drawn.
constexpr double kDrawLeft = -20, kDrawTop = -20, kDrawRight = 1400, kDrawBottom = 780;

float Random(float a, float b)
{
    return g_engine->Random_Float(a, b);
}

} // namespace

CSky::CSky()
{
    ++g_liveSkyCount;
}

CSky::~CSky()
{
    for (auto& star : stars)
        star.reset();
    m_liveStars = 0;
    --g_liveSkyCount;
    if (meteor) {
        meteor->Stop(true);
        meteor.reset();
    }
    if (starTexture && g_resourceCache)
        g_resourceCache->ReleaseTexture(starTexture);
    starTexture = nullptr;
}

void CSky::Init()
{
    if (g_resourceCache) {
        meteorDesc = g_resourceCache->GetParticleDesc(kMeteorDesc);
        starTexture = g_resourceCache->GetTexture(kStarPicture, false);
    }
    clock = 0;
    nextStarTime = 0;
    // A counted loop: summing the step in a double would not land on 250
    // exactly, and the number of steps must not depend on rounding.
    const int steps = int(std::lround(kStarLife / kInitStep));
    for (int i = 0; i < steps; ++i)
        Update(kInitStep);
    ready = 1;
    Update(kInitStep);
}

int CSky::StarCount() const
{
    int n = 0;
    for (const auto& star : stars)
        n += star ? 1 : 0;
    return n;
}

void CSky::PlaceStar(int slot, std::unique_ptr<CSkyStar> star)
{
    auto& s = stars[size_t(slot)];
    m_liveStars += (star ? 1 : 0) - (s ? 1 : 0);
    s = std::move(star);
}

void CSky::Update(double dt)
{
    clock += dt;
    while (clock > nextStarTime) {
        nextStarTime += Random(0.05f, 0.1f);
        // Without its picture the sky holds no stars: nothing could show them.
        if (!starTexture)
            continue;
        auto star = std::make_unique<CSkyStar>();
        star->age = 0;
        star->alpha = 1.0;
        star->x = 0;
        star->angle = Random(0.0f, 6.2831855f);
        star->y = Random(-10.0f, 770.0f);
        float p = Random(0.0f, 1.0f);
        star->scale = p < 0.8f ? Random(0.15f, 0.2f) : Random(0.15f, 0.4f);
        star->brightness = Random(0.1f, 1.0f);
        for (auto& slot : stars) {
            if (!slot) {
                slot = std::move(star);
                ++m_liveStars;
                break;
            }
        }
        // A star that found no slot is dropped here.
    }

    for (size_t i = 0; m_liveStars > 0 && i < stars.size(); ++i) {
        auto& star = stars[i];
        if (!star)
            continue;
        star->age += dt;
        if (star->age > kStarLife) {
            star.reset();
            --m_liveStars;
            continue;
        }
        if (ready == 1) {
            star->alpha = std::clamp(star->age / kFadeInTime, 0.0, 1.0);
            star->x = star->age / kStarLife * kStarTravel + kStarStartX;
        }
    }

    UpdateMeteor(dt);
}

void CSky::UpdateMeteor(double dt)
{
    meteorCountdown -= dt;
    if (meteorCountdown <= 0 && !meteor && meteorDesc) {
        meteorCountdown = Random(2.0f, 5.0f);
        meteor = std::make_unique<CParticleSystem>();
        meteor->SetDesc(meteorDesc);
        meteorStartX = Random(100.0f, 1266.0f);
        meteorAngle = Random(kMeteorMinAngle, kMeteorMaxAngle);
        meteorAge = 0;
        meteor->FireAt(float(meteorStartX), float(kMeteorStartY));
        meteorSpeed = Random(200.0f, 1500.0f);
    }
    if (!meteor)
        return;

    meteor->Update(float(dt));
    meteorAge += dt;
    double d = meteorAge * meteorSpeed;
    double x = meteorStartX + std::cos(meteorAngle) * d;
    double y = std::sin(meteorAngle) * d + kMeteorStartY;
    meteor->MoveTo(float(x), float(y), false);
    if (y > 800 || x < 0 || x > 1366)
        meteor->Stop(false);
    g_engine->System_Log("Meteor pos: %lf, %lf, %lf\n", meteorAngle, x, y);
    if (meteor->IsFinished()) {
        meteor->Stop(true);
        meteor.reset();
    }
}

void CSky::Render(double, double, double alpha, double, double)
{
    if (starTexture) {
        for (const auto& star : stars) {
            if (!star)
                continue;
            if (star->x < kDrawLeft || star->y < kDrawTop || star->x > kDrawRight || star->y > kDrawBottom
                || star->alpha == 0)
                continue;
            starTexture->Render(star->x, star->y, star->brightness * star->alpha * alpha, star->scale, star->angle,
                false);
        }
    }
    if (meteor)
        meteor->Render(1.0);
}
