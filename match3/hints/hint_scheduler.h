#ifndef MATCH3_HINTS_HINT_SCHEDULER_H
#define MATCH3_HINTS_HINT_SCHEDULER_H
/*
 * The match-3 board's hint and checkpoint scheduler (one per board): runs
 * the level's checkpoints against the hint time and the move count, shows
 * tutorial hints, drives the field panel's hint button and offers the
 * swap hints of keys, drops and coin halves.
 *
 * Checkpoints ("Hints\checkpoints.xml", checkpoints.cpp)
 * -------------------------------------------------------
 * The file holds Level elements, each serving one level file ("xml" is
 * its number). A Level's Checkpoint elements say which hint layout to
 * show ("fname"), when it may show (hint seconds or counted moves from the
 * level's start, or from the end of an earlier checkpoint named by
 * NumToStart; once, repeatedly, or once per player profile), and carry
 * conditions on board cells: an item that must stay, or must change
 * (OnChange), a cell that must not have been hit, a beetle, a cell to
 * light up. The conditions decide each frame whether the checkpoint is
 * ready, waits, or can never be used and is dropped.
 *
 * Every number of the file is outside input: it goes through the checked
 * readers, cell ranges are cut to the 21 by 11 grid, and a checkpoint
 * shown once per profile must have a Num of 1 to 9, the digits the
 * profile's record keeps.
 *
 * Showing a hint opens CHint over the board with the board as its owner;
 * the board deletes it when it reports its closing. Main thread only.
 */
#include <memory>
#include <string>
#include <vector>

class CM3Item;
class CSceneAnimation;
class CScene2D;
class CTexture;
class TiXmlElement;

// One condition on one cell (a condition element with ranges makes one
// for every cell of its rectangle).
struct CM3CheckpointCondition {
    int x = 0, y = 0;
    bool Fire = false, Item = false, Cell = false, Zhuk = false, Mask = false, ItemPowerUpDestructible = false,
         NotChangeItemId = false, IgnoreBlockedForHighlight = false;
    std::string PowerUp;
    int trackedId = -1; // the tracked item's serial, or the beetle's
    int OnChange = 0;
    bool found = false;
    int DisableChangeId = 0;
    int ToX = -1, ToY = -1, FromX = -1, FromY = -1;
    int foundX = -1, foundY = -1;
};

struct CM3Checkpoint {
    std::vector<CM3CheckpointCondition> conditions;
    int Num = 0;
    int TimeFromStart = 0, RepeatingPeriod = 0, MovesFromStart = 0, MovesRepeatingPeriod = 0;
    std::string fname; // at most 99 characters; empty shows nothing
    bool done = false;
    int nextTime = 0;  // hint seconds at which it is due
    int nextMoves = 0; // move count at which it is due
    int NeedAll = 0, HintMask = 0, NumToStart = 0;
    int doneTime = 0;  // whole hint seconds when last shown or dropped
    int doneMoves = 0;
    int HelpPageAfterHint = 0, TranslateMouseOverHint = 1, OnlyOnce = 0;
};

// What the readiness rule makes of a checkpoint's conditions this frame.
enum EM3Readiness { M3_READY, M3_WAITS, M3_DROPPED };

// A rectangle cut out of a hint's dimming picture, in screen pixels.
struct CM3HintRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int mask = 0;      // the hint layout's element that receives it
    int direction = 0; // of a path: 0 left, 1 right, 2 up, 3 down
    int segment = 0;   // 0 plain, 1 path start, 2 path middle, 3 path end
};

class CM3HintScheduler {
public:
    static constexpr int kPowerUpMarks = 50;

    // A pointer over a cell where a power-up is to be used.
    struct PowerUpMark {
        bool Rocket = false, B1 = false;
        int x = 0, y = 0;
        double countdown = 0; // 13 when set, falls by 4 a second
        bool active = false;
    };

    // A swap hint at an item: an animated mouse that makes the swap.
    struct ItemHintRecord {
        int x = 0, y = 0; // screen position of the item when offered
        bool down = false, left = false, right = false, coin = false;
        bool done = false;
        const CM3Item* item = nullptr; // compared by identity only
        double visibility = 1.0;
        std::unique_ptr<CSceneAnimation> normal, pressed;
    };

    CM3HintScheduler();
    ~CM3HintScheduler();
    CM3HintScheduler(const CM3HintScheduler&) = delete;
    CM3HintScheduler& operator=(const CM3HintScheduler&) = delete;

    // Disables the scheduler and drops every checkpoint, mark and hint;
    // clears the hint time, the button state and the blink.
    void Reset();
    // Appends the checkpoints of the board's level file from
    // "Hints\checkpoints.xml" (called after the level file is read).
    void LoadCheckpoints();
    // The same from a parsed document (the reader behind LoadCheckpoints).
    void LoadCheckpointsFrom(const TiXmlElement* first, int levelFile);
    // Binds the conditions to the built board's items and enables the
    // scheduler.
    void BindConditions();
    // Whether the tracked item (or beetle) is on the board; writes its
    // cell, or -1 and -1.
    bool FindConditionItem(int id, int* x, int* y, bool byBeetle, const CM3CheckpointCondition& c) const;
    // Evaluates the conditions of cp (their found cells are updated) and
    // applies the readiness rule. A dropped checkpoint is marked done.
    EM3Readiness Evaluate(CM3Checkpoint& cp);
    // The rectangles and power-up marks of a shown checkpoint; true when a
    // power-up mark was taken.
    bool CollectHighlights(const CM3Checkpoint& cp, std::vector<CM3HintRect>* rects);

    void Update(double dt);
    // The power-up marks and the swap hints, over the board.
    void Render();
    // A counted move (the swap hints here wait for none).
    void OnMoveCounted();
    // The hint button: a hint is shown at once when one is available.
    void RequestHint();
    // The hint time starts again from 0 (a coin was taken).
    void ResetTimer();

    void OfferHalfCoinHint();
    void OfferKapljaHint(CM3Item* item);
    void OfferKeyHint(CM3Item* item);
    void MarkHalfHintDone(CM3Item* item1, CM3Item* item2);
    void MarkKeyHintDone(CM3Item* key);
    void MarkKapljaHintDone(CM3Item* item);
    void MarkItemHintsDone(CM3Item* item1, CM3Item* item2);
    void MarkKeyHintShown(CM3Item* key);

    std::vector<CM3Checkpoint> checkpoints;
    bool enabled = false;
    double hintTime = 0;
    PowerUpMark marks[kPowerUpMarks];
    std::vector<ItemHintRecord> itemHints;
    bool requested = false;
    bool available = false;
    bool blinkStarted = false;
    double blinkTime = 0;
    // The open hint explains the hint button (the button stays usable).
    bool annotation = false;
    // Set for one showing: the hint button asked for it.
    bool requestedShowing = false;
    // Log lines of the scheduler, newest last (the tests read them).
    std::vector<std::string> log;

private:
    void Log(const char* format, ...);
    bool HasRecordFor(const CM3Item* item) const;
    bool ShowCheckpoint(CM3Checkpoint& cp); // true: the loop ends this frame
    void OpenHint(const CM3Checkpoint& cp, const std::vector<CM3HintRect>& rects);
    void UpdateButton();
    CTexture* Picture(int which);
    CScene2D* Scene(int which);

    CTexture* m_pictures[6] = {};
    CScene2D* m_scenes[4] = {};
};

// "4" or "2-5" (first to last; a range running backwards is empty):
// *from and *to, true when the text is a number or such a range.
bool M3_ParseIntRange(const char* text, int* from, int* to);

#endif
