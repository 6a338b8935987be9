/*
 * The item base: what every board item inherits. Its update runs the
 * countdown, the burst beam, falling (straight and diagonal speeds), the
 * landing bounce, the swap motion with the exchange of cells and the chain
 * overlay's clock; its removal moves it into the board's removal list.
 */
#include <algorithm>
#include <cmath>

#include "effects/beam_particle_system.h"
#include "match3/board_local.h"
#include "match3/items/bonus.h"
#include "match3/items/coin.h"
#include "match3/items/key.h"
#include "match3/items/standart.h"

namespace {

// Phase at which the landing bounce ends: two whole sine waves, so the offset is back near zero
// when the item snaps to its cell. At 30 of phase per unit of dt this takes about 0.42 units.
constexpr double kFourPi = 12.566370964050293;
// Update draws the index with M3_Rand() % 5, so a change in length must be made there too.
const double kLandingGains[5] = { 1.0, 0.7, 0.5, 0.4, 0.3 };

// t is not clamped here; the callers keep it between 0 and 1.
void Lerp(CM3& b, int ax, int ay, int bx, int by, double t, double* x, double* y)
{
    double x0, y0, x1, y1;
    b.GetCellPosition(ax, ay, &x0, &y0);
    b.GetCellPosition(bx, by, &x1, &y1);
    *x = x0 + (x1 - x0) * t;
    *y = y0 + (y1 - y0) * t;
}

// A bonus whose swap ended next to partner: it takes the partner piece's
// colour and cell, and waits to fire at the next hit pass.
void DeferBonus(CM3& b, CM3BonusItem* bonus, CM3Item* partner)
{
    // Runs after the cells are exchanged, so partnerX and partnerY are the place the piece has
    // moved to. A partner that is no piece leaves the star colour and the partner cell unchanged.
    if (const CM3StandartItem* piece = AsStandart(partner)) {
        bonus->starColour = piece->colour;
        bonus->partnerX = piece->cellX;
        bonus->partnerY = piece->cellY;
    }
    b.ResetCoinDirections();
    bonus->Activate(true, false);
}

} // namespace

CM3Item::CM3Item()
    : serial(g_m3ItemSerial++)
{
}

CM3Item::~CM3Item() = default;

void CM3Item::ChangeSerial()
{
    if (!keepSerial)
        serial += 10000;
}

void CM3Item::SnapToCell()
{
    if (g_m3Board)
        g_m3Board->GetCellPosition(cellX, cellY, &x, &y);
}

// The flag makes a second call do nothing. The item is not destroyed here: its owning pointer goes
// from the cell to the board's list, which empties the cell at once.
void CM3Item::Remove()
{
    if (removed)
        return;
    removed = 1;
    if (g_m3Board)
        g_m3Board->MoveToRemovalList(this);
}

