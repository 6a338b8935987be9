/*
 * Bomb buttons and bombs: pressing a button item or a cell's button layer,
 * arming the bombs of its colour with sparks, the bomb's plus-shaped blast,
 * the ice button's freeze, the hit rule that presses buttons, and their
 * updates and drawing.
 */
#include "match3/items/bomb_button.h"

#include <algorithm>
#include <cmath>

#include "effects/flying_spark.h"
#include "effects/particle_system.h"
#include "engine/engine.h"
#include "match3/items/bonus_flight.h"
#include "match3/items/item_util.h"
#include "services/resources/texture.h"

namespace {

// The effects of the two colours (1 orange, 2 blue).
struct BombColour {
    int idle, pairIdle[2], pairPressed[2]; // the button's
    int bombIdle, flight;                  // the bomb's
    uint32_t spark;                        // the spark's ribbon, 0xRRGGBB
    int debris;
};
const BombColour kColours[2] = {
    { M3P_ACTIVATOR_RED, { M3P_BUTTON1_1, M3P_BUTTON1_2 }, { M3P_BUTTON1_CLEAR_1, M3P_BUTTON1_CLEAR_2 }, M3P_BOMB1,
      M3P_BOMB1_FLIGHT, 0xFFE341, M3DEBRIS_ORANGE_BOMB },
    { M3P_ACTIVATOR_BLUE, { M3P_BUTTON2_1, M3P_BUTTON2_2 }, { M3P_BUTTON2_CLEAR_1, M3P_BUTTON2_CLEAR_2 }, M3P_BOMB2,
      M3P_BOMB2_FLIGHT, 0x00FF00, M3DEBRIS_BLUE_BOMB },
};

// Any value other than 2 gets the first entry, so the index cannot leave the table.
const BombColour& ColourOf(int colour)
{
    return kColours[colour == 2 ? 1 : 0];
}

// The type tag is tested before the static_cast; an item of another type gives null, which callers
// must check.
CM3BombBombButtonItem* AsBomb(CM3Item* it)
{
    return CM3Item::GetType(it) == M3_ITEM_BOMB ? static_cast<CM3BombBombButtonItem*>(it) : nullptr;
}

// Stops the idle pair and fires the pressed pair where it is missing.
void SwapToPressedPair(std::unique_ptr<CParticleSystem>* idle, std::unique_ptr<CParticleSystem>* pressed,
                       const BombColour& col, double cx, double cy)
{
    for (int i = 0; i < 2; ++i) {
        if (idle[i])
            idle[i]->Stop(false);
        // An existing pressed system is kept, so a caller that wants the effect to start afresh
        // resets the pair first, as PressBombButton does.
        if (!pressed[i])
            pressed[i] = M3_FireParticles(M3_Desc(col.pairPressed[i]), cx, cy);
    }
}

// Every bomb of the colour gets a spark from cell (x, y).
void ArmBombs(CM3& b, int colour, int x, int y)
{
    // Launch only appends to the board's flights and leaves the cells alone, so the loop may call
    // it while walking them. Bombs already marked or removed get no spark.
    for (auto& c : b.cells)
        if (CM3BombBombButtonItem* bomb = c ? AsBomb(c->item.get()) : nullptr)
            if (bomb->colour == colour && !bomb->marked && !bomb->removed)
                bomb->Launch(x, y);
}

} // namespace

// ---- the button item ----

CM3BombButtonItem::CM3BombButtonItem()
{
    type = M3_ITEM_BOMB_BUTTON;
}

CM3BombButtonItem::~CM3BombButtonItem() = default;

// The cell coordinates must be set before this call, because the effects are placed at the cell's
// centre once, here, and Update does not move them.
void CM3BombButtonItem::SetKind(int c)
{
    colour = c;
    const BombColour& col = ColourOf(c);
    double cx, cy;
    M3_CellCentre(cellX, cellY, &cx, &cy);
    idleSystem = M3_FireParticles(M3_Desc(col.idle), cx, cy);
    for (int i = 0; i < 2; ++i)
        idlePair[i] = M3_FireParticles(M3_Desc(col.pairIdle[i]), cx, cy);
}

