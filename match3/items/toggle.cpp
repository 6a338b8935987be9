/*
 * The toggle button. Made by the factory with its kind and parameter;
 * reading the parameter, linking and flipping its cells and drawing are
 * this family's to write.
 */
#include "match3/items/toggle.h"

CM3ToggleButtonItem::CM3ToggleButtonItem()
{
    type = M3_ITEM_TOGGLE;
}

void CM3ToggleButtonItem::ParseToggleParam(int k, const std::string& text)
{
    kind = k;
    param = text;
}

void CM3ToggleButtonItem::MarkLinkedCells() {}

void CM3ToggleButtonItem::Toggle() {}

void CM3ToggleButtonItem::Update(double)
{
    if (removed)
        removalFinished = 1;
}

void CM3ToggleButtonItem::Render(int) {}

void CM3::ApplyHitsToggleButton(const CM3HitMask&, bool) {}
