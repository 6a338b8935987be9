/*
 * The find-the-difference game.
 *
 * A difference goes through: to find (1) -> found (2, for one second) ->
 * resolving (3: for another second the found half blends into the other:
 * a find on the left fades the left picture out, one on the right fades
 * the right picture in) -> settled (4, the layout re-sorted by z) -> done
 * (5). A difference is found once, from either half; a press on the other
 * half afterwards is a miss.
 */
#include "minigames/hog_ftd/ftd.h"

#include <cstdio>

#include "dialogs/hint.h"
#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "minigames/hog_ftd/hog_ftd_local.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "services/resources/texture.h"
#include "services/resources/xml_helper.h"

using namespace hog_ftd_local;

// Runs one level on two mirrored halves. A shared index k ties an entry in differences to its
// state and clock in the base class and to its layout elements, whose ids are a base id plus k.
// Start must come first: through StartGame it builds the layout and has LoadLayout fill the
// arrays. A press goes through OnMouseDown to Find, which marks the item; Update then carries it
// on frame by frame until the base class sees IsEverythingDone and calls OnEverythingDone. The
// global pointer lets the static render callback reach the running game.
CFtd* g_ftdGame = nullptr;

namespace {

constexpr int kPictureZ = 50, kBurstZ = 70;
constexpr double kResolveTime = 1.0;
// The first level shows how to play this long after the start.
constexpr double kTutorialDelay = 1.5;
constexpr int kMaxLevel = 11;

} // namespace

CFtd::CFtd()
    : CPictureGame(Config {"dialogs\\ftd.xml", 1116, kMaxLevel, 1142.0, 723.0, 1297.0, 720.0, true})
{
}

CFtd::~CFtd()
{
    // If another game has started since, the pointer is already that game's and has to survive
    // this destructor.
    if (g_ftdGame == this)
        g_ftdGame = nullptr;
}

void CFtd::Start(CMessage* newOwner, int newLevel)
{
    g_ftdGame = this;
    // StartGame creates the layout, so the callback can be set only after it. It also clamps the
    // level: 15 is played as 11.
    StartGame(newOwner, newLevel);
    layout->SetAfterRenderCallback(RenderCallback);
}

void CFtd::RenderCallback()
{
    if (g_ftdGame)
        g_ftdGame->RenderSpark();
}

// ---------------------------------------------------------------------------
// The level

void CFtd::LoadLayout()
{
    TiXmlDocument doc;
    if (!XmlLoad(doc, "ftd\\layouts.xml")) {
        g_engine->System_Log("Find the difference: ftd\\layouts.xml not found");
        return;
    }
    const TiXmlElement* entry = FindLevelLayout(doc, level);
    if (!entry) {
        g_engine->System_Log("Find the difference: no layout for level %d", level);
        return;
    }
    char name[512];
    if (LevelPictureName(name, sizeof name, "ftd", level, entry->Attribute("back"))) {
        CTexture* back = GetPicture(name);
        layout->SetObject(ID_BACKGROUND, static_cast<void*>(back));
        layout->SetObject(ID_BACKGROUND_RIGHT, static_cast<void*>(back));
    }

    for (const TiXmlElement* p = entry->FirstChildElement("picture"); p; p = p->NextSiblingElement("picture")) {
        // Tested before itemCount grows, so k stays below the size of the arrays.
        if (itemCount == kMaxItems) {
            g_engine->System_Log("Find the difference: level %d has more than %d differences", level, kMaxItems);
            break;
        }
        CTexture* hidden =
            LevelPictureName(name, sizeof name, "ftd", level, p->Attribute("hidden")) ? GetPicture(name) : nullptr;
        if (!hidden) {
            // A difference that shows nothing could never be found.
            g_engine->System_Log("Find the difference: level %d difference without its picture", level);
            continue;
        }
        // The index is taken only once the picture has loaded, so skipped entries leave no gaps in
        // the arrays or the element ids.
        int k = itemCount++;
        CFtdDifference& d = differences[k];
        d.hidden = hidden;
        d.coin = XmlIntOr(p, "coin", 0) != 0;
        if (d.coin && LevelPictureName(name, sizeof name, "ftd", level, p->Attribute("open")))
            d.open = GetPicture(name);
        d.x = ReadPosition(p, "x");
        d.y = ReadPosition(p, "y");
        d.xh = ReadPosition(p, "xh");
        d.yh = ReadPosition(p, "yh");
        hidden->GetSize(&d.w, &d.h);
        itemState[k] = ITEM_TO_FIND;

        layout->AddPicture(hidden, ID_ITEM_PICTURE + k, d.xh, d.yh, kPictureZ);
        layout->AddPicture(hidden, ID_RIGHT_PICTURE + k, d.xh + kHalfWidth, d.yh, kPictureZ);
        // The right copy starts invisible, which is what makes the halves differ. A coin stays
        // visible on both.
        if (!d.coin)
            layout->SetAlpha(ID_RIGHT_PICTURE + k, 0.0);
        // With xh = 100 and w = 40 the left burst sits at x = 120 and the right one at 803.
        double cx = d.xh + d.w / 2, cy = d.yh + d.h / 2;
        AddBurst(ID_ITEM_BURST + k, cx, cy, kBurstZ);
        AddBurst(ID_RIGHT_BURST + k, cx + kHalfWidth, cy, kBurstZ);
    }
}

