/*
 * The city's frame: the build-up of an element and the pictures that
 * follow what has been built.
 *
 * A build-up launches each trail of its element once its time has passed:
 * a spark flies in from beyond one of the screen edges to the trail's
 * target, and when it arrives its pictures change with a pulse (after
 * pictures fade in, before pictures out), a burst and a few rays of light
 * go off where it landed, and the city shakes by a pixel. The build-up is
 * over when every trail has been launched and every effect has died out.
 *
 * A handful of picture ids are wired to rules of their own: pictures
 * retired when elements 12 and 24 are built, a row of lights that goes out
 * and comes back while elements 9 and 10 are built, and a scene whose
 * frames set off a particle element.
 */
#include <algorithm>
#include <cmath>

#include "city/house.h"
#include "dialogs/personage.h"
#include "effects/beam_particle_system.h"
#include "effects/flying_spark.h"
#include "effects/particle_system.h"
#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "platform/crt.h"
#include "services/media/sound_manager.h"
#include "services/resources/texture.h"

namespace {

// The shake starts at 8 pi, kept in single precision as the phase always was.
constexpr double kShakeStart = double(float(8.0 * 3.14159265358979323846));
constexpr double kShakeSpeed = 40.0;

// How a trail's pictures change when its spark arrives.
constexpr double kPulseTime = 1.0, kPulseRise = 0.2, kPulseFall = 1.5;
constexpr int kPulseKind = 3;
constexpr double kPlainFadeTime = 2.0;

// Pictures retired when an element is built: faded out from just below
// full alpha (so the hiding rule leaves them to fade), then hidden.
struct Retired {
    int id;
    double fadeTime;
};
constexpr Retired kRetiredAt12[] = { { 452, 8.0 }, { 754, 15.0 }, { 1052, 6.0 } };
constexpr Retired kRetiredAt24[] = { { 2154, 6.0 } };
constexpr int kRetireCount12 = 12, kRetireCount24 = 24;
constexpr double kRetireStartAlpha = 0.99;
const int kSpecialPictures[] = { 452, 754, 1052, 2154 };

// The lights switched while elements 9 and 10 are built, and the pictures
// of those elements that decide them.
const int kLights[] = { 751, 752, 753 };
constexpr int kLightsDim = 950, kLightsBack = 1050;

// A scene whose frames fire a particle element.
constexpr int kScene = 2151, kSceneParticles = 2152;

// Spark start points beyond the screen edges.
constexpr int kOffLeft = -30, kOffRight = 1400, kOffTop = -30, kOffBottom = 1000;

} // namespace

void CHouse::Update(double dt)
{
    bool tellOwner = false;

    if (buildingElement != 0) {
        buildTime += dt;
        LaunchTrails();
    }
    UpdateEffects(dt);

    if (buildingElement != 0 && effects.empty()) {
        const CHouseElement& el = elements[size_t(buildingElement - 1)];
        bool allStarted = std::all_of(el.trails.begin(), el.trails.end(),
            [](const CHouseTrail& t) { return !t.defined || t.started; });
        if (allStarted) {
            builtCount = buildingElement;
            buildingElement = 0;
            if (!el.whenReady.empty()) {
                m_readyDialogue = std::make_unique<CPersonage>();
                m_readyDialogueName = el.whenReady;
                tellOwner = true;
            }
            if (layout) {
                if (builtCount == kRetireCount12)
                    for (const Retired& r : kRetiredAt12) {
                        layout->SetAlpha(r.id, kRetireStartAlpha);
                        layout->FadeOutElement(r.id, r.fadeTime);
                    }
                if (builtCount == kRetireCount24)
                    for (const Retired& r : kRetiredAt24) {
                        layout->SetAlpha(r.id, kRetireStartAlpha);
                        layout->FadeOutElement(r.id, r.fadeTime);
                    }
            }
        }
    }

    if (layout) {
        ApplyLightsRule();
        CheckSpecialPictures();
        HideSpentPictures();
        Shake(dt);
        FireSceneParticles();
    }

    // Last: the owner may do anything with the city from inside the call.
    if (tellOwner && owner)
        owner->OnMessage(HOUSE_MSG_DIALOGUE, nullptr);
}

void CHouse::LaunchTrails()
{
    CHouseElement& el = elements[size_t(buildingElement - 1)];
    for (size_t j = 0; j < el.trails.size(); ++j) {
        CHouseTrail& trail = el.trails[j];
        if (trail.defined && !trail.started && buildTime > trail.time)
            LaunchTrail(int(j));
    }
}

void CHouse::LaunchTrail(int trailIndex)
{
    CHouseTrail& trail = elements[size_t(buildingElement - 1)].trails[size_t(trailIndex)];
    trail.started = true;
    int firstId = trail.objectIds[0];

    double tx = trail.x, ty = trail.y;
    if (trail.x == 0 || trail.y == 0) {
        // A trail with no target point and no picture to aim at launches
        // nothing: a spark to nowhere would only confuse.
        const CPictureElement* target = layout && firstId != 0 ? layout->FindElement(firstId) : nullptr;
        if (!target || !layout->GetPosition(firstId, &tx, &ty))
            return;
        double w = 0, h = 0;
        if (target->kind == PE_TEXTURE && target->Picture())
            target->Picture()->GetSize(&w, &h);
        tx += w / 2;
        ty += h / 2;
    }

    auto effect = std::make_unique<CHouseTrailEffect>();
    effect->element = buildingElement;
    effect->trailIndex = trailIndex;
    effect->firstObjectId = firstId;
    effect->spark = std::make_unique<CFlyingSpark>();
    effect->spark->emitter = std::make_unique<CParticleSystem>();
    effect->spark->emitter->SetDesc(trailDesc);

    int x0, y0;
    if (crt_rand() % 2 == 0) {
        y0 = crt_rand() % 2 != 0 ? kOffTop : kOffBottom;
        x0 = g_engine->Random_Int(30, 1400);
    } else {
        x0 = crt_rand() % 2 != 0 ? kOffLeft : kOffRight;
        y0 = g_engine->Random_Int(30, 738);
    }
    effect->spark->StartArc(x0, y0, tx, ty, trail.color);
    effects.push_back(std::move(effect));
    if (!SoundSample_IsPlaying(launchSound))
        SoundSample_Play(launchSound);
}

