#ifndef SHELL_GAME_H
#define SHELL_GAME_H
/*
 * The game widget: the one widget of the game window ("dialogs\game.txt",
 * id 110, z 100, the whole screen). It owns the town, and the main menu
 * when a player exists, else the first player's name dialog; it passes the
 * window's input, updates and drawing on to them. Main thread only.
 */
#include <memory>

#include "gui/message.h"
#include "gui/widget.h"

class CCity;
class CEnterName;
class CMainMenu;
class CPicturesSet;

class CGame : public CWidget, public CMessage {
public:
    enum { kId = 110 };

    CGame();
    // Deletes the menu, the town and the name dialog.
    ~CGame() override;

    // Makes the town (when the build has one), then the menu when a player
    // exists, else the first player's name dialog.
    void Setup();

    void OnKeyDown(int key, int chr) override;
    void OnDoubleClick(double x, double y) override;
    void OnMouseDown(double x, double y) override;
    void OnMouseUp(double x, double y) override;
    void OnMouseMove(double x, double y) override;
    void Update(float dt, bool active) override;
    void Render() override;
    // NAME_ENTERED from the name dialog: the first player, then the menu.
    // MENU_PLAYER_CHANGED from the menu: everything is made anew.
    void OnMessage(int code, CPicturesSet* sender) override;

    std::unique_ptr<CMainMenu> mainMenu;
    std::unique_ptr<CEnterName> enterName;
    std::unique_ptr<CCity> city;
    // "dialogs\backdrop.xml", the night town behind the menu, while the
    // build has no town of its own.
    std::unique_ptr<CPicturesSet> backdrop;

private:
    void StartMenu();
};

extern CGame* g_game;

#endif
