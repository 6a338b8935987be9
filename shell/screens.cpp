/*
 * The table of screen kinds and the town's maker. The screens' adapters go
 * here as the screens arrive (see screens.h).
 */
#include "shell/screens.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "city/house.h"
#include "dialogs/personage.h"
#include "gui/pictures_set.h"
#include "match3/m3.h"
#include "services/resources/texture.h"
#include "minigames/hog_ftd/ftd.h"
#include "minigames/hog_ftd/hog.h"
#include "minigames/mahjong/mhj.h"
#include "minigames/solitaire/solitaire.h"

namespace {

// The match-3 level: the board takes the left button (a double click is one
// more press), the frame and its drawing.
class CM3Screen : public CRunningScreen {
public:
    void Update(double dt) override { screen.Update(dt); }
    void Render() override { screen.Render(); }
    void OnMouseDown(double x, double y) override { screen.OnMouseDown(x, y); }
    void OnMouseUp(double x, double y) override { screen.OnMouseUp(x, y); }
    void OnMouseMove(double x, double y) override { screen.OnMouseMove(x, y); }
    void OnDoubleClick(double x, double y) override { screen.OnMouseDown(x, y); }
    ScreenResult Result() const override
    {
        ScreenResult r;
        r.won = screen.won != 0;
        r.completedCampaign = screen.campaignJustCompleted != 0;
        r.replay = screen.profileCompleted != 0;
        r.cityElement = screen.cityElement > 0 ? screen.cityElement : 0;
        return r;
    }
    CM3 screen;
};

// What the level asks of the town (nothing when the build has none).
void HookTheTown()
{
    g_m3CityHooks.findElementForLevel = [](int stage) { return g_house ? g_house->FindElementForLevel(stage) : 0; };
    g_m3CityHooks.countStagesToNextElement = [] { return g_house ? g_house->CountStagesToNextElement() : 0; };
    g_m3CityHooks.requestSpecialsCheck = [] {
        if (g_house)
            g_house->specialsCheckRequested = true;
    };
}

std::unique_ptr<CRunningScreen> StartM3(CMessage* owner, int number)
{
    HookTheTown();
    auto s = std::make_unique<CM3Screen>();
    s->screen.Start(owner);
    s->screen.InitLevel(number);
    return s;
}

// The town: the city, whose finished buildings' dialogues go to the host of
// the dialogues (the main menu), which runs them as its own.
class CHouseCity : public CCity, public CMessage {
public:
    explicit CHouseCity(CMessage* owner)
        : m_owner(owner)
    {
        m_house = std::make_unique<CHouse>();
        g_house = m_house.get();
        m_house->Load(this);
    }

    void Update(double dt) override { m_house->Update(dt); }
    void RefreshBuiltElements() override { m_house->RefreshBuiltElements(); }
    void StartBuilding(int element) override { m_house->StartBuilding(element); }
    bool IsBuilding() const override { return m_house->IsBuilding(); }
    void SetCovered(bool covered) override
    {
        // The layout's own update (the sky, the fades, the scene) waits with
        // its drawing; the city's step goes on, so a request made while
        // covered is answered.
        if (CPicturesSet* layout = m_house->Layout()) {
            layout->hidden = covered;
            layout->disabled = covered;
        }
    }

    void OnMessage(int code, CPicturesSet* sender) override
    {
        if (code != HOUSE_MSG_DIALOGUE) {
            if (m_owner)
                m_owner->OnMessage(code, sender);
            return;
        }
        std::unique_ptr<CPersonage> dialogue = m_house->TakeReadyDialogue();
        // Without a menu nobody would run it; it goes.
        if (!dialogue || !g_personageHost)
            return;
        CPersonage* running = dialogue.get();
        CMessage* owner = g_personageHost->AdoptPersonage(std::move(dialogue));
        running->Start(owner, m_house->ReadyDialogueName().c_str());
    }

private:
    CMessage* m_owner;
    std::unique_ptr<CHouse> m_house; // clears g_house as it goes
};

std::unique_ptr<CCity> MakeHouseCity(CMessage* owner)
{
    return std::make_unique<CHouseCity>(owner);
}

// The card solitaire: presses, moves and the frame; it draws itself.
class CSolitaireScreen : public CRunningScreen {
public:
    void Update(double dt) override { screen.Update(float(dt)); }
    void OnMouseDown(double x, double y) override { screen.OnMouseDown(x, y); }
    void OnMouseMove(double x, double y) override { screen.OnMouseMove(x, y); }
    bool CoversScreen() const override { return PicturesCoverScreen(screen.Layout(), { kBackdrop }); }
    ScreenResult Result() const override
    {
        ScreenResult r;
        r.skipped = screen.skippedFlag;
        return r;
    }

