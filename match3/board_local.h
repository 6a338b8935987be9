#ifndef MATCH3_BOARD_LOCAL_H
#define MATCH3_BOARD_LOCAL_H
/*
 * The match-3 board's internals: cells, the item base, hit masks.
 *
 * How an item family plugs in
 * ---------------------------
 * Each family lives in match3/items/<family>.h and .cpp: its item class
 * (derived from CM3Item, with its data), its virtual Update, Render and
 * Remove, and the board routines that belong to it (CM3::ApplyHitsCoin in
 * items/coin.cpp, CM3::ApplyNeighbourHitsBox in items/box.cpp, ...). The
 * board calls those routines by name in the fixed orders of the turn step
 * (CM3::ProcessHits) and of the explosions (CM3::RunBonusBlastHits and its
 * siblings in board_blast.cpp), and calls every item through its virtual
 * operations, so a family fills in its own files only. Every hit routine
 * takes the hit mask and must accept hit cells that hold no item.
 *
 * The factory (board_factory.cpp) makes every type from the cell attributes
 * and hands the family its data (SetValue, SetKind, ParseParam, ...).
 * The cell fields a family reads or writes are declared in CM3Cell below,
 * grouped by family; board-wide fields are in CM3 (match3/m3.h).
 *
 * Ownership: a cell owns its current and incoming item; CM3Item::Remove
 * moves the item from its slot into the board's removal list, which deletes
 * it once its removal has finished. Code that keeps an item across frames
 * keeps its serial number, never its pointer.
 */
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "match3/m3.h"

class CBeamParticleSystem;
class CParticleSystem;

// Item type codes; -1 stands for no item in every query.
enum {
    M3_ITEM_NONE = -1,
    M3_ITEM_STANDART = 1,
    M3_ITEM_BOMB = 2, // CM3BombBombButtonItem
    M3_ITEM_BOMB_BUTTON = 3,
    M3_ITEM_KAPLJA = 4,
    M3_ITEM_COIN = 5,
    M3_ITEM_BOX = 6,
    M3_ITEM_STONE = 7,
    M3_ITEM_LEAF = 8,
    M3_ITEM_BONUS = 9,
    M3_ITEM_KEY = 10,
    M3_ITEM_FIRE_SOURCE = 11,
    M3_ITEM_CANNON = 12,
    M3_ITEM_TOGGLE = 13,
    M3_ITEM_TRUNK = 14,
    M3_ITEM_BOTTLE = 15,
    M3_ITEM_STUMP = 16,
    M3_ITEM_MOVING_OBJECT = 17,
};

// The five pending flags of a cell (any of them makes the cell busy).
enum {
    M3_PENDING_EFFECT = 0, // a bonus flight, a star strike or a new bonus aims at the cell
    M3_PENDING_BONUS = 1,  // the "second" flag: a bonus or coin is being made here
    M3_PENDING_PATH = 2,   // a rolling dynamite crosses the cell
    M3_PENDING_JOIN = 3,   // coin halves slide through the cell
    M3_PENDING_PASSAGE = 4, // a key or a moving object crosses the cell
    M3_PENDING_COUNT = 5
};

// Wall kinds of a cell edge.
enum { M3_WALL_NONE = 0, M3_WALL_PLAIN = 1, M3_WALL_STONES = 2, M3_WALL_BOARDS = 3 };

// 231 bytes, one per cell (index x * 11 + y): 1 for a hit cell.
struct CM3HitMask {
    uint8_t hit[M3_CELLS];
    CM3HitMask() { Clear(); }
    void Clear() { std::memset(hit, 0, sizeof hit); }
    bool Any() const;
    // False off the board.
    bool At(int x, int y) const;
    void Set(int x, int y, uint8_t v = 1);
};

// The process-wide mask the explosions fill before they run their hits.
extern CM3HitMask g_m3HitMask;

// One piece of a debris effect: its picture and offset from the origin.
struct CDebrisPiece {
    CTexture* picture = nullptr;
    int x = 0, y = 0;
};

inline bool M3_OnBoard(int x, int y)
{
    return unsigned(x) < unsigned(M3_COLUMNS) && unsigned(y) < unsigned(M3_ROWS);
}
inline int M3_Index(int x, int y) { return x * M3_ROWS + y; }

// Serial numbers of items; grows for ever.
extern int g_m3ItemSerial;

// ---------------------------------------------------------------------------

