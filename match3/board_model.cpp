/*
 * The board model: the grid of cells, their accessors, clearing a level,
 * the board's samples and the small shared helpers.
 */
#include <cstdarg>
#include <cstdio>

#include "effects/beam_particle_system.h"
#include "effects/curve_mover.h"
#include "effects/lightning.h"
#include "dialogs/help.h"
#include "dialogs/hint.h"
#include "dialogs/options.h"
#include "effects/particle_system.h"
#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "match3/board_local.h"
#include "match3/hints/hint_scheduler.h"
#include "match3/items/bonus.h"
#include "match3/items/bonus_flight.h"
#include "match3/items/debris.h"
#include "platform/crt.h"
#include "services/media/sound_manager.h"
#include "services/resources/resource_cache.h"
#include "services/resources/texture.h"

// Stores the board's cell grid and level state, and gives the other board code bounds-checked ways
// to reach them. Most lookups go through CellAt, which answers null both off the board and where
// the level has no cell, so callers need one test for the two cases. Code without a board of its
// own, such as the wall queries of a cell, M3_StartDebris and LayoutCellRect, goes through
// g_m3Board and must cope with it being null. ClearBoard returns the level state to its starting
// values, and the destructor runs it before releasing anything else. Sounds and effects are
// addressed by their position in the name tables below.
CM3* g_m3Board = nullptr;
CM3HitMask g_m3HitMask;
int g_m3ItemSerial = 0;

// The position in this table is the sample id: LoadSamples puts name i into samples[i], and
// PlaySample(1) therefore plays tile_collected.ogg. Inserting or moving a name shifts the ids
// after it, so the ids must change in step.
const char* const M3_SAMPLE_NAMES[M3S_COUNT] = {
    "QR_activated.ogg", "tile_collected.ogg", "bottle_drop.ogg", "item_from_trunk.ogg",
    "trunk_activated.ogg", "trunk_active.ogg", "collapse3a.ogg", "shield_hit.ogg",
    "second_collapse.ogg", "break_ice.ogg", "spawn_ice.ogg", "break_leaf.ogg",
    "box_explosion.ogg", "bonus_star.ogg", "rocket_start.ogg", "fog_disabled.ogg",
    "bonus_m6.ogg", "bonus_m7.ogg", "bonus_appears.ogg", "bonus_shuffle.ogg",
    "item_drop.ogg", "coin_taken.ogg", "key_moving.ogg", "drop_figures.ogg",
    "drop_figures2.ogg", "lock_unlocked.ogg", "LevelCompleteFanfares.ogg", "click_timed.ogg",
    "gold_to_shape.ogg", "button_bomb_start.ogg", "button_bomb_explode.ogg", "button_bomb_frozen.ogg",
    "ChainClear.ogg", "DirtyClear.ogg", "CannonShot.ogg", "FireAppears.ogg",
    "GroundClear.ogg", "CannonExplosion.ogg", "level_complete_transfer.ogg", "zhuk_fly.ogg",
    "zhuk_moving.ogg", "remove_aurora.ogg", "star_appears.ogg", "coin_halves_joins.ogg",
    "bug_coin_unlocked.ogg", "locked_area_clear.ogg", "level_complete_firework.ogg", "stump_disappears.ogg",
    "collapse_to_stump.ogg", "ironbox_moving.ogg",
};

