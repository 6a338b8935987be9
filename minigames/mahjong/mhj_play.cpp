// The mahjong screen's play: presses on tiles, the holder slot, undo and the
// hint button.
#include "dialogs/help.h"
#include "gui/pictures_set.h"
#include "minigames/mahjong/mhj_local.h"
#include "services/media/sound_manager.h"

namespace {

// Seconds a tile blocked on both sides shakes.
constexpr double kShakeSeconds = 1.0;
// Presses this soon after a deal or a move into the slot are ignored.
constexpr double kClickGuard = 0.02;

} // namespace

void CMhj::OnMouseDown(double x, double y)
{
    // Every press ends the peek, even one the checks below then ignore.
    if (peekState != 0)
        peekState = 3;
    peekIdle = 0;
    if (IsHelpOpen() || IsHintOpen() || skipDialog || clickClock < kClickGuard || ended || closing)
        return;

    // The tile the player sees under the pointer takes the press: the held
    // tile first, then the grid from the top layer down. The scan stops at
    // the first tile hit, so a press never reaches a tile lying beneath the
    // one pressed.
    bool handled = false;
    // The held tile needs its own test, because its layer is outside the grid and the scan below
    // cannot reach it.
    bool hit = held && ClickTile(held, x, y, &handled);
    for (int layer = MHJ_LAYERS - 1; layer >= 0 && !hit; --layer)
        for (int gx = 0; gx < MHJ_GRID && !hit; ++gx)
            for (int gy = 0; gy < MHJ_GRID && !hit; ++gy)
                if (CMhjTile* t = At(gx, gy, layer))
                    hit = ClickTile(t, x, y, &handled);
    // A hit that ClickTile did not handle landed on a blocked tile. The refusal sound stays quiet
    // while a selection or match sound is still playing.
    if (hit && !handled && !SoundSample_IsPlaying(m_samples->good) && !SoundSample_IsPlaying(m_samples->combo))
        SoundSample_Play(m_samples->incorrect);

    // Arrows that have barely begun to fade in, up to 0.1, survive the press.
    if (arrowState == 2 || (arrowState == 1 && arrowFade > 0.1)) {
        arrowState = 3;
        SoundSample_Play(m_samples->click);
    }
}

void CMhj::OnMouseMove(double x, double y)
{
    // A repeated report of the same position is no movement and leaves the peek running.
    if (x != mouseX || y != mouseY) {
        if (peekState != 0)
            peekState = 3;
        peekIdle = 0;
        mouseX = x;
        mouseY = y;
    }
    if (help)
        help->OnMouseMove(x, y);
}

// Only marks the tile; its state stays as it was, so it goes on blocking its neighbours for now.
// Two matched tiles lying side by side therefore slide apart whichever is started first: the left
// one goes left, the right one still sees its left neighbour and goes right.
void CMhj::StartRemoval(CMhjTile* tile, bool wasHeld)
{
    tile->removing = true;
    tile->removeTime = 0;
    tile->slideDir = wasHeld ? -1 : (tile->HasLeftNeighbour() ? 1 : -1);
}

// Returns whether the press landed on this tile, which ends the caller's scan; *handled is set
// only when the press was accepted, and is otherwise left untouched.
bool CMhj::ClickTile(CMhjTile* tile, double x, double y, bool* handled)
{
    if (tile->state == MHJ_TILE_REMOVED || tile->removing)
        return false;
    // The edges themselves do not count: a tile at screenX 100 is hit for x above 120 and below
    // 195.
    if (!(tile->screenX + kMhjHitLeft < x && x < tile->screenX + kMhjHitRight && tile->screenY + kMhjHitTop < y &&
            y < tile->screenY + kMhjHitBottom))
        return false;

    if (tile->IsBlocked()) {
        // A covered tile swallows the press without shaking; only one boxed in on both sides
        // shakes.
        if (tile->IsCovered())
            return true;
        tile->shaking = true;
        tile->shakeTime = kShakeSeconds;
        if (level == 1 && HintsOn() && !IsHintOpen())
            ShowHintAt("Hints\\mhj_tile_locked.xml", tile->screenX + 30, tile->screenY - 30);
        return true;
    }

    if (!selected) {
        selected = tile;
        SoundSample_Play(m_samples->good);
        *handled = true;
        return true;
    }
    // Must come before the match test, since a tile's kind matches itself and a lone tile would be
    // removed as a pair.
    if (tile == selected) {
        selected = nullptr;
        SoundSample_Play(m_samples->good);
        *handled = true;
        return true;
    }

    CMhjTile* other = selected;
    if (KindsMatch(tile->kind, other->kind)) {
        lastAction = MHJ_ACTION_MATCH;
        actionA = tile;
        actionB = other;
        // Noted before held is cleared below, so Undo knows which tile goes back to the slot.
        actionAWasHeld = tile == held;
        actionBWasHeld = other == held;
        StartRemoval(tile, actionAWasHeld);
        StartRemoval(other, actionBWasHeld);
        if (actionAWasHeld || actionBWasHeld)
            held = nullptr;
        selected = nullptr;
        SoundSample_Play(m_samples->combo);
        stuckClock = -1;
        *handled = true;
        return true;
    }
    // The tiles stay in place and only their symbols change: held 5 and table 9 become held 9 and
    // table 5. The two differ here, so exactly one of them is the held tile.
    if (held && (tile == held || other == held)) {
        CMhjTile* onTable = tile == held ? other : tile;
        std::swap(held->kind, onTable->kind);
        lastAction = MHJ_ACTION_SWAP;
        actionA = onTable;
        actionB = held;
        selected = nullptr;
        SoundSample_Play(m_samples->good);
        *handled = true;
        return true;
    }
    // With no match and no held tile involved, the selection just moves on; the last undoable
    // action is kept.
    selected = tile;
    SoundSample_Play(m_samples->good);
    *handled = true;
    return true;
}

