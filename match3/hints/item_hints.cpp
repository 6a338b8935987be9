/*
 * The swap hints that items ask for: an animated mouse over a key next to
 * its lock, a drop above a coin shape or a bottle, a left coin half one
 * cell away from its right half. Each kind is offered at most three times
 * per player profile; a record lives until its item is done with (the key
 * reached a lock, the drop fell, the halves joined) and the next update
 * drops it.
 */
#include "dialogs/hint.h"
#include "match3/board_local.h"
#include "match3/hints/hint_scheduler.h"
#include "match3/items/coin.h"
#include "services/persistence/profiles.h"
#include "services/resources/texture.h"

namespace {

constexpr int kMaxItemHints = 3;

bool HintsOff()
{
    return !g_profiles || g_profiles->AreHintsOff();
}

// A hint pop-up or one of the board's dialogs is open.
bool SomethingOpen(const CM3& b)
{
    return b.hint || b.menuDialog || b.completeDialog || b.failedDialog || b.skipOffer || b.options || b.help;
}

bool IsFreeCoin(const CM3Cell* c, int value)
{
    const CM3CoinItem* coin = c ? AsCoin(c->item.get()) : nullptr;
    return coin && coin->value == value && !coin->joining;
}

} // namespace

bool CM3HintScheduler::HasRecordFor(const CM3Item* item) const
{
    for (const ItemHintRecord& r : itemHints)
        if (r.item == item)
            return true;
    return false;
}

void CM3HintScheduler::OfferHalfCoinHint()
{
    CM3* b = g_m3Board;
    if (!b || HintsOff() || SomethingOpen(*b) || !g_profiles || g_profiles->GetHalfHintCount() >= kMaxItemHints)
        return;
    for (int y = 0; y < M3_ROWS; ++y) {
        for (int x = 0; x + 2 < M3_COLUMNS; ++x) {
            CM3Cell* c = b->CellAt(x, y);
            if (!IsFreeCoin(c, 7) || HasRecordFor(c->item.get()) || !IsFreeCoin(b->CellAt(x + 2, y), 8))
                continue;
            if (b->IsSwapAllowed(x, y, x + 1, y)) {
                ItemHintRecord r;
                r.item = c->item.get();
                r.x = int(c->item->x);
                r.y = int(c->item->y);
                r.coin = true;
                itemHints.push_back(std::move(r));
            }
            break;
        }
    }
}

void CM3HintScheduler::OfferKapljaHint(CM3Item* item)
{
    CM3* b = g_m3Board;
    if (!b || !item || HintsOff() || HasRecordFor(item))
        return;
    int x = item->cellX, y = item->cellY;
    if (y < 0 || y + 2 > M3_ROWS - 1)
        return;
    const CM3Cell* below = b->CellAt(x, y + 2);
    if (!below || !(CoinValue(below->item.get()) == 4 || CM3Cell::GetItemType(below) == M3_ITEM_BOTTLE))
        return;
    if (!g_profiles || g_profiles->GetKapljaHintCount() >= kMaxItemHints || SomethingOpen(*b))
        return;
    if (!b->IsSwapAllowed(x, y, x, y + 1))
        return;
    g_profiles->IncKapljaHintCount();
    ItemHintRecord r;
    r.item = item;
    double px = 0, py = 0;
    b->GetCellPosition(x, y, &px, &py);
    r.x = int(px);
    r.y = int(py);
    r.down = true;
    itemHints.push_back(std::move(r));
}

void CM3HintScheduler::OfferKeyHint(CM3Item* item)
{
    CM3* b = g_m3Board;
    if (!b || !item || HintsOff() || HasRecordFor(item))
        return;
    int x = item->cellX, y = item->cellY;
    if (!M3_OnBoard(x, y))
        return;
    for (int c = 0; c < M3_COLUMNS; ++c) {
        if (c != x - 2 && c != x + 2)
            continue;
        if (!IsFreeCoin(b->CellAt(c, y), 3))
            continue;
        if (SomethingOpen(*b) || !g_profiles || g_profiles->GetKeyHintCount() >= kMaxItemHints)
            return;
        if (!b->IsSwapAllowed(x, y, (x + c) / 2, y))
            continue;
        ItemHintRecord r;
        r.item = item;
        r.x = int(item->x);
        r.y = int(item->y);
        r.right = c > x;
        r.left = !r.right;
        itemHints.push_back(std::move(r));
        return;
    }
}

void CM3HintScheduler::MarkHalfHintDone(CM3Item* item1, CM3Item* item2)
{
    for (ItemHintRecord& r : itemHints) {
        if (r.done || (r.item != item1 && r.item != item2))
            continue;
        r.done = true;
        if (g_profiles)
            g_profiles->IncHalfHintCount();
    }
}

void CM3HintScheduler::MarkKeyHintDone(CM3Item* key)
{
    for (ItemHintRecord& r : itemHints) {
        if (r.done || r.item != key)
            continue;
        r.done = true;
        if (g_profiles)
            g_profiles->IncKeyHintCount();
    }
}

void CM3HintScheduler::MarkKapljaHintDone(CM3Item* item)
{
    for (ItemHintRecord& r : itemHints)
        if (r.item == item)
            r.done = true;
}

void CM3HintScheduler::MarkItemHintsDone(CM3Item* item1, CM3Item* item2)
{
    for (ItemHintRecord& r : itemHints)
        if (r.item == item1 || r.item == item2)
            r.done = true;
}

void CM3HintScheduler::MarkKeyHintShown(CM3Item* key)
{
    MarkItemHintsDone(key, nullptr);
}