// Indexed like the samples: LoadEffectDescs stores the description of name i in particleDescs[i],
// so the order here must agree with the particle ids.
const char* const M3_PARTICLE_NAMES[M3P_COUNT] = {
    "particles\\activator_blue.psi",
    "particles\\activator_red.psi",
    "particles\\amulet_trail.psi",
    "particles\\amulet_trail2.psi",
    "particles\\ball_mech_explosion.psi",
    "particles\\ball_mech_explosion2.psi",
    "particles\\black_fog.psi",
    "particles\\bomb1-flight.psi",
    "particles\\bomb1.psi",
    "particles\\bomb2-flight.psi",
    "particles\\bomb2.psi",
    "particles\\bomb_mech_explosion.psi",
    "particles\\bomb_mech_explosion2.psi",
    "particles\\bonus_appears.psi",
    "particles\\bonus_explosion1-1.psi",
    "particles\\bonus_explosion1-2.psi",
    "particles\\bonus_explosion2-1.psi",
    "particles\\bonus_explosion2-2.psi",
    "particles\\bonus_trails.psi",
    "particles\\bottle.psi",
    "particles\\bottle_explosion.psi",
    "particles\\box_mech_explosion.psi",
    "particles\\button1-1.psi",
    "particles\\button1-2.psi",
    "particles\\button1-clear-1.psi",
    "particles\\button1-clear-2.psi",
    "particles\\button2-1.psi",
    "particles\\button2-2.psi",
    "particles\\button2-clear-1.psi",
    "particles\\button2-clear-2.psi",
    "particles\\cannon_fuse1.psi",
    "particles\\cannon_fuse2.psi",
    "particles\\cannon_shot_down.psi",
    "particles\\cannon_shot_left.psi",
    "particles\\cannon_shot_right.psi",
    "particles\\cannon_shot_up.psi",
    "particles\\cells_fire_small.psi",
    "particles\\cells_on_fire_1.psi",
    "particles\\cells_on_fire_2.psi",
    "particles\\coin_from_dusty.psi",
    "particles\\coin_from_shape1.psi",
    "particles\\coin_from_shape2.psi",
    "particles\\coin_glow.psi",
    "particles\\coin_shine.psi",
    "particles\\disable_fire1.psi",
    "particles\\disable_fire2.psi",
    "particles\\drop_shining.psi",
    "particles\\drop_shining1.psi",
    "particles\\dynamite_particle.psi",
    "particles\\freeze_single_break.psi",
    "particles\\freeze_spawn.psi",
    "particles\\from_trunk.psi",
    "particles\\from_zhuk.psi",
    "particles\\golden_tile_gone.psi",
    "particles\\ice_bomb.psi",
    "particles\\item_fog1.psi",
    "particles\\item_fog2.psi",
    "particles\\item_fog3.psi",
    "particles\\multiple_bomb_down.psi",
    "particles\\multiple_bomb_left.psi",
    "particles\\multiple_bomb_right.psi",
    "particles\\multiple_bomb_up.psi",
    "particles\\staticbomb_background_lightnings.psi",
    "particles\\stone_explosion.psi",
    "particles\\tiles_flight_1.psi",
    "particles\\tiles_flight_2.psi",
    "particles\\tiles_flight_3.psi",
    "particles\\tiles_flight_4.psi",
    "particles\\toggle_button_ps1.psi",
    "graph\\m3\\Coin\\FrozenCoinIdleParticle.psi",
};

const char* const M3_BEAM_NAMES[M3B_COUNT] = {
    "particles\\bonus_appears.psb",
    "particles\\key.psb",
    "particles\\star_appears.psb",
    "particles\\trunk_activated.psb",
};

// ---- small shared pieces ----

bool CM3ItemKind::RemovesTile(int value) const
{
    // Zero is turned away before the search, so a zero entry in removeTile can't match a cell
    // whose value is 0.
    if (value == 0)
        return false;
    for (int v : removeTile)
        if (v == value)
            return true;
    return false;
}

bool CM3HitMask::Any() const
{
    for (uint8_t h : hit)
        if (h)
            return true;
    return false;
}

bool CM3HitMask::At(int x, int y) const
{
    // The bounds test must come before the index. Off the board the index can name another cell:
    // (0, 11) gives 0 * 11 + 11 = 11, which is cell (1, 0).
    return M3_OnBoard(x, y) && hit[M3_Index(x, y)] != 0;
}

void CM3HitMask::Set(int x, int y, uint8_t v)
{
    // Cells off the board are dropped silently, so a shape that reaches over the edge can be
    // marked without clipping. Passing 0 for v takes a mark away again.
    if (M3_OnBoard(x, y))
        hit[M3_Index(x, y)] = v;
}

bool IsFigArrowName(const char* name)
{
    return name && std::strcmp(name, "fig_arrow") == 0;
}

int M3_Rand()
{
    return crt_rand();
}

std::unique_ptr<CParticleSystem> M3_FireParticles(CParticleDesc* desc, double x, double y)
{
    // Made even without a description: it is then finished at once, so the
    // timings that wait for an effect still run their course.
    auto ps = std::make_unique<CParticleSystem>();
    ps->SetDesc(desc);
    ps->FireAt(float(x), float(y));
    return ps;
}

