/*
 * Bonuses that act at a distance: the rocket's flight to a target it picks
 * by priority, the dynamite box's five dynamites to random pieces, the
 * star's lightning chain over every piece of one colour; and the records
 * of the board's list of flying bonuses, which carry rockets, dynamites,
 * bomb sparks and tile sparks to their targets and act there.
 */
#include "match3/items/bonus_flight.h"

#include <algorithm>
#include <cmath>

#include "effects/curve_mover.h"
#include "effects/flying_spark.h"
#include "effects/lightning.h"
#include "effects/particle_system.h"
#include "engine/engine.h"
#include "match3/items/bonus.h"
#include "match3/items/box.h"
#include "match3/items/coin.h"
#include "match3/items/item_util.h"
#include "match3/items/standart.h"
#include "match3/items/stone.h"
#include "services/resources/texture.h"

namespace {

// Picks targets for bonuses that act from afar and carries the effect there. LaunchFlights either
// adds records to the board's flyingBonuses through Init or gathers a star's targets for its
// lightning chain. Each record then runs by itself: Update moves it, waits for the target cell to
// be ready, acts there and sets done. The star has no record; its own update strikes one target
// per interval and FinishStar releases the cells. Cells and pieces are flagged when they are
// chosen, so they stay reserved until struck or released.
constexpr double kPi = 3.1415926535897931;

bool IsTakeableCoin(const CM3Item* it)
{
    // Called for any cell content, not just coins; coins of other values don't attract flights.
    int v = CoinValue(it);
    return v == M3_COIN_GOLD || v == M3_COIN_DUSTY;
}

} // namespace

// ---- launching ----

