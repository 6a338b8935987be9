#ifndef MATCH3_M3_H
#define MATCH3_M3_H
/*
 * CM3: one match-3 level, the screen and the board at once.
 *
 * The board is a fixed grid of at most 21 columns by 11 rows of cells (cell
 * index = column * 11 + row; row 0 is the top row); a missing cell is a hole.
 * Each cell holds at most one current item and one incoming item (falling
 * into it). While a level screen exists g_m3Board points to it, and every
 * item and board routine reaches the board through it.
 *
 * The menu creates the screen, calls Start with itself as the owner and
 * InitLevel with the match-3 ordinal, forwards the left mouse button, Update
 * and Render, and deletes the screen once it reports 1115 through
 * CMessage::OnMessage.
 *
 * The board's internals (cells, items, item families, hit masks) are in
 * match3/board_local.h; the files of the board are split by concern:
 *   board_model.cpp       the grid, cells and their accessors, clearing
 *   board_level_file.cpp  "level\%03d.xml", the stage lookup, board_def.xml
 *   board_factory.cpp     items from cell attributes, the start re-roll
 *   board_item.cpp        the item base: swaps, falls, bounce, burst
 *   board_swap.cpp        mouse, selection, swap rules, starting a swap
 *   board_match.cpp       the line finder and the possible-move count
 *   board_gravity.cpp     gravity, refill, the idle check and shuffles
 *   board_update.cpp      the board's share of one frame
 *   board_hits.cpp        the turn step and the board's own hit rule
 *   board_cell.cpp        the per-frame update of one cell
 *   board_zhuk.cpp        beetles and the flying-object table
 *   board_blast.cpp       blast areas, the cell area effect, wall breaking
 *   board_flow.cpp        level start, the frame, limits, the end test
 *   board_results.cpp     the result dialogs, the tally, the in-level menu,
 *                         the skip offer and every dialog message
 *   board_panel.cpp       the field panel: its variants, goal counters and
 *                         the limits display
 *   board_draw.cpp        the numbered drawing layers and the cell layers
 *   board_border.cpp      the frame round the board's shape
 *   board_resources.cpp   the pictures, scenes, fonts and effects the
 *                         board loads once per screen
 *   items/             one file per item family
 *
 * Times are seconds of board time (doubles), positions virtual pixels.
 * Main thread only.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/message.h"

class CBeamParticleDesc;
class CBeamParticleSystem;
class CDebrisEffect;
class CFont;
class CHelp;
class CHint;
struct CLightningParams;
class CM3Cell;
class CM3FlyingBonus;
class CM3HintScheduler;
class CM3Item;
class CM3StandartItem;
class COptions;
class CParticleDesc;
class CPicturesSet;
class CScene2D;
class CSceneAnimation;
class CCurveMover;
class CSoundSample;
class CTexture;
struct CM3HitMask;
struct CDebrisPiece;

// The grid.
constexpr int M3_COLUMNS = 21;
constexpr int M3_ROWS = 11;
constexpr int M3_CELLS = M3_COLUMNS * M3_ROWS;
constexpr int M3_MAX_KINDS = 10;
constexpr int M3_FLYING_OBJECTS = 100;

// The screen's result code to its owner.
constexpr int M3_RESULT = 1115;

// An item kind of the level file: the colour of an ordinary piece is its
// index in the board's kind table.
struct CM3ItemKind {
    std::string fname;           // picture name, at most 99 characters
    double chance = 1.0;         // weight of the random draw, never negative
    bool arrow = false;          // fname is exactly "fig_arrow"
    int removeTile[10] = {};     // tile values this kind clears (0: none)
    CTexture* picture = nullptr; // "graph\m3\<fname>.png", the cache's
    // True when value (non-zero) is among the ten remove_tile numbers.
    bool RemovesTile(int value) const;
};

// One goal of the level: a tile value and the kind that clears it.
struct CM3GoalTile {
    int value = -1;
    int kind = -1;      // the last kind listing the value, -1 for none
    double counter = 0; // fade of the finished goal's counter
};

// The four pictures of one checkerboard set of the board definition.
struct CM3PictureSet {
    CTexture* tile = nullptr;
    CTexture* glow = nullptr;
    CTexture* selected = nullptr;
    CTexture* mouseHighlight = nullptr;
};

// The fixed pictures of the board definition, in the order they are read.
enum {
    M3PIC_TILES_BACK,
    M3PIC_STRAIGHT_BORDER,
    M3PIC_STRAIGHT_SHORTL,
    M3PIC_STRAIGHT_SHORTLR,
    M3PIC_STRAIGHT_SHORTR,
    M3PIC_BORDER_CORNER,
    M3PIC_WALL,
    M3PIC_WALL_SHADOW,
    M3PIC_BOARDS,
    M3PIC_BOARDS_SHADOW,
    M3PIC_STONES,
    M3PIC_STONES_SHADOW,
    M3PIC_DISABLE_GENERATION,
    M3PIC_FIXED_COUNT
};

// The board's samples (files under "sound\"); M3_SAMPLE_NAMES spells them.
enum EM3Sample {
    M3S_QR_ACTIVATED,
    M3S_TILE_COLLECTED,
    M3S_BOTTLE_DROP,
    M3S_ITEM_FROM_TRUNK,
    M3S_TRUNK_ACTIVATED,
    M3S_TRUNK_ACTIVE,
    M3S_COLLAPSE3A,
    M3S_SHIELD_HIT,
    M3S_SECOND_COLLAPSE,
    M3S_BREAK_ICE,
    M3S_SPAWN_ICE,
    M3S_BREAK_LEAF,
    M3S_BOX_EXPLOSION,
    M3S_BONUS_STAR,
    M3S_ROCKET_START,
    M3S_FOG_DISABLED,
    M3S_BONUS_M6,
    M3S_BONUS_M7,
    M3S_BONUS_APPEARS,
    M3S_BONUS_SHUFFLE,
    M3S_ITEM_DROP,
    M3S_COIN_TAKEN,
    M3S_KEY_MOVING,
    M3S_DROP_FIGURES,
    M3S_DROP_FIGURES2,
    M3S_LOCK_UNLOCKED,
    M3S_LEVEL_COMPLETE_FANFARES,
    M3S_CLICK_TIMED,
    M3S_GOLD_TO_SHAPE,
    M3S_BUTTON_BOMB_START,
    M3S_BUTTON_BOMB_EXPLODE,
    M3S_BUTTON_BOMB_FROZEN,
    M3S_CHAIN_CLEAR,
    M3S_DIRTY_CLEAR,
    M3S_CANNON_SHOT,
    M3S_FIRE_APPEARS,
    M3S_GROUND_CLEAR,
    M3S_CANNON_EXPLOSION,
    M3S_LEVEL_COMPLETE_TRANSFER,
    M3S_ZHUK_FLY,
    M3S_ZHUK_MOVING,
    M3S_REMOVE_AURORA,
    M3S_STAR_APPEARS,
    M3S_COIN_HALVES_JOINS,
    M3S_BUG_COIN_UNLOCKED,
    M3S_LOCKED_AREA_CLEAR,
    M3S_LEVEL_COMPLETE_FIREWORK,
    M3S_STUMP_DISAPPEARS,
    M3S_COLLAPSE_TO_STUMP,
    M3S_IRONBOX_MOVING,
    M3S_COUNT
};
extern const char* const M3_SAMPLE_NAMES[M3S_COUNT];

// The board's particle descriptions (M3_PARTICLE_NAMES spells them).
enum EM3Particle {
    M3P_ACTIVATOR_BLUE,
    M3P_ACTIVATOR_RED,
    M3P_AMULET_TRAIL,
    M3P_AMULET_TRAIL2,
    M3P_BALL_MECH_EXPLOSION,
    M3P_BALL_MECH_EXPLOSION2,
    M3P_BLACK_FOG,
    M3P_BOMB1_FLIGHT,
    M3P_BOMB1,
    M3P_BOMB2_FLIGHT,
    M3P_BOMB2,
    M3P_BOMB_MECH_EXPLOSION,
    M3P_BOMB_MECH_EXPLOSION2,
    M3P_BONUS_APPEARS,
    M3P_BONUS_EXPLOSION1_1,
    M3P_BONUS_EXPLOSION1_2,
    M3P_BONUS_EXPLOSION2_1,
    M3P_BONUS_EXPLOSION2_2,
    M3P_BONUS_TRAILS,
    M3P_BOTTLE,
    M3P_BOTTLE_EXPLOSION,
    M3P_BOX_MECH_EXPLOSION,
    M3P_BUTTON1_1,
    M3P_BUTTON1_2,
    M3P_BUTTON1_CLEAR_1,
    M3P_BUTTON1_CLEAR_2,
    M3P_BUTTON2_1,
    M3P_BUTTON2_2,
    M3P_BUTTON2_CLEAR_1,
    M3P_BUTTON2_CLEAR_2,
    M3P_CANNON_FUSE1,
    M3P_CANNON_FUSE2,
    M3P_CANNON_SHOT_DOWN,
    M3P_CANNON_SHOT_LEFT,
    M3P_CANNON_SHOT_RIGHT,
    M3P_CANNON_SHOT_UP,
    M3P_CELLS_FIRE_SMALL,
    M3P_CELLS_ON_FIRE_1,
    M3P_CELLS_ON_FIRE_2,
    M3P_COIN_FROM_DUSTY,
    M3P_COIN_FROM_SHAPE1,
    M3P_COIN_FROM_SHAPE2,
    M3P_COIN_GLOW,
    M3P_COIN_SHINE,
    M3P_DISABLE_FIRE1,
    M3P_DISABLE_FIRE2,
    M3P_DROP_SHINING,
    M3P_DROP_SHINING1,
    M3P_DYNAMITE_PARTICLE,
    M3P_FREEZE_SINGLE_BREAK,
    M3P_FREEZE_SPAWN,
    M3P_FROM_TRUNK,
    M3P_FROM_ZHUK,
    M3P_GOLDEN_TILE_GONE,
    M3P_ICE_BOMB,
    M3P_ITEM_FOG1,
    M3P_ITEM_FOG2,
    M3P_ITEM_FOG3,
    M3P_MULTIPLE_BOMB_DOWN,
    M3P_MULTIPLE_BOMB_LEFT,
    M3P_MULTIPLE_BOMB_RIGHT,
    M3P_MULTIPLE_BOMB_UP,
    M3P_STATICBOMB_BACKGROUND_LIGHTNINGS,
    M3P_STONE_EXPLOSION,
    M3P_TILES_FLIGHT_1,
    M3P_TILES_FLIGHT_2,
    M3P_TILES_FLIGHT_3,
    M3P_TILES_FLIGHT_4,
    M3P_TOGGLE_BUTTON_PS1,
    M3P_FROZEN_COIN_IDLE,
    M3P_COUNT
};
extern const char* const M3_PARTICLE_NAMES[M3P_COUNT];

// The board's beam descriptions.
enum EM3Beam { M3B_BONUS_APPEARS, M3B_KEY, M3B_STAR_APPEARS, M3B_TRUNK_ACTIVATED, M3B_COUNT };
extern const char* const M3_BEAM_NAMES[M3B_COUNT];

// Lists of debris pieces the board keeps for the debris effects.
enum {
    M3DEBRIS_CHAIN,
    M3DEBRIS_ICE,
    M3DEBRIS_BOARDS_HOR,
    M3DEBRIS_BOARDS_VER,
    M3DEBRIS_STONES_HOR,
    M3DEBRIS_STONES_VER,
    M3DEBRIS_BOX,
    M3DEBRIS_BOTTLE,
    M3DEBRIS_LEAF,
    M3DEBRIS_STONE_GROUND,
    M3DEBRIS_STONE_DROPPING,
    M3DEBRIS_STONED_COIN,
    M3DEBRIS_COIN_LOCK,
    M3DEBRIS_ORANGE_BOMB,
    M3DEBRIS_BLUE_BOMB,
    M3DEBRIS_COIN_LEAF_1, // "coin_leaf\1\piece%d.png" .. 3
    M3DEBRIS_COIN_LEAF_2,
    M3DEBRIS_COIN_LEAF_3,
    M3DEBRIS_COUNT
};

// The board's named pictures (M3_PICTURE_NAMES spells them), fetched once
// per screen by LoadResources; a missing one is null and draws nothing.
// The numbered series are in CM3 (coinFrames, toggle pictures) and in the
// debris lists.
enum EM3Picture {
    M3T_IFACE_ARROW_BOTTOM,
    M3T_BALL,
    M3T_BOMB1_1,
    M3T_BOMB1_2,
    M3T_BOMB2_1,
    M3T_BOMB2_2,
    M3T_BOMB_BUTTON1,
    M3T_BOMB_BUTTON2,
    M3T_BOMB_SHADOW,
    M3T_BUTTON1,
    M3T_BUTTON2,
    M3T_CANNON,
    M3T_CHAIN,
    M3T_DISABLE_FIRE,
    M3T_COIN_SHAPE,
    M3T_COIN_LOCK,
    M3T_COIN_DUSTY,
    M3T_KEY,
    M3T_TREE_BLOCK_1,
    M3T_TREE_BLOCK_2,
    M3T_TREE_BLOCK_3,
    M3T_MOVING_OBJECT,
    M3T_BOMB_BUTTON_TILE,
    M3T_DYNAMITE,
    M3T_BARREL_1,
    M3T_BARREL_2,
    M3T_BARREL_3,
    M3T_ICE,
    M3T_TORCH,
    M3T_HINT_ARROW_A,
    M3T_HINT_ARROW_L,
    M3T_HINT_ARROW_S,
    M3T_LIGHTNING_HINT,
    M3T_TRUNK_TILE,
    M3T_BONUS_DICE,
    M3T_BONUS_DYNA_BOX,
    M3T_BONUS_DYNAMITE,
    M3T_BONUS_RECOVERABLE,
    M3T_BONUS_ROCKET,
    M3T_BONUS_STAR,
    M3T_BONUS_STATICBOMB,
    M3T_COIN_FROZEN,
    M3T_COIN_LEFT,
    M3T_COIN_RIGHT,
    M3T_COIN_STONED,
    M3T_COIN_TRUNK_BLOCKING,
    M3T_COIN_WITH_BUG,
    M3T_ICE_BOMB_CENTER,
    M3T_SNOW_BOTTOM,
    M3T_SNOW_LEFT,
    M3T_SNOW_RIGHT,
    M3T_SNOW_TOP,
    M3T_STONE_WALL_1,
    M3T_STONE_WALL_2,
    M3T_STONE_WALL_3,
    M3T_STONE_WALL_BOMB_1,
    M3T_STONE_WALL_BOMB_2,
    M3T_STONE_WALL_BOMB_3,
    M3T_STONE_SHADOW,
    M3T_TRUNK,
    M3T_TRUNK_CAP,
    M3T_TRUNK_HING,
    M3T_TRUNK_LOCK,
    M3T_CANNON_TILE,
    M3T_TILE_BLUE,
    M3T_TILE_GREEN,
    M3T_TILE_RED,
    M3T_TILE_YELLOW,
    M3T_WHITE_SQUARE,
    M3T_BOTTLE,
    M3T_BOTTLE_FRONT,
    M3T_KAPLJA_TEXTURE,
    M3T_BOTTLE_LIQUID,
    M3T_SFX_CANDLE_FIRE,
    M3T_SFX_AMULET,
    M3T_SFX_ARROW,
    M3T_SFX_BOOK_PAGES,
    M3T_SFX_CUP_FRONT,
    M3T_SFX_CUP_LIQUID,
    M3T_SFX_CUP_LIQUIDGLOW,
    M3T_SFX_CUP_REAR,
    M3T_SFX_LIGHTNING_BASE,
    M3T_SFX_LIGHTNING_GLOW,
    M3T_SFX_MICE,
    M3T_SFX_RUNE_GLOW,
    M3T_SFX_SKULL,
    M3T_SFX_SKULLJAW,
    M3T_SFX_VIAL_LIQUID,
    M3T_SHIELD_HUB,
    M3T_SHIELD_TOP,
    M3T_STUMP_BOTTOM,
    M3T_STUMP_GLASS,
    M3T_STUMP_TOP,
    M3T_ZHUK_SHADOW,
    M3T_WATERDROP,
    M3T_COUNT
};
extern const char* const M3_PICTURE_NAMES[M3T_COUNT];

// The board's scenes besides the beetle's (M3_SCENE_NAMES spells them).
enum EM3Scene {
    M3SC_ARROW_RIGHT_LEFT,
    M3SC_ARROW_RIGHT_LEFT_PRESSED,
    M3SC_ARROW_UP_DOWN,
    M3SC_ARROW_UP_DOWN_PRESSED,
    M3SC_DROP_IDLE,
    M3SC_ZHUK_IDLE_2,
    M3SC_COUNT
};
extern const char* const M3_SCENE_NAMES[M3SC_COUNT];

// The numbered series' lengths.
constexpr int M3_COIN_FRAMES = 12;   // "Coin\%02d.png", 00 .. 11
constexpr int M3_TOGGLE_KINDS = 3;   // toggle pictures 1 .. 3
constexpr int M3_SALUTES = 3;        // "level_complete_salut%d.psi", 1 .. 3

// What the level asks of the city, which lives above this layer: the game
// fills these in where it has a city. A null member answers as a city
// without elements does (0) or does nothing.
struct CM3CityHooks {
    // 1-based element the win of that stage completes; 0 for none.
    int (*findElementForLevel)(int stage) = nullptr;
    // Match-3 stages from the current one to the next element's, both counted.
    int (*countStagesToNextElement)() = nullptr;
    // The first second of a level has passed.
    void (*requestSpecialsCheck)() = nullptr;
};
extern CM3CityHooks g_m3CityHooks;

// One entry of the table of flying objects (dead beetles leaving the screen).
struct CM3FlyingObject {
    std::unique_ptr<CCurveMover> mover;
    std::unique_ptr<CSceneAnimation> anim;
    double angle = 0; // degrees
    double x = 0, y = 0;
};

class CM3 : public CMessage {
public:
    CM3();
    ~CM3() override;
    CM3(const CM3&) = delete;
    CM3& operator=(const CM3&) = delete;

    // ---- the screen (level flow, drawing) ----

    // Makes the board the running one (g_m3Board), keeps the owner, loads
    // the resources, samples and the board definition, prepares the game
    // dialog.
    void Start(CMessage* owner);
    // Starts the N-th match-3 level of the campaign (clears the board first).
    void InitLevel(int ordinal);
    // One frame of dt seconds.
    void Update(double dt);
    void Render();
    void OnMessage(int code, CPicturesSet* sender) override;
    // The left mouse button, in virtual-screen coordinates.
    void OnMouseDown(double x, double y);
    void OnMouseMove(double x, double y);
    void OnMouseUp(double x, double y);

    // Whether the level runs against a clock or a move count: the profile's
    // mode is on and the level file sets a limit above 0. A level file
    // without a limit for the mode is played without one.
    bool HasTimeLimit() const { return timedMode && TimeLimit > 0; }
    bool HasMovesLimit() const { return movesLimitMode && MovesLimit > 0; }
    // The end test (goals, limits, the calm that ends a level) and the two
    // results (board_flow.cpp).
    void CheckLevelEnd(double dt);
    void LevelComplete();
    void LevelFailed();
    // Every ordinary piece flies off the screen over 1 s; with restart the
    // level then starts again (board_flow.cpp).
    void FlyPiecesAway(bool restart);
    // The level-complete dialog's coins-to-the-next-building text (35) with
    // n coins already moved, and its campaign bar (38) n stages on
    // (board_results.cpp).
    void UpdateNextElementText(int n);
    void UpdateProgressBar(int n);
    // The coin tally of the level-complete dialog (frame step 16).
    void UpdateTally(double dt);
    // Whether a time or move limit runs this level (its display is shown).
    bool HasLimit() const { return HasTimeLimit() || HasMovesLimit(); }

    // ---- the field panel (board_panel.cpp) ----

    // Clears the game dialog and loads the variant for the profile's modes
    // and the level's goals.
    void LoadGameDialogVariant();
    // Level number, limit elements, goal counters.
    void PrepareGameDialog();
    // The goal counters: elements 200..203 and 300..303 of the game dialog.
    void SetupGameDialog();
    // The game dialog's after-render hook: the flying tile sparks above the
    // panel, while a board runs.
    static void AfterDialogRender();
    // The time or moves left (text 14) and its bar (element 11).
    void UpdateLimitsDisplay();
    // Fades out the counters of finished goals (frame step 17).
    void UpdateGoalCounters(double dt);
    // Counts the goals left on the board into goalRemaining and coinsOrTrunksLeft.
    void CountGoals();

    // ---- drawing (board_draw.cpp, board_border.cpp) ----

    void RenderBorder(double alpha);
    void RenderFlyingBonuses(bool sparkPass);
    // Fetches every picture, scene, font and effect of the board (board_resources.cpp).
    void LoadResources();

    // ---- model and level file (board_model.cpp, board_level_file.cpp) ----

    // Reads "level\%03d.xml" into cells and kinds (clears the board first).
    void ReadLevelFile(int number);
    // Reads "graph\m3\border\board_def.xml".
    void LoadBoardLayout();
    // Deletes every cell, the removal list, flying bonuses, debris and
    // flying objects; resets the hint scheduler; clears the level record
    // and the per-turn state and arms the level intro.
    void ClearBoard();
    // The running board's cell rectangles for layout Exclude rectangles
    // given in cells (g_layoutCellRect while a board runs).
    static bool LayoutCellRect(int column, int row, double* left, double* top, double* width, double* height);
    // Top-left corner of cell (x, y); any x and y (a row of -1 lies above).
    void GetCellPosition(int x, int y, double* px, double* py) const;
    // The cell under a point; false off the board rectangle (which also
    // clears the selection) or over a hole (column and row still written).
    bool CellAtPoint(double x, double y, int* column, int* row);
    bool HasCell(int x, int y) const;
    // The cell at (x, y); null off the board or for a hole. Every look-up
    // of a computed position goes through here.
    CM3Cell* CellAt(int x, int y) const;
    // Moves an item from the slot that holds it into the removal list
    // (CM3Item::Remove's work); nothing for an item no slot holds.
    void MoveToRemovalList(CM3Item* item);
    // The item with this serial number, current or incoming, and its cell
    // (x and y may be null); null when no cell holds it. Code that keeps
    // an item across frames keeps its serial and looks it up here.
    CM3Item* FindItemBySerial(int serial, int* x, int* y) const;
    // The 231 current-item pointers (null for holes and empty cells).
    void CopyItemGrid(CM3Item** grid) const;
    // The rest of the level start once the board is built (board_flow.cpp).
    void PrepareLevelStart();
    // Log line with the board's level file number in front.
    void Log(const char* format, ...) const;

    // ---- the factory (board_factory.cpp) ----

    void CreateLevelItems();
    // A kind index for a new piece in that column: weighted by chance, never
    // a third draw of one kind in a row for a column.
    int PickRandomKind(int column);

    // ---- selection, swaps, matches (board_swap.cpp, board_match.cpp) ----

    bool IsInputFree() const;
    bool IsCellMovable(int x, int y) const;
    bool IsItemMatchable(const CM3Item* item) const;
    bool IsSwapAllowed(int x1, int y1, int x2, int y2);
    bool SwapMakesMove(int x1, int y1, int x2, int y2);
    void TrySwap(int x1, int y1, int x2, int y2);
    // Lines of three on grid (231 item pointers), marked in mask (may be null).
    int FindMatches(CM3Item* const* grid, CM3HitMask* mask) const;
    // Accepted moves on the current board; stops counting at stopAt.
    int CountPossibleMoves(int stopAt = 1 << 30);
    void ClearSelection();
    // Whether a level dialog, help, options, skip offer or a hint that holds
    // the input is open (board_flow.cpp).
    bool IsInputBlockedByDialog() const;

    // ---- gravity, refill, idle, shuffles (board_gravity.cpp) ----

    void TransferDown(double dt);
    bool IsGenerationPoint(int x, int y) const;
    bool CanFallFrom(int x, int y, bool diagonal) const;
    bool IsItemComingDown(int x, int y, bool diagonal) const;
    void IdleStep(double dt);
    bool CanPlantDice(int x, int y, int kind) const;
    // Recolours the pieces until there is no line and a move (the shuffle's
    // rounds); false when no piece could be recoloured.
    bool ShuffleRounds(bool crossFade);

    // ---- the board's share of a frame (board_update.cpp) ----

    void UpdateBoard(double dt);
    void UpdateRemovalList(double dt);

    // ---- hits (board_hits.cpp) ----

    void ProcessHits();
    void ApplyHits(const CM3HitMask& mask);
    void MarkBonusCells(const CM3HitMask& mask);
    // The hit orders of the explosions; each hands mask to the families.
    void RunBonusBlastHits(const CM3HitMask& mask);
    void RunBottleBurstHits(const CM3HitMask& mask);
    void RunBombHits(const CM3HitMask& mask);
    void RunStarStrikeHits(const CM3HitMask& mask);

    // ---- beetles and flying objects (board_zhuk.cpp) ----

    void AddZhuk(int x, int y, int kind);
    void WakeZhuks(const CM3HitMask& mask);
    void CountDownZhuks();
    bool IsAnyZhukMoving() const;
    void RegisterFlyingObject(CM3Cell* cell);
    void UpdateFlyingObjects(double dt);
    void RenderFlyingObjects();
    void FreeFlyingObjects();
    CScene2D* ZhukScene(int which);

    // ---- blasts (board_blast.cpp) ----

    // The 5 by 5 area of a pattern round (cx, cy), cut by the rules of its
    // table; area is 25 bytes, column by column (dx -2..2, dy -2..2).
    void ShapeBlast(bool bombTable, int pattern, int cx, int cy, uint8_t* area) const;
    void BreakCell(int x, int y);
    bool IsPlainPieceCell(int x, int y) const;

    // ---- the item families' board routines (items/*.cpp) ----

    void ApplyNeighbourHitsBox(const CM3HitMask& mask);
    void ApplyHitsBombButton(const CM3HitMask& mask);
    void ApplyNeighbourHitsLeaf(const CM3HitMask& mask);
    void ApplyNeighbourHitsFog(const CM3HitMask& mask);
    void UpdateBlackFog(const CM3HitMask& mask, int moveNumber);
    void ApplyHitsFire(const CM3HitMask& mask, bool playerMove);
    void ApplyHitsCannon(const CM3HitMask& mask);
    void ApplyHitsToggleButton(const CM3HitMask& mask, bool force);
    void ApplyHitsTrunk(const CM3HitMask& mask);
    void ApplyHitsCoin(const CM3HitMask& mask, bool blastMode);
    void ApplyHitsKey(const CM3HitMask& mask, bool force);
    void ApplyHitsBonus(const CM3HitMask& mask, bool fromBlast);
    void ApplyHitsMovingObject(const CM3HitMask& mask, bool onlyMasked);
    bool CanKapljaDrop(CM3Item* const* grid, int x1, int y1, int x2, int y2) const;
    bool CanKeyOpenLock(CM3Item* const* grid, int x1, int y1, int x2, int y2);
    bool StartKeyToLock(int x1, int y1, int x2, int y2);
    bool JoinsCoinHalves(CM3Item* const* grid, int x1, int y1, int x2, int y2);
    bool StartCoinHalvesJoin(int x1, int y1, int x2, int y2);
    void ResetCoinDirections();
    void StaggerValue9Coins();
    void ClickBonus(int x, int y);
    void ExpirePendingCells(double dt);
    void TriggerMovingObjects();
    bool ShootIntoNeighbour(int x, int y, int direction);
    void CountDownFire();
    bool MarkFireSourcesForRemoval();
    void AddFog(int x, int y);
    void AddBlackFog(int x, int y);
    bool IsAnyTrunkOpening() const;
    bool IsCannonTarget(int x, int y) const;
    // The cell holds a coin a cannon ball cannot take yet (forms 3, 4, 6 to 9).
    bool IsLockedCoinCell(const CM3Cell* c) const;
    void ExplodePattern(int x, int y, int pattern);

    // ---- hints reached from the board ----

    // The one-off hints (match3/hints/one_off_hints.cpp); none opens while
    // hints are off or a hint, level dialog or the help is open.
    void ShowPermanentBombHint();
    void ShowToggleButtonHint();
    void ShowThroughWallHint();
    void ShowDiceHintOnce(double x, double y, int kind);
    // "Hints\positioning.xml" with its bubble beside the point (x, y) (a
    // piece's corner) and layout element `element` shown; withFrame cuts a
    // window round the piece. False while hints are off.
    bool ShowPositionedHint(double x, double y, int element, bool withFrame);
    // Hides the open hint when it lets board clicks through (mode 1).
    void HideMouseOverHint();
    // Replaces the open hint with a new one on file (mode 0).
    void OpenBoardHint(const char* file);

    // ---- samples ----

    // Fetches the board's samples from the sound manager (null without one).
    void LoadSamples();
    // Fetches the board's particle and beam descriptions from the cache.
    void LoadEffectDescs();
    // A coin item was destroyed: one more coin collected, except while the
    // board itself is being cleared (coin families call it from their
    // destructors).
    void OnCoinDestroyed();

    // Plays a board sample (nothing for a missing one); every request is
    // counted in samplePlays, which the tests read.
    void PlaySample(int id, uint32_t minRestartMs = 0, double gain = -1.0);
    bool IsSamplePlaying(int id) const;
    void StopSample(int id);

    // ==== the level record (reset when a level is read) ====

    std::unique_ptr<CM3Cell> cells[M3_CELLS];
    int CellW = 64, CellH = 64;
    double originX = 0, originY = 0;
    int levelOrdinal = 0;
    int levelFile = 0;
    int Version = 0, OffsetX = 0, OffsetY = 0;
    int TimeLimit = 0, MovesLimit = 0;
    CM3ItemKind kinds[M3_MAX_KINDS];
    int ItemKindCount = 0;
    CM3GoalTile goals[2];
    int goalCount = 0;
    bool levelLoaded = false;

    // Board definition pictures (the cache's).
    CM3PictureSet pictureSets[2];
    CTexture* fixedPictures[M3PIC_FIXED_COUNT] = {};

    // Lists the board owns.
    std::vector<std::unique_ptr<CM3Item>> removing;          // items waiting for removal
    std::vector<std::unique_ptr<CM3FlyingBonus>> flyingBonuses;
    std::vector<std::unique_ptr<CDebrisEffect>> debris;
    bool flyingObjectsActive = false;
    CM3FlyingObject flyingObjects[M3_FLYING_OBJECTS];

    // ==== selection and moves ====

    uint8_t selection = 0, pressed = 0, swapRequested = 0;
    int selX = 0, selY = 0;
    int pressX = 0, pressY = 0;
    double pressPointX = 0, pressPointY = 0;
    int requestX = 0, requestY = 0;
    int hoverX = -1, hoverY = -1;
    double pointerX = 0, pointerY = 0;
    int lastSwap[4] = { -1, -1, -1, -1 }; // first cell x, y, second cell x, y
    uint8_t justSwapped[2] = {};
    int movesMade = 0;
    int wallHintRequest = 0;
    int wallHintCount = 0;
    // Set by the factory, flying pieces and forming ice; cleared at the top
    // of every board update. Input and hints wait while it is set.
    bool notReady = false;
    double timeScale = 1.0;

    // ==== gravity, idle, shuffles ====

    double idleClock = 0;
    int lastMoveCount = 0;
    uint8_t forcedShuffle = 0;
    uint8_t shuffle = 0;
    double shuffleClock = 0;
    double shuffleAngle = 0, shuffleSpin = 0;
    double initialAnalysisPause = 0;
    bool initialAnalysisCleared = false;
    // The kind drawn last per column and how often in a row.
    int runKind[M3_COLUMNS] = {};
    int runCount[M3_COLUMNS] = {};

    // ==== hits, beetles, blasts ====

    int linesMade = 0;
    int zhukSerial = 1;
    double quietTime = 0;           // since the last hit pass that found a line
    double pendingCellsClock = 0;
    int fireReach = 0;
    int blackFogMove = -1;
    bool hadBoxes = false;
    bool trunksWaiting = false;
    bool trunkBlocking = false;

    // ==== coins and bonuses ====

    int coinsToCollect = 0;
    int coinsPlaced = 0;
    int coinsCollected = 0;
    int coinsOnBoard = 0;
    int coinsTaken = 0;
    int coinsJoined = 0;
    int bonusesUsed = 0;

    // ==== level flow (start, limits, end, dialogs) ====

    CMessage* owner = nullptr;
    std::unique_ptr<CPicturesSet> gameDialog;
    std::unique_ptr<CPicturesSet> menuDialog;
    std::unique_ptr<CPicturesSet> completeDialog;
    std::unique_ptr<CPicturesSet> failedDialog;
    std::unique_ptr<CPicturesSet> skipOffer;
    // The dialogs the level opens, while open.
    std::unique_ptr<COptions> options;
    std::unique_ptr<CHelp> help;
    std::unique_ptr<CHint> hint;
    int nextHelpPage = 0;
    // The help page the open hint names (set by the hint scheduler); it
    // becomes the next help page when the hint closes.
    int hintHelpPage = 0;
    uint8_t timedMode = 0, movesLimitMode = 0;
    double levelClock = 0;
    uint8_t ended = 0, matchingStopped = 0, finished = 0, won = 0, skipped = 0;
    double endClock = 0;
    uint8_t warned10 = 0;
    uint8_t intro = 0;
    double introClock = 0;
    uint8_t introSample = 0;
    bool restarted = false;
    uint8_t flyAway = 0;
    double flyAwayClock = 0;
    uint8_t flyAwayRestart = 0;
    int tallyCounter = 0;
    double tallyClock = 0;
    uint8_t tallyTransfer = 0;
    double tallyPause = 0;
    int cityElement = -1;
    uint8_t campaignJustCompleted = 0;
    uint8_t profileCompleted = 0;
    std::string completeFormats[4]; // texts of elements 35, 34, 131, 132
    int panelSlide = 0;             // 0 in, 1 sliding out, 2 out, 3 sliding in
    double panelSlideClock = 0;
    uint8_t skipOffered = 0;
    int bombKindCount = 0;
    int bombKindLastCounted = 0;
    int bombHighlightKind = 0;
    int bombHighlightState = 0;
    double bombHighlightClock = 0;
    double bombGlow = 0;
    // 0, 1 at the start of every frame, 2 once the fire sources go out.
    int endState = 0;
    bool reloadGameDialog = false;
    // Set while ClearBoard deletes the cells and lists.
    bool clearingBoard = false;
    // Goals left on the board at the last count (the end test's).
    int goalRemaining[2] = { 0, 0 };
    bool coinsOrTrunksLeft = false;
    double coinCounterFade = 0;
    bool coinCounterGone = false;

    // ==== drawing ====

    double layerAlpha = 1.0, layerAlpha2 = 1.0;
    double goalCounterX[2] = { 683, 683 };
    // Board-wide fade factor while it runs (restart fade), else inactive.
    bool fadeActive = false;
    double fade = 1.0;

    // ==== resources ====

    CSoundSample* samples[M3S_COUNT] = {};
    int samplePlays[M3S_COUNT] = {};
    std::vector<CDebrisPiece> debrisPieces[M3DEBRIS_COUNT];
    CParticleDesc* particleDescs[M3P_COUNT] = {};
    CBeamParticleDesc* beamDescs[M3B_COUNT] = {};
    CScene2D* zhukScenes[3] = {};             // idle, go, fly (holders released with the board)
    CTexture* zhukShadow = nullptr;
    CFont* smallFont = nullptr; // "FONT_text"
    CFont* nameFont = nullptr;  // "username"
    CFont* counterFont = nullptr; // "FONT_match3", the goal counters
    CTexture* counterField = nullptr; // "graph\i\iface_m3_field_smallest.png"
    CTexture* pictures[M3T_COUNT] = {};
    CTexture* coinFrames[M3_COIN_FRAMES] = {};
    CTexture* toggleButtonPictures[M3_TOGGLE_KINDS + 1] = {};     // index = kind
    CTexture* toggleBlockerPictures[M3_TOGGLE_KINDS + 1] = {};    // index = kind
    CTexture* toggleActivationPictures[M3_TOGGLE_KINDS + 1] = {}; // index = kind
    CScene2D* scenes[M3SC_COUNT] = {}; // holders released with the board
    CParticleDesc* saluteDescs[M3_SALUTES] = {};
    std::unique_ptr<CLightningParams> lightningParams; // "particles\red.lfx"; null when it does not load
    bool resourcesLoaded = false;

    std::unique_ptr<CM3HintScheduler> hints;
};

// The running level, null while none exists.
extern CM3* g_m3Board;

#endif
