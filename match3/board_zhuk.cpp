/*
 * Beetles and the table of flying objects.
 *
 * A beetle appears (1 s), sleeps until a hit next to it with no wall
 * between wakes it, then walks one free neighbouring cell per move of the
 * player. Hits cost it lives; a dead beetle leaves through the table of
 * flying objects (100 entries), and a coin-carrying one leaves a coin.
 */
#include <cmath>
#include <cstdio>

#include "effects/curve_mover.h"
#include "engine/engine.h"
#include "match3/board_local.h"
#include "match3/items/coin.h"
#include "match3/items/standart.h"
#include "services/resources/font.h"
#include "services/resources/resource_cache.h"
#include "services/resources/resource_loaders.h"
#include "services/resources/texture.h"

namespace {

// These values index the name table in ZhukScene and must stay in its order.
enum { kSceneIdle = 0, kSceneGo = 1, kSceneFly = 2 };
constexpr double kRadPerDeg = 3.1415926 / 180;
// Random picks of a direction before the beetle takes the first free side.
constexpr int kDirectionTries = 16;

// Advances the beetle's animation; true when it finished a loop. Without a
// scene a loop lasts one second, so the beetle still keeps its rhythm.
bool AdvanceAnim(CM3Zhuk& z, double dt)
{
    if (!z.anim)
        return false;
    CSceneAnimation& a = *z.anim;
    // A missing scene or loader counts as zero frames. Zero or one frame can never show a wrap, so
    // those cases run on loopClock instead.
    int count = a.scene && g_resourceLoaders.sceneFrameCount ? g_resourceLoaders.sceneFrameCount(a.scene) : 0;
    if (count <= 1) {
        z.loopClock += dt;
        if (z.loopClock >= 1.0) {
            // Subtracting keeps the remainder: a clock at 1.02 carries 0.02 into the next loop, so
            // the rhythm does not drift.
            z.loopClock -= 1.0;
            return true;
        }
        return false;
    }
    int before = a.frame;
    a.Update(dt);
    // A frame number lower than before the update means that the animation wrapped, for example
    // from 29 to 0.
    return a.frame < before;
}

// The new scene starts from its first frame with both clocks at zero, so the next loop end
// reported by AdvanceAnim belongs to this scene.
void SetScene(CM3& b, CM3Zhuk& z, int which)
{
    if (!z.anim)
        return;
    z.anim->scene = b.ZhukScene(which);
    z.anim->frame = 0;
    z.anim->elapsed = 0;
    z.loopClock = 0;
}

// A cell a beetle may walk into.
bool FreeForZhuk(const CM3Cell* c)
{
    // A cell without an item is refused as well: beetles walk only onto cells that hold something.
    if (!c || c->HasZhuk() || CM3Cell::IsBusy(c) || c->IsLocked() || !c->item)
        return false;
    switch (c->item->type) {
    case M3_ITEM_STONE:
    case M3_ITEM_BOX:
    case M3_ITEM_FIRE_SOURCE:
    case M3_ITEM_KEY:
    case M3_ITEM_KAPLJA:
    case M3_ITEM_MOVING_OBJECT:
    case M3_ITEM_BOMB:
    case M3_ITEM_CANNON:
    case M3_ITEM_TRUNK:
    case M3_ITEM_BOTTLE:
    case M3_ITEM_STUMP:
        return false;
    case M3_ITEM_COIN: {
        int v = CoinValue(c->item.get());
        // Coins of value 3, 4, 6 and 9 block the way, all others can be walked over.
        return v != 3 && v != 4 && v != 6 && v != 9;
    }
    default:
        return true;
    }
}

// The step must be one cell along one axis. dx is looked at first, and anything that is not left,
// right or up is taken as down.
bool WallToward(const CM3Cell* c, int dx, int dy)
{
    if (dx < 0)
        return c->HasLeftWall();
    if (dx > 0)
        return c->HasRightWall();
    if (dy < 0)
        return c->HasTopWall();
    return c->HasBottomWall();
}

} // namespace

double ZhukEase(double t, double d)
{
    static const double table[21] = { 0,     0.014, 0.04,  0.073, 0.122, 0.174, 0.237, 0.3,   0.36,  0.422, 0.5,
                                      0.56,  0.64,  0.729, 0.865, 0.994, 1.064, 1.113, 1.109, 1.029, 1.0 };
    // Written this way the test also catches a NaN duration, and a zero one never reaches the
    // division.
    if (!(d > 0))
        return 1.0;
    double p = t / d;
    if (p > 1)
        return 1.0;
    if (p <= 0)
        return 0.0;
    int i = 0;
    double start = 0;
    while (i < 20 && start + 0.05 <= p) {
        start += 0.05;
        ++i;
    }
    // Repeated adding of 0.05 can end at entry 20 when p is close to 1, and the interpolation
    // below would then read past the table.
    if (i >= 20)
        return 1.0;
    double f = (p - start) / 0.05;
    return table[i] + (table[i + 1] - table[i]) * f;
}

