/*
 * The bonus item: firing it (clicks, swaps, hits, blasts), its blasts, the
 * rolling dynamite, its per-frame update and drawing, and the board's bonus
 * routines: clicks, the hit rule, the pending cells' expiry. New bonuses
 * from long lines are marked by the turn step (CM3::MarkBonusCells); the
 * flights and the star's chain are in items/bonus_flight.cpp.
 */
#include "match3/items/bonus.h"

#include <algorithm>
#include <cmath>

#include "effects/beam_particle_system.h"
#include "effects/lightning.h"
#include "effects/particle_system.h"
#include "engine/engine.h"
#include "match3/items/coin.h"
#include "match3/items/item_util.h"
#include "services/persistence/profiles.h"
#include "services/resources/texture.h"

namespace {

// Fires bonuses, applies their blasts and carries them through their frames. Activate is the way
// in, reached from clicks and from hits. It blasts at once through Explode, sends flights, or
// starts a fuse that Update burns down before calling Explode. Explode collects the changed cells
// in the shared g_m3HitMask and passes a copy to the board's hit pass. ApplyHitsBonus reads such a
// mask to start dynamite rolls and bomb fuses. Rolls and blasts share the cells' pending flags,
// and each restarts pendingCellsClock so that ExpirePendingCells doesn't drop those flags while
// they are in use.
constexpr double kPi = 3.1415926535897931;
constexpr double kRollSecondsPerCell = 0.3;

// The wave of a blast reaches no further than these items: they take no
// part in it.
bool OutsideBlastReach(const CM3Cell* c)
{
    // Only Explode's timing asks this. A cell outside the reach still gets AreaEffect; it just
    // can't lengthen the wave. A coin counts as outside when its cell is locked or its value is
    // one of the three tested here.
    const CM3Item* it = c->item.get();
    switch (CM3Item::GetType(it)) {
    case M3_ITEM_BOTTLE:
    case M3_ITEM_TRUNK:
    case M3_ITEM_CANNON:
    case M3_ITEM_KEY:
    case M3_ITEM_KAPLJA:
    case M3_ITEM_FIRE_SOURCE:
    case M3_ITEM_BOMB:
    case M3_ITEM_TOGGLE:
    case M3_ITEM_MOVING_OBJECT:
        return true;
    case M3_ITEM_COIN: {
        int v = CoinValue(it);
        return c->IsLocked() || v == M3_COIN_LOCKED || v == M3_COIN_SHAPE || v == M3_COIN_FROZEN;
    }
    default:
        return false;
    }
}

} // namespace

CTexture* M3_BonusPicture(int kind)
{
    // Indexed by kind, with -1 where there is no picture. The range test below has to come before
    // the lookup, as the table ends at 8.
    static const int kPictures[9] = { -1, M3T_BONUS_DYNAMITE, M3T_BONUS_ROCKET, M3T_BONUS_STAR, M3T_BONUS_DYNA_BOX,
                                      M3T_BONUS_DICE, M3T_BONUS_STATICBOMB, -1, M3T_BONUS_RECOVERABLE };
    const CM3* b = g_m3Board;
    if (!b || kind < 0 || kind > 8 || kPictures[kind] < 0)
        return nullptr;
    return b->pictures[kPictures[kind]];
}

CM3BonusItem::CM3BonusItem()
{
    type = M3_ITEM_BONUS;
    // A random start keeps bonuses created together from wobbling in step, since Render feeds
    // phase straight into its sines.
    phase = g_engine ? g_engine->Random_Float(0.0f, 100.0f) : 0.0;
}

CM3BonusItem::~CM3BonusItem()
{
    // A roll leaves flags on cells this item doesn't own. If it is destroyed on the way, they must
    // be cleared here, or the path would stay blocked until the pending cells expire.
    if (rolling)
        ClearRollPath(true);
}