bool CM3BonusItem::LaunchFlights(int k)
{
    CM3* b = g_m3Board;
    if (!b)
        return false;

    if (k == M3_BONUS_ROCKET) {
        // The rocket's target lists, in order of priority; a cell can be
        // in several.
        enum { BEETLE, COIN, STONE0, STONE, LEAF, FOG, SHIELDED_BOX, BOX, ICE, CHAIN, BUTTON, LISTS };
        std::vector<std::pair<int, int>> lists[LISTS];
        for (int x = 0; x < M3_COLUMNS; ++x) {
            for (int y = 0; y < M3_ROWS; ++y) {
                const CM3Cell* c = b->CellAt(x, y);
                // These cells are ruled out for all lists, whatever they hold.
                if (!c || c->attr.DisableBonus != 0 || c->IsLocked())
                    continue;
                const CM3Item* it = c->item.get();
                int t = CM3Item::GetType(it);
                auto add = [&](int list) { lists[list].emplace_back(x, y); };
                // The tests are independent, so a frozen stone lands in both its stone list and
                // ICE and gets a chance at either priority.
                if (c->HasZhuk())
                    add(BEETLE);
                if (IsTakeableCoin(it))
                    add(COIN);
                if (t == M3_ITEM_STONE)
                    add(static_cast<const CM3StoneItem*>(it)->kind == 0 ? STONE0 : STONE);
                if (t == M3_ITEM_LEAF)
                    add(LEAF);
                if (c->IsFogged() || c->IsBlackFogClosed())
                    add(FOG);
                if (t == M3_ITEM_BOX) {
                    int side = static_cast<const CM3BoxItem*>(it)->shieldSide;
                    add(side >= 1 && side <= 4 ? SHIELDED_BOX : BOX);
                }
                if (c->IsFrozen())
                    add(ICE);
                if (it && it->chained)
                    add(CHAIN);
                if (t == M3_ITEM_BOMB_BUTTON)
                    add(BUTTON);
            }
        }
        // A lower list is tried only when the higher ones are empty or gave nothing but cells
        // already targeted in eight rounds. The draws are random and may repeat, so a free cell
        // can be missed and the search moves on.
        for (const auto& list : lists) {
            if (list.empty())
                continue;
            for (int rejected = 0; rejected < 8; ++rejected) {
                // The farthest of five draws (the first of equals).
                int best = -1;
                // Starting below zero makes the first draw count even at distance 0, so best is a
                // valid index after the loop. Squared distances are enough for comparing: draws of
                // 4, 13 and 13 keep the second.
                long bestDist = -1;
                for (int draw = 0; draw < 5; ++draw) {
                    int i = g_engine->Random_Int(0, int(list.size()) - 1);
                    long dx = list[i].first - cellX, dy = list[i].second - cellY;
                    if (dx * dx + dy * dy > bestDist) {
                        bestDist = dx * dx + dy * dy;
                        best = i;
                    }
                }
                int tx = list[best].first, ty = list[best].second;
                if (M3_IsFlightTarget(tx, ty))
                    continue;
                CM3FlyingBonus::Init(this, tx, ty, M3_BONUS_ROCKET);
                // Gives the removed rocket a visible amount to fade, so its removal takes a third
                // of a second. With no target found it stays 0.
                starAlpha = 1.0;
                const CM3Cell* target = b->CellAt(tx, ty);
                if (target && target->zhuk.state == 4 && !b->flyingBonuses.empty()) {
                    // The record Init has just appended is the last one, so this must directly
                    // follow it. The rocket then also hits the cell the beetle is bound for.
                    b->flyingBonuses.back()->followX = target->zhuk.destX;
                    b->flyingBonuses.back()->followY = target->zhuk.destY;
                }
                return true;
            }
        }
        return false;
    }

    if (k == M3_BONUS_STAR) {
        // A chain already running is left alone; collecting again would add to its list.
        if (lightning)
            return true;
        // Reserves a piece for the chain. The starTarget flag also keeps it from being listed
        // twice, here or by another star, and the count stays equal to the size of the list.
        auto take = [&](CM3Cell* c) {
            CM3StandartItem* p = AsStandart(c->item.get());
            c->pending[M3_PENDING_EFFECT] = 1;
            p->starTarget = true;
            p->starPhase = -1.5707963705062866;
            starTargets.emplace_back(c->x, c->y);
            ++starTargetCount;
        };
        for (int x = 0; x < M3_COLUMNS; ++x) {
            for (int y = 0; y < M3_ROWS; ++y) {
                CM3Cell* c = b->CellAt(x, y);
                const CM3StandartItem* p = c ? AsStandart(c->item.get()) : nullptr;
                // The swapped piece is left out here because it is to be added last.
                if (!p || p->colour != starColour || (x == partnerX && y == partnerY) || c->attr.DisableBonus != 0 ||
                    c->IsLocked() || c->IsFogged() || c->IsBlackFogClosed() || p->starTarget)
                    continue;
                take(c);
            }
        }
        // A Fisher-Yates shuffle: each place from the end swaps with one at or before it, so no
        // target is lost or doubled.
        for (size_t i = starTargets.size(); i > 1; --i)
            std::swap(starTargets[i - 1], starTargets[size_t(M3_Rand()) % i]);
        // Added after the shuffle, so the swapped piece is struck last. It isn't held to the lock
        // and fog tests above.
        CM3Cell* partner = b->CellAt(partnerX, partnerY);
        const CM3StandartItem* p = partner ? AsStandart(partner->item.get()) : nullptr;
        if (p && p->colour == starColour && !p->starTarget)
            take(partner);
        StartStarLightning();
        return true;
    }

    if (k == M3_BONUS_DYNAMITE_BOX) {
        int launched = 0;
        // Cells are drawn blindly, so the attempt limit ends the search on a board with too few
        // suitable pieces; fewer than five may then fly.
        for (int attempt = 0; attempt < 1000 && launched < 5; ++attempt) {
            int x = g_engine->Random_Int(0, M3_COLUMNS - 1);
            int y = g_engine->Random_Int(0, M3_ROWS - 1);
            const CM3Cell* c = b->CellAt(x, y);
            if (!c || !b->IsCellMovable(x, y) || (x == cellX && y == cellY) || c->attr.DisableBonus != 0 ||
                c->IsLocked() || c->blastTarget || !AsStandart(c->item.get()))
                continue;
            // The first four dynamites look for a piece with a takeable coin or a beetle within
            // one cell, itself included. The fifth, and any still unplaced after 500 attempts,
            // accept any suitable piece.
            bool preferred = false;
            for (int dx = -1; dx <= 1 && !preferred; ++dx)
                for (int dy = -1; dy <= 1 && !preferred; ++dy) {
                    const CM3Cell* n = b->CellAt(x + dx, y + dy);
                    preferred = n && (IsTakeableCoin(n->item.get()) || n->HasZhuk());
                }
            if (!preferred && attempt < 500 && launched < 4)
                continue;
            if (M3_IsFlightTarget(x, y))
                continue;
            CM3FlyingBonus::Init(this, x, y, M3_BONUS_DYNAMITE_BOX);
            ++launched;
        }
        return launched > 0;
    }
    return false;
}

