/*
 * The coin: its forms and how they become gold, taking a coin and its
 * flight off the board, the spins and shakes that catch the eye, drawing,
 * and the board's coin routines: the collection rule, the swap test and
 * the join of halves, their slides through cleared cells, and the beetle
 * coins' staggered release.
 */
#include "match3/items/coin.h"

#include <algorithm>
#include <cmath>

#include "effects/particle_system.h"
#include "engine/engine.h"
#include "match3/hints/hint_scheduler.h"
#include "match3/items/item_util.h"
#include "match3/items/standart.h"
#include "services/persistence/profiles.h"
#include "services/resources/texture.h"

namespace {

// A slide's length grows with its distance, so the speed stays even: one cell takes 0.3 s and
// three cells take 0.9 s.
constexpr double kSlideSecondsPerCell = 0.3;

double Clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

} // namespace

// ---- the item ----

CM3CoinItem::CM3CoinItem()
{
    type = M3_ITEM_COIN;
    // The first wait is random so that coins made together do not all spin at the same moment.
    // Without an engine it is a plain 3 seconds.
    nextSpinWait = g_engine ? g_engine->Random_Float(3.0f, 30.0f) : 3.0;
    glow = M3_FireParticles(M3_Desc(M3P_COIN_GLOW), x, y);
}

// The board is told from the destructor, so a whole coin is reported however its cell lets go of
// it.
CM3CoinItem::~CM3CoinItem()
{
    // A half is no coin of the level's twenty; a joined pair makes a new one.
    if (g_m3Board && !IsHalf())
        g_m3Board->OnCoinDestroyed();
}

// The particle systems are placed from cellX and cellY, not from x and y, so the cell must be set
// before this call. The shine is created for every form but is updated and drawn only for gold, so
// a form that turns to gold later already has one.
void CM3CoinItem::SetValue(int v)
{
    value = v;
    double cx, cy;
    M3_CellCentre(cellX, cellY, &cx, &cy);
    if (v == M3_COIN_FROZEN)
        frozenIdle = M3_FireParticles(M3_Desc(M3P_FROZEN_COIN_IDLE), cx, cy);
    shine = M3_FireParticles(M3_Desc(M3P_COIN_SHINE), cx, cy);
}

// Ends any spin or shake at frame 0, so the new gold coin starts at rest. Dusty and stoned coins
// keep their serial; frozen and beetle coins and filled shapes ask for a new one.
void CM3CoinItem::BecomeGold(bool newIdentity)
{
    value = M3_COIN_GOLD;
    if (newIdentity)
        ChangeSerial();
    spinning = shaking = 0;
    shakeX = shakeY = 0;
    spinFrame = 0;
}

// Starts the flight but does not destroy the coin: Update moves it from here and sets
// removalFinished when the fade is over. The guard on removed keeps a second call from counting
// the same coin twice.
void CM3CoinItem::Remove()
{
    CM3* b = g_m3Board;
    if (removed || !b)
        return;
    if (IsHalf()) {
        // A half is never taken; one that some rule removes simply leaves.
        CM3Item::Remove();
        // A half gets no flight and no fade, so it is finished at once and Render stops drawing
        // it.
        removalFinished = 1;
        return;
    }
    ++b->coinsTaken;
    if (g_profiles)
        g_profiles->AddTotalCoins(1);
    CM3Item::Remove();
    b->PlaySample(M3S_COIN_TAKEN);
    // Gravity adds to vy each second and topSpeed caps only the downward speed, so the coin rises
    // in an arc and then falls at a bounded rate.
    gravity = g_engine->Random_Float(1000.0f, 1250.0f);
    topSpeed = g_engine->Random_Float(800.0f, 900.0f);
    fadeTime = g_engine->Random_Float(0.2f, 0.3f);
    fadeStart = g_engine->Random_Float(0.6f, 1.0f);
    // The angle is measured up from the horizontal, and vy is negative because y grows downwards.
    // At 60 degrees and speed 300, vx is 150 and vy about -260; with gravity 1000 the coin climbs
    // for about 0.26 s before it falls.
    double angle = g_engine->Random_Float(40.0f, 75.0f) * 3.1415926535897931 / 180.0;
    double speed = g_engine->Random_Float(250.0f, 350.0f);
    vx = std::cos(angle) * speed;
    vy = -std::sin(angle) * speed;
    if (g_engine->Random_Int(0, 1) == 1)
        vx = -vx;
    flyClock = 0;
    // Shaking has to be cleared as well, because UpdateSpin turns the frames only while the coin
    // is not shaking.
    spinning = 1;
    shaking = 0;
    shakeX = shakeY = 0;
    double cx = x + b->CellW / 2.0, cy = y + b->CellH / 2.0;
    trails[0] = M3_FireParticles(M3_Desc(M3P_AMULET_TRAIL), cx, cy);
    trails[1] = M3_FireParticles(M3_Desc(M3P_AMULET_TRAIL2), cx, cy);
}

