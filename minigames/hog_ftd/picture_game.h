#ifndef MINIGAMES_HOG_FTD_PICTURE_GAME_H
#define MINIGAMES_HOG_FTD_PICTURE_GAME_H
/*
 * What the hidden-object game (CHog) and the find-the-difference game (CFtd)
 * share: one picture screen with a list of items to find, a hint button
 * that recharges over 30 seconds and sends a spark to an item still to
 * find, the complete and skip dialogs, and the slide-out and fade-out that
 * end the screen with its result code to the owner.
 *
 * The owner (the campaign director) makes the screen, calls Start with
 * itself and the stage's number, forwards presses and updates, and deletes
 * the screen when it receives the result code (1112 or 1116, null sender);
 * it reads skippedFlag before that. The screen owns its layouts, dialogs,
 * spark and movers; the pictures it asked the resource cache for are given
 * back once each, after every layout that draws them is gone.
 *
 * Positions are virtual pixels, times seconds. Main thread only.
 */
#include <memory>
#include <vector>

#include "gui/message.h"

class CBeamParticleDesc;
class CFlyingSpark;
class CHint;
class CParticleDesc;
class CPicturesSet;
class CSoundSample;
class CTexture;

class CPictureGame : public CMessage {
public:
    // Item ids are laid out 20 apart (130 + k, 150 + k, ...), so a level
    // holds at most this many items; the rest of a longer list is skipped.
    static constexpr int kMaxItems = 20;
    // Seconds to recharge the hint button.
    static constexpr double kHintRechargeTime = 30.0;

    // States of an item.
    enum {
        ITEM_EMPTY = 0,   // no item in the slot (or its picture is missing)
        ITEM_TO_FIND = 1,
        ITEM_FOUND = 2,   // 2 .. 4: being revealed
        ITEM_REVEALING = 3,
        ITEM_SETTLING = 4,
        ITEM_DONE = 5,
    };

    // Element ids of the game layout.
    enum {
        ID_BACKGROUND = 100,
        ID_SKIP = 3,
        ID_HINT = 4,
        ID_METER = 5,
        ID_CHARGED_1 = 6,
        ID_CHARGED_2 = 7,
        ID_METER_SPARK = 8,
        ID_HINT_TARGET = 931,
        ID_TEXT_1 = 38,
        ID_TEXT_2 = 39,
        ID_ITEM_PICTURE = 130, // + k
        ID_ITEM_BURST = 190,   // + k
    };

    ~CPictureGame() override;
    CPictureGame(const CPictureGame&) = delete;
    CPictureGame& operator=(const CPictureGame&) = delete;

    // The layouts' and dialogs' element ids; the hint pop-up's report.
    void OnMessage(int code, CPicturesSet* sender) override;

    // Seconds without a find before the first level offers its idle hint.
    static constexpr double kIdleHintTime = 20.0;

    // The player left through the skip dialog (read by the director).
    bool skippedFlag = false;
    // The layout is sliding or fading out.
    bool closing = false;

    CMessage* owner = nullptr;
    std::unique_ptr<CPicturesSet> layout;
    std::unique_ptr<CPicturesSet> completeDialog;
    std::unique_ptr<CPicturesSet> skipDialog;
    std::unique_ptr<CHint> hint; // the open tutorial or idle hint
    int level = 0;
    int itemCount = 0; // slots in use, at most kMaxItems
    int itemState[kMaxItems] = {};
    double itemClock[kMaxItems] = {};
    int foundCount = 0;
    double charge = 1.0; // 0..1
    std::unique_ptr<CFlyingSpark> hintSpark;
    double idleClock = 0;   // seconds without a find; -1 when no longer counted
    double finishClock = 0; // seconds since everything was found
    double elapsed = 0;     // seconds since Start
    bool completed = false; // everything was found and the game counted

protected:
    struct Config {
        const char* layoutFile; // the game layout
        int resultCode;         // to the owner when the layout has faded out
        int maxLevel;           // levels are held inside 1 .. maxLevel
        double meterX, meterY;  // where the meter's spark sits at charge 0
        double sparkX, sparkY;  // where the hint spark starts
        bool idleHintNeedsHints; // the idle hint only with tutorial hints on
    };
    explicit CPictureGame(const Config& config);

    // The common start: the layout (faded in, out of sight for its slide),
    // the burst description, the level (LoadLayout), the hint target burst,
    // the full charge, the spark description, the samples and the music.
    void StartGame(CMessage* newOwner, int newLevel);
    // Reads the level's items into the layout.
    virtual void LoadLayout() = 0;
    // True for an item the hint may point at (still to find).
    virtual bool IsHintCandidate(int k) const;
    // The centre of the item's hidden picture; false when it has none.
    virtual bool ItemCentre(int k, double* x, double* y) const = 0;
    // Every item is done (the game is won).
    virtual bool IsEverythingDone() const = 0;
    // Called once, in the update that found everything done.
    virtual void OnEverythingDone() = 0;
    // The skip button may open the skip dialog.
    virtual bool CanSkip() const { return true; }
    // The player confirmed the skip.
    virtual void OnSkipConfirmed() {}
    // The player pressed the complete dialog's button.
    virtual void OnCompleteConfirmed() {}

    // The steps of an update the two games share.
    void UpdateCharge(double dt);
    void UpdateSpark(double dt);
    void UpdateCompletion();
    void UpdateClosing();
    // The first level's idle hint: after kIdleHintTime seconds without a
    // find, while nothing else is open.
    void UpdateIdle(double dt);
    // Opens a tutorial hint (replacing one that is open).
    void OpenHint(const char* file, int mode);
    // Opens the complete dialog, faded in with its own time.
    void OpenCompleteDialog();
    // The hint button.
    void PressHint();
    // Draws the spark, for the layout's after-render callback.
    void RenderSpark();

    // A picture from the cache, given back by the destructor; null when it
    // does not load.
    CTexture* GetPicture(const char* name);
    // A 1500-beam burst with the item burst description at (x, y).
    void AddBurst(int id, double x, double y, int z);
    // True while the player may search: neither the complete nor the skip
    // dialog is open and the screen is not closing.
    bool AcceptsSearch() const;
    // True when (x, y) lies on one of the layout's buttons: the press is the
    // button's, not a search (and never a miss).
    bool IsOnButton(double x, double y) const;
    // Plays the miss sample unless the hint spark's sample is playing.
    void PlayMiss();

    Config m_config;
    CBeamParticleDesc* m_burstDesc = nullptr;
    CParticleDesc* m_sparkDesc = nullptr;
    CSoundSample* m_openSample = nullptr;
    CSoundSample* m_falseSample = nullptr;
    CSoundSample* m_trailSample = nullptr;
    CSoundSample* m_trailFinishSample = nullptr;
    CSoundSample* m_fanfareSample = nullptr;
    CSoundSample* m_chargedSample = nullptr;
    bool m_shiftedIn = false;
    bool m_fadingOut = false;
    bool m_sparkArrived = false;

private:
    std::vector<CTexture*> m_pictures;
};

#endif