// Pressing does not mark the button. It swaps the effects and sends the sparks; the button stays
// until Update finds no bomb of its colour left.
void CM3BombButtonItem::Press()
{
    CM3* b = g_m3Board;
    if (!b)
        return;
    pressedFlag = 1;
    fadeValue = 1.0;
    double cx, cy;
    M3_CellCentre(cellX, cellY, &cx, &cy);
    SwapToPressedPair(idlePair, pressedPair, ColourOf(colour), cx, cy);
    if (idleSystem)
        idleSystem->Stop(false);
    ArmBombs(*b, colour, cellX, cellY);
}

void CM3BombButtonItem::Update(double dt)
{
    CM3* b = g_m3Board;
    if (!b)
        return;
    if (removed) {
        // The fade runs from 1 to 0 in half a second, with dt in seconds; removalFinished then
        // stops Render from drawing the item.
        fadeValue -= 2 * dt;
        if (fadeValue <= 0) {
            fadeValue = 0;
            removalFinished = 1;
        }
    }
    if (appear) {
        appearClock += dt;
        if (appearClock > 1.0)
            appear = 0;
    }
    // The button marks itself once no cell holds a bomb of its colour. A bomb that is fading out
    // still counts while its cell holds it, and the test waits while a trunk is opening.
    if (!removed && !marked && !b->IsAnyTrunkOpening()) {
        bool bombLeft = false;
        for (const auto& c : b->cells) {
            const CM3BombBombButtonItem* bomb = c ? AsBomb(c->item.get()) : nullptr;
            if (bomb && bomb->colour == colour)
                bombLeft = true;
        }
        if (!bombLeft)
            marked = 1;
    }
    // The systems are updated in every state, because Press and Remove only stop the idle ones and
    // keep the objects.
    for (auto& ps : idlePair)
        M3_UpdateParticles(ps, dt);
    for (auto& ps : pressedPair)
        M3_UpdateParticles(ps, dt);
    M3_UpdateParticles(idleSystem, dt);
    pulseClock += dt;
}

// The pressed pair is not stopped here, so Render goes on drawing it at full strength until the
// fade has finished.
void CM3BombButtonItem::Remove()
{
    if (removed)
        return;
    CM3Item::Remove();
    for (auto& ps : idlePair)
        if (ps)
            ps->Stop(false);
    if (idleSystem)
        idleSystem->Stop(false);
}

void CM3BombButtonItem::Render(int layer)
{
    CM3* b = g_m3Board;
    if (!b || removalFinished)
        return;
    double a = M3_ItemAlpha(appear != 0, appearClock, 0.3, 0.7);
    bool highlighted = b->bombHighlightKind == colour;
    // This layer lights the neighbouring cells from which a match could press the button: those
    // with a matchable item and no wall in between. It ends as soon as the button is marked or
    // removed.
    if (layer == 4) {
        if (removed || marked)
            return;
        static const int kSides[4][2] = { { -1, 0 }, { 0, -1 }, { 1, 0 }, { 0, 1 } };
        const CM3Cell* own = b->CellAt(cellX, cellY);
        for (const auto& d : kSides) {
            const CM3Cell* n = b->CellAt(cellX + d[0], cellY + d[1]);
            if (!own || !n || !b->IsItemMatchable(n->item.get()) || M3_WallBetween(own, d[0], d[1]))
                continue;
            // The sine keeps the strength between 0.1 and 0.7 of the appearing alpha, and one
            // swing takes about 1.57 seconds.
            CTexture::Render(b->pictures[M3T_BOMB_BUTTON_TILE], n->sx, n->sy,
                             (std::sin(4 * pulseClock) * 0.3 + 0.4) * a, 1.0, 0.0, true);
        }
        return;
    }
    if (layer == 33) {
        if (idleSystem)
            idleSystem->Render(a);
        return;
    }
    if (layer != 10 && layer != 27)
        return;
    const CTexture* pic = b->pictures[colour == 2 ? M3T_BOMB_BUTTON2 : M3T_BOMB_BUTTON1];
    M3_DrawCentred(pic, x, y, 0.5, a * fadeValue);
    if (highlighted)
        M3_DrawCentred(pic, x, y, 0.5, b->bombGlow * a * 0.3 * fadeValue, 0.0, true);
    for (const auto& ps : idlePair)
        if (ps)
            ps->Render(a);
    for (const auto& ps : pressedPair)
        if (ps)
            ps->Render(1.0);
}

// ---- the bomb ----

