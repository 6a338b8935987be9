/*
 * The trunk. Made by the factory with its parameter (an empty one leaves
 * it inactive); reading the contents, opening, delivering and drawing are
 * this family's to write.
 */
#include "match3/items/trunk.h"

#include "effects/beam_particle_system.h"
#include "effects/flying_spark.h"

CM3TrunkItem::CM3TrunkItem()
{
    type = M3_ITEM_TRUNK;
}

CM3TrunkItem::~CM3TrunkItem() = default;

void CM3TrunkItem::ParseParam(const std::string& text)
{
    param = text;
    active = !text.empty();
}

void CM3TrunkItem::Open() {}

std::unique_ptr<CM3Item> CM3TrunkItem::TakePending()
{
    return std::move(pendingItem);
}

void CM3TrunkItem::Update(double)
{
    if (removed)
        removalFinished = 1;
}

void CM3TrunkItem::Render(int) {}

void CM3::ApplyHitsTrunk(const CM3HitMask&) {}

bool CM3::IsAnyTrunkOpening() const
{
    return false;
}