void CM3BonusItem::SetKind(int k, int c)
{
    colour = c;
    // An unknown kind becomes 0, so later switches and table lookups never see a value outside 0
    // to 8.
    kind = k >= 1 && k <= 8 ? k : 0;
    if (kind == M3_BONUS_STAR)
        starAlpha = 1.0;
}

bool CM3BonusItem::Activate(bool deferOnly, bool delayed)
{
    // Refusals come first and leave the counters alone: a star with no colour to strike can't even
    // be deferred, a deferral only sets its flag, and a bonus already fired is turned away. A use
    // is therefore counted once per real firing, and again each time a recoverable bomb refires.
    CM3* b = g_m3Board;
    if (kind == M3_BONUS_STAR && starColour == -1)
        return false;
    if (deferOnly) {
        deferred = 1;
        return false;
    }
    if (activated || !b)
        return false;
    ++b->bonusesUsed;
    if (g_profiles)
        g_profiles->IncTotalBonusUsed();
    static const int kSounds[6] = { -1, M3S_BONUS_STAR, M3S_ROCKET_START, M3S_BONUS_M6, M3S_BONUS_M7,
                                    M3S_BONUS_SHUFFLE };
    if (kind >= 1 && kind <= 5)
        b->PlaySample(kSounds[kind]);
    // Set before the switch because the blast runs hit passes of its own. Both this method and
    // ApplyHitsBonus turn away an activated bonus, so a hit coming back during the blast can't
    // fire it twice.
    activated = 1;

    switch (kind) {
    case M3_BONUS_DYNAMITE:
        // The fuse is only started here; Update counts it down and calls Explode with the plus for
        // a dynamite and the diamond for other kinds.
        if (delayed) {
            explodePending = 1;
            explodeClock = 0;
        } else {
            Explode(1, false, false);
        }
        break;
    case M3_BONUS_ROCKET:
        // For the rocket and the box, delayed doesn't postpone the blast. It goes in as keepMask,
        // so the diamond is blasted now, its cells are added to the mask already being built, and
        // no further hit pass is started from here.
        LaunchFlights(M3_BONUS_ROCKET);
        Explode(2, delayed, false);
        break;
    case M3_BONUS_STAR:
        if (starColour != -1 && !LaunchFlights(M3_BONUS_STAR))
            Explode(2, delayed, false);
        break;
    case M3_BONUS_DYNAMITE_BOX:
        LaunchFlights(M3_BONUS_DYNAMITE_BOX);
        Explode(2, delayed, false);
        break;
    case M3_BONUS_DICE:
        // No blast here: the dice only raises the request and leaves its own cell unmarked.
        b->forcedShuffle = 1;
        break;
    default: // 6, 7, 8 and 0: a diamond
        if (delayed) {
            explodePending = 1;
            explodeClock = 0;
        } else {
            Explode(2, false, kind == M3_BONUS_RECOVERABLE);
            b->PlaySample(M3S_BONUS_STAR);
        }
        break;
    }
    // The recoverable bomb may fire again a second later, however it fired.
    if (kind == M3_BONUS_RECOVERABLE)
        recoverClock = 1.0;
    return true;
}

