/*
 * The trunk: a two-by-two chest whose top-left cell holds the active
 * trunk (the one with a parameter); the other cells of its block hold
 * inactive trunks that only occupy them. A trunk waits while gold coins
 * are on the board, while another trunk is opening and while a trunk it
 * names with "Need=" still stands; then it is ready, and a hit next to its
 * block opens it: every content record flies out on a spark and becomes an
 * item on its target cell. Once everything is delivered the trunk's block
 * is cleared. Trunks open one at a time.
 *
 * The parameter: spaces are dropped, then each of the keywords "Coin=",
 * "Key=", "Drop=", "Fire=", "Need=", "Bonus=", "Item=", "Stone=",
 * "Button=", "Bomb=", "Box=", "Zhuk=" is followed by one digit and an area
 * (see area_param.h), e.g. "Coin=1 x=2-4 y=0  Need=1 x=7 y=3".
 */
#include "match3/items/trunk.h"

#include <algorithm>
#include <cmath>

#include "effects/beam_particle_system.h"
#include "effects/flying_spark.h"
#include "effects/particle_system.h"
#include "engine/engine.h"
#include "match3/items/area_param.h"
#include "match3/items/bomb_button.h"
#include "match3/items/bonus.h"
#include "match3/items/box.h"
#include "match3/items/coin.h"
#include "match3/items/fire.h"
#include "match3/items/item_util.h"
#include "match3/items/kaplja.h"
#include "match3/items/key.h"
#include "match3/items/standart.h"
#include "match3/items/stone.h"
#include "services/resources/matrix3.h"
#include "services/resources/texture.h"

namespace {

// The cut is made before spaces are dropped, so spaces count towards this length.
constexpr size_t kParamMax = 9999;
constexpr uint32_t kSparkColour = 0x98E742;

// The order must match kKeywords: ParseParam uses the index of the text it found as one of these
// values.
enum {
    KW_COIN,
    KW_KEY,
    KW_DROP,
    KW_FIRE,
    KW_NEED,
    KW_BONUS,
    KW_ITEM,
    KW_STONE,
    KW_BUTTON,
    KW_BOMB,
    KW_BOX,
    KW_ZHUK,
    KW_COUNT
};
const char* const kKeywords[KW_COUNT] = { "Coin=",  "Key=", "Drop=", "Fire=", "Need=", "Bonus=",
                                          "Item=",  "Stone=", "Button=", "Bomb=", "Box=",  "Zhuk=" };

// Key, drop, fire and bonus are plain switches that ignore the digit; the others store it. Since 0
// means "not set", a digit of 0 leaves the record empty, except for a box, where it becomes 5.
// KW_NEED never gets here, because ParseParam handles it first.
void SetField(CM3TrunkContent& c, int keyword, int digit)
{
    switch (keyword) {
    case KW_COIN: c.coin = digit; break;
    case KW_KEY: c.key = 1; break;
    case KW_DROP: c.drop = 1; break;
    case KW_FIRE: c.fire = 1; break;
    case KW_BONUS: c.bonus = 1; break;
    case KW_ITEM: c.piece = digit; break;
    case KW_STONE: c.stone = digit; break;
    case KW_BUTTON: c.button = digit; break;
    case KW_BOMB: c.bomb = digit; break;
    case KW_BOX: c.box = digit == 0 ? 5 : digit; break;
    case KW_ZHUK: c.zhuk = digit; break;
    default: break;
    }
}

// The item a record makes: the first of its fields that is set.
std::unique_ptr<CM3Item> MakeContent(CM3& b, const CM3TrunkContent& c, CM3Cell& target)
{
    // The coin joins coinsToCollect only now, when it is made; coinsPlaced was already raised
    // while the parameter was read.
    if (c.coin != 0) {
        auto coin = std::make_unique<CM3CoinItem>();
        coin->cellX = c.targetX;
        coin->cellY = c.targetY;
        coin->SetValue(c.coin);
        ++b.coinsToCollect;
        return coin;
    }
    if (c.key != 0)
        return std::make_unique<CM3KeyItem>();
    if (c.drop != 0) {
        target.attr.Kaplja = 1;
        return std::make_unique<CM3KapljaItem>();
    }
    if (c.fire != 0)
        return std::make_unique<CM3FireSourceItem>(1);
    if (c.bonus != 0) {
        auto bonus = std::make_unique<CM3BonusItem>();
        bonus->SetKind(M3_BONUS_ROCKET, 0);
        return bonus;
    }
    // The field holds the colour plus 1, so "Item=3" makes colour 2. A colour the board does not
    // have falls back to colour 0.
    if (c.piece != 0) {
        int colour = c.piece - 1;
        return CreateStandartItem(colour >= 0 && colour < b.ItemKindCount ? colour : 0);
    }
    if (c.stone != 0)
        return std::make_unique<CM3StoneItem>(c.stone);
    if (c.button != 0) {
        auto button = std::make_unique<CM3BombButtonItem>();
        button->cellX = c.targetX;
        button->cellY = c.targetY;
        button->SetKind(c.button);
        return button;
    }
    if (c.bomb != 0)
        return std::make_unique<CM3BombBombButtonItem>(c.bomb);
    if (c.box != 0)
        return std::make_unique<CM3BoxItem>(c.box);
    // Reached by a record with no field set, such as one from "Stone=0"; Deliver then leaves the
    // target cell as it was.
    return nullptr;
}

CM3TrunkItem* AsTrunk(CM3Item* it)
{
    return CM3Item::GetType(it) == M3_ITEM_TRUNK ? static_cast<CM3TrunkItem*>(it) : nullptr;
}

// The four cells of a trunk's block: its own, below, right, right-below.
constexpr int kBlock[4][2] = { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 } };

} // namespace

