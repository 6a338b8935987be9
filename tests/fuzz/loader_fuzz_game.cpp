// The game world of the fuzz pass and the readers that run in it.
//
// The screens here need the whole game around them (the profiles, the
// sound manager, the widget manager's main window, real frames), so they
// run on the GUI harness: the real engine on the headless platform, its
// program folder the baked content tree. The input reaches the engine as
// the resource pack's copy of its name, as the game's pack would hand it
// over, so nothing on the disk changes. A run starts from the same state
// every time (a new profile, the generators seeded), so that a failing
// round replays alone.
#include "fuzz/loader_fuzz_game.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "city/house.h"
#include "dialogs/personage.h"
#include "effects/effects_loaders.h"
#include "engine/engine_hooks.h"
#include "gui/message.h"
#include "gui/pictures_set.h"
#include "gui/render_list.h"
#include "gui/widget.h"
#include "match3/m3.h"
#include "minigames/hog_ftd/ftd.h"
#include "minigames/hog_ftd/hog.h"
#include "minigames/mahjong/mhj.h"
#include "minigames/solitaire/solitaire.h"
#include "platform/crt.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "services/resources/font.h"
#include "services/resources/resource_cache.h"
#include "services/resources/resource_loaders.h"
#include "services/resources/string_table.h"
#include "services/resources/texture.h"
#include "support/gfx_test_support.h"
#include "support/gui_harness.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Stands where the menu stands: the main window's widget that steps and
// draws the screen of the run and takes its reports.
class FuzzHost : public CWidget, public CMessage {
public:
    FuzzHost()
    {
        id = 110;
        w = 1366;
        h = 768;
    }
    void Update(float dt, bool) override
    {
        if (update)
            update(dt);
    }
    void Render() override
    {
        if (render)
            render();
    }
    void OnMessage(int code, CPicturesSet* sender) override
    {
        if (message)
            message(code, sender);
    }
    void Clear()
    {
        update = nullptr;
        render = nullptr;
        message = nullptr;
    }

    std::function<void(float)> update;
    std::function<void()> render;
    std::function<void(int, CPicturesSet*)> message;
};

} // namespace

struct FuzzGame {
    // What the engine gets as the pack's copy of a name: the hand-written
    // seeds, pictures the seeds name that the content lacks, and the input.
    std::map<std::string, std::vector<uint8_t>> files;
    std::unique_ptr<GuiHarness> h;
    std::unique_ptr<LogCapture> log;
    CStringTable strings;
    FuzzHost* host = nullptr; // the main window owns it
    float frameSeconds = 0.05f; // of the run's frames
    // Layouts and pictures of the screens held for the world's life, so that
    // their pictures stay in the cache rather than being decoded anew by
    // every run; made before the main window, so never shown.
    std::vector<std::unique_ptr<CPicturesSet>> warmLayouts;
    std::vector<CTexture*> warmPictures;
};

