#ifndef MINIGAMES_HOG_FTD_FTD_H
#define MINIGAMES_HOG_FTD_FTD_H
/*
 * The find-the-difference game: one picture from "ftd\layouts.xml" shown
 * twice side by side (the left half at 0, the right half 683 pixels on),
 * with up to 20 differences: small pictures drawn over the left half only.
 * A press inside a difference's box on either half finds it; the halves
 * then blend until they agree. Coin items lie on both halves, may be
 * clicked, and count for nothing. Finding every difference wins the game.
 *
 * Layout "dialogs\ftd.xml"; result 1116 to the owner. See picture_game.h
 * for the shared screen, its owner and its ownership.
 */
#include "minigames/hog_ftd/picture_game.h"

// One difference (or coin) of a picture.
struct CFtdDifference {
    bool coin = false;
    CTexture* hidden = nullptr; // the left half's picture (both halves' for a coin)
    CTexture* open = nullptr;   // read for a coin, never shown
    int x = 0, y = 0;
    int xh = 0, yh = 0;         // the place in the left half
    double w = 0, h = 0;        // the hidden picture's size
    bool foundRight = false;    // found on the right half
};

class CFtd : public CPictureGame {
public:
    enum {
        ID_BACKGROUND_RIGHT = 101,
        ID_RIGHT_PICTURE = 150, // + k
        ID_RIGHT_BURST = 210,   // + k
    };
    // The right half's offset.
    static constexpr int kHalfWidth = 683;

    CFtd();
    ~CFtd() override;

    // Opens the screen for the level (held inside 1 .. 11).
    void Start(CMessage* newOwner, int newLevel);
    void OnMouseDown(double x, double y);
    void Update(float dt);
    // The layout's after-render callback: the running game's hint spark.
    static void RenderCallback();

    // Differences (not coins) still to find.
    int RemainingCount() const;

    CFtdDifference differences[kMaxItems];
    bool ended = false;

protected:
    void LoadLayout() override;
    bool IsHintCandidate(int k) const override;
    bool ItemCentre(int k, double* x, double* y) const override;
    bool IsEverythingDone() const override;
    void OnEverythingDone() override;
    bool CanSkip() const override { return !ended; }
    void OnSkipConfirmed() override { ended = true; }
    void OnCompleteConfirmed() override;

private:
    void Find(int k, bool right);
    void UpdateDifferences(double dt);

    char m_remainingText[16] = "";
    bool m_tutorialShown = false;
};

// The running find-the-difference game, null when there is none.
extern CFtd* g_ftdGame;

#endif
