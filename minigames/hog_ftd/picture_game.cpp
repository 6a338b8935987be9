/*
 * The picture games' shared screen: hint charge and spark, completion,
 * the complete and skip dialogs, and the way out.
 *
 * A screen lives through: Start -> play (items 1 -> 5) -> the complete
 * dialog -> closing (the layout slides out, then fades out) -> the layout's
 * MSG_CLOSED -> the result code to the owner, who deletes the screen. The
 * skip dialog leads to closing as well, with skippedFlag set.
 *
 * The hint button: its charge rises from 0 to 1 over 30 seconds; a spark
 * runs along the meter while it charges, and particles 6 and 7 glow when it
 * is full. The button is active only when the charge was full at the start
 * of the update, so a press after the last use works again 30 seconds on.
 * A press picks one item still to find at random and sends a spark from the
 * button to it; with no item left to find the press does nothing (the pick
 * would have no range to draw from).
 */
#include "minigames/hog_ftd/picture_game.h"

#include <cstdio>

#include "dialogs/hint.h"
#include "effects/beam_particle_system.h"
#include "effects/flying_spark.h"
#include "effects/particle_system.h"
#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "services/resources/resource_cache.h"
#include "services/resources/texture.h"

namespace {

// The complete and skip dialogs lie above the game layout.
constexpr int kDialogZ = 130;
constexpr int kLayoutZ = 125;
// The slide of the game layout, seconds.
constexpr double kSlideTime = 1.0;
// The layout slides in this long after the start.
constexpr double kSlideInDelay = 0.5;
// The meter is this wide; its spark runs along it.
constexpr double kMeterWidth = 174.0;
// The meter spark's vertical spread at the middle of the charge.
constexpr double kMeterSpread = 25.0;
constexpr uint32_t kHintTrailColour = 0x98E742;

} // namespace

CPictureGame::CPictureGame(const Config& config) : m_config(config) {}

CPictureGame::~CPictureGame()
{
    // The layouts draw the pictures: they go first, then the pictures go
    // back to the cache, each once.
    hintSpark.reset();
    hint.reset();
    skipDialog.reset();
    completeDialog.reset();
    layout.reset();
    for (CTexture* picture : m_pictures)
        g_resourceCache->ReleaseTexture(picture);
    m_pictures.clear();
}

CTexture* CPictureGame::GetPicture(const char* name)
{
    CTexture* picture = g_resourceCache->GetTexture(name, false);
    if (picture)
        m_pictures.push_back(picture);
    else
        g_engine->System_Log("Picture game: %s not found", name);
    return picture;
}

void CPictureGame::AddBurst(int id, double x, double y, int z)
{
    auto* burst = new CBeamParticleSystem();
    burst->SetDesc(m_burstDesc);
    layout->AddBeamParticles(burst, id, x, y, z);
}

void CPictureGame::StartGame(CMessage* newOwner, int newLevel)
{
    layout = std::make_unique<CPicturesSet>(this, kLayoutZ);
    layout->Load(m_config.layoutFile);
    layout->FadeIn(-1);
    layout->SetShiftState(false, kSlideTime);
    owner = newOwner;
    m_burstDesc = g_resourceCache->GetBeamParticleDesc("hog\\open.psb");
    level = newLevel < 1 ? 1 : (newLevel > m_config.maxLevel ? m_config.maxLevel : newLevel);

    LoadLayout();
    for (int k = 0; k < itemCount; ++k)
        if (itemState[k] != ITEM_EMPTY)
            itemState[k] = ITEM_TO_FIND;

    auto* target = new CBeamParticleSystem();
    target->SetDesc(g_resourceCache->GetBeamParticleDesc("graph\\hog\\hint_finish.psb"));
    layout->AddBeamParticles(target, ID_HINT_TARGET, 0, 0, 0);
    charge = 1.0;
    layout->FireParticles(ID_CHARGED_2);
    m_sparkDesc = g_resourceCache->GetParticleDesc("particles\\to_sunduk_green.psi");

    m_openSample = g_soundManager->GetSample("hog_open.ogg");
    m_falseSample = g_soundManager->GetSample("hog_false.ogg");
    m_trailSample = g_soundManager->GetSample("hog_trail.ogg");
    m_trailFinishSample = g_soundManager->GetSample("hog_trail_finish.ogg");
    m_fanfareSample = g_soundManager->GetSample("LevelCompleteFanfares.ogg");
    m_chargedSample = g_soundManager->GetSample("can_use_hint.ogg");
    g_soundManager->SetMusic(MUSIC_FIRST_TRACK, 1500);
}