CM3TrunkItem::CM3TrunkItem()
{
    type = M3_ITEM_TRUNK;
}

CM3TrunkItem::~CM3TrunkItem() = default;

// Jumps from keyword to keyword and turns each cell of an area into one record. "Coin=1 x=2-4 y=0"
// becomes "Coin=1x=2-4y=0" and gives three records with coin 1, aimed at (2,0), (3,0) and (4,0).
void CM3TrunkItem::ParseParam(const std::string& text)
{
    param.clear();
    contents.clear();
    prerequisites.clear();
    for (char ch : text.substr(0, kParamMax))
        if (ch != ' ')
            param += ch;
    // Tested after the spaces are gone, so a text of nothing but spaces leaves the trunk inactive
    // too.
    active = !param.empty();
    CM3* b = g_m3Board;
    size_t pos = 0;
    for (;;) {
        size_t at = std::string::npos;
        int keyword = -1;
        // Finds the keyword nearest to pos, whatever its place in the table. npos is the largest
        // size_t, so a keyword that is not found can never win the comparison.
        for (int k = 0; k < KW_COUNT; ++k) {
            size_t found = param.find(kKeywords[k], pos);
            if (found < at) {
                at = found;
                keyword = k;
            }
        }
        if (keyword < 0)
            break;
        pos = at + std::char_traits<char>::length(kKeywords[keyword]);
        int digit = 0;
        // The digit may be missing, in which case it stays 0 and the area is read from the same
        // position.
        if (pos < param.size() && param[pos] >= '0' && param[pos] <= '9')
            digit = param[pos++] - '0';
        CM3Area area;
        // An unreadable area ends the parsing but keeps the records read so far; an area that
        // leaves the board is merely skipped, and the search goes on with the next keyword.
        if (!M3_ReadArea(param, param.size(), pos, area))
            break;
        if (!area.OnBoard())
            continue;
        // Only the x0, y0 corner of the area is used, so one "Need=" names one cell; several
        // trunks take several keywords.
        if (keyword == KW_NEED) {
            prerequisites.emplace_back(int(area.x0), int(area.y0));
            continue;
        }
        for (long long y = area.y0; y <= area.y1; ++y) {
            for (long long x = area.x0; x <= area.x1; ++x) {
                CM3TrunkContent record;
                SetField(record, keyword, digit);
                record.targetX = int(x);
                record.targetY = int(y);
                contents.push_back(std::move(record));
                if (keyword == KW_COIN && digit != 8 && b)
                    ++b->coinsPlaced;
            }
        }
    }
}

// Called by ApplyHitsTrunk for a trunk in state 1; the state test makes a second call do nothing,
// so sparks in flight are not restarted.
void CM3TrunkItem::Open()
{
    CM3* b = g_m3Board;
    if (!b || state != 1)
        return;
    for (CM3TrunkContent& c : contents) {
        c.spark = std::make_unique<CFlyingSpark>();
        c.spark->emitter = std::make_unique<CParticleSystem>();
        c.spark->emitter->SetDesc(b->particleDescs[M3P_FROM_TRUNK]);
        double tx, ty;
        M3_CellCentre(c.targetX, c.targetY, &tx, &ty);
        c.spark->StartSlowArc(x + 54, y + 54, tx, ty, kSparkColour);
        // From here Update watches the spark and calls Deliver once it has arrived.
        c.delivery = 1;
    }
    state = 2;
    // Putting the others back to 0 keeps openings one at a time. If one move hits two ready
    // trunks, the second is already waiting when the scan in ApplyHitsTrunk reaches it.
    for (auto& cell : b->cells)
        if (CM3TrunkItem* other = cell ? AsTrunk(cell->item.get()) : nullptr)
            if (other != this)
                other->state = 0;
}

