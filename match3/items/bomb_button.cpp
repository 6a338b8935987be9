/*
 * Bomb buttons and bombs. Made by the factory with their colour; pressing,
 * arming and the bomb's explosion are this family's to write.
 */
#include "match3/items/bomb_button.h"

#include "effects/particle_system.h"

CM3BombButtonItem::CM3BombButtonItem()
{
    type = M3_ITEM_BOMB_BUTTON;
}

CM3BombButtonItem::~CM3BombButtonItem() = default;

void CM3BombButtonItem::SetKind(int c)
{
    colour = c;
}

void CM3BombButtonItem::Press()
{
    pressedFlag = 1;
    fadeValue = 1.0;
}

void CM3BombButtonItem::Update(double dt)
{
    (void)dt;
    if (removed)
        removalFinished = 1;
}

void CM3BombButtonItem::Render(int) {}

void CM3BombButtonItem::Remove()
{
    CM3Item::Remove();
}

CM3BombBombButtonItem::CM3BombBombButtonItem(int c)
    : colour(c)
{
    type = M3_ITEM_BOMB;
}

CM3BombBombButtonItem::~CM3BombBombButtonItem() = default;

void CM3BombBombButtonItem::Update(double dt)
{
    (void)dt;
    if (removed)
        removalFinished = 1;
}

void CM3BombBombButtonItem::Render(int) {}

void CM3BombBombButtonItem::Remove()
{
    CM3Item::Remove();
}

void CM3BombBombButtonItem::Launch(int, int) {}

void CM3Cell::PressBombButton()
{
    if (bombButton)
        bombButtonPressed = 1;
}

void CM3::ApplyHitsBombButton(const CM3HitMask&) {}

void CM3::ExplodePattern(int, int, int) {}