CM3BombBombButtonItem::CM3BombBombButtonItem(int c)
    : colour(c)
{
    type = M3_ITEM_BOMB;
    // The random number picks a multiple of a quarter turn, so 2 gives about 3.14, half a turn.
    // Without an engine the bomb stays unturned.
    angle = g_engine ? g_engine->Random_Int(0, 3) * 1.5707964 : 0.0;
}

CM3BombBombButtonItem::~CM3BombBombButtonItem() = default;

// The arguments name the cell the spark leaves from; the target is the bomb's own cell. The bomb
// itself is not marked here, only a flight is added to the board.
void CM3BombBombButtonItem::Launch(int x, int y)
{
    CM3* b = g_m3Board;
    if (!b)
        return;
    b->PlaySample(M3S_BUTTON_BOMB_START);
    // No spark is made from a cell to itself, nor to a cell that is already a flight's target, so
    // pressing again does not stack sparks on one bomb. The sound has been played by then in
    // either case.
    if ((x == cellX && y == cellY) || M3_IsFlightTarget(cellX, cellY))
        return;
    const BombColour& col = ColourOf(colour);
    auto f = std::make_unique<CM3FlyingBonus>();
    // The kind carries the colour as an offset: a bomb of colour 2 flies as M3_FLIGHT_BOMB + 2.
    f->kind = M3_FLIGHT_BOMB + colour;
    f->sourceKind = 0;
    f->targetX = cellX;
    f->targetY = cellY;
    f->spark = std::make_unique<CFlyingSpark>();
    f->spark->emitter = std::make_unique<CParticleSystem>();
    f->spark->emitter->SetDesc(M3_Desc(col.flight));
    double x0, y0, x1, y1;
    M3_CellCentre(x, y, &x0, &y0);
    M3_CellCentre(cellX, cellY, &x1, &y1);
    f->spark->StartRandomArc(x0, y0, x1, y1, col.spark);
    // The board owns the flight from here on, and f is empty after the move.
    b->flyingBonuses.push_back(std::move(f));
}

void CM3BombBombButtonItem::Update(double dt)
{
    if (removed) {
        fadeValue -= 2 * dt;
        if (fadeValue <= 0) {
            fadeValue = 0;
            removalFinished = 1;
        }
    }
    if (appear) {
        appearClock += dt;
        if (appearClock > 1.0)
            appear = 0;
    }
    // The effect starts on the first update rather than in the constructor, which is given only
    // the colour and not yet a cell. The test of removed keeps a bomb that is going away from
    // starting one.
    if (!idleSystem && !removed) {
        double cx, cy;
        M3_CellCentre(cellX, cellY, &cx, &cy);
        idleSystem = M3_FireParticles(M3_Desc(ColourOf(colour).bombIdle), cx, cy);
    } else if (idleSystem) {
        idleSystem->Update(float(dt));
    }
    // The board's highlight cycle lights the bombs of a colour up, each
    // after a delay of its own.
    if (flash) {
        // The flag is a request used up at once. It restarts the cycle at the delay but leaves
        // pulseValue alone, so a glow still fading holds its level until the delay ends and then
        // rises from there.
        flash = 0;
        pulseState = 1;
        pulseClock = flashDelay;
    }
    // State 1 waits, 2 brightens for half a second, 3 dims for one second and 0 rests. With a
    // flashDelay of 0.2 the glow peaks after about 0.7 seconds and is gone after about 1.7.
    switch (pulseState) {
    case 1:
        pulseClock -= dt;
        if (pulseClock <= 0) {
            pulseClock = 0;
            pulseState = 2;
        }
        break;
    case 2:
        pulseValue += 2 * dt;
        if (pulseValue >= 1.0) {
            pulseValue = 1.0;
            pulseState = 3;
        }
        break;
    case 3:
        pulseValue -= dt;
        if (pulseValue <= 0) {
            pulseValue = 0;
            pulseState = 0;
        }
        break;
    default:
        pulseValue = 0;
        break;
    }
}

void CM3BombBombButtonItem::Remove()
{
    // Without a board the bomb is not even flagged as removed, so a later call can still do the
    // whole removal.
    CM3* b = g_m3Board;
    if (removed || !b)
        return;
    CM3Item::Remove();
    if (idleSystem)
        idleSystem->Stop(false);
    M3_StartDebris(x, y, ColourOf(colour).debris);
}