bool CPictureGame::IsHintCandidate(int k) const
{
    return itemState[k] == ITEM_TO_FIND;
}

bool CPictureGame::AcceptsSearch() const
{
    return !closing && !skipDialog && !completeDialog;
}

bool CPictureGame::IsOnButton(double x, double y) const
{
    double ox = 0, oy = 0;
    layout->GetPosition(0, &ox, &oy);
    double px = x - ox, py = y - oy;
    for (const CPictureElement& e : layout->Elements())
        if (e.kind == PE_BUTTON && e.hitLeft <= px && px <= e.hitRight && e.hitTop <= py && py <= e.hitBottom)
            return true;
    return false;
}

void CPictureGame::PlayMiss()
{
    if (!SoundSample_IsPlaying(m_trailSample))
        SoundSample_Play(m_falseSample);
}

// ---------------------------------------------------------------------------
// The hint

void CPictureGame::UpdateCharge(double dt)
{
    layout->SetActive(ID_HINT, charge >= 1.0);
    if (charge < 1.0) {
        charge += dt / kHintRechargeTime;
        if (charge > 1.0)
            charge = 1.0;
        double spread = kMeterSpread;
        if (charge < 0.1)
            spread = kMeterSpread * charge / 0.1;
        else if (charge > 0.9)
            spread = kMeterSpread * (1.0 - charge) / 0.1;
        // The meter spark's description is the cache's, shared with every
        // system that uses it.
        CPictureElement* meterSpark = layout->FindElement(ID_METER_SPARK);
        if (meterSpark && meterSpark->Particles() && meterSpark->Particles()->desc)
            meterSpark->Particles()->desc->OriginYAmplitude = float(spread);
        layout->SetElementPosition(ID_METER_SPARK, m_config.meterX + kMeterWidth * charge, m_config.meterY, -1, -1);
        if (charge >= 1.0) {
            layout->FireParticles(ID_CHARGED_1);
            layout->FireParticles(ID_CHARGED_2);
            layout->StopParticles(ID_METER_SPARK);
            SoundSample_Play(m_chargedSample);
        }
    }
    layout->SetVisiblePart(ID_METER, 0.0, charge, 0.0, 1.0);
}

void CPictureGame::PressHint()
{
    if (charge < 1.0)
        return;
    int candidates[kMaxItems];
    int count = 0;
    for (int k = 0; k < itemCount; ++k)
        if (IsHintCandidate(k))
            candidates[count++] = k;
    if (count == 0)
        return;
    int k = candidates[g_engine->Random_Int(0, count - 1)];
    double x = 0, y = 0;
    if (!ItemCentre(k, &x, &y) || (x == 0 && y == 0))
        return;

    hintSpark = std::make_unique<CFlyingSpark>();
    hintSpark->emitter = std::make_unique<CParticleSystem>();
    hintSpark->emitter->SetDesc(m_sparkDesc);
    hintSpark->StartArc(m_config.sparkX, m_config.sparkY, x, y, kHintTrailColour);
    m_sparkArrived = false;
    layout->SetElementPosition(ID_HINT_TARGET, x, y, -1, -1);
    charge = 0.0;
    layout->StopParticles(ID_CHARGED_2);
    layout->FireParticles(ID_METER_SPARK);
    SoundSample_Play(m_trailSample);
    idleClock = -1;
}

