/*
 * The city: loading, the changes file, what the profile has built, and the
 * questions the match-3 screen and the director ask. The build-up itself
 * is in house_build.cpp.
 */
#include "city/house.h"

#include <cstdlib>
#include <cstring>

#include "city/sky.h"
#include "dialogs/personage.h"
#include "effects/beam_particle_system.h"
#include "effects/flying_spark.h"
#include "effects/particle_system.h"
#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "services/resources/resource_cache.h"
#include "services/resources/xml_helper.h"

CHouse* g_house = nullptr;

namespace {

const char kLayoutFile[] = "graph\\city\\city.xml";
const char kChangesFile[] = "graph\\city\\changes.xml";
const char kTrailDesc[] = "particles\\house_morph_trail.psi";
const char kBurstDesc[] = "particles\\house_morph_area_hit.psi";
const char kStarsDesc[] = "particles\\star_appears.psb";
const char kLaunchSample[] = "pyramid_shoot.ogg";
const char kHitSample[] = "hit_in_house.ogg";

// The city's widget z: behind every dialog and screen.
constexpr int kLayoutZ = 5;
// A Change level of this value names no level.
constexpr int kNoLevel = 200;
// What a trail may ask for: a build-up waits for its last trail, and a
// spark flies to its target at most 1500 pixels per second, so a launch
// time or a target far beyond these would hold the menu for as long.
constexpr double kLatestLaunch = 120.0;
constexpr int kTargetLeft = -1366, kTargetRight = 2 * 1366, kTargetTop = -768, kTargetBottom = 2 * 768;

} // namespace

CHouseTrailEffect::CHouseTrailEffect() = default;

CHouseTrailEffect::~CHouseTrailEffect()
{
    // The spark stops and frees its own emitter.
    if (burst)
        burst->Stop(true);
    if (stars)
        stars->Stop(true);
}

CHouse::CHouse() = default;

CHouse::~CHouse()
{
    // The layout goes first, and the sky with it.
    layout.reset();
    m_sky = nullptr;
    effects.clear();
    m_readyDialogue.reset();
    // Nothing draws through a city that is gone.
    if (g_house == this)
        g_house = nullptr;
}

void CHouse::Load(CMessage* owner_)
{
    owner = owner_;
    layout = std::make_unique<CPicturesSet>(this, kLayoutZ);
    layout->Load(kLayoutFile);
    layout->SetAfterRenderCallback(&CHouse::RenderEffectsCallback);
    layout->FadeIn(-1);

    // The sky goes to the first Special element 88 only: an element of
    // another kind would take it for its own object, and two elements
    // owning it would delete it twice. Without such an element nobody
    // would delete it, so it goes at once.
    auto sky = std::make_unique<CSky>();
    sky->Init();
    for (size_t i = 0; i < layout->ElementCount(); ++i) {
        CPictureElement& e = layout->ElementAt(i);
        if (e.id == kSkyId && e.kind == PE_SPECIAL) {
            if (e.ownsObject && e.Special())
                break; // a layout never fills one; keep what is there
            e.object = static_cast<CSpecialPicturesSet*>(sky.get());
            e.ownsObject = true;
            m_sky = sky.release();
            break;
        }
    }
    if (!m_sky)
        g_engine->System_Log("City layout has no Special element %d: no night sky", kSkyId);
    sky.reset();

    hitSound = g_soundManager->GetSample(kHitSample);
    launchSound = g_soundManager->GetSample(kLaunchSample);

    builtCount = 0;
    for (CHouseElement& e : elements)
        e = CHouseElement();
    buildingElement = 0;
    buildTime = 0;
    shakePhase = 0;

    ReadChanges();
}