// Serves the unlock request that ApplyHitsCoin or UpdateBeetleCoin leaves on the coin. The request
// stays set while the cell's waveDelay is not zero, so the change waits for the wave; a removed
// coin never serves it. For a value without a case the request is simply dropped.
void CM3CoinItem::UpdateUnlock()
{
    CM3* b = g_m3Board;
    const CM3Cell* cell = b->CellAt(cellX, cellY);
    if (!unlock || removed || (cell && cell->waveDelay != 0))
        return;
    unlock = 0;
    switch (value) {
    case M3_COIN_DUSTY:
        BecomeGold(false);
        // The flash lasts one second. Meanwhile Render fades the dusty picture out over the gold,
        // and ApplyHitsCoin will not take the coin, since it asks for a flash of exactly 0.
        flash = 1.0;
        unlockSystem = M3_FireParticles(M3_Desc(M3P_COIN_FROM_DUSTY), x + b->CellW / 2.0, y + b->CellH / 2.0);
        break;
    case M3_COIN_STONED:
        BecomeGold(false);
        M3_StartDebris(x, y, M3DEBRIS_STONED_COIN);
        b->PlaySample(M3S_DIRTY_CLEAR);
        break;
    case M3_COIN_FROZEN:
        if (frozenIdle)
            frozenIdle->Stop(false);
        BecomeGold(true);
        break;
    case M3_COIN_BEETLE:
        BecomeGold(true);
        break;
    default:
        break;
    }
}

// Runs three stages: the idle clock that decides when to start, the turning of frames, and the
// shake. A shaking coin also has spinning set, which holds the idle clock still until the shake
// ends.
void CM3CoinItem::UpdateSpin(double dt)
{
    CM3* b = g_m3Board;
    if (!spinning && !removed) {
        bool gold = value == M3_COIN_GOLD;
        bool lockedForm = value == M3_COIN_DUSTY || value == M3_COIN_LOCKED || value == M3_COIN_STONED ||
                          value == M3_COIN_FROZEN;
        if (gold || lockedForm) {
            spinClock += dt;
            if (spinClock >= nextSpinWait) {
                spinClock = 0;
                int onBoard = b->coinsOnBoard;
                // The fewer coins are left, the more often they draw the eye. A gold coin waits 2
                // to 6 s when 3 are on the board, 8 to 15 s when there are 10, and 15 to 25 s from
                // 11 up. The count is the one ApplyHitsCoin last made.
                if (gold) {
                    if (onBoard < 4)
                        nextSpinWait = g_engine->Random_Float(2.0f, 6.0f);
                    else if (onBoard < 11)
                        nextSpinWait = g_engine->Random_Float(8.0f, 15.0f);
                    else
                        nextSpinWait = g_engine->Random_Float(15.0f, 25.0f);
                    // A blocked coin skips this turn, but its next wait has already been drawn, so
                    // it does not try again on every frame.
                    if (!trunkBlocked)
                        spinning = 1;
                } else {
                    if (value == M3_COIN_LOCKED)
                        nextSpinWait = g_engine->Random_Float(2.0f, 5.0f);
                    else if (onBoard < 4)
                        nextSpinWait = g_engine->Random_Float(2.0f, 6.0f);
                    else
                        nextSpinWait = g_engine->Random_Float(10.0f, 50.0f);
                    spinning = 1;
                    shaking = 1;
                    shakeTime = 1.0;
                    shakeTick = 0;
                }
            }
        }
        if (glow)
            glow->MoveTo(float(x + b->CellW / 2.0), float(y + b->CellH / 2.0), false);
    }
    if (spinning && !shaking) {
        // A flying coin spins faster and faster: 1.5 times the normal rate at the start and 6
        // times after one second.
        double speed = removed ? (flyClock * 3 + 1) * 1.5 : 1.0;
        frameClock += dt * speed;
        // The loop catches up after a long frame: from a clock of 0, a step of 0.12 s at normal
        // speed advances two frames and carries 0.02 s over.
        while (frameClock >= 0.05) {
            frameClock -= 0.05;
            if (++spinFrame > M3_COIN_FRAMES - 1) {
                spinFrame = 0;
                // A coin at rest stops after one full turn, back on frame 0. A taken coin wraps
                // round and keeps turning until it is gone.
                if (!removed) {
                    spinning = 0;
                    frameClock = 0;
                    break;
                }
            }
        }
    }
    if (shaking) {
        shakeTime -= dt;
        shakeTick += dt;
        if (shakeTime <= 0) {
            shaking = spinning = 0;
            shakeTime = 0;
            shakeX = shakeY = 0;
        } else if (shakeTick >= 0.04) {
            shakeTick = 0;
            // The shake dies down with the time left: up to 2.5 units each way at the start, and
            // up to 1 unit when 0.4 s remain. A new offset is picked at most once every 0.04 s.
            float t = float(2.5 * shakeTime);
            shakeX = g_engine->Random_Float(-t, t);
            shakeY = g_engine->Random_Float(-t, t);
        }
    }
}

