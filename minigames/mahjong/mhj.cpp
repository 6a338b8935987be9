// The mahjong screen: start, deal, the dialogs' messages and the frame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dialogs/help.h"
#include "dialogs/hint.h"
#include "effects/particle_system.h"
#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "minigames/mahjong/mhj_local.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "services/resources/resource_cache.h"

// Runs a table of tiles from the first deal to the result sent to the owner. Start fetches
// samples, layout and pictures, then calls Deal, which a retry later calls again to reset the
// play. OnMessage mostly records what a dialog or button asked for in flags such as closing and
// restarting, and Update acts on them in later frames. Update also moves the tile timers on,
// decides whether the table is won or stuck, and then steps the arrows, the hint charge and the
// peek. Start has to come first, because Deal plays a sample that Start fetched.
CMhj* g_mhjGame = nullptr;

namespace {

// The profile's hint flag of the substitute tutorial.
constexpr int kSubstituteHintFlag = 9;
// Seconds of the opening drop.
constexpr double kDropSeconds = 4.0;
// Seconds before the no-more-moves dialog opens.
constexpr double kNoMovesDelay = 2.0;
constexpr uint32_t kMusicFadeMs = 1500;
// The help page of the mahjong table.
constexpr int kHelpPage = 10;

// The caller owns the returned set. The dialog members holding it are deleted on MSG_CLOSED or, if
// the screen goes first, by the destructor.
CPicturesSet* OpenDialog(CMessage* owner, const char* file, int z)
{
    CPicturesSet* set = new CPicturesSet(owner, z);
    set->Load(file);
    set->FadeIn(-1);
    return set;
}

} // namespace

CMhj::CMhj()
    : m_samples(std::make_unique<Samples>()), m_pictures(std::make_unique<Pictures>())
{
}

CMhj::~CMhj()
{
    help.reset();
    hint.reset();
    delete completeDialog;
    delete noMovesDialog;
    delete skipDialog;
    delete layout;
    Clear();
    // Only the screen that is still registered clears the pointer, so deleting an old screen after
    // another has started leaves the new one registered.
    if (g_mhjGame == this)
        g_mhjGame = nullptr;
}

void CMhj::Start(CMessage* newOwner, int startLevel)
{
    shadeFade = 0;
    // Set before the render callback is installed below, since that static callback finds its
    // tiles through this pointer.
    g_mhjGame = this;
    owner = newOwner;

    Samples& s = *m_samples;
    s.good = g_soundManager->GetSample("blocks_tile_good.ogg");
    s.incorrect = g_soundManager->GetSample("blocks_tile_incorrect.ogg");
    s.combo = g_soundManager->GetSample("blocks_complete_combo.ogg");
    s.fanfare = g_soundManager->GetSample("LevelCompleteFanfares.ogg");
    s.hint = g_soundManager->GetSample("hint_appears.ogg");
    s.spawn = g_soundManager->GetSample("blocks_tile_spawn.ogg");
    s.canUseHint = g_soundManager->GetSample("can_use_hint.ogg");
    s.click = g_soundManager->GetSample("mouse_click.ogg");

    layout = new CPicturesSet(this, 126);
    layout->Load("dialogs\\mahjong.xml");
    layout->FadeIn(-1);
    layout->SetShiftState(false, 1.0);
    layout->ShiftIn(1.0);
    layout->SetAfterRenderCallback(RenderCallback);

    Pictures& p = *m_pictures;
    for (int k = 0; k < MHJ_KINDS; ++k) {
        char name[64];
        // The pictures are numbered backwards from 1: kind 0 loads the Item picture numbered
        // MHJ_KINDS and the last kind loads Item1.png.
        std::snprintf(name, sizeof name, "graph\\pyramid\\Symbols\\Item%d.png", MHJ_KINDS - k);
        p.symbols[k] = g_resourceCache->GetTexture(name, false);
    }
    p.body = g_resourceCache->GetTexture("graph\\pyramid\\Symbols\\MAHJONG_block_shadow_free_01.png", false);
    p.gloss = g_resourceCache->GetTexture("graph\\pyramid\\Symbols\\gloss.png", false);
    p.topEffect = g_resourceCache->GetTexture("graph\\pyramid\\Symbols\\TopEffect.png", false);
    p.shade = g_resourceCache->GetTexture("graph\\pyramid\\Symbols\\MAHJONG_mask_black_common.png", false);
    p.selection = g_resourceCache->GetTexture("graph\\pyramid\\Symbols\\MAHJONG_mask_green.png", false);
    p.arrow = g_resourceCache->GetTexture("graph\\i\\iFace_arrow_bottom.png", false);

    Deal(startLevel);
}