void CHouse::ReadChanges()
{
    char* text = CResourceCache::LoadTextFile(kChangesFile);
    if (!text)
        return;
    TiXmlDocument doc;
    bool parsed = XmlParse(doc, text, std::strlen(text), kChangesFile);
    std::free(text);
    if (!parsed || !doc.FirstChildElement())
        return;

    size_t changeCount = 0;
    for (const TiXmlElement* list = doc.FirstChildElement(); list; list = list->NextSiblingElement()) {
        if (std::strcmp(list->Value(), "ElementsList") != 0)
            continue;
        for (const TiXmlElement* change = list->FirstChildElement("Change"); change;
             change = change->NextSiblingElement("Change")) {
            if (changeCount >= elements.size())
                break;
            CHouseElement& el = elements[changeCount++];
            int level = 0;
            if (XmlReadInt(change, "level", &level) && level != kNoLevel)
                el.stage = g_profiles->FindStageOfM3Level(level);
            el.startId = XmlIntOr(change, "startId", 0);
            el.whenReady = XmlAttrText(change, "when_ready", "");

            size_t trailCount = 0;
            for (const TiXmlElement* t = change->FirstChildElement("Trail"); t && trailCount < el.trails.size();
                 t = t->NextSiblingElement("Trail")) {
                CHouseTrail& trail = el.trails[trailCount++];
                trail.defined = true;
                trail.time = XmlDoubleOr(t, "time", 0.0, -kLatestLaunch, kLatestLaunch);
                uint32_t colour = 0;
                if (XmlReadHex(t, "color", &colour))
                    trail.color = colour;
                // The ribbon puts its own alpha into the top byte.
                trail.color &= 0xFFFFFFu;
                trail.x = XmlIntOr(t, "x", 0, kTargetLeft, kTargetRight);
                trail.y = XmlIntOr(t, "y", 0, kTargetTop, kTargetBottom);
                size_t objectCount = 0;
                for (const TiXmlElement* o = t->FirstChildElement("Object"); o && objectCount < trail.objectIds.size();
                     o = o->NextSiblingElement("Object"))
                    trail.objectIds[objectCount++] = XmlIntOr(o, "id", 0);
            }
        }
    }

    trailDesc = g_resourceCache->GetParticleDesc(kTrailDesc);
    burstDesc = g_resourceCache->GetParticleDesc(kBurstDesc);
    starsDesc = g_resourceCache->GetBeamParticleDesc(kStarsDesc);
}

int CHouse::ElementOfId(int id) const
{
    for (size_t k = 0; k < elements.size(); ++k) {
        const CHouseElement& e = elements[k];
        if (e.startId == 0)
            break;
        if (e.startId <= id && int64_t(id) <= int64_t(e.startId) + CHouseElement::kBlockSize - 1)
            return int(k);
    }
    return -1;
}

bool CHouse::IsShownByRefresh(int id) const
{
    int k = ElementOfId(id);
    if (k < 0)
        return false;
    int64_t offset = int64_t(id) - elements[size_t(k)].startId;
    bool built = k + 1 <= builtCount;
    return built ? offset >= CHouseElement::kAfterOffset : offset < CHouseElement::kAfterOffset;
}

void CHouse::RefreshBuiltElements()
{
    int current = g_profiles->GetCurrentStage();
    builtCount = 0;
    for (size_t k = 0; k < elements.size(); ++k)
        if (elements[k].stage != 0 && elements[k].stage < current)
            builtCount = int(k) + 1;
    if (g_profiles->IsCompleted())
        builtCount = kCompletedCount;

    if (!layout)
        return;
    for (size_t i = 0; i < layout->ElementCount(); ++i) {
        int id = layout->ElementAt(i).id;
        if (id < kFirstBlockId || id > kLastBlockId)
            continue;
        double alpha = IsShownByRefresh(id) ? 1.0 : 0.0;
        // SetAlpha sets every element of the id, the animator's value too.
        layout->SetAlpha(id, alpha);
    }
}

void CHouse::StartBuilding(int element)
{
    if (element < 1 || element > kMaxElements)
        return;
    buildTime = 0;
    buildingElement = element;
}

int CHouse::FindElementForLevel(int stage) const
{
    if (g_profiles->IsCompleted())
        return 0;
    for (size_t k = 0; k < elements.size(); ++k)
        if (elements[k].stage != 0 && elements[k].stage == stage)
            return int(k) + 1;
    return 0;
}

int CHouse::CountStagesToNextElement() const
{
    if (g_profiles->IsCompleted())
        return 0;
    int current = g_profiles->GetCurrentStage();
    int target = 0;
    for (const CHouseElement& e : elements) {
        if (e.stage != 0 && e.stage >= current) {
            target = e.stage;
            break;
        }
    }
    int count = 0;
    for (int s = current; s <= target; ++s) {
        const CStageEntry* entry = g_profiles->GetStage(s);
        if (entry && entry->kind == STAGE_LEVEL)
            ++count;
    }
    return count;
}

void CHouse::OnMessage(int, CPicturesSet*)
{
}

std::unique_ptr<CPersonage> CHouse::TakeReadyDialogue()
{
    return std::move(m_readyDialogue);
}

void CHouse::RenderEffectsCallback()
{
    if (g_house)
        g_house->RenderEffects();
}

void CHouse::RenderEffects()
{
    for (const auto& effect : effects) {
        if (!effect->spark->IsFinished())
            effect->spark->Render(1.0);
        if (effect->stars)
            effect->stars->Render(1.0);
        if (effect->burst)
            effect->burst->Render(1.0);
    }
}
