/*
 * The hidden-object game.
 *
 * An object goes through: to find (1) -> found (2; its open picture fades
 * in over its hidden one, a copy of its panel picture waits unseen at the
 * panel) -> revealing (3; the hidden picture fades out) -> settling (4; the
 * open picture pulses once) -> done (5; the open picture flies to the panel,
 * turning once, and hands over to the panel copy for the last 30 percent of
 * the way). The reveal clock runs at twice the frame time.
 */
#include "minigames/hog_ftd/hog.h"

#include <cmath>
#include <cstdio>

#include "dialogs/hint.h"
#include "effects/curve_mover.h"
#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "minigames/hog_ftd/hog_ftd_local.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "services/resources/texture.h"
#include "services/resources/xml_helper.h"

using namespace hog_ftd_local;

// Runs one hidden-object level, where index k links an object, its state and clock in the base
// class, and its scene, flight and panel elements. Start must come first, since it creates the
// layout and loads the objects. A press is narrowed down by box and then by the picture's texels
// before Find adds the open picture and prepares its flight. Update drives the reveal and the
// flight; the game is complete when the last mover is gone, and the closing dialog follows after a
// short delay.
CHog* g_hogGame = nullptr;

// The press itself comes first, then eight points about 5 pixels out, then twelve about 10 out.
// The test stops at the first hit and reports only whether there was one, so the order affects
// speed, not the result.
const int kHogProbes[kHogProbeCount][2] = {
    {0, 0}, {-5, 0}, {-3, -3}, {0, -5}, {3, -3}, {5, 0}, {3, 3}, {0, 5}, {-3, 3}, {-10, 0}, {-8, -3},
    {-3, -8}, {0, -10}, {3, -8}, {8, -3}, {10, 0}, {8, 3}, {3, 8}, {0, 10}, {-3, 8}, {-8, 3},
};

namespace {

constexpr double kPi = 3.14159265358979323846;
// How far around its picture a press may lie and still be tried.
constexpr double kSearchMargin = 5.0;
// The panel pictures slide in from this far to the right, late in the layout's slide.
constexpr double kPanelShift = 155.0;
constexpr double kPanelShiftFrom = 0.5, kPanelShiftTo = 1.0;
constexpr int kSceneZ = 50, kBurstZ = 70, kPanelZ = 80, kFlightZ = 90;
// The complete dialog opens this long after the last find has landed.
constexpr double kDialogDelay = 0.5;
constexpr int kMaxLevel = 10;

} // namespace

// Example: px = -4, py = 10 is just left of the picture, but the probe {5, 0} lands on (1, 10).
// With left = 100, top = 50 and texW = 256 that is texel (101, 60), index 60 * 256 + 101 = 15461.
bool HogProbeHit(const uint32_t* texels, int texW, int texH, int left, int top, int w, int h, int px, int py)
{
    if (!texels || texW <= 0 || texH <= 0)
        return false;
    for (const auto& probe : kHogProbes) {
        // Widened before adding, so a probe offset cannot overflow int when the press is near its
        // limits.
        long long x = (long long)px + probe[0];
        long long y = (long long)py + probe[1];
        // Checked against the picture and not just the texture: where the picture is a region of a
        // larger texture, neighbouring texels must not count as a hit.
        if (x < 0 || y < 0 || x >= w || y >= h)
            continue;
        long long tx = left + x, ty = top + y;
        if (tx < 0 || ty < 0 || tx >= texW || ty >= texH)
            continue;
        // The top byte of an ARGB texel is its alpha, so even the faintest visible texel counts.
        if ((texels[size_t(ty) * size_t(texW) + size_t(tx)] >> 24) != 0)
            return true;
    }
    return false;
}

CHog::CHog()
    : CPictureGame(Config {"dialogs\\hog.xml", 1112, kMaxLevel, 1147.0, 724.0, 1235.0, 750.0, false})
{
}

CHog::~CHog()
{
    if (g_hogGame == this)
        g_hogGame = nullptr;
}

void CHog::Start(CMessage* newOwner, int newLevel)
{
    g_hogGame = this;
    StartGame(newOwner, newLevel);
    layout->SetAfterRenderCallback(RenderCallback);
    m_clickSample = g_soundManager->GetSample("mouse_click.ogg");
}

void CHog::RenderCallback()
{
    if (g_hogGame)
        g_hogGame->RenderSpark();
}

// ---------------------------------------------------------------------------
// The level

