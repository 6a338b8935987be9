// The ".scn" writer (see scene_writer.h).
#include "tools/bake/scene/scene_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace bake {

namespace {

// Appends numbers to the caller's vector, which must outlive the writer. Bytes are cut out by
// shifting, so the result is little-endian whatever the host's byte order.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>* out) : m_out(out) {}

    // Lowest byte first: 0x01020304 becomes 04 03 02 01.
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_out->push_back(uint8_t(v >> (8 * i)));
    }
    void U16(uint16_t v)
    {
        m_out->push_back(uint8_t(v));
        m_out->push_back(uint8_t(v >> 8));
    }
    // Copies the bit pattern with memcpy, as reading a float through an integer pointer is
    // undefined in C++. 1.0f is 0x3F800000 and is written as 00 00 80 3F.
    void F32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void F64(double d)
    {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        // The low half goes first, so the two 32-bit writes together form one little-endian 64-bit
        // value.
        U32(uint32_t(v));
        U32(uint32_t(v >> 32));
    }
    void Matrix(const SceneMatrix& m)
    {
        for (const auto& row : m.m)
            for (float f : row)
                F32(f);
    }
    // Writes neither a length nor a closing zero; the caller puts the length in front.
    void Bytes(const std::string& s) { m_out->insert(m_out->end(), s.begin(), s.end()); }

private:
    std::vector<uint8_t>* m_out;
};

// Gives false at all times, so a check can set its reason and leave in a single return statement.
bool Fail(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
    return false;
}

// Zero is refused as well as too many, so an empty list does not pass.
bool CountOk(size_t n) { return n >= 1 && n <= SCENE_MAX_COUNT; }