CScene2D* CM3::ZhukScene(int which)
{
    static const char* const names[3] = {
        "graph\\m3\\zhuk\\fig_spec_BUG_anim_idle_01.scn",
        "graph\\m3\\zhuk\\fig_spec_BUG_anim_go.scn",
        "graph\\m3\\zhuk\\fig_spec_BUG_anim_fly.scn",
    };
    if (which < 0 || which > 2)
        return nullptr;
    // Scenes are fetched on first use and kept. While the cache is absent or gave nothing, the
    // result is null and the next call tries again.
    if (!zhukScenes[which] && g_resourceCache)
        zhukScenes[which] = g_resourceCache->GetScene(names[which]);
    return zhukScenes[which];
}

void CM3::AddZhuk(int x, int y, int kind)
{
    CM3Cell* c = CellAt(x, y);
    if (!c)
        return;
    // The flag is tested besides the state because a walking beetle sets it on its destination,
    // where the state is still 0.
    if (c->zhuk.state != 0 || c->zhuk.flag) {
        // One beetle per cell: a second one onto an occupied cell is dropped.
        Log("cell (%d, %d) has a beetle already", x, y);
        return;
    }
    CM3Zhuk& z = c->zhuk;
    z = CM3Zhuk();
    z.serial = zhukSerial++;
    z.state = 1;
    z.kind = kind;
    // Kinds 3 and 4 take four hits, the others one.
    z.lives = kind == 3 || kind == 4 ? 4 : 1;
    static const double headings[4] = { 0, 90, 180, 270 };
    // Headings run 0 up, 90 left, 180 down and 270 right, matching the ones UpdateZhuk sets when a
    // step starts.
    z.heading = z.targetHeading = headings[M3_Rand() % 4];
    z.phase = 0;
    // The random value becomes the animation's frame rate, so beetles do not move in unison.
    z.speed = g_engine->Random_Float(25.0f, 35.0f);
    z.randomInt = g_engine->Random_Int(0, 2);
    z.runCounter = 0;
    z.stepClock = 0;
    z.anim = std::make_unique<CSceneAnimation>();
    z.anim->scene = ZhukScene(kSceneIdle);
    z.anim->SetFps(z.speed);
    z.flag = 1;
}

void CM3::WakeZhuks(const CM3HitMask& mask)
{
    for (int x = 0; x < M3_COLUMNS; ++x) {
        for (int y = 0; y < M3_ROWS; ++y) {
            CM3Cell* c = CellAt(x, y);
            if (!c || c->zhuk.state != 2)
                continue;
            // A sleeper of kind 5 needs no hit beside it: any call wakes it, and it goes on as
            // kind 1.
            if (c->zhuk.kind == 5) {
                c->zhuk.state = 3;
                c->zhuk.kind = 1;
                continue;
            }
            static const int dirs[4][2] = { { 0, 1 }, { 0, -1 }, { 1, 0 }, { -1, 0 } };
            for (const auto& d : dirs) {
                int nx = x + d[0], ny = y + d[1];
                // The mask is read at the neighbour, but the wall is asked of the beetle's own
                // cell. One open side with a hit is enough.
                if (M3_OnBoard(nx, ny) && mask.At(nx, ny) && !WallToward(c, d[0], d[1])) {
                    c->zhuk.state = 3;
                    break;
                }
            }
        }
    }
}

// TrySwap calls this for each accepted swap. A step sets stepPending to 1, so the next accepted
// swap brings it to 0 and allows one more step.
void CM3::CountDownZhuks()
{
    for (auto& c : cells)
        if (c && c->zhuk.stepPending > 0)
            --c->zhuk.stepPending;
}

bool CM3::IsAnyZhukMoving() const
{
    for (const auto& c : cells)
        if (c && c->zhuk.state == 4)
            return true;
    return false;
}

