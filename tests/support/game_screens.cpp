#include "support/game_screens.h"

#include "dialogs/help.h"
#include "dialogs/hint.h"
#include "dialogs/names.h"
#include "dialogs/options.h"
#include "services/persistence/profiles.h"
#include "services/persistence/stage_list.h"
#include "shell/app.h"
#include "shell/game.h"
#include "shell/logo_gui.h"
#include "shell/main_menu.h"
#include "shell/screens.h"

// ---------------------------------------------------------------------------
// The host

ScreenHost::ScreenHost()
    : CWidget(static_cast<CWidgetWnd*>(nullptr))
{
    id = -7001;
    z = 0;
    notOwnedByWindow = true;
}

ScreenHost::~ScreenHost()
{
    m_dialog.reset();
    if (g_widgetManager && owner && owner == g_widgetManager->MainWindow())
        owner->RemoveWidget(this);
}

void ScreenHost::Attach()
{
    CWidgetMainWnd* main = g_widgetManager ? g_widgetManager->MainWindow() : nullptr;
    if (!main || owner == main)
        return;
    main->AddWidget(this);
}

void ScreenHost::Own(std::unique_ptr<CMessage> dialog)
{
    m_dialog = std::move(dialog);
}

void ScreenHost::CloseDialog()
{
    m_dialog.reset();
}

void ScreenHost::Expect(int appState, bool dialog)
{
    m_state = appState;
    m_expectDialog = dialog;
}

bool ScreenHost::Up() const
{
    return AppState() == m_state && (!m_expectDialog || m_dialog);
}

void ScreenHost::OnKeyDown(int key, int chr)
{
    if (auto* d = dynamic_cast<CEnterName*>(m_dialog.get()))
        d->OnKeyDown(key, chr);
    else if (auto* l = dynamic_cast<CChangeName*>(m_dialog.get()))
        l->OnKeyDown(key, chr);
}

void ScreenHost::OnMouseMove(double x, double y)
{
    if (auto* h = dynamic_cast<CHelp*>(m_dialog.get()))
        h->OnMouseMove(x, y);
}

void ScreenHost::Update(float dt, bool)
{
    if (auto* d = dynamic_cast<CEnterName*>(m_dialog.get()))
        d->Update(double(dt));
    else if (auto* l = dynamic_cast<CChangeName*>(m_dialog.get()))
        l->Update(double(dt));
}

void ScreenHost::OnMessage(int, CPicturesSet* sender)
{
    if (sender)
        return;
    ++closeReports;
    m_dialog.reset();
}

// ---------------------------------------------------------------------------
// The screens

int AppState()
{
    return g_app ? int(g_app->state) : -1;
}

CLoadingScreenWidget* LoadingScreenWidget()
{
    CWidgetMainWnd* main = g_widgetManager ? g_widgetManager->MainWindow() : nullptr;
    if (!main)
        return nullptr;
    for (CWidget* w : main->Widgets())
        if (auto* l = dynamic_cast<CLoadingScreenWidget*>(w))
            return l;
    return nullptr;
}

