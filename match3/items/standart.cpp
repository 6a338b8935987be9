/*
 * The ordinary piece: its update (pulse, tremble, fall-off, fly-in and
 * fly-away curves, shake, the end of a shuffle's cross-fade), its drawing
 * transform and drawing, its removal (into a wanting stump or off the
 * board), and the creation and replacement of pieces.
 */
#include "match3/items/standart.h"

#include <algorithm>
#include <cmath>

#include "effects/beam_particle_system.h"
#include "effects/curve_mover.h"
#include "engine/engine.h"
#include "match3/items/stump.h"
#include "services/resources/texture.h"

namespace {

constexpr double kFullTurn = 6.2831854820251465;

// Moves a curve one frame; false once it has ended (it is then freed).
bool AdvanceCurve(std::unique_ptr<CCurveMover>& curve, double dt, double* x, double* y, double* progress)
{
    // When the curve ends, x and y keep their previous values, so the caller must place the piece
    // itself. A curve of zero length counts as fully travelled, which avoids a division by zero.
    curve->UpdateEaseIn(dt);
    if (!curve->finished) {
        *x = curve->x;
        *y = curve->y;
        *progress = curve->length > 0 ? curve->distance / curve->length : 1.0;
        return true;
    }
    *progress = 1.0;
    curve.reset();
    return false;
}

} // namespace

CM3StandartItem::CM3StandartItem(int c)
    : colour(c)
{
    type = M3_ITEM_STANDART;
}

// Defined here because the header only forward-declares CCurveMover, and the unique_ptr members
// need the complete type to delete it.
CM3StandartItem::~CM3StandartItem() = default;

bool CM3StandartItem::IsArrowKind() const
{
    const CM3* b = g_m3Board;
    return b && colour >= 0 && colour < b->ItemKindCount && b->kinds[colour].arrow;
}

bool CM3StandartItem::IsWantedByStump() const
{
    const CM3* b = g_m3Board;
    if (!b)
        return false;
    for (const auto& c : b->cells) {
        const CM3Item* it = c ? c->item.get() : nullptr;
        if (CM3Item::GetType(it) != M3_ITEM_STUMP)
            continue;
        const auto* s = static_cast<const CM3StumpItem*>(it);
        // Stump kinds count from one and colours from zero: a stump of kind 3 wants colour 2.
        if (s->state == 2 && s->wanting && s->kind - 1 == colour)
            return true;
    }
    return false;
}

void CM3StandartItem::StartShake()
{
    // The amplitude drops by one per second in Update, so a shake lasts one second; calling this
    // again restarts it.
    shake = true;
    shakeAmp = 1.0;
    shakeFreqX = g_engine->Random_Float(50.0f, 70.0f);
    shakeFreqY = g_engine->Random_Float(50.0f, 70.0f);
}