void CPictureGame::UpdateSpark(double dt)
{
    if (!hintSpark)
        return;
    hintSpark->Update(dt);
    if (hintSpark->arrived && !m_sparkArrived) {
        m_sparkArrived = true;
        SoundSample_Play(m_trailFinishSample);
        layout->FireParticles(ID_HINT_TARGET);
    }
    if (hintSpark->IsFinished())
        hintSpark.reset();
}

void CPictureGame::RenderSpark()
{
    if (hintSpark)
        hintSpark->Render(1.0);
}

// ---------------------------------------------------------------------------
// The end

void CPictureGame::UpdateCompletion()
{
    // A skipped game is not counted as won, whatever is found meanwhile.
    if (completed || closing || !IsEverythingDone())
        return;
    completed = true;
    g_soundManager->SetMusic(MUSIC_NONE, 700);
    SoundSample_Play(m_fanfareSample);
    g_profiles->IncHogCompleted();
    OnEverythingDone();
}

void CPictureGame::OpenHint(const char* file, int mode)
{
    hint = std::make_unique<CHint>();
    hint->Show(this, file, mode);
}

void CPictureGame::UpdateIdle(double dt)
{
    if (level != 1 || idleClock < 0)
        return;
    // Nobody is stuck while a hint or a dialog is up, or once the game is over.
    if (hint || skipDialog || completeDialog || completed || closing) {
        idleClock = 0;
        return;
    }
    idleClock += dt;
    if (idleClock > kIdleHintTime && (!m_config.idleHintNeedsHints || !g_profiles->AreHintsOff())) {
        OpenHint("Hints\\ftd_hint_stuck.xml", 0);
        idleClock = -1;
    }
}

void CPictureGame::OpenCompleteDialog()
{
    if (completeDialog)
        return;
    completeDialog = std::make_unique<CPicturesSet>(this, kDialogZ);
    completeDialog->Load("dialogs\\minigame_complete.xml");
    completeDialog->FadeIn(-1);
}

void CPictureGame::UpdateClosing()
{
    if (!m_shiftedIn && !closing && elapsed >= kSlideInDelay) {
        m_shiftedIn = true;
        layout->ShiftIn(0);
    }
    if (closing && !m_fadingOut && !layout->IsShifting()) {
        m_fadingOut = true;
        layout->FadeOut(-1);
    }
}

void CPictureGame::OnMessage(int code, CPicturesSet* sender)
{
    if (!sender) {
        // The hint pop-up has faded out.
        if (code == HINT_CLOSED || code == HINT_CLOSED_WAITING)
            hint.reset();
        return;
    }
    if (sender == completeDialog.get()) {
        if (code == 1) {
            completeDialog->FadeOut(-1);
            OnCompleteConfirmed();
        } else if (code == MSG_CLOSED) {
            completeDialog.reset();
            if (!closing) {
                closing = true;
                layout->ShiftOut();
            }
        }
        return;
    }
    if (sender == skipDialog.get()) {
        if (code == 1) {
            skipDialog->FadeOut(-1);
            closing = true;
            skippedFlag = true;
            layout->ShiftOut();
            g_soundManager->SetMusic(MUSIC_NONE, 1500);
            OnSkipConfirmed();
        } else if (code == 2) {
            skipDialog->FadeOut(-1);
        } else if (code == MSG_CLOSED) {
            skipDialog.reset();
        }
        return;
    }
    if (sender == layout.get()) {
        if (code == ID_SKIP) {
            if (!skipDialog && !closing && CanSkip()) {
                skipDialog = std::make_unique<CPicturesSet>(this, kDialogZ);
                skipDialog->Load("dialogs\\skip_minigames.xml");
                skipDialog->FadeIn(-1);
            }
        } else if (code == ID_HINT) {
            PressHint();
        } else if (code == MSG_CLOSED) {
            // The owner deletes this screen while handling the report.
            if (owner)
                owner->OnMessage(m_config.resultCode, nullptr);
        }
    }
}