namespace {

FuzzGame* g_game = nullptr;

void* GamePackFile(const char* name, uint32_t* size)
{
    if (!g_game || !name)
        return nullptr;
    auto it = g_game->files.find(name);
    if (it == g_game->files.end())
        return nullptr;
    const std::vector<uint8_t>& bytes = it->second;
    void* data = std::malloc(std::max<size_t>(bytes.size(), 1));
    if (data && !bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    if (size)
        *size = uint32_t(bytes.size());
    return data;
}

std::vector<uint8_t> ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<uint8_t> Picture(int w, int h, uint32_t argb)
{
    return MakePngArgb(w, h, std::vector<uint32_t>(size_t(w) * size_t(h), argb));
}

// The input under its name for the life of the object; the name's earlier
// bytes come back afterwards.
class PutInput {
public:
    PutInput(FuzzGame& g, const std::string& name, const std::vector<uint8_t>& bytes)
        : m_files(g.files)
        , m_name(name)
    {
        auto it = m_files.find(name);
        m_had = it != m_files.end();
        if (m_had)
            m_old = it->second;
        m_files[name] = bytes;
    }
    ~PutInput()
    {
        if (m_had)
            m_files[m_name] = m_old;
        else
            m_files.erase(m_name);
    }

private:
    std::map<std::string, std::vector<uint8_t>>& m_files;
    std::string m_name;
    bool m_had = false;
    std::vector<uint8_t> m_old;
};

// The same start for every run: the generators seeded, a new player on a
// new profile store (a run must not see what the one before it won), the
// host idle, frames of frameSeconds.
FuzzGame& BeginRun(FuzzWorld& w, float frameSeconds)
{
    FuzzGame& g = FuzzWorld_Game(w);
    g.host->Clear();
    g.frameSeconds = frameSeconds;
    g_engine->Random_Seed(1);
    crt_srand(1);
    g_profiles = nullptr;
    g.h->profiles = std::make_unique<CProfiles>();
    g_profiles = g.h->profiles.get();
    g_profiles->LoadStageList();
    g_profiles->SetActiveProfile(g_profiles->AddProfile("Fuzz", 0));
    return g;
}

// n frames of the game of dt seconds each: what the game's frame does for
// the screens (the updaters, the widgets with the run's host among them,
// the sound manager, retired windows), then the drawing of the render list.
// Only the last frame is drawn, and the back buffer is not cleared: the
// recording device keeps every vertex, and filling 1366 by 768 pixels a
// frame would take most of a run and test nothing of a reader.
void Frames(const FuzzGame& g, int n)
{
    const float dt = g.frameSeconds;
    for (int i = 0; i < n; ++i) {
        g_updaters->UpdateAll(dt);
        g_widgetManager->Update(dt);
        g_soundManager->Update(double(dt));
        g_widgetManager->DeleteRetiredWindows();
        if (i == n - 1 && g_engine->Gfx_BeginScene(0)) {
            g_renderList->RenderAll();
            g_engine->Gfx_EndScene();
        }
    }
}

// The match-3 ordinal whose stage plays level file number; 0 for none.
int OrdinalOfLevelFile(int number)
{
    for (int stage = 1; stage <= g_profiles->GetStageCount(); ++stage) {
        const CStageEntry* e = g_profiles->GetStage(stage);
        if (e && e->kind == STAGE_LEVEL && e->levelFile == number)
            return e->m3Ordinal;
    }
    return 0;
}

int LevelNumber(const std::string& name)
{
    // "level\NNN.xml"
    return std::atoi(name.c_str() + std::strlen("level\\"));
}

// One match-3 level on the board: its intro, swaps of neighbours all over
// the board, clicks off it, as a player would.
void PlayLevel(FuzzGame& g, int levelFile)
{
    const int ordinal = OrdinalOfLevelFile(levelFile);
    if (ordinal <= 0)
        return;
    auto board = std::make_unique<CM3>();
    bool ended = false;
    g.host->message = [&](int code, CPicturesSet*) { ended = ended || code == M3_RESULT; };
    g.host->update = [&](float dt) {
        if (!ended)
            board->Update(dt);
    };
    g.host->render = [&] {
        if (!ended)
            board->Render();
    };
    board->Start(g.host);
    board->InitLevel(ordinal);
    Frames(g, 15);
    auto centre = [&](int x, int y, double* px, double* py) {
        board->GetCellPosition(x, y, px, py);
        *px += board->CellW / 2.0;
        *py += board->CellH / 2.0;
    };
    for (int i = 0; i < 6 && !ended; ++i) {
        int x = g_engine->Random_Int(0, M3_COLUMNS - 1), y = g_engine->Random_Int(0, M3_ROWS - 1);
        int dx = i % 2, dy = 1 - i % 2;
        double ax, ay, bx, by;
        centre(x, y, &ax, &ay);
        centre(x + dx, y + dy, &bx, &by);
        board->OnMouseMove(ax, ay);
        board->OnMouseDown(ax, ay);
        board->OnMouseUp(ax, ay);
        board->OnMouseDown(bx, by);
        board->OnMouseUp(bx, by);
        Frames(g, 3);
    }
    if (!ended) {
        board->OnMouseDown(-40, 2000);
        board->OnMouseUp(-40, 2000);
        board->OnMouseMove(1e6, -1e6);
        Frames(g, 2);
    }
    g.host->Clear();
    board.reset();
}

void RunLevelFile(FuzzWorld& w, const std::string& name, const std::vector<uint8_t>& bytes)
{
    FuzzGame& g = BeginRun(w, 0.1f);
    PutInput put(g, name, bytes);
    PlayLevel(g, LevelNumber(name));
}

// The board definition under the first level of the seeds.
void RunBoardDef(FuzzWorld& w, const std::string& name, const std::vector<uint8_t>& bytes)
{
    FuzzGame& g = BeginRun(w, 0.1f);
    PutInput put(g, name, bytes);
    PlayLevel(g, 1);
}

// The mahjong screen on each level of the campaign's tables: the deal, the
// drop, pairs taken, a tile to the slot and back, a hint, the undo.
void RunMahjong(FuzzWorld& w, const std::string& name, const std::vector<uint8_t>& bytes)
{
    FuzzGame& g = BeginRun(w, 0.25f);
    PutInput put(g, name, bytes);
    for (int level = 1; level <= 5; ++level) {
        auto screen = std::make_unique<CMhj>();
        bool ended = false;
        g.host->message = [&](int code, CPicturesSet*) { ended = ended || code == MHJ_RESULT; };
        g.host->update = [&](float dt) {
            if (!ended)
                screen->Update(dt);
        };
        g.host->render = [&] {
            if (!ended)
                screen->Render();
        };
        screen->Start(g.host, level);
        Frames(g, 17); // the drop
        for (int pick = 0; pick < 3 && !ended; ++pick) {
            CMhjTile *a = nullptr, *b = nullptr, *hintTile = nullptr;
            screen->CMhjTable::FindFreePairs(&a, &b, &hintTile);
            for (CMhjTile* t : { a, b, hintTile }) {
                if (t) {
                    screen->OnMouseMove(t->screenX + 59, t->screenY + 45);
                    screen->OnMouseDown(t->screenX + 59, t->screenY + 45);
                }
            }
            Frames(g, 2);
        }
        if (!ended) {
            screen->OnMouseDown(kMhjSlotX + 59, kMhjSlotY + 45);
            screen->Undo();
            screen->OnMouseMove(-5000, 1e7);
            Frames(g, 2);
        }
        g.host->Clear();
        screen.reset();
    }
}

const char kStarPicture[] = "graph\\particles\\010.png";
const char kMeteor[] = "particles\\meteor.psi";

// The city with every element built up in turn, the dialogue of a finished
// one run as the menu runs it.
void RunCity(FuzzWorld& w, const std::string& name, const std::vector<uint8_t>& bytes)
{
    FuzzGame& g = BeginRun(w, 0.25f);
    PutInput put(g, name, bytes);
    // The night sky without its star picture and meteor holds no stars and
    // sends no meteors: it is made by code, not read from a file, and its
    // start (3000 stars and the meteors through 250 s of sky) would take
    // seconds of every run in a sanitized build.
    PutInput noStars(g, kStarPicture, {});
    PutInput noMeteor(g, kMeteor, {});
    auto house = std::make_unique<CHouse>();
    g_house = house.get();
    std::unique_ptr<CPersonage> dialogue;
    g.host->message = [&](int code, CPicturesSet*) {
        if (code == HOUSE_MSG_DIALOGUE && house) {
            dialogue = house->TakeReadyDialogue();
            if (dialogue)
                dialogue->Start(g.host, house->ReadyDialogueName().c_str());
        } else if (code == PERSONAGE_DONE) {
            dialogue.reset();
        }
    };
    g.host->update = [&](float dt) {
        house->Update(dt);
        if (dialogue)
            dialogue->Update(dt);
    };
    house->Load(g.host);
    house->RefreshBuiltElements();
    Frames(g, 2);
    // A quarter of the elements are built up, a different quarter for each
    // input (the build-up's effects are most of a run), and the numbers
    // just outside the range.
    uint32_t pick = 2166136261u;
    for (uint8_t b : bytes)
        pick = (pick ^ b) * 16777619u;
    for (int element = 0; element <= CHouse::kMaxElements + 1; ++element) {
        if (element >= 1 && element <= CHouse::kMaxElements && (uint32_t(element) + pick) % 4 != 0)
            continue;
        house->StartBuilding(element);
        Frames(g, 2);
        if (dialogue && dialogue->layout)
            dialogue->OnMessage(MSG_DONE, dialogue->layout.get());
    }
    house->FindElementForLevel(3);
    house->CountStagesToNextElement();
    house->RefreshBuiltElements();
    Frames(g, 2);
    g.host->Clear();
    dialogue.reset();
    house.reset();
}

// Every dialogue the file names, read on line by line to its end.
void RunDialogues(FuzzWorld& w, const std::string& name, const std::vector<uint8_t>& bytes)
{
    FuzzGame& g = BeginRun(w, 0.25f);
    PutInput put(g, name, bytes);
    std::vector<std::string> names = { "Outro", "" };
    const std::string text(bytes.begin(), bytes.end());
    // Each start reads the whole file: a few names are enough.
    for (size_t at = text.find("name=\""); at != std::string::npos && names.size() < 5;
         at = text.find("name=\"", at + 1)) {
        size_t end = text.find('"', at + 6);
        if (end != std::string::npos && end - at < 64)
            names.push_back(text.substr(at + 6, end - at - 6));
    }
    for (const std::string& who : names) {
        auto dialogue = std::make_unique<CPersonage>();
        bool done = false;
        g.host->message = [&](int code, CPicturesSet*) { done = done || code == PERSONAGE_DONE; };
        g.host->update = [&](float dt) {
            if (!done)
                dialogue->Update(dt);
        };
        dialogue->Start(g.host, who.c_str());
        Frames(g, 3);
        // Read on through the first lines (a long dialogue's later lines are
        // the same work again), and past its end.
        const int lines = std::min(dialogue->lineCount, 24) + 2;
        for (int line = 0; line < lines && !done; ++line) {
            dialogue->OnMessage(MSG_DONE, dialogue->layout.get());
            Frames(g, 2);
        }
        g.host->Clear();
        dialogue.reset();
    }
}

// The levels a layout file names ("level" attributes), at most four of
// them, in 1 .. maxLevel; level 1 when it names none.
std::vector<int> LevelsNamed(const std::vector<uint8_t>& bytes, int maxLevel)
{
    std::vector<int> levels;
    const std::string text(bytes.begin(), bytes.end());
    for (size_t at = text.find("level=\""); at != std::string::npos && levels.size() < 4;
         at = text.find("level=\"", at + 1)) {
        int level = std::atoi(text.c_str() + at + 7);
        if (level >= 1 && level <= maxLevel && std::find(levels.begin(), levels.end(), level) == levels.end())
            levels.push_back(level);
    }
    if (levels.empty())
        levels.push_back(1);
    return levels;
}

// One screen of a mini-game from its start to a few presses, stepped and
// drawn by the host; the screen reports resultCode when it has closed.
template <class Screen>
void PlayScreen(FuzzGame& g, int level, int resultCode, int startFrames,
                const std::function<void(Screen&)>& presses)
{
    auto screen = std::make_unique<Screen>();
    bool ended = false;
    g.host->message = [&](int code, CPicturesSet*) { ended = ended || code == resultCode; };
    g.host->update = [&](float dt) {
        if (!ended)
            screen->Update(dt);
    };
    screen->Start(g.host, level);
    Frames(g, startFrames);
    for (int round = 0; round < 3 && !ended; ++round) {
        presses(*screen);
        Frames(g, 2);
    }
    if (!ended) {
        screen->OnMouseDown(-5000, 1e7);
        Frames(g, 1);
    }
    g.host->Clear();
    screen.reset();
}

// The solitaire on every level the file names: the deal, the slide in,
// presses on free cards and on the stock.
void RunSolitaire(FuzzWorld& w, const std::string& name, const std::vector<uint8_t>& bytes)
{
    FuzzGame& g = BeginRun(w, 0.25f);
    PutInput put(g, name, bytes);
    for (int level : LevelsNamed(bytes, SOLITAIRE_LEVELS))
        PlayScreen<CSolitaire>(g, level, SOLITAIRE_RESULT, 8, [](CSolitaire& s) {
            for (const CSolitairePlayCard& c : s.cards) {
                if (c.state != CARD_ON_TABLE || !s.IsFree(c))
                    continue;
                // A point on the card, whether its place is a corner or its centre.
                double x = c.x, y = c.y;
                if (s.CardAt(x, y) < 0) {
                    x += 50;
                    y += 75;
                }
                s.OnMouseMove(x, y);
                s.OnMouseDown(x, y);
                s.OnMouseUp(x, y);
                break;
            }
            s.OnMouseDown(900, 600); // the stock
            s.OnMouseUp(900, 600);
        });
}

// The hidden-object game on the levels the file names: presses on the
// objects' pictures and beside them.
void RunHog(FuzzWorld& w, const std::string& name, const std::vector<uint8_t>& bytes)
{
    FuzzGame& g = BeginRun(w, 0.25f);
    PutInput put(g, name, bytes);
    for (int level : LevelsNamed(bytes, 10))
        PlayScreen<CHog>(g, level, 1112, 6, [](CHog& hog) {
            for (const CHogObject& o : hog.objects) {
                hog.OnMouseDown(o.xh + o.w / 2, o.yh + o.h / 2);
                hog.OnMouseDown(o.xh - 3, o.yh + o.h + 3);
            }
        });
}

// The find-the-difference game on the levels the file names: presses on
// each difference on both halves.
void RunFtd(FuzzWorld& w, const std::string& name, const std::vector<uint8_t>& bytes)
{
    FuzzGame& g = BeginRun(w, 0.25f);
    PutInput put(g, name, bytes);
    for (int level : LevelsNamed(bytes, 11))
        PlayScreen<CFtd>(g, level, 1116, 6, [](CFtd& ftd) {
            for (const CFtdDifference& d : ftd.differences) {
                ftd.OnMouseDown(d.xh + d.w / 2, d.yh + d.h / 2);
                ftd.OnMouseDown(CFtd::kHalfWidth + d.xh + d.w / 2, d.yh + d.h / 2);
            }
        });
}

bool Named(const std::string& n, const char* name)
{
    return n == name;
}

bool IsLevelFile(const std::string& n, const std::vector<uint8_t>&)
{
    // "level\" three digits ".xml"; of the campaign's levels one in six (1,
    // 7, 13, ...), spread from its start to its end: every level is a whole
    // board on the real engine, and the campaign has dozens.
    return n.size() == 13 && n.compare(0, 6, "level\\") == 0 && n.compare(9, 4, ".xml") == 0 &&
        std::isdigit(static_cast<unsigned char>(n[6])) && std::isdigit(static_cast<unsigned char>(n[7])) &&
        std::isdigit(static_cast<unsigned char>(n[8])) && LevelNumber(n) % 6 == 1;
}

} // namespace

std::vector<FuzzKind> FuzzGameKinds()
{
    // A run here is a whole screen on the real engine (tens of milliseconds
    // where a reader of the in-memory world takes one), so these readers
    // take a smaller share of sweep runs and random rounds; --sweep and
    // --rounds ask for more.
    //
    // The match-3 board's start draws its random pieces again until the
    // board has no ready line and a move to make, for at most 10,000 rounds,
    // and a board with no move shuffles the same way: a level file whose
    // board can have no move (a mutated cell list, a kind table cut short)
    // costs those rounds by design, seconds in a sanitized build (a small
    // fraction of that in the game's). Its runs may take up to 8 s.
    constexpr double kBoardSeconds = 8.0;
    return {
        { "m3level", false, IsLevelFile, RunLevelFile, FUZZ_WORLD_GAME, 160, 16, kBoardSeconds },
        { "m3board", false,
          [](const std::string& n, const std::vector<uint8_t>&) { return Named(n, "graph\\m3\\border\\board_def.xml"); },
          RunBoardDef, FUZZ_WORLD_GAME, 60, 20, kBoardSeconds },
        { "mahjong", false,
          [](const std::string& n, const std::vector<uint8_t>&) { return Named(n, "graph\\pyramid\\Layout.xml"); },
          RunMahjong, FUZZ_WORLD_GAME, 50, 15 },
        { "city", false,
          [](const std::string& n, const std::vector<uint8_t>&) { return Named(n, "graph\\city\\city.xml"); }, RunCity,
          FUZZ_WORLD_GAME, 100, 20 },
        { "changes", false,
          [](const std::string& n, const std::vector<uint8_t>&) { return Named(n, "graph\\city\\changes.xml"); },
          RunCity, FUZZ_WORLD_GAME, 100, 20 },
        { "personage", false,
          [](const std::string& n, const std::vector<uint8_t>&) { return Named(n, "graph\\city\\personage.xml"); },
          RunDialogues, FUZZ_WORLD_GAME, 60, 20 },
        { "solitaire", false,
          [](const std::string& n, const std::vector<uint8_t>&) { return Named(n, "graph\\Cards\\Layout.xml"); },
          RunSolitaire, FUZZ_WORLD_GAME, 60, 15 },
        { "hog", false, [](const std::string& n, const std::vector<uint8_t>&) { return Named(n, "hog\\layouts.xml"); },
          RunHog, FUZZ_WORLD_GAME, 60, 15 },
        { "ftd", false, [](const std::string& n, const std::vector<uint8_t>&) { return Named(n, "ftd\\layouts.xml"); },
          RunFtd, FUZZ_WORLD_GAME, 60, 15 },
    };
}

namespace {

const char* const kWarmLayouts[] = {
    "graph\\city\\city.xml", "dialogs\\mahjong.xml", "dialogs\\personage.xml",
    "dialogs\\minigame_complete.xml", "dialogs\\no_more_moves.xml",
};
const char* const kWarmPictures[] = {
    "graph\\pyramid\\Symbols\\MAHJONG_block_shadow_free_01.png", "graph\\pyramid\\Symbols\\gloss.png",
    "graph\\pyramid\\Symbols\\TopEffect.png", "graph\\pyramid\\Symbols\\MAHJONG_mask_black_common.png",
    "graph\\pyramid\\Symbols\\MAHJONG_mask_green.png", "graph\\i\\iFace_arrow_bottom.png",
};

} // namespace

FuzzGamePtr FuzzGame_Create(std::string* why)
{
    if (!std::ifstream(BinaryDir() + "content/tree/dialogs/game.txt").good()) {
        *why = "no baked content tree under " + BinaryDir() + "content/tree (build the default targets first)";
        return nullptr;
    }
    FuzzGamePtr g(new FuzzGame);
    // The hand-written seeds (level files among them) and the pictures they
    // name, before the engine starts: the profiles read the stage list at
    // once.
    std::error_code ec;
    const fs::path corpus = fs::path(SourceDir()) / "tests/fuzz/corpus";
    for (auto it = fs::recursive_directory_iterator(corpus, ec); it != fs::recursive_directory_iterator(); ++it) {
        if (!it->is_regular_file())
            continue;
        std::string name = fs::relative(it->path(), corpus).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        g->files[name] = ReadAll(it->path());
    }
    for (const char* kind : { "fig_a", "fig_b", "fig_c", "fig_d", "fig_e" })
        g->files[std::string("graph\\m3\\") + kind + ".png"] = Picture(64, 64, 0xFF8090A0u);
    for (const char* part : { "tile", "glow", "selected", "highlight" })
        for (int n = 1; n <= 2; ++n)
            g->files["graph\\m3\\border\\" + std::string(part) + std::to_string(n) + ".png"] =
                Picture(64, 64, 0x80FFFFFFu);
    g_game = g.get();
    g_engineHooks.packGetFile = GamePackFile;

    HeadlessOptions options;
    options.programFolder = BinaryDir() + "content/tree/";
    g->h = std::make_unique<GuiHarness>(options);
    if (!g->h->engine) {
        *why = "the engine did not start on the headless platform";
        return nullptr;
    }
    // The harness keeps every text drawn until its own frame ends; these
    // runs draw without that frame, and read no texts.
    g_fontDrawObserver = nullptr;
    g->log = std::make_unique<LogCapture>();
    Effects_InstallResourceLoaders();
    g->strings.Load();
    g_strings = &g->strings;
    g->h->cache->LoadFonts();
    for (const char* layout : kWarmLayouts) {
        g->warmLayouts.push_back(std::make_unique<CPicturesSet>(nullptr, 0));
        g->warmLayouts.back()->Load(layout);
    }
    for (int k = 1; k <= MHJ_KINDS; ++k)
        g->warmPictures.push_back(
            g->h->cache->GetTexture(("graph\\pyramid\\Symbols\\Item" + std::to_string(k) + ".png").c_str(), false));
    for (const char* picture : kWarmPictures)
        g->warmPictures.push_back(g->h->cache->GetTexture(picture, false));
    g->h->widgets->SetMainWindow(new CWidgetMainWnd);
    g->host = new FuzzHost;
    g->h->widgets->MainWindow()->AddWidget(g->host);
    return g;
}

void FuzzGameDeleter::operator()(FuzzGame* g) const
{
    if (!g)
        return;
    if (g->host)
        g->host->Clear();
    g->warmLayouts.clear();
    for (CTexture* t : g->warmPictures)
        if (t)
            g->h->cache->ReleaseTexture(t);
    g->log.reset();
    g->h.reset();
    g_resourceLoaders = CResourceLoaders();
    g_strings = nullptr;
    g_engineHooks.packGetFile = nullptr;
    g_game = nullptr;
    delete g;
}

size_t FuzzGame_Tidy(FuzzGame& g)
{
    size_t lines = g.log->lines.size();
    if (std::getenv("Q6_FUZZ_SHOW_LOG"))
        for (const std::string& l : g.log->lines)
            std::fprintf(stderr, "log: %s\n", l.c_str());
    g.log->lines.clear();
    g.h->env.Dialogs().boxes.clear();
    g.h->env.Dialogs().opened.clear();
    return lines;
}
