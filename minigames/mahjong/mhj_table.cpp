/*
 * The mahjong table and its deal.
 *
 * How a deal is made so that it can always be cleared: the table is first
 * played off without symbols. Each step takes a free tile A and a second
 * free tile B and writes them to the removal order; one tile at a time is
 * kept aside (the reserved tile, what the player's holder slot does), it
 * counts as gone while the others are tested, and it may serve as B later.
 * Whenever nothing is reserved, the next free tile is set aside first. The
 * symbols are then handed out pair by pair along that order, so replaying
 * it - moving each reserved tile into the slot when it was set aside and
 * taking the pairs off in order - clears the table with at most one tile
 * held. There is always a free tile while tiles remain (the leftmost tile of
 * the highest layer), so the play never gets stuck; an odd tile count ends
 * with the lone tile, which has no partner.
 */
#include "minigames/mahjong/mhj_table.h"

#include <algorithm>
#include <cstdint>

#include "engine/engine.h"
#include "services/resources/xml_helper.h"

namespace {

// Both in 0 .. 39.
bool OnGrid(int x, int y)
{
    return x >= 0 && x < MHJ_GRID && y >= 0 && y < MHJ_GRID;
}

bool IsTableTile(const CMhjTile* t)
{
    return t && t->state == MHJ_TILE_TABLE;
}

// Restarts of the play-off before it gives up. It cannot fail with the
// fallback scan of every tile (see the top of the file); the bound only
// keeps a fault from hanging the frame.
constexpr int kMaxPlayOffRuns = 1000;

} // namespace

const double CMhjTable::kLayerShade[MHJ_LAYERS] = {0.0, 0.2, 0.3, 0.4, 0.45, 0.55, 0.6, 0.65};

// ---------------------------------------------------------------------------
// Tiles

bool CMhjTile::HasNeighbourAt(int dx) const
{
    if (layer < 0 || layer >= MHJ_LAYERS || !table)
        return false;
    for (int dy = -1; dy <= 1; ++dy)
        if (IsTableTile(table->At(x + dx, y + dy, layer)))
            return true;
    return false;
}

bool CMhjTile::IsBlockedOnBothSides() const
{
    return HasNeighbourAt(-2) && HasNeighbourAt(2);
}

bool CMhjTile::HasLeftNeighbour() const
{
    return HasNeighbourAt(-2);
}

bool CMhjTile::IsCovered() const
{
    if (!table || layer < 0 || layer >= MHJ_LAYERS || layer >= table->maxLayer)
        return false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (IsTableTile(table->At(x + dx, y + dy, layer + 1)))
                return true;
    return false;
}

// ---------------------------------------------------------------------------
// Symbols

bool CMhjTable::KindsMatch(int a, int b)
{
    if (a >= 0 && a <= 3 && b >= 0 && b <= 3)
        return true;
    return a == b;
}

int CMhjTable::GetKindCount(int level)
{
    if (level <= 1)
        return 16;
    if (level <= 4)
        return 15 + level;
    return MHJ_KINDS;
}

// ---------------------------------------------------------------------------
// The layout file

