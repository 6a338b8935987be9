/*
 * Hosts the town, the main menu and the first player's name dialog in one widget over the whole
 * window, and passes input and updates on to them. CGameGUI::Start creates the widget and adds it
 * to the main window; Setup chooses the menu or the name dialog by whether a profile exists. Both
 * report back through OnMessage, which deletes the reporter and then opens the menu or runs Setup
 * again. The menu borrows the town through a plain pointer, so the menu has to be deleted first.
 */
#include "shell/game.h"

#include "dialogs/names.h"
#include "gui/pictures_set.h"
#include "engine/engine.h"
#include "services/persistence/profiles.h"
#include "services/persistence/settings.h"
#include "shell/app.h"
#include "shell/main_menu.h"
#include "shell/screens.h"

CGame* g_game = nullptr;

bool CGameGUI::Start()
{
    if (!g_widgetManager)
        return false;
    bool switchNeeded = false;
    g_widgetManager->SetMainDialog("dialogs\\game.txt", this, &switchNeeded);
    CWidgetMainWnd* window = g_widgetManager->MainWindow();
    auto* game = new CGame();
    g_game = game;
    game->Setup();
    game->id = CGame::kId;
    game->z = 100;
    game->x = 0;
    game->y = 0;
    game->w = g_settings ? g_settings->VideoModeW : 1366;
    game->h = g_settings ? g_settings->VideoModeH : 768;
    if (window)
        window->AddWidget(game);
    DiscardManagedResources();
    return true;
}

void CGameGUI::OnCommand(int, int, int, CWidgetWnd*)
{
}

CGame::CGame() = default;

CGame::~CGame()
{
    mainMenu.reset();
    city.reset();
    enterName.reset();
    backdrop.reset();
    // Another CGame may have taken g_game by now; only the current one clears it.
    if (g_game == this)
        g_game = nullptr;
}

void CGame::Setup()
{
    g_game = this;
    if (g_makeCity)
        city = g_makeCity(this);
    // A player change resets the menu, the town and the dialog but not the backdrop, so a second
    // Setup finds it here and does not load it or fade it in again.
    if (!city && !backdrop) {
        backdrop = std::make_unique<CPicturesSet>(nullptr, 5);
        backdrop->Load("dialogs\\backdrop.xml");
        backdrop->FadeIn(-1);
    }
    if (g_profiles && g_profiles->GetProfileCount() > 0) {
        StartMenu();
    } else {
        enterName = std::make_unique<CEnterName>();
        enterName->Show(this, true);
    }
    if (city)
        city->RefreshBuiltElements();
}

void CGame::StartMenu()
{
    mainMenu = std::make_unique<CMainMenu>();
    // Set before Start, so the menu knows the town from its first step.
    mainMenu->city = city.get();
    mainMenu->Start(this);
}

void CGame::OnMessage(int code, CPicturesSet*)
{
    if (code == NAME_ENTERED && enterName) {
        if (g_profiles) {
            g_profiles->AddProfile(enterName->name, 0);
            g_profiles->SetActiveProfile(0);
            g_profiles->Save();
        }
        // Makes the menu's ShowLayout take the short 0.5 s fade-in with the opening element
        // hidden.
        g_firstMenuShow = false;
        // Deleted inside its own report.
        enterName.reset();
        StartMenu();
    } else if (code == MENU_PLAYER_CHANGED) {
        // The menu is deleted inside its own report; it touches nothing
        // after it.
        mainMenu.reset();
        city.reset();
        enterName.reset();
        Setup();
    }
}

void CGame::OnKeyDown(int key, int chr)
{
    if (mainMenu)
        mainMenu->OnKeyDown(key, chr);
    if (enterName)
        enterName->OnKeyDown(key, chr);
}

void CGame::OnDoubleClick(double x, double y)
{
    if (mainMenu)
        mainMenu->OnDoubleClick(x, y);
}

void CGame::OnMouseDown(double x, double y)
{
    if (mainMenu)
        mainMenu->OnMouseDown(x, y);
}

void CGame::OnMouseUp(double x, double y)
{
    if (mainMenu)
        mainMenu->OnMouseUp(x, y);
}

void CGame::OnMouseMove(double x, double y)
{
    if (mainMenu)
        mainMenu->OnMouseMove(x, y);
}

void CGame::Update(float dt, bool)
{
    if (mainMenu)
        mainMenu->Update(dt);
    // After the screens' own step: a screen that begins to fade or slide
    // out this frame no longer covers, and the town is drawn behind it.
    if (city) {
        city->SetCovered(mainMenu && mainMenu->CoversScreen());
        city->Update(dt);
    }
    if (enterName)
        enterName->Update(dt);
}

void CGame::Render()
{
    if (mainMenu)
        mainMenu->Render();
}