void CM3Item::Update(double dt)
{
    CM3* b = g_m3Board;
    if (!b)
        return;

    if (countdown > 0)
        countdown = std::max(0.0, countdown - dt);

    if (burst) {
        if (burstClock == 0 && !burstBeam) {
            burstBeam = std::make_unique<CBeamParticleSystem>();
            burstBeam->SetDesc(b->beamDescs[M3B_BONUS_APPEARS]);
            burstBeam->FireAt(float(x + b->CellW / 2), float(y + b->CellH / 2));
        }
        burstClock += dt;
        // Ends the burst after one unit of time; the beam is released separately, once it reports
        // that it has finished.
        if (burstClock > 1.0)
            burst = 0;
    }
    if (burstBeam) {
        burstBeam->Update(float(dt));
        if (burstBeam->IsFinished())
            burstBeam.reset();
    }

    CM3StandartItem* piece = AsStandart(this);
    if (falling) {
        b->idleClock = 0;
        b->pendingCellsClock = 0;
        b->nextHelpPage = 0;
        bounce = 0;
        bouncePhase = 0;
        if (targetX != cellX) {
            // Turning diagonal slows the item once per run of diagonal steps.
            if (!firstDiagonalStep) {
                // A fall at the full straight speed of 60 drops to 42, the diagonal limit; the
                // progress then advances at 0.7 of that.
                fallSpeed = std::min(fallSpeed * 0.7, 42.0);
                firstDiagonalStep = 1;
            }
            fallProgress += fallSpeed * dt * 0.7;
            fallSpeed = std::min(fallSpeed + dt * 5.0, 42.0);
        } else {
            firstDiagonalStep = 0;
            fallProgress += fallSpeed * dt;
            fallSpeed = std::min(fallSpeed + dt * 50.0, 60.0);
        }
        if (fallProgress >= 1.0) {
            fallProgress = 1.0;
            // The flag keeps the sound to one play while the item waits at its target. Neither
            // cellX nor falling is changed here.
            if (!arrived) {
                arrived = 1;
                b->PlaySample(M3S_ITEM_DROP, 0, kLandingGains[M3_Rand() % 5]);
            }
        }
        Lerp(*b, cellX, cellY, targetX, targetY, fallProgress, &x, &y);
    } else if (!swapMoving) {
        if (bounce) {
            bouncePhase += dt * 30;
            if (bouncePhase >= kFourPi) {
                bounce = 0;
                bouncePhase = 0;
                fallSpeed = 6.0;
                // With the flag set, a next fall that starts diagonally skips the slowing by 0.7
                // and begins at 6.
                firstDiagonalStep = 1;
                SnapToCell();
            } else {
                SnapToCell();
                // The swing shrinks from 2 to 0 over the bounce: a quarter wave in, the offset is
                // 1.75.
                y += std::sin(bouncePhase) * (2 - bouncePhase * 2 / kFourPi);
            }
        } else if (!removed && !(piece && (piece->flyIn || piece->flyAway))) {
            // A removed item and a piece that flies in or away do not get here, since snapping
            // would pull them back to the cell.
            SnapToCell();
        }
    }

    if (swapMoving && swapReturning) {
        swapProgress -= dt * 6;
        if (swapProgress <= 0) {
            swapProgress = 0;
            swapMoving = swapReturning = 0;
            SnapToCell();
        } else {
            Lerp(*b, cellX, cellY, targetX, targetY, swapProgress, &x, &y);
        }
    } else if (swapMoving) {
        swapProgress += dt * 6;
        if (swapProgress < 1.0) {
            Lerp(*b, cellX, cellY, targetX, targetY, swapProgress, &x, &y);
        } else if (!swapAccepted) {
            // A refused swap goes all the way over, then runs back from 1 to 0 in the returning
            // branch above.
            swapProgress = 1.0;
            swapReturning = 1;
            Lerp(*b, cellX, cellY, targetX, targetY, 1.0, &x, &y);
        } else {
            CM3Cell* own = b->CellAt(cellX, cellY);
            CM3Cell* other = b->CellAt(targetX, targetY);
            swapMoving = 0;
            swapProgress = 0;
            // The exchange needs the cell to still own this item; otherwise it would move some
            // other item.
            if (own && other && own->item.get() == this) {
                int oldX = cellX, oldY = cellY;
                std::swap(own->item, other->item);
                CM3Item* partner = own->item.get();
                cellX = targetX;
                cellY = targetY;
                SnapToCell();
                if (partner) {
                    // Stopping the partner's motion here keeps its own Update from exchanging the
                    // two cells again.
                    partner->swapMoving = partner->swapReturning = 0;
                    partner->swapProgress = 0;
                    partner->cellX = partner->targetX = oldX;
                    partner->cellY = partner->targetY = oldY;
                    partner->SnapToCell();
                }
                targetX = cellX;
                targetY = cellY;

                // What the swap starts, in this order.
                if (CM3BonusItem* bonus = AsBonus(this))
                    DeferBonus(*b, bonus, partner);
                if (CM3BonusItem* bonus = AsBonus(partner))
                    DeferBonus(*b, bonus, this);
                // A key or a coin swapped with a piece starts its own move.
                auto pieceBeside = [&](int t) -> CM3StandartItem* {
                    // Either side may have been the mover: this can be the key or coin and the
                    // partner the piece, or the reverse. The piece is returned in both cases.
                    if (type == t && AsStandart(partner))
                        return AsStandart(partner);
                    if (piece && GetType(partner) == t)
                        return piece;
                    return nullptr;
                };
                if (CM3StandartItem* p = pieceBeside(M3_ITEM_KEY))
                    if (!b->StartKeyToLock(cellX, cellY, oldX, oldY))
                        p->noLock = true;
                if (CM3StandartItem* p = pieceBeside(M3_ITEM_COIN))
                    if (!b->StartCoinHalvesJoin(cellX, cellY, oldX, oldY))
                        p->noJoin = true;
            }
        }
    }

    if (chained && !b->completeDialog && !b->failedDialog)
        chainClock = std::min(chainClock + dt, 2.0);
}

void CM3::MoveToRemovalList(CM3Item* item)
{
    if (!item)
        return;
    // Moves the owning pointer, not the object, so item stays valid for the caller while the slot
    // becomes null.
    auto take = [&](std::unique_ptr<CM3Item>& slot) {
        if (slot.get() != item)
            return false;
        removing.push_back(std::move(slot));
        return true;
    };
    CM3Cell* own = CellAt(item->cellX, item->cellY);
    CM3Cell* target = CellAt(item->targetX, item->targetY);
    if (own && (take(own->item) || take(own->incoming)))
        return;
    if (target && (take(target->incoming) || take(target->item)))
        return;
    // The full scan is the fallback for an item whose coordinates do not name the cell that holds
    // it.
    for (auto& c : cells)
        if (c && (take(c->item) || take(c->incoming)))
            return;
    // Not on the board (already in the list, or held by another item).
}