// Serves both the first deal and a retry, so state left from the previous table must be reset
// here. Clearing restarting also stops Update from dealing again in the next frame.
void CMhj::Deal(int dealLevel)
{
    shadeFade = 0;
    // The tutorial is guarded by this profile flag as well as by substituteHintShown. Both are
    // cleared so that it can appear again on the new table.
    g_profiles->ClearHintStatus(kSubstituteHintFlag);
    hint.reset();
    wonFlag = false;
    stuckClock = 0;
    clickClock = 0;
    substituteHintShown = slotHintShown = false;
    ended = won = endHandled = closing = restarting = retry = false;
    noMovesClock = 0;
    lastAction = MHJ_ACTION_NONE;
    dropClock = 0;
    hintCharge = 1.0;
    closeFade = 1.0;
    restartFade = 1.0;
    arrowState = 0;
    arrowFade = arrowClock = 0;
    dropping = true;
    // The hint is ready again: no sparks left rising from a recharge that a
    // retry cut short.
    if (layout) {
        layout->StopParticles(MHJ_ID_CHARGE_SPARKS);
        layout->FireParticles(MHJ_ID_READY_GLOW);
    }
    // The old tiles go: nothing may point at them any more.
    selected = held = nullptr;
    actionA = actionB = nullptr;
    actionAWasHeld = actionBWasHeld = false;
    hintPairA = hintPairB = hintTile = nullptr;
    peekTile = nullptr;
    peekState = 0;
    peekFade = peekIdle = 0;

    SoundSample_Play(m_samples->spawn);
    std::vector<CMhjBlock> blocks;
    if (char* text = CResourceCache::LoadTextFile("graph\\pyramid\\Layout.xml")) {
        ReadLayout(text, std::strlen(text), dealLevel, &blocks, "graph\\pyramid\\Layout.xml");
        // The loaded text is owned here and released with free, so it must stay alive until
        // ReadLayout has filled the blocks.
        std::free(text);
    } else {
        g_engine->System_Log("mahjong layout graph\\pyramid\\Layout.xml is missing");
    }
    DealBlocks(dealLevel, blocks);
}

bool CMhj::HintsOn() const
{
    return !g_profiles->AreHintsOff();
}

void CMhj::ShowHint(const char* file)
{
    // Assigning destroys a hint that is still open, so there is at most one at a time.
    hint = std::make_unique<CHint>();
    hint->Show(this, file, 0);
}

void CMhj::ShowHintAt(const char* file, double x, double y)
{
    ShowHint(file);
    if (hint->layout)
        hint->layout->SetPosition(x, y);
}

// Only begins the exit. Update reports the result once the layout has stopped shifting, or on its
// next pass if there is no layout.
void CMhj::SlideOutAndClose()
{
    if (layout) {
        layout->ShiftOut();
        // The table's felt goes with the tiles rather than vanishing when
        // the screen is deleted; the fade's end is not waited for.
        layout->FadeOut(1.0);
    }
    closing = true;
}

// ---------------------------------------------------------------------------
// Messages