void CMhj::MoveSelectedIntoSlot()
{
    if (!selected || held)
        return;
    CMhjTile* t = selected;
    // Must run before the layer changes: LeaveGrid finds the cell from the tile's own position,
    // and with the slot's layer it would find none and leave the tile in the grid.
    LeaveGrid(t);
    savedLayer = t->layer;
    savedX = t->x;
    savedY = t->y;
    savedScreenX = t->screenX;
    savedScreenY = t->screenY;
    t->state = MHJ_TILE_HELD;
    t->layer = MHJ_LAYER_HELD;
    t->screenX = kMhjSlotX;
    t->screenY = kMhjSlotY;
    held = t;
    lastAction = MHJ_ACTION_TO_SLOT;
    actionA = t;
    actionB = nullptr;
    selected = nullptr;
    slotHintShown = true;
    // Restarts the guard that makes OnMouseDown ignore presses for the next 0.02 seconds.
    clickClock = 0;
}

// Goes back one step only: each action overwrites the one before, and a second call finds nothing
// to undo and leaves the selection alone.
void CMhj::Undo()
{
    switch (lastAction) {
    case MHJ_ACTION_MATCH: {
        // A removal still running is cancelled: the pair stays where it was.
        CMhjTile* tiles2[2] = {actionA, actionB};
        const bool wasHeld[2] = {actionAWasHeld, actionBWasHeld};
        for (int i = 0; i < 2; ++i) {
            CMhjTile* t = tiles2[i];
            if (!t)
                continue;
            t->removing = false;
            t->removeTime = 0;
            // The removal never touched the tile's layer or screen place, so state and pointer are
            // enough to refill the slot.
            if (wasHeld[i]) {
                t->state = MHJ_TILE_HELD;
                held = t;
            } else {
                t->state = MHJ_TILE_TABLE;
            }
        }
        break;
    }
    case MHJ_ACTION_TO_SLOT:
        if (held) {
            held->screenX = savedScreenX;
            held->screenY = savedScreenY;
            held->layer = savedLayer;
            held->x = savedX;
            held->y = savedY;
            held->state = MHJ_TILE_TABLE;
            // Needs the grid layer restored above, as EnterGrid ignores a tile that still has the
            // slot's layer.
            EnterGrid(held);
            held = nullptr;
        }
        break;
    case MHJ_ACTION_SWAP:
        if (actionA && actionB)
            std::swap(actionA->kind, actionB->kind);
        break;
    default:
        return;
    }
    lastAction = MHJ_ACTION_NONE;
    selected = nullptr;
}

void CMhj::PressHint()
{
    // With no matching pair the arrows point at a free tile and the slot, which helps only while
    // the slot is empty. Anything short of a full charge is refused.
    if ((FindFreePairs() > 0 || !held) && arrowState == 0 && hintCharge == 1.0) {
        arrowState = 1;
        arrowFade = 0;
        arrowClock = 0;
        selected = nullptr;
        if (layout) {
            layout->StopParticles(MHJ_ID_READY_GLOW);
            layout->FireParticles(MHJ_ID_CHARGE_SPARKS);
        }
        SoundSample_Play(m_samples->hint);
    }
}