class CM3Item {
public:
    CM3Item();
    virtual ~CM3Item();
    CM3Item(const CM3Item&) = delete;
    CM3Item& operator=(const CM3Item&) = delete;

    // The base behaviour: countdown, burst, falling, bounce, swap motion,
    // chain clock. Every family's update calls it where its Part says so.
    virtual void Update(double dt);
    // Draws the item's share of one drawing layer.
    virtual void Render(int layer) = 0;
    // The common removal: the item leaves its slot for the board's removal
    // list and gets its removed flag.
    virtual void Remove();
    virtual void OnNotify(int code) { (void)code; }

    // -1 for a null item.
    static int GetType(const CM3Item* item) { return item ? item->type : M3_ITEM_NONE; }
    // The serial grows by 10000 (hints see a new item) unless it is kept.
    void ChangeSerial();
    // Snaps the drawn position to the corner of the item's cell.
    void SnapToCell();

    int type = 0;
    uint8_t chained = 0;
    double chainClock = 0;
    int serial = 0;
    double x = 0, y = 0;
    int cellX = 0, cellY = 0;
    int targetX = 0, targetY = 0;
    double swapProgress = 0;
    uint8_t swapMoving = 0, swapReturning = 0, swapAccepted = 0;
    uint8_t removalFinished = 0;
    uint8_t removed = 0;
    uint8_t marked = 0;
    uint8_t burst = 0;
    double burstClock = 0;
    std::unique_ptr<CBeamParticleSystem> burstBeam;
    uint8_t falling = 0;
    double fallProgress = 0;
    uint8_t arrived = 0;
    double fallSpeed = 6.0;
    uint8_t firstDiagonalStep = 1;
    uint8_t bounce = 0;
    double bouncePhase = 0;
    double countdown = 0;
    // Keeps the serial when the item changes (set by the hint conditions).
    int keepSerial = 0;
    uint8_t keepSerialOnChange = 0;

    // Set by the board code that works with items.
    uint8_t spawned = 0;          // made by refill: fades in while it falls
    uint8_t generator = 0;        // the cell below is a generation point
    uint8_t noInitialMatch = 0;   // takes part in no match until the first move
    uint8_t movedByPlayer = 0;    // the piece the player swapped into a line
    double removalProgress = 0;   // 0..1 while marked (cell update)
    char removalReason = 0;       // 'M' a match, 'B' a blast
};

// A beetle on a cell.
struct CM3Zhuk {
    int serial = 0;
    int state = 0; // 0 none, 1 appearing, 2 asleep, 3 awake, 4 walking
    int reserved = 0;
    int kind = 0;  // 2 and 4 carry a coin; 5 wakes at the first hit anywhere
    int lives = 0;
    std::unique_ptr<CSceneAnimation> anim;
    int destX = 0, destY = 0;
    int phase = 0; // 0 idle, 2 walking
    double heading = 0, targetHeading = 0; // degrees: 0 up, 90 left, 180 down, 270 right
    double stateClock = 0;
    double stepClock = 0;
    int idleLoops = 0;
    int randomInt = 0;
    double speed = 0;
    double flash = 0;
    int stepPending = 0;
    int dirX = 0, dirY = 0;
    int runCounter = 0;
    uint8_t flag = 0; // the cell holds or is about to receive a beetle
    double drawX = 0, drawY = 0, drawAngle = 0;
    uint8_t cannonHit = 0; // a cannon shot is on its way to it
    double loopClock = 0;  // the length of a loop when the scene is missing
};

// An edge wall of a cell (its right or its bottom edge).
struct CM3Wall {
    uint8_t present = 0;
    int kind = M3_WALL_NONE;
    double fade = 0; // 0 while whole; 1.0 when broken, then falling
};

// The attributes of a level file's Cell element, 0 when absent.
struct CM3CellAttributes {
    int Stone = 0, AnyItem = 0, Bricks = 0, Frozen = 0, Fog = 0, Box = 0, Bonus = 0, Item = 0, Tiles = 0, Key = 0,
        Lock = 0, IsEmpty = 0, DisableFire = 0, FireSource = 0, Zhuk = 0, DisableBonus = 0, Moving = 0, Coin = 0,
        Kaplja = 0, BombButton = 0, BombBombButton = 0, Chain = 0, MovingObject = 0, ForceTileGeneration = 0,
        Cannon = 0, BlackFog = 0, HiddenCannonTarget = 0, ToggleButton = 0, Trunk = 0, Bottle = 0,
        BombButtonItem = 0, Stump = 0, Count = 0, NeededItem = 0, NeededCompleteStumpX = -1,
        NeededCompleteStumpY = -1, DisableItemGeneration = 0, IgnoreInitialAnalysis = 0, BottomWall = 0,
        BottomStones = 0, BottomBoards = 0, RightWall = 0, RightStones = 0, RightBoards = 0;
    std::string Param;       // trunk contents, at most 9,999 characters
    std::string ToggleParam; // toggle parameter, at most 199 characters
};

