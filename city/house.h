#ifndef CITY_HOUSE_H
#define CITY_HOUSE_H
/*
 * The city: the picture behind the main menu and the game screens, which
 * grows as the player wins match-3 levels.
 *
 * One CHouse (g_house), made by the game widget, which calls Load with
 * itself as owner, then RefreshBuiltElements once the menu exists, and
 * Update every frame. The city is a layout ("graph\city\city.xml", widget z
 * 5) whose pictures are grouped into up to 30 elements; each element owns a
 * block of 100 picture ids: startId + 0..49 show it before it is built,
 * startId + 50..99 after. "graph\city\changes.xml" ties each element to a
 * match-3 level and describes its build-up: trails of sparks that fly in
 * from beyond the screen edges, each changing a few pictures with a pulse
 * when it arrives, while the city shakes slightly. The night sky lives in
 * the layout's Special element 88.
 *
 * When a build-up ends with a character dialogue to show, the city makes
 * the dialogue (a CPersonage, not started) and tells its owner with
 * HOUSE_MSG_DIALOGUE (null sender) at the end of that frame's Update; the
 * owner takes it with TakeReadyDialogue, hands it to whoever runs the
 * dialogues and starts it there with ReadyDialogueName. The city names
 * nothing above it.
 *
 * Positions are virtual pixels, times seconds. Main thread only.
 */
#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "gui/message.h"

class CBeamParticleDesc;
class CBeamParticleSystem;
class CFlyingSpark;
class CParticleDesc;
class CParticleSystem;
class CPersonage;
class CPicturesSet;
class CSky;
class CSoundSample;

enum {
    // To the city's owner: a finished build-up has a character dialogue
    // ready (TakeReadyDialogue).
    HOUSE_MSG_DIALOGUE = 9997,
};

// One trail of an element's build-up.
struct CHouseTrail {
    static constexpr int kMaxObjects = 20;

    bool defined = false;  // filled from the file
    bool started = false;  // its spark has been launched
    double time = 0;       // seconds after the start of the build-up
    // Picture ids that change when its spark arrives; the list ends at the
    // first 0.
    std::array<int, kMaxObjects> objectIds {};
    uint32_t color = 0x50DD70; // the ribbon's colour, 0xRRGGBB
    int x = 0, y = 0;          // target point, used only when both are non-zero
};

// One city element.
struct CHouseElement {
    static constexpr int kMaxTrails = 30;
    static constexpr int kBlockSize = 100;
    static constexpr int kAfterOffset = 50;

    int stage = 0;         // 1-based campaign stage whose win builds it; 0 for none
    int startId = 0;       // first picture id of its block
    std::string whenReady; // the dialogue started when its build-up ends; empty for none
    std::array<CHouseTrail, kMaxTrails> trails;
};

// One launched trail.
struct CHouseTrailEffect {
    CHouseTrailEffect();
    ~CHouseTrailEffect();
    CHouseTrailEffect(const CHouseTrailEffect&) = delete;
    CHouseTrailEffect& operator=(const CHouseTrailEffect&) = delete;

    std::unique_ptr<CFlyingSpark> spark;
    std::unique_ptr<CParticleSystem> burst;     // from the spark's arrival on
    std::unique_ptr<CBeamParticleSystem> stars; // from the spark's arrival on
    // The element (1-based) whose trail this is: a build-up started while
    // another runs must not send this record to the new element's trails.
    int element = 0;
    int trailIndex = 0;
    int firstObjectId = 0;
    bool arrived = false;
};

class CHouse : public CMessage {
public:
    static constexpr int kMaxElements = 30;
    // The element count a completed campaign shows.
    static constexpr int kCompletedCount = 29;
    // The Special element that holds the night sky.
    static constexpr int kSkyId = 88;
    // The picture ids that element blocks may hold.
    static constexpr int kFirstBlockId = 100;
    static constexpr int kLastBlockId = 29999;