void CM3BonusItem::Explode(int pattern, bool keepMask, bool recoverable)
{
    CM3* b = g_m3Board;
    if (!b)
        return;
    // Gives the pending flags another full 3 seconds, so flags this blast relies on don't expire
    // halfway.
    b->pendingCellsClock = 0;
    // Without keepMask the mask must hold this blast alone. With it, the new cells join those
    // already set.
    if (!keepMask)
        g_m3HitMask.Clear();
    const int cx = cellX, cy = cellY;
    // A 5 by 5 window centred on the bonus, indexed (dx + 2) * 5 + dy + 2. The centre is 12, and
    // the cell to the right (dx 1, dy 0) is 17. CellAt filters out places that have no cell.
    uint8_t area[25];
    b->ShapeBlast(false, pattern, cx, cy, area);

    // The wave runs out as far as the farthest cell it can change.
    double waveTime = 0;
    // This pass has to finish before the next one starts, because AreaEffect gets the final
    // waveTime, the largest over the whole area.
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            CM3Cell* c = area[(dx + 2) * 5 + dy + 2] ? b->CellAt(cx + dx, cy + dy) : nullptr;
            if (!c)
                continue;
            if (c->attr.BlackFog != 0) {
                c->blackFogCounter = 10;
                c->blackFogTarget = 0;
            }
            // The bonus's own cell: the item is marked to go, except for the recoverable bomb,
            // which stays. It never counts towards the wave time.
            if (dx == 0 && dy == 0) {
                if (kind != M3_BONUS_RECOVERABLE)
                    marked = 1;
                c->PressBombButton();
                continue;
            }
            if (c->item && OutsideBlastReach(c))
                continue;
            // A tenth of a second per cell of distance on top of 1.1 s: a direct neighbour gives
            // 1.2, a diagonal one about 1.24, a cell two away 1.3. If no cell qualifies, waveTime
            // stays 0.
            double r = std::sqrt(double(dx * dx + dy * dy));
            waveTime = std::max(waveTime, r * 0.1 + 1.1);
        }
    }

    // Kinds 0, 7, star and dice leave golden tiles alone. For the others a tile goes whatever its
    // value, unless the cell is locked.
    bool clearsTiles = kind == M3_BONUS_DYNAMITE || kind == M3_BONUS_ROCKET || kind == M3_BONUS_DYNAMITE_BOX ||
                       kind == M3_BONUS_STATIC_BOMB || kind == M3_BONUS_RECOVERABLE;
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            CM3Cell* c = area[(dx + 2) * 5 + dy + 2] ? b->CellAt(cx + dx, cy + dy) : nullptr;
            if (!c)
                continue;
            c->AreaEffect(cx, cy, waveTime, recoverable);
            if (clearsTiles && c->tile && !c->IsLocked()) {
                c->tileSystem = M3_FireParticles(M3_Desc(M3P_GOLDEN_TILE_GONE), c->sx + b->CellW / 2.0,
                                                 c->sy + b->CellH / 2.0);
                c->tile = 0;
                c->LaunchTileSpark();
            }
        }
    }
    // A pass of its own, so that marked is read only after AreaEffect has run on the whole area.
    // Empty cells and cells whose item is going count as hit; a cell whose item survived doesn't.
    // The centre is set regardless, which matters for the recoverable bomb, as its item is never
    // marked here.
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            const CM3Cell* c = area[(dx + 2) * 5 + dy + 2] ? b->CellAt(cx + dx, cy + dy) : nullptr;
            if (c && (!c->item || c->item->marked || (dx == 0 && dy == 0)))
                g_m3HitMask.Set(cx + dx, cy + dy);
        }
    }
    if (!keepMask) {
        // The families get a copy: a blast they set off may fill the
        // shared mask again.
        CM3HitMask mask = g_m3HitMask;
        b->RunBonusBlastHits(mask);
    }

    if (kind == M3_BONUS_RECOVERABLE) {
        // Starts the swelling that Update runs down and Render draws.
        flash = 1.0;
        static const int kDirs[4][3] = { { 0, 1, M3P_MULTIPLE_BOMB_DOWN },
                                         { 0, -1, M3P_MULTIPLE_BOMB_UP },
                                         { 1, 0, M3P_MULTIPLE_BOMB_RIGHT },
                                         { -1, 0, M3P_MULTIPLE_BOMB_LEFT } };
        double px, py;
        M3_CellCentre(cx, cy, &px, &py);
        for (int i = 0; i < 4; ++i) {
            int dx = kDirs[i][0], dy = kDirs[i][1];
            // A jet is fired only towards a neighbour that exists and lies in the blast. The row
            // order in kDirs must match the order of directions: down, up, right, left.
            if (b->CellAt(cx + dx, cy + dy) && area[(dx + 2) * 5 + dy + 2])
                directions[i] = M3_FireParticles(M3_Desc(kDirs[i][2]), px, py);
        }
    }
}