std::unique_ptr<CM3Item> CM3TrunkItem::TakePending()
{
    if (pendingItem && g_m3Board)
        g_m3Board->PlaySample(M3S_ITEM_FROM_TRUNK);
    // The move leaves pendingItem null, so a second call returns nothing and plays no sample.
    return std::move(pendingItem);
}

void CM3TrunkItem::Deliver(CM3TrunkContent& c)
{
    CM3* b = g_m3Board;
    // Set before the early returns below, so that a record which places nothing still counts;
    // otherwise Update would never see everything delivered and the trunk would stay.
    c.delivery = 2;
    CM3Cell* target = b->CellAt(c.targetX, c.targetY);
    // Content aimed at a missing cell has nowhere to go: it counts as
    // delivered, so the trunk still goes.
    if (!target)
        return;
    if (c.zhuk != 0) {
        // A beetle onto a cell that has one would overwrite it.
        if (!target->HasZhuk())
            b->AddZhuk(c.targetX, c.targetY, c.zhuk);
        return;
    }
    // A trunk standing on the target cell is not replaced: it keeps the new item in pendingItem
    // until TakePending. This also protects the opening trunk itself when a record aims at its own
    // cell while Update is still looping over its contents.
    CM3TrunkItem* holder = AsTrunk(target->item.get());
    std::unique_ptr<CM3Item> made = MakeContent(*b, c, *target);
    if (!made)
        return;
    // The old item goes only once a new one has been made. Remove may already have emptied the
    // cell, hence the second test; otherwise the item moves to the board's removing list, which
    // frees the cell.
    if (!holder && target->item) {
        target->item->Remove();
        if (target->item)
            b->removing.push_back(std::move(target->item));
    }
    if (target->incoming)
        target->DeleteItem(true);
    made->cellX = made->targetX = c.targetX;
    made->cellY = made->targetY = c.targetY;
    made->SnapToCell();
    made->burst = 1;
    made->countdown = 1.0;
    if (holder) {
        // A trunk holds a single pending item; a later delivery to the same cell replaces an
        // earlier one.
        holder->pendingItem = std::move(made);
    } else {
        target->item = std::move(made);
        b->PlaySample(M3S_ITEM_FROM_TRUNK);
    }
}

void CM3TrunkItem::UpdateLook(double dt)
{
    CM3* b = g_m3Board;
    if (state == 1) {
        shiverTimer += dt;
        // New random offsets come at most every 0.05 s, so the shiver does not speed up with the
        // frame rate.
        if (shiverTimer >= 0.05) {
            shiverTimer = 0;
            shiverX = g_engine->Random_Float(-0.3f, 0.3f);
            shiverY = g_engine->Random_Float(-0.3f, 0.3f);
            jitterX = g_engine->Random_Float(-0.5f, 0.5f);
            jitterY = g_engine->Random_Float(-0.5f, 0.5f);
        }
        pulsePhase += 6 * dt;
        pulseScale = 1 + 0.01 * std::sin(pulsePhase);
        // The offset is a quarter turn, so the glow starts dark: at phase 0 the sine is -1 and the
        // result 0. It peaks at (0.2 + 0.2) / 2 = 0.2.
        glow = (0.2 * std::sin(pulsePhase - 1.5707963705062866) + 0.2) / 2;
        wobblePhase += 5 * dt;
        wobbleAngle = 0.15 * std::sin(wobblePhase);
        if (!glowSystem) {
            glowSystem = std::make_unique<CBeamParticleSystem>();
            glowSystem->SetDesc(b->beamDescs[M3B_TRUNK_ACTIVATED]);
        }
        // Fires the beam once as the trunk becomes ready, which is why the test stands before
        // activation grows. A trunk made ready again before activation has sunk back to 0 does not
        // fire it anew.
        if (activation == 0)
            glowSystem->FireAt(float(x + b->CellW), float(y + b->CellH));
        activation += dt;
    } else {
        shiverX = shiverY = jitterX = jitterY = 0;
        pulseScale = 1.0;
        glow = 0;
        wobbleAngle = 0;
        // The lid fades over one second, and only while opening; a trunk sent back to waiting
        // keeps its lid.
        if (state == 2)
            lidAlpha = std::max(0.0, lidAlpha - dt);
        activation -= dt;
    }
    // Activation is a one-second ramp up when ready and down otherwise. The clamp brings it to
    // exactly 0, which the test before FireAt relies on.
    activation = std::clamp(activation, 0.0, 1.0);
}