// ---- the star's lightning chain ----

void CM3BonusItem::StartStarLightning()
{
    lightning = 1;
    int n = starTargetCount;
    if (n <= 0) {
        // With nothing to strike the star still waits 0.1 s before it finishes.
        lightningInterval = 0.1;
        return;
    }
    // Sets the length of the whole chain, then shares it out. One target takes 1.5 s, ten take 3.3
    // s at 0.33 s each, and thirty are held to 5 s, about 0.17 s each.
    double t = std::clamp(n * 0.2 + 1.3, 1.5, 5.0);
    lightningInterval = t / n;
}

void CM3BonusItem::StrikeStarTarget(int tx, int ty)
{
    CM3* b = g_m3Board;
    CM3Cell* c = b->CellAt(tx, ty);
    if (!c)
        return;
    b->PlaySample(M3S_LOCKED_AREA_CLEAR);
    double x0, y0, x1, y1;
    M3_CellCentre(cellX, cellY, &x0, &y0);
    M3_CellCentre(tx, ty, &x1, &y1);
    // Slot 0 is reused, so the previous bolt disappears when the next one strikes.
    lightnings[0] = std::make_unique<CLightningEffect>();
    if (b->lightningParams)
        lightnings[0]->params = *b->lightningParams;
    lightnings[0]->Start(x0, y0, x1, y1, 0.0);
    c->effectSystem = M3_FireParticles(M3_Desc(M3P_TOGGLE_BUTTON_PS1), x1, y1);

    CM3StandartItem* piece = AsStandart(c->item.get());
    // The bolt and sparks show even if the piece has gone since it was chosen; the rest needs a
    // piece.
    if (!piece)
        return;
    if (c->IsFrozen())
        c->iceHit = 1;
    piece->marked = 1;
    piece->removalReason = 'B';
    c->pending[M3_PENDING_EFFECT] = 1;
    c->HitZhuk(true);
    // A mask of its own with a single cell, so the shared one is left untouched.
    CM3HitMask mask;
    mask.Set(tx, ty);
    b->RunStarStrikeHits(mask);
    b->quietTime = 0;
    // The piece is read again after the hit pass, which must therefore mark pieces and not destroy
    // them. The range test guards the index into kinds. Unlike a blast, a strike clears a tile
    // only if this colour removes that tile value.
    int k = piece->colour;
    if (c->tile && k >= 0 && k < b->ItemKindCount && b->kinds[k].RemovesTile(c->tileValue)) {
        c->tileSystem = M3_FireParticles(M3_Desc(M3P_GOLDEN_TILE_GONE), x1, y1);
        c->tile = 0;
        c->LaunchTileSpark();
    }
}