void CM3StandartItem::Update(double dt)
{
    CM3* b = g_m3Board;
    if (!b)
        return;

    if (starTarget)
        starPhase += 16 * dt;

    const CM3Cell* cell = b->CellAt(cellX, cellY);
    // Trembling takes precedence over the fall: while the cell at cellX, cellY trembles, a removed
    // piece neither moves nor ages.
    if (cell && cell->trembling) {
        double v = cell->trembleAmp;
        jitterClock += dt;
        if (jitterClock > 0.02) {
            // Subtracting the step instead of zeroing the clock keeps the remainder, so the jitter
            // holds its average rate of one new offset per 0.02 s.
            jitterClock -= 0.02;
            jitterX = g_engine->Random_Float(float(-2 * v), float(2 * v));
            jitterY = g_engine->Random_Float(float(-2 * v), float(2 * v));
        }
    } else if (removed) {
        fallTime += dt;
        spinAngle += spinSpeed * dt;
        if (spinAngle >= kFullTurn)
            spinAngle -= kFullTurn;
        else if (spinAngle <= -kFullTurn)
            spinAngle += kFullTurn;
        x += vx * dt;
        y += vy * dt;
        vy = std::min(vy + fallGravity * dt, fallSpeedLimit);
        // The piece is finished only when the delay and the fade have both run out, 0.4 to 0.6 s
        // with the ranges drawn in Remove.
        if (fallTime >= fadeDelay + fadeTime)
            removalFinished = 1;
    }

    if (flyIn) {
        // A fly-in without a curve is treated as one that has ended. Either way the piece is
        // snapped to its cell, because AdvanceCurve leaves it short of the end point, and then
        // bounces.
        if (!flyInCurve || !AdvanceCurve(flyInCurve, dt, &x, &y, &flyInProgress)) {
            flyInProgress = 1.0;
            flyInCurve.reset();
            flyIn = false;
            SnapToCell();
            bounce = 1;
            bouncePhase = 0;
        }
        b->notReady = true;
    }
    // After the curve ends flyAway stays set and the progress stays at 1, which keeps the piece
    // fully transparent.
    if (flyAway && flyAwayCurve)
        AdvanceCurve(flyAwayCurve, dt, &x, &y, &flyAwayProgress);

    CM3Item::Update(dt);

    if (shake) {
        shakeAmp -= dt;
        if (shakeAmp <= 0)
            shake = false;
    }
    // The replaced piece is needed only for the cross-fade, so it is freed on the first update
    // after the shuffle is off.
    if (!b->shuffle && attached) {
        attached.reset();
        attachment = false;
    }
}

// The order of the steps matters: burst and a spawned fall overwrite the alpha worked out so far,
// while the removal fade and the shuffle multiply it.
void CM3StandartItem::ComputeTransform()
{
    const CM3* b = g_m3Board;
    double a = 1, r = 0, s = 1, g = 0, ox = 0, oy = 0;
    if (flyIn) {
        double p = flyInProgress;
        a = p;
        // The angle is a square, so the spin dies out smoothly: with flyInSpin 4 it is 16 at the
        // start, 4 halfway and 0 on landing.
        r = ((1 - p) * flyInSpin) * ((1 - p) * flyInSpin);
    }
    if (b && b->fadeActive)
        a *= b->fade;
    if (flyAway) {
        double q = flyAwayProgress;
        a = 1 - q;
        r = (flyAwaySpin * q) * (flyAwaySpin * q);
    }
    const CM3Cell* cell = b ? b->CellAt(cellX, cellY) : nullptr;
    if (!marked && !falling && cell && cell->attr.BlackFog != 0 && cell->blackFogCounter == 0)
        a -= cell->blackFogAlpha * 0.5;

    const CTexture* pic = b && colour >= 0 && colour < b->ItemKindCount ? b->kinds[colour].picture : nullptr;
    double w = 0, h = 0;
    if (pic)
        pic->GetSize(&w, &h);
    double cw = b ? b->CellW : 64, ch = b ? b->CellH : 64;
    largePicture = w > 1.5 * cw;
    // x and y are the cell's top left corner, so half the excess size is taken off to centre the
    // picture: 80 wide in a 64 cell shifts it 8 to the left.
    double hx = (w - cw) / 2, hy = (h - ch) / 2;

    if (burst) {
        a = std::min(burstClock, 1.0);
        // The scale shrinks from 1.3 to 1 in 0.9 s, while the alpha needs a full second to reach
        // 1.
        s = std::max(1.3 - burstClock / 3, 1.0);
    }
    if (shake && !falling && !removed && !marked) {
        // shakeAmp is both the strength and the time of the sine, so the offset stays within 2
        // units and dies away as it runs down.
        hx += 2 * shakeAmp * std::sin(shakeFreqX * shakeAmp);
        hy += 2 * shakeAmp * std::sin(shakeFreqY * shakeAmp);
    }
    if (falling && spawned)
        a = fallProgress;

    if (removed) {
        double t = fallTime;
        // The glow falls from 0.5 to 0 in the first 0.1 s. Together with the scale of 1.1 it
        // carries on from what the marked branch gives at progress 1, so there is no jump.
        if (t < 0.1) {
            double sv = 5 * t + 0.5;
            g = 2 * sv * (1 - sv);
        }
        s = 1.1;
        if (t > fadeDelay && fadeTime > 0)
            a *= 1 - (t - fadeDelay) / fadeTime;
        r = spinAngle;
    } else if (marked) {
        double u = removalProgress;
        s += 0.1 * u;
        double sv = u / 2;
        g = 2 * sv * (1 - sv);
        if (cell && cell->trembling) {
            double v = cell->trembleAmp;
            s += 0.1 * v;
            g = v;
            ox = jitterX;
            oy = jitterY;
        }
    }
    if (b && b->shuffle) {
        double f = std::clamp(b->shuffleClock, 0.0, 1.0);
        // The two pieces fade in opposite directions: at clock 0.25 the outgoing one has 0.75 of
        // its alpha and the new one 0.25.
        a = outgoing ? (1 - f) * a : f * a;
    }

    drawAlpha = a;
    drawGlow = g;
    drawRotation = r;
    drawScale = s;
    drawX = x - hx + ox;
    drawY = y - hy + oy;

    CMatrix3 t1, sc, ro, t2, m1, m2;
    // The picture's centre is moved to the origin before scaling and rotating, then moved to its
    // place, so both act about the centre.
    t1.SetTranslation(float(-w / 2), float(-h / 2));
    sc.SetScale(float(s), float(s));
    ro.SetRotationAbout(float(r), 0.0f, 0.0f);
    t2.SetTranslation(float(w / 2 + drawX), float(h / 2 + drawY));
    CMatrix3::Multiply(t1, sc, m1);
    CMatrix3::Multiply(m1, ro, m2);
    CMatrix3::Multiply(m2, t2, transform);
    // Only drawScale is halved, after the matrix is built; RenderOverlay applies the halving to
    // the matrix itself.
    if (largePicture)
        drawScale *= 0.5;
}