// Moves only the drawn position; the half changes cells in StepJoiningHalf, which compares this x
// with the cell positions. While a busy blast target stands anywhere in the row, the slide's clock
// stands still, so the half resumes from where it stopped.
void CM3CoinItem::UpdateSlide(double dt)
{
    CM3* b = g_m3Board;
    bool blocked = false;
    for (int cx = 0; cx < M3_COLUMNS && !blocked; ++cx) {
        const CM3Cell* c = b->CellAt(cx, cellY);
        if (c && CM3Cell::IsBusy(c) && c->blastTarget)
            blocked = true;
    }
    if (blocked)
        return;
    // Played on the first moving frame rather than in StartHalfSlide, so a slide that a blast
    // holds back stays silent until it really begins.
    if (joinClock == 0)
        b->PlaySample(M3S_KEY_MOVING);
    joinClock += dt;
    double tx, ty;
    b->GetCellPosition(joinTargetX, cellY, &tx, &ty);
    double f = joinDuration > 0 ? joinClock / joinDuration : 1.0;
    x = joinFromX + (tx - joinFromX) * M3_EaseInOut(f);
    y = ty;
}

// Works in three phases once no cell has a beetle: wait out unlockDelay, start the effect, then
// fade the beetle picture. At the end it sets unlock, and UpdateUnlock makes the coin gold on a
// later update, because that step runs earlier in Update.
void CM3CoinItem::UpdateBeetleCoin(double dt)
{
    CM3* b = g_m3Board;
    if (value != M3_COIN_BEETLE || removed || unlock)
        return;
    for (const auto& c : b->cells)
        if (c && c->HasZhuk())
            return;
    if (beetleAlpha >= 1.0) {
        // The release is staggered coin by coin once the last beetle is
        // gone; a coin that was given no delay goes at once.
        if (unlockDelay > 0) {
            unlockDelay -= dt;
            if (unlockDelay > 0)
                return;
        }
        unlockDelay = 0;
        // Falling just below 1 marks the release as begun, so the effect and the sound start only
        // once. At 2 per second the remaining fade takes about 0.5 s.
        beetleAlpha = 0.99;
        beetleSystem = M3_FireParticles(M3_Desc(M3P_FROM_ZHUK), x + b->CellW / 2.0, y + b->CellH / 2.0);
        b->PlaySample(M3S_COIN_HALVES_JOINS);
        return;
    }
    beetleAlpha -= 2 * dt;
    if (beetleAlpha <= 0) {
        beetleAlpha = 0;
        unlock = 1;
    }
}