// ---- the frame ----

void CM3BonusItem::ClearRollPath(bool effects)
{
    CM3* b = g_m3Board;
    if (!b)
        return;
    // The step is the sign of the difference on each axis, so cellX and cellY must still hold the
    // starting cell when this runs. From (2, 4) to (5, 4) the step is (1, 0) and columns 2 to 5
    // are freed, both ends included because the exit test comes after the clearing.
    int dx = targetX > cellX ? 1 : targetX < cellX ? -1 : 0;
    int dy = targetY > cellY ? 1 : targetY < cellY ? -1 : 0;
    for (int x = cellX, y = cellY;; x += dx, y += dy) {
        if (CM3Cell* c = b->CellAt(x, y)) {
            c->pending[M3_PENDING_PATH] = 0;
            if (effects)
                c->pending[M3_PENDING_EFFECT] = 0;
        }
        // The last two tests end the walk when there is no direction to go or the target can't be
        // reached, as the loop has no other limit.
        if ((x == targetX && y == targetY) || (dx == 0 && dy == 0) || !M3_OnBoard(x, y))
            break;
    }
}

void CM3BonusItem::UpdateRoll(double dt)
{
    CM3* b = g_m3Board;
    // Done on each frame of the roll, waiting included, so the path flags can't expire under it.
    b->pendingCellsClock = 0;
    int dx = targetX > cellX ? 1 : targetX < cellX ? -1 : 0;
    int dy = targetY > cellY ? 1 : targetY < cellY ? -1 : 0;
    for (int x = cellX, y = cellY;; x += dx, y += dy) {
        const CM3Cell* c = b->CellAt(x, y);
        // Returning before rollClock moves holds the whole roll back: the sound and the motion
        // both begin only once the path is clear.
        if (c && c->pending[M3_PENDING_EFFECT] && c->blastTarget)
            return; // a blast still runs over the path
        if ((x == targetX && y == targetY) || (dx == 0 && dy == 0) || !M3_OnBoard(x, y))
            break;
    }
    // The clock is zero only before the first moving frame, so the sound plays once per roll.
    if (rollClock == 0)
        b->PlaySample(M3S_KEY_MOVING);
    rollClock += dt;
    double x0, y0, x1, y1;
    b->GetCellPosition(cellX, cellY, &x0, &y0);
    b->GetCellPosition(targetX, targetY, &x1, &y1);
    // Position follows the eased share of the elapsed time. A roll over three cells lasts 0.9 s,
    // and at 0.45 s the raw share is one half.
    if (rollClock <= rollDuration) {
        double f = M3_EaseInOut(rollDuration > 0 ? rollClock / rollDuration : 1.0);
        x = x0 + (x1 - x0) * f;
        y = y0 + (y1 - y0) * f;
        return;
    }
    // The roll ends: the bonus takes the far cell.
    ClearRollPath(false);
    rolling = 0;
    CM3Cell* own = b->CellAt(cellX, cellY);
    CM3Cell* target = b->CellAt(targetX, targetY);
    // If either cell is gone or the own cell now holds another item, the move is called off and
    // the bonus settles back where its cell coordinates say.
    if (!own || !target || own->item.get() != this) {
        targetX = cellX;
        targetY = cellY;
        SnapToCell();
        return;
    }
    // Whatever lies in the far cell is destroyed first, then ownership of this bonus moves over.
    // The object itself stays alive throughout, so its members may still be written below. The
    // emptied cell gets a short flightDelay.
    if (target != own) {
        target->item.reset();
        target->item = std::move(own->item);
        own->flightDelay = 0.1;
    }
    cellX = targetX;
    cellY = targetY;
    SnapToCell();
}