void CM3BombBombButtonItem::Render(int layer)
{
    const CM3* b = g_m3Board;
    if ((layer != 10 && layer != 27) || !b || removalFinished)
        return;
    double a = M3_ItemAlpha(appear != 0, appearClock, 0.3, 0.7);
    const CM3Cell* c = b->CellAt(cellX, cellY);
    // The picture is chosen from the cell's byte, so it stays the same from frame to frame. A
    // negative byte leaves a negative remainder (-5 % 4 is -1), which the lookup below turns into
    // 0.
    int variant = (c ? c->randomByte : 0) % 4;
    static const int kVariants[2][4] = { { M3T_BOMB1_1, M3T_BOMB1_2, M3T_BOMB1_1, M3T_BOMB1_2 },
                                         { M3T_BOMB2_1, M3T_BOMB2_2, M3T_BOMB2_1, M3T_BOMB2_2 } };
    const CTexture* pic = b->pictures[kVariants[colour == 2 ? 1 : 0][variant < 0 ? 0 : variant]];
    // The shadow is drawn first so that the bomb covers it, and it is not given the bomb's angle.
    M3_DrawCentred(b->pictures[M3T_BOMB_SHADOW], x + 5, y + 5, 0.5, fadeValue * a);
    M3_DrawCentred(pic, x, y, 0.5, fadeValue * a, angle);
    // The glow needs both the board's highlight on this colour and a running pulse, and reaches at
    // most half of the bomb's own alpha.
    if (b->bombHighlightKind == colour && pulseValue > 0)
        M3_DrawCentred(pic, x, y, 0.5, pulseValue * a * 0.5 * fadeValue, angle, true);
    if (idleSystem)
        idleSystem->Render(fadeValue * a);
}

// ---- the cell's button layer ----

void CM3Cell::PressBombButton()
{
    // Kinds 1 and 2 act on the whole board, kind 3 only around this cell; a cell without a button
    // layer does nothing.
    CM3* b = g_m3Board;
    if (!bombButton || !b)
        return;
    if (bombButtonKind == 1 || bombButtonKind == 2) {
        const BombColour& col = ColourOf(bombButtonKind);
        // Every layer of the kind goes down together; every bomb of the
        // colour gets a spark from this cell.
        for (int row = 0; row < M3_ROWS; ++row) {
            for (int column = 0; column < M3_COLUMNS; ++column) {
                CM3Cell* c = b->CellAt(column, row);
                if (!c)
                    continue;
                // Only layers not yet pressed change here. The bombs below are handled regardless
                // of that, so a later press of the same kind still arms bombs that have come
                // since.
                if (c->bombButton && c->bombButtonKind == bombButtonKind && !c->bombButtonPressed) {
                    c->bombButtonPressed = 1;
                    c->bombButtonFade = 1.0;
                    double cx = c->sx + b->CellW / 2.0, cy = c->sy + b->CellH / 2.0;
                    // SwapToPressedPair fires only where a system is missing, so an old pair is
                    // cleared first to make the effect play again.
                    for (int i = 0; i < 2; ++i)
                        c->bombButtonPressedPair[i].reset();
                    SwapToPressedPair(c->bombButtonSystems, c->bombButtonPressedPair, col, cx, cy);
                    if (c->bombButtonSystems[2])
                        c->bombButtonSystems[2]->Stop(false);
                }
                CM3BombBombButtonItem* bomb = AsBomb(c->item.get());
                if (bomb && bomb->colour == bombButtonKind && !bomb->marked && !bomb->removed)
                    bomb->Launch(x, y);
            }
        }
        return;
    }
    if (bombButtonKind == 3) {
        bombButtonFade = 1.0;
        bombButtonPressed = 1;
        b->PlaySample(M3S_BUTTON_BOMB_FROZEN);
        // The cell and its four neighbours freeze.
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                // This leaves out the four corners: an offset of (1, 1) adds up to 2 and is
                // skipped, while (0, -1) adds up to 1 and is kept.
                if (std::abs(dx) + std::abs(dy) >= 2)
                    continue;
                CM3Cell* c = b->CellAt(x + dx, y + dy);
                // Cells already iced, frozen or freezing are passed over so that their fade does
                // not start again, and a cell holding a bomb is never frozen by the button.
                if (!c || c->ice || c->frozen || c->freezing || CM3Cell::GetItemType(c) == M3_ITEM_BOMB)
                    continue;
                c->freezeEffect.reset();
                // UpdateFreezing takes over from here and runs freezeFade down from 1 in one
                // second.
                c->freezing = 1;
                c->freezeFade = 1.0;
            }
        }
    }
}