void CM3CoinItem::Update(double dt)
{
    CM3* b = g_m3Board;
    if (!b)
        return;

    // 1-2: the trunk's glow, the unlock effect, the flash.
    trunkGlow = Clamp01(trunkGlow + (trunkBlocked ? 2 * dt : -2 * dt));
    M3_UpdateParticles(unlockSystem, dt);
    flash = std::max(0.0, flash - dt);

    // 3: a freed form becomes gold once the blast wave has passed.
    UpdateUnlock();

    // 4: a taken coin flies off.
    if (removed) {
        flyClock += dt;
        x += vx * dt;
        y += vy * dt;
        vy = std::min(vy + gravity * dt, topSpeed);
        // With a fadeStart of 0.8 and a fadeTime of 0.25 the flight ends after 1.05 s, the moment
        // DrawAlpha reaches zero.
        if (flyClock >= fadeStart + fadeTime)
            removalFinished = 1;
        for (auto& t : trails) {
            if (!t)
                continue;
            t->MoveTo(float(x + b->CellW / 2.0), float(y + b->CellH / 2.0), false);
            M3_UpdateParticles(t, dt);
        }
    }

    // 5: fading in.
    if (appear) {
        appearClock += dt;
        if (appearClock > 1.0)
            appear = 0;
    }

    // 6: spins, shakes, the glow's place.
    UpdateSpin(dt);

    // 7: a filled shape turns into gold.
    if (transform) {
        transformClock += dt;
        if (transformClock >= 1.0) {
            transform = 0;
            transformClock = 0;
            BecomeGold(true);
        }
    }

    // 8: the particle systems; a frozen coin holds the level's end back.
    for (auto& s : slots)
        M3_UpdateParticles(s, dt);
    if (value == M3_COIN_GOLD && shine) {
        // A taken coin leaves its shine behind at the last place it had on the board.
        if (!removed)
            shine->MoveTo(float(x + b->CellW / 2.0), float(y + b->CellH / 2.0), false);
        M3_UpdateParticles(shine, dt);
    }
    M3_UpdateParticles(glow, dt);
    M3_UpdateParticles(frozenIdle, dt);
    M3_UpdateParticles(beetleSystem, dt);
    if (value == M3_COIN_FROZEN && !removed)
        b->endState = 0;

    // 9-11: a half moves when swapped or while it slides; a beetle coin
    // waits for the last beetle; a bursting coin runs the base update.
    if (IsHalf()) {
        // A sliding half skips the base update, so its position comes from UpdateSlide alone.
        if (joining)
            UpdateSlide(dt);
        else if (!removed)
            CM3Item::Update(dt);
    } else {
        UpdateBeetleCoin(dt);
        if (burst || burstBeam)
            CM3Item::Update(dt);
    }
    // Read last, so the coin's glow and spin respond on the next update. The glow then takes half
    // a second to come or go.
    if (value == M3_COIN_GOLD)
        trunkBlocked = b->trunkBlocking ? 1 : 0;
}

double CM3CoinItem::DrawAlpha() const
{
    double a = M3_ItemAlpha(appear != 0, appearClock, 0.5, 0.5);
    // The test on fadeTime also guards the division. With a fadeStart of 0.8 and a fadeTime of
    // 0.25, a flyClock of 0.9 gives a factor of 0.6.
    if (removed && fadeTime > 0 && flyClock > fadeStart)
        a *= std::max(0.0, 1 - (flyClock - fadeStart) / fadeTime);
    return a;
}

void CM3CoinItem::Render(int layer)
{
    const CM3* b = g_m3Board;
    if ((layer != 13 && layer != 27) || !b || removalFinished)
        return;
    double a = DrawAlpha();
    double px = x, py = y;
    if (shaking) {
        px += shakeX;
        py += shakeY;
    }
    const CTexture* const* pics = b->pictures;
    const CTexture* frame = b->coinFrames[std::clamp(spinFrame, 0, M3_COIN_FRAMES - 1)];
    if (trails[0])
        trails[0]->Render(a);
    // Squaring the alpha makes the second trail fade sooner than the first: at a = 0.5 it is drawn
    // at 0.125.
    if (trails[1])
        trails[1]->Render(a * a * 0.5);

    switch (value) {
    case M3_COIN_LEFT:
    case M3_COIN_RIGHT:
        M3_DrawCentred(pics[value == M3_COIN_LEFT ? M3T_COIN_LEFT : M3T_COIN_RIGHT], x, y, 0.5, a);
        break;
    case M3_COIN_SHAPE:
        if (transform) {
            // The two pictures overlap so that one of them is always at full strength: at t = 0.25
            // the shape is at 1 and the gold at 0.5, at 0.5 both are at 1, and at 0.75 the shape
            // is at 0.5.
            double t = transformClock;
            M3_DrawCentred(pics[M3T_COIN_SHAPE], x, y, 0.5, a * Clamp01((1 - t) * 2));
            M3_DrawCentred(b->coinFrames[0], x, y, 0.5, a * Clamp01(2 * t));
        } else {
            M3_DrawCentred(pics[M3T_COIN_SHAPE], x, y, 0.5, a);
        }
        break;
    case M3_COIN_STONED:
        M3_DrawCentred(pics[M3T_COIN_STONED], px, py, 1.0, a);
        break;
    case M3_COIN_FROZEN:
        M3_DrawCentred(pics[M3T_COIN_FROZEN], px, py, 0.5, a);
        break;
    default: {
        // The forms left to this case share the turning gold frame, with their own picture laid
        // over it. The test compares values by size, so the numeric order of the M3_COIN_
        // constants decides which ones a trunk hides.
        if (!(trunkBlocked && value >= M3_COIN_SHAPE))
            M3_DrawCentred(frame, px, py, 0.5, a);
        if (trunkGlow > 0)
            M3_DrawCentred(pics[M3T_COIN_TRUNK_BLOCKING], x, y, 0.5, trunkGlow * a);
        if (glow && !removed)
            glow->Render(a);
        if (value == M3_COIN_GOLD && shine && !removed)
            shine->Render(a);
        if (value == M3_COIN_DUSTY || flash > 0)
            M3_DrawCentred(pics[M3T_COIN_DUSTY], px, py, 0.5, (flash > 0 ? flash : 1.0) * a);
        if (value == M3_COIN_LOCKED)
            M3_DrawCentred(pics[M3T_COIN_LOCK], px, py, 0.5, a);
        if (value == M3_COIN_BEETLE)
            M3_DrawCentred(pics[M3T_COIN_WITH_BUG], px, py, 0.5, beetleAlpha * a);
        break;
    }
    }
    for (const auto& s : slots)
        if (s)
            s->Render(a);
    if (frozenIdle)
        frozenIdle->Render(a);
    // These two effects ignore the coin's own alpha and are drawn at full strength.
    if (beetleSystem)
        beetleSystem->Render(1.0);
    if (unlockSystem)
        unlockSystem->Render(1.0);
}

