// The readers of the fuzz pass and the world they run in.
//
// Each reader puts the input in place under the seed's name (in the engine's
// files, or on disk for the per-user files and the pack), runs the game's
// own loader on it and then uses what was loaded as the game would: a few
// frames of updates and drawing, the mouse over a layout, a profile saved
// and read back. Whatever it put in place is taken away again.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "content/content_baked.h"
#include "content/content_engine.h"
#include "dialogs/links.h"
#include "effects/beam_particle_system.h"
#include "effects/effects_loaders.h"
#include "effects/lightning.h"
#include "effects/particle_system.h"
#include "effects/scene.h"
#include "engine/engine.h"
#include "fuzz/loader_fuzz.h"
#include "fuzz/loader_fuzz_game.h"
#include "gui/pictures_set.h"
#include "gui/render_list.h"
#include "gui/widget.h"
#include "platform/platform.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "services/persistence/settings.h"
#include "services/persistence/stage_list.h"
#include "services/resources/font.h"
#include "services/resources/resource_cache.h"
#include "services/resources/resource_loaders.h"
#include "services/resources/resource_pack.h"
#include "services/resources/string_table.h"
#include "services/resources/texture.h"
#include "services/resources/xml_helper.h"
#include "shell/logo_gui.h"
#include "support/test_support.h"

// The content engine, counting the quads drawn rather than keeping them: a
// hostile effect may draw millions, and only the game's memory is measured.
class FuzzEngine : public ContentEngine {
public:
    using ContentEngine::ContentEngine;
    void Gfx_RenderQuad(const engineQuad*) override { ++quadCount; }
    long long quadCount = 0;
};

// Holds one of two worlds, and a set game pointer tells which: FuzzWorld_Tidy and the deleter both
// branch on it. In a game world env, engine and cache stay null, and the readers in this file must
// not be run on it.
struct FuzzWorld {
    // FUZZ_WORLD_GAME: only this.
    FuzzGamePtr game;
    // FUZZ_WORLD_MEMORY:
    std::unique_ptr<HeadlessEnv> env;
    // Declared before engine, which is constructed from it, so that it is destroyed after the
    // engine.
    BakedContent content;
    std::unique_ptr<FuzzEngine> engine;
    CRenderList renderList;
    CWidgetManager widgets;
    CStringTable strings;
    std::unique_ptr<CResourceCache> cache;
};

