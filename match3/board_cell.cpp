/*
 * The per-frame update of one cell: its fades and glows, the disappearing
 * of a marked item and what takes its place (nothing, a new bonus, a piece,
 * the product of a trunk), the pending flags and the refill hold, the ice,
 * the blast wave, the fire's clocks, the cannon fuse, broken walls, the
 * tile's fade and pulse, the toggle hover and the beetle.
 */
#include <algorithm>

#include "effects/beam_particle_system.h"
#include "effects/particle_system.h"
#include "engine/engine.h"
#include "match3/board_local.h"
#include "match3/items/bonus.h"
#include "match3/items/standart.h"
#include "match3/items/toggle.h"
#include "match3/items/trunk.h"

namespace {

void Approach(double& v, double target, double step)
{
    v = v < target ? std::min(target, v + step) : std::max(target, v - step);
}

} // namespace

// The steps depend on their order. The item is updated before its removal is checked, and the
// removal comes before the blast wave. A marked item whose waveDelay runs out in this call
// therefore starts to disappear in the next one, while struck ice, tested after the wave, breaks
// in this one.
void CM3Cell::Update(double dt)
{
    CM3* b = g_m3Board;
    if (!b)
        return;
    // The cell's centre, where this method fires its particles and beams; sx and sy are the
    // top-left corner.
    double cx = sx + b->CellW / 2, cy = sy + b->CellH / 2;

    // 1-2: toggle fade and glow, hit glow.
    Approach(toggleFade, toggleBlocked ? 1.0 : 0.0, 6 * dt);
    // State 1 brightens at 5 a time unit and state 2 dims at 3, so the glow takes 0.2 up and about
    // 0.33 down. State 0 is at rest.
    if (toggleGlowState == 1) {
        toggleGlow += 5 * dt;
        if (toggleGlow >= 1.0) {
            toggleGlow = 1.0;
            toggleGlowState = 2;
        }
    } else if (toggleGlowState == 2) {
        toggleGlow -= 3 * dt;
        if (toggleGlow <= 0) {
            toggleGlow = 0;
            toggleGlowState = 0;
        }
    }
    // The same scheme with -1 as the dimming state: 0.1 up, then a slow 1.0 down.
    if (hitGlowState == 1) {
        hitGlow += 10 * dt;
        if (hitGlow >= 1.0) {
            hitGlow = 1.0;
            hitGlowState = -1;
        }
    } else if (hitGlowState == -1) {
        hitGlow -= dt;
        if (hitGlow <= 0) {
            hitGlow = 0;
            hitGlowState = 0;
        }
    }

    // 3: the cell clock and the release of the second pending flag.
    clock += dt;
    // Zero means the clock is idle. It runs at twice dt up to 1.1, so a clock set to 1.0 keeps the
    // flag for another 0.05.
    if (releaseClock == 1.0 || (releaseClock > 0 && releaseClock < 1.1)) {
        releaseClock += 2 * dt;
        if (releaseClock >= 1.1) {
            pending[M3_PENDING_BONUS] = 0;
            releaseClock = 0;
        }
    }

    // 4: the current item, and the end of a marked one.
    if (item)
        item->Update(dt);
    // The update may have swapped another item into this cell.
    CM3Item* it = item.get();
    // A marked item waits until the blast has reached the cell and its own swap movement is over.
    // Its removal then lasts 0.1, as progress grows at 10 a time unit and must pass 1.
    if (it && it->marked && waveDelay == 0 && !it->swapMoving) {
        it->removalProgress += 10 * dt;
        if (it->removalProgress > 1.0) {
            bool wasPiece = it->type == M3_ITEM_STANDART;
            std::unique_ptr<CM3Item> product;
            if (it->type == M3_ITEM_TRUNK)
                product = static_cast<CM3TrunkItem*>(it)->TakePending();
            // The type and a trunk's product are read before this call, while the item is sure to
            // be alive. Afterwards the raw pointer is only compared, never followed.
            it->Remove();
            // Remove leaves the slot empty; an item that did not leave it
            // (an odd family) is taken off the board here.
            if (item.get() == it)
                b->removing.push_back(std::move(item));
            if (wasPiece && bonusCreation)
                pending[M3_PENDING_BONUS] = 0;
            // Three outcomes follow. With no bonus kind and no bonusCreation the slot takes the
            // trunk's product or stays empty; with bonusCreation alone it gets a new piece; with a
            // bonus kind it gets that bonus.
            if (pendingBonusKind == 0) {
                if (!bonusCreation) {
                    // For anything but a trunk the product is null, so this leaves the slot empty.
                    item = std::move(product);
                    if (item) {
                        item->cellX = item->targetX = x;
                        item->cellY = item->targetY = y;
                        item->SnapToCell();
                    }
                    // Holds the refill back. The hold is counted down further on in this same
                    // update, so the first dt comes off it at once.
                    flightDelay = 0.1;
                } else {
                    pending[M3_PENDING_BONUS] = 0;
                    // Stops a release still running, which could otherwise clear a pending flag
                    // set later.
                    releaseClock = 0;
                    auto piece = CreateStandartItem(0);
                    piece->cellX = piece->targetX = x;
                    piece->cellY = piece->targetY = y;
                    piece->countdown = 0.5;
                    piece->burst = 1;
                    piece->SnapToCell();
                    item = std::move(piece);
                    bonusCreation = 0;
                }
            } else {
                pending[M3_PENDING_BONUS] = 0;
                auto bonus = std::make_unique<CM3BonusItem>();
                bonus->SetKind(pendingBonusKind, 1);
                bonus->cellX = bonus->targetX = x;
                bonus->cellY = bonus->targetY = y;
                bonus->SnapToCell();
                bonus->creating = 1;
                bonus->appearSystem = M3_FireParticles(b->particleDescs[M3P_BONUS_APPEARS], cx, cy);
                bonus->appearBeam = std::make_unique<CBeamParticleSystem>();
                bonus->appearBeam->SetDesc(b->beamDescs[M3B_BONUS_APPEARS]);
                bonus->appearBeam->FireAt(float(cx), float(cy));
                item = std::move(bonus);
                b->PlaySample(M3S_BONUS_APPEARS);
                // Both requests are used up here; if they stayed set, the next item removed from
                // this cell would create a bonus again.
                bonusCreation = 0;
                pendingBonusKind = 0;
                releaseClock = 0;
            }
        }
    }

    // 5-6: the refill hold and the incoming item.
    if (flightDelay > 0)
        flightDelay = std::max(0.0, flightDelay - dt);
    if (incoming)
        incoming->Update(dt);

    // 7: fog (its particles and its clearing) and black fog.
    if (fog || fogSystem || fogClearRequest || fogClearClock > 0)
        UpdateFog(dt);
    UpdateBlackFog(dt);

    // 8: the blast wave.
    if (blastTarget) {
        // std::max brings the delay to exactly 0, which the == 0 tests here and in the removal and
        // ice steps rely on. The shake below happens once, in the update where the delay reaches
        // 0, because this test fails from then on.
        if (waveDelay > 0) {
            waveDelay = std::max(0.0, waveDelay - dt);
            if (waveDelay == 0) {
                static const int dirs[4][2] = { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } };
                for (const auto& d : dirs) {
                    CM3Cell* n = b->CellAt(x + d[0], y + d[1]);
                    if (!n || n->IsLocked())
                        continue;
                    // Picks this cell's wall on the side of the neighbour: d = (-1, 0) asks for
                    // the left wall, (0, 1) for the bottom one. A wall keeps the shake from
                    // passing.
                    bool wall = d[0] < 0 ? HasLeftWall() : d[0] > 0 ? HasRightWall() : d[1] < 0 ? HasTopWall()
                                                                                        : HasBottomWall();
                    if (wall)
                        continue;
                    if (CM3StandartItem* p = AsStandart(n->item.get()))
                        p->StartShake();
                }
            }
        }
        // The explosions stand still until the wave arrives.
        if (waveDelay == 0) {
            M3_UpdateParticles(explosion[0], dt);
            M3_UpdateParticles(explosion[1], dt);
        }
        // Unlike the explosions, this clock also runs during the delay. The blast is over only
        // when the delay, this clock and both explosion systems are all done.
        waveEnd -= 2 * dt;
        if (!explosion[0] && !explosion[1] && waveDelay == 0 && waveEnd <= 0)
            blastTarget = 0;
        // The board does not count as idle while a blast runs in any cell.
        b->idleClock = 0;
    }

    // 9: ice breaks.
    if (ice && iceHit && waveDelay == 0 && !iceSystem) {
        // Reached only when iceSystem is empty, so ice cannot break while its forming effect is
        // still playing.
        ice = 0;
        iceHit = 0;
        effectSystem = M3_FireParticles(b->particleDescs[M3P_FREEZE_SINGLE_BREAK], cx, cy);
        M3_StartDebris(sx, sy, M3DEBRIS_ICE);
        b->PlaySample(M3S_BREAK_ICE);
    }

    // 10: ice forms (an ice button's frost first settles).
    UpdateFreezing(dt);
    if (!frozen) {
        M3_UpdateParticles(iceSystem, dt);
    } else {
        // Ice forming before the first move keeps the board marked as not ready.
        if (b->movesMade == 0)
            b->notReady = true;
        freezeClock += dt;
        if (freezeClock > 1.0) {
            if (!iceSystem) {
                iceSystem = M3_FireParticles(b->particleDescs[M3P_FREEZE_SPAWN], cx, cy);
                b->PlaySample(M3S_SPAWN_ICE);
            } else {
                iceSystem->Update(float(dt));
                // The end of the effect is tested here directly because it is the moment the cell
                // turns from frozen to ice. Layer 25 draws the ice fading in meanwhile.
                if (iceSystem->IsFinished()) {
                    iceSystem.reset();
                    ice = 1;
                    frozen = 0;
                }
            }
        }
    }

    // 11: the bomb-button layer's systems.
    for (auto& ps : bombButtonSystems)
        M3_UpdateParticles(ps, dt);
    for (auto& ps : bombButtonPressedPair)
        M3_UpdateParticles(ps, dt);
    if (bombButtonFading) {
        bombButtonFade -= dt;
        if (bombButtonFade <= 0) {
            bombButtonFade = 0;
            // The button itself goes only once its fade has ended, so that it can be drawn fading
            // until then.
            bombButtonFading = 0;
            bombButton = 0;
        }
    }

    // 12: burning.
    M3_UpdateParticles(fireSystems[0], dt);
    M3_UpdateParticles(fireSystems[1], dt);
    // State 1 burns and state 2 dies down; state 0 returns when both systems are gone. A finished
    // level stops the fire once fireBurnOutDelay is over, and a fire out of moves burns for at
    // least 1.0 after ignition.
    if (fireState != 0) {
        fireBurnOutDelay = std::max(0.0, fireBurnOutDelay - dt);
        fireBurnClock += dt;
        if (!fireSystems[0] && !fireSystems[1]) {
            fireState = 0;
        } else if ((b->endState == 2 && fireBurnOutDelay == 0) || (fireMovesLeft <= 0 && fireBurnClock > 1.0)) {
            for (auto& ps : fireSystems)
                if (ps)
                    ps->Stop(false);
            fireState = 2;
        }
    }

    // 13: fire ignition.
    if (fireStartDelay > 0) {
        fireStartDelay -= dt;
        if (fireStartDelay <= 0) {
            fireStartDelay = 0;
            fireState = 1;
            fireMovesLeft = fireStrength;
            if (g_engine)
                g_engine->System_Log("Fire %d moves , dist=%d", fireMovesLeft, fireDistance);
            // A system still burning from an earlier fire is kept; only an empty slot is filled.
            if (!fireSystems[0])
                fireSystems[0] = M3_FireParticles(b->particleDescs[M3P_CELLS_ON_FIRE_1], cx, cy);
            if (!fireSystems[1])
                fireSystems[1] = M3_FireParticles(b->particleDescs[M3P_CELLS_ON_FIRE_2], cx, cy);
            // Cells catching fire together share one sound.
            if (!b->IsSamplePlaying(M3S_FIRE_APPEARS))
                b->PlaySample(M3S_FIRE_APPEARS);
            fireBurnOutDelay = 0.8;
            fireBurnClock = 0;
        }
    }

    // 14: the beetle.
    if (zhuk.state != 0)
        UpdateZhuk(dt);

    // 15: disable fire.
    if (attr.DisableFire != 0) {
        // Created on the first update that finds the attribute set, then advanced with no test for
        // an end.
        if (!disableFireSystems[0])
            disableFireSystems[0] = M3_FireParticles(b->particleDescs[M3P_DISABLE_FIRE1], cx, cy);
        if (!disableFireSystems[1])
            disableFireSystems[1] = M3_FireParticles(b->particleDescs[M3P_DISABLE_FIRE2], cx, cy);
        for (auto& ps : disableFireSystems)
            ps->Update(float(dt));
    }

    // 16: the cannon fuse.
    if (cannonFuse) {
        // Zero means the fuse is not lit yet. Once positive, the value climbs to 1 at twice dt,
        // and layer 2 fades the cannon tile out by it.
        if (fuseValue > 0)
            fuseValue = std::min(1.0, fuseValue + 2 * dt);
        if (fuseFlash > 0)
            fuseFlash = std::max(0.0, fuseFlash - dt);
        M3_UpdateParticles(fuseSystems[0], dt);
        M3_UpdateParticles(fuseSystems[1], dt);
        if (!fuseSystems[0] && !fuseSystems[1])
            cannonFuse = 0;
    }

    // 17: the spare effect.
    M3_UpdateParticles(effectSystem, dt);
    // The beam must be released when it ends: as long as it exists, layer 35 draws it in place of
    // the cell's other effects.
    if (beamSystem) {
        beamSystem->Update(float(dt));
        if (beamSystem->IsFinished())
            beamSystem.reset();
    }

    // 18: broken walls fade away.
    for (CM3Wall* w : { &bottomWall, &rightWall }) {
        // A fade above 0 marks a wall that is breaking; a whole wall has 0 and is left alone. The
        // wall stays present until the fade runs out.
        if (w->present && w->fade > 0) {
            w->fade -= 30 * dt;
            if (w->fade < 0) {
                w->fade = 0;
                w->present = 0;
                w->kind = M3_WALL_NONE;
            }
        }
    }

    // 19: the tile fades out once cleared.
    if (!tile && tileAlpha > 0)
        tileAlpha = std::max(0.0, tileAlpha - 2 * dt);
    M3_UpdateParticles(tileSystem, dt);

    // 20: toggle hover.
    CM3ToggleButtonItem* button =
        CM3Item::GetType(item.get()) == M3_ITEM_TOGGLE ? static_cast<CM3ToggleButtonItem*>(item.get()) : nullptr;
    if (toggleHover) {
        if (toggleHoverValue > 0) {
            // The wait before the button reacts. Once the value has dropped below zero the outer
            // test fails, so the hover starts only once.
            toggleHoverValue -= dt;
            if (toggleHoverValue < 0 && button) {
                button->hoverOn = true;
                button->hoverAngle = 1.5707963705062866;
            }
        }
    } else if (button && button->hoverOn) {
        // Clearing hoverOn makes the leave start once and not in every update.
        button->hoverOn = false;
        button->hoverLeave = true;
        button->hoverAngle = 0;
    }

    // 21: the tile pulses while a piece that clears it stands on it.
    const CM3StandartItem* piece = AsStandart(item.get());
    // The colour is checked against ItemKindCount before it is used as an index into kinds.
    bool clears = tile && piece && piece->colour >= 0 && piece->colour < b->ItemKindCount &&
                  b->kinds[piece->colour].RemovesTile(tileValue);
    // Goes from 0 to 1 in 0.5 and back as fast when the piece leaves. Layer 1 turns a full pulse
    // into half the tile's alpha.
    tilePulse = std::clamp(tilePulse + (clears ? 2 * dt : -2 * dt), 0.0, 1.0);
}
