#ifndef MINIGAMES_MAHJONG_MHJ_H
#define MINIGAMES_MAHJONG_MHJ_H
/*
 * The mahjong screen: the player takes pairs of free tiles with matching
 * symbols off the table until it is empty.
 *
 * Besides plain pairs the player has a holder slot that takes one free
 * tile off the table (a held tile is always free), a swap of symbols
 * between the held tile and another free tile, a one-step undo, a hint
 * button that recharges in 5 s, and a peek that makes the tile under a
 * resting mouse see-through. Level 1 shows tutorial hints.
 *
 * Whoever starts the screen (the campaign director) calls Start with itself
 * as owner and the stage's number as level, forwards presses, moves and
 * updates, and deletes the screen when it reports 1114 (MHJ_RESULT) with a
 * null sender; wonFlag and skippedFlag tell how it ended. The screen reports
 * only after its layout has slid out. The tiles are drawn by the layout
 * itself (its after-render callback), over its pictures and under the
 * screen's dialogs.
 *
 * g_mhjGame points to the running screen. Main thread only.
 */
#include <memory>

#include "gui/message.h"
#include "minigames/mahjong/mhj_table.h"

class CHelp;
class CHint;
class CPicturesSet;
class CSoundSample;
class CTexture;

enum {
    MHJ_RESULT = 1114, // the screen's end, to its owner
};

// Element ids of "dialogs\mahjong.xml".
enum {
    MHJ_ID_SKIP = 3,
    MHJ_ID_HINT = 4,
    MHJ_ID_METER = 5,           // the hint charge, shown from the bottom up
    MHJ_ID_READY_SPARKS = 6,    // particles fired when the hint is ready
    MHJ_ID_READY_GLOW = 7,      // particles fired when the hint is ready
    MHJ_ID_CHARGE_SPARKS = 8,   // particles that rise with the charge
    MHJ_ID_SLOT = 101,
    MHJ_ID_UNDO = 102,
    MHJ_ID_HELP = 104,
};

// What the undo button undoes.
enum {
    MHJ_ACTION_NONE = 0,
    MHJ_ACTION_MATCH = 1,
    MHJ_ACTION_TO_SLOT = 2,
    MHJ_ACTION_SWAP = 3,
};

// Where the held tile lies, virtual pixels (its picture's top-left corner).
constexpr double kMhjSlotX = 1244.0;
constexpr double kMhjSlotY = 210.0;

class CMhj : public CMessage, public CMhjTable {
public:
    CMhj();
    ~CMhj() override;
    CMhj(const CMhj&) = delete;
    CMhj& operator=(const CMhj&) = delete;

    // Makes the layout, slides it in over 1 s, fetches the samples and
    // pictures and deals the level's table. owner receives MHJ_RESULT.
    void Start(CMessage* owner, int level);
    // Resets the play and deals the level's table from
    // "graph\pyramid\Layout.xml" anew (a missing file gives an empty table,
    // which is won at once).
    void Deal(int level);

    // Presses and moves in virtual-screen pixels.
    void OnMessage(int code, CPicturesSet* sender) override;
    void OnMouseDown(double x, double y);
    void OnMouseMove(double x, double y);
    // The menu's drawing call: nothing, the layout draws the tiles.
    void Render();
    // dt in seconds. May report MHJ_RESULT, after which the owner has
    // deleted the screen.
    void Update(float dt);

    // The layout's after-render callback: draws the tiles of g_mhjGame.
    static void RenderCallback();

    // The undo button.
    void Undo();
    // The number of free matching pairs; sets the hint pair and tile.
    int FindFreePairs();
    // The first tile under the mouse from the top layer down, or null.
    CMhjTile* FindTileUnderCursor() const;

    // ---- state, read by the director and the tests ----
    CMessage* owner = nullptr;
    CPicturesSet* layout = nullptr;
    CPicturesSet* completeDialog = nullptr;
    CPicturesSet* noMovesDialog = nullptr;
    CPicturesSet* skipDialog = nullptr;
    std::unique_ptr<CHelp> help; // the open help dialog, or null
    std::unique_ptr<CHint> hint; // the open tutorial hint, or null

    CMhjTile* selected = nullptr;
    CMhjTile* held = nullptr;
    int lastAction = MHJ_ACTION_NONE;
    CMhjTile* actionA = nullptr;
    CMhjTile* actionB = nullptr;
    bool actionAWasHeld = false, actionBWasHeld = false;
    int savedLayer = 0, savedX = 0, savedY = 0;
    double savedScreenX = 0, savedScreenY = 0;

    bool dropping = false;
    double dropClock = 0;      // seconds of the opening drop (4 s)
    double shadeFade = 0;      // 0..1, the layer shading fading in after the drop
    double clickClock = 0;     // seconds since the deal or the last move into the slot
    double stuckClock = 0;     // level 1: seconds without a match, -1 when done
    bool substituteHintShown = false, slotHintShown = false;
    double hintCharge = 1.0;   // 1 ready, 0..1 recharging, 2 ready and kept by a tutorial
    int arrowState = 0;        // 0 none, 1 fading in, 2 shown, 3 fading out
    double arrowFade = 0, arrowClock = 0;
    CMhjTile* hintPairA = nullptr;
    CMhjTile* hintPairB = nullptr;
    CMhjTile* hintTile = nullptr;

    bool ended = false, won = false, endHandled = false, closing = false;
    double closeFade = 1.0, restartFade = 1.0, noMovesClock = 0;
    bool retry = false, restarting = false;

    double peekIdle = 0;
    int peekState = 0;         // 0 none, 1 fading in, 2 shown, 3 fading out
    double peekFade = 0;
    CMhjTile* peekTile = nullptr;
    double mouseX = 0, mouseY = 0;

    bool wonFlag = false, skippedFlag = false;

private:
    struct Samples;
    struct Pictures;

    // Whether the press hit the tile, and whether it acted on it.
    bool ClickTile(CMhjTile* tile, double x, double y, bool* handled);
    void MoveSelectedIntoSlot();
    void PressHint();
    void StartRemoval(CMhjTile* tile, bool wasHeld);
    bool HintsOn() const;
    bool IsHintOpen() const { return hint != nullptr; }
    bool IsHelpOpen() const { return help != nullptr; }
    // Opens a tutorial hint (closed by a click anywhere); ShowHintAt places
    // its layout's origin at (x, y).
    void ShowHint(const char* file);
    void ShowHintAt(const char* file, double x, double y);
    void SlideOutAndClose();
    void UpdateArrowsAndCharge(float dt);
    void UpdatePeek(float dt);
    void RenderTiles();
    void RenderTile(const CMhjTile& tile);
    void RenderArrows();

    std::unique_ptr<Samples> m_samples;
    std::unique_ptr<Pictures> m_pictures;
};

extern CMhj* g_mhjGame;

#endif
