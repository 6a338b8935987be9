#ifndef SHELL_SCREENS_H
#define SHELL_SCREENS_H
/*
 * Where the campaign director makes and starts its screens, and where the
 * game widget finds the town. The director knows the screens only through
 * the table here; a screen plugs itself in without touching the
 * director's logic.
 *
 * Plugging in a screen kind (CM3, CSolitaire, CMhj, CHog, CFtd):
 *
 *  1. In screens.cpp, write an adapter: a class derived from CRunningScreen
 *     that owns the screen (std::unique_ptr<CM3>) and passes on the calls
 *     below, and a start function that makes the adapter and starts the
 *     screen with the given owner and stage number:
 *         CM3:        Start (owner), then InitLevel (number: the match-3 ordinal)
 *         the others: Start (owner, number: the mini-game's number)
 *  2. Put the start function into the kind's row of g_screenKinds.
 *
 * The calls the main menu passes on to the running screen (window-relative
 * pointer positions; every other call of the game widget goes nowhere):
 *
 *     call                 CM3  CSolitaire  CMhj  CHog  CFtd
 *     Update (dt)           x       x        x     x     x
 *     OnMouseDown           x       x        x     x     x
 *     OnMouseUp             x
 *     OnMouseMove           x       x        x
 *     OnDoubleClick         x     (as a press on the board)
 *     Render                x                x   (the board and the tiles; the
 *                                                 screens' layouts draw themselves)
 *
 * An adapter forwards only the calls its kind takes; the others keep the
 * empty defaults below.
 *
 * Reporting the end: the screen calls OnMessage (its kind's result code,
 * null sender) on the owner it was started with, once, when it has
 * finished fading out; the menu reads Result () and deletes the screen
 * while handling the report, so the screen touches nothing of itself after
 * the call. Result codes: 1115 CM3, 1113 CSolitaire, 1114 CMhj, 1112 CHog,
 * 1116 CFtd. What Result () must carry:
 *
 *     CM3:        won; completedCampaign (this win completed the campaign);
 *                 replay (the campaign was completed before this win);
 *                 cityElement (the city element this win completes, 1-based,
 *                 0 for none). A won level advances the profile itself.
 *     CMhj:       skipped (left through its skip dialog); won.
 *     CSolitaire, CHog, CFtd: skipped.
 *
 * A kind whose row has no start function has no screen in this build: its
 * stages are not started; the player is told so and stays at that stage.
 *
 * The town plugs in the same way through g_makeCity: a function that makes
 * an adapter owning the CHouse (loaded with the given owner), which the
 * game widget keeps, updates each frame and hands to the director for its
 * build-ups. Without it the game runs without a town.
 */
#include <initializer_list>
#include <memory>

class CMessage;

enum EScreenKind {
    SCREEN_M3 = 0,
    SCREEN_SOLITAIRE = 1,
    SCREEN_MAHJONG = 2,
    SCREEN_HOG = 3,
    SCREEN_FTD = 4,
    SCREEN_KINDS = 5,
};

// The screens' result codes.
enum {
    RESULT_HOG = 1112,
    RESULT_SOLITAIRE = 1113,
    RESULT_MAHJONG = 1114,
    RESULT_M3 = 1115,
    RESULT_FTD = 1116,
};

// What a screen that reported its end tells the director.
struct ScreenResult {
    bool skipped = false;
    bool won = false;
    bool completedCampaign = false;
    bool replay = false;
    int cityElement = 0;
};

// A running screen, as the main menu sees it.
class CRunningScreen {
public:
    virtual ~CRunningScreen() = default;
    virtual void Update(double dt) { (void)dt; }
    virtual void Render() {}
    virtual void OnMouseDown(double x, double y) { (void)x, (void)y; }
    virtual void OnMouseUp(double x, double y) { (void)x, (void)y; }
    virtual void OnMouseMove(double x, double y) { (void)x, (void)y; }
    virtual void OnDoubleClick(double x, double y) { (void)x, (void)y; }
    // True while the screen's own opaque pictures fill the whole screen,
    // fully shown and not fading or sliding: nothing behind it can show.
    // Asked after the frame's update; the game widget then neither draws
    // nor animates the town behind it.
    virtual bool CoversScreen() const { return false; }
    // Read once, after the screen reported its end.
    virtual ScreenResult Result() const = 0;
};

// Makes the screen and starts it for a stage: owner gets the result code,
// number is the stage's number of that kind.
using ScreenStart = std::unique_ptr<CRunningScreen> (*)(CMessage* owner, int number);

struct ScreenKindEntry {
    const char* name;
    int resultCode;
    ScreenStart start; // null: no screen of this kind in this build
};

// One row per EScreenKind, in that order. Tests put stand-ins into it.
extern ScreenKindEntry g_screenKinds[SCREEN_KINDS];

// The kind whose result code this is; -1 for any other code.
int ScreenKindOfResult(int code);

class CPicturesSet;

// True when the set is fully shown and not closing, and its
// pictures with these ids (opaque pictures, drawn plainly at full alpha,
// unscaled and unturned) fill the whole virtual screen between them.
bool PicturesCoverScreen(const CPicturesSet* set, std::initializer_list<int> backdropIds);

// The town, as the game widget and the director see it.
class CCity {
public:
    virtual ~CCity() = default;
    // dt in seconds.
    virtual void Update(double dt) = 0;
    // Shows what the active profile has built.
    virtual void RefreshBuiltElements() = 0;
    // Starts the build-up of a city element (1-based).
    virtual void StartBuilding(int element) = 0;
    virtual bool IsBuilding() const = 0;
    // While covered the town is neither drawn nor animated; what it shows
    // and builds stays as it was and goes on once it is uncovered.
    virtual void SetCovered(bool covered) { (void)covered; }
};

// Makes the town, loaded with owner as its owner; null in a build without it.
extern std::unique_ptr<CCity> (*g_makeCity)(CMessage* owner);

#endif