void M3_UpdateParticles(std::unique_ptr<CParticleSystem>& ps, double dt)
{
    if (!ps)
        return;
    ps->Update(float(dt));
    // The caller's own pointer becomes null here, so a slot that was filled and is now null means
    // its effect has ended.
    if (ps->IsFinished())
        ps.reset();
}

void M3_StartDebris(double x, double y, int list)
{
    CM3* b = g_m3Board;
    // The list number indexes debrisPieces directly, so a value outside 0 to M3DEBRIS_COUNT - 1
    // starts nothing.
    if (!b || list < 0 || list >= M3DEBRIS_COUNT)
        return;
    auto effect = std::make_unique<CDebrisEffect>();
    effect->Init(x, y, &b->debrisPieces[list]);
    b->debris.push_back(std::move(effect));
}

// ---- cells ----

CM3Cell::CM3Cell(int column, int row)
    : x(column), y(row)
{
}

// Defaulted here and not in the header, which only forward-declares the particle classes; deleting
// them through unique_ptr needs their full definitions.
CM3Cell::~CM3Cell() = default;

bool CM3Cell::IsBusy(const CM3Cell* c)
{
    // A missing cell counts as busy, so code looking for a free cell needs no separate null test.
    if (!c)
        return true;
    if (c->HasPending())
        return true;
    // Only the settled item is asked for its bonus kind; an incoming one doesn't make the cell
    // busy by this test.
    return BonusKind(c->item.get()) == M3_BONUS_RECOVERABLE;
}

bool CM3Cell::HasPending() const
{
    for (uint8_t p : pending)
        if (p)
            return true;
    return false;
}

bool CM3Cell::HasLeftWall() const
{
    // A cell stores only its right and bottom walls, so its left wall is the right wall of its
    // neighbour: cell (4, 2) asks cell (3, 2). In column 0, beside a gap in the grid or without a
    // board the answer is false.
    const CM3Cell* left = g_m3Board ? g_m3Board->CellAt(x - 1, y) : nullptr;
    return left && left->HasRightWall();
}

bool CM3Cell::HasTopWall() const
{
    // Rows count downwards, so the top wall is the bottom wall of the cell at y - 1.
    const CM3Cell* up = g_m3Board ? g_m3Board->CellAt(x, y - 1) : nullptr;
    return up && up->HasBottomWall();
}

void CM3Cell::SetToggleHover(bool on)
{
    if (on) {
        // The glow starts at 0.5 only when hovering begins. Without the toggleHover test, repeated
        // calls with on set would keep throwing the value back to 0.5.
        if (CM3Item::GetType(item.get()) == M3_ITEM_TOGGLE && !toggleHover) {
            toggleHover = 1;
            toggleHoverValue = 0.5;
        }
    } else {
        // Switching off doesn't ask for the item type, so the hover also ends on a cell whose
        // toggle has gone meanwhile.
        toggleHover = 0;
        toggleHoverValue = 0;
    }
}

// Destroys the item on the spot, without CM3Item::Remove and the removal list, so no removal is
// played out and raw pointers to the item become invalid.
void CM3Cell::DeleteItem(bool incomingItem)
{
    if (incomingItem)
        incoming.reset();
    else
        item.reset();
}

// ---- the board ----

CM3::CM3()
    : hints(std::make_unique<CM3HintScheduler>())
{
}

CM3::~CM3()
{
    // Runs while g_m3Board has not yet been reset, so item destructors that look up the board
    // through it still find it.
    ClearBoard();
    gameDialog.reset();
    menuDialog.reset();
    completeDialog.reset();
    failedDialog.reset();
    skipOffer.reset();
    options.reset();
    help.reset();
    hint.reset();
    // Scenes belong to the resource cache and are handed back, not deleted. If the cache is
    // already gone, the pointers are merely dropped.
    for (CScene2D*& s : zhukScenes) {
        if (s && g_resourceCache)
            g_resourceCache->ReleaseScene(s);
        s = nullptr;
    }
    for (CScene2D*& s : scenes) {
        if (s && g_resourceCache)
            g_resourceCache->ReleaseScene(s);
        s = nullptr;
    }
    // The hook is taken down only if it is still this class's function, so one installed by other
    // code stays in place.
    if (g_layoutCellRect == &CM3::LayoutCellRect)
        g_layoutCellRect = nullptr;
    // Another board may have become the current one by now; its pointer must survive the end of
    // this one.
    if (g_m3Board == this)
        g_m3Board = nullptr;
}