    // "graph\Cards\sol_back.jpg" of "dialogs\solitaire.xml".
    static constexpr int kBackdrop = 20;
    CSolitaire screen;
};

std::unique_ptr<CRunningScreen> StartSolitaire(CMessage* owner, int number)
{
    auto s = std::make_unique<CSolitaireScreen>();
    s->screen.Start(owner, number);
    return s;
}

// The mahjong table: presses, moves, the frame and its (empty) drawing call.
class CMhjScreen : public CRunningScreen {
public:
    void Update(double dt) override { screen.Update(float(dt)); }
    void Render() override { screen.Render(); }
    void OnMouseDown(double x, double y) override { screen.OnMouseDown(x, y); }
    void OnMouseMove(double x, double y) override { screen.OnMouseMove(x, y); }
    bool CoversScreen() const override { return PicturesCoverScreen(screen.layout, { kBackdrop }); }
    ScreenResult Result() const override
    {
        ScreenResult r;
        r.skipped = screen.skippedFlag;
        r.won = screen.wonFlag;
        return r;
    }
    // "graph\pyramid\mahjong_back.jpg" of "dialogs\mahjong.xml".
    static constexpr int kBackdrop = 10;
    CMhj screen;
};

std::unique_ptr<CRunningScreen> StartMahjong(CMessage* owner, int number)
{
    auto s = std::make_unique<CMhjScreen>();
    s->screen.Start(owner, number);
    return s;
}

// The picture games (CHog, CFtd): presses and updates; the skip is what
// the director reads.
// The bar below the two halves of "dialogs\ftd.xml" (slides in).
constexpr int kFtdBar = 21;

template <class Screen>
class CPictureGameScreen : public CRunningScreen {
public:
    CPictureGameScreen(CMessage* owner, int number) : m_screen(std::make_unique<Screen>())
    {
        m_screen->Start(owner, number);
    }
    void Update(double dt) override { m_screen->Update(float(dt)); }
    void OnMouseDown(double x, double y) override { m_screen->OnMouseDown(x, y); }
    // The level's picture (the hidden-object scene; both halves of the
    // difference pictures).
    bool CoversScreen() const override
    {
        if constexpr (std::is_same_v<Screen, CFtd>)
            return PicturesCoverScreen(m_screen->layout.get(),
                { CFtd::ID_BACKGROUND, CFtd::ID_BACKGROUND_RIGHT, kFtdBar });
        return PicturesCoverScreen(m_screen->layout.get(), { CPictureGame::ID_BACKGROUND });
    }
    ScreenResult Result() const override
    {
        ScreenResult r;
        r.skipped = m_screen->skippedFlag;
        return r;
    }

private:
    std::unique_ptr<Screen> m_screen;
};

template <class Screen>
std::unique_ptr<CRunningScreen> StartPictureGame(CMessage* owner, int number)
{
    return std::make_unique<CPictureGameScreen<Screen>>(owner, number);
}

} // namespace

ScreenKindEntry g_screenKinds[SCREEN_KINDS] = {
    { "match-3", RESULT_M3, StartM3 },
    { "solitaire", RESULT_SOLITAIRE, StartSolitaire },
    { "mahjong", RESULT_MAHJONG, StartMahjong },
    { "hidden object", RESULT_HOG, StartPictureGame<CHog> },
    { "find the difference", RESULT_FTD, StartPictureGame<CFtd> },
};

std::unique_ptr<CCity> (*g_makeCity)(CMessage* owner) = MakeHouseCity;

bool PicturesCoverScreen(const CPicturesSet* set, std::initializer_list<int> backdropIds)
{
    constexpr double kScreenW = 1366.0, kScreenH = 768.0;
    if (!set || AlphaToByte(set->Alpha()) != 255 || set->IsClosing() || set->hidden)
        return false;
    double originX = 0, originY = 0;
    set->GetPosition(0, &originX, &originY);
    struct Box {
        double left, top, right, bottom;
    };
    std::vector<Box> boxes;
    std::vector<double> xs { 0.0, kScreenW }, ys { 0.0, kScreenH };
    for (int id : backdropIds) {
        const CPictureElement* e = set->FindElement(id);
        if (!e || e->kind != PE_TEXTURE || !e->Picture() || e->additive || e->visiblePart || e->parentId != 0
            || e->scale != 1.0 || e->value != 0.0
            || ((e->shiftX != 0.0 || e->shiftY != 0.0) && (set->IsShifting() || set->ShiftTime() < e->shiftTime2))
            || AlphaToByte(set->Alpha() * e->alpha * e->alphaMultiplier) != 255)
            return false;
        double w = 0, h = 0;
        e->Picture()->GetSize(&w, &h);
        const Box b { e->x + originX, e->y + originY, e->x + originX + w, e->y + originY + h };
        boxes.push_back(b);
        for (double x : { b.left, b.right })
            if (x > 0 && x < kScreenW)
                xs.push_back(x);
        for (double y : { b.top, b.bottom })
            if (y > 0 && y < kScreenH)
                ys.push_back(y);
    }
    // Every cell of the grid the pictures' edges cut the screen into lies
    // inside one of them.
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    for (size_t i = 0; i + 1 < xs.size(); ++i)
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            if (xs[i] == xs[i + 1] || ys[j] == ys[j + 1])
                continue;
            const double cx = (xs[i] + xs[i + 1]) / 2, cy = (ys[j] + ys[j + 1]) / 2;
            if (std::none_of(boxes.begin(), boxes.end(), [&](const Box& b) {
                    return b.left <= cx && cx < b.right && b.top <= cy && cy < b.bottom;
                }))
                return false;
        }
    return true;
}

int ScreenKindOfResult(int code)
{
    for (int k = 0; k < SCREEN_KINDS; ++k)
        if (g_screenKinds[k].resultCode == code)
            return k;
    return -1;
}