void CMhj::OnMessage(int code, CPicturesSet* sender)
{
    // This test must come first: closed dialogs are null pointers, so a null sender would
    // otherwise compare equal to skipDialog below.
    if (!sender) {
        // The help and the hint report their end once they have faded out.
        if (code == HELP_CLOSED)
            help.reset();
        else if (code == HINT_CLOSED)
            hint.reset();
        return;
    }
    // Codes 1 and 2 mean different things in each dialog, so the sender is matched first and each
    // branch returns. A dialog's pointer stays set while it fades out, until MSG_CLOSED arrives.
    if (sender == skipDialog) {
        if (code == 1) {
            skipDialog->FadeOut(-1);
            skippedFlag = true;
            SlideOutAndClose();
            g_soundManager->SetMusic(MUSIC_NONE, kMusicFadeMs);
        } else if (code == 2) {
            skipDialog->FadeOut(-1);
        } else if (code == MSG_CLOSED) {
            // sender points to the deleted set from here on, so it must not be used again before
            // the return.
            delete skipDialog;
            skipDialog = nullptr;
        }
        return;
    }
    if (sender == completeDialog) {
        if (code == 1) {
            completeDialog->FadeOut(-1);
        } else if (code == MSG_CLOSED) {
            delete completeDialog;
            completeDialog = nullptr;
            g_soundManager->SetMusic(MUSIC_NONE, kMusicFadeMs);
            SlideOutAndClose();
        }
        return;
    }
    if (sender == noMovesDialog) {
        if (code == 1) {
            // The answer is only remembered here. It is acted on when the dialog has closed,
            // either by starting the restart countdown or by closing the screen.
            retry = true;
            noMovesDialog->FadeOut(-1);
        } else if (code == 2) {
            retry = false;
            noMovesDialog->FadeOut(-1);
            g_soundManager->SetMusic(MUSIC_NONE, kMusicFadeMs);
        } else if (code == MSG_CLOSED) {
            delete noMovesDialog;
            noMovesDialog = nullptr;
            if (retry) {
                restarting = true;
                restartFade = 1.0;
            } else {
                SlideOutAndClose();
            }
        }
        return;
    }
    // The layout's buttons go dead once the game has ended or is closing. Dialog messages were
    // handled above, so their buttons still work then.
    if (sender != layout || ended || closing)
        return;
    switch (code) {
    case MHJ_ID_SKIP:
        if (!skipDialog)
            skipDialog = OpenDialog(this, "dialogs\\skip_minigames.xml", 130);
        break;
    case MHJ_ID_HINT:
        PressHint();
        break;
    case MHJ_ID_SLOT:
        MoveSelectedIntoSlot();
        break;
    case MHJ_ID_UNDO:
        Undo();
        break;
    case MHJ_ID_HELP:
        if (!help) {
            // Above the screen's layout and its tiles.
            help = std::make_unique<CHelp>();
            help->Show(this, kHelpPage, true);
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// The frame

int CMhj::FindFreePairs()
{
    // The qualified name is needed because this method hides the table's method of the same name.
    return CMhjTable::FindFreePairs(&hintPairA, &hintPairB, &hintTile);
}

void CMhj::Update(float dt)
{
    emptyLayers = CountEmptyLayers();
    RelaxShading(dt);

    // A negative stuckClock fails this test, so setting it to -1 below keeps the hint from opening
    // again. The clock pauses while a hint or the help is open.
    if (level == 1 && HintsOn() && !dropping && stuckClock >= 0 && !IsHintOpen() && !IsHelpOpen() && !ended) {
        stuckClock += dt;
        if (stuckClock > 10.0) {
            stuckClock = -1;
            ShowHintAt("Hints\\ftd_hint_stuck.xml", 342, -80);
        }
    }

    if (dropping) {
        dropClock += dt;
        // dropClock keeps running behind the help or the skip dialog, so after 4 seconds the drop
        // ends in the first update that finds both gone.
        if (dropClock > kDropSeconds && !IsHelpOpen() && !skipDialog && !closing) {
            dropping = false;
            g_soundManager->SetMusic(MUSIC_GAME, kMusicFadeMs);
            if (level == 1 && HintsOn() && !IsHintOpen())
                ShowHint("Hints\\mhj_find_pairs.xml");
        }
    } else {
        shadeFade = std::min(1.0, shadeFade + dt);
    }

    for (auto& t : tiles) {
        if (t->shaking) {
            t->shakeTime -= dt;
            if (t->shakeTime <= 0) {
                t->shakeTime = 0;
                t->shaking = false;
            }
        }
        if (t->removing) {
            // Removal runs from 0 to 1 in an eighth of a second: with dt 0.0625 each update adds
            // 0.5, so two updates finish it.
            t->removeTime += 8.0 * dt;
            if (t->removeTime >= 1.0) {
                t->removeTime = 1.0;
                t->removing = false;
                t->state = MHJ_TILE_REMOVED;
            }
        }
    }
    // Counted after the loop above, so a tile that became removed in this frame is already in its
    // final state.
    const int remaining = CountRemaining();
    const int pairs = FindFreePairs();

    // Waits for the moment when the only free pair has two different symbols, the first of kind 0
    // to 3, so that the hint can show an unequal match.
    if (level == 1 && HintsOn() && !g_profiles->GetHintStatus(kSubstituteHintFlag) && !substituteHintShown &&
        !IsHintOpen() && pairs == 1 && hintPairA && hintPairB && hintPairA->kind >= 0 && hintPairA->kind <= 3 &&
        hintPairA->kind != hintPairB->kind) {
        substituteHintShown = true;
        arrowState = 1;
        arrowFade = arrowClock = 0;
        // The value 2 protects a full charge: UpdateArrowsAndCharge zeroes other values while
        // arrows show, and turns 2 back into 1 when they have faded. The exact comparison works
        // because Deal and the recharge both store exactly 1.0.
        if (hintCharge == 1.0)
            hintCharge = 2.0;
        ShowHint("Hints\\substitute_leaves.xml");
        g_profiles->SetHintStatus(kSubstituteHintFlag);
    }
    if (level == 1 && HintsOn() && !slotHintShown && pairs == 0 && !IsHintOpen() && remaining > 0) {
        slotHintShown = true;
        ShowHint("Hints\\mhj_use_slot.xml");
    }

    if (!ended) {
        // The empty table is tested first because it has no pairs either. Having no pairs loses
        // only when the slot is occupied, since an empty slot still offers a move.
        if (remaining == 0) {
            ended = won = true;
            wonFlag = true;
            SoundSample_Play(m_samples->fanfare);
            g_soundManager->SetMusic(MUSIC_NONE, kMusicFadeMs);
        } else if (pairs == 0 && held) {
            ended = true;
            won = false;
            g_soundManager->SetMusic(MUSIC_NONE, kMusicFadeMs);
        }
    }
    // endHandled makes the dialog open once. A win opens it in the same update, a loss after
    // noMovesClock has reached 2 seconds.
    if (ended && !endHandled) {
        if (won) {
            completeDialog = OpenDialog(this, "dialogs\\minigame_complete.xml", 130);
            endHandled = true;
        } else {
            noMovesClock += dt;
            if (noMovesClock >= kNoMovesDelay) {
                noMovesDialog = OpenDialog(this, "dialogs\\no_more_moves.xml", 128);
                endHandled = true;
            }
        }
    }

    if (closing) {
        closeFade = std::max(0.0, closeFade - dt);
        if (!layout || !layout->IsShifting()) {
            g_soundManager->SetMusic(MUSIC_NONE, kMusicFadeMs);
            // The owner deletes the screen here.
            if (owner)
                owner->OnMessage(MHJ_RESULT, nullptr);
            // Leaving at once is required: the code below would read members of a screen the owner
            // has just deleted.
            return;
        }
    }
    // With restartFade at 1.0 and dt 0.25, four updates bring it to exactly 0 and the fifth, at
    // -0.25, deals the table again.
    if (restarting) {
        restartFade -= dt;
        if (restartFade < 0)
            Deal(level);
    }

    UpdateArrowsAndCharge(dt);
    clickClock += dt;
    // Refreshed in each update, so code that changes lastAction need not touch the button itself.
    if (layout)
        layout->SetActive(MHJ_ID_UNDO, lastAction != MHJ_ACTION_NONE);
    UpdatePeek(dt);
}

void CMhj::UpdateArrowsAndCharge(float dt)
{
    // While arrows show, the charge is put back to 0 in each update, so the recharge gets going
    // only once arrowState is 0 again. State 2 has no step here and lasts until other code changes
    // arrowState.
    if (arrowState != 0) {
        if (hintCharge != 2.0)
            hintCharge = 0;
        if (arrowState == 1) {
            arrowFade += 2.0 * dt;
            if (arrowFade > 1.0) {
                arrowFade = 1.0;
                arrowState = 2;
            }
        } else if (arrowState == 3) {
            arrowFade -= 2.0 * dt;
            if (arrowFade <= 0) {
                arrowFade = 0;
                arrowState = 0;
                if (hintCharge == 2.0)
                    hintCharge = 1.0;
            }
        }
        arrowClock += dt;
    }

    if (hintCharge < 1.0) {
        hintCharge += dt / 5.0;
        const double c = hintCharge;
        if (layout) {
            const CPictureElement* e = layout->FindElement(MHJ_ID_CHARGE_SPARKS);
            CParticleSystem* ps = e && e->kind == PE_PS ? e->Particles() : nullptr;
            if (ps && ps->desc) {
                // The sparks' spread is 86 in the middle of the charge and narrows towards both
                // ends: at 0.9 it is 86 - 0.2 * 3.3 * 19 = 73.46, and at 0.1 the same.
                double w = 86;
                if (c > 0.7)
                    w -= (c - 0.7) * 3.3 * 19;
                if (c < 0.3)
                    w -= ((1 - c) - 0.7) * 3.3 * 19;
                ps->desc->OriginXAmplitude = float(w);
            }
            // The sparks climb from y 660 to 610, at half charge 635. The min is needed because
            // the last step can carry the charge past 1 before it is clamped below.
            layout->SetElementPosition(MHJ_ID_CHARGE_SPARKS, 1234, 660 - 50 * std::min(c, 1.0), -1, -1);
        }
        // Runs once per recharge, as a charge of exactly 1.0 no longer enters the enclosing block.
        if (hintCharge >= 1.0) {
            hintCharge = 1.0;
            if (layout) {
                layout->FireParticles(MHJ_ID_READY_SPARKS);
                layout->FireParticles(MHJ_ID_READY_GLOW);
                layout->StopParticles(MHJ_ID_CHARGE_SPARKS);
            }
            SoundSample_Play(m_samples->canUseHint);
        }
    }
    if (layout) {
        // The clamp makes the kept value 2 look like a full meter. At charge 0.25 the visible part
        // runs from 0.75 to 1, the bottom quarter.
        double c = std::clamp(hintCharge, 0.0, 1.0);
        layout->SetVisiblePart(MHJ_ID_METER, 0, 1, 1 - c, 1);
    }
}

void CMhj::UpdatePeek(float dt)
{
    peekIdle += dt;
    // The tile is picked once, when the peek leaves state 0, and may be null; the half-second fade
    // runs regardless.
    if (peekIdle > 1.0 && peekState == 0) {
        peekState = 1;
        peekTile = FindTileUnderCursor();
    }
    if (peekState == 1) {
        peekFade += 2.0 * dt;
        if (peekFade >= 1.0) {
            peekFade = 1.0;
            peekState = 2;
        }
    } else if (peekState == 3) {
        peekFade -= 2.0 * dt;
        if (peekFade <= 0) {
            peekFade = 0;
            peekState = 0;
        }
    }
}

// Tiles being removed are passed over, so the search reaches a tile beneath them before they are
// fully gone.
CMhjTile* CMhj::FindTileUnderCursor() const
{
    for (int layer = MHJ_LAYERS - 1; layer >= 0; --layer)
        for (int x = 0; x < MHJ_GRID; ++x)
            for (int y = 0; y < MHJ_GRID; ++y) {
                CMhjTile* t = At(x, y, layer);
                if (!t || t->state == MHJ_TILE_REMOVED || t->removing)
                    continue;
                // The hit area is smaller than the offsets from the picture's corner suggest: a
                // tile at (100, 200) is hit for x between 128 and 195 and y between 214 and 280,
                // edges excluded.
                if (t->screenX + 28 < mouseX && mouseX < t->screenX + 95 && t->screenY + 14 < mouseY &&
                    mouseY < t->screenY + 80)
                    return t;
            }
    return nullptr;
}
