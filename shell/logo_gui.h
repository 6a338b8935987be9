#ifndef SHELL_LOGO_GUI_H
#define SHELL_LOGO_GUI_H
/*
 * The first screens: the logo screen shows the pictures of the "logo"
 * folder one after the other and then the maker's logo, each fading in from
 * black and out again; the loading screen preloads the entries of
 * "reslist.xml" one per frame under a growing progress bar and then waits
 * for a click. Both keep running while the window is inactive.
 */
#include <string>
#include <vector>

#include <tinyxml.h>

#include "gui/widget.h"

class CTexture;
class CSoundSample;
class CPicturesSet;
class CLogoWidget;
class CLoadingScreenWidget;

class CLogoGUI : public CGUICommandSink {
public:
    // Makes the logo window with its widget; true.
    bool Start();
    // The logo widget's command (100) or Escape: ends the logo screen
    // unless a folder picture is fading in.
    void OnCommand(int windowId, int command, int argument, CWidgetWnd* window) override;

    bool running = false;

private:
    friend class CLogoWidget;
    // The logo screen's own widget: a widget of the window file may carry
    // the same id, so the screen never looks its widget up by id.
    CLogoWidget* m_widget = nullptr;
};

class CLogoWidget : public CWidget {
public:
    enum { kId = 100 };

    explicit CLogoWidget(CLogoGUI* gui);
    // Gives every picture back to the cache.
    ~CLogoWidget() override;

    void OnMouseDown(double x, double y) override;
    void Update(float dt, bool active) override;
    void Render() override;

    double alpha = 0;
    double elapsed = 0;
    int phase = 0; // 0..2 per folder picture, 3..5 the maker's logo, 6 done
    int index = 0;
    CTexture* makerLogo = nullptr;
    struct Picture {
        std::string path;
        CTexture* texture;
    };
    std::vector<Picture> pictures;

private:
    void CollectPictures();
    CLogoGUI* m_gui;
};

class CLoadingGUI : public CGUICommandSink {
public:
    // Replaces the main window with the loading window and adds the loading
    // widget. False when the window file did not load; the loading goes on
    // in the empty window all the same, so the program cannot hang here.
    bool Start();
    // The loading widget's command (100, 1): the loading screen ends.
    void OnCommand(int windowId, int command, int argument, CWidgetWnd* window) override;

    bool running = false;
    CSoundSample* clickSample = nullptr;
};

class CLoadingScreenWidget : public CWidget {
public:
    enum { kId = 100 };
    CLoadingScreenWidget();
    // Deletes the loading layout with the widget.
    ~CLoadingScreenWidget() override;

    // Fonts, volumes, menu music, the layout and the preload list; true.
    bool Start();
    void OnMouseDown(double x, double y) override;
    void Update(float dt, bool active) override;
    void Render() override {}

    double countdown = 0;
    bool done = false;
    double progress = 0;
    int total = 1;
    int count = 0;
    TiXmlDocument list;
    const TiXmlElement* current = nullptr;
    CPicturesSet* layout = nullptr;

private:
    void Process(const TiXmlElement* e);
    void Finish();
};

#endif