// ---- halves sliding together ----

namespace {

// Starts a half's slide to targetColumn: the cells it crosses (its own
// included) are held for it; 0.3 s a cell.
void StartHalfSlide(CM3& b, CM3CoinItem* half, int targetColumn, int direction)
{
    int from = half->cellX;
    int steps = std::abs(targetColumn - from);
    if (steps == 0)
        return;
    // From column 2 to column 5 this holds cells 2, 3, 4 and 5, whichever way the half travels.
    // StepJoiningHalf releases them one by one as the half leaves them.
    for (int cx = std::min(from, targetColumn); cx <= std::max(from, targetColumn); ++cx)
        if (CM3Cell* c = b.CellAt(cx, half->cellY)) {
            c->pending[M3_PENDING_JOIN] = 1;
            if (cx != from)
                c->clock = 0;
        }
    half->joinTargetX = targetColumn;
    // The direction outlives the slide. SlideRow uses it to keep a half from turning back until
    // ResetCoinDirections clears it.
    half->joinDirection = direction;
    half->joining = 1;
    half->joinClock = 0;
    half->joinDuration = kSlideSecondsPerCell * steps;
    half->joinFromX = half->x;
}

void ClearRowJoinFlags(CM3& b, int y, const CM3Cell* except = nullptr)
{
    for (int x = 0; x < M3_COLUMNS; ++x)
        if (CM3Cell* c = b.CellAt(x, y); c && c != except)
            c->pending[M3_PENDING_JOIN] = 0;
}

// Both halves give way to one gold coin in the other half's cell.
void FinishHalvesJoin(CM3& b, CM3Cell* halfCell, CM3Cell* otherCell)
{
    int y = otherCell->y;
    // This destroys both halves, so a caller must not use its pointer to either of them
    // afterwards. Their destructors report nothing to the board, because they are halves.
    halfCell->item.reset();
    otherCell->item.reset();
    auto coin = std::make_unique<CM3CoinItem>();
    // The cell is set before SetValue, which places the particles by it.
    coin->cellX = coin->targetX = otherCell->x;
    coin->cellY = coin->targetY = y;
    coin->SnapToCell();
    coin->appear = 0;
    coin->SetValue(M3_COIN_GOLD);
    otherCell->item = std::move(coin);
    b.PlaySample(M3S_COIN_HALVES_JOINS);
    ClearRowJoinFlags(b, y);
    ++b.coinsJoined;
}

// A sliding half steps into the next cell of its path once its drawn
// position has reached that cell; stepping onto a half of the other kind
// joins them (true: both halves are gone).
bool StepJoiningHalf(CM3& b, CM3CoinItem* half)
{
    if (!half->joining)
        return false;
    int y = half->cellY;
    int dir = half->joinTargetX > half->cellX ? 1 : -1;
    // One call may cross several cells if the drawn position has already passed them.
    while (half->joining) {
        CM3Cell* cur = b.CellAt(half->cellX, y);
        if (half->cellX == half->joinTargetX) {
            half->joining = 0;
            half->SnapToCell();
            if (cur)
                cur->pending[M3_PENDING_JOIN] = 0;
            return false;
        }
        int nx = half->cellX + dir;
        CM3Cell* next = b.CellAt(nx, y);
        double px, py;
        b.GetCellPosition(nx, y, &px, &py);
        // The half has not reached the next cell yet, so it keeps its present one and the next
        // call tries again.
        if (dir > 0 ? half->x < px : half->x > px)
            return false;
        if (!next || !cur)
            return false;
        // This must come before the test for an occupied cell, or the matching half would be
        // treated as an obstacle and end the slide.
        if (const CM3CoinItem* other = AsCoin(next->item.get()); other && other->IsHalf() && other->value != half->value) {
            FinishHalvesJoin(b, cur, next);
            return true;
        }
        if (next->item || next->incoming) {
            // Something took the cell: the half stays where it is.
            half->joining = 0;
            half->SnapToCell();
            ClearRowJoinFlags(b, y, cur);
            return false;
        }
        // Ownership passes to the next cell while the object stays where it is in memory, so the
        // half pointer remains good for the rest of the loop.
        next->item = std::move(cur->item);
        cur->pending[M3_PENDING_JOIN] = 0;
        half->cellX = half->targetX = nx;
    }
    return false;
}

// The slides of one row that holds a left and a right half (the last of
// each from the left).
void SlideRow(CM3& b, const CM3HitMask& mask, int y, int lx, int rx)
{
    // Both columns must hold halves here; ApplyHitsCoin calls this only after finding one of each
    // kind in the row.
    CM3CoinItem* left = AsCoin(b.CellAt(lx, y)->item.get());
    CM3CoinItem* right = AsCoin(b.CellAt(rx, y)->item.get());

    // Which cells a half may slide through: the halves' own, cells a blast
    // has just emptied, and cells of this turn's lines holding a piece that
    // nothing else waits for.
    bool free[M3_COLUMNS] = {};
    bool passedLeft = false, passedRight = false;
    for (int x = 0; x < M3_COLUMNS; ++x) {
        const CM3Cell* c = b.CellAt(x, y);
        if (x == lx)
            passedLeft = true;
        if (c) {
            const CM3Item* it = c->item.get();
            // The order of these tests matters: the halves' own cells count as free before
            // anything else is asked, while a tile or a lock rules out any other cell, even an
            // empty one.
            if (x == lx || x == rx)
                free[x] = true;
            else if (c->tile || c->IsLocked())
                free[x] = false;
            else if ((!passedLeft && c->HasRightWall()) || (passedRight && c->HasLeftWall()))
                free[x] = false;
            else if (!it && !c->incoming)
                free[x] = c->blastTarget && !c->pending[M3_PENDING_PATH];
            else
                free[x] = it && !c->incoming && mask.At(x, y) && AsStandart(it) && c->pendingBonusKind == 0 &&
                          !c->bonusCreation && !c->trembling && it->countdown == 0;
        }
        if (x == rx)
            passedRight = true;
    }
    // Free cells from column from in direction dir up to column limit,
    // with no wall between two of them.
    auto run = [&](int from, int dir, int limit) {
        int n = 0;
        for (int x = from + dir; dir > 0 ? x <= limit : x >= limit; x += dir) {
            // The wall between two neighbours is looked up on the left one of the pair. Going
            // right from column 2 to 3, or left from 3 to 2, the cell asked is column 2 both
            // times.
            const CM3Cell* wallOwner = b.CellAt(dir > 0 ? x - 1 : x, y);
            if (!b.CellAt(x, y) || !free[x] || (wallOwner && wallOwner->HasRightWall()))
                break;
            ++n;
        }
        return n;
    };
    // The other half's cell is free too, so an open row gives a run equal to the gap: with halves
    // at 2 and 5 the run covers 3, 4 and 5, which is 3. That is what the shared slide below tests
    // for.
    int leftRight = lx < rx ? run(lx, 1, rx) : 0;
    int leftLeft = run(lx, -1, 0);
    int rightLeft = lx < rx ? run(rx, -1, lx) : 0;
    int rightRight = run(rx, 1, M3_COLUMNS - 1);
    // A half that is removed or marked may not move at all, and one that has already slid may only
    // go on in the same direction. Without this a half could wander back and forth.
    auto limit = [](const CM3CoinItem* h, int& toLeft, int& toRight) {
        if (h->removed || h->marked)
            toLeft = toRight = 0;
        if (h->joinDirection == 1)
            toLeft = 0;
        if (h->joinDirection == -1)
            toRight = 0;
    };
    limit(left, leftLeft, leftRight);
    limit(right, rightLeft, rightRight);

    auto still = [](const CM3CoinItem* h) { return !h->joining && !h->removed && !h->marked && !h->swapMoving; };
    int gap = rx - lx;
    if (lx < rx && still(left) && still(right) && leftRight > 0 && rightLeft > 0 && leftRight >= gap) {
        // Both can close the gap: they share it.
        int leftSteps = gap / 2;
        // Both halves aim at the same column. At 2 and 5 the gap is 3, so the left moves one cell
        // to 3 and the right two cells to 3. With a gap of 1 the left stays put and the right
        // slides onto it.
        if (leftSteps > 0)
            StartHalfSlide(b, left, lx + leftSteps, 1);
        StartHalfSlide(b, right, rx - (gap - leftSteps), -1);
        return;
    }
    // When the gap cannot be shared, each half moves on its own: towards the other as far as the
    // row is free, or else outwards.
    if (still(left)) {
        if (leftRight > 0)
            StartHalfSlide(b, left, lx + leftRight, 1);
        else if (leftLeft > 0)
            StartHalfSlide(b, left, lx - leftLeft, -1);
    }
    if (still(right)) {
        if (rightLeft > 0)
            StartHalfSlide(b, right, rx - rightLeft, -1);
        else if (rightRight > 0)
            StartHalfSlide(b, right, rx + rightRight, 1);
    }
}

} // namespace