void CM3::ClearBoard()
{
    // The items deleted here leave the board; none of them was collected.
    clearingBoard = true;
    // Cells, the removal list and the flying objects are all emptied while clearingBoard is set,
    // because OnCoinDestroyed checks that flag. Ending it earlier would count coins thrown away
    // with the level.
    for (auto& c : cells)
        c.reset();
    removing.clear();
    flyingBonuses.clear();
    debris.clear();
    FreeFlyingObjects();
    clearingBoard = false;
    if (hints)
        hints->Reset();

    levelLoaded = false;
    Version = OffsetX = OffsetY = 0;
    TimeLimit = MovesLimit = 0;
    // Whole default objects are assigned, so a field added to CM3ItemKind with an initializer is
    // reset here without further code.
    for (CM3ItemKind& k : kinds)
        k = CM3ItemKind();
    ItemKindCount = 0;
    for (CM3GoalTile& g : goals)
        g = CM3GoalTile();
    goalCount = 0;

    ClearSelection();
    // -1 stands for no cell, since 0 is a real column and row. The same holds for lastSwap below.
    hoverX = hoverY = -1;
    for (int& v : lastSwap)
        v = -1;
    justSwapped[0] = justSwapped[1] = 0;
    movesMade = 0;
    wallHintRequest = 0;
    wallHintCount = 0;
    notReady = false;

    idleClock = 0;
    lastMoveCount = 0;
    forcedShuffle = shuffle = 0;
    shuffleClock = shuffleAngle = shuffleSpin = 0;
    initialAnalysisPause = 0;
    initialAnalysisCleared = false;

    linesMade = 0;
    zhukSerial = 1;
    quietTime = 0;
    pendingCellsClock = 0;
    fireReach = 0;
    blackFogMove = -1;
    hadBoxes = trunksWaiting = trunkBlocking = false;

    coinsToCollect = coinsPlaced = coinsCollected = 0;
    coinsOnBoard = coinsTaken = coinsJoined = 0;
    bonusesUsed = 0;

    levelClock = 0;
    ended = matchingStopped = finished = won = skipped = 0;
    endClock = 0;
    warned10 = 0;
    // Set, unlike the flags around it: a cleared board begins in its intro, with the intro clock
    // at 0.
    intro = 1;
    introClock = 0;
    introSample = 0;
    flyAway = 0;
    flyAwayClock = 0;
    tallyCounter = 0;
    tallyClock = tallyPause = 0;
    tallyTransfer = 0;
    skipOffered = 0;
    bombKindCount = bombHighlightKind = bombHighlightState = 0;
    bombHighlightClock = bombGlow = 0;
    endState = 0;
}

void CM3::OnCoinDestroyed()
{
    if (!clearingBoard)
        ++coinsCollected;
}

bool CM3::LayoutCellRect(int column, int row, double* left, double* top, double* width, double* height)
{
    const CM3* b = g_m3Board;
    // GetCellPosition computes a position for any coordinates, so the cell's existence has to be
    // checked first. On false the four outputs are left untouched.
    if (!b || !b->HasCell(column, row))
        return false;
    b->GetCellPosition(column, row, left, top);
    *width = b->CellW;
    *height = b->CellH;
    return true;
}

// Gives the top-left corner by arithmetic alone, whether or not the cell exists. With originX 100
// and CellW 40, column 3 starts at 220.
void CM3::GetCellPosition(int x, int y, double* px, double* py) const
{
    // The products are whole pixels; 64 bits keep them exact for any cell size.
    *px = originX + double(int64_t(CellW) * x);
    *py = originY + double(int64_t(CellH) * y);
}