void CHouse::UpdateEffects(double dt)
{
    for (auto it = effects.begin(); it != effects.end();) {
        CHouseTrailEffect& effect = **it;
        effect.spark->Update(dt);
        if (effect.stars)
            effect.stars->Update(float(dt));
        if (effect.burst)
            effect.burst->Update(float(dt));
        if (effect.spark->arrived) {
            if (!effect.arrived)
                ArriveAt(effect);
            if (!effect.stars && !effect.burst) {
                shakePhase = kShakeStart;
                float x = float(effect.spark->x), y = float(effect.spark->y);
                effect.stars = std::make_unique<CBeamParticleSystem>();
                effect.stars->SetDesc(starsDesc);
                effect.stars->FireAt(x, y);
                effect.burst = std::make_unique<CParticleSystem>();
                effect.burst->SetDesc(burstDesc);
                effect.burst->FireAt(x, y);
            } else if (effect.stars->IsFinished() && effect.burst->IsFinished()) {
                it = effects.erase(it);
                continue;
            }
        }
        ++it;
    }
}

void CHouse::ArriveAt(CHouseTrailEffect& effect)
{
    SoundSample_Play(hitSound);
    effect.arrived = true;
    if (!layout || effect.element < 1 || effect.element > kMaxElements)
        return;
    const CHouseTrail& trail = elements[size_t(effect.element - 1)].trails[size_t(effect.trailIndex)];
    for (int id : trail.objectIds) {
        if (id == 0)
            break;
        g_engine->System_Log("House element %d ready", id);
        bool after = id % CHouseElement::kBlockSize >= CHouseElement::kAfterOffset;
        const CPictureElement* e = layout->FindElement(id);
        if (e && e->kind == PE_TEXTURE) {
            if (after)
                layout->FadeInElementWithPulse(id, kPulseTime, kPulseRise, kPulseFall, kPulseKind);
            else
                layout->FadeOutElementWithPulse(id, kPulseTime, kPulseRise, kPulseFall, kPulseKind);
        } else if (after) {
            layout->FadeInElement(id, kPlainFadeTime);
        } else {
            layout->FadeOutElement(id, kPlainFadeTime);
        }
        if (id == kScene) {
            const CPictureElement* scene = layout->FindElement(kScene);
            if (scene && scene->kind == PE_SCN && scene->Scene())
                scene->Scene()->frame = 0;
        }
    }
}

void CHouse::ApplyLightsRule()
{
    double dim = layout->GetAlpha(kLightsDim);
    double back = layout->GetAlpha(kLightsBack);
    double v;
    if (builtCount >= 10 || (builtCount == 9 && back == 1.0)) {
        v = 1.0;
        if (buildingElement == 10 && crt_rand() % 2 != 0)
            v = 0.0;
    } else if (builtCount == 9 || (builtCount == 8 && dim == 1.0)) {
        v = 0.0;
        if (buildingElement == 9 && crt_rand() % 2 != 0)
            v = 1.0;
    } else {
        return;
    }
    for (int id : kLights)
        layout->SetAlpha(id, v);
}

void CHouse::CheckSpecialPictures()
{
    if (!specialsCheckRequested)
        return;
    specialsCheckRequested = false;
    for (int id : kSpecialPictures)
        if (IsShownByRefresh(id) && layout->FindElement(id) && layout->GetAlpha(id) == 0.0)
            layout->FadeInElement(id, kPlainFadeTime);
}

void CHouse::HideSpentPictures()
{
    bool idle = buildingElement == 0;
    if ((builtCount > kRetireCount12 || (builtCount == kRetireCount12 && idle))
        && layout->GetAlpha(kRetiredAt12[0].id) == 1.0)
        for (const Retired& r : kRetiredAt12)
            layout->SetAlpha(r.id, 0.0);
    if ((builtCount > kRetireCount24 || (builtCount == kRetireCount24 && idle))
        && layout->GetAlpha(kRetiredAt24[0].id) == 1.0)
        for (const Retired& r : kRetiredAt24)
            layout->SetAlpha(r.id, 0.0);
}

void CHouse::Shake(double dt)
{
    if (shakePhase <= 0)
        return;
    shakePhase = std::max(0.0, shakePhase - kShakeSpeed * dt);
    layout->SetPosition(0, std::sin(shakePhase) * shakePhase / kShakeStart);
}

void CHouse::FireSceneParticles()
{
    const CPictureElement* scene = layout->FindElement(kScene);
    if (!scene || scene->kind != PE_SCN || !scene->Scene())
        return;
    int f = scene->Scene()->frame;
    if (((f >= 130 && f <= 135) || (f >= 700 && f <= 755)) && layout->GetAlpha(kSceneParticles) > 0)
        layout->FireParticles(kSceneParticles);
}
