/*
 * Checks the resource cache: name lookup, holder counts, texture packs, fonts, scenes, particle
 * descriptions and the order in which things are destroyed. Most tests use a test engine with
 * files kept in memory, which counts loads, frees and outstanding buffers, and a table of fake
 * loaders that write what they do to g_events. The fixture creates the cache and publishes it in
 * g_resourceCache, because a scene gives its texture back through that global. One test near the
 * end runs the cache over a real engine with files on disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "services/resources/font.h"
#include "services/resources/resource_cache.h"
#include "services/resources/resource_loaders.h"
#include "services/resources/texture.h"
#include "support/resource_test_engine.h"
#include "support/test_support.h"

namespace {

// Stand-ins for the effects layer's objects: the cache only passes them
// through the loader table.
struct FakeScene {
    // Stored by the load function before it decides on success, so the delete event can name a
    // scene whose load was refused.
    std::string name;
    CTexture* texture = nullptr; // given back with the scene's textures
};
struct FakeDesc {
    std::string name;
};

// What the fake loaders did, in order.
std::vector<std::string> g_events;
// Scene names that load, and their frame counts.
std::vector<std::pair<std::string, int>> g_sceneFiles;
// Names that load as descriptions. The three particle kinds share this list, so one name can load
// as each of them.
std::vector<std::string> g_descFiles;

// The cache's CScene2D pointer really points to a FakeScene. It must be turned back with FromScene
// before use, and nothing may read it as a CScene2D.
CScene2D* AsScene(FakeScene* s) { return reinterpret_cast<CScene2D*>(s); }
FakeScene* FromScene(const CScene2D* s) { return reinterpret_cast<FakeScene*>(const_cast<CScene2D*>(s)); }

int FakeFrameCount(const CScene2D* s)
{
    for (auto& f : g_sceneFiles)
        if (f.first == FromScene(s)->name)
            return f.second;
    // A name that is not listed counts as having no frames, which the cache treats as a failed
    // load.
    return 0;
}

template <class T>
T* NewDesc()
{
    return reinterpret_cast<T*>(new FakeDesc);
}
// One body serves the three description types through the templates. The name is recorded before
// the lookup, so a refused description is still deleted under its name.
template <class T>
bool LoadDesc(T* d, const char* name)
{
    reinterpret_cast<FakeDesc*>(d)->name = name;
    g_events.push_back(std::string("load desc ") + name);
    for (auto& f : g_descFiles)
        if (f == name)
            return true;
    return false;
}
template <class T>
void DeleteDesc(T* d)
{
    g_events.push_back("delete desc " + reinterpret_cast<FakeDesc*>(d)->name);
    delete reinterpret_cast<FakeDesc*>(d);
}

void InstallFakeLoaders()
{
    CResourceLoaders& L = g_resourceLoaders;
    L.newScene = [] { return AsScene(new FakeScene); };
    L.deleteScene = [](CScene2D* s) {
        g_events.push_back("delete scene " + FromScene(s)->name);
        delete FromScene(s);
    };
    // Returns 0 for success and -1 for failure. The event holds name, version and mode, as in
    // "load scene anim\\a.scn 2 0", so tests can check which arguments the cache passed.
    L.loadScene = [](CScene2D* s, const char* name, int version, int mode) {
        FromScene(s)->name = name;
        g_events.push_back("load scene " + std::string(name) + " " + std::to_string(version) + " " +
                           std::to_string(mode));
        for (auto& f : g_sceneFiles)
            if (f.first == name)
                return 0;
        return -1;
    };
    L.sceneFrameCount = FakeFrameCount;
    L.releaseSceneTextures = [](CScene2D* s) {
        g_events.push_back("release textures " + FromScene(s)->name);
        // A scene gives its texture back through the cache, as the real one does.
        if (g_resourceCache)
            g_resourceCache->ReleaseTexture(FromScene(s)->texture);
    };
    L.newParticleDesc = NewDesc<CParticleDesc>;
    L.loadParticleDesc = LoadDesc<CParticleDesc>;
    L.deleteParticleDesc = DeleteDesc<CParticleDesc>;
    L.newCpsParticleDesc = NewDesc<CCpsParticleDesc>;
    L.loadCpsParticleDesc = LoadDesc<CCpsParticleDesc>;
    L.deleteCpsParticleDesc = DeleteDesc<CCpsParticleDesc>;
    L.newBeamParticleDesc = NewDesc<CBeamParticleDesc>;
    L.loadBeamParticleDesc = LoadDesc<CBeamParticleDesc>;
    L.deleteBeamParticleDesc = DeleteDesc<CBeamParticleDesc>;
}

// A glyph table with a 10 by 10 glyph for every code from 33 to 126.
std::vector<uint8_t> SmallTable()
{
    // One record of 8 bytes per glyph, with k as the code minus 33 and 16 glyphs to a row. The
    // last, k = 93, sits in column 13 of row 5, at 130, 50, so a sheet of 160 by 60 holds them
    // all. Positions never exceed 150 and fit in one byte; the odd bytes keep the zero of the
    // fill.
    std::vector<uint8_t> t(CFont::kTableSize, 0);
    for (int k = 0; k < 94; ++k) {
        uint8_t* r = &t[k * 8];
        r[0] = static_cast<uint8_t>((k % 16) * 10);
        r[2] = static_cast<uint8_t>((k / 16) * 10);
        r[4] = 10;
        r[6] = 10;
    }
    return t;
}

// Starts each test with empty event and file lists, fresh fake loaders and a new cache. These are
// globals, so anything left from an earlier test would change the results of the next.
class CacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_events.clear();
        g_sceneFiles.clear();
        g_descFiles.clear();
        InstallFakeLoaders();
        cache = std::make_unique<CResourceCache>();
        g_resourceCache = cache.get();
    }
    void TearDown() override
    {
        // The cache goes first, while the loader table is still filled, because it destroys its
        // scenes and descriptions through that table. The counts below are final only after that.
        // A test may have destroyed the cache already; a second call does nothing.
        DestroyCache();
        g_resourceLoaders = CResourceLoaders();
        EXPECT_EQ(engine.outstandingBuffers, 0) << "file buffers not given back";
        for (auto& f : engine.textureFrees)
            EXPECT_EQ(f.second, 1) << "texture " << f.first << " freed " << f.second << " times";
    }
    void DestroyCache()
    {
        // The global is cleared after the destructor has run. Scenes destroyed in it release their
        // textures through g_resourceCache, and with the global already null that path would be
        // skipped.
        cache.reset();
        g_resourceCache = nullptr;
    }

    // Declared before the cache so that it is destroyed after it: the cache frees textures and
    // buffers through the engine.
    ResourceTestEngine engine;
    std::unique_ptr<CResourceCache> cache;
};

TEST_F(CacheTest, TextureNamesMatchWithoutRegardToCase)
{
    engine.AddFile("graph\\Pic.png", FakeImage(30, 20));
    CTexture* a = cache->GetTexture("graph\\Pic.png", false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache->GetTexture("GRAPH\\pIC.PNG", true), a);
    EXPECT_EQ(cache->GetTexture("graph\\Pic.pn", false), nullptr) << "a prefix is another name";
    EXPECT_EQ(engine.textureLoads["graph\\Pic.png"], 1);
    // The first request's mipmap flag stays.
    EXPECT_FALSE(engine.textures[a->texture].mipmap);
    EXPECT_EQ(a->width, 30.0);
    EXPECT_EQ(a->height, 20.0);
    // A texture that is a whole image has x at -1, where a pack region holds its pixel offset in
    // the atlas.
    EXPECT_EQ(a->x, -1.0);
    EXPECT_FALSE(a->region);
    // The image lies in a texture padded to powers of two, here 32 by 32, so the coordinates end
    // at the image's edge and not at 1.
    EXPECT_FLOAT_EQ(a->tx1, 30.0f / 32.0f);
    EXPECT_FLOAT_EQ(a->ty1, 20.0f / 32.0f);
}

TEST_F(CacheTest, FailedLoadsAreNotCachedAndAreTriedAgain)
{
    EXPECT_EQ(cache->GetTexture("late.png", false), nullptr);
    EXPECT_EQ(cache->GetBytes("late.bin", false), nullptr);
    EXPECT_EQ(cache->GetScene("late.scn"), nullptr);
    EXPECT_EQ(cache->GetParticleDesc("late.psi"), nullptr);
    EXPECT_EQ(g_events.back(), "delete desc late.psi") << "a refused description is destroyed";

    // The same names now exist. The requests below succeed only if the earlier failures left no
    // entry behind.
    engine.AddFile("late.png", FakeImage(4, 4));
    engine.AddFile("late.bin", std::string("abc"));
    g_sceneFiles.push_back({"late.scn", 3});
    g_descFiles.push_back("late.psi");
    EXPECT_NE(cache->GetTexture("late.png", false), nullptr);
    ResourceBytes* bytes = cache->GetBytes("late.bin", false);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes->size, 3u);
    EXPECT_EQ(std::memcmp(bytes->data, "abc", 3), 0);
    EXPECT_NE(cache->GetScene("late.scn"), nullptr);
    EXPECT_NE(cache->GetParticleDesc("late.psi"), nullptr);
    EXPECT_EQ(cache->GetTexture(nullptr, false), nullptr);
}

TEST_F(CacheTest, BytesOnlyCachedGivesWhatWasLoadedBefore)
{
    engine.AddFile("music\\menu.ogg", std::string("OggS"));
    // With the flag set the cache only looks among what it holds, so the file is not read although
    // it exists.
    EXPECT_EQ(cache->GetBytes("music\\menu.ogg", true), nullptr);
    EXPECT_EQ(engine.resourceLoads, 0);
    ResourceBytes* loaded = cache->GetBytes("music\\menu.ogg", false);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(cache->GetBytes("MUSIC\\MENU.OGG", true), loaded);
    EXPECT_EQ(engine.resourceLoads, 1);
}

TEST_F(CacheTest, TextureIsFreedWhenItsLastHolderLetsGo)
{
    engine.AddFile("a.png", FakeImage(8, 8));
    CTexture* first = cache->GetTexture("a.png", false);
    CTexture* second = cache->GetTexture("a.png", false);
    ASSERT_EQ(first, second);
    HTEXTURE handle = first->texture;

    // Two requests made two holders, and this leaves one. The request below makes it two again, so
    // two more releases are needed before the texture is freed.
    cache->ReleaseTexture(first);
    EXPECT_EQ(engine.textureFrees.count(handle), 0u) << "the second holder still draws it";
    EXPECT_EQ(cache->GetTexture("a.png", false), first);
    cache->ReleaseTexture(first);
    cache->ReleaseTexture(first);
    EXPECT_EQ(engine.textureFrees[handle], 1);

    CTexture* again = cache->GetTexture("a.png", false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(engine.textureLoads["a.png"], 2) << "a request after the last release loads anew";

    // Pointers the cache does not hold change nothing.
    CTexture stranger(0);
    // Releases are matched by pointer. Neither this texture nor null is in the cache, so the held
    // one keeps its count.
    cache->ReleaseTexture(&stranger);
    cache->ReleaseTexture(nullptr);
    EXPECT_EQ(cache->GetTexture("a.png", false), again);
}

TEST_F(CacheTest, TexturePackRegionsShareTheAtlasWhichIsFreedOnce)
{
    engine.AddFile("graph\\pack.png", FakeImage(100, 60));
    engine.AddFile("graph\\pack.xml", std::string("<texpack file=\"graph\\pack.png\">"
                                                  "<texture name=\"one\" x=\"10\" y=\"20\" w=\"30\" h=\"40\"/>"
                                                  "<texture name=\"two\" x=\"40\" y=\"0\" w=\"60\" h=\"60\"/>"
                                                  "<other name=\"ignored\"/>"
                                                  "</texpack>"));
    ASSERT_TRUE(cache->LoadTexturePack("graph\\pack.xml"));
    CTexture* one = cache->GetTexture("ONE", false);
    CTexture* two = cache->GetTexture("two", false);
    CTexture* atlas = cache->GetTexture("graph\\pack.png", false);
    ASSERT_TRUE(one && two && atlas);
    EXPECT_EQ(engine.textureLoads["graph\\pack.png"], 1) << "the atlas entry answers for the file";
    EXPECT_EQ(cache->GetTexture("ignored", false), nullptr);
    EXPECT_TRUE(one->region);
    EXPECT_EQ(one->texture, atlas->texture);
    EXPECT_EQ(one->x, 10.0);
    EXPECT_EQ(one->width, 30.0);
    // Coordinates over the padded 128 by 64 atlas.
    EXPECT_FLOAT_EQ(one->tx0, 10.0f / 128.0f);
    EXPECT_FLOAT_EQ(one->ty0, 20.0f / 64.0f);
    // The right edge is x plus width, 10 + 30 = 40, over 128; the bottom edge below is 20 + 40 =
    // 60 over 64.
    EXPECT_FLOAT_EQ(one->tx1, 40.0f / 128.0f);
    EXPECT_FLOAT_EQ(one->ty1, 60.0f / 64.0f);
    EXPECT_FALSE(one->hasHotSpot);

    // Giving back a region or the atlas frees nothing.
    HTEXTURE handle = atlas->texture;
    cache->ReleaseTexture(one);
    // The atlas was requested once and is released twice. Pack entries stay until the cache is
    // destroyed, whatever the number of releases, because other regions draw from the same
    // texture.
    cache->ReleaseTexture(atlas);
    cache->ReleaseTexture(atlas);
    EXPECT_EQ(engine.textureFrees.count(handle), 0u);
    EXPECT_EQ(cache->GetTexture("one", false), one);

    DestroyCache();
    // Three entries share this handle, the atlas and two regions, yet it must be freed just once.
    EXPECT_EQ(engine.textureFrees[handle], 1);
    EXPECT_EQ(engine.LiveTextures(), 0);
}

TEST_F(CacheTest, BadTexturePackChildrenAreSkippedAndReported)
{
    engine.AddFile("p.png", FakeImage(64, 64));
    // The atlas is 64 by 64, so "good" fills it exactly and is allowed, while "outside" ends at
    // 68. For "huge", x plus w is one more than the largest 32-bit int, so a plain int sum would
    // overflow instead of being seen as too wide.
    engine.AddFile("p.xml", std::string("<texpack file=\"p.png\">"
                                        "<texture name=\"good\" x=\"0\" y=\"0\" w=\"64\" h=\"64\"/>"
                                        "<texture name=\"noh\" x=\"0\" y=\"0\" w=\"8\"/>"
                                        "<texture name=\"word\" x=\"zero\" y=\"0\" w=\"8\" h=\"8\"/>"
                                        "<texture x=\"0\" y=\"0\" w=\"8\" h=\"8\"/>"
                                        "<texture name=\"empty\" x=\"0\" y=\"0\" w=\"0\" h=\"8\"/>"
                                        "<texture name=\"negative\" x=\"0\" y=\"0\" w=\"8\" h=\"-8\"/>"
                                        "<texture name=\"outside\" x=\"60\" y=\"0\" w=\"8\" h=\"8\"/>"
                                        "<texture name=\"before\" x=\"-1\" y=\"0\" w=\"8\" h=\"8\"/>"
                                        "<texture name=\"huge\" x=\"1\" y=\"0\" w=\"2147483647\" h=\"8\"/>"
                                        "<texture name=\"last\" x=\"8\" y=\"8\" w=\"8\" h=\"8\"/>"
                                        "</texpack>"));
    size_t logged = engine.log.size();
    // False reports the skipped children; the good ones are kept all the same.
    EXPECT_FALSE(cache->LoadTexturePack("p.xml"));
    EXPECT_NE(cache->GetTexture("good", false), nullptr);
    EXPECT_NE(cache->GetTexture("last", false), nullptr) << "the walk goes on after a bad child";
    for (const char* bad : {"noh", "word", "empty", "negative", "outside", "before", "huge"})
        EXPECT_EQ(cache->GetTexture(bad, false), nullptr) << bad;
    // Seven bad children are named in the loop above. The eighth has no name, so it cannot be
    // requested and shows up only in the log.
    EXPECT_EQ(engine.log.size() - logged, 8u) << "one line per skipped child";
}

TEST_F(CacheTest, TexturePackFailures)
{
    engine.AddFile("atlas.png", FakeImage(16, 16));
    struct Case {
        const char* what;
        const char* text; // null: no file
    } cases[] = {
        {"no file", nullptr},
        {"not XML", "<texpack file=\"atlas.png\">"},
        {"no texpack", "<pack file=\"atlas.png\"/>"},
        {"no file attribute", "<texpack><texture name=\"a\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/></texpack>"},
        {"atlas missing", "<texpack file=\"nothing.png\"/>"},
    };
    for (const Case& c : cases) {
        // Removes the file of the previous case, so that a case without text really finds none.
        engine.files.erase("pack.xml");
        if (c.text)
            engine.AddFile("pack.xml", std::string(c.text));
        EXPECT_FALSE(cache->LoadTexturePack("pack.xml")) << c.what;
    }
    EXPECT_EQ(cache->GetTexture("a", false), nullptr);
    EXPECT_EQ(engine.LiveTextures(), 0);
}

TEST_F(CacheTest, LoadTextFile)
{
    engine.AddFile("empty.xml", std::string());
    // The length is given because the text contains a zero byte: 4 characters, the zero and 4 more
    // make 9. Without it the string would end at the zero.
    engine.AddFile("t.xml", std::string("<a/>\0tail", 9));
    char* empty = CResourceCache::LoadTextFile("empty.xml");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], 0);
    // The caller owns the text and gives it back with free, not delete.
    std::free(empty);
    char* text = CResourceCache::LoadTextFile("t.xml");
    ASSERT_NE(text, nullptr);
    // Ten bytes are compared: the 9 of the file and the zero that the loader adds after them.
    EXPECT_EQ(std::memcmp(text, "<a/>\0tail\0", 10), 0);
    std::free(text);
    EXPECT_EQ(CResourceCache::LoadTextFile("missing.xml"), nullptr);
    EXPECT_EQ(CResourceCache::LoadTextFile(nullptr), nullptr);
    EXPECT_EQ(cache->GetBytes("t.xml", true), nullptr) << "text files are not cached";
}

TEST_F(CacheTest, ScenesLoadWithVersionTwoAndNeedAFrame)
{
    g_sceneFiles = {{"anim\\a.scn", 4}, {"anim\\empty.scn", 0}};
    CScene2D* a = cache->GetScene("anim\\a.scn");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(g_events.front(), "load scene anim\\a.scn 2 0");
    EXPECT_EQ(cache->GetScene("ANIM\\A.SCN"), a);

    g_events.clear();
    EXPECT_EQ(cache->GetScene("anim\\empty.scn"), nullptr);
    // A scene without frames is deleted at once, with no release of its textures in between.
    EXPECT_EQ(g_events, (std::vector<std::string>{"load scene anim\\empty.scn 2 0", "delete scene anim\\empty.scn"}));

    // Two holders: the scene goes only with the second release.
    g_events.clear();
    cache->ReleaseScene(a);
    EXPECT_TRUE(g_events.empty());
    cache->ReleaseScene(a);
    EXPECT_EQ(g_events, (std::vector<std::string>{"release textures anim\\a.scn", "delete scene anim\\a.scn"}));
    // The cache no longer holds this pointer, so the release must add no event and the count stays
    // at 2.
    cache->ReleaseScene(a);
    cache->ReleaseScene(nullptr);
    EXPECT_EQ(g_events.size(), 2u);
}

TEST_F(CacheTest, KindsWithoutALoaderGiveNull)
{
    // The names are listed as loadable, so the nulls below come from the empty loader table and
    // not from missing files.
    g_resourceLoaders = CResourceLoaders();
    g_sceneFiles = {{"a.scn", 1}};
    g_descFiles = {"a.psi"};
    EXPECT_EQ(cache->GetScene("a.scn"), nullptr);
    EXPECT_EQ(cache->GetParticleDesc("a.psi"), nullptr);
    EXPECT_EQ(cache->GetCpsParticleDesc("a.psi"), nullptr);
    EXPECT_EQ(cache->GetBeamParticleDesc("a.psi"), nullptr);
}

TEST_F(CacheTest, DescriptionKindsAreSeparateLists)
{
    g_descFiles = {"particles\\spark.psi"};
    CParticleDesc* ps = cache->GetParticleDesc("particles\\spark.psi");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(cache->GetParticleDesc("PARTICLES\\Spark.psi"), ps);
    CCpsParticleDesc* cps = cache->GetCpsParticleDesc("particles\\spark.psi");
    CBeamParticleDesc* beam = cache->GetBeamParticleDesc("particles\\spark.psi");
    ASSERT_NE(cps, nullptr);
    ASSERT_NE(beam, nullptr);
    // The types are unrelated and cannot be compared directly, so both sides go through void
    // pointers.
    EXPECT_NE(static_cast<void*>(cps), static_cast<void*>(ps));
    EXPECT_NE(static_cast<void*>(beam), static_cast<void*>(ps));
    size_t loads = 0;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Four requests give three loads, because the second one differed from the first in case
    // alone.
    for (auto& e : g_events)
        loads += e.rfind("load desc", 0) == 0;
    EXPECT_EQ(loads, 3u);
}

TEST_F(CacheTest, DestructionOrder)
{
    engine.AddFile("bytes.bin", std::string("x"));
    engine.AddFile("tex.png", FakeImage(2, 2));
    engine.AddFile("fonts\\f.png", FakeImage(160, 60));
    engine.AddFile("fonts\\f.fnt", SmallTable());
    g_descFiles = {"d.psi"};
    g_sceneFiles = {{"s.scn", 1}};
    CScene2D* scene = cache->GetScene("s.scn");
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(cache->GetBeamParticleDesc("d.psi"), nullptr);
    ASSERT_NE(cache->GetParticleDesc("d.psi"), nullptr);
    // The scene becomes the holder of this texture, so its destruction asks the cache to release a
    // texture that the cache has already freed.
    FromScene(scene)->texture = cache->GetTexture("tex.png", false);
    ASSERT_NE(FromScene(scene)->texture, nullptr);
    ASSERT_NE(cache->CreateFont("F", "f.png", "f.fnt", 1.0, 1.0), nullptr);
    ASSERT_NE(cache->GetBytes("bytes.bin", false), nullptr);
    // Clears the loading events, so both lists hold only what the destruction does.
    engine.events.clear();
    g_events.clear();

    // The scene gives its texture back last, when the texture list is empty.
    DestroyCache();
    // Bytes go first, then textures, the font's image among them. A second "texture tex.png" would
    // mean that the scene's late release freed it again.
    EXPECT_EQ(engine.events, (std::vector<std::string>{"buffer", "texture tex.png", "texture fonts\\f.png"}));
    EXPECT_EQ(g_events, (std::vector<std::string>{"delete desc d.psi", "delete desc d.psi",
                                                  "release textures s.scn", "delete scene s.scn"}));
}

// Adds a glyph image and a table that the font lists can refer to. The lists name them without the
// folder, as the cache looks for them under fonts. The base SetUp must run too, since it creates
// the cache.
class FontListTest : public CacheTest {
protected:
    void SetUp() override
    {
        CacheTest::SetUp();
        engine.AddFile("fonts\\a.png", FakeImage(160, 60));
        engine.AddFile("fonts\\a.fnt", SmallTable());
    }
};

TEST_F(FontListTest, FontNamesMatchExactly)
{
    engine.AddFile("fonts\\fonts.xml", std::string("<font name=\"Main\" tex=\"a.png\" fnt=\"a.fnt\"/>\n"
                                                   "<font name=\"main\" tex=\"a.png\" fnt=\"a.fnt\" marginw=\"2\"/>"));
    ASSERT_TRUE(cache->LoadFonts());
    CFont* upper = cache->GetFont("Main");
    CFont* lower = cache->GetFont("main");
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(cache->GetFont("MAIN"), nullptr);
    EXPECT_EQ(cache->GetFont("Mai"), nullptr);
    // The first font gives no marginw and gets the default of -1.
    EXPECT_EQ(upper->marginW, -1);
    EXPECT_EQ(lower->marginW, 2);
}

TEST_F(FontListTest, OptionalAttributesAndDefaults)
{
    engine.AddFile("fonts\\fonts.xml",
                   std::string("<other/><font name=\"plain\" tex=\"a.png\" fnt=\"a.fnt\"/>"
                               "<font name=\"set\" tex=\"a.png\" fnt=\"a.fnt\" marginw=\"3\" marginh=\"-2\" "
                               "spacew=\"7\" scalew=\"0.5\"/>"));
    ASSERT_TRUE(cache->LoadFonts());
    CFont* plain = cache->GetFont("plain");
    CFont* set = cache->GetFont("set");
    ASSERT_TRUE(plain && set);
    EXPECT_EQ(plain->marginW, -1);
    EXPECT_EQ(plain->marginH, 0);
    EXPECT_EQ(plain->spaceWidth, 12);
    EXPECT_EQ(plain->scaleX, 1.0);
    EXPECT_EQ(set->marginW, 3);
    EXPECT_EQ(set->marginH, -2);
    EXPECT_EQ(set->spaceWidth, 7);
    EXPECT_EQ(set->scaleX, 0.5);
    // The scalew attribute changes the horizontal factor alone; the vertical one keeps its
    // default.
    EXPECT_EQ(set->scaleY, 1.0);
    // A change of video mode resets both factors to the screen scale.
    EXPECT_TRUE(cache->RescaleFonts());
    // The 0.5 from the list is lost here, as the screen scale is 1.
    EXPECT_EQ(set->scaleX, 1.0);
    EXPECT_EQ(cache->GetFont(nullptr), nullptr);
}

// A name given again keeps its first font and makes no second one; the
// list makes at most 64 fonts.
TEST_F(FontListTest, ARepeatedNameAndALongListAreBounded)
{
    std::string list = "<font name=\"Main\" tex=\"a.png\" fnt=\"a.fnt\" marginw=\"3\"/>";
    // The repeats carry another margin, so the check for 3 shows that the first definition won.
    // They take up none of the 64 places either, or F62 would be missing.
    for (int i = 0; i < 500; ++i)
        list += "<font name=\"Main\" tex=\"a.png\" fnt=\"a.fnt\" marginw=\"9\"/>";
    for (int i = 0; i < 500; ++i)
        list += "<font name=\"F" + std::to_string(i) + "\" tex=\"a.png\" fnt=\"a.fnt\"/>";
    engine.AddFile("fonts\\fonts.xml", list);
    engine.log.clear();
    ASSERT_TRUE(cache->LoadFonts());
    ASSERT_NE(cache->GetFont("Main"), nullptr);
    EXPECT_EQ(cache->GetFont("Main")->marginW, 3);
    EXPECT_NE(cache->GetFont("F62"), nullptr);
    EXPECT_EQ(cache->GetFont("F63"), nullptr) << "Main and F0..F62 are the 64";
    // 437 fonts, F63 to F499, are left out, but a single log line must cover them all.
    EXPECT_EQ(std::count_if(engine.log.begin(), engine.log.end(),
                            [](const std::string& l) { return l.find("fonts after the 64th") != std::string::npos; }),
              1);
}

TEST_F(FontListTest, ReadingStopsAtTheFirstBadFont)
{
    // One byte short of a full table, the smallest shortage that has to be refused.
    std::vector<uint8_t> shortTable(CFont::kTableSize - 1, 0);
    engine.AddFile("fonts\\short.fnt", shortTable);
    struct Case {
        const char* what;
        const char* bad;
    } cases[] = {
        {"no name", "<font tex=\"a.png\" fnt=\"a.fnt\"/>"},
        {"no tex", "<font name=\"bad\" fnt=\"a.fnt\"/>"},
        {"no fnt", "<font name=\"bad\" tex=\"a.png\"/>"},
        {"missing image", "<font name=\"bad\" tex=\"none.png\" fnt=\"a.fnt\"/>"},
        {"missing table", "<font name=\"bad\" tex=\"a.png\" fnt=\"none.fnt\"/>"},
        {"short table", "<font name=\"bad\" tex=\"a.png\" fnt=\"short.fnt\"/>"},
    };
    for (const Case& c : cases) {
        // A new cache for each case, so that "before" cannot be answered from an earlier round and
        // "after" is absent only because reading stopped.
        CResourceCache local;
        engine.AddFile("fonts\\fonts.xml", std::string("<font name=\"before\" tex=\"a.png\" fnt=\"a.fnt\"/>") + c.bad +
                                               "<font name=\"after\" tex=\"a.png\" fnt=\"a.fnt\"/>");
        EXPECT_FALSE(local.LoadFonts()) << c.what;
        EXPECT_NE(local.GetFont("before"), nullptr) << c.what;
        EXPECT_EQ(local.GetFont("bad"), nullptr) << c.what;
        EXPECT_EQ(local.GetFont("after"), nullptr) << c.what;
    }
    engine.files.erase("fonts\\fonts.xml");
    EXPECT_FALSE(cache->LoadFonts());
    // The list now exists but its tag is cut off, so this fails in parsing and not in finding the
    // file.
    engine.AddFile("fonts\\fonts.xml", std::string("<font name=\"x\""));
    EXPECT_FALSE(cache->LoadFonts());
}

} // namespace

// The cache over the real engine: files come from the program folder on disk.
TEST(CacheOnDisk, FilesComeThroughTheEngineLoader)
{
    HeadlessEnv env;
    // Written with a forward slash and requested below with a backslash, so the engine's loader
    // has to translate the separator.
    env.programDir.Write("level/notes.txt", std::string("line one\nline two"));
    ASSERT_NE(env.CreateEngine(), nullptr);
    char* text = CResourceCache::LoadTextFile("level\\notes.txt");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "line one\nline two");
    std::free(text);
    // Declared after env, so it is destroyed first, while the engine is still there to take its
    // buffers back.
    CResourceCache cache;
    ResourceBytes* bytes = cache.GetBytes("level\\notes.txt", false);
    ASSERT_NE(bytes, nullptr);
    // Two lines of 8 characters and the newline make 17; no terminating zero is counted.
    EXPECT_EQ(bytes->size, 17u);
    EXPECT_EQ(cache.GetBytes("LEVEL\\NOTES.TXT", true), bytes);
    EXPECT_EQ(CResourceCache::LoadTextFile("level\\missing.txt"), nullptr);
}

namespace {

// A copy of a region holds the region's pixels only, in a texture of its
// own that the cache frees on the release; the atlas is not touched.
TEST_F(CacheTest, CopyOfARegionHoldsItsPixelsAlone)
{
    engine.AddFile("graph\\pack.png", FakeImage(100, 60));
    engine.AddFile("graph\\pack.xml", std::string("<texpack file=\"graph\\pack.png\">"
                                                  "<texture name=\"one\" x=\"10\" y=\"20\" w=\"30\" h=\"40\"/>"
                                                  "</texpack>"));
    ASSERT_TRUE(cache->LoadTexturePack("graph\\pack.xml"));
    CTexture* one = cache->GetTexture("one", false);
    ASSERT_NE(one, nullptr);
    auto& atlas = engine.textures.at(one->texture).pixels;
    for (size_t i = 0; i < atlas.size(); ++i)
        atlas[i] = uint32_t(i); // pixel (x, y) of the 128-wide atlas holds y * 128 + x
    CTexture* copy = cache->CopyTexture(one);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->region);
    EXPECT_NE(copy->texture, one->texture);
    EXPECT_EQ(copy->width, 30.0);
    EXPECT_EQ(copy->height, 40.0);
    // The copy's texture is exactly 30 by 40, with no padding, so its coordinates run from 0 to 1.
    EXPECT_FLOAT_EQ(copy->tx0, 0.0f);
    EXPECT_FLOAT_EQ(copy->tx1, 1.0f);
    const auto& pixels = engine.textures.at(copy->texture).pixels;
    ASSERT_EQ(pixels.size(), 30u * 40u);
    // The copy's first pixel is the region's corner (10, 20) in the atlas, 20 * 128 + 10 = 2570.
    // Its last, (29, 39), comes from (39, 59) and holds 7591. A copy that used the wrong row width
    // would fail at the last pixel.
    EXPECT_EQ(pixels[0], 20u * 128u + 10u);
    EXPECT_EQ(pixels[39 * 30 + 29], 59u * 128u + 39u);
    EXPECT_EQ(cache->GetTexture("one", false), one) << "the name still gives the region";
    HTEXTURE handle = copy->texture;
    cache->ReleaseTexture(copy);
    // The copy has a single holder, its maker, so one release frees it.
    EXPECT_EQ(engine.textureFrees[handle], 1);
    EXPECT_EQ(cache->CopyTexture(nullptr), nullptr);
}

} // namespace