bool CM3::CellAtPoint(double x, double y, int* column, int* row)
{
    double right = originX + double(CellW) * M3_COLUMNS;
    double bottom = originY + double(CellH) * M3_ROWS;
    // The left and top edges belong to the grid, the right and bottom ones don't, which keeps the
    // column below M3_COLUMNS and the row below M3_ROWS. Written as a negation, the test also
    // rejects NaN coordinates, for which each comparison is false.
    if (!(x >= originX && y >= originY && x < right && y < bottom)) {
        // A point outside the grid also cancels the selection, so this is more than a query. The
        // outputs stay unwritten.
        ClearSelection();
        return false;
    }
    *column = int((x - originX) / CellW);
    *row = int((y - originY) / CellH);
    // Over a gap in the grid the result is false too, but here column and row have been filled in
    // and the selection is kept.
    return HasCell(*column, *row);
}

bool CM3::HasCell(int x, int y) const
{
    return CellAt(x, y) != nullptr;
}

CM3Cell* CM3::CellAt(int x, int y) const
{
    if (!M3_OnBoard(x, y))
        return nullptr;
    // The board keeps ownership; the pointer is good only until ClearBoard frees the cells.
    return cells[M3_Index(x, y)].get();
}

void CM3::CopyItemGrid(CM3Item** grid) const
{
    // The caller's array needs M3_CELLS entries. Incoming items are left out, so a cell still
    // waiting for one reads as null. The pointers are borrowed, and swapping them in the copy, as
    // CountPossibleMoves does, leaves the board unchanged.
    for (int i = 0; i < M3_CELLS; ++i)
        grid[i] = cells[i] ? cells[i]->item.get() : nullptr;
}

CM3Item* CM3::FindItemBySerial(int serial, int* x, int* y) const
{
    for (const auto& c : cells) {
        if (!c)
            continue;
        // Both slots are searched, so an item on its way into a cell is found at the cell that
        // receives it. An item already moved to the removal list is not found.
        for (CM3Item* it : { c->item.get(), c->incoming.get() })
            if (it && it->serial == serial) {
                // Either coordinate pointer may be null. When nothing matches, neither is written,
                // so callers must test the returned item first.
                if (x)
                    *x = c->x;
                if (y)
                    *y = c->y;
                return it;
            }
    }
    return nullptr;
}

void CM3::ClearSelection()
{
    selection = pressed = swapRequested = 0;
}

void CM3::Log(const char* format, ...) const
{
    if (!g_engine)
        return;
    // Longer messages are cut to 511 characters plus the terminator.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // The finished text goes in as an argument for %s, so percent signs inside it are not read as
    // format codes. Level 7 is logged as 007.
    g_engine->System_Log("level %03d: %s", levelFile, line);
}

// ---- samples ----

void CM3::LoadSamples()
{
    for (int i = 0; i < M3S_COUNT; ++i)
        samples[i] = g_soundManager ? g_soundManager->GetSample(M3_SAMPLE_NAMES[i]) : nullptr;
}

void CM3::PlaySample(int id, uint32_t minRestartMs, double gain)
{
    if (id < 0 || id >= M3S_COUNT)
        return;
    // Counts requests, not sounds heard: it rises before the sample is played and whatever comes
    // of that, while an id out of range is not counted.
    ++samplePlays[id];
    SoundSample_Play(samples[id], minRestartMs, gain);
}

void CM3::LoadEffectDescs()
{
    // Without a resource cache each entry becomes null; M3_FireParticles accepts that and still
    // returns a system.
    for (int i = 0; i < M3P_COUNT; ++i)
        particleDescs[i] = g_resourceCache ? g_resourceCache->GetParticleDesc(M3_PARTICLE_NAMES[i]) : nullptr;
    for (int i = 0; i < M3B_COUNT; ++i)
        beamDescs[i] = g_resourceCache ? g_resourceCache->GetBeamParticleDesc(M3_BEAM_NAMES[i]) : nullptr;
}

bool CM3::IsSamplePlaying(int id) const
{
    // The range test comes first, so a bad id reads nothing from samples and simply reports false.
    return id >= 0 && id < M3S_COUNT && SoundSample_IsPlaying(samples[id]);
}

void CM3::StopSample(int id)
{
    if (id >= 0 && id < M3S_COUNT)
        SoundSample_Stop(samples[id]);
}
