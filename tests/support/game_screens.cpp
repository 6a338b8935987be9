#include "support/game_screens.h"

#include "dialogs/help.h"
#include "dialogs/hint.h"
#include "dialogs/names.h"
#include "dialogs/options.h"
#include "shell/app.h"
#include "shell/logo_gui.h"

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

// The game window, as the loading screen's end leaves it.
bool GameWindow(ScreenHost& host)
{
    if (!g_app)
        return false;
    host.CloseDialog();
    if (g_app->state != APP_STATE_GAME) {
        g_app->state = APP_STATE_GAME;
        if (!g_app->gameGUI.Start())
            return false;
    }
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

// A dialog over the game window: made, shown with the host as its owner,
// handed to the host.
template <class Dialog, class ShowFn>
bool DialogOverGame(ScreenHost& host, ShowFn show)
{
    if (!GameWindow(host))
        return false;
    auto dialog = std::make_unique<Dialog>();
    show(*dialog, host);
    host.Own(std::move(dialog));
    host.Expect(APP_STATE_GAME, true);
    return true;
}

bool Options(ScreenHost& host)
{
    return DialogOverGame<COptions>(host, [](COptions& d, ScreenHost& o) { d.Open(&o); });
}

bool HelpPage(ScreenHost& host)
{
    return DialogOverGame<CHelp>(host, [](CHelp& d, ScreenHost& o) { d.Show(&o, 2, false); });
}

bool HelpLinks(ScreenHost& host)
{
    return DialogOverGame<CHelp>(host, [](CHelp& d, ScreenHost& o) { d.Show(&o, HELP_LINKS_PAGE, true); });
}

bool Hint(ScreenHost& host)
{
    return DialogOverGame<CHint>(host, [](CHint& d, ScreenHost& o) { d.Show(&o, "Hints\\for_bigger_challenge.xml", 0); });
}

bool FirstName(ScreenHost& host)
{
    return DialogOverGame<CEnterName>(host, [](CEnterName& d, ScreenHost& o) { d.Show(&o, true); });
}

bool NewName(ScreenHost& host)
{
    return DialogOverGame<CEnterName>(host, [](CEnterName& d, ScreenHost& o) { d.Show(&o, false); });
}

bool PlayerList(ScreenHost& host)
{
    return DialogOverGame<CChangeName>(host, [](CChangeName& d, ScreenHost& o) { d.Show(&o); });
}

} // namespace

const std::vector<GameScreen>& GameScreens()
{
    static const std::vector<GameScreen> screens = {
        { "logo", Logo },
        { "loading", Loading },
        { "game window", GameWindow },
        { "options", Options },
        { "help page", HelpPage },
        { "help links page", HelpLinks },
        { "hint", Hint },
        { "first name", FirstName },
        { "new name", NewName },
        { "player list", PlayerList },
    };
    return screens;
}

const GameScreen* FindGameScreen(const std::string& name)
{
    for (const GameScreen& s : GameScreens())
        if (name == s.name)
            return &s;
    return nullptr;
}