bool CFtd::IsHintCandidate(int k) const
{
    // PressHint draws from these candidates, so a coin is never pointed out and a finished game
    // leaves it nothing to pick.
    return !ended && !differences[k].coin && itemState[k] == ITEM_TO_FIND;
}

bool CFtd::ItemCentre(int k, double* x, double* y) const
{
    const CFtdDifference& d = differences[k];
    if (!d.hidden)
        return false;
    *x = d.xh + d.w / 2;
    *y = d.yh + d.h / 2;
    return true;
}

int CFtd::RemainingCount() const
{
    int count = 0;
    for (int k = 0; k < itemCount; ++k)
        if (!differences[k].coin && itemState[k] == ITEM_TO_FIND)
            ++count;
    return count;
}

// ---------------------------------------------------------------------------
// Searching

void CFtd::OnMouseDown(double x, double y)
{
    // Unlike the hidden-object game, a hint pop-up in any mode blocks the search here.
    if (!AcceptsSearch() || hint || IsOnButton(x, y))
        return;
    // Where boxes overlap, the earlier entry in the level file wins. Once found it is skipped, so
    // another press there can reach the one behind it.
    for (int k = 0; k < itemCount; ++k) {
        if (itemState[k] != ITEM_TO_FIND)
            continue;
        const CFtdDifference& d = differences[k];
        // Both halves share y, so it is tested once. The bounds are strict: with xh = 100 and w =
        // 40, x must lie between 100 and 140, or between 783 and 823, edges excluded.
        if (!(d.yh < y && y < d.yh + d.h))
            continue;
        if (d.xh < x && x < d.xh + d.w) {
            Find(k, false);
            return;
        }
        if (d.xh + kHalfWidth < x && x < d.xh + d.w + kHalfWidth) {
            Find(k, true);
            return;
        }
    }
    // A wrong press is silent once no difference is left to find, even if coins remain.
    if (RemainingCount() > 0)
        PlayMiss();
}

void CFtd::Find(int k, bool right)
{
    // A negative clock means the stuck hint is switched off, after a hint was used or that pop-up
    // was shown, so a find must not restart it.
    if (idleClock >= 0)
        idleClock = 0;
    itemState[k] = ITEM_FOUND;
    itemClock[k] = 0;
    SoundSample_Play(m_openSample);
    differences[k].foundRight = right;
    layout->FireParticles(right ? ID_RIGHT_BURST + k : ID_ITEM_BURST + k);
    ++foundCount;
}

// ---------------------------------------------------------------------------
// The frame

void CFtd::UpdateDifferences(double dt)
{
    for (int k = 0; k < itemCount; ++k) {
        switch (itemState[k]) {
        case ITEM_FOUND:
            itemClock[k] += dt;
            if (itemClock[k] >= kResolveTime) {
                itemState[k] = ITEM_REVEALING;
                // Restarting from zero gives the blend its own full second, matching the fade time
                // passed below.
                itemClock[k] = 0;
                if (differences[k].foundRight)
                    layout->FadeInElement(ID_RIGHT_PICTURE + k, kResolveTime);
                else
                    layout->FadeOutElement(ID_ITEM_PICTURE + k, kResolveTime);
            }
            break;
        case ITEM_REVEALING:
            itemClock[k] += dt;
            if (itemClock[k] >= kResolveTime) {
                itemState[k] = ITEM_SETTLING;
                layout->SortByZ();
            }
            break;
        case ITEM_SETTLING:
            // This state lasts until the next update, so an item counts as done one frame after
            // the sort.
            itemState[k] = ITEM_DONE;
            break;
        default:
            break;
        }
    }
}

// Waits for the done state rather than the find, so the last blend finishes before the win. With
// no items the loop is skipped and the result is true.
bool CFtd::IsEverythingDone() const
{
    for (int k = 0; k < itemCount; ++k)
        if (!differences[k].coin && itemState[k] != ITEM_EMPTY && itemState[k] != ITEM_DONE)
            return false;
    return true;
}

void CFtd::OnEverythingDone()
{
    // From here on CanSkip refuses the skip dialog and IsHintCandidate rejects all items.
    ended = true;
    layout->SortByZ();
    OpenCompleteDialog();
}

void CFtd::OnCompleteConfirmed()
{
    g_soundManager->SetMusic(MUSIC_NONE, 700);
}

void CFtd::Update(float dtf)
{
    double dt = dtf;
    elapsed += dt;
    if (!m_tutorialShown && level == 1 && elapsed >= kTutorialDelay) {
        // Set before the other conditions are checked, so there is a single attempt: if a pop-up
        // or dialog is in the way at that moment, the tutorial is not tried again.
        m_tutorialShown = true;
        if (!hint && AcceptsSearch() && !g_profiles->AreHintsOff())
            OpenHint("Hints\\hog_find_the_difference.xml", 0);
    }
    UpdateClosing();
    UpdateCharge(dt);
    UpdateSpark(dt);
    // The states move before UpdateCompletion, so the last item's done state ends the game in the
    // same frame. UpdateIdle follows and already sees the game as completed.
    UpdateDifferences(dt);
    UpdateCompletion();
    UpdateIdle(dt);
    layout->SetText(ID_TEXT_1, "");
    std::snprintf(m_remainingText, sizeof m_remainingText, "%d", RemainingCount());
    layout->SetText(ID_TEXT_2, m_remainingText);
}