// ---- the board's coin routines ----

void CM3::ApplyHitsCoin(const CM3HitMask& mask, bool blastMode)
{
    // The count of coins on the board (a pair of halves counts once).
    coinsOnBoard = 0;
    bool anyHalf = false;
    for (const auto& c : cells) {
        const CM3CoinItem* coin = c ? AsCoin(c->item.get()) : nullptr;
        if (!coin)
            continue;
        // Right halves are left out, so a left and a right together add one.
        if (coin->value != M3_COIN_RIGHT)
            ++coinsOnBoard;
        if (coin->IsHalf())
            anyHalf = true;
    }

    // Lines next to coins take gold ones and free dusty ones.
    if (!blastMode) {
        for (int x = 0; x < M3_COLUMNS; ++x) {
            for (int y = 0; y < M3_ROWS; ++y) {
                CM3Cell* c = CellAt(x, y);
                CM3CoinItem* coin = c ? AsCoin(c->item.get()) : nullptr;
                if (!coin || c->IsShielded())
                    continue;
                for (const auto& d : M3_HIT_NEIGHBOURS) {
                    // Checked again for each neighbour; a coin already marked or counting down is
                    // not hit a second time.
                    if (coin->marked || coin->countdown != 0)
                        break;
                    int nx = x + d[0], ny = y + d[1];
                    if (!mask.At(nx, ny) || M3_WallBetween(c, d[0], d[1]))
                        continue;
                    if (coin->value == M3_COIN_GOLD && coin->flash == 0) {
                        coin->marked = 1;
                        coin->removalReason = 'M';
                        if (hints)
                            hints->ResetTimer();
                        break;
                    }
                    // Only the request is set here; UpdateUnlock makes the change when the wave
                    // has passed. Testing unlock first keeps the sound from repeating while the
                    // coin waits.
                    if (coin->value == M3_COIN_DUSTY && !coin->unlock) {
                        coin->unlock = 1;
                        PlaySample(M3S_BREAK_LEAF);
                        break;
                    }
                }
            }
        }
    }

    // Halves slide towards each other.
    if (anyHalf) {
        for (int y = 0; y < M3_ROWS; ++y) {
            // Every sliding half of the row moves on first.
            for (int x = 0; x < M3_COLUMNS; ++x) {
                // These steps come before the search for the row's halves, since a step can move a
                // half to another column or replace both with a gold coin.
                CM3Cell* c = CellAt(x, y);
                CM3CoinItem* half = c ? AsCoin(c->item.get()) : nullptr;
                if (half && half->IsHalf() && half->joining && half->cellX == x)
                    StepJoiningHalf(*this, half);
            }
            int lx = -1, rx = -1;
            for (int x = 0; x < M3_COLUMNS; ++x) {
                const CM3Cell* c = CellAt(x, y);
                int v = c ? CoinValue(c->item.get()) : 0;
                if (v == M3_COIN_LEFT)
                    lx = x;
                else if (v == M3_COIN_RIGHT)
                    rx = x;
            }
            if (lx < 0 || rx < 0)
                ClearRowJoinFlags(*this, y);
            else
                SlideRow(*this, mask, y, lx, rx);
        }
    }

    if (hints)
        hints->OfferHalfCoinHint();
}