void CM3BonusItem::Update(double dt)
{
    CM3* b = g_m3Board;
    if (!b)
        return;

    // 1-2: the recoverable bomb's flash and its way back to readiness.
    flash = std::clamp(flash - (flash >= 0.5 ? 8 * dt : 4 * dt), 0.0, 1.0);
    // Counted from the firing, not the blast: with the usual 0.3 s fuse the bomb is ready about
    // 0.7 s after it went off. Clearing both flags is what lets Activate and ApplyHitsBonus accept
    // it again.
    if (kind == M3_BONUS_RECOVERABLE && recoverClock > 0) {
        recoverClock -= dt;
        if (recoverClock <= 0) {
            recoverClock = 0;
            activated = 0;
            deferred = 0;
        }
    }

    // 3-4: the star's lightning, gone once the level ends.
    if (b->ended)
        for (auto& l : lightnings)
            l.reset();
    // Runs before the effects are updated, so a bolt created in this step already advances in the
    // same frame.
    if (lightning)
        UpdateStarLightning(dt);
    for (auto& l : lightnings)
        if (l)
            l->Update(dt);

    // 5: a delayed blast.
    if (explodePending) {
        explodeClock += dt;
        // With frames of 0.016 s a fast fuse ends on its first update and a normal one on the
        // nineteenth, at 0.304 s.
        if (explodeClock > (fast ? 0.003 : 0.3)) {
            fast = 0;
            // Cleared before the blast, so the fuse is already spent whatever the hit pass does.
            explodePending = 0;
            Explode(kind == M3_BONUS_DYNAMITE ? 1 : 2, false, kind == M3_BONUS_RECOVERABLE);
            b->PlaySample(M3S_BONUS_STAR);
        }
    }

    // 6-7: the wobble and the shake of an armed bonus.
    if (b->IsCellMovable(cellX, cellY))
        phase += dt;
    // A bonus that starts to fall loses its first click and must be armed again.
    if (falling)
        armed = 0;
    if (!armed) {
        shakeX = shakeY = 0;
        shakeClock = 0;
    } else {
        shakeClock += dt;
        // Past the first 0.1 s of being armed, a new offset of up to 2 units each way is drawn on
        // every update.
        if (shakeClock > 0.1) {
            shakeX = g_engine->Random_Float(-2.0f, 2.0f);
            shakeY = g_engine->Random_Float(-2.0f, 2.0f);
        }
    }

    // 8: a removed bonus fades (a star or a launched rocket), then ends.
    if (removed) {
        // From 1 the fade takes a third of a second. Only stars and rockets that found a target
        // have starAlpha raised; for the others it is 0, so their removal finishes on the first
        // update here.
        starAlpha -= 3 * dt;
        if (starAlpha <= 0) {
            starAlpha = 0;
            removalFinished = 1;
        }
    }

    // 9-10: fading in, and being made by a line.
    if (appearing) {
        appearClock += dt;
        if (appearClock > 1.0)
            appearing = 0;
    }
    const CM3Cell* cell = b->CellAt(cellX, cellY);
    // The creation effect holds still while the cell's effect flag is up, so a new bonus doesn't
    // appear under a running blast.
    if (creating && !(cell && cell->pending[M3_PENDING_EFFECT])) {
        creatingClock += dt;
        M3_UpdateParticles(appearSystem, dt);
        if (appearBeam) {
            appearBeam->Update(float(dt));
            if (appearBeam->IsFinished())
                appearBeam.reset();
        }
        // IsNew ends at 0.5 s by the clock alone, but creating lasts until the particles and the
        // beam are gone too.
        if (creatingClock > 0.5 && !appearSystem && !appearBeam) {
            creating = 0;
            b->ShowDiceHintOnce(x, y, kind);
        }
    }

    // 11: moving.
    if (rolling && !removed)
        UpdateRoll(dt);
    else if (!removed)
        CM3Item::Update(dt);

    // 12.
    for (auto& d : directions)
        M3_UpdateParticles(d, dt);
}

void CM3BonusItem::Remove()
{
    if (rolling) {
        // The path is freed while the coordinates still describe it, and rolling is cleared so the
        // destructor doesn't do it again.
        ClearRollPath(true);
        rolling = 0;
    }
    CM3Item::Remove();
}

