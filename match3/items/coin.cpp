/*
 * The coin. Made by the factory with its form (value); the swap test of
 * the halves is here. Taking, unlocking, joining and drawing are this
 * family's to write.
 */
#include "match3/items/coin.h"

#include "effects/particle_system.h"
#include "match3/hints/hint_scheduler.h"

CM3CoinItem::CM3CoinItem()
{
    type = M3_ITEM_COIN;
}

CM3CoinItem::~CM3CoinItem()
{
    // A half is no coin of the level's twenty; a joined pair makes a new one.
    if (g_m3Board && !IsHalf())
        g_m3Board->OnCoinDestroyed();
}

void CM3CoinItem::SetValue(int v)
{
    value = v;
}

void CM3CoinItem::Update(double dt)
{
    if (removed) {
        removalFinished = 1;
        return;
    }
    CM3Item::Update(dt);
}

void CM3CoinItem::Render(int) {}

void CM3CoinItem::Remove()
{
    CM3Item::Remove();
}

bool CM3::JoinsCoinHalves(CM3Item* const* grid, int x1, int y1, int x2, int y2)
{
    if (!M3_OnBoard(x1, y1) || !M3_OnBoard(x2, y2))
        return false;
    // The half among the two (the second when both are halves).
    int hx = -1, hy = -1;
    for (int k = 0; k < 2; ++k) {
        int x = k ? x2 : x1, y = k ? y2 : y1;
        const CM3CoinItem* c = AsCoin(grid[M3_Index(x, y)]);
        if (c && c->IsHalf() && !c->joining) {
            hx = x;
            hy = y;
        }
    }
    if (hx < 0)
        return false;
    CM3Item* half = grid[M3_Index(hx, hy)];
    int want = static_cast<const CM3CoinItem*>(half)->value == 7 ? 8 : 7;
    const CM3Cell* cell = CellAt(hx, hy);
    const CM3Cell* left = CellAt(hx - 1, hy);
    CM3Item* other = nullptr;
    if (left && !left->HasRightWall() && CoinValue(grid[M3_Index(hx - 1, hy)]) == want)
        other = grid[M3_Index(hx - 1, hy)];
    else if (cell && !cell->HasRightWall() && M3_OnBoard(hx + 1, hy) && CoinValue(grid[M3_Index(hx + 1, hy)]) == want)
        other = grid[M3_Index(hx + 1, hy)];
    if (!other)
        return false;
    if (hints)
        hints->MarkHalfHintDone(half, other);
    return true;
}

bool CM3::StartCoinHalvesJoin(int, int, int, int)
{
    return false;
}

void CM3::ResetCoinDirections()
{
    for (auto& c : cells)
        if (CM3CoinItem* coin = c ? AsCoin(c->item.get()) : nullptr)
            if (coin->IsHalf())
                coin->joinDirection = 0;
}

void CM3::StaggerValue9Coins() {}

void CM3::ApplyHitsCoin(const CM3HitMask&, bool) {}
