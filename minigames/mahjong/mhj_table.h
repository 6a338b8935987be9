#ifndef MINIGAMES_MAHJONG_MHJ_TABLE_H
#define MINIGAMES_MAHJONG_MHJ_TABLE_H
/*
 * The mahjong table: tiles on a grid of up to eight layers, the layout file
 * that places them, the deal that gives them their symbols, and the rules
 * that say which tiles are free and which symbols match.
 *
 * Grid units count half tiles: a tile at (x, y) covers x..x+1 and y..y+1,
 * so neighbours on one row lie two units apart and a tile may sit half a
 * tile higher or lower than its neighbour. Layer 0 is the table itself.
 *
 * A tile is free when no tile on the table covers it from the layer above
 * and it is not boxed in on both its left and its right side. Only tiles
 * on the table (state 1) block others; a tile in the holder slot blocks
 * nothing and is always free itself.
 *
 * The deal plays the table off in pairs of free tiles, keeping at most one
 * tile aside the way the player keeps one in the holder slot, and only then
 * gives each pair one symbol: so every deal of an even number of tiles can
 * be cleared by a player who holds at most one tile at a time. The steps it
 * took are kept (DealPlan) and can be replayed.
 *
 * Main thread only; the deal draws from the engine's random generator.
 */
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

enum {
    MHJ_GRID = 40,        // grid columns and rows
    MHJ_LAYERS = 8,       // layers 0 .. 7
    MHJ_MAX_TILES = 300,  // blocks of one layout at most
    MHJ_KINDS = 20,       // symbols 0 .. 19
    MHJ_LAYER_HELD = 100, // the layer of a tile in the holder slot
};

// What a tile is doing.
enum {
    MHJ_TILE_NEW = 0,     // made, not dealt yet
    MHJ_TILE_TABLE = 1,   // on the table
    MHJ_TILE_REMOVED = 2, // taken off with its partner
    MHJ_TILE_HELD = 3,    // set aside during the deal, or in the holder slot
};

class CMhjTable;

class CMhjTile {
public:
    // Boxed in on the same layer: a table tile two units to the left and one
    // two units to the right, each at most one unit higher or lower. Cells
    // off the grid count as empty. False for a tile in the slot.
    bool IsBlockedOnBothSides() const;
    // A table tile on the layer above overlaps it. False on the top layer
    // and for a tile in the slot.
    bool IsCovered() const;
    bool IsBlocked() const { return IsBlockedOnBothSides() || IsCovered(); }
    // A table tile lies two units to the left (at most one unit higher or
    // lower). False for a tile in the slot.
    bool HasLeftNeighbour() const;

    const CMhjTable* table = nullptr; // the table it lies on
    double screenX = 0, screenY = 0;  // top-left corner of its picture, virtual pixels
    int x = 0, y = 0;                 // grid column and row, 0 .. 39
    int layer = 0;                    // 0 .. 7; MHJ_LAYER_HELD in the slot
    int state = MHJ_TILE_NEW;
    int kind = 0;                     // symbol 0 .. 19
    int fixedKind = -1;               // the layout's "t", -1 for none
    double dropStart = 0, dropEnd = 0; // seconds of the opening drop: its flight
    bool shaking = false;
    double shakeTime = 0;             // seconds of shake left
    bool removing = false;
    double removeTime = 0;            // 0 .. 1 through the removal
    int slideDir = 1;                 // +1 or -1: where a removed tile slides

private:
    bool HasNeighbourAt(int dx) const;
};

// One block of the layout file.
struct CMhjBlock {
    int x = 0, y = 0, h = 0;
    int t = -1; // fixed symbol, -1 for none
};

// One step of the play the deal was built from: a tile set aside into the
// slot (toSlot, second null), a pair taken off together (the second may be
// the tile in the slot), or the lone last tile of an odd deal (second null).
struct CMhjDealStep {
    CMhjTile* first = nullptr;
    CMhjTile* second = nullptr;
    bool toSlot = false;
};

class CMhjTable {
public:
    CMhjTable();
    ~CMhjTable();
    CMhjTable(const CMhjTable&) = delete;
    CMhjTable& operator=(const CMhjTable&) = delete;

    // Any two of the symbols 0 .. 3 match each other; every other symbol
    // matches only itself.
    static bool KindsMatch(int a, int b);
    // The number of symbols dealt on a level: 16 on level 1 (and below), 17,
    // 18, 19 on levels 2 to 4, 20 above.
    static int GetKindCount(int level);

    // Reads the blocks of one level from the text of a layout file: the
    // "block" children of every top-level "layout" element whose "level" is
    // the level, and of every other top-level element. Blocks without x, y
    // or h, off the grid, beyond the 300th or on a cell already taken are
    // skipped with a log line; a "t" outside 0 .. 19 fixes no symbol. False
    // when the text does not parse (nothing is added then). name (may be
    // null) names the file in the log lines.
    static bool ReadLayout(const char* text, size_t size, int level, std::vector<CMhjBlock>* blocks,
        const char* name = nullptr);

    // Frees the tiles and empties the grid; the extents and the layer shades
    // go back to their start values.
    void Clear();
    // Clears the table, lays a tile for each block and deals: the removal
    // order, the symbols (a block's fixed symbol wins), the screen places
    // and the drop times. Blocks are taken as ReadLayout checked them; any
    // that still fail its checks are skipped.
    void DealBlocks(int level, const std::vector<CMhjBlock>& blocks);

    // The tile entered at the cell, or null (also off the grid).
    CMhjTile* At(int x, int y, int layer) const;
    // Takes the tile out of its grid cell / puts it back at its own cell.
    void LeaveGrid(CMhjTile* tile);
    void EnterGrid(CMhjTile* tile);

    // The number of pairs of free tiles on the table or in the slot whose
    // symbols match. Sets the hint pair (the last pair found, in tile
    // order) and the hint tile (the last free tile found as a first member
    // of a pair candidate); either may be null.
    int FindFreePairs(CMhjTile** pairA, CMhjTile** pairB, CMhjTile** hintTile) const;
    // Layers 0 .. maxLayer that hold no tile that is new, on the table or
    // held within the tiles' extent.
    int CountEmptyLayers() const;
    // Lets the shade of the lower layers follow the emptied layers: each
    // depth falls by dt / 20 towards its target, never below it.
    void RelaxShading(double dt);
    // Tiles not yet removed.
    int CountRemaining() const;

    const std::vector<CMhjDealStep>& DealPlan() const { return m_plan; }

    // The layer shades' start values, by depth below the top layer.
    static const double kLayerShade[MHJ_LAYERS];

    std::vector<std::unique_ptr<CMhjTile>> tiles; // file order
    int maxLayer = 1;
    int emptyLayers = 0;
    int minX = 1000, maxX = 0, minY = 1000, maxY = 0;
    double minSX = 1000.0, maxSX = 0.0, minSY = 1000.0, maxSY = 0.0;
    int offX = 0, offY = 0;
    double layerShade[MHJ_LAYERS];
    int level = 0;

private:
    static size_t Cell(int x, int y, int layer);
    // One pick of the removal order: index of a free tile, or -1.
    int PickFree(const CMhjTile* exclude, bool allowReserved, const CMhjTile* reserved) const;
    // The removal order by playing the table off; false when a pick failed.
    bool PlayOff(std::vector<CMhjTile*>* order);

    std::array<CMhjTile*, size_t(MHJ_GRID) * MHJ_GRID * MHJ_LAYERS> m_grid;
    std::vector<CMhjDealStep> m_plan;
};

#endif