    CHouse();
    // Deletes the layout (and the sky it owns) and the running effects;
    // clears g_house when it is this city.
    ~CHouse() override;
    CHouse(const CHouse&) = delete;
    CHouse& operator=(const CHouse&) = delete;

    // Builds the city: the layout with its sky, the samples, the elements
    // of "graph\city\changes.xml" and the effect descriptions. A missing or
    // unreadable changes file leaves every element empty and the city idle.
    void Load(CMessage* owner);
    // builtCount and the visibility of every element picture from the
    // active profile.
    void RefreshBuiltElements();
    // The per-frame step.
    void Update(double dt);
    // Starts the build-up of element (1-based), also while another runs:
    // the time restarts and the new element's trails are used. A number
    // outside 1..30 starts nothing.
    void StartBuilding(int element);
    bool IsBuilding() const { return buildingElement != 0; }
    // 0 for a completed campaign; else 1 + the index of the first element
    // built by that stage, 0 when none is.
    int FindElementForLevel(int stage) const;
    // 0 for a completed campaign; else the match-3 stages from the current
    // one up to the stage of the next element to build, both included.
    int CountStagesToNextElement() const;
    // Clicks on the city do nothing.
    void OnMessage(int code, CPicturesSet* sender) override;

    // The dialogue of the last finished build-up, not started, for the
    // owner to run; null when there is none or it was taken. One nobody
    // takes goes with the next one or with the city.
    std::unique_ptr<CPersonage> TakeReadyDialogue();
    // Its name (what CPersonage::Start is given); empty when no build-up
    // asked for one.
    const std::string& ReadyDialogueName() const { return m_readyDialogueName; }

    // Given to the layout as its after-render callback: RenderEffects on
    // g_house when there is one.
    static void RenderEffectsCallback();
    // The running sparks, then their stars and bursts.
    void RenderEffects();

    CPicturesSet* Layout() const { return layout.get(); }
    CSky* Sky() const { return m_sky; }
    const CHouseElement& Element(int index) const { return elements[size_t(index)]; }
    const std::list<std::unique_ptr<CHouseTrailEffect>>& Effects() const { return effects; }

    // Set by the match-3 screen once the opening second of its level has
    // passed; cleared by the next Update.
    bool specialsCheckRequested = false;

    CMessage* owner = nullptr; // kept, told only of a ready dialogue
    std::unique_ptr<CPicturesSet> layout;
    int builtCount = 0; // elements shown in their after state, 0..30
    std::array<CHouseElement, kMaxElements> elements;
    double buildTime = 0; // seconds since StartBuilding
    std::list<std::unique_ptr<CHouseTrailEffect>> effects;
    int buildingElement = 0; // 1-based; 0 when idle
    CParticleDesc* trailDesc = nullptr; // the cache's
    CParticleDesc* burstDesc = nullptr;
    CBeamParticleDesc* starsDesc = nullptr;
    CSoundSample* launchSound = nullptr; // the sound manager's
    CSoundSample* hitSound = nullptr;
    double shakePhase = 0; // what is left of the vertical shake

private:
    void ReadChanges();
    void LaunchTrails();
    void LaunchTrail(int trailIndex);
    void UpdateEffects(double dt);
    void ArriveAt(CHouseTrailEffect& effect);
    void ApplyLightsRule();
    void CheckSpecialPictures();
    void HideSpentPictures();
    void Shake(double dt);
    void FireSceneParticles();
    // Whether RefreshBuiltElements shows the picture id at builtCount.
    bool IsShownByRefresh(int id) const;
    // The index of the element whose block holds id, -1 for none.
    int ElementOfId(int id) const;

    CSky* m_sky = nullptr; // the layout's
    std::unique_ptr<CPersonage> m_readyDialogue;
    std::string m_readyDialogueName;
};

// The city; made and deleted by the game widget.
extern CHouse* g_house;

#endif