// Runs the beetle through its states: 1 appearing, 2 asleep, 3 awake and waiting, 4 walking.
// States 0 and 2 do nothing here but let the flash fade; a sleeper leaves state 2 only through
// WakeZhuks.
void CM3Cell::UpdateZhuk(double dt)
{
    CM3* b = g_m3Board;
    if (!b)
        return;
    CM3Zhuk& z = zhuk;
    switch (z.state) {
    case 1:
        z.stateClock += dt;
        if (z.stateClock > 1.0) {
            z.stateClock = 0;
            z.state = 2;
        }
        break;
    case 3: {
        bool loopEnded = AdvanceAnim(z, dt);
        if (loopEnded) {
            // Phase 2 means that the walking scene is still playing after a step. Its loop is
            // allowed to finish, and only then does the idle scene return.
            if (z.phase == 2)
                z.idleLoops = 0;
            if (z.idleLoops == 0) {
                z.idleLoops = g_engine->Random_Int(3, 6);
                z.phase = 0;
                SetScene(*b, z, kSceneIdle);
            } else {
                --z.idleLoops;
            }
        }
        z.stepClock += dt;
        static const int dirs[4][2] = { { 0, 1 }, { 0, -1 }, { 1, 0 }, { -1, 0 } };
        auto freeSide = [&](int dx, int dy) {
            return !WallToward(this, dx, dy) && FreeForZhuk(b->CellAt(x + dx, y + dy));
        };
        bool anyFree = false;
        for (const auto& d : dirs)
            anyFree = anyFree || freeSide(d[0], d[1]);
        // A step starts only on the frame an animation loop ends. If another condition fails on
        // that frame, the beetle waits for the next loop. stepClock runs only in state 3, so after
        // arriving it also rests for more than half a second.
        if (!anyFree || IsLocked() || !b->flyingBonuses.empty() || z.stepPending != 0 || z.stepClock <= 0.5 ||
            !loopEnded || z.cannonHit || b->hint)
            break;

        b->PlaySample(M3S_ZHUK_MOVING);
        z.stateClock = 0;
        z.state = 4;
        z.phase = 2;
        SetScene(*b, z, kSceneGo);
        int dx = 0, dy = 0;
        bool random = false, found = false;
        for (int tries = 0; tries < kDirectionTries && !found; ++tries) {
            // While runCounter lasts, the direction of the last random step is tried first. Each
            // blocked try uses up one count, and at zero the picks become random again.
            if (z.runCounter == 0) {
                random = true;
                bool horizontal = (M3_Rand() & 1) != 0;
                int sign = (M3_Rand() & 1) != 0 ? 1 : -1;
                dx = horizontal ? sign : 0;
                dy = horizontal ? 0 : sign;
            } else {
                random = false;
                dx = z.dirX;
                dy = z.dirY;
                --z.runCounter;
            }
            found = freeSide(dx, dy);
        }
        // anyFree above has already shown that at least one side is open, so this search finds it
        // and dx, dy never stay at 0, 0.
        if (!found) {
            // The random picks kept missing: the first free side, in a fixed order.
            for (const auto& d : dirs)
                if (!found && freeSide(d[0], d[1])) {
                    dx = d[0];
                    dy = d[1];
                    found = true;
                }
            random = false;
        }
        if (random) {
            z.runCounter = g_engine->Random_Int(1, 3);
            z.dirX = dx;
            z.dirY = dy;
        } else {
            z.runCounter = 0;
        }
        z.stepPending = 1;
        z.stepClock = 0;
        z.destX = x + dx;
        z.destY = y + dy;
        // The flag reserves the destination for the whole walk, so AddZhuk puts no second beetle
        // there. The state stays 0 until the walker arrives.
        if (CM3Cell* dest = b->CellAt(z.destX, z.destY))
            dest->zhuk.flag = 1;
        if (dx < 0) {
            z.targetHeading = 90;
        } else if (dx > 0) {
            // Up is written as 360 here so that turning right goes from 360 to 270, a quarter
            // turn, instead of from 0 to 270 the long way round. Turning up from 270 uses 360 for
            // the same reason.
            if (z.heading == 0)
                z.heading = 360;
            z.targetHeading = 270;
        } else if (dy < 0) {
            z.targetHeading = z.heading == 270 ? 360 : 0;
        } else {
            z.targetHeading = 180;
        }
        break;
    }
    case 4: {
        AdvanceAnim(z, dt);
        z.stateClock += dt;
        if (z.stateClock >= 1.0) {
            z.state = 3;
            // 360 served only for the turn; stored headings go back to 0, which the comparisons
            // above rely on.
            z.heading = z.targetHeading == 360 ? 0 : z.targetHeading;
            z.stateClock = 0;
            CM3Cell* dest = b->CellAt(z.destX, z.destY);
            if (dest && dest != this) {
                // The whole beetle, animation included, moves to the new cell, and this cell is
                // then reset, which also clears its flag.
                dest->zhuk = std::move(z);
                dest->zhuk.flag = 1;
                zhuk = CM3Zhuk();
            }
        }
        break;
    }
    default:
        break;
    }
    // The member is read again because the beetle may just have moved away, leaving a fresh record
    // here.
    if (zhuk.flash > 0)
        zhuk.flash = std::max(0.0, zhuk.flash - dt);
}

