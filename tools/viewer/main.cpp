/*
 * q6viewer: one dialog or layout of the game's content in a window, on the
 * real platform, for looking at it and trying it by hand.
 *
 *     q6viewer options | help [page] | hint FILE [mode] | first_name |
 *              new_name | change_name | layout FILE | m3 [ordinal [timed|moves]]
 *
 * It starts the services as the game does, without the logo and loading
 * screens, opens what was asked for in the game window and runs until the
 * window is closed. When the dialog reports its end it is opened again.
 * Players made in the name dialogs go to the per-user folder as usual.
 * "m3" plays a match-3 level of the campaign (the N-th, 1 by default) with
 * a player of its own, in the play mode given; when the level ends it
 * starts again.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "dialogs/help.h"
#include "dialogs/hint.h"
#include "dialogs/links.h"
#include "dialogs/names.h"
#include "dialogs/options.h"
#include "effects/effects_loaders.h"
#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "gui/cursor.h"
#include "gui/pictures_set.h"
#include "gui/render_list.h"
#include "gui/widget.h"
#include "match3/m3.h"
#include "platform/platform.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "services/persistence/settings.h"
#include "services/resources/resource_cache.h"
#include "services/resources/resource_pack.h"
#include "services/resources/string_table.h"
#include "shell/app.h"
#include "shell/entry.h"

namespace {

// The viewer's root widget: it owns the one dialog, layout or board named on the command line and
// acts as the receiver of its messages. Open builds the object with this widget as its parent,
// OnMessage destroys it when it reports its end and calls Open again, and the input, Update and
// Render methods pass the calls on to whichever object exists. Since m_what never changes, each
// round shows the same thing.
class Viewer : public CWidget, public CMessage {
public:
    Viewer(std::string what, std::string file, int number)
        : m_what(std::move(what)), m_file(std::move(file)), m_number(number)
    {
        id = 110;
        z = 100;
        w = 1366;
        h = 768;
    }

    // Chooses by m_what and serves both the first showing and every restart, so it must work from
    // m_what, m_file and m_number alone. It returns false only for an unknown word, before
    // anything has been created.
    bool Open()
    {
        if (m_what == "options") {
            m_options = std::make_unique<COptions>();
            m_options->Open(this);
        } else if (m_what == "help") {
            m_help = std::make_unique<CHelp>();
            // Pages count from 1 here: "help" without a number, or with text that atoi turns into
            // 0, opens page 1, and "help 3" opens page 3.
            m_help->Show(this, m_number > 0 ? m_number : 1, false);
        } else if (m_what == "hint") {
            m_hint = std::make_unique<CHint>();
            m_hint->Show(this, m_file.c_str(), m_number);
        } else if (m_what == "first_name" || m_what == "new_name") {
            m_name = std::make_unique<CEnterName>();
            // The two name words share one dialog and differ only in this flag, which is true for
            // first_name.
            m_name->Show(this, m_what == "first_name");
        } else if (m_what == "change_name") {
            // The dialog needs players to choose from, so two are made when the list is empty.
            // Existing players and the active one are left as they are.
            if (g_profiles->GetProfileCount() == 0) {
                g_profiles->AddProfile("Ada", 0);
                g_profiles->AddProfile("Bertram", 0);
                g_profiles->SetActiveProfile(0);
            }
            m_names = std::make_unique<CChangeName>();
            m_names->Show(this);
        } else if (m_what == "m3") {
            // A player is added only to an empty list; otherwise profile 0 is made the active one
            // and plays the level.
            if (g_profiles->GetProfileCount() == 0)
                g_profiles->AddProfile("Viewer", 0);
            g_profiles->SetActiveProfile(0);
            // For m3, m_file carries the play mode word, not a file name. Both flags are written
            // on each start, so a mode left on earlier is switched off: "timed" gives true and
            // false, "moves" false and true, and no word gives false for both.
            g_profiles->SetTimedMode(m_file == "timed");
            g_profiles->SetMovesLimitMode(m_file == "moves");
            m_board = std::make_unique<CM3>();
            m_board->Start(this);
            m_board->InitLevel(m_number > 0 ? m_number : 1);
        } else if (m_what == "layout") {
            m_layout = std::make_unique<CPicturesSet>(this, 0);
            // A failed load is only reported; Open still returns true, so the window stays up.
            if (!m_layout->Load(m_file.c_str()))
                std::fprintf(stderr, "%s does not load\n", m_file.c_str());
            m_layout->FadeIn(-1);
        } else {
            return false;
        }
        return true;
    }

    // A null sender means that a dialog or the board speaks for itself; otherwise the sender is
    // the layout that raised the code.
    void OnMessage(int code, CPicturesSet* sender) override
    {
        std::printf("message %d from %s\n", code, sender ? "a layout" : "a dialog");
        // Flushed at once so that the lines show up in time when the output goes to a pipe or a
        // file.
        std::fflush(stdout);
        if (sender && sender == m_layout.get()) {
            // A layout ends in two steps: any code other than MSG_SHOWN and MSG_CLOSED, such as a
            // pressed button, starts the fade-out, and MSG_CLOSED then destroys the layout and
            // loads it anew. MSG_SHOWN is merely printed.
            if (code == MSG_CLOSED) {
                m_layout.reset();
                Open();
            } else if (code != MSG_SHOWN) {
                m_layout->FadeOut(-1);
            }
            return;
        }
        // Has to come before the resets below, which destroy the dialog that holds the name.
        if (code == NAME_ENTERED && m_name) {
            std::printf("name \"%s\", %s\n", m_name->name, m_name->confirmed ? "confirmed" : "cancelled");
        }
        // Codes from a layout other than m_layout do not mean the end of the dialog, so they are
        // printed and go no further.
        if (sender)
            return;
        if (code == M3_RESULT) {
            m_board.reset();
            Open();
            return;
        }
        // Only one of these is set; resetting them all saves asking which dialog spoke.
        m_options.reset();
        m_help.reset();
        m_hint.reset();
        m_name.reset();
        m_names.reset();
        Open();
    }

    void OnKeyDown(int key, int chr) override
    {
        if (m_name)
            m_name->OnKeyDown(key, chr);
        if (m_names)
            m_names->OnKeyDown(key, chr);
    }
    void OnMouseMove(double x, double y) override
    {
        if (m_help)
            m_help->OnMouseMove(x, y);
        if (m_board)
            m_board->OnMouseMove(x, y);
    }
    void OnMouseDown(double x, double y) override
    {
        if (m_board)
            m_board->OnMouseDown(x, y);
    }
    void OnMouseUp(double x, double y) override
    {
        if (m_board)
            m_board->OnMouseUp(x, y);
    }
    void Update(float dt, bool) override
    {
        if (m_name)
            m_name->Update(dt);
        if (m_names)
            m_names->Update(dt);
        if (m_board)
            m_board->Update(dt);
    }
    void Render() override
    {
        if (m_board)
            m_board->Render();
    }

private:
    // m_file is the file name for hint and layout, the play mode for m3, and empty for the rest.
    std::string m_what, m_file;
    // Help page, hint mode or level ordinal. Open turns zero and negative values into 1 for help
    // and m3, but hands them to a hint unchanged.
    int m_number;
    // At most one of these pointers is filled, the one that matches m_what, which is why the
    // handlers test for null before each call.
    std::unique_ptr<COptions> m_options;
    std::unique_ptr<CHelp> m_help;
    std::unique_ptr<CHint> m_hint;
    std::unique_ptr<CEnterName> m_name;
    std::unique_ptr<CChangeName> m_names;
    std::unique_ptr<CPicturesSet> m_layout;
    std::unique_ptr<CM3> m_board;
};

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 stands for a wrong command line, 1 for a failed start of the platform or engine.
    if (argc < 2) {
        std::fprintf(stderr, "usage: q6viewer options | help [page] | hint FILE [mode] | first_name | new_name | "
                             "change_name | layout FILE | m3 [ordinal [timed|moves]]\n");
        return 2;
    }
    std::string what = argv[1], file;
    int number = 0;
    // "m3 5 moves" gives number 5 and file "moves"; "hint FILE 2" gives the file and number 2. The
    // order of the two arguments is reversed between these forms, hence the separate branches.
    if (what == "m3") {
        number = argc > 2 ? std::atoi(argv[2]) : 1;
        file = argc > 3 ? argv[3] : "";
    } else if (what == "hint" || what == "layout") {
        if (argc < 3)
            return 2;
        file = argv[2];
        number = argc > 3 ? std::atoi(argv[3]) : 0;
    } else if (argc > 2) {
        number = std::atoi(argv[2]);
    }

    std::unique_ptr<Platform> platform = Platform_Create("sdl");
    if (!platform)
        return 1;
    // The global only borrows the platform; the local unique_ptr owns it and frees it when main
    // returns, after the engine has been released.
    g_platform = platform.get();
    g_engine = engineCreate(ENGINE_VERSION);
    if (!g_engine)
        return 1;
    // The hooks let the engine reach the game's pack files and texts, so they are set before
    // System_Initiate.
    g_engineHooks.packGetFile = ResourcePack_GetFile;
    g_engineHooks.getText = Strings_GetText;
    g_engine->System_SetStateString(ENGINE_TITLE, "Quillmoor 6 - viewer");
    g_engine->System_SetStateBool(ENGINE_USESOUND, false);
    g_settings = new CSettings();
    g_settings->Init();
    // Comes after the settings' Init, so the viewer's window mode is the last one set before the
    // engine starts.
    g_engine->System_SetStateBool(ENGINE_WINDOWED, true);
    g_resourcePack = new CResourcePack();
    g_resourcePack->Open();
    g_strings = new CStringTable();
    g_strings->Load();
    if (!g_engine->System_Initiate())
        return 1;
    g_renderList = new CRenderList();
    g_widgetManager = new CWidgetManager();
    g_updaters = new CUpdaterList();
    g_resourceCache = new CResourceCache();
    Effects_InstallResourceLoaders();
    g_profiles = new CProfiles();
    g_profiles->Load();
    g_cursor = new CCursor();
    g_cursor->Init();
    g_soundManager = new CSoundManager();
    g_soundManager->Init();
    g_resourceCache->LoadFonts();
    Links_Read();

    // The game's own frame; its application step has nothing to do here.
    g_app = new CBrackwynApp();
    g_app->state = APP_STATE_GAME;
    g_engine->System_SetStateFunc(ENGINE_FRAMEFUNC, FrameFunc);
    g_engine->System_SetStateFunc(ENGINE_RENDERFUNC, RenderFunc);
    g_widgetManager->SetMainDialog("dialogs\\game.txt", nullptr, nullptr);
    auto* viewer = new Viewer(what, file, number);
    // The viewer joins the main window, which SetMainDialog has set up, before Open makes it the
    // parent of a dialog.
    g_widgetManager->MainWindow()->AddWidget(viewer);
    // An unknown word is noticed only here, once all services are running.
    if (!viewer->Open()) {
        std::fprintf(stderr, "nothing to show for \"%s\"\n", what.c_str());
        return 2;
    }
    g_engine->System_Start();

    // Widgets go first, while the profiles, sound and resources that their dialogs work with still
    // exist; the engine goes last, after the services built on it.
    g_widgetManager->Clear();
    delete g_widgetManager;
    g_widgetManager = nullptr;
    // With no players there is nothing to keep, so a run such as "options" on a fresh folder does
    // not save an empty list.
    if (g_profiles->GetProfileCount() > 0)
        g_profiles->Save();
    delete g_profiles;
    g_profiles = nullptr;
    g_soundManager->Shutdown();
    delete g_soundManager;
    g_soundManager = nullptr;
    delete g_cursor;
    g_cursor = nullptr;
    delete g_app;
    g_app = nullptr;
    delete g_renderList;
    g_renderList = nullptr;
    delete g_updaters;
    g_updaters = nullptr;
    delete g_resourceCache;
    g_resourceCache = nullptr;
    delete g_settings;
    g_settings = nullptr;
    g_engine->System_Shutdown();
    g_engine->Release();
    g_engine = nullptr;
    g_platform = nullptr;
    return 0;
}