// ---- drawing ----

void CM3BonusItem::Render(int layer)
{
    const CM3* b = g_m3Board;
    if (!b)
        return;
    // Handled before the checks below, so the bolts don't depend on the state of the star's own
    // picture.
    if (layer == 37) {
        RenderLightnings();
        return;
    }
    if ((layer != 18 && layer != 27) || removalFinished)
        return;
    double a = M3_ItemAlpha(appearing != 0, appearClock, 0.3, 0.7);
    if (creating) {
        // Replaces the ordinary fade-in: fully visible at 0.5 s, when IsNew ends.
        a = std::clamp(2 * creatingClock, 0.0, 1.0);
        if (appearBeam)
            appearBeam->Render(1.0);
    }
    for (const auto& d : directions)
        if (d)
            d->Render(1.0);
    // A removed star is still drawn while it fades. Other kinds vanish at once, though their jets
    // above are still drawn.
    if (removed && kind != M3_BONUS_STAR)
        return;

    CTexture* pic = M3_BonusPicture(kind);
    double w = 0, h = 0;
    if (pic)
        pic->GetSize(&w, &h);
    double px = x + shakeX, py = y + shakeY;
    switch (kind) {
    case 0:
    case M3_BONUS_DICE:
    case M3_BONUS_7: {
        double alpha = marked ? 0.0 : a, angle = 0;
        if (kind == M3_BONUS_DICE && b->shuffle) {
            angle = b->shuffleAngle;
            // During a shuffle the dice turns with the board's angle and stays opaque until the
            // clock reaches two thirds; at 0.8 the factor is 0.6, at 1 it is 0.
            alpha *= std::clamp((1 - b->shuffleClock) * 3, 0.0, 1.0);
        }
        M3_DrawCentred(pic, px, py, 1.0, alpha, angle);
        break;
    }
    case M3_BONUS_STAR: {
        // The star turns about a point above its middle.
        if (pic)
            pic->SetHotSpot(0.5, 0.35);
        double alpha = starAlpha * a;
        double angle = std::sin(5 * phase) / 80;
        CTexture::Render(pic, x - shakeX - 19, y - shakeY - 19, alpha, 0.5, angle, false);
        // A second copy over the first, its strength swinging between 0 and 0.2 of the star's
        // alpha, left out while the chain runs.
        if (!lightning)
            CTexture::Render(pic, x - shakeX - 19, y - shakeY - 19, (std::sin(3 * phase) * 0.1 + 0.1) * alpha, 0.5,
                             angle, true);
        break;
    }
    default: {
        double angle = std::sin(10 * phase) / 80;
        if (kind == M3_BONUS_ROCKET)
            angle -= 0.20943951606750488;
        double scale = 0.5;
        // Centres the half-size picture on the cell. With w 96 and CellW 40 it is 48 wide, 8 too
        // many, so it starts 4 to the left of x. The sine varies that shift by up to 1/64.
        double offset = (w * 0.5 - b->CellW) * (1 - std::sin(5 * phase) / 64) * 0.5;
        double ox = px - offset, oy = py - (h * 0.5 - b->CellH) * (1 - std::sin(5 * phase) / 64) * 0.5;
        if (kind == M3_BONUS_RECOVERABLE) {
            // The swelling peaks when flash is 0.5, at scale 0.55, and is nil at 0 and 1. Moving
            // the corner by half the growth keeps the centre in place: at w 96 the picture gains
            // 4.8 and shifts by 2.4.
            double f = std::sin(flash * kPi) * 0.05;
            scale += f;
            ox -= f * w * 0.5;
            oy -= f * h * 0.5;
        }
        CTexture::Render(pic, ox, oy, a, scale, angle, false);
        break;
    }
    }
}

// ---- the board's bonus routines ----

