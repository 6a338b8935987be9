/*
 * The bonus item. Made by the factory and by long lines with its kind;
 * so far it can be swapped, deferred and fired as a dice (which asks the
 * board for a shuffle). The other kinds' effects are this family's to write.
 */
#include "match3/items/bonus.h"

#include "effects/beam_particle_system.h"
#include "effects/lightning.h"
#include "effects/particle_system.h"
#include "services/persistence/profiles.h"

CM3BonusItem::CM3BonusItem()
{
    type = M3_ITEM_BONUS;
}

CM3BonusItem::~CM3BonusItem() = default;

void CM3BonusItem::SetKind(int k, int c)
{
    colour = c;
    kind = k >= 1 && k <= 8 ? k : 0;
    if (kind == M3_BONUS_STAR)
        starAlpha = 1.0;
}

bool CM3BonusItem::Activate(bool deferOnly, bool delayed)
{
    (void)delayed;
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
    activated = 1;
    if (kind == M3_BONUS_DICE) {
        b->PlaySample(M3S_BONUS_SHUFFLE);
        b->forcedShuffle = 1;
    }
    return true;
}

void CM3BonusItem::Explode(int, bool, bool) {}
bool CM3BonusItem::LaunchFlights(int) { return false; }
void CM3BonusItem::StartStarLightning() {}
void CM3BonusItem::RenderLightnings() {}

void CM3BonusItem::Update(double dt)
{
    if (removed) {
        removalFinished = 1;
        return;
    }
    CM3Item::Update(dt);
}

void CM3BonusItem::Render(int) {}

void CM3BonusItem::Remove()
{
    CM3Item::Remove();
}

void CM3::ClickBonus(int, int) {}

void CM3::ApplyHitsBonus(const CM3HitMask&, bool) {}

void CM3::ExpirePendingCells(double dt)
{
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
        if (c->item)
            c->incoming.reset();
    }
}
