/*
 * Compares the baked pack with the tree it was made from and reads its strings, campaign, fonts,
 * pictures and sounds with the game's own classes. The fixture opens the pack for each test, and
 * the tests take entries from it by name or walk them all. Some feed the bytes straight to a
 * reader or a test engine; the last one opens data.bin a second time as the game's resource pack
 * and lets the engine's loading find it through a global hook.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <vorbis/vorbisfile.h>

#include "content/content_baked.h"
#include "engine/engine_hooks.h"
#include "platform/headless/memory_sound.h"
#include "services/media/sound_manager.h"
#include "services/persistence/settings.h"
#include "services/resources/resource_pack.h"
#include "services/persistence/stage_list.h"
#include "services/resources/font.h"
#include "services/resources/resource_cache.h"
#include "services/resources/string_table.h"
#include "services/resources/texture.h"
#include "services/resources/xml_helper.h"
#include "support/resource_test_engine.h"
#include "support/test_support.h"
#include "tools/bake/draw/image.h"
#include "tools/bake/draw/text.h"
#include "tools/bake/tree/content_tree.h"

namespace {

namespace fs = std::filesystem;

// A failed assertion or a skip in SetUp keeps the test body from running, so the tests can rely on
// an open pack.
class ContentTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!BakedContent::Baked())
            GTEST_SKIP() << "the build baked no content (Q6_CONTENT=OFF)";
        std::string why;
        ASSERT_TRUE(content.Open(&why)) << why;
    }

    std::string Text(const std::string& name) const
    {
        const std::vector<uint8_t>* b = content.Packed(name);
        return b ? std::string(b->begin(), b->end()) : std::string();
    }

    HeadlessEnv env;
    BakedContent content;
};

struct OggInfo {
    int channels = 0;
    long rate = 0;
    double seconds = 0;
};

// A read position in bytes owned by the caller; pos never passes the end, so the subtraction in
// ReadFn cannot wrap.
struct Reader {
    const std::vector<uint8_t>* bytes;
    size_t pos = 0;
};

// Follows fread: it copies what is left when less than asked remains, and at the end returns 0,
// which vorbisfile takes as the end of the stream.
size_t ReadFn(void* dst, size_t size, size_t count, void* src)
{
    Reader* r = static_cast<Reader*>(src);
    size_t n = std::min(size * count, r->bytes->size() - r->pos);
    std::memcpy(dst, r->bytes->data() + r->pos, n);
    r->pos += n;
    return size ? n / size : 0;
}

// Decodes the whole stream from memory with read calls only, as the sound
// manager does.
bool DecodeOgg(const std::vector<uint8_t>& bytes, OggInfo* out)
{
    Reader r{&bytes};
    OggVorbis_File vf;
    // Without a seek callback vorbisfile treats the stream as not seekable, and without a close
    // callback it leaves the bytes to their owner.
    if (ov_open_callbacks(&r, &vf, nullptr, 0, ov_callbacks{ReadFn, nullptr, nullptr, nullptr}) != 0)
        return false;
    vorbis_info* vi = ov_info(&vf, -1);
    out->channels = vi->channels;
    out->rate = vi->rate;
    char buf[32768];
    int section;
    long total = 0, n;
    // Asks for little-endian signed 16-bit samples. The count is in bytes, 0 at the end and
    // negative on an error, which ends the loop and makes the function return false.
    while ((n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0)
        total += n;
    ov_clear(&vf);
    // Two bytes a sample: 176,400 bytes of stereo at 44,100 Hz are 176,400 / (2 * 2 * 44,100) = 1
    // second.
    out->seconds = double(total) / (2.0 * out->channels * out->rate);
    return n == 0 && total > 0;
}

} // namespace

TEST_F(ContentTree, PackHoldsTheTreeAndTheLooseFilesLieBesideIt)
{
    std::error_code ec;
    // With an error code file_size does not throw but returns the largest value, so a missing file
    // breaks the limit too.
    EXPECT_LT(fs::file_size(content.gameDir + "/data.bin", ec), 40u * 1000 * 1000);
    size_t files = 0;
    for (const std::string& rel : bake::ListFiles(content.treeDir)) {
        ++files;
        std::string name = bake::GameName(rel);
        const std::vector<uint8_t>* packed = content.Packed(name);
        ASSERT_NE(packed, nullptr) << name;
        std::ifstream in(content.treeDir + "/" + rel, std::ios::binary);
        std::vector<uint8_t> disk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(disk == *packed) << name;
    }
    // Each file of the tree was found above, so equal counts also rule out entries that have no
    // file, provided no two files share a game name.
    EXPECT_EQ(files, content.entries.size());
    for (const auto& [name, bytes] : content.entries)
        EXPECT_FALSE(bake::IsLooseOnly(name)) << name;
    for (const char* loose : {"logo/01_moor.png", "video/demo.avi", "fonts/LICENSE-DejaVu.txt"})
        EXPECT_TRUE(fs::exists(content.gameDir + "/" + loose)) << loose;
}

TEST_F(ContentTree, StringsAndTheCampaignReadAsTheGameReadsThem)
{
    std::string strings = Text("strings.xml");
    CStringTable table;
    ASSERT_TRUE(table.LoadFromMemory(strings.data(), strings.size()));
    const char* text = "Click to continue";
    double scale = 0;
    int lineSpace = 0;
    EXPECT_TRUE(table.Translate(&text, &scale, &lineSpace));
    EXPECT_STREQ(table.GetText("Player"), "Player");

    std::string levels = Text("level\\levels.xml");
    TiXmlDocument doc;
    ASSERT_TRUE(XmlParse(doc, levels.data(), levels.size()));
    CStageEntry stages[kMaxStages];
    int n = StageList_Read(doc, stages, kMaxStages);
    int m3 = 0;
    std::set<int> kinds, files;
    for (int i = 0; i < n; ++i) {
        kinds.insert(stages[i].kind);
        if (stages[i].kind == STAGE_LEVEL) {
            ++m3;
            // Ordinals run from 1 in campaign order and other kinds do not advance them: a level,
            // another kind and a level give 1 and 2.
            EXPECT_EQ(stages[i].m3Ordinal, m3);
            EXPECT_TRUE(files.insert(stages[i].levelFile).second) << "level file " << stages[i].levelFile << " twice";
        }
    }
    EXPECT_GE(m3, 6);
    EXPECT_EQ(kinds.size(), 5u) << "every kind of stage in the demo campaign";
}

TEST_F(ContentTree, FontsAndPicturesLoadThroughTheCache)
{
    ResourceTestEngine engine;
    for (const auto& [name, bytes] : content.entries)
        engine.AddFile(name, bytes);
    CResourceCache cache;
    ASSERT_TRUE(cache.LoadFonts());
    bake::FontLibrary baked(content.treeDir);
    for (const char* name : {"FONT_text", "FONT_text_italic", "FONT_match3", "username", "FONT_title"}) {
        CFont* font = cache.GetFont(name);
        ASSERT_NE(font, nullptr) << name;
        // The game lays a line out as the baker did when it drew text into pictures.
        const bake::PictureFont* picture = baked.Get(name);
        ASSERT_NE(picture, nullptr) << name;
        const char* line = "Quillmoor 6: gems, games & a town!";
        EXPECT_NEAR(font->GetTextWidth(line, 1.0), picture->TextWidth(line, 1.0f), 1e-6) << name;
        EXPECT_NEAR(font->GetLineHeight(1.0), picture->LineHeight(1.0f), 1e-6) << name;
        EXPECT_GT(font->GetLineHeight(1.0), 10.0) << name;
    }
    struct Picture {
        const char* name;
        double w, h;
    };
    for (const Picture& p : {Picture{"graph\\cursor.png", 42, 55}, Picture{"graph\\iface\\IFACE_side_pattern_01.png", 48, 768},
             Picture{"graph\\iface\\IFACE_side_pattern_02.png", 128, 768}, Picture{"graph\\loading\\bar_fill.png", 600, 24}}) {
        CTexture* t = cache.GetTexture(p.name, false);
        ASSERT_NE(t, nullptr) << p.name;
        double w = 0, h = 0;
        t->GetSize(&w, &h);
        EXPECT_EQ(w, p.w) << p.name;
        EXPECT_EQ(h, p.h) << p.name;
    }
    // The full-screen pictures are JPEGs of the virtual screen's size.
    for (const char* jpeg : {"graph\\logo\\KVT_Logo.jpg", "graph\\loading\\loading_back.jpg"}) {
        // Read from the tree on disk with the baker's decoder; the pack test compares each tree
        // file with its packed bytes, so the sizes hold for the pack as well.
        bake::Image img;
        ASSERT_TRUE(bake::ReadJpeg(content.treeDir + "/" + bake::DiskPath("", jpeg), &img)) << jpeg;
        EXPECT_EQ(img.Width(), 1366) << jpeg;
        EXPECT_EQ(img.Height(), 768) << jpeg;
    }
}

TEST_F(ContentTree, SoundsAndMusicDecodeFromMemory)
{
    int sounds = 0, tracks = 0;
    for (const auto& [name, bytes] : content.entries) {
        std::string lower = bake::Lower(name);
        // Without the length check a name under four characters would wrap the subtraction and
        // make substr throw.
        if (lower.size() < 4 || lower.substr(lower.size() - 4) != ".ogg")
            continue;
        OggInfo info;
        ASSERT_TRUE(DecodeOgg(bytes, &info)) << name;
        EXPECT_TRUE(info.channels == 1 || info.channels == 2) << name;
        // rfind from position 0 can match only at the start, so this tests for a prefix.
        if (lower.rfind("music\\", 0) == 0) {
            ++tracks;
            // The music stream plays 44,100 Hz stereo only.
            EXPECT_EQ(info.rate, 44100) << name;
            EXPECT_EQ(info.channels, 2) << name;
        } else {
            ++sounds;
            EXPECT_LT(info.seconds, 10.0) << name;
        }
    }
    // With the seven names looked up below, an exact count leaves no room for a further track.
    EXPECT_EQ(tracks, 7);
    EXPECT_GE(sounds, 7);
    for (const char* track : {"music\\menu.ogg", "music\\mustrack1.ogg", "music\\mustrack2.ogg", "music\\mustrack3.ogg",
             "music\\mustrack4.ogg", "music\\silence.ogg", "music\\outro.ogg"})
        EXPECT_NE(content.Packed(track), nullptr) << track;
}

TEST_F(ContentTree, EffectsAndMusicLoadThroughTheSoundManagerFromThePack)
{
    // The game's own road: the engine's loader asks the pack first.
    ASSERT_NE(env.CreateEngine(), nullptr);
    CResourcePack pack;
    ASSERT_TRUE(pack.OpenFile(content.gameDir + "/data.bin"));
    // The globals point at locals of this test, so they are set before the sound manager starts
    // and nulled before the locals go.
    g_resourcePack = &pack;
    g_engineHooks.packGetFile = ResourcePack_GetFile;
    CSettings settings;
    g_settings = &settings;
    CResourceCache cache;
    g_resourceCache = &cache;
    MemorySoundSystem* device = Headless_MemorySound(env.platform.get());
    ASSERT_NE(device, nullptr);
    {
        // The inner block ends the manager's life while the cache, settings and pack are still
        // installed.
        CSoundManager sound;
        ASSERT_TRUE(sound.Init());
        // Every effect of the preload list, with its factor from sound\volumes.xml.
        std::string volumes = Text("sound\\volumes.xml");
        TiXmlDocument vdoc;
        ASSERT_TRUE(XmlParse(vdoc, volumes.data(), volumes.size()));
        std::string list = Text("reslist.xml");
        TiXmlDocument ldoc;
        ASSERT_TRUE(XmlParse(ldoc, list.data(), list.size()));
        int effects = 0;
        for (const TiXmlElement* e = ldoc.FirstChildElement("sound"); e; e = e->NextSiblingElement("sound")) {
            const char* name = e->Attribute("file");
            ASSERT_NE(name, nullptr);
            CSoundSample* sample = sound.GetSample(name);
            ASSERT_NE(sample, nullptr) << name;
            float factor = 1.0f;
            // The first entry with the sample's name wins, and a sample without one is expected to
            // play at factor 1.
            for (const TiXmlElement* v = vdoc.FirstChildElement("Sample"); v; v = v->NextSiblingElement("Sample"))
                if (std::string(XmlAttrText(v, "file", "")) == name) {
                    factor = XmlAttrFloat(v, "volume", 1.0f);
                    break;
                }
            EXPECT_FLOAT_EQ(sample->Volume(), factor) << name;
            EXPECT_GT(sample->BytesPerSecond(), 0u) << name;
            ++effects;
        }
        // Keeps an empty list, for which the loop checks nothing, from passing.
        EXPECT_GE(effects, 7);
        // The music files of every group come from the pack as bytes.
        for (const char* track : {"music\\menu.ogg", "music\\mustrack1.ogg", "music\\silence.ogg", "music\\outro.ogg"})
            EXPECT_NE(cache.GetBytes(track, false), nullptr) << track;
        sound.Shutdown();
    }
    g_resourceCache = nullptr;
    g_settings = nullptr;
    g_engineHooks.packGetFile = nullptr;
    g_resourcePack = nullptr;
}