void CM3BonusItem::FinishStar()
{
    CM3* b = g_m3Board;
    // Marking the star is left until now because it drives the chain from its own update.
    marked = 1;
    lightning = 0;
    for (auto& l : lightnings)
        l.reset();
    for (const auto& t : starTargets) {
        CM3Cell* c = b->CellAt(t.first, t.second);
        if (!c)
            continue;
        // Lifted for the whole list, struck or not, so no cell stays blocked by this star.
        c->pending[M3_PENDING_EFFECT] = 0;
        // A piece the chain never reached (the level ended) may fall again.
        if (CM3StandartItem* p = AsStandart(c->item.get()); p && !p->marked)
            p->starTarget = false;
    }
}

void CM3BonusItem::UpdateStarLightning(double dt)
{
    CM3* b = g_m3Board;
    // A clock of exactly 0 means a strike is due. Adding dt afterwards starts the wait, and
    // passing the interval sets it back to 0 for the next frame. The finish is tested only when an
    // interval runs out, so the last bolt is seen for its full time. Once the level has ended no
    // more strikes come.
    if (lightningClock == 0 && starNext < starTargetCount && !b->ended) {
        const auto target = starTargets[size_t(starNext)];
        ++starNext;
        StrikeStarTarget(target.first, target.second);
        lightningClock += dt;
        return;
    }
    lightningClock += dt;
    if (lightningClock <= lightningInterval)
        return;
    lightningClock = 0;
    if (starNext >= starTargetCount || b->ended)
        FinishStar();
}

void CM3BonusItem::RenderLightnings()
{
    if (!lightning)
        return;
    for (const auto& l : lightnings)
        if (l)
            l->Render(1.0);
}

// ---- the records ----

CM3FlyingBonus::CM3FlyingBonus() = default;
CM3FlyingBonus::~CM3FlyingBonus() = default;

void CM3FlyingBonus::Init(CM3BonusItem* source, int x, int y, int sourceKind)
{
    CM3* b = g_m3Board;
    if (!b || !source)
        return;
    // The record copies what it needs and keeps no pointer to the source, so the bonus may be
    // removed while its flight is in the air.
    auto f = std::make_unique<CM3FlyingBonus>();
    f->targetX = x;
    f->targetY = y;
    f->sourceKind = sourceKind;
    f->kind = sourceKind == M3_BONUS_ROCKET ? M3_FLIGHT_ROCKET : M3_FLIGHT_DYNAMITE;
    double x0, y0, x1, y1;
    M3_CellCentre(source->cellX, source->cellY, &x0, &y0);
    M3_CellCentre(x, y, &x1, &y1);
    f->mover = std::make_unique<CCurveMover>();
    f->mover->StartArc(x0, y0, x1, y1);
    f->trail = M3_FireParticles(M3_Desc(M3P_BONUS_TRAILS), x0, y0);
    b->flyingBonuses.push_back(std::move(f));
}

