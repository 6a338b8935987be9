#ifndef TESTS_SUPPORT_M3_HARNESS_H
#define TESTS_SUPPORT_M3_HARNESS_H
/*
 * A headless match-3 board for the tests.
 *
 * The engine runs on the headless platform (recording graphics device,
 * recorded message boxes) with the render list, widget manager, updater
 * list and resource cache of the GUI harness, a profile store with one
 * active player, and no sound manager: every sample is null and no music
 * thread runs (the board still counts each sample it plays, in
 * board->samplePlays). Both random generators are seeded.
 *
 * Levels are written from strings into the program folder, as the game
 * reads them:
 *
 *   M3Harness h;
 *   M3Level level;
 *   level.rows = { "1213",
 *                  "2131",
 *                  "?K?_" };
 *   level.legend['K'] = "Key=\"1\"";
 *   h.Load(level);            // "level\001.xml", stage 1, InitLevel (1)
 *   h.Step(64);               // one second of board time, dt = 1/64
 *
 * Row strings give one character per column, from column 0 (or from the
 * level's first column); rows start at row 0 (or its first row):
 *   ' ' or '.'  no cell (a hole)
 *   '_'         a cell with no attributes
 *   '?'         AnyItem (a random piece)
 *   '1'..'9'    Item = that digit (a piece of kind digit - 1)
 *   any other   a cell with the legend's attributes (a digit before a
 *               legend entry is not possible; use cellAttrs for both)
 * cellAttrs adds attribute text to single cells, keyed (column, row).
 *
 * The level's dialogs: WriteDialogs writes small layouts with the ids the
 * board addresses (and the game window they live in); Play then runs the
 * game's own frames, in which the board is updated and drawn as the game
 * widget does it and the dialogs fade, slide and take clicks. The board's
 * owner records what the board reports.
 */
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/message.h"
#include "support/gui_harness.h"

class CM3;
class CPicturesSet;
class CProfiles;

struct M3Level {
    // Picture names of the item kinds; each gets a 64 by 64 picture of
    // its own so that no "Cannot find item" box opens.
    std::vector<std::string> kinds = { "fig_a", "fig_b", "fig_c", "fig_d", "fig_e" };
    // Extra attributes of each kind, e.g. " chance=\"2\"".
    std::map<int, std::string> kindAttrs;
    std::vector<std::string> rows;
    int firstColumn = 0, firstRow = 0;
    std::map<char, std::string> legend;
    std::map<std::pair<int, int>, std::string> cellAttrs;
    int timeLimit = 0, movesLimit = 0;
    // A level without goals is won at once; unless told otherwise the
    // level gets one that cannot be reached: a lone cell at (20, 10) with
    // a tile no kind clears.
    bool holdOpen = true;

    // The level file's text.
    std::string Xml() const;
};

// The texts of the dialogs that the board uses as formats.
struct M3Dialogs {
    std::string coins = "%d coins";                 // level_complete 34
    std::string nextBuilding = "%d to the next";    // level_complete 35
    std::string timed = "%d:%02d of %d:%02d";       // level_complete 131
    std::string moves = "%d of %d moves";           // level_complete 132
    double transferDelay = 0.03;                    // "transfer_down_delay"
    double closingPause = 0.5;                      // "pause_after_transfer_down"
};

// Records the board's reports.
struct M3Owner : CMessage {
    void OnMessage(int code, CPicturesSet* sender) override;
    std::vector<int> codes;
};

class M3Harness {
public:
    static constexpr double kDt = 1.0 / 64;

    explicit M3Harness(unsigned seed = 1);
    ~M3Harness();
    M3Harness(const M3Harness&) = delete;
    M3Harness& operator=(const M3Harness&) = delete;

    // Seeds the engine's generator and the C runtime's.
    void Seed(unsigned seed);
    // A file in the program folder, named as the game names it.
    void WriteFile(const std::string& gameName, const std::string& text);
    void WriteFile(const std::string& gameName, const std::vector<uint8_t>& bytes);
    void WriteLevel(int number, const std::string& xml);
    // "level\levels.xml" with one match-3 stage per level file number, in
    // order, and reloads the profiles' stage table.
    void WriteStageList(const std::vector<int>& levelFiles);
    // "graph\m3\border\board_def.xml" with this cell size and origin.
    void WriteBoardDef(int cellW = 64, int cellH = 64, double originX = 0, double originY = 0);
    // A solid picture under "graph\m3\<name>.png".
    void WritePicture(const std::string& name, int w = 64, int h = 64);

    // Makes a new board (the old one is deleted first), starts it and
    // initialises the level ordinal.
    CM3* Begin(int ordinal = 1);
    // Writes level (as file 001 of stage 1 unless told otherwise) with its
    // pictures, and begins it.
    CM3* Load(const M3Level& level, int levelFile = 1);

    // The level's dialogs and the game window, then makes that window the
    // current one (call before Begin or Load).
    void WriteDialogs(const M3Dialogs& dialogs = M3Dialogs());
    // Runs n frames of the game's loop (gui.frameMs each): input, the
    // board's update, the dialogs, the drawing.
    void Play(int frames);
    // Plays until pred holds after a frame; false when maxFrames pass first.
    bool PlayUntil(const std::function<bool()>& pred, int maxFrames = 60 * 30);
    // A click on the centre of a dialog element's hit rectangle, then frames frames.
    bool ClickElement(const CPicturesSet* set, int id, int frames = 1);

    // Runs n board frames of kDt.
    void Step(int frames = 1);
    // Runs until the board is calm: nothing falls, swaps, is marked or
    // removed, no flight or blast runs, no shuffle, input free. False when
    // maxFrames pass first.
    bool RunUntilCalm(int maxFrames = 64 * 30);
    bool IsCalm() const;
    // The intro and the fly-in over, input taken.
    bool RunUntilReady(int maxFrames = 64 * 10);

    // The cell centre in screen coordinates.
    void CellCentre(int x, int y, double* px, double* py) const;
    // A click (press and release) on a cell, or a press there and a
    // release on another.
    void Click(int x, int y);
    void Swap(int x1, int y1, int x2, int y2);

    // The colour of the piece at (x, y), -1 for anything else.
    int ColourAt(int x, int y) const;
    int TypeAt(int x, int y) const;

    GuiHarness gui;
    std::unique_ptr<CProfiles> profiles;
    std::unique_ptr<CM3> board;
    M3Owner owner;

private:
    struct Driver;
    std::unique_ptr<Driver> m_driver;
};

#endif