// Tests a layout given as a grid of items, while the walls come from the real cells. Only
// neighbours in the same row count, the left one first. A success also tells the hints that this
// pair is done, so the call is more than a plain query.
bool CM3::JoinsCoinHalves(CM3Item* const* grid, int x1, int y1, int x2, int y2)
{
    if (!M3_OnBoard(x1, y1) || !M3_OnBoard(x2, y2))
        return false;
    // The half among the two (the second when both are halves).
    int hx = -1, hy = -1;
    // The later match overwrites the earlier one. StartCoinHalvesJoin repeats this choice, and the
    // two must stay in step or the slide would start from a different half than the one tested.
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
    int want = static_cast<const CM3CoinItem*>(half)->value == M3_COIN_LEFT ? M3_COIN_RIGHT : M3_COIN_LEFT;
    const CM3Cell* cell = CellAt(hx, hy);
    const CM3Cell* left = CellAt(hx - 1, hy);
    CM3Item* other = nullptr;
    // The check on left also keeps the grid index from running off the row at column 0.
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

// Reads the board's own cells rather than a grid, so the items must already stand where the swap
// put them. One half slides a single cell onto the other, which stays still, and StepJoiningHalf
// joins them on arrival.
bool CM3::StartCoinHalvesJoin(int x1, int y1, int x2, int y2)
{
    if (!M3_OnBoard(x1, y1) || !M3_OnBoard(x2, y2))
        return false;
    // The same half as the swap test chose.
    CM3CoinItem* half = nullptr;
    for (int k = 0; k < 2; ++k) {
        CM3Cell* c = CellAt(k ? x2 : x1, k ? y2 : y1);
        CM3CoinItem* coin = c ? AsCoin(c->item.get()) : nullptr;
        if (coin && coin->IsHalf() && !coin->joining)
            half = coin;
    }
    if (!half)
        return false;
    int hx = half->cellX, hy = half->cellY;
    int want = half->value == M3_COIN_LEFT ? M3_COIN_RIGHT : M3_COIN_LEFT;
    const CM3Cell* cell = CellAt(hx, hy);
    const CM3Cell* left = CellAt(hx - 1, hy);
    const CM3Cell* right = CellAt(hx + 1, hy);
    if (left && !left->HasRightWall() && CoinValue(left->item.get()) == want) {
        StartHalfSlide(*this, half, hx - 1, -1);
        return true;
    }
    if (right && cell && !cell->HasRightWall() && CoinValue(right->item.get()) == want) {
        StartHalfSlide(*this, half, hx + 1, 1);
        return true;
    }
    return false;
}

// Lets each half slide either way again.
void CM3::ResetCoinDirections()
{
    for (auto& c : cells)
        if (CM3CoinItem* coin = c ? AsCoin(c->item.get()) : nullptr)
            if (coin->IsHalf())
                coin->joinDirection = 0;
}

void CM3::StaggerValue9Coins()
{
    std::vector<CM3CoinItem*> coins;
    for (auto& c : cells) {
        if (!c)
            continue;
        // One beetle left anywhere cancels the whole call, and no delay is changed.
        if (c->HasZhuk())
            return;
        CM3CoinItem* coin = AsCoin(c->item.get());
        if (coin && coin->value == M3_COIN_BEETLE)
            coins.push_back(coin);
    }
    // A shuffle, so that the coins are released in random order rather than in the order of the
    // cells.
    for (size_t i = coins.size(); i > 1; --i)
        std::swap(coins[i - 1], coins[size_t(M3_Rand()) % i]);
    // Three coins get delays of 0.01, 0.21 and 0.41 s, which UpdateBeetleCoin counts down.
    for (size_t i = 0; i < coins.size(); ++i)
        coins[i]->unlockDelay = 0.01 + 0.2 * double(i);
}