void CHog::LoadLayout()
{
    TiXmlDocument doc;
    if (!XmlLoad(doc, "hog\\layouts.xml")) {
        g_engine->System_Log("Hidden object: hog\\layouts.xml not found");
        return;
    }
    panelAlpha = 0.5;
    // This element applies to the whole file, not one level. Inside the block its name hides the
    // hint pop-up member. The attribute is spelled "trasparency" and must match the level file.
    if (const TiXmlElement* hint = doc.FirstChildElement("hint")) {
        panelAlpha = XmlDoubleOr(hint, "trasparency", 0.5, 0.0, 1.0);
    }
    const TiXmlElement* entry = FindLevelLayout(doc, level);
    if (!entry) {
        g_engine->System_Log("Hidden object: no layout for level %d", level);
        return;
    }
    char name[512];
    if (LevelPictureName(name, sizeof name, "hog", level, entry->Attribute("back")))
        layout->SetObject(ID_BACKGROUND, static_cast<void*>(GetPicture(name)));

    for (const TiXmlElement* p = entry->FirstChildElement("picture"); p; p = p->NextSiblingElement("picture")) {
        if (itemCount == kMaxItems) {
            g_engine->System_Log("Hidden object: level %d has more than %d objects", level, kMaxItems);
            break;
        }
        const char* hiddenName = p->Attribute("hidden");
        CTexture* hidden = LevelPictureName(name, sizeof name, "hog", level, hiddenName) ? GetPicture(name) : nullptr;
        if (!hidden) {
            // An object nobody could find would keep the game from ending.
            g_engine->System_Log("Hidden object: level %d object without its picture", level);
            continue;
        }
        // Taken after the picture check, so rejected entries use up neither an array slot nor an
        // element id.
        int k = itemCount++;
        CHogObject& o = objects[k];
        o.hidden = hidden;
        const char* openName = p->Attribute("open");
        // Without an "open" name the object flies as its hidden picture. The same file is then
        // fetched twice, and GetPicture records both fetches so that each is released.
        o.open = LevelPictureName(name, sizeof name, "hog", level, openName ? openName : hiddenName) ? GetPicture(name)
                                                                                                    : nullptr;
        o.hintOn = LevelPictureName(name, sizeof name, "hog", level, p->Attribute("hint_on")) ? GetPicture(name)
                                                                                              : nullptr;
        o.x = ReadPosition(p, "x");
        o.y = ReadPosition(p, "y");
        o.xh = ReadPosition(p, "xh");
        o.yh = ReadPosition(p, "yh");
        o.hx = ReadPosition(p, "hx");
        o.hy = ReadPosition(p, "hy");
        hidden->GetSize(&o.w, &o.h);
        itemState[k] = ITEM_TO_FIND;

        layout->AddPicture(o.hidden, ID_ITEM_PICTURE + k, o.xh, o.yh, kSceneZ);
        AddBurst(ID_ITEM_BURST + k, o.xh + o.w / 2, o.yh + o.h / 2, kBurstZ);
        layout->AddPicture(o.hintOn, ID_PANEL_PICTURE + k, o.hx, o.hy, kPanelZ);
        layout->SetAlpha(ID_PANEL_PICTURE + k, panelAlpha);
        layout->SetShift(ID_PANEL_PICTURE + k, kPanelShift, 0, kPanelShiftFrom, kPanelShiftTo);
    }
}

bool CHog::ItemCentre(int k, double* x, double* y) const
{
    const CHogObject& o = objects[k];
    if (!o.hidden)
        return false;
    *x = o.xh + o.w / 2;
    *y = o.yh + o.h / 2;
    return true;
}

// ---------------------------------------------------------------------------
// Searching

bool CHog::Probe(const CHogObject& o, double x, double y, bool* hit) const
{
    *hit = false;
    HTEXTURE texture = o.hidden->texture;
    // A successful lock has to be paired with the unlock below, so nothing between the two may
    // return early.
    uint32_t* texels = g_engine->Texture_Lock(texture, true, 0, 0, 0, 0);
    if (!texels)
        return false;
    int texW = g_engine->Texture_GetWidth(texture, false);
    int texH = g_engine->Texture_GetHeight(texture, false);
    // A region picture begins at its own offset inside the texture, a whole one at the corner.
    int left = o.hidden->region ? int(o.hidden->x) : 0;
    int top = o.hidden->region ? int(o.hidden->y) : 0;
    // Floor, not a plain cast, keeps points left of or above the picture negative: x = 99.5 with
    // xh = 100 gives -1, where a cast would give 0.
    int px = int(std::floor(x - o.xh));
    int py = int(std::floor(y - o.yh));
    *hit = HogProbeHit(texels, texW, texH, left, top, int(o.w), int(o.h), px, py);
    g_engine->Texture_Unlock(texture);
    return true;
}

