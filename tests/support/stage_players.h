#ifndef TESTS_SUPPORT_STAGE_PLAYERS_H
#define TESTS_SUPPORT_STAGE_PLAYERS_H
/*
 * Scripted players of the campaign's mini-games, for whole-program runs on
 * the headless platform: one step a frame, with real clicks on the game's
 * window where a player would click (the game runs windowed at 1366 by
 * 768, so window pixels are the layouts' own).
 *
 * A player is asked once a frame while its screen runs; it clicks at most
 * once and says how many frames to let pass before it is asked again.
 * Dialogs the screen opens (complete, no more moves or cards, skip) are
 * answered as the plan says. Match-3 levels are played with the move
 * picker of support/m3_player on long frames (the player asks for them);
 * a level it cannot win is left through the game's own offer to skip it,
 * which comes after ten minutes in the level. Which screen is running is read from the
 * menu's screens (shell/screens.h kinds).
 */
#include <string>

class CPicturesSet;
class HeadlessEnv;

// Fully shown and still: its buttons take clicks.
bool SetReady(const CPicturesSet* set);
// The middle of an element's hit rectangle (or its place), window pixels.
bool SetCentre(const CPicturesSet* set, int id, int* x, int* y);
// Clicks the element of a ready set; false when it cannot.
bool ClickSetElement(HeadlessEnv& env, const CPicturesSet* set, int id);

// The running stage screen's kind (SCREEN_*), -1 for none.
int RunningStageKind();
// The running screen's own layout, null for none.
const CPicturesSet* StageLayout(int kind);

enum class StagePlan {
    Win,        // play it to its end as well as the script can
    Skip,       // leave through its skip button and the skip dialog
    LoseRetry,  // solitaire: draw the stock out, take the retry, then win
};

class MiniGamePlayer {
public:
    explicit MiniGamePlayer(StagePlan plan) : m_plan(plan) {}
    // One step while a mini-game of the kind runs; the frames to wait.
    int Step(HeadlessEnv& env, int kind);

    StagePlan plan() const { return m_plan; }
    int clicks = 0;
    bool retried = false;   // LoseRetry: the retry was taken
    bool completed = false; // the complete dialog was answered
    bool skipped = false;   // match-3: the skip offer was taken
    // The milliseconds the caller's clock should move on each frame: a
    // frame's 16; the engine's longest while a match-3 level is played.
    static constexpr int kFrameMs = 16;
    static constexpr int kLongFrameMs = 200;
    int frameMs = kFrameMs;
    std::string trace;      // the last few actions, for a failure's message

private:
    int Skip(HeadlessEnv& env, int kind);
    int Mahjong(HeadlessEnv& env);
    int Solitaire(HeadlessEnv& env);
    int PictureGame(HeadlessEnv& env, int kind);
    int Match3(HeadlessEnv& env);
    void Note(const std::string& what);

    StagePlan m_plan;
    bool m_skipPressed = false;
    size_t m_planStep = 0;  // mahjong: the next step of the deal's plan
    int m_planPart = 0;     // mahjong: 0 first tile, 1 second tile or slot
    const void* m_deal = nullptr; // mahjong: the game the plan is of
    int m_secondX = -1, m_secondY = -1; // match-3: the swap's second cell, still to click
};

#endif