namespace {

// The game window, as the loading screen's end leaves it: the game widget
// with the menu when a player exists, else the first player's name dialog.
bool GameWindow(ScreenHost& host)
{
    if (!g_app)
        return false;
    host.CloseDialog();
    g_app->state = APP_STATE_GAME;
    if (!g_app->gameGUI.Start())
        return false;
    host.Attach();
    host.Expect(APP_STATE_GAME, false);
    return true;
}

bool Logo(ScreenHost& host)
{
    if (!g_app)
        return false;
    host.CloseDialog();
    g_app->state = APP_STATE_LOGO;
    g_app->logoGUI.Start();
    host.Attach();
    host.Expect(APP_STATE_LOGO, false);
    return true;
}

bool Loading(ScreenHost& host)
{
    if (!g_app)
        return false;
    host.CloseDialog();
    g_app->state = APP_STATE_LOADING;
    g_app->loadingGUI.Start();
    host.Attach();
    host.Expect(APP_STATE_LOADING, false);
    return true;
}

bool GameUp(const ScreenHost&)
{
    return AppState() == APP_STATE_GAME && g_game;
}

// The menu of a player who has played before. A menu that is up with
// nothing open over it is kept (a new game widget loads the town again);
// otherwise the game widget is made anew.
bool Menu(ScreenHost& host)
{
    if (!g_profiles)
        return false;
    host.CloseDialog();
    const CMainMenu* m = g_mainMenu;
    const bool idle = AppState() == APP_STATE_GAME && g_game && m && !m->IsScreenActive() && !m->options && !m->help
        && !m->changeName && !m->exitConfirm && !m->notReady && !m->noAudio && !m->hint && !m->personage
        && g_profiles->GetProfileCount() > 0;
    if (idle) {
        host.Attach();
        host.Expect(APP_STATE_GAME, false);
        return true;
    }
    if (g_profiles->GetProfileCount() == 0) {
        g_profiles->AddProfile("Tess", 0);
        g_profiles->SetActiveProfile(0);
    }
    return GameWindow(host) && g_mainMenu;
}

// A button of the menu's layout, as a click on it reports it.
bool MenuButton(ScreenHost& host, int button)
{
    if (!Menu(host) || !g_mainMenu->layout)
        return false;
    g_mainMenu->OnMessage(button, g_mainMenu->layout.get());
    return true;
}

bool Options(ScreenHost& host)
{
    return MenuButton(host, 2) && g_mainMenu->options;
}

bool OptionsUp(const ScreenHost& host)
{
    return GameUp(host) && g_mainMenu && g_mainMenu->options;
}

bool HelpLinks(ScreenHost& host)
{
    return MenuButton(host, 4) && g_mainMenu->help;
}

bool HelpUp(const ScreenHost& host)
{
    return GameUp(host) && g_mainMenu && g_mainMenu->help;
}

bool PlayerList(ScreenHost& host)
{
    return MenuButton(host, 5) && g_mainMenu->changeName;
}

bool PlayerListUp(const ScreenHost& host)
{
    return GameUp(host) && g_mainMenu && g_mainMenu->changeName;
}

// The player list's "new player" button.
bool NewName(ScreenHost& host)
{
    if (!PlayerList(host))
        return false;
    CChangeName& list = *g_mainMenu->changeName;
    list.OnMessage(3, list.layout.get());
    return list.newName != nullptr;
}

bool NewNameUp(const ScreenHost& host)
{
    return PlayerListUp(host) && g_mainMenu->changeName->newName;
}

// The first start: no player yet, the game widget asks for a name.
bool FirstName(ScreenHost& host)
{
    if (!g_profiles)
        return false;
    while (g_profiles->GetProfileCount() > 0)
        g_profiles->DeleteProfile(0);
    return GameWindow(host) && g_game && g_game->enterName;
}

bool FirstNameUp(const ScreenHost& host)
{
    return GameUp(host) && g_game->enterName;
}

// The town behind the menu building an element: trails, arrivals, the
// shake. Each opening builds the next element (a town builds each once);
// after the last, a new game widget brings a new town.
bool CityBuildUp(ScreenHost& host)
{
    static int element = 0;
    element = element % 30 + 1;
    if (element == 1 && AppState() == APP_STATE_GAME && !GameWindow(host))
        return false;
    if (!Menu(host) || !g_mainMenu->city)
        return false;
    g_mainMenu->city->StartBuilding(element);
    return true;
}

bool CityBuildUpUp(const ScreenHost& host)
{
    return GameUp(host) && g_mainMenu && g_mainMenu->city && g_mainMenu->city->IsBuilding();
}

// A dialog over the menu that the host owns.
template <class Dialog, class ShowFn>
bool DialogOverMenu(ScreenHost& host, ShowFn show)
{
    if (!Menu(host))
        return false;
    auto dialog = std::make_unique<Dialog>();
    show(*dialog, host);
    host.Own(std::move(dialog));
    host.Expect(APP_STATE_GAME, true);
    return true;
}

// A page of the help other than the links page the menu opens.
bool HelpPage(ScreenHost& host)
{
    return DialogOverMenu<CHelp>(host, [](CHelp& d, ScreenHost& o) { d.Show(&o, 2, true); });
}

// The tutorial hints' pop-up, as a level shows it.
bool Hint(ScreenHost& host)
{
    return DialogOverMenu<CHint>(host, [](CHint& d, ScreenHost& o) { d.Show(&o, "Hints\\for_bigger_challenge.xml", 0); });
}

// A stage of the campaign as the menu's play button starts it: a player of
// its own whose campaign stands at the first stage of that kind, the intro
// seen and the tutorial hints off.
static_assert(int(STAGE_LEVEL) == SCREEN_M3 && int(STAGE_SOLITAIRE) == SCREEN_SOLITAIRE
        && int(STAGE_MAHJONG) == SCREEN_MAHJONG && int(STAGE_HOG) == SCREEN_HOG && int(STAGE_FTD) == SCREEN_FTD,
    "a stage's kind names the screen kind the menu keeps it under");

template <EStageKind Kind>
bool Stage(ScreenHost& host)
{
    if (!g_profiles || !g_app)
        return false;
    int target = 0;
    for (int s = 1; s <= g_profiles->GetStageCount() && !target; ++s)
        if (const CStageEntry* e = g_profiles->GetStage(s); e && e->kind == Kind)
            target = s;
    if (!target)
        return false;
    const char* name = "Stage player";
    for (int i = g_profiles->GetProfileCount() - 1; i >= 0; --i)
        if (g_profiles->GetProfile(i)->name == name)
            g_profiles->DeleteProfile(i);
    const int index = g_profiles->AddProfile(name, 0);
    if (index < 0 || !g_profiles->SetActiveProfile(index))
        return false;
    g_profiles->ClearInitStatus();
    g_profiles->SetEnabledHints(false);
    for (int guard = 0; guard < target && g_profiles->GetCurrentStage() < target; ++guard)
        g_profiles->AdvanceStage();
    if (g_profiles->GetCurrentStage() != target || !GameWindow(host) || !g_mainMenu)
        return false;
    g_mainMenu->StartNextStage();
    return g_mainMenu && g_mainMenu->screens[size_t(Kind)] != nullptr;
}

template <EStageKind Kind>
bool StageUp(const ScreenHost& host)
{
    return GameUp(host) && g_mainMenu && g_mainMenu->screens[size_t(Kind)];
}

} // namespace