void CHog::OnMouseDown(double x, double y)
{
    // Only a mode 0 pop-up blocks the search; the tutorial opens in mode 1 and needs the press to
    // get through.
    if (!AcceptsSearch() || (hint && hint->mode == 0))
        return;
    if ((kHintAreaLeft < x && x < 1366 && kHintAreaTop < y && y < 768) || IsOnButton(x, y))
        return;
    // The first level's tutorial asks for its fourth object; a level with
    // fewer objects holds none back (else nothing could be found).
    bool tutorial = level == 1 && hint && hint->mode == 1 && !m_tutorialDone;
    // With four objects index 3 exists and is the one required. With three this is -1, and
    // whichever object is found ends the tutorial.
    int tutorialObject = tutorial && itemCount > kTutorialObject ? kTutorialObject : -1;
    bool remaining = false;
    for (int k = 0; k < itemCount; ++k) {
        if (itemState[k] != ITEM_TO_FIND)
            continue;
        remaining = true;
        const CHogObject& o = objects[k];
        // A cheap box test that spares most objects the texture lock. It also caps the reach: a
        // press 7 pixels outside the box is rejected, although some probes extend 10.
        if (x < o.xh - kSearchMargin || x > o.xh + o.w + kSearchMargin || y < o.yh - kSearchMargin
            || y > o.yh + o.h + kSearchMargin)
            continue;
        bool hit = false;
        // If the texture cannot be locked the press is dropped, with neither a find nor a miss
        // sound.
        if (!Probe(o, x, y, &hit))
            return;
        if (hit) {
            // During the tutorial a hit on another object is ignored without a miss sound, and
            // that object stays to be found.
            if (tutorialObject >= 0 && k != tutorialObject)
                return;
            Find(k);
            if (tutorial) {
                // The pop-up object lives on until its closing message reaches OnMessage, so this
                // flag, not the pointer, stops the tutorial from restricting further presses.
                m_tutorialDone = true;
                hint->Hide();
            }
            return;
        }
    }
    if (remaining)
        PlayMiss();
}

void CHog::Find(int k)
{
    CHogObject& o = objects[k];
    // A negative clock means the stuck hint is off and must stay so.
    if (idleClock > 0)
        idleClock = 0;
    itemState[k] = ITEM_FOUND;
    itemClock[k] = 0;
    ++foundCount;
    // Placed above the scene and the panel for the flight. It starts transparent and fades in, so
    // the change from the hidden picture is not abrupt.
    layout->AddPicture(o.open, ID_OPEN_PICTURE + k, o.x, o.y, kFlightZ);
    layout->SetAlpha(ID_OPEN_PICTURE + k, 0.0);
    layout->FadeInElement(ID_OPEN_PICTURE + k, 0.3);
    layout->AddPicture(o.hintOn, ID_PANEL_FOUND + k, o.hx, o.hy, kPanelZ);
    layout->SetAlpha(ID_PANEL_FOUND + k, 0.0);
    // It leaves with the panel when the layout slides out.
    layout->SetShift(ID_PANEL_FOUND + k, kPanelShift, 0, kPanelShiftFrom, kPanelShiftTo);
    SoundSample_Play(m_openSample);
    // Created now but not advanced until the done state. Until it is released it also keeps
    // IsEverythingDone false.
    o.mover = std::make_unique<CCurveMover>();
    o.mover->StartScreenArc(o.x, o.y, o.hx, o.hy);
    layout->FireParticles(ID_ITEM_BURST + k);
}

// ---------------------------------------------------------------------------
// The frame

