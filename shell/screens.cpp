/*
 * The table of screen kinds and the town's maker. The screens' adapters go
 * here as the screens arrive (see screens.h).
 */
#include "shell/screens.h"

#include "minigames/solitaire/solitaire.h"

namespace {

// The card solitaire: presses, moves and the frame; it draws itself.
class SolitaireScreen : public CRunningScreen {
public:
    void Update(double dt) override { screen.Update(float(dt)); }
    void OnMouseDown(double x, double y) override { screen.OnMouseDown(x, y); }
    void OnMouseMove(double x, double y) override { screen.OnMouseMove(x, y); }
    ScreenResult Result() const override
    {
        ScreenResult r;
        r.skipped = screen.skippedFlag;
        return r;
    }

    CSolitaire screen;
};

std::unique_ptr<CRunningScreen> StartSolitaire(CMessage* owner, int number)
{
    auto s = std::make_unique<SolitaireScreen>();
    s->screen.Start(owner, number);
    return s;
}

} // namespace

ScreenKindEntry g_screenKinds[SCREEN_KINDS] = {
    { "match-3", RESULT_M3, nullptr },
    { "solitaire", RESULT_SOLITAIRE, StartSolitaire },
    { "mahjong", RESULT_MAHJONG, nullptr },
    { "hidden object", RESULT_HOG, nullptr },
    { "find the difference", RESULT_FTD, nullptr },
};

std::unique_ptr<CCity> (*g_makeCity)(CMessage* owner) = nullptr;

int ScreenKindOfResult(int code)
{
    for (int k = 0; k < SCREEN_KINDS; ++k)
        if (g_screenKinds[k].resultCode == code)
            return k;
    return -1;
}