void CM3StandartItem::Render(int layer)
{
    if ((layer != 14 && layer != 27) || removalFinished)
        return;
    // RenderOverlay reads the transform, alpha, glow and largePicture flag set here, so this call
    // must come first.
    ComputeTransform();
    RenderOverlay();
}

void CM3StandartItem::RenderOverlay()
{
    const CM3* b = g_m3Board;
    const CTexture* pic = b && colour >= 0 && colour < b->ItemKindCount ? b->kinds[colour].picture : nullptr;
    if (!pic)
        return;
    CMatrix3 m = transform;
    if (largePicture) {
        double w = 0, h = 0;
        pic->GetSize(&w, &h);
        CMatrix3 move, half, pre;
        move.SetTranslation(float(w / 2), float(h / 2));
        half.SetScale(0.5f, 0.5f);
        // Shrinks the picture about its own centre: for a width of 128, the edges 0 and 128 land
        // on 32 and 96.
        CMatrix3::Multiply(move, half, pre);
        CMatrix3::Multiply(pre, transform, m);
    }
    if (burstBeam)
        burstBeam->Render(1.0);
    CTexture::RenderQuad(pic, m, drawAlpha, false);
    double pulse = starTarget && !b->ended ? 0.5 * std::sin(starPhase) + 0.5 : 0.0;
    // The stronger of the two glows is used, not their sum, so it stays within range when a
    // pulsing star target is also being cleared.
    double g = std::max(drawGlow, pulse);
    if (g > 0)
        CTexture::RenderQuad(pic, m, drawAlpha * g, true);
}

void CM3StandartItem::OnNotify(int layer)
{
    const CM3* b = g_m3Board;
    // The replaced piece works out its own transform when it renders; its outgoing flag makes it
    // fade while this one appears.
    if ((layer == 14 || layer == 15 || layer == 27) && b && b->shuffle && !removalFinished && attached)
        attached->Render(layer);
}

