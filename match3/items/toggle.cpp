/*
 * The toggle button. Its parameter names two sets of cells, "Blocked" ones
 * (closed at the start) and "Unblocked" ones (open at the start); every hit
 * next to the button flips both sets. An "Invisible" button only closes its
 * blocked cells at the start and is then taken off the board, so those
 * stay closed unless a visible button flips them too.
 *
 * The parameter, e.g. "Blocked: x=2-4 y=1; x=6 y=0-2> Unblocked: x=8 y=3>":
 * each list starts two characters after its word and runs to the next ">"
 * (or the end); it is a sequence of areas (see area_param.h), read until an
 * area is missing a part or leaves the board.
 */
#include "match3/items/toggle.h"

#include <algorithm>
#include <cmath>

#include "match3/items/area_param.h"
#include "match3/items/item_util.h"

namespace {

constexpr size_t kParamMax = 199;

// The cells of the list that starts `skip` characters after word.
void ReadList(const std::string& text, const char* word, size_t skip, std::vector<std::pair<int, int>>& out)
{
    size_t at = text.find(word);
    if (at == std::string::npos)
        return;
    size_t pos = std::min(text.size(), at + skip);
    size_t end = text.find('>', pos);
    if (end == std::string::npos)
        end = text.size();
    CM3Area area;
    while (M3_ReadArea(text, end, pos, area) && area.OnBoard())
        for (long long x = area.x0; x <= area.x1; ++x)
            for (long long y = area.y0; y <= area.y1; ++y)
                out.emplace_back(int(x), int(y));
}

bool ShowsHits(const CM3Cell* c)
{
    return c && !c->IsShielded();
}

} // namespace

CM3ToggleButtonItem::CM3ToggleButtonItem()
{
    type = M3_ITEM_TOGGLE;
}

void CM3ToggleButtonItem::ParseToggleParam(int k, const std::string& text)
{
    kind = k;
    param = text.substr(0, kParamMax);
    blocked.clear();
    unblocked.clear();
    ReadList(param, "Blocked", 9, blocked);
    ReadList(param, "Unblocked", 11, unblocked);
    invisible = param.find("Invisible") != std::string::npos;
}

void CM3ToggleButtonItem::MarkLinkedCells()
{
    CM3* b = g_m3Board;
    if (!b)
        return;
    for (const auto& p : blocked)
        if (CM3Cell* c = b->CellAt(p.first, p.second))
            c->toggleBlocked = 1;
    for (const auto* list : { &blocked, &unblocked }) {
        for (const auto& p : *list) {
            CM3Cell* c = b->CellAt(p.first, p.second);
            if (!c)
                continue;
            c->toggleButtonKind = kind;
            // A counted list of slots: a button at (0, 0) is recorded like
            // any other, and buttons past the tenth are not recorded.
            bool known = false;
            for (int i = 0; i < c->toggleButtonCount; ++i)
                known = known || (c->toggleButtons[i][0] == cellX && c->toggleButtons[i][1] == cellY);
            if (!known && c->toggleButtonCount < 10) {
                c->toggleButtons[c->toggleButtonCount][0] = cellX;
                c->toggleButtons[c->toggleButtonCount][1] = cellY;
                ++c->toggleButtonCount;
            }
        }
    }
}

void CM3ToggleButtonItem::Toggle()
{
    CM3* b = g_m3Board;
    if (!b)
        return;
    for (const auto* list : { &blocked, &unblocked }) {
        for (const auto& p : *list) {
            CM3Cell* c = b->CellAt(p.first, p.second);
            if (!c)
                continue;
            c->toggleBlocked = !c->toggleBlocked;
            c->toggleButtonKind = kind;
            c->toggleAnim = 1;
            c->toggleAnimTime = 0;
            c->toggleGlowState = 1;
        }
    }
    if (!b->IsSamplePlaying(M3S_QR_ACTIVATED))
        b->PlaySample(M3S_QR_ACTIVATED);
}

void CM3ToggleButtonItem::Update(double dt)
{
    CM3* b = g_m3Board;
    if (removed || !b) {
        removalFinished = 1;
        return;
    }
    if (invisible)
        return;
    if (appear) {
        appearTime += dt;
        if (appearTime > 1.0)
            appear = 0;
    }
    if (pressedFlag) {
        pressedFlag = false;
        Toggle();
    }
    // The pointer resting on the button shows its cells with a pulse.
    showingLinks = hoverOn;
    if (showingLinks) {
        wasShowing = true;
        linkPhase += 6 * dt;
        double glow = (std::sin(linkPhase) + 1) / 2;
        for (const auto* list : { &blocked, &unblocked })
            for (const auto& p : *list)
                if (CM3Cell* c = b->CellAt(p.first, p.second))
                    c->linkGlow = glow;
    } else if (wasShowing) {
        wasShowing = false;
        linkPhase = 0;
        for (const auto* list : { &blocked, &unblocked })
            for (const auto& p : *list)
                if (CM3Cell* c = b->CellAt(p.first, p.second))
                    c->linkGlow = 0;
    }
}

void CM3ToggleButtonItem::Render(int layer)
{
    const CM3* b = g_m3Board;
    if (!b || invisible || kind < 1 || kind > M3_TOGGLE_KINDS)
        return;
    double a = M3_ItemAlpha(appear, appearTime, 0.5, 0.5);
    if (layer == 24 || layer == 27) {
        if (!removed)
            M3_DrawCentred(b->toggleButtonPictures[kind], x, y, 0.5, a);
        return;
    }
    if (layer != 4 || removed)
        return;
    // The cells whose hits press the button.
    const CM3Cell* own = b->CellAt(cellX, cellY);
    for (const auto& d : M3_HIT_NEIGHBOURS) {
        const CM3Cell* n = b->CellAt(cellX + d[0], cellY + d[1]);
        if (!own || !n || M3_WallBetween(own, d[0], d[1]) || n->IsShielded() ||
            CM3Cell::GetItemType(n) == M3_ITEM_STUMP)
            continue;
        M3_DrawCentred(b->toggleActivationPictures[kind], n->sx, n->sy, 0.5, a);
    }
}

void CM3::ApplyHitsToggleButton(const CM3HitMask& mask, bool force)
{
    for (int x = 0; x < M3_COLUMNS; ++x) {
        for (int y = 0; y < M3_ROWS; ++y) {
            CM3Cell* c = CellAt(x, y);
            if (CM3Cell::GetItemType(c) != M3_ITEM_TOGGLE || (!force && c->IsShielded()))
                continue;
            auto* button = static_cast<CM3ToggleButtonItem*>(c->item.get());
            if (button->marked || button->invisible)
                continue;
            for (const auto& d : M3_HIT_NEIGHBOURS) {
                int nx = x + d[0], ny = y + d[1];
                const CM3Cell* n = CellAt(nx, ny);
                if (!n || !mask.At(nx, ny) || !ShowsHits(n) || M3_WallBetween(c, d[0], d[1]))
                    continue;
                int t = CM3Cell::GetItemType(n);
                if (t == M3_ITEM_STONE || t == M3_ITEM_COIN || t == M3_ITEM_LEAF || t == M3_ITEM_BOX)
                    continue;
                button->pressedFlag = true;
                break;
            }
        }
    }
}
