#ifndef MINIGAMES_HOG_FTD_HOG_H
#define MINIGAMES_HOG_FTD_HOG_H
/*
 * The hidden-object game: a scene from "hog\layouts.xml" with up to 20
 * objects hidden in it and a panel listing them. A press near an object's
 * picture finds it when any of 21 probe points around the press lies on an
 * opaque texel of the picture; the found object's open picture pulses, then
 * flies to its place in the panel. Finding every object wins the game.
 *
 * Layout "dialogs\hog.xml"; result 1112 to the owner. See picture_game.h
 * for the shared screen, its owner and its ownership.
 */
#include <cstdint>
#include <memory>

#include "minigames/hog_ftd/picture_game.h"

class CCurveMover;

// One object of a scene.
struct CHogObject {
    CTexture* hidden = nullptr; // drawn in the scene at (xh, yh)
    CTexture* open = nullptr;   // shown at (x, y) when found
    CTexture* hintOn = nullptr; // the panel picture at (hx, hy)
    int x = 0, y = 0;
    int xh = 0, yh = 0;
    int hx = 0, hy = 0;
    double w = 0, h = 0; // the hidden picture's size
    std::unique_ptr<CCurveMover> mover; // the flight to the panel
};

// The probe offsets tested around a press, in order.
constexpr int kHogProbeCount = 21;
extern const int kHogProbes[kHogProbeCount][2];

// True when a probe point around (px, py) lies inside the w by h picture
// and on a texel with non-zero alpha. The picture's texels start at
// (left, top) of a locked texture of texW by texH 32-bit ARGB texels, rows
// texW apart; (px, py) is relative to the picture. Texels outside the
// texture never count.
bool HogProbeHit(const uint32_t* texels, int texW, int texH, int left, int top, int w, int h, int px, int py);

class CHog : public CPictureGame {
public:
    // Element ids of the layout besides the shared ones.
    enum {
        ID_PANEL_PICTURE = 110, // + k
        ID_OPEN_PICTURE = 150,  // + k, the flying picture
        ID_PANEL_FOUND = 170,   // + k
        ID_PANEL_BURST = 230,   // + k
        ID_FINISH_1 = 35,
        ID_FINISH_2 = 36,
        ID_FINISH_3 = 37,
    };
    // The object the first level's tutorial hint asks for.
    static constexpr int kTutorialObject = 3;
    // Presses inside the hint area (1150 < x < 1366, 722 < y < 768) are not searches.
    static constexpr double kHintAreaLeft = 1150, kHintAreaTop = 722;

    CHog();
    ~CHog() override;

    // Opens the screen for the level (held inside 1 .. 10).
    void Start(CMessage* newOwner, int newLevel);
    // A press at (x, y), window coordinates.
    void OnMouseDown(double x, double y);
    void Update(float dt);
    // The layout's after-render callback: the running game's hint spark.
    static void RenderCallback();

    CHogObject objects[kMaxItems];
    double panelAlpha = 0.5; // the panel pictures' alpha ("trasparency")

protected:
    void LoadLayout() override;
    bool ItemCentre(int k, double* x, double* y) const override;
    bool IsEverythingDone() const override;
    void OnEverythingDone() override;

private:
    // False when the picture's texture cannot be locked.
    bool Probe(const CHogObject& object, double x, double y, bool* hit) const;
    void Find(int k);
    void UpdateObjects(double dt);

    CSoundSample* m_clickSample = nullptr;
    bool m_started = false;
    bool m_tutorialDone = false;
    bool m_dialogOpened = false;
    char m_coinsText[16] = "";
};

// The running hidden-object game, null when there is none.
extern CHog* g_hogGame;

#endif