// A walking beetle counts in one cell at a time: in the cell it leaves up to 0.5 s, in its
// destination after that. At 0.3 s the old cell answers true, at 0.7 s the new one.
bool CM3Cell::IsZhukActive() const
{
    const CM3* b = g_m3Board;
    if (!zhuk.flag)
        return false;
    if (zhuk.state == 0) {
        if (!b)
            return false;
        for (const auto& c : b->cells)
            if (c && c->zhuk.state == 4 && c->zhuk.destX == x && c->zhuk.destY == y && c->zhuk.stateClock > 0.5)
                return true;
        return false;
    }
    return zhuk.state < 4 || zhuk.stateClock <= 0.5;
}

// Returns true when a beetle took the hit, whether or not it died. During a walk the hit follows
// the same halfway rule as IsZhukActive.
bool CM3Cell::HitZhuk(bool force)
{
    CM3* b = g_m3Board;
    if (!b || !zhuk.flag)
        return false;
    if (zhuk.state == 0) {
        // The cell only awaits a beetle: a late hit reaches the walker.
        for (auto& c : b->cells)
            if (c && c.get() != this && c->zhuk.state == 4 && c->zhuk.destX == x && c->zhuk.destY == y &&
                c->zhuk.stateClock > 0.5)
                return c->HitZhuk(true);
        return false;
    }
    if (!(zhuk.state < 4 || force || zhuk.stateClock <= 0.5))
        return false;
    if (--zhuk.lives > 0)
        return true;

    // This must come before the beetle is reset below, because the animation is moved out of it
    // into the table.
    b->RegisterFlyingObject(this);
    // A beetle killed on its way no longer needs its destination, so the reservation is released
    // unless a beetle is there already.
    if (zhuk.state == 4)
        if (CM3Cell* dest = b->CellAt(zhuk.destX, zhuk.destY))
            if (dest->zhuk.state == 0)
                dest->zhuk.flag = 0;
    // Kinds 2 and 4 carry the coin. It replaces only a standart item; over anything else the
    // beetle dies without leaving one.
    if ((zhuk.kind == 2 || zhuk.kind == 4) && CM3Item::GetType(item.get()) == M3_ITEM_STANDART) {
        item->Remove();
        item.reset();
        ++b->coinsToCollect;
        auto coin = std::make_unique<CM3CoinItem>();
        coin->cellX = coin->targetX = x;
        coin->cellY = coin->targetY = y;
        coin->SnapToCell();
        coin->SetValue(1);
        item = std::move(coin);
    }
    zhuk = CM3Zhuk();
    b->StaggerValue9Coins();
    return true;
}

void CM3Cell::RenderZhuk(double alpha)
{
    const CM3* b = g_m3Board;
    if (!b || zhuk.state == 0)
        return;
    CM3Zhuk& z = zhuk;
    double a = alpha;
    // The appearing state lasts one second, so its clock serves directly as the opacity from 0 to
    // 1. A running flash overrides both this and the given alpha.
    if (z.state == 1)
        a = z.stateClock;
    if (z.flash > 0)
        a = z.flash;
    double heading = z.heading;
    double px = sx, py = sy;
    if (z.state == 4) {
        // A quarter turn of 90 degrees takes 0.5 s; a half turn of 180 exceeds 100 and takes 0.8
        // s. Both end before the one-second walk does.
        double turn = std::fabs(z.targetHeading - z.heading) > 100 ? 0.8 : 0.5;
        if (z.stateClock <= turn)
            heading = z.heading + ZhukEase(z.stateClock, turn) * (z.targetHeading - z.heading);
        else
            heading = z.targetHeading;
        double c = z.stateClock;
        // The walk speeds up in the first half and slows down in the second: 0.25 s gives 0.125 of
        // the way, 0.5 s gives 0.5 and 0.75 s gives 0.875.
        double s = c < 0.5 ? 2 * c * c : 1 - 2 * (1 - c) * (1 - c);
        double dx, dy;
        b->GetCellPosition(z.destX, z.destY, &dx, &dy);
        px += (dx - sx) * s;
        py += (dy - sy) * s;
    }
    CTexture::Render(b->zhukShadow, px - 33, py - 33, a * 0.8, 1.0, 0.0, false);
    double angle = -heading * kRadPerDeg;
    if (z.anim)
        z.anim->Render(a, px + 27.5, py + 27.5, angle, 0.5);
    // The drawn position and angle are kept so that a killed beetle takes off from where it was
    // last seen.
    z.drawX = px + 27;
    z.drawY = py + 27;
    z.drawAngle = angle;
    if (b->smallFont) {
        char text[16] = "";
        // Coin carriers show C, followed by the lives while more than one is left, such as C4.
        // Other beetles show a bare number from two lives up and nothing for the last one.
        if (z.kind == 2 || z.kind == 4) {
            if (z.lives < 2)
                std::snprintf(text, sizeof text, "C");
            else
                std::snprintf(text, sizeof text, "C%d", z.lives);
        } else if (z.lives >= 2) {
            std::snprintf(text, sizeof text, "%d", z.lives);
        }
        if (text[0])
            b->smallFont->RenderAlpha(px - 20, py - 20, text, a, 1.0, 0);
    }
}