void CHog::UpdateObjects(double dt)
{
    for (int k = 0; k < itemCount; ++k) {
        CHogObject& o = objects[k];
        int open = ID_OPEN_PICTURE + k;
        switch (itemState[k]) {
        case ITEM_FOUND:
            // At 60 frames a second one step adds about 0.033, so this stage and the next normally
            // last a single frame each. The 0.5 of the settling stage is a quarter of a second of
            // real time.
            itemClock[k] += 2 * dt;
            if (itemClock[k] > 0.005) {
                itemState[k] = ITEM_REVEALING;
                itemClock[k] = 0;
                layout->FadeOutElement(ID_ITEM_PICTURE + k, 0.5);
            }
            break;
        case ITEM_REVEALING:
            itemClock[k] += 2 * dt;
            if (itemClock[k] > 0.01) {
                itemState[k] = ITEM_SETTLING;
                itemClock[k] = 0;
                // Set before the pulse begins, so the picture swells about its middle and not from
                // a corner.
                layout->SetScaleFromCenter(open, true);
            }
            break;
        case ITEM_SETTLING:
            itemClock[k] += 2 * dt;
            if (itemClock[k] < 0.5) {
                // Shifting the sine by a quarter turn makes the pulse start and end at rest: the
                // scale is 1 at clock 0, 1.3 at 0.25 and 1 again at 0.5.
                layout->SetScale(open, 1 + 0.15 * (1 + std::sin(4 * kPi * itemClock[k] - kPi / 2)));
            } else {
                // The clock rarely lands exactly on 0.5, so the leftover scale is cleared before
                // the flight.
                layout->SetScale(open, 1.0);
                itemState[k] = ITEM_DONE;
            }
            break;
        case ITEM_DONE:
            // The flight is over; the object stays in this state with nothing left to animate.
            if (!o.mover)
                break;
            o.mover->UpdateAccelerate(dt);
            {
                // A path of zero length, from an object already at its panel place, counts as
                // fully travelled, which avoids dividing by zero.
                double d = o.mover->length > 0 ? o.mover->distance / o.mover->length : 1.0;
                if (d > 1)
                    d = 1;
                layout->SetElementPosition(open, o.mover->x, o.mover->y, -1, -1);
                // The angle follows the distance and not the time: half way gives pi, and the end
                // gives a full turn, upright again.
                layout->SetValue(open, 2 * kPi * d);
                // The two pictures cross-fade with alphas that add up to 1: at d = 0.85 both stand
                // at 0.5.
                if (d > 0.7) {
                    layout->SetAlpha(open, (1 - d) / 0.3);
                    layout->SetAlpha(ID_PANEL_FOUND + k, 1 - (1 - d) / 0.3);
                }
            }
            if (o.mover->finished) {
                // Releasing the mover makes this branch run once and lets IsEverythingDone pass.
                // The alphas are then set to their exact end values.
                o.mover.reset();
                layout->SetAlpha(open, 0.0);
                layout->SetAlpha(ID_PANEL_FOUND + k, 1.0);
                layout->FireParticles(ID_PANEL_BURST + k);
                SoundSample_Play(m_clickSample);
            }
            break;
        default:
            break;
        }
    }
}

// An object is marked done before it takes off, so the mover is checked too; otherwise the game
// would end with pictures still in the air. With no objects the result is true.
bool CHog::IsEverythingDone() const
{
    for (int k = 0; k < itemCount; ++k)
        if ((itemState[k] != ITEM_EMPTY && itemState[k] != ITEM_DONE) || objects[k].mover)
            return false;
    return true;
}

// Called once, by UpdateCompletion. The dialog is not opened here: Update counts finishClock up
// from zero and opens it.
void CHog::OnEverythingDone()
{
    layout->FireParticles(ID_FINISH_1);
    layout->FireParticles(ID_FINISH_2);
    layout->FireParticles(ID_FINISH_3);
    finishClock = 0;
}

void CHog::Update(float dtf)
{
    double dt = dtf;
    // Done on the first frame, once Start has built the layout. Mode 1 is the one OnMouseDown
    // treats as the tutorial.
    if (!m_started) {
        m_started = true;
        if (level == 1)
            OpenHint("Hints\\hog_click_to_item.xml", 1);
    }
    elapsed += dt;
    UpdateClosing();
    UpdateCharge(dt);
    UpdateSpark(dt);
    // Objects move before UpdateCompletion, so the last landing completes the game in the same
    // frame, and the dialog delay starts counting right away.
    UpdateObjects(dt);
    UpdateCompletion();
    if (completed && !m_dialogOpened) {
        finishClock += dt;
        if (finishClock >= kDialogDelay) {
            // Keeps the dialog from being opened anew on later frames, as completed stays set
            // after the player has closed it.
            m_dialogOpened = true;
            OpenCompleteDialog();
        }
    }
    UpdateIdle(dt);
    std::snprintf(m_coinsText, sizeof m_coinsText, "%d", g_profiles->GetCoins());
    layout->SetText(ID_TEXT_1, m_coinsText);
}
