/*
 * Checks the binary scene format from both ends: the bake tool's writer builds the bytes and the
 * game's CScene::Parse reads them back. Minimal() and Sprites() supply small valid scenes, and
 * most tests change one thing in a copy, encode it and look at the parse result, 0 for success or
 * -1 for failure. ScnEncode also writes scenes that break the rules, so bad input reaches the
 * parser; ScnValidate is the separate check that refuses them on the writing side. Other tests
 * patch count fields in the encoded bytes at fixed offsets, which hold only for the exact layout
 * of Minimal().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "effects/scene.h"
#include "tools/bake/scene/scene_writer.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test is nested because a compiler without __has_feature could not parse it in the
// same condition as the defined() check.
#define SCENE_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// Some compilers announce the sanitizer with this macro instead. Should both branches apply,
// repeating an identical definition is legal.
#define SCENE_TEST_ASAN 1
#endif
#ifdef SCENE_TEST_ASAN
// The sanitizer runtime's allocation hooks (not every compiler ships the header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace {

// The smallest scene: one material with one value and an empty name, one
// mesh of one vertex and one index, one node with one matrix.
bake::ScnScene Minimal()
{
    // The vertex fields all differ and are exact in binary, so a swapped or shifted field shows up
    // and the tests can compare with plain equality.
    bake::ScnScene s;
    s.frameCount = 1;
    s.materials.push_back({ { 0.5 }, "" });
    bake::ScnMesh mesh;
    mesh.vertices.push_back({ 1.5f, -2.0f, 3.25f, 0x80FF0000u, 0.25f, 0.75f });
    mesh.indices.push_back(0);
    s.meshes.push_back(mesh);
    s.nodes.push_back({ { bake::ScnPlacement(10, 20, 0, 1) }, 0 });
    return s;
}

// A scene of two sprites in two materials over three frames.
bake::ScnScene Sprites()
{
    bake::ScnScene s;
    s.frameCount = 3;
    s.mode = SCENE_MODE_ALL;
    uint32_t a = bake::ScnAddMaterial(s, "glow.png", bake::ScnRamp(0.0, 1.0, 3));
    uint32_t b = bake::ScnAddMaterial(s, "flare\\ring.png", { 1.0 });
    uint32_t ma = bake::ScnAddMesh(s, bake::ScnSprite(64, 32, a));
    uint32_t mb = bake::ScnAddMesh(s, bake::ScnSprite(16, 16, b, 0xFF00FF00u));
    // The first node has two matrices and the second has one, both fewer than the three frames, so
    // the node records differ in length and the reader has to follow each count.
    bake::ScnAddNode(s, ma, { bake::ScnPlacement(0, 0, 0, 1), bake::ScnPlacement(5, 0, 0, 1) });
    bake::ScnAddNode(s, mb, { bake::ScnPlacement(-20, 10, 0.5f, 2) });
    return s;
}

// Parses from the start of the bytes and hands back the parser's result. The check on cursor and
// count also runs after a failed parse, so Parse must keep the two in step on its error paths too.
// Pass left to learn how many bytes were not consumed.
int ParseBytes(CScene& scene, const std::vector<uint8_t>& bytes, int version, size_t* left = nullptr)
{
    const uint8_t* cursor = bytes.data();
    size_t remaining = bytes.size();
    int r = scene.Parse(&cursor, &remaining, version);
    if (left)
        *left = remaining;
    EXPECT_EQ(cursor, bytes.data() + (bytes.size() - remaining)) << "the cursor and the count move together";
    return r;
}

// Encodes and parses with the same version, so the mode field is written exactly when the parser
// expects it. The scene is dropped on return; tests that look at the contents use ParseBytes with
// their own CScene.
int Parse(const bake::ScnScene& s, int version = 2)
{
    CScene scene;
    return ParseBytes(scene, bake::ScnEncode(s, version >= 2), version);
}

// Overwrites four bytes in place, lowest byte first: 24000 is 0x5DC0 and becomes C0 5D 00 00. The
// vector must already reach at + 4, as nothing is inserted or grown.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Where the count fields of the minimal file (version 2) lie.
struct Field {
    const char* name;
    size_t offset;
};
// The offsets add up from the record sizes. Frame count and mode take 8 bytes and two 64-byte
// header matrices 128, so the material count is at 136. One 8-byte value follows the value count
// at 140, giving 152 for the name length, and one 24-byte vertex follows the vertex count at 160,
// giving 188 for the index count. Any change to Minimal() or the format that moves a field must be
// repeated here.
const Field kMinimalFields[] = {
    { "materialCount", 136 }, { "valueCount", 140 }, { "nameLength", 152 }, { "meshCount", 156 },
    { "vertexCount", 160 },   { "indexCount", 188 }, { "nodeCount", 198 },  { "matrixCount", 202 },
};
// The last count is at 202, followed by one 64-byte matrix and the node's 4-byte mesh number: 202
// + 4 + 64 + 4 = 274.
const size_t kMinimalSize = 274;

TEST(SceneFile, MinimalFileReadsAsStored)
{
    std::vector<uint8_t> bytes = bake::ScnEncode(Minimal());
    ASSERT_EQ(bytes.size(), kMinimalSize);
    // Looks at the lowest byte of each count, which is 1 throughout except for the empty name's
    // length. If an offset drifted, the tests that patch these fields would hit other data and
    // could pass for the wrong reason.
    for (const Field& f : kMinimalFields)
        ASSERT_EQ(bytes[f.offset], f.offset == 152 ? 0 : 1) << f.name << " is where the test expects it";

    CScene scene;
    ASSERT_EQ(ParseBytes(scene, bytes, 2), 0);
    EXPECT_EQ(scene.frameCount, 1u);
    EXPECT_EQ(scene.mode, 0u);
    ASSERT_EQ(scene.materials.size(), 1u);
    EXPECT_EQ(scene.materials[0]->values, std::vector<double>({ 0.5 }));
    EXPECT_EQ(scene.materials[0]->textureName, "");
    EXPECT_EQ(scene.materials[0]->scene, &scene);
    ASSERT_EQ(scene.meshes.size(), 1u);
    const SceneVertex& v = scene.meshes[0]->vertices.at(0);
    EXPECT_EQ(v.x, 1.5f);
    EXPECT_EQ(v.y, -2.0f);
    EXPECT_EQ(v.z, 3.25f);
    EXPECT_EQ(v.col, 0x80FF0000u);
    EXPECT_EQ(v.u, 0.25f);
    EXPECT_EQ(v.v, 0.75f);
    EXPECT_EQ(scene.meshes[0]->indices, std::vector<uint16_t>({ 0 }));
    // The file stores numbers for materials and meshes; after parsing they have become pointers to
    // the objects the scene holds.
    EXPECT_EQ(scene.meshes[0]->material, scene.materials[0].get());
    ASSERT_EQ(scene.nodes.size(), 1u);
    EXPECT_EQ(scene.nodes[0]->mesh, scene.meshes[0].get());
    EXPECT_EQ(scene.nodes[0]->matrices.at(0).m[3][0], 10.0f);
    // The placement was made with y = 20. Screen y grows downwards while scene Z grows upwards, so
    // it is stored negated.
    EXPECT_EQ(scene.nodes[0]->matrices.at(0).m[3][2], -20.0f);
    EXPECT_EQ(scene.header[1].m[2][2], 1.0f);
}

TEST(SceneFile, ATwoSpriteSceneKeepsItsRecordsInOrder)
{
    CScene scene;
    ASSERT_EQ(ParseBytes(scene, bake::ScnEncode(Sprites()), 2), 0);
    EXPECT_EQ(scene.frameCount, 3u);
    ASSERT_EQ(scene.materials.size(), 2u);
    EXPECT_EQ(scene.materials[1]->textureName, "flare\\ring.png");
    // A ramp of three steps includes both ends, hence 0, 0.5 and 1.
    EXPECT_EQ(scene.materials[0]->values, std::vector<double>({ 0.0, 0.5, 1.0 }));
    ASSERT_EQ(scene.meshes.size(), 2u);
    EXPECT_EQ(scene.meshes[1]->material, scene.materials[1].get());
    EXPECT_EQ(scene.meshes[1]->indices.size(), 6u);
    EXPECT_EQ(scene.meshes[1]->vertices[2].col, 0xFF00FF00u);
    ASSERT_EQ(scene.nodes.size(), 2u);
    EXPECT_EQ(scene.nodes[0]->matrices.size(), 2u);
    EXPECT_EQ(scene.nodes[1]->mesh, scene.meshes[1].get());
}

// Cuts the file at each possible length, including 0, where the parser gets no bytes at all and
// the cursor may be null. A cut in the middle of a field and a cut between two records must both
// fail.
TEST(SceneFile, EveryTruncatedPrefixFailsAndTrailingBytesAreLeft)
{
    for (const bake::ScnScene& s : { Minimal(), Sprites() }) {
        std::vector<uint8_t> bytes = bake::ScnEncode(s);
        for (size_t n = 0; n < bytes.size(); ++n) {
            // A copy of exactly n bytes, so the sanitizer sees any read past it.
            std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
            CScene scene;
            EXPECT_EQ(ParseBytes(scene, prefix, 2), -1) << n << " of " << bytes.size() << " bytes";
        }
        std::vector<uint8_t> longer = bytes;
        // Extra bytes are no error: Parse stops after the last node and leaves the count at 5, so
        // a caller can read on from there.
        longer.insert(longer.end(), { 1, 2, 3, 4, 5 });
        CScene scene;
        size_t left = 0;
        EXPECT_EQ(ParseBytes(scene, longer, 2, &left), 0);
        EXPECT_EQ(left, 5u);
    }
}

// Each case pushes one count just outside the limits and leaves the others at 1. The oversized
// scenes really contain 24001 records, so they fail on the limit and not because the data runs
// out.
TEST(SceneFile, CountsOutsideOneTo24000Fail)
{
    using Change = std::function<void(bake::ScnScene&)>;
    struct Case {
        const char* what;
        Change zero;    // makes the count 0
        Change over;    // makes it 24001
    } cases[] = {
        { "materials", [](auto& s) { s.materials.clear(); },
          [](auto& s) { s.materials.resize(24001, s.materials[0]); } },
        { "values", [](auto& s) { s.materials[0].opacity.clear(); },
          [](auto& s) { s.materials[0].opacity.assign(24001, 1.0); } },
        { "meshes", [](auto& s) { s.meshes.clear(); }, [](auto& s) { s.meshes.resize(24001, s.meshes[0]); } },
        { "vertices", [](auto& s) { s.meshes[0].vertices.clear(); },
          [](auto& s) { s.meshes[0].vertices.resize(24001, s.meshes[0].vertices[0]); } },
        { "indices", [](auto& s) { s.meshes[0].indices.clear(); },
          [](auto& s) { s.meshes[0].indices.assign(24001, 0); } },
        { "nodes", [](auto& s) { s.nodes.clear(); }, [](auto& s) { s.nodes.resize(24001, s.nodes[0]); } },
        { "matrices", [](auto& s) { s.nodes[0].matrices.clear(); },
          [](auto& s) { s.nodes[0].matrices.resize(24001, s.nodes[0].matrices[0]); } },
    };
    // Some zero cases break a second rule as well: without materials, the mesh's material number 0
    // points at nothing. The 24001 cases have no such second cause.
    for (const Case& c : cases) {
        bake::ScnScene zero = Minimal(), over = Minimal();
        c.zero(zero);
        c.over(over);
        EXPECT_EQ(Parse(zero), -1) << "0 " << c.what;
        EXPECT_EQ(Parse(over), -1) << "24001 " << c.what;
    }
    // 24000 is still fine.
    bake::ScnScene most = Minimal();
    // Two counts sit exactly on the upper limit, which catches a comparison that is off by one.
    // The indices are 0, so they stay valid with a single vertex.
    most.nodes[0].matrices.resize(24000, most.nodes[0].matrices[0]);
    most.meshes[0].indices.assign(24000, 0);
    EXPECT_EQ(Parse(most), 0);
}

// Covers rules that go beyond the counts: references must be below the count they index, a name
// has at most 512 bytes, and its path must stay inside the folder. Two dots are refused only as a
// whole path component, so "glow..png" passes while "fx\.." fails, with either kind of slash as
// separator.
TEST(SceneFile, IndicesNamesAndModes)
{
    using Change = std::function<void(bake::ScnScene&)>;
    struct Case {
        const char* what;
        Change change;
        // Expected return value of Parse: 0 when the scene is accepted, -1 when it is refused.
        int result;
    } cases[] = {
        { "name of 512 bytes", [](auto& s) { s.materials[0].texture.assign(512, 'a'); }, 0 },
        { "name of 513 bytes", [](auto& s) { s.materials[0].texture.assign(513, 'a'); }, -1 },
        { "index below the vertex count", [](auto& s) {
              s.meshes[0].vertices.resize(3, s.meshes[0].vertices[0]);
              s.meshes[0].indices = { 0, 1, 2 };
          }, 0 },
        { "index equal to the vertex count", [](auto& s) {
              s.meshes[0].vertices.resize(3, s.meshes[0].vertices[0]);
              s.meshes[0].indices = { 0, 1, 3 };
          }, -1 },
        { "index far past the vertices", [](auto& s) { s.meshes[0].indices = { 65535 }; }, -1 },
        { "material index equal to the count", [](auto& s) { s.meshes[0].material = 1; }, -1 },
        { "material index huge", [](auto& s) { s.meshes[0].material = 0xFFFFFFFFu; }, -1 },
        { "mesh index equal to the count", [](auto& s) { s.nodes[0].mesh = 1; }, -1 },
        { "mode 1", [](auto& s) { s.mode = 1; }, 0 },
        { "mode 2", [](auto& s) { s.mode = 2; }, 0 },
        { "mode 3", [](auto& s) { s.mode = 3; }, -1 },
        { "frame count 0 (the cache refuses it later)", [](auto& s) { s.frameCount = 0; }, 0 },
        { "name in a folder", [](auto& s) { s.materials[0].texture = "fx\\glow.png"; }, 0 },
        { "dots inside a name", [](auto& s) { s.materials[0].texture = "glow..png"; }, 0 },
        { "name with a NUL byte", [](auto& s) { s.materials[0].texture = std::string("a\0b.png", 7); }, -1 },
        { "name of ..", [](auto& s) { s.materials[0].texture = ".."; }, -1 },
        { "name climbing out", [](auto& s) { s.materials[0].texture = "..\\..\\settings.dat"; }, -1 },
        { "name climbing out midway", [](auto& s) { s.materials[0].texture = "fx/../../x.png"; }, -1 },
        { "name ending in ..", [](auto& s) { s.materials[0].texture = "fx\\.."; }, -1 },
        { "name with a leading backslash", [](auto& s) { s.materials[0].texture = "\\x.png"; }, -1 },
        { "name with a leading slash", [](auto& s) { s.materials[0].texture = "/etc/x.png"; }, -1 },
    };
    for (const Case& c : cases) {
        bake::ScnScene s = Minimal();
        c.change(s);
        EXPECT_EQ(Parse(s), c.result) << c.what;
    }
}

TEST(SceneFile, VersionOneHasNoModeAndCountsFramesFromTheNodes)
{
    bake::ScnScene s = Sprites();
    s.frameCount = 77; // ignored below version 2
    // The nodes now have 2 and 5 matrices. The frame count must come out as 5, neither the stored
    // 77 nor the 2 of the first node.
    s.nodes[1].matrices.resize(5, s.nodes[1].matrices[0]);
    CScene scene;
    std::vector<uint8_t> bytes = bake::ScnEncode(s, false);
    // The missing mode field accounts for the 4 bytes. The frame count is still written, though
    // its value has no effect in version 1.
    EXPECT_EQ(bytes.size(), bake::ScnEncode(s).size() - 4);
    ASSERT_EQ(ParseBytes(scene, bytes, 1), 0);
    EXPECT_EQ(scene.frameCount, 5u) << "the largest matrix count";
    EXPECT_EQ(scene.mode, uint32_t(SCENE_MODE_UNSET));

    // Read as version 2, the same bytes put the header one field off.
    CScene wrong;
    EXPECT_EQ(ParseBytes(wrong, bytes, 2), -1);
}

// Puts a large number in one count at a time. 24000 and 23999 are within the limit for records, so
// only a comparison with the bytes that remain can reject them; the two larger values exceed the
// limit itself.
TEST(SceneFile, HugeCountsInAShortFileFailBeforeAllocating)
{
    std::vector<uint8_t> base = bake::ScnEncode(Minimal());
    base.resize(300, 0); // trailing bytes: the file is 300 bytes long
    for (const Field& f : kMinimalFields)
        for (uint32_t v : { 24000u, 23999u, 0x7FFFFFFFu, 0xFFFFFFFFu }) {
            std::vector<uint8_t> bytes = base;
            // A name of 24000 bytes would already fail the 512 limit, so the largest permitted
            // length is used instead. Only 144 bytes follow the field in the 300-byte file, so it
            // still cannot fit.
            PutU32(bytes, f.offset, f.offset == 152 && v == 24000u ? 512u : v);
            CScene scene;
            EXPECT_EQ(ParseBytes(scene, bytes, 2), -1) << f.name << " = " << v;
        }
}

#ifdef SCENE_TEST_ASAN
// Limits the measurement to the Parse call. The hook sees allocations of the whole process, and
// those of the test framework would otherwise count as well.
std::atomic<bool> g_watchAllocations { false };
std::atomic<size_t> g_largestAllocation { 0 };

// Runs inside the allocator for each allocation, so it touches nothing but atomics; an allocation
// here would call the hook again.
void OnMalloc(const volatile void*, size_t size)
{
    if (!g_watchAllocations.load(std::memory_order_relaxed))
        return;
    size_t seen = g_largestAllocation.load(std::memory_order_relaxed);
    // Raises the stored maximum without a lock. A failed exchange reloads seen, so the loop ends
    // once this size is stored or another thread has stored one at least as large.
    while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
    }
}
void OnFree(const volatile void*) {}
#endif

// A failing result alone does not show that the parser checked before reserving memory. This test
// measures it: a vertex count of 24000 reserved up front would ask for 576000 bytes, while the
// file has 300.
TEST(SceneFile, NoAllocationIsLargerThanTheFile)
{
#ifndef SCENE_TEST_ASAN
    GTEST_SKIP() << "allocation hooks need AddressSanitizer";
#else
    // Static, so the hooks are installed once per process even when the test is repeated. The
    // installer returns 0 when it could not add them.
    static bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    ASSERT_TRUE(installed);
    std::vector<uint8_t> base = bake::ScnEncode(Minimal());
    base.resize(300, 0);
    for (const Field& f : kMinimalFields) {
        std::vector<uint8_t> bytes = base;
        PutU32(bytes, f.offset, f.offset == 152 ? 512u : 24000u);
        CScene scene;
        const uint8_t* cursor = bytes.data();
        size_t remaining = bytes.size();
        // The maximum is reset before watching begins, so each field is judged alone, and the
        // result is checked only after watching has ended.
        g_largestAllocation = 0;
        g_watchAllocations = true;
        int r = scene.Parse(&cursor, &remaining, 2);
        g_watchAllocations = false;
        EXPECT_EQ(r, -1) << f.name;
        EXPECT_LE(g_largestAllocation.load(), bytes.size()) << f.name << " = 24000 in a 300-byte file";
    }
#endif
}

// Frames outside the list take the nearest end: with three values, frame 3 gives the last one and
// frame -4 the first. The material finds the current frame through its scene pointer and need not
// be in the scene's own list.
TEST(SceneFile, FrameValuesHoldTheirEnds)
{
    CScene scene;
    CSceneMaterial m(&scene);
    m.values = { 0.25, 0.5, 0.75 };
    struct Case {
        int frame;
        double value;
    } cases[] = { { 0, 0.25 }, { 2, 0.75 }, { 3, 0.75 }, { 1000000, 0.75 }, { -4, 0.25 } };
    for (const Case& c : cases) {
        scene.currentFrame = c.frame;
        EXPECT_EQ(m.GetFrameValue(), c.value) << "frame " << c.frame;
    }
}

// The writer is stricter than the parser in places: Minimal(), with an empty texture name and a
// single index, parses, but either of these is refused here. Each case breaks one rule in a copy
// of a scene known to be valid. The mode cases work because Sprites() has two nodes for three
// frames, which is both too few and not a multiple.
TEST(SceneWriter, RefusesWhatTheGameWouldRefuse)
{
    using Change = std::function<void(bake::ScnScene&)>;
    struct Case {
        const char* what;
        Change change;
    } cases[] = {
        { "empty texture name", [](auto& s) { s.materials[0].texture = ""; } },
        { "unsafe texture name", [](auto& s) { s.materials[0].texture = "..\\x.png"; } },
        { "partial triangle", [](auto& s) { s.meshes[0].indices.push_back(0); } },
        { "index past the vertices", [](auto& s) { s.meshes[0].indices[2] = 4; } },
        { "no nodes", [](auto& s) { s.nodes.clear(); } },
        { "mode 3", [](auto& s) { s.mode = 3; } },
        { "no frames", [](auto& s) { s.frameCount = 0; } },
        { "mode 1 with fewer nodes than frames", [](auto& s) { s.mode = 1; } },
        { "mode 2 with nodes not a multiple of the frames", [](auto& s) { s.mode = 2; } },
    };
    std::string why;
    bake::ScnScene good = Sprites();
    good.materials[0].texture = "glow.png";
    EXPECT_TRUE(bake::ScnValidate(good, &why)) << why;
    EXPECT_EQ(Parse(good), 0);
    for (const Case& c : cases) {
        bake::ScnScene s = good;
        c.change(s);
        // Cleared before each case, so that a reason left by the previous one cannot satisfy the
        // check below.
        why.clear();
        EXPECT_FALSE(bake::ScnValidate(s, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST(SceneWriter, PlacementTurnsClockwiseOnScreen)
{
    // A scene point (X, Y, Z) shows at (X, -Z) from the placement point.
    auto screen = [](const SceneMatrix& m, float x, float z, float out[2]) {
        // Multiplies the point as a row vector: row 0 scaled by x, row 2 by z, plus the
        // translation in row 3. Y is left out, as it does not show on screen.
        out[0] = x * m.m[0][0] + z * m.m[2][0] + m.m[3][0];
        out[1] = -(x * m.m[0][2] + z * m.m[2][2] + m.m[3][2]);
    };
    float p[2];
    screen(bake::ScnPlacement(30, 40, 0, 1), 0, 0, p);
    EXPECT_FLOAT_EQ(p[0], 30);
    EXPECT_FLOAT_EQ(p[1], 40);
    // A quarter turn takes a point right of the origin to below it.
    screen(bake::ScnPlacement(0, 0, 1.5707964f, 2), 10, 0, p);
    EXPECT_NEAR(p[0], 0, 1e-4);
    EXPECT_NEAR(p[1], 20, 1e-4);
    // The sprite's top edge is its larger Z, with v = 0 there.
    bake::ScnMesh sprite = bake::ScnSprite(40, 20, 0);
    // The sprite is centred on its origin, so a height of 20 puts the top at Z = 10 and a width of
    // 40 puts the right edge at x = 20.
    EXPECT_EQ(sprite.vertices[0].z, 10.0f);
    EXPECT_EQ(sprite.vertices[0].v, 0.0f);
    EXPECT_EQ(sprite.vertices[2].x, 20.0f);
    EXPECT_EQ(sprite.vertices[2].v, 1.0f);
}

} // namespace