// ---- flying objects ----

void CM3::RegisterFlyingObject(CM3Cell* cell)
{
    if (!cell || !cell->zhuk.anim)
        return;
    // An entry is free when it has no animation. The table takes over ownership of the beetle's
    // animation.
    for (CM3FlyingObject& f : flyingObjects) {
        if (f.anim)
            continue;
        flyingObjectsActive = true;
        f.anim = std::move(cell->zhuk.anim);
        // drawAngle holds the negated heading in radians; this turns it back into degrees and
        // shifts it by at most one full turn, so a heading of 90 is stored as 270.
        double deg = cell->zhuk.drawAngle / kRadPerDeg;
        if (deg > 360)
            deg -= 360;
        if (deg < 0)
            deg += 360;
        f.angle = deg;
        f.x = cell->zhuk.drawX;
        f.y = cell->zhuk.drawY;
        return;
    }
    // The table is full: this beetle simply disappears.
}

void CM3::UpdateFlyingObjects(double dt)
{
    if (!flyingObjectsActive)
        return;
    // The flag is rebuilt on each pass: it stays set only if some entry is still in flight, and
    // otherwise later calls return at once.
    flyingObjectsActive = false;
    for (CM3FlyingObject& f : flyingObjects) {
        if (f.mover) {
            f.mover->UpdateEaseInOut(dt);
            f.x = f.mover->x;
            f.y = f.mover->y;
            // Dropping the animation frees the entry for another beetle. The rest of the pass has
            // to be skipped because it would use that animation.
            if (f.mover->finished) {
                f.mover.reset();
                f.anim.reset();
                continue;
            }
            f.anim->Update(dt);
            flyingObjectsActive = true;
        } else if (f.anim) {
            // An entry with an animation but no mover has just been registered. The sound, the
            // flying scene and the path are set up once here, and movement begins with the next
            // call.
            PlaySample(M3S_ZHUK_FLY);
            f.anim->scene = ZhukScene(kSceneFly);
            f.anim->frame = 0;
            f.anim->elapsed = 0;
            f.mover = std::make_unique<CCurveMover>();
            double tx, ty;
            double a = f.angle;
            // The stored angle picks one of four end points by quarter; an angle of 100, for
            // example, flies to (-100, 380).
            if (std::fabs(a) < 45) {
                tx = 683;
                ty = -100;
            } else if (a < 135) {
                tx = -100;
                ty = 380;
            } else if (a < 225) {
                tx = 683;
                ty = 850;
            } else {
                tx = 1446;
                ty = 380;
            }
            f.mover->StartRandomArc(f.x, f.y, tx, ty);
            flyingObjectsActive = true;
        }
    }
}

void CM3::RenderFlyingObjects()
{
    for (CM3FlyingObject& f : flyingObjects) {
        if (!f.anim)
            continue;
        // Until the first update has created a mover, the beetle keeps the angle it was registered
        // with; in flight it turns along its path.
        double angle = f.mover ? 3.1415926 / 2 - f.mover->GetHeading() : f.angle * kRadPerDeg;
        f.anim->Render(1.0, f.x, f.y, angle, 0.5);
    }
}

void CM3::FreeFlyingObjects()
{
    // RegisterFlyingObject sets the flag with every entry it fills, so a clear flag means that
    // there is nothing to free.
    if (!flyingObjectsActive)
        return;
    for (CM3FlyingObject& f : flyingObjects) {
        f.mover.reset();
        f.anim.reset();
        f = CM3FlyingObject();
    }
    flyingObjectsActive = false;
}
