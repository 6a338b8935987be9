// The seeds of the fuzz pass: valid files of every reader.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/content_baked.h"
#include "fuzz/loader_fuzz.h"
#include "support/test_support.h"
#include "tools/bake/scene/scene_writer.h"
#include "tools/pack/pack_writer.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Every file below folder, named as the game asks for it (backslashes)
// under prefix.
void AddFolder(const fs::path& folder, const std::string& prefix, std::vector<FuzzSeed>& out)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it) {
        if (!it->is_regular_file())
            continue;
        std::string name = prefix + fs::relative(it->path(), folder).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        out.push_back({ name, ReadAll(it->path()) });
    }
}

// A scene of two sprites: two materials (one fading over four frames), two
// meshes, three nodes.
std::vector<uint8_t> MakeScene()
{
    bake::ScnScene s;
    s.frameCount = 4;
    uint32_t a = bake::ScnAddMaterial(s, "spark.png", bake::ScnRamp(0.0, 1.0, 4));
    uint32_t b = bake::ScnAddMaterial(s, "ring.png", { 1.0 });
    uint32_t m0 = bake::ScnAddMesh(s, bake::ScnSprite(64, 64, a));
    uint32_t m1 = bake::ScnAddMesh(s, bake::ScnSprite(32, 16, b, 0x80FFFFFF));
    bake::ScnAddNode(s, m0, { bake::ScnPlacement(0, 0, 0, 1), bake::ScnPlacement(10, 5, 0.5f, 1.5f) });
    bake::ScnAddNode(s, m1, { bake::ScnPlacement(-20, 8, 0, 1) });
    bake::ScnAddNode(s, m0, { bake::ScnPlacement(4, 4, 1, 0.5f) });
    return bake::ScnEncode(s);
}

// A small pack of a few content files: the directory is what the pack
// reader reads; the entries only need to lie inside the file.
std::vector<uint8_t> MakePack(const std::vector<FuzzSeed>& files)
{
    std::vector<PackSource> sources;
    for (const FuzzSeed& f : files)
        if (!f.bytes.empty() && f.bytes.size() < 4096 && sources.size() < 12)
            sources.push_back({ f.name, f.bytes });
    std::vector<uint8_t> out;
    std::string error;
    std::vector<std::string> warnings;
    if (sources.empty() || !PackBuild(sources, out, error, warnings))
        return {};
    return out;
}

} // namespace

std::vector<FuzzSeed> FuzzSeeds(const FuzzWorld&)
{
    std::vector<FuzzSeed> all;
    // The baked demo content, as the pack holds it.
    BakedContent content;
    std::string why;
    if (content.Open(&why))
        for (const auto& [name, bytes] : content.entries)
            all.push_back({ name, bytes });
    const size_t baked = all.size();
    // The loose file beside the pack that a reader takes.
    if (fs::exists(fs::path(content.gameDir) / "links.txt"))
        all.push_back({ "links.txt", ReadAll(fs::path(content.gameDir) / "links.txt") });
    // The hand-written seeds and the fixtures of the tests.
    const fs::path source = SourceDir();
    AddFolder(source / "tests/fuzz/corpus", "", all);
    AddFolder(source / "tests/fixtures/effects", "particles\\", all);
    AddFolder(source / "tests/fixtures/profiles", "", all);
    // Made here.
    all.push_back({ "graph\\fuzz.scn", MakeScene() });
    std::vector<FuzzSeed> small(all.begin(), all.begin() + std::ptrdiff_t(baked));
    std::vector<uint8_t> pack = MakePack(small);
    if (!pack.empty())
        all.push_back({ "data.bin", pack });

    // Only what a reader takes; a name given twice keeps its first bytes.
    std::vector<FuzzSeed> seeds;
    for (FuzzSeed& s : all) {
        bool taken = false;
        for (const FuzzKind& k : FuzzKinds())
            taken = taken || k.accepts(s.name, s.bytes);
        bool twice = std::any_of(seeds.begin(), seeds.end(), [&](const FuzzSeed& o) { return o.name == s.name; });
        if (taken && !twice)
            seeds.push_back(std::move(s));
    }
    std::sort(seeds.begin(), seeds.end(), [](const FuzzSeed& a, const FuzzSeed& b) { return a.name < b.name; });
    return seeds;
}