void CM3::ClickBonus(int x, int y)
{
    // The first level's bomb that stays and level 17's toggle buttons
    // explain themselves when clicked, and do nothing else then.
    if (const CM3Cell* clicked = CellAt(x, y)) {
        if (levelFile == 17 && CM3Cell::GetItemType(clicked) == M3_ITEM_TOGGLE) {
            ShowToggleButtonHint();
            return;
        }
        if (levelFile == 1 && BonusKind(clicked->item.get()) == M3_BONUS_RECOVERABLE) {
            ShowPermanentBombHint();
            return;
        }
    }
    // The whole board is visited, not just the clicked cell, because a click on one bonus disarms
    // the others. Stars, new bonuses and those in cells that can't move are passed over with their
    // state unchanged.
    for (int cx = 0; cx < M3_COLUMNS; ++cx) {
        for (int cy = 0; cy < M3_ROWS; ++cy) {
            CM3Cell* c = CellAt(cx, cy);
            CM3BonusItem* bonus = c ? AsBonus(c->item.get()) : nullptr;
            if (!bonus || !IsCellMovable(cx, cy) || bonus->IsNew() || bonus->kind == M3_BONUS_STAR)
                continue;
            bool here = cx == x && cy == y;
            // Static and recoverable bombs can't be armed by clicking; hits set them off instead.
            if (!here || bonus->kind == M3_BONUS_STATIC_BOMB || bonus->kind == M3_BONUS_RECOVERABLE) {
                bonus->armed = 0;
                continue;
            }
            // The first click arms, and a second on the same cell goes on to fire.
            if (!bonus->armed) {
                bonus->armed = 1;
                continue;
            }
            ResetCoinDirections();
            TriggerMovingObjects();
            bonus->Activate(false, false);
        }
    }
}