const std::vector<GameScreen>& GameScreens()
{
    static const std::vector<GameScreen> screens = [] {
        std::vector<GameScreen> list = {
            { "logo", Logo },
            { "loading", Loading },
            { "menu", Menu, GameUp }, // with the town and its night sky behind it
            { "options", Options, OptionsUp },
            { "help page", HelpPage },
            { "help links page", HelpLinks, HelpUp },
            { "hint", Hint },
            { "first name", FirstName, FirstNameUp },
            { "new name", NewName, NewNameUp },
            { "player list", PlayerList, PlayerListUp },
        };
        // The town, once the build has one (shell/screens.cpp); it stands
        // behind the menu in every screen above.
        if (g_makeCity)
            list.push_back(GameScreen { "city build-up", CityBuildUp, CityBuildUpUp });
        // The stages' screens, each once the build plugs it into the
        // director (shell/screens.cpp).
        const GameScreen stages[SCREEN_KINDS] = {
            { "match-3 board", Stage<STAGE_LEVEL>, StageUp<STAGE_LEVEL> },
            { "solitaire", Stage<STAGE_SOLITAIRE>, StageUp<STAGE_SOLITAIRE> },
            { "mahjong", Stage<STAGE_MAHJONG>, StageUp<STAGE_MAHJONG> },
            { "hidden object", Stage<STAGE_HOG>, StageUp<STAGE_HOG> },
            { "find the difference", Stage<STAGE_FTD>, StageUp<STAGE_FTD> },
        };
        for (int k = 0; k < SCREEN_KINDS; ++k)
            if (g_screenKinds[k].start)
                list.push_back(stages[k]);
        return list;
    }();
    return screens;
}

bool GameScreenUp(const GameScreen& screen, const ScreenHost& host)
{
    return screen.up ? screen.up(host) : host.Up();
}

const GameScreen* FindGameScreen(const std::string& name)
{
    for (const GameScreen& s : GameScreens())
        if (name == s.name)
            return &s;
    return nullptr;
}