bool CMhjTable::ReadLayout(const char* text, size_t size, int level, std::vector<CMhjBlock>* blocks, const char* name)
{
    TiXmlDocument doc;
    if (!text || !XmlParse(doc, text, size, name)) {
        g_engine->System_Log("mahjong layout %s does not parse", name ? name : "");
        return false;
    }
    bool taken[MHJ_LAYERS][MHJ_GRID][MHJ_GRID] = {};
    for (const TiXmlElement* top = doc.FirstChildElement(); top; top = top->NextSiblingElement()) {
        if (top->ValueStr() == "layout" && XmlIntOr(top, "level", 0) != level)
            continue;
        for (const TiXmlElement* e = top->FirstChildElement("block"); e; e = e->NextSiblingElement("block")) {
            // The readers log a missing or refused number themselves.
            CMhjBlock b;
            if (!XmlRequireInt(e, "x", &b.x, 0, MHJ_GRID - 1) || !XmlRequireInt(e, "y", &b.y, 0, MHJ_GRID - 1) ||
                !XmlRequireInt(e, "h", &b.h, 0, MHJ_LAYERS - 1))
                continue;
            if (blocks->size() >= size_t(MHJ_MAX_TILES)) {
                g_engine->System_Log("mahjong layout: block on line %d is beyond the %dth", e->Row(),
                    int(MHJ_MAX_TILES));
                continue;
            }
            if (taken[b.h][b.y][b.x]) {
                g_engine->System_Log("mahjong layout: block %d,%d,%d on line %d lies on a taken cell", b.x, b.y,
                    b.h, e->Row());
                continue;
            }
            b.t = XmlIntOr(e, "t", -1, -1, MHJ_KINDS - 1);
            taken[b.h][b.y][b.x] = true;
            blocks->push_back(b);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// The grid

CMhjTable::CMhjTable()
{
    m_grid.fill(nullptr);
    std::copy(kLayerShade, kLayerShade + MHJ_LAYERS, layerShade);
}

CMhjTable::~CMhjTable() = default;

size_t CMhjTable::Cell(int x, int y, int layer)
{
    return size_t(x) + (size_t(y) + size_t(layer) * MHJ_GRID) * MHJ_GRID;
}

CMhjTile* CMhjTable::At(int x, int y, int layer) const
{
    if (!OnGrid(x, y) || layer < 0 || layer >= MHJ_LAYERS)
        return nullptr;
    return m_grid[Cell(x, y, layer)];
}

void CMhjTable::LeaveGrid(CMhjTile* tile)
{
    if (tile && At(tile->x, tile->y, tile->layer) == tile)
        m_grid[Cell(tile->x, tile->y, tile->layer)] = nullptr;
}

void CMhjTable::EnterGrid(CMhjTile* tile)
{
    if (tile && OnGrid(tile->x, tile->y) && tile->layer >= 0 && tile->layer < MHJ_LAYERS)
        m_grid[Cell(tile->x, tile->y, tile->layer)] = tile;
}

void CMhjTable::Clear()
{
    tiles.clear();
    m_grid.fill(nullptr);
    m_plan.clear();
    maxLayer = 1;
    emptyLayers = 0;
    minX = 1000, maxX = 0, minY = 1000, maxY = 0;
    minSX = 1000.0, maxSX = 0.0, minSY = 1000.0, maxSY = 0.0;
    std::copy(kLayerShade, kLayerShade + MHJ_LAYERS, layerShade);
}

// ---------------------------------------------------------------------------
// The deal

int CMhjTable::PickFree(const CMhjTile* exclude, bool allowReserved, const CMhjTile* reserved) const
{
    const int n = int(tiles.size());
    for (int i = 0; i < n + 100; ++i) {
        int index = i < 100 ? g_engine->Random_Int(0, n - 1) : i - 100;
        if (index < 0 || index >= n)
            continue;
        const CMhjTile* t = tiles[size_t(index)].get();
        if (t == exclude || (t == reserved && !allowReserved))
            continue;
        if (t->state != MHJ_TILE_TABLE && t->state != MHJ_TILE_HELD)
            continue;
        if (t->IsBlockedOnBothSides() || t->IsCovered())
            continue;
        return index;
    }
    return -1;
}

bool CMhjTable::PlayOff(std::vector<CMhjTile*>* order)
{
    const size_t n = tiles.size();
    for (auto& t : tiles)
        t->state = MHJ_TILE_TABLE;
    order->clear();
    m_plan.clear();
    CMhjTile* reserved = nullptr;
    while (order->size() < n) {
        if (n - order->size() == 1) {
            // An odd count: the one tile left has no partner.
            CMhjTile* lone = reserved;
            for (size_t i = 0; !lone && i < n; ++i)
                if (tiles[i]->state == MHJ_TILE_TABLE)
                    lone = tiles[i].get();
            if (!lone)
                return false;
            lone->state = MHJ_TILE_REMOVED;
            order->push_back(lone);
            m_plan.push_back(CMhjDealStep{lone, nullptr, false});
            break;
        }
        int a = PickFree(nullptr, false, reserved);
        if (a < 0)
            return false;
        CMhjTile* first = tiles[size_t(a)].get();
        if (!reserved) {
            reserved = first;
            reserved->state = MHJ_TILE_HELD;
            m_plan.push_back(CMhjDealStep{reserved, nullptr, true});
            continue;
        }
        int b = PickFree(first, true, reserved);
        if (b < 0)
            return false;
        CMhjTile* second = tiles[size_t(b)].get();
        first->state = MHJ_TILE_REMOVED;
        second->state = MHJ_TILE_REMOVED;
        order->push_back(first);
        order->push_back(second);
        m_plan.push_back(CMhjDealStep{first, second, false});
        if (first == reserved || second == reserved)
            reserved = nullptr;
    }
    return true;
}

void CMhjTable::DealBlocks(int dealLevel, const std::vector<CMhjBlock>& blocks)
{
    Clear();
    level = dealLevel;
    for (const CMhjBlock& b : blocks) {
        if (tiles.size() >= size_t(MHJ_MAX_TILES) || !OnGrid(b.x, b.y) || b.h < 0 || b.h >= MHJ_LAYERS ||
            At(b.x, b.y, b.h)) {
            g_engine->System_Log("mahjong block %d,%d,%d skipped", b.x, b.y, b.h);
            continue;
        }
        auto tile = std::make_unique<CMhjTile>();
        tile->table = this;
        tile->x = b.x;
        tile->y = b.y;
        tile->layer = b.h;
        tile->fixedKind = b.t >= 0 && b.t < MHJ_KINDS ? b.t : -1;
        EnterGrid(tile.get());
        maxLayer = std::max(maxLayer, b.h);
        minX = std::min(minX, b.x);
        maxX = std::max(maxX, b.x);
        minY = std::min(minY, b.y);
        maxY = std::max(maxY, b.y);
        double sx = b.x * 78 / 2 + b.h * 10, sy = b.y * 78 / 2 - b.h * 10;
        minSX = std::min(minSX, sx);
        maxSX = std::max(maxSX, sx + 80);
        minSY = std::min(minSY, sy);
        maxSY = std::max(maxSY, sy + 80);
        tiles.push_back(std::move(tile));
    }
    const size_t n = tiles.size();

    // Pair keys: passes over the kinds, one pair of each, a random high part
    // above the kind. Sorting puts the two keys of a pair side by side in a
    // random order of pairs. The lone key of an odd count stays out of the
    // sort at the end, so it cannot split a pair.
    const int kinds = GetKindCount(level);
    std::vector<uint32_t> keys;
    keys.reserve(n);
    while (keys.size() < n) {
        for (int k = 0; k < kinds && keys.size() < n; ++k) {
            uint32_t key = (uint32_t(g_engine->Random_Int(0, 65535)) << 8) | uint32_t(k);
            keys.push_back(key);
            if (keys.size() < n)
                keys.push_back(key);
        }
    }
    std::sort(keys.begin(), keys.begin() + ptrdiff_t(n - n % 2));

    std::vector<CMhjTile*> order;
    int runs = 0;
    while (!PlayOff(&order)) {
        if (++runs >= kMaxPlayOffRuns) {
            // Cannot happen (see the top of the file); the tiles left out keep kind 0.
            g_engine->System_Log("mahjong deal found no removal order");
            break;
        }
    }
    for (auto& t : tiles)
        t->state = MHJ_TILE_TABLE;
    for (size_t i = 0; i < order.size() && i < keys.size(); ++i)
        order[i]->kind = int(keys[i] & 0xFF);

    offX = int(683 - (minSX + maxSX) / 2 - 20);
    offY = int(320 - (minSY + maxSY) / 2);
    for (auto& t : tiles) {
        t->screenX = t->x * 78 / 2 + t->layer * 10 + offX;
        t->screenY = t->y * 78 / 2 - t->layer * 10 + offY;
        t->dropStart = g_engine->Random_Float(0, 0.3f) + t->layer * 0.5;
        t->dropEnd = g_engine->Random_Float(0, 0.3f) + t->layer * 0.5 + 0.6;
        if (t->fixedKind >= 0)
            t->kind = t->fixedKind;
    }
}

// ---------------------------------------------------------------------------
// Queries

int CMhjTable::FindFreePairs(CMhjTile** pairA, CMhjTile** pairB, CMhjTile** hintTile) const
{
    CMhjTile* a = nullptr;
    CMhjTile* b = nullptr;
    CMhjTile* hint = nullptr;
    int count = 0;
    auto usable = [](const CMhjTile* t) {
        return (t->state == MHJ_TILE_TABLE || t->state == MHJ_TILE_HELD) && !t->IsBlocked();
    };
    const size_t n = tiles.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        CMhjTile* ti = tiles[i].get();
        if (!usable(ti))
            continue;
        hint = ti;
        for (size_t j = i + 1; j < n; ++j) {
            CMhjTile* tj = tiles[j].get();
            if (usable(tj) && KindsMatch(ti->kind, tj->kind)) {
                ++count;
                a = ti;
                b = tj;
            }
        }
    }
    if (pairA)
        *pairA = a;
    if (pairB)
        *pairB = b;
    if (hintTile)
        *hintTile = hint;
    return count;
}

int CMhjTable::CountEmptyLayers() const
{
    int empty = 0;
    for (int layer = 0; layer <= maxLayer && layer < MHJ_LAYERS; ++layer) {
        bool any = false;
        for (int y = minY; y <= maxY && !any; ++y)
            for (int x = minX; x <= maxX && !any; ++x) {
                const CMhjTile* t = At(x, y, layer);
                any = t && (t->state == MHJ_TILE_NEW || t->state == MHJ_TILE_TABLE || t->state == MHJ_TILE_HELD);
            }
        if (!any)
            ++empty;
    }
    return empty;
}

void CMhjTable::RelaxShading(double dt)
{
    if (emptyLayers <= 0)
        return;
    for (int i = 0; i < MHJ_LAYERS; ++i) {
        int from = i - emptyLayers;
        double target = from > 0 ? kLayerShade[from] : 0.0;
        if (layerShade[i] > target)
            layerShade[i] = std::max(target, layerShade[i] - dt / 20);
    }
}

int CMhjTable::CountRemaining() const
{
    int n = 0;
    for (const auto& t : tiles)
        if (t->state != MHJ_TILE_REMOVED)
            ++n;
    return n;
}