void CM3::ApplyHitsBonus(const CM3HitMask& mask, bool fromBlast)
{
    // 1: a dynamite next to a cleared line rolls into it, when the player's
    // line or a blast cleared it. Row by row, so the first claims its path.
    bool playerLine = fromBlast;
    // A blast counts as both. Otherwise a cleared line with no piece the player moved sets off
    // bombs but starts no roll, and a mask covering only empty cells does neither.
    bool anyItemHit = fromBlast;
    for (int x = 0; x < M3_COLUMNS && !(playerLine && anyItemHit); ++x)
        for (int y = 0; y < M3_ROWS; ++y) {
            const CM3Cell* c = mask.At(x, y) ? CellAt(x, y) : nullptr;
            if (c && c->item) {
                anyItemHit = true;
                if (c->item->movedByPlayer)
                    playerLine = true;
            }
        }
    if (playerLine) {
        for (int y = 0; y < M3_ROWS; ++y) {
            for (int x = 0; x < M3_COLUMNS; ++x) {
                CM3Cell* c = CellAt(x, y);
                CM3BonusItem* bonus = c ? AsBonus(c->item.get()) : nullptr;
                if (!bonus || bonus->kind != M3_BONUS_DYNAMITE || bonus->activated || bonus->deferred ||
                    bonus->chained || bonus->rolling || bonus->IsNew() || bonus->marked || c->IsFogged() ||
                    c->IsFrozen() || c->HasZhuk())
                    continue;
                // left, right, up, down
                static const int kRuns[4][2] = { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } };
                int len[4] = {};
                // Measures the unbroken run of hit cells in each direction. It ends at a missing,
                // unhit or busy cell, at a wall, or at a piece that is to become a bonus, which
                // the roll would otherwise destroy. The wall test needs prev, the last accepted
                // cell, because walls lie between neighbours.
                for (int r = 0; r < 4; ++r) {
                    const CM3Cell* prev = c;
                    for (int step = 1;; ++step) {
                        int nx = x + kRuns[r][0] * step, ny = y + kRuns[r][1] * step;
                        const CM3Cell* n = CellAt(nx, ny);
                        if (!n || !mask.At(nx, ny) || CM3Cell::IsBusy(n) ||
                            M3_WallBetween(prev, kRuns[r][0], kRuns[r][1]))
                            break;
                        if (CM3Item::GetType(n->item.get()) == M3_ITEM_STANDART &&
                            (n->pendingBonusKind != 0 || n->bonusCreation))
                            break;
                        len[r] = step;
                        prev = n;
                    }
                }
                int l = len[0], rt = len[1], up = len[2], dn = len[3];
                if (l + rt + up + dn == 0)
                    continue;
                int dir;
                // The longest run wins; ties prefer vertical to horizontal, up to down and left to
                // right. With left 2, right 1, up 2 and down 0 the axes tie at 2, so it goes up
                // two cells.
                if (std::max(l, rt) <= std::max(up, dn))
                    dir = dn <= up ? 2 : 3;
                else
                    dir = rt <= l ? 0 : 1;
                int n = len[dir];
                int tx = x + kRuns[dir][0] * n, ty = y + kRuns[dir][1] * n;
                // Step 0 is included, so the dynamite's own cell is reserved along with the path.
                for (int step = 0; step <= n; ++step)
                    if (CM3Cell* p = CellAt(x + kRuns[dir][0] * step, y + kRuns[dir][1] * step))
                        p->pending[M3_PENDING_PATH] = 1;
                bonus->targetX = tx;
                bonus->targetY = ty;
                bonus->rolling = 1;
                // Zero also tells UpdateRoll that the sound has yet to be played.
                bonus->rollClock = 0;
                bonus->rollDuration = kRollSecondsPerCell * n;
                bonus->armed = 0;
            }
        }
    }

    // 2: a hit next to a static or recoverable bomb sets it off.
    if (!anyItemHit)
        return;
    for (int x = 0; x < M3_COLUMNS; ++x) {
        for (int y = 0; y < M3_ROWS; ++y) {
            CM3Cell* c = CellAt(x, y);
            CM3BonusItem* bonus = c ? AsBonus(c->item.get()) : nullptr;
            if (!bonus || (bonus->kind != M3_BONUS_STATIC_BOMB && bonus->kind != M3_BONUS_RECOVERABLE))
                continue;
            if (bonus->activated || bonus->deferred || bonus->rolling || bonus->marked || bonus->chained ||
                c->IsFogged() || c->IsFrozen() || c->HasZhuk())
                continue;
            for (const auto& d : M3_HIT_NEIGHBOURS) {
                int nx = x + d[0], ny = y + d[1];
                const CM3Cell* n = CellAt(nx, ny);
                // A wall between the two cells shields the bomb.
                if (!n || !mask.At(nx, ny) || M3_WallBetween(c, d[0], d[1]))
                    continue;
                int t = CM3Cell::GetItemType(n);
                // Hits on cells holding these items don't set off a bomb beside them.
                if (t == M3_ITEM_STONE || t == M3_ITEM_COIN || t == M3_ITEM_BOX || t == M3_ITEM_LEAF)
                    continue;
                bonus->deferred = 0;
                // A line sets the bomb off almost at once, while a blast leaves the normal 0.3 s
                // so that chained bombs go off one after another. Firing with delayed set also
                // means no blast changes the board during this scan.
                bonus->fast = !fromBlast;
                bonus->Activate(false, true);
                break;
            }
        }
    }
}

void CM3::ExpirePendingCells(double dt)
{
    // Past 3 s the clock rests and nothing more is done until someone sets it back to 0. The
    // clearing below thus runs once per restart, on the update that crosses the limit, such as
    // 2.99 to 3.01.
    if (pendingCellsClock > 3.0)
        return;
    pendingCellsClock += dt;
    if (pendingCellsClock <= 3.0)
        return;
    for (auto& c : cells) {
        if (!c)
            continue;
        c->pending[M3_PENDING_EFFECT] = 0;
        c->pending[M3_PENDING_PATH] = 0;
        // An incoming record is dropped only where an item already sits; an empty cell keeps its
        // own.
        if (c->item)
            c->incoming.reset();
    }
}