void CM3FlyingBonus::Update(double dt)
{
    CM3* b = g_m3Board;
    if (spark) {
        spark->Update(dt);
        // Bomb sparks carry their blast pattern in the kind, as an offset from M3_FLIGHT_BOMB: one
        // above it gives pattern 1. The seen flag is needed because arrived stays set while the
        // emitter burns out, and the bomb must explode once.
        if (kind > M3_FLIGHT_BOMB && kind < M3_FLIGHT_TILE && spark->arrived && !sparkArrivedSeen) {
            sparkArrivedSeen = true;
            if (b)
                b->ExplodePattern(targetX, targetY, kind - M3_FLIGHT_BOMB);
        }
        // Done once it has arrived and its emitter is spent: an emitter that
        // ends early (or has no description) does not end the flight.
        if (spark->arrived && spark->IsFinished())
            done = true;
        return;
    }
    if (!mover || !b) {
        done = true;
        return;
    }
    if (!mover->finished) {
        mover->UpdateEaseIn(dt);
        if (trail) {
            trail->MoveTo(float(mover->x), float(mover->y), false);
            trail->Update(float(dt));
        }
        elapsed += dt;
        return;
    }
    if (trail)
        trail->Update(float(dt));

    // Counts down after a dynamite has landed; Render uses the remaining time as alpha, so the
    // picture fades over that second.
    if (landingWait > 0) {
        landingWait -= dt;
        if (landingWait <= 0) {
            landingWait = 0;
            done = true;
        }
        return;
    }
    CM3Cell* target = b->CellAt(targetX, targetY);
    // Something is still on its way into the cell, so the flight hovers at its end and acts on
    // what arrives.
    if (target && target->incoming)
        return;
    elapsed += dt;

    if (kind == M3_FLIGHT_DYNAMITE) {
        if (!b->IsCellMovable(targetX, targetY)) {
            // A beetle never steps while a bonus flies, so a cell it holds
            // would be waited for without end: after 3 s the dynamite lands
            // without making one.
            waited += dt;
            if (waited < 3.0 || !target)
                return;
        } else if (target) {
            // The piece is marked to go and the cell told to make a dynamite in its place. A
            // movable cell without such a piece gets nothing, but the flight still lands.
            if (CM3StandartItem* p = AsStandart(target->item.get())) {
                p->marked = 1;
                p->removalReason = 'B';
                target->pendingBonusKind = M3_BONUS_DYNAMITE;
            }
        }
        landingWait = 1.0;
        return;
    }

    if (kind == M3_FLIGHT_ROCKET) {
        // True only on the first frame after arrival, since impact grows below; this keeps the hit
        // from repeating during the fade, which lasts a third of a second.
        if (impact == 0) {
            if (target)
                target->AreaEffect(-1, -1, 0.001, false);
            // The second cell matters only for a beetle on the move; without a cell at those
            // coordinates it is skipped.
            if (CM3Cell* follow = b->CellAt(followX, followY))
                follow->AreaEffect(-1, -1, 0.001, false);
            if (trail)
                trail->Stop(false);
            if (target && target->tile) {
                double cx, cy;
                M3_CellCentre(targetX, targetY, &cx, &cy);
                target->tileSystem = M3_FireParticles(M3_Desc(M3P_GOLDEN_TILE_GONE), cx, cy);
                target->tile = 0;
                target->LaunchTileSpark();
            }
        }
        impact += 3 * dt;
        if (impact > 1.0) {
            impact = 1.0;
            done = true;
        }
        return;
    }
    done = true;
}

void CM3FlyingBonus::Render(bool sparkPass)
{
    // The caller draws the list in two passes: tile sparks appear only in the spark pass and all
    // other flights only in the other.
    if ((kind == M3_FLIGHT_TILE) != sparkPass)
        return;
    if (spark) {
        spark->Render(1.0);
        return;
    }
    const CM3* b = g_m3Board;
    if (!mover || !b)
        return;
    if (trail)
        trail->Render(1.0);
    // The offset is taken off again to get a plain bonus kind for the picture.
    int pictureKind = kind > M3_FLIGHT_BOMB ? kind - M3_FLIGHT_BOMB : kind;
    const CTexture* pic = M3_BonusPicture(pictureKind);
    if (!pic)
        return;
    double w = 0, h = 0;
    pic->GetSize(&w, &h);
    // Only one factor is at work at a time: impact fades a rocket, landingWait a dynamite.
    double alpha = (1 - impact) * (landingWait > 0 ? landingWait : 1.0);
    double angle;
    if (kind == M3_FLIGHT_ROCKET) {
        angle = kPi / 2 - mover->GetHeading();
    } else {
        // One full turn over the whole path, so half way along the picture is upside down. A path
        // of no length counts as finished, which avoids dividing by zero.
        double progress = mover->length > 0 ? mover->distance / mover->length : 1.0;
        angle = 2 * kPi * progress;
    }
    // At scale 0.5 half the drawn width is a quarter of the full one, so this puts the picture's
    // centre on the mover.
    CTexture::Render(pic, mover->x - w * 0.25, mover->y - h * 0.25, alpha, 0.5, angle, false);
}