void CM3TrunkItem::Update(double dt)
{
    CM3* b = g_m3Board;
    if (glowSystem)
        glowSystem->Update(float(dt));
    // Stands before the test for active, because the inactive trunks of the block must finish
    // their removal as well.
    if (!b || removed) {
        removalFinished = 1;
        return;
    }
    if (!active)
        return;
    runTime += dt;
    if (appear) {
        appearTime += dt;
        if (appearTime > 1.0)
            appear = 0;
    }
    // Starts true, so a trunk without contents, for example one with only "Need=", is cleared as
    // soon as it has opened.
    bool allDelivered = true;
    for (CM3TrunkContent& c : contents) {
        if (c.spark)
            c.spark->Update(dt);
        if (c.delivery == 1 && c.spark && c.spark->arrived)
            Deliver(c);
        // Read after Deliver, so the last arrival clears the block in the same frame.
        allDelivered = allDelivered && c.delivery == 2;
    }
    // Marks all four cells, this trunk's own among them through the offset (0, 0); marked then
    // keeps the step from repeating.
    if (state == 2 && allDelivered && !marked) {
        for (const auto& d : kBlock)
            if (CM3Cell* c = b->CellAt(cellX + d[0], cellY + d[1]))
                if (c->item)
                    c->item->marked = 1;
    }
    UpdateLook(dt);
}

void CM3TrunkItem::Render(int layer)
{
    CM3* b = g_m3Board;
    if (!b || !active)
        return;
    if (layer == 37) {
        for (const CM3TrunkContent& c : contents)
            if (c.spark && c.delivery == 1)
                c.spark->Render(1.0);
        return;
    }
    if (layer == 4) {
        RenderHitCells();
        return;
    }
    if ((layer != 14 && layer != 27) || removalFinished)
        return;
    // Once marked, the chest fades with removalProgress instead of its appearing fade.
    double a = marked ? std::clamp(1 - removalProgress, 0.0, 1.0) : M3_ItemAlpha(appear, appearTime, 0.3, 0.7);
    if (glowSystem)
        glowSystem->Render(a);
    // B: the chest at half its pulse, over its block of two by two cells.
    CMatrix3 base, step;
    // Moving (54, 54) to the origin first makes the pulse scale about that point. At rest the half
    // scale puts the picture's corner at -27, and adding 27 - 10 sets it at x - 10, y - 10.
    base.SetTranslation(-54.0f, -54.0f);
    step.SetScale(float(pulseScale / 2), float(pulseScale / 2));
    CMatrix3::Multiply(base, step, base);
    step.SetTranslation(float(27 + x - 10 + shiverX), float(27 + y - 10 + shiverY));
    CMatrix3::Multiply(base, step, base);
    CMatrix3 cap, lock;
    step.SetTranslation(float(jitterX), float(jitterY));
    CMatrix3::Multiply(base, step, cap);
    // The factors are swapped compared with the cap: the lock turns about a point in the picture's
    // own coordinates before base places it, while the cap's jitter is added after placing.
    step.SetRotationAbout(float(wobbleAngle), 95.0f, 126.0f);
    CMatrix3::Multiply(step, base, lock);
    // Each part is drawn a second time at alpha * glow, so the pulse lights all parts together and
    // adds nothing when glow is 0.
    auto draw = [&](int picture, const CMatrix3& m, double alpha) {
        CTexture::RenderQuad(b->pictures[picture], m, alpha, false);
        CTexture::RenderQuad(b->pictures[picture], m, alpha * glow, true);
    };
    draw(M3T_TRUNK, base, a);
    draw(M3T_TRUNK_CAP, cap, a * lidAlpha);
    draw(M3T_TRUNK_LOCK, lock, a * lidAlpha);
    draw(M3T_TRUNK_HING, base, a * lidAlpha);
}