namespace {

// Owners of the layouts: every message is taken and dropped.
struct QuietOwner : CMessage {
    void OnMessage(int, CPicturesSet*) override {}
};

// Scenes in layouts: any file the engine holds "loads" as a scene of four
// frames (the scene reader itself has a reader of its own below).
struct StandInScene {
    int frames = 4;
};

// The CScene2D pointers handed out here really point to a StandInScene. The functions that touch a
// scene must therefore be replaced together; one that expects a real CScene2D would read foreign
// memory. newScene and deleteScene have to stay a pair for the same reason.
void InstallStandInScenes()
{
    CResourceLoaders& L = g_resourceLoaders;
    L.newScene = [] { return reinterpret_cast<CScene2D*>(new StandInScene); };
    L.deleteScene = [](CScene2D* s) { delete reinterpret_cast<StandInScene*>(s); };
    L.loadScene = [](CScene2D*, const char* name, int, int) {
        // Only the presence of the file decides the result: -1 when the engine cannot supply it,
        // else 0. The data is given back at once, unread.
        void* data = g_engine ? g_engine->Resource_Load(name) : nullptr;
        if (!data)
            return -1;
        g_engine->Resource_Free(data);
        return 0;
    };
    L.sceneFrameCount = [](const CScene2D* s) { return reinterpret_cast<const StandInScene*>(s)->frames; };
    L.releaseSceneTextures = [](CScene2D*) {};
    L.renderScene = [](CScene2D*, int, double, double, double, double, bool, double) {};
}

// The input in the engine's files under its name for the life of the
// object; the name's earlier bytes come back afterwards.
class PutFile {
public:
    PutFile(FuzzWorld& w, const std::string& name, const std::vector<uint8_t>& bytes)
        : m_files(w.engine->files)
        , m_name(name)
    {
        // The lookup has to come before the assignment, since operator[] would create the entry.
        // m_had tells a name that was absent from one that held an empty file, so the destructor
        // knows whether to erase or restore.
        auto it = m_files.find(name);
        m_had = it != m_files.end();
        if (m_had)
            m_old = it->second;
        m_files[name] = bytes;
    }
    ~PutFile()
    {
        if (m_had)
            m_files[m_name] = m_old;
        else
            m_files.erase(m_name);
    }

private:
    // A reference into the engine's own map, so the engine must outlive this object.
    std::map<std::string, std::vector<uint8_t>>& m_files;
    std::string m_name;
    bool m_had = false;
    std::vector<uint8_t> m_old;
};

// A cache of its own for one run (readers that fill the cache: fonts,
// texture packs, the preload list); the world's cache comes back after.
class FreshCache {
public:
    explicit FreshCache(FuzzWorld& w)
        : m_world(w)
        , m_cache(std::make_unique<CResourceCache>())
    {
        g_resourceCache = m_cache.get();
    }
    ~FreshCache()
    {
        // The private cache is destroyed while the global still names it, so anything its
        // destruction does through g_resourceCache cannot reach the world's cache. Only then does
        // the global go back.
        m_cache.reset();
        g_resourceCache = m_world.cache.get();
    }

private:
    FuzzWorld& m_world;
    std::unique_ptr<CResourceCache> m_cache;
};

// What a run leaves behind in the engine double is dropped after it.
void Tidy(FuzzWorld& w)
{
    // Without this the records would pile up from run to run and count towards the live heap.
    // FuzzWorld_Tidy has to read the size of the log before it is cleared here.
    w.engine->quads.clear();
    w.engine->quadCount = 0;
    w.engine->log.clear();
    w.engine->events.clear();
    w.engine->textureLoads.clear();
    w.engine->textureFrees.clear();
    if (g_platform && g_platform->dialogs) {
        w.env->Dialogs().boxes.clear();
        w.env->Dialogs().opened.clear();
    }
}

engineInputEvent Mouse(int type, float x, float y)
{
    engineInputEvent e {};
    e.type = type;
    e.key = 1;
    e.x = x;
    e.y = y;
    return e;
}

std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

bool EndsWith(const std::string& s, const char* tail)
{
    // The length is compared first because s.size() - n would wrap for a name shorter than the
    // tail. The comparison is case-sensitive.
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// ---------------------------------------------------------------------------
// The readers

void RunLayout(FuzzWorld& w, const std::string& name, const std::vector<uint8_t>& bytes)
{
    // Declared first so that it is destroyed last: the file stays in the engine until the set and
    // its owner are gone. The other readers that use PutFile rely on the same order.
    PutFile put(w, name, bytes);
    QuietOwner owner;
    auto set = std::make_unique<CPicturesSet>(&owner, 0);
    set->Load(name.c_str());
    set->FadeIn(0);
    // Five short steps and one of a whole second at frame 3, which makes timed elements jump far
    // in a single update, as after a stall.
    for (int frame = 0; frame < 6; ++frame) {
        set->Update(frame == 3 ? 1.0f : 0.05f, true);
        set->Render();
    }
    // The last point lies far outside the range of the others, so hit tests also meet coordinates
    // that belong to no element.
    const float points[][2] = { { 0, 0 }, { 683, 384 }, { 100, 650 }, { 1365, 767 }, { -5000, 1e6f } };
    for (const auto& p : points) {
        set->OnMouseMove(p[0], p[1]);
        set->OnMouseDown(p[0], p[1]);
        set->OnMouseUp(p[0], p[1]);
    }
    set->FadeOut(0);
    set->Update(0.1f, true);
    set.reset();
}

void RunWindow(FuzzWorld& w, const std::string& name, const std::vector<uint8_t>& bytes)
{
    PutFile put(w, name, bytes);
    CWidgetMainWnd window;
    window.Load(name.c_str());
    window.LayoutWidgets();
    const engineInputEvent events[] = {
        Mouse(INPUT_MOUSEMOVE, 300, 300), Mouse(INPUT_MBUTTONDOWN, 300, 300), Mouse(INPUT_MBUTTONUP, 300, 300),
        Mouse(INPUT_MOUSEMOVE, 10, 700),
    };
    // One event a frame: move, press, release, then move away. The bound of 4 must match the
    // length of events.
    for (int frame = 0; frame < 4; ++frame) {
        window.ProcessEvent(events[frame]);
        window.UpdateWidgets(0.1f, true);
        for (CWidget* widget : window.Widgets())
            if (widget)
                widget->Render();
    }
    // The widgets go while the file is still in place, before the window itself is destroyed.
    window.ClearWidgets();
}

void RunPreloadList(FuzzWorld& w, const std::string& name, const std::vector<uint8_t>& bytes)
{
    FreshCache fresh(w);
    PutFile put(w, name, bytes);
    auto widget = std::make_unique<CLoadingScreenWidget>();
    // The update loop ends when the widget reports done or after size / 4 + 8 frames, so 400 bytes
    // get at most 108 updates and a list that never finishes cannot hang the run.
    widget->Start();
    // One entry a frame; a list can hold no more entries than it has bytes.
    for (size_t frame = 0; frame < bytes.size() / 4 + 8 && !widget->done; ++frame)
        widget->Update(0.05f, true);
    widget.reset();
}

void RunVolumes(FuzzWorld& w, const std::string& name, const std::vector<uint8_t>& bytes)
{
    PutFile put(w, name, bytes);
    CSoundManager sound;
    if (sound.Init()) {
        if (CSoundSample* s = sound.GetSample("mouse_click.ogg"))
            s->Play(0, 1.0);
        // One pair of ordinary volumes, then one with a negative value and one far above the first
        // pair, to see how numbers outside the usual range are taken.
        sound.SetVolumes(62, 99);
        sound.SetVolumes(-5, 250);
    }
    sound.Shutdown();
}

void UseFont(const CFont* font)
{
    if (!font)
        return;
    char text[300];
    // Fills the string with each byte value from 1 to 255 once, so glyph lookups meet characters
    // the table lacks. Where char is signed, the upper half arrives as negative values.
    for (int i = 0; i < 255; ++i)
        text[i] = char(i + 1);
    text[255] = 0;
    font->GetTextWidth(text, 1.0);
    font->Render(10, 10, text, 0xFFFFFFFF, 1.5, -1);
    // A writable array rather than a literal, since wrapping may change the text in place. The
    // long word offers no space to break at within the width of 60, and the same buffer then goes
    // to RenderAlpha.
    char wrap[] = "A line of words that wraps at a narrow width, and one verylongwordwithoutspaces.";
    font->WrapText(wrap, 1.0, 60.0);
    font->RenderAlpha(0, 0, wrap, 0.5, 0.75, 2);
}

void RunFonts(FuzzWorld& w, const std::string& name, const std::vector<uint8_t>& bytes)
{
    FreshCache fresh(w);
    PutFile put(w, name, bytes);
    // Works on the private cache that FreshCache installed. A mutated list may lack some of the
    // fonts asked for below; UseFont returns at once for a null one.
    g_resourceCache->LoadFonts();
    for (const char* f : { "FONT_text", "FONT_text_italic", "FONT_match3", "username", "FONT_title" })
        UseFont(g_resourceCache->GetFont(f));
    g_resourceCache->RescaleFonts();
}

void RunGlyphTable(FuzzWorld& w, const std::string& name, const std::vector<uint8_t>& bytes)
{
    PutFile put(w, name, bytes);
    // Swaps the four characters of the extension: "a.fnt" becomes "a.png". This needs a name of at
    // least four characters, which the ".fnt" test of the glyphs entry in FuzzKinds guarantees.
    std::string image = name.substr(0, name.size() - 4) + ".png";
    CFont font;
    if (font.Load(name.c_str(), image.c_str()))
        UseFont(&font);
    // Called whether or not Load succeeded, so a texture taken before a late failure is given back
    // too.
    font.FreeTexture();
}

void RunTexturePack(FuzzWorld& w, const std::string& name, const std::vector<uint8_t>& bytes)
{
    FreshCache fresh(w);
    PutFile put(w, name, bytes);
    g_resourceCache->LoadTexturePack(name.c_str());
    // The names are fixed, so a region whose name was mutated away is not drawn, though the pack
    // was still read in full by the loader.
    for (const char* region : { "one", "two", "knob", "check", "star" })
        if (CTexture* t = g_resourceCache->GetTexture(region, false))
            t->Render(100, 100, 1.0, 2.0, 0.5, false);
}

void RunStrings(FuzzWorld&, const std::string&, const std::vector<uint8_t>& bytes)
{
    CStringTable table;
    table.LoadFromMemory(bytes.data(), bytes.size());
    for (const char* key : { "Player", "Loading...", "Click to continue", "" }) {
        // Translate gets the address of this copy and may point it elsewhere; key itself stays as
        // it was for the two lookups that follow.
        const char* text = key;
        double scale = 0;
        int lineSpace = 0;
        table.Translate(&text, &scale, &lineSpace);
        int dx = 0, dy = 0;
        table.GetPicture(key, &dx, &dy);
        table.GetText(key);
    }
}

void RunStageList(FuzzWorld&, const std::string& name, const std::vector<uint8_t>& bytes)
{
    TiXmlDocument doc;
    // The outcome of the parse is not looked at, so ReadStageList also has to cope with a document
    // that is empty or broke off halfway.
    XmlParse(doc, bytes.data(), bytes.size(), name.c_str());
    CProfiles profiles;
    profiles.ReadStageList(doc);
    // Runs from 0 to one past the count: with 3 stages it asks for 0 to 4, and with an empty list
    // for 0 and 1.
    for (int i = 0; i <= profiles.GetStageCount() + 1; ++i)
        profiles.FindStageOfM3Level(i);
}

void RunParticles(FuzzWorld& w, const std::string& name, const std::vector<uint8_t>& bytes)
{
    PutFile put(w, name, bytes);
    // SetDesc is given the address of this object, so it is declared before the system and
    // outlives it.
    CParticleDesc desc;
    if (!desc.Load(name.c_str()))
        return;
    CParticleSystem ps;
    ps.SetDesc(&desc);
    ps.FireAt(683, 384);
    for (int frame = 0; frame < 12; ++frame) {
        // The system moves 20 units a frame, with the last argument alternating. By frame 8, where
        // clipping is turned on, it is at x 843, already past the right edge of 800, so the clip
        // has particles to cut or drop.
        ps.MoveTo(683.0f + float(frame) * 20.0f, 384.0f, frame % 2 == 0);
        // One step of two seconds among steps of a sixtieth: emission and ageing have to take a
        // large time jump with whatever rates and lifetimes the file gave.
        ps.Update(frame == 5 ? 2.0f : 1.0f / 60.0f);
        if (frame == 8) {
            ps.clip = true;
            ps.clipLeft = 600;
            ps.clipTop = 300;
            ps.clipRight = 800;
            ps.clipBottom = 500;
        }
        ps.Render(frame == 4 ? 0.5 : 1.0);
    }
    ps.Stop(false);
    ps.Update(0.1f);
}

void RunBeams(FuzzWorld& w, const std::string& name, const std::vector<uint8_t>& bytes)
{
    PutFile put(w, name, bytes);
    CBeamParticleDesc desc;
    if (!desc.Load(name.c_str()))
        return;
    CBeamParticleSystem ps;
    ps.SetDesc(&desc);
    ps.FireAt(683, 384);
    for (int frame = 0; frame < 12; ++frame) {
        // The same long step at frame 5 as for the particles, here with a system that stays where
        // it was fired.
        ps.Update(frame == 5 ? 2.0f : 1.0f / 60.0f);
        ps.Render(frame == 4 ? 0.5 : 1.0);
    }
}

void RunCps(FuzzWorld& w, const std::string& name, const std::vector<uint8_t>& bytes)
{
    PutFile put(w, name, bytes);
    CCpsParticleDesc desc;
    // The description is only read, and the result is ignored: a refused file is as good an
    // outcome as an accepted one.
    desc.Load(name.c_str());
}

void RunLightning(FuzzWorld& w, const std::string& name, const std::vector<uint8_t>& bytes)
{
    PutFile put(w, name, bytes);
    CLightningEffect fx;
    if (!fx.Load(name.c_str()))
        return;
    fx.Start(100, 100, 900, 500, 0);
    for (int frame = 0; frame < 24; ++frame) {
        fx.Update(frame == 10 ? 1.0 : 1.0 / 30.0);
        fx.Render(1.0);
    }
    // Both ends are now the same point, so any direction or step count derived from the distance
    // between them starts from zero. It also restarts an effect that has already run.
    fx.Start(683, 384, 683, 384, 3.0);
    fx.Update(0.04);
    fx.Render(0.5);
}

void Check(bool ok, const char* what)
{
    if (!ok) {
        // Printed before the abort, which ends the whole pass instead of adding one failure to the
        // reader's tally.
        std::fprintf(stderr, "fuzz: a scene that read has %s\n", what);
        std::abort();
    }
}

void RunScene(FuzzWorld&, const std::string&, const std::vector<uint8_t>& bytes)
{
    // The same bytes are read under both versions, each with a fresh cursor, count and scene. A
    // nonzero result is a refusal and no error; the checks apply to scenes that were accepted.
    for (int version : { 2, 1 }) {
        const uint8_t* cursor = bytes.data();
        size_t remaining = bytes.size();
        CScene scene;
        if (scene.Parse(&cursor, &remaining, version) != 0)
            continue;
        // The parser must move the cursor and lower the count by the same amount: after 60 of 100
        // bytes the cursor is at 60 and remaining is 40. If they drift apart, a later read could
        // pass the end.
        Check(cursor + remaining == bytes.data() + bytes.size(), "a cursor off its bytes");
        Check(!scene.materials.empty() && !scene.meshes.empty() && !scene.nodes.empty(), "an empty list");
        for (const auto& m : scene.materials) {
            Check(Scene_IsSafeTextureName(m->textureName), "a texture name outside its folder");
            // GetFrameValue takes no argument, so the frame is set on the scene first. The values
            // include a negative frame and one far beyond any ordinary animation.
            for (int frame : { -1, 0, 1, 1 << 30 }) {
                scene.currentFrame = frame;
                (void)m->GetFrameValue();
            }
        }
        for (const auto& mesh : scene.meshes) {
            Check(mesh->material != nullptr, "a mesh without its material");
            // An index equal to the number of vertices is already out of range, hence the strict
            // comparison.
            for (uint16_t i : mesh->indices)
                Check(i < mesh->vertices.size(), "an index past its vertices");
        }
        for (const auto& node : scene.nodes)
            Check(node->mesh != nullptr && !node->matrices.empty(), "a node without its mesh");
    }
}

std::string UserFile(const char* name)
{
    // The two parts are joined as they are, without adding a separator.
    return g_platform->files->UserFolder() + name;
}

// The per-user folder holds only what one run wrote: the files, and the
// copies of a broken "Profiles.dat" kept aside.
void EmptyUserFolder()
{
    // Most of these files do not exist at a given time; remove then just fails, and the result is
    // ignored.
    for (const char* n : { "Profiles.dat", "Settings.dat" })
        std::remove(UserFile(n).c_str());
    std::remove(UserFile("Profiles.dat.broken").c_str());
    // The numbered copies start at 2, since the first one carries no number: ".broken", then
    // ".broken2" up to ".broken100".
    for (int i = 2; i <= 100; ++i)
        std::remove(UserFile(("Profiles.dat.broken" + std::to_string(i)).c_str()).c_str());
}

void RunProfiles(FuzzWorld&, const std::string&, const std::vector<uint8_t>& bytes)
{
    // Emptied before the run as well as after it, so that nothing left on disk can be read in
    // place of this input.
    EmptyUserFolder();
    g_platform->files->WriteFileAtomic(UserFile("Profiles.dat"), bytes.data(), bytes.size());
    CProfiles profiles;
    profiles.LoadStageList();
    profiles.Load();
    // These changes are made whatever Load made of the file, so they work on odd values from a
    // mutated profile as well as on the state left by a refused one.
    profiles.AddTotalTime(0.5);
    profiles.AddTimeInLevel(0.5);
    profiles.AddCoins(5);
    profiles.AddTotalCoins(7);
    profiles.GetCurrentM3Level(nullptr);
    profiles.UpdateLevelResult(1, 10, 20);
    profiles.Save();
    // A second object reads what the first one saved, so values that were accepted from the input
    // also have to survive being written and parsed again. This one is loaded without a stage
    // list.
    CProfiles again;
    again.Load();
    again.Save();
    EmptyUserFolder();
}

void RunSettings(FuzzWorld&, const std::string&, const std::vector<uint8_t>& bytes)
{
    EmptyUserFolder();
    g_platform->files->WriteFileAtomic(UserFile("Settings.dat"), bytes.data(), bytes.size());
    CSettings settings;
    settings.Init();
    // Saving comes before the second read, so that Load meets the settings as the game writes them
    // rather than the mutated input.
    settings.Save();
    settings.Load();
    EmptyUserFolder();
}

void RunPack(FuzzWorld& w, const std::string&, const std::vector<uint8_t>& bytes)
{
    // OpenFile takes a path, so the pack has to be a real file on disk and not an entry in the
    // engine's map.
    std::string path = w.env->programDir.File("fuzz.bin");
    g_platform->files->WriteFileAtomic(path, bytes.data(), bytes.size());
    CResourcePack pack;
    if (pack.OpenFile(path)) {
        // Opening reads the directory; fetching each entry is what puts its mutated position and
        // size to use. The data belongs to the caller and is released with free, and a null result
        // is skipped.
        for (const auto& [entry, where] : pack.Directory()) {
            uint32_t size = 0;
            if (void* data = pack.GetFile(entry.c_str(), &size))
                std::free(data);
        }
    }
    // The pack object is still alive at this point; on a POSIX system a file can be removed while
    // it is open.
    std::remove(path.c_str());
}

// The links file beside the game, and every link handed to the desktop.
void RunLinks(FuzzWorld& w, const std::string& name, const std::vector<uint8_t>& bytes)
{
    w.env->programDir.Write(name, bytes);
    Links_Read();
    // The slots -1 and LINK_SLOTS lie just outside the range 0 to LINK_SLOTS - 1, so both ends are
    // tried with a bad number too.
    for (int slot = -1; slot <= LINK_SLOTS; ++slot)
        Links_Open(slot);
    std::remove(w.env->programDir.File(name).c_str());
    // Reads again with the file gone, so that the links of this input do not stay in memory for
    // the next run.
    Links_Read();
}

// ---------------------------------------------------------------------------
// Which seeds each reader takes

bool IsLayout(const std::string& n, const std::vector<uint8_t>& b)
{
    // The pass asks this of the unmutated seed, so a round that damages the "<ElementsList" tag
    // still goes to the reader. The name is tested first, which spares copying the whole file into
    // a string when the extension already rules it out.
    return EndsWith(n, ".xml") && Text(b).find("<ElementsList") != std::string::npos;
}

bool IsWindow(const std::string& n, const std::vector<uint8_t>& b)
{
    return EndsWith(n, ".txt") && Text(b).find("<window") != std::string::npos;
}

bool IsTexturePack(const std::string& n, const std::vector<uint8_t>& b)
{
    // Shares the extension with the layouts, so the content decides between the two.
    return EndsWith(n, ".xml") && Text(b).find("<texpack") != std::string::npos;
}

} // namespace

const std::vector<FuzzKind>& FuzzKinds()
{
    // Built once, on the first call, and kept until exit, so the references and id pointers that
    // callers hold stay valid. The pass runs the readers in this order, and each change of world
    // between neighbours costs a full rebuild.
    static const std::vector<FuzzKind> kinds = [] {
    std::vector<FuzzKind> kinds = {
        { "layout", false, IsLayout, RunLayout },
        { "window", false, IsWindow, RunWindow },
        { "reslist", false, [](const std::string& n, const std::vector<uint8_t>&) { return n == "reslist.xml"; },
          RunPreloadList },
        { "volumes", false,
          [](const std::string& n, const std::vector<uint8_t>&) { return n == "sound\\volumes.xml"; }, RunVolumes },
        { "fonts", false, [](const std::string& n, const std::vector<uint8_t>&) { return n == "fonts\\fonts.xml"; },
          RunFonts },
        { "glyphs", true, [](const std::string& n, const std::vector<uint8_t>&) { return EndsWith(n, ".fnt"); },
          RunGlyphTable },
        { "texpack", false, IsTexturePack, RunTexturePack },
        { "strings", false, [](const std::string& n, const std::vector<uint8_t>&) { return EndsWith(n, "strings.xml"); },
          RunStrings },
        { "stages", false,
          [](const std::string& n, const std::vector<uint8_t>&) { return n == "level\\levels.xml"; }, RunStageList },
        { "psi", false, [](const std::string& n, const std::vector<uint8_t>&) { return EndsWith(n, ".psi"); },
          RunParticles },
        { "psb", false, [](const std::string& n, const std::vector<uint8_t>&) { return EndsWith(n, ".psb"); },
          RunBeams },
        { "cps", false, [](const std::string& n, const std::vector<uint8_t>&) { return EndsWith(n, "cpsparam"); },
          RunCps },
        { "lfx", false, [](const std::string& n, const std::vector<uint8_t>&) { return EndsWith(n, ".lfx"); },
          RunLightning },
        { "scene", true, [](const std::string& n, const std::vector<uint8_t>&) { return EndsWith(n, ".scn"); },
          RunScene },
        { "profiles", false, [](const std::string& n, const std::vector<uint8_t>&) { return n == "Profiles.dat"; },
          RunProfiles },
        { "settings", false, [](const std::string& n, const std::vector<uint8_t>&) { return n == "Settings.dat"; },
          RunSettings },
        { "pack", true, [](const std::string& n, const std::vector<uint8_t>&) { return n == "data.bin"; }, RunPack },
        { "links", false, [](const std::string& n, const std::vector<uint8_t>&) { return n == "links.txt"; },
          RunLinks },
    };
    // The game world's readers come last: the world is made once they begin.
    for (const FuzzKind& k : FuzzGameKinds())
        kinds.push_back(k);
    return kinds;
    }();
    return kinds;
}

FuzzWorldPtr FuzzWorld_Create(std::string* why, FuzzWorldKind kind)
{
    // Owned from the start, so an early return hands the half-made world to FuzzWorldDeleter,
    // which copes with members that are still null. Any earlier world must be gone before this
    // call, since the deleter of an old one would clear the globals set here.
    FuzzWorldPtr w(new FuzzWorld);
    if (kind == FUZZ_WORLD_GAME) {
        w->game = FuzzGame_Create(why);
        return w->game ? std::move(w) : nullptr;
    }
    HeadlessOptions options;
    options.withGfx = false;
    options.withMedia = false;
    w->env = std::make_unique<HeadlessEnv>(options);
    // Checked before the content is opened, so that a missing build step gives a message saying
    // what to do.
    if (!BakedContent::Baked()) {
        *why = "no baked content under " + BinaryDir() + "game (build the default targets first)";
        return nullptr;
    }
    if (!w->content.Open(why))
        return nullptr;
    // Made once the content is open, and before the fonts and the dialog below, which load their
    // files through the engine.
    w->engine = std::make_unique<FuzzEngine>(w->content);
    // The pictures that the hand-written descriptions and packs name.
    for (const char* p : { "particles\\star.png", "particles\\ray.png", "particles\\bolt.png", "graph\\fuzz_atlas.png" })
        w->engine->AddFile(p, FakeImage(64, 64));
    Effects_InstallResourceLoaders();
    InstallStandInScenes();
    // The globals point at members of this world, so they are valid only as long as it lives; the
    // deleter sets them back.
    g_renderList = &w->renderList;
    g_widgetManager = &w->widgets;
    // Content without this file leaves the string table empty and is not treated as a failure.
    if (const std::vector<uint8_t>* s = w->content.Packed("strings.xml"))
        w->strings.LoadFromMemory(s->data(), s->size());
    g_strings = &w->strings;
    w->cache = std::make_unique<CResourceCache>();
    // Set before the fonts are loaded, so that code reaching for the global during LoadFonts finds
    // this cache. The main dialog comes last, when strings, fonts and loaders are all in place.
    g_resourceCache = w->cache.get();
    w->cache->LoadFonts();
    w->widgets.SetMainDialog("dialogs\\game.txt", nullptr, nullptr);
    return w;
}

void FuzzWorldDeleter::operator()(FuzzWorld* w) const
{
    if (!w)
        return;
    if (w->game) {
        // The game goes first, while the struct around it is still whole. None of the globals
        // below are touched, because this kind of world did not set them here.
        w->game.reset();
        delete w;
        return;
    }
    // Taken down roughly in reverse of FuzzWorld_Create: the widgets let go of what they hold
    // while the cache, the strings and the loaders still exist.
    w->widgets.Clear();
    // The cache is destroyed before g_resourceLoaders is reset further down, so its contents can
    // still be released through the functions that made them.
    w->cache.reset();
    g_resourceCache = nullptr;
    g_strings = nullptr;
    g_widgetManager = nullptr;
    g_renderList = nullptr;
    g_resourceLoaders = CResourceLoaders();
    // The engine goes after its users and before the content and the environment, which delete w
    // then destroys in reverse order of declaration.
    w->engine.reset();
    delete w;
}

size_t FuzzWorld_Tidy(FuzzWorld& w)
{
    if (w.game)
        return FuzzGame_Tidy(*w.game);
    // Counted before Tidy empties the log. The pass adds the result to the reader's total of log
    // lines.
    size_t lines = w.engine->log.size();
    Tidy(w);
    return lines;
}

FuzzGame& FuzzWorld_Game(FuzzWorld& w)
{
    // Valid only for a world made as FUZZ_WORLD_GAME; in the other kind game is null and must not
    // be dereferenced.
    return *w.game;
}