class CM3Cell {
public:
    CM3Cell(int column, int row);
    // Deletes the items, stops and frees the particle systems and effects.
    ~CM3Cell();
    CM3Cell(const CM3Cell&) = delete;
    CM3Cell& operator=(const CM3Cell&) = delete;

    // Null-safe queries.
    static int GetItemType(const CM3Cell* c) { return c ? CM3Item::GetType(c->item.get()) : M3_ITEM_NONE; }
    static int GetItemSerial(const CM3Cell* c) { return c && c->item ? c->item->serial : -1; }
    // True for a null cell, any pending flag, or a recoverable bomb bonus.
    static bool IsBusy(const CM3Cell* c);

    bool HasRightWall() const { return rightWall.present != 0; }
    bool HasBottomWall() const { return bottomWall.present != 0; }
    bool HasLeftWall() const;
    bool HasTopWall() const;
    int GetRightWallKind() const { return rightWall.present ? rightWall.kind : 0; }
    int GetBottomWallKind() const { return bottomWall.present ? bottomWall.kind : 0; }
    double GetRightWallFade() const { return WallFade(rightWall); }
    double GetBottomWallFade() const { return WallFade(bottomWall); }
    void SetToggleHover(bool on);
    void DeleteItem(bool incomingItem);

    // States read by the rules of many families.
    bool IsLocked() const { return toggleBlocked != 0; }        // blocked by a toggle button
    bool IsFogged() const { return fogBlocked != 0; }
    bool IsBlackFogClosed() const { return attr.BlackFog != 0 && blackFogCounter == 0; }
    bool HasZhuk() const { return zhuk.flag != 0; }
    bool IsFrozen() const { return ice != 0; }
    bool HasPending() const;
    // Fogged, frozen, holding a beetle or toggle-blocked: most hit rules skip such cells.
    bool IsShielded() const { return IsFogged() || IsFrozen() || HasZhuk() || IsLocked(); }

    // The per-frame update (board_cell.cpp).
    void Update(double dt);
    // Beetles (board_zhuk.cpp).
    void UpdateZhuk(double dt);
    void RenderZhuk(double alpha);
    bool HitZhuk(bool force);
    bool IsZhukActive() const;
    // Hits (board_hits.cpp).
    void LaunchTileSpark();
    // Blasts (board_blast.cpp).
    void AreaEffect(int srcX, int srcY, double waveTime, bool quiet);
    // Family entry points on a cell.
    void PressBombButton();                // items/bomb_button.cpp
    void UpdateFreezing(double dt);        //   an ice button's frost settling
    void UpdateFog(double dt);             // items/fog.cpp
    void UpdateBlackFog(double dt);        // items/fog.cpp
    bool HasBoxKind1() const;              // items/box.cpp: shield right
    bool HasBoxKind2() const;              //   shield top
    bool HasBoxKind3() const;              //   shield left
    bool HasBoxKind4() const;              //   shield bottom
    // Drawing (board_draw.cpp).
    void RenderLayer(int layer);
    void RenderChain(CM3Item* it);

    int x, y;
    double sx = 0, sy = 0; // screen position of the top-left corner
    std::unique_ptr<CM3Item> item;
    std::unique_ptr<CM3Item> incoming;
    int randomByte = 0;
    CM3CellAttributes attr;

    // Layers built from the attributes.
    uint8_t tile = 0;
    int tileValue = 0;
    double tileAlpha = 1.0;
    double tilePulse = 0;
    std::unique_ptr<CParticleSystem> tileSystem; // the tile-clear effect
    CM3Wall rightWall, bottomWall;