void CM3TrunkItem::RenderHitCells() const
{
    const CM3* b = g_m3Board;
    // At full activation the alpha swings between 0.1 and 0.7; the activation factor fades the
    // marks in and out as the trunk becomes ready or stops being so.
    double alpha = (0.3 * std::sin(4 * runTime) + 0.4) * activation;
    if (alpha <= 0)
        return;
    // The eight cells round the block: left and right of both rows, above
    // and below both columns.
    static const int kAround[8][4] = { { -1, 0, 0, 0 }, { -1, 1, 0, 1 }, { 2, 0, 1, 0 }, { 2, 1, 1, 1 },
                                       { 0, -1, 0, 0 }, { 1, -1, 1, 0 }, { 0, 2, 0, 1 }, { 1, 2, 1, 1 } };
    // Each row holds an outer cell and the block cell it touches; their difference is the
    // direction for the wall test. { 2, 1, 1, 1 } gives (1, 0), a step to the right.
    for (const auto& k : kAround) {
        const CM3Cell* n = b->CellAt(cellX + k[0], cellY + k[1]);
        const CM3Cell* in = b->CellAt(cellX + k[2], cellY + k[3]);
        if (!n || !in || !b->IsItemMatchable(n->item.get()) || M3_WallBetween(in, k[0] - k[2], k[1] - k[3]))
            continue;
        CTexture::Render(b->pictures[M3T_TRUNK_TILE], n->sx, n->sy, alpha, 1.0, 0, true);
    }
}

bool CM3::IsAnyTrunkOpening() const
{
    for (const auto& c : cells) {
        const CM3Item* it = c ? c->item.get() : nullptr;
        if (CM3Item::GetType(it) == M3_ITEM_TRUNK) {
            const auto* t = static_cast<const CM3TrunkItem*>(it);
            if (t->active && t->state == 2)
                return true;
        }
    }
    return false;
}

// Opens hit trunks first and readies waiting ones afterwards, so a trunk that becomes ready in
// this call can be opened by a later call at the earliest.
void CM3::ApplyHitsTrunk(const CM3HitMask& mask)
{
    int goldCoins = 0;
    for (int x = 0; x < M3_COLUMNS; ++x) {
        for (int y = 0; y < M3_ROWS; ++y) {
            CM3Cell* c = CellAt(x, y);
            if (CoinValue(c ? c->item.get() : nullptr) == 1)
                ++goldCoins;
            CM3TrunkItem* trunk = c ? AsTrunk(c->item.get()) : nullptr;
            if (!trunk || !trunk->active || trunk->state != 1)
                continue;
            // One shielded cell closes the whole block, while one hit beside any of its cells,
            // with no wall between, is enough to open it.
            bool closed = false, hit = false;
            for (const auto& d : kBlock) {
                const CM3Cell* bc = CellAt(x + d[0], y + d[1]);
                if (!bc)
                    continue;
                closed = closed || bc->IsShielded();
                for (const auto& n : M3_HIT_NEIGHBOURS)
                    hit = hit || (mask.At(bc->x + n[0], bc->y + n[1]) && !M3_WallBetween(bc, n[0], n[1]));
            }
            if (!closed && hit) {
                PlaySample(M3S_TRUNK_ACTIVATED);
                trunk->Open();
            }
        }
    }

    // Coins still flying from a trunk are not on the board and not in goldCoins, but that trunk is
    // in state 2 and so holds the others back.
    if (goldCoins == 0 && !IsAnyTrunkOpening()) {
        for (auto& c : cells) {
            CM3TrunkItem* trunk = c ? AsTrunk(c->item.get()) : nullptr;
            if (!trunk || !trunk->active || trunk->state != 0)
                continue;
            bool waiting = false;
            for (const auto& p : trunk->prerequisites)
                waiting = waiting || CM3Cell::GetItemType(CellAt(p.first, p.second)) == M3_ITEM_TRUNK;
            if (waiting)
                continue;
            trunk->state = 1;
            // A trunk that names others becomes ready without this sample.
            if (trunk->prerequisites.empty())
                PlaySample(M3S_TRUNK_ACTIVE);
        }
    }

    trunksWaiting = false;
    for (const auto& c : cells) {
        const CM3TrunkItem* trunk = c ? AsTrunk(c->item.get()) : nullptr;
        // Ready trunks count as well as waiting ones; only an opening trunk no longer does.
        if (trunk && trunk->active && trunk->state != 2)
            trunksWaiting = true;
    }
    // The gold coins left on the board show that they hold a trunk back.
    trunkBlocking = trunksWaiting;
}