// Matrix product for row vectors: a point goes through a first, then b. The result must start at
// zero because the terms are added onto it.
SceneMatrix Product(const SceneMatrix& a, const SceneMatrix& b)
{
    SceneMatrix r {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

} // namespace

ScnScene::ScnScene() : header { ScnIdentity(), ScnIdentity() } {}

// Each list is written as its 32-bit count followed by its records, and fields follow one another
// without padding. A sprite mesh from ScnSprite takes 120 bytes: 4 for the vertex count, 4
// vertices of 24, 4 for the index count, 6 indices of 2, and 4 for the material number.
std::vector<uint8_t> ScnEncode(const ScnScene& scene, bool withMode)
{
    std::vector<uint8_t> out;
    ByteWriter w(&out);
    w.U32(scene.frameCount);
    if (withMode)
        w.U32(scene.mode);
    w.Matrix(scene.header[0]);
    w.Matrix(scene.header[1]);

    w.U32(uint32_t(scene.materials.size()));
    for (const ScnMaterial& m : scene.materials) {
        w.U32(uint32_t(m.opacity.size()));
        for (double v : m.opacity)
            w.F64(v);
        w.U32(uint32_t(m.texture.size()));
        w.Bytes(m.texture);
    }

    w.U32(uint32_t(scene.meshes.size()));
    for (const ScnMesh& mesh : scene.meshes) {
        w.U32(uint32_t(mesh.vertices.size()));
        for (const SceneVertex& v : mesh.vertices) {
            w.F32(v.x);
            w.F32(v.y);
            w.F32(v.z);
            w.U32(v.col);
            w.F32(v.u);
            w.F32(v.v);
        }
        w.U32(uint32_t(mesh.indices.size()));
        for (uint16_t i : mesh.indices)
            w.U16(i);
        w.U32(mesh.material);
    }

    w.U32(uint32_t(scene.nodes.size()));
    for (const ScnNode& node : scene.nodes) {
        w.U32(uint32_t(node.matrices.size()));
        for (const SceneMatrix& m : node.matrices)
            w.Matrix(m);
        w.U32(node.mesh);
    }
    return out;
}

// Stops at the first problem. The order matters: the list counts are checked before the records
// that refer to them, and the frame count before the division by it at the end.
bool ScnValidate(const ScnScene& s, std::string* why)
{
    if (s.mode > SCENE_MAX_MODE)
        return Fail(why, "mode " + std::to_string(s.mode) + " is not 0, 1 or 2");
    if (s.frameCount < 1)
        return Fail(why, "a scene needs at least one frame");
    if (!CountOk(s.materials.size()) || !CountOk(s.meshes.size()) || !CountOk(s.nodes.size()))
        return Fail(why, "materials, meshes and nodes each need 1 .. 24000 records");

    for (size_t i = 0; i < s.materials.size(); ++i) {
        const ScnMaterial& m = s.materials[i];
        std::string at = "material " + std::to_string(i) + ": ";
        if (!CountOk(m.opacity.size()))
            return Fail(why, at + "needs 1 .. 24000 opacity values");
        if (m.texture.empty() || m.texture.size() > SCENE_MAX_NAME)
            return Fail(why, at + "a texture name needs 1 .. 512 bytes");
        if (!Scene_IsSafeTextureName(m.texture))
            return Fail(why, at + "texture name \"" + m.texture + "\" leaves the texture folder");
    }
    for (size_t i = 0; i < s.meshes.size(); ++i) {
        const ScnMesh& mesh = s.meshes[i];
        std::string at = "mesh " + std::to_string(i) + ": ";
        if (!CountOk(mesh.vertices.size()) || !CountOk(mesh.indices.size()))
            return Fail(why, at + "needs 1 .. 24000 vertices and indices");
        // The sprite's 6 indices make two triangles; 7 would leave one index over and are refused.
        if (mesh.indices.size() % 3 != 0)
            return Fail(why, at + "indices do not make whole triangles");
        for (uint16_t index : mesh.indices)
            if (index >= mesh.vertices.size())
                return Fail(why, at + "index " + std::to_string(index) + " is past its vertices");
        if (mesh.material >= s.materials.size())
            return Fail(why, at + "material " + std::to_string(mesh.material) + " does not exist");
    }
    for (size_t i = 0; i < s.nodes.size(); ++i) {
        const ScnNode& node = s.nodes[i];
        std::string at = "node " + std::to_string(i) + ": ";
        if (!CountOk(node.matrices.size()))
            return Fail(why, at + "needs 1 .. 24000 matrices");
        if (node.mesh >= s.meshes.size())
            return Fail(why, at + "mesh " + std::to_string(node.mesh) + " does not exist");
    }
    // Extra nodes are accepted here: with 10 frames, 12 nodes pass and 9 do not.
    if (s.mode == SCENE_MODE_ONE_PER_FRAME && s.nodes.size() < s.frameCount)
        return Fail(why, "mode 1 needs a node for every frame");
    // With 4 frames, 12 nodes give three per frame; 10 nodes leave a remainder of 2 and are
    // refused.
    if (s.mode == SCENE_MODE_GROUPS && s.nodes.size() % s.frameCount != 0)
        return Fail(why, "mode 2 needs a node count that is a multiple of the frame count");
    return true;
}

bool ScnWriteFile(const std::string& path, const ScnScene& scene, std::string* why)
{
    std::string reason;
    // Validated before the file is opened, because opening it for writing would already empty an
    // existing one.
    if (!ScnValidate(scene, &reason))
        return Fail(why, path + ": " + reason);
    std::vector<uint8_t> bytes = ScnEncode(scene);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return Fail(why, path + ": cannot be written");
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts,
    // since buffered bytes may reach the disk only then.
    ok = std::fclose(f) == 0 && ok;
    return ok || Fail(why, path + ": cannot be written");
}

SceneMatrix ScnIdentity()
{
    SceneMatrix m {};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

// Offsets sit in the last row, as the points are row vectors. With x 10, y 20, angle 0 and scale
// 2, the point (5, 0, 0) is doubled to (10, 0, 0) and then moved to (20, 0, -20).
SceneMatrix ScnPlacement(float x, float y, float angle, float scale)
{
    SceneMatrix s {};
    s.m[0][0] = s.m[1][1] = s.m[2][2] = scale;
    s.m[3][3] = 1.0f;
    // A turn about the scene's Y axis: X towards -Z, which is clockwise on
    // the screen since Z points up.
    SceneMatrix r = ScnIdentity();
    float c = std::cos(angle), sn = std::sin(angle);
    r.m[0][0] = c;
    r.m[0][2] = -sn;
    r.m[2][0] = sn;
    r.m[2][2] = c;
    SceneMatrix t = ScnIdentity();
    t.m[3][0] = x;
    // Negated because y counts down the screen while Z counts up.
    t.m[3][2] = -y;
    // The move comes last, so x and y are neither scaled nor turned.
    return Product(Product(s, r), t);
}

ScnMesh ScnSprite(float w, float h, uint32_t material, uint32_t colour)
{
    ScnMesh mesh;
    // Half sizes put the centre at the origin, so a turn by ScnPlacement spins the sprite about
    // its middle. A 64 by 32 sprite spans X from -32 to 32 and Z from -16 to 16.
    float hw = w * 0.5f, hh = h * 0.5f;
    // Top left, top right, bottom right, bottom left as seen on screen.
    mesh.vertices = {
        { -hw, 0.0f, hh, colour, 0.0f, 0.0f },
        { hw, 0.0f, hh, colour, 1.0f, 0.0f },
        { hw, 0.0f, -hh, colour, 1.0f, 1.0f },
        { -hw, 0.0f, -hh, colour, 0.0f, 1.0f },
    };
    // The triangles share the diagonal from top left to bottom right, and both run clockwise as
    // seen on screen.
    mesh.indices = { 0, 1, 2, 2, 3, 0 };
    mesh.material = material;
    return mesh;
}

// A count below 1 gives an empty list, which ScnValidate refuses in a material.
std::vector<double> ScnRamp(double from, double to, int count)
{
    std::vector<double> v;
    if (count < 1)
        return v;
    v.reserve(size_t(count));
    // Dividing by count - 1 makes the last value land on the end: 0 to 1 in 5 values gives 0,
    // 0.25, 0.5, 0.75, 1. A count of 1 is handled apart, as it would divide by zero.
    for (int i = 0; i < count; ++i)
        v.push_back(count == 1 ? from : from + (to - from) * i / (count - 1));
    return v;
}

// The number is the record's index from 0, to be passed on to ScnSprite. It stays right as long as
// records are only appended. Nothing is checked here; ScnValidate finds bad values later.
uint32_t ScnAddMaterial(ScnScene& scene, const std::string& texture, std::vector<double> opacity)
{
    scene.materials.push_back({ std::move(opacity), texture });
    return uint32_t(scene.materials.size() - 1);
}

uint32_t ScnAddMesh(ScnScene& scene, ScnMesh mesh)
{
    scene.meshes.push_back(std::move(mesh));
    return uint32_t(scene.meshes.size() - 1);
}

// The mesh number is stored as given and may even name a mesh that is added later; ScnValidate
// checks it once the scene is complete.
uint32_t ScnAddNode(ScnScene& scene, uint32_t mesh, std::vector<SceneMatrix> matrices)
{
    scene.nodes.push_back({ std::move(matrices), mesh });
    return uint32_t(scene.nodes.size() - 1);
}

} // namespace bake
