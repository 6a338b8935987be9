/*
 * The table of screen kinds and the town's maker. The screens' adapters go
 * here as the screens arrive (see screens.h).
 */
#include "shell/screens.h"

#include "city/house.h"
#include "dialogs/personage.h"
#include "minigames/mahjong/mhj.h"

namespace {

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

// The mahjong table: presses, moves, the frame and its (empty) drawing call.
class CMhjScreen : public CRunningScreen {
public:
    void Update(double dt) override { screen.Update(float(dt)); }
    void Render() override { screen.Render(); }
    void OnMouseDown(double x, double y) override { screen.OnMouseDown(x, y); }
    void OnMouseMove(double x, double y) override { screen.OnMouseMove(x, y); }
    ScreenResult Result() const override
    {
        ScreenResult r;
        r.skipped = screen.skippedFlag;
        r.won = screen.wonFlag;
        return r;
    }
    CMhj screen;
};

std::unique_ptr<CRunningScreen> StartMahjong(CMessage* owner, int number)
{
    auto s = std::make_unique<CMhjScreen>();
    s->screen.Start(owner, number);
    return s;
}

} // namespace

ScreenKindEntry g_screenKinds[SCREEN_KINDS] = {
    { "match-3", RESULT_M3, nullptr },
    { "solitaire", RESULT_SOLITAIRE, nullptr },
    { "mahjong", RESULT_MAHJONG, StartMahjong },
    { "hidden object", RESULT_HOG, nullptr },
    { "find the difference", RESULT_FTD, nullptr },
};

std::unique_ptr<CCity> (*g_makeCity)(CMessage* owner) = MakeHouseCity;

int ScreenKindOfResult(int code)
{
    for (int k = 0; k < SCREEN_KINDS; ++k)
        if (g_screenKinds[k].resultCode == code)
            return k;
    return -1;
}