void CM3Cell::UpdateFreezing(double dt)
{
    if (!freezing)
        return;
    M3_UpdateParticles(freezeEffect, dt);
    freezeFade -= dt;
    if (freezeFade > 0)
        return;
    // The frost has settled: the ice forms as on a frozen cell of the level
    // file, at once.
    freezeFade = 0;
    // Both flags change in the same call, so there is no moment in which neither is set and
    // another ice button could start the freeze anew.
    freezing = 0;
    frozen = 1;
    freezeClock = 1.0;
}

// ---- the board's bomb routines ----

void CM3::ApplyHitsBombButton(const CM3HitMask& mask)
{
    // A button item is pressed from beside it: some neighbour in the mask must have been hit, with
    // no wall in between. Shielded cells and buttons already marked are left out.
    for (int x = 0; x < M3_COLUMNS; ++x) {
        for (int y = 0; y < M3_ROWS; ++y) {
            CM3Cell* c = CellAt(x, y);
            if (!c || CM3Cell::GetItemType(c) != M3_ITEM_BOMB_BUTTON || c->IsShielded())
                continue;
            auto* button = static_cast<CM3BombButtonItem*>(c->item.get());
            if (button->marked)
                continue;
            for (const auto& d : M3_HIT_NEIGHBOURS) {
                int nx = x + d[0], ny = y + d[1];
                const CM3Cell* n = CellAt(nx, ny);
                if (!n || !mask.At(nx, ny) || M3_WallBetween(c, d[0], d[1]))
                    continue;
                int t = CM3Cell::GetItemType(n);
                // A neighbour that holds one of these items does not pass its hit on to the
                // button.
                if (t == M3_ITEM_STONE || t == M3_ITEM_COIN || t == M3_ITEM_BOX || t == M3_ITEM_LEAF)
                    continue;
                button->Press();
                // One hit neighbour is enough; stopping here keeps a button with several of them
                // from being pressed more than once per call.
                break;
            }
        }
    }
}

// Works in two passes over a 5 by 5 area round the centre: the first applies the blast to each
// cell of the shape, the second gathers the cells that count as hit and hands them to RunBombHits.
void CM3::ExplodePattern(int x, int y, int pattern)
{
    CM3Cell* centre = CellAt(x, y);
    if (!centre)
        return;
    // A bomb at the centre is not marked yet at this point, so a button layer of its colour still
    // reaches it; Launch's own-cell test keeps it from getting a spark.
    centre->PressBombButton();
    PlaySample(M3S_BUTTON_BOMB_EXPLODE);
    uint8_t area[25];
    ShapeBlast(true, pattern, x, y, area);
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            // The area is stored column by column: dx = 1, dy = 0 is entry 3 * 5 + 2 = 17, and the
            // centre is entry 12. Cells outside the shape or missing from the board give null.
            CM3Cell* c = area[(dx + 2) * 5 + dy + 2] ? CellAt(x + dx, y + dy) : nullptr;
            if (!c)
                continue;
            c->AreaEffect(x, y, 0.0, false);
            // The bomb at the centre goes with its own blast.
            if (dx == 0 && dy == 0)
                if (CM3BombBombButtonItem* bomb = AsBomb(c->item.get()); bomb && !c->IsLocked()) {
                    // In a locked cell the bomb is not marked here and the golden tile below stays
                    // as well.
                    bomb->marked = 1;
                    bomb->removalReason = 'B';
                }
            if (c->tile && !c->IsLocked()) {
                c->tileSystem =
                    M3_FireParticles(M3_Desc(M3P_GOLDEN_TILE_GONE), c->sx + CellW / 2.0, c->sy + CellH / 2.0);
                c->tile = 0;
                c->LaunchTileSpark();
            }
        }
    }
    // The mask needs a pass of its own, after the blast has reached the whole shape, because it
    // depends on which items were marked by it.
    CM3HitMask mask;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            const CM3Cell* c = area[(dx + 2) * 5 + dy + 2] ? CellAt(x + dx, y + dy) : nullptr;
            // A cell counts as hit when it is empty or its item is marked; one whose item
            // withstood the blast does not. The centre counts in either case, even if its bomb was
            // kept by a lock.
            if (c && (!c->item || c->item->marked || (dx == 0 && dy == 0)))
                mask.Set(x + dx, y + dy);
        }
    RunBombHits(mask);
}