void CM3StandartItem::Remove()
{
    CM3* b = g_m3Board;
    if (removed || !b)
        return;

    // A wanting stump of this colour takes the piece: it flies there and
    // draws nothing more here.
    for (int row = 0; row < M3_ROWS; ++row) {
        for (int col = 0; col < M3_COLUMNS; ++col) {
            CM3Cell* c = b->CellAt(col, row);
            if (!c || CM3Item::GetType(c->item.get()) != M3_ITEM_STUMP)
                continue;
            auto* stump = static_cast<CM3StumpItem*>(c->item.get());
            if (stump->state != 2 || stump->kind - 1 != colour || !stump->wanting || stump->full)
                continue;
            auto curve = std::make_unique<CCurveMover>();
            curve->StartWideArc(x, y, stump->x + 30, stump->y + 18);
            stump->arriving.push_back(std::move(curve));
            // The piece is counted when it leaves, not when it lands, so no more than needed are
            // sent: with needed 3, the third departure sets full and later pieces fall off the
            // board.
            if (++stump->sent >= stump->needed)
                stump->full = true;
            // Both flags are set at once, as the stump now owns the curve and this piece has
            // nothing left to animate.
            removed = 1;
            removalFinished = 1;
            b->MoveToRemovalList(this);
            return;
        }
    }

    removed = 1;
    fallTime = 0;
    spinAngle = 0;
    spinSpeed = g_engine->Random_Float(1.0f, 5.0f);
    fallGravity = g_engine->Random_Float(600.0f, 1800.0f);
    fallSpeedLimit = g_engine->Random_Float(400.0f, 1200.0f);
    fadeTime = g_engine->Random_Float(0.3f, 0.4f);
    fadeDelay = g_engine->Random_Float(0.1f, 0.2f);
    // Converts degrees to radians. The launch is steep and upward, since y grows downward: at 72
    // degrees and speed 200, vx is about 62 and vy about -190.
    double angle = g_engine->Random_Float(62.0f, 75.0f) * 1.5707963705062866 / 90;
    double speed = g_engine->Random_Float(150.0f, 350.0f);
    vx = std::cos(angle) * speed;
    vy = -std::sin(angle) * speed;
    if (g_engine->Random_Int(0, 1) == 1)
        vx = -vx;
    b->MoveToRemovalList(this);
}

std::unique_ptr<CM3StandartItem> CreateStandartItem(int colour, std::unique_ptr<CM3StandartItem> previous,
                                                    bool keepPrevious)
{
    auto p = std::make_unique<CM3StandartItem>(colour);
    // Without a previous piece the position and cell keep their defaults, and the caller has to
    // set them.
    if (!previous)
        return p;
    p->x = previous->x;
    p->y = previous->y;
    p->cellX = previous->cellX;
    p->cellY = previous->cellY;
    p->targetX = previous->targetX;
    p->targetY = previous->targetY;
    p->chained = previous->chained;
    p->noInitialMatch = previous->noInitialMatch;
    p->generator = previous->generator;
    p->flyIn = previous->flyIn;
    p->flyInProgress = previous->flyInProgress;
    // The curve can have only one owner, so it moves to the new piece; the old one's fly-in values
    // are cleared so that it no longer fades or spins by them.
    p->flyInCurve = std::move(previous->flyInCurve);
    p->flyInSpin = previous->flyInSpin;
    previous->flyIn = false;
    previous->flyInProgress = 0;
    previous->flyInSpin = 0;
    if (keepPrevious) {
        p->attachment = true;
        // If B replaced A and C now replaces B, C takes A over and B is deleted when this function
        // returns.
        if (previous->attached) {
            // Only the oldest piece of a chain of replacements fades out.
            p->attached = std::move(previous->attached);
            previous->attachment = false;
        } else {
            previous->outgoing = true;
            p->attached = std::move(previous);
        }
    }
    return p;
}

std::unique_ptr<CM3StandartItem> TakeStandart(std::unique_ptr<CM3Item>& slot)
{
    if (CM3Item::GetType(slot.get()) != M3_ITEM_STANDART)
        return nullptr;
    // The type is checked before the slot is released, so the cast holds and a slot with another
    // type is left untouched.
    return std::unique_ptr<CM3StandartItem>(static_cast<CM3StandartItem*>(slot.release()));
}