    // Hits and timers.
    int hitMark = 0;
    int hitGlowState = 0; // 1 just hit, -1 falling, 0 off
    double hitGlow = 0;
    double clock = 0;     // free-running; doubles as the blast clock
    double releaseClock = 0;
    int pendingBonusKind = 0;
    uint8_t bonusCreation = 0;
    double flightDelay = 0; // no refill while above 0
    uint8_t pending[M3_PENDING_COUNT] = {};

    // Blast wave.
    uint8_t blastTarget = 0;
    double waveDelay = 0;
    double waveEnd = 0;
    std::unique_ptr<CParticleSystem> explosion[2];

    // Trembling (held bottles and cannons shake their neighbours).
    uint8_t trembling = 0;
    double trembleAmp = 0;

    // Ice.
    uint8_t frozen = 0; // the ice is still to come
    double freezeClock = 0;
    uint8_t ice = 0;
    uint8_t iceHit = 0;
    std::unique_ptr<CParticleSystem> iceSystem;
    uint8_t freezing = 0; // an ice button freezes the cell
    double freezeFade = 0;
    std::unique_ptr<CParticleSystem> freezeEffect;

    // Fire.
    int fireState = 0; // 0 none, 1 burning, 2 going out
    int fireMovesLeft = 0;
    int fireStrength = 0; // the moves to burn given at ignition
    double fireBurnClock = 0;
    double fireStartDelay = 0;
    double fireBurnOutDelay = 0;
    double fireSpreadClock = 0;
    int fireDistance = 0;
    std::unique_ptr<CParticleSystem> fireSystems[2];
    std::unique_ptr<CParticleSystem> disableFireSystems[2];

    // Fog and black fog.
    uint8_t fog = 0, fogBlocked = 0;
    std::unique_ptr<CParticleSystem> fogSystem;
    double fogRiseAccel = 0, fogRiseSpeed = 0, fogOffset = 0;
    double fogClearClock = 0;
    uint8_t fogClearRequest = 0;
    int blackFogCounter = 0; // 0 full darkness .. 10 clear
    float blackFogTarget = 0, blackFogAlpha = 0;
    std::unique_ptr<CParticleSystem> blackFogSystem;

    // Bomb-button layer.
    uint8_t bombButton = 0;
    int bombButtonKind = 0;
    uint8_t bombButtonPressed = 0;
    uint8_t bombButtonFading = 0;
    double bombButtonFade = 0;
    std::unique_ptr<CParticleSystem> bombButtonSystems[3]; // idle pair, third
    std::unique_ptr<CParticleSystem> bombButtonPressedPair[2];

    // Cannon fuse.
    uint8_t cannonFuse = 0;
    double fuseValue = 0;
    double fuseFlash = 0;
    std::unique_ptr<CParticleSystem> fuseSystems[2];

    // Toggle buttons.
    uint8_t toggleBlocked = 0;
    double toggleFade = 0;
    int toggleGlowState = 0;
    double toggleGlow = 0;
    int toggleButtonKind = 0;
    int toggleButtonCount = 0;
    int toggleButtons[10][2] = {};
    uint8_t toggleAnim = 0;
    double toggleAnimTime = 0;
    double linkGlow = 0;
    uint8_t toggleHover = 0;
    double toggleHoverValue = 0;

    // Effects the cell keeps.
    std::unique_ptr<CParticleSystem> effectSystem;
    std::unique_ptr<CBeamParticleSystem> beamSystem;
    double ownFade = 1.0;

    CM3Zhuk zhuk;

private:
    static double WallFade(const CM3Wall& w) { return !w.present ? 0.0 : (w.fade == 0.0 ? 1.0 : w.fade); }
};

// ---------------------------------------------------------------------------
// Small helpers shared by the board files.

// Plain byte-wise, case-sensitive comparison with "fig_arrow".
bool IsFigArrowName(const char* name);
// The beetle's turn ease over duration d.
double ZhukEase(double t, double d);
// The C runtime's generator (the one rand gives).
int M3_Rand();
// An item of the given type code made empty (the factory's and tests'
// way to make an item); null for an unknown code.
std::unique_ptr<CM3Item> M3_MakeItem(int type);
// A particle system fired at (x, y) with a description; null without one.
std::unique_ptr<CParticleSystem> M3_FireParticles(CParticleDesc* desc, double x, double y);
// Updates a system and frees it once it has finished.
void M3_UpdateParticles(std::unique_ptr<CParticleSystem>& ps, double dt);
// Starts a debris effect with one of the board's piece lists.
void M3_StartDebris(double x, double y, int list);

#endif
