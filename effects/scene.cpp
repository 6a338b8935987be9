/*
 * Scene records and the ".scn" reader.
 *
 * The reader walks the file once, front to back. Before a list is reserved
 * its count is checked against its limit and against the bytes left: each
 * record needs at least its count fields and one entry of each of its
 * arrays, so a count that cannot fit in what remains is refused before
 * anything is allocated, whatever the count fields claim. Arrays inside a
 * record are checked the same way against their exact size. Nothing here
 * touches the engine, so the reader builds alone (the fuzz target links
 * only this file).
 *
 * Device objects: textures come from the scene's texture manager, vertex
 * and index buffers are made once in the managed pool and survive a reset.
 */
#include "effects/scene.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "platform/gfx_device.h"
#include "services/resources/texture.h"

namespace {

// The smallest record of each list: its count fields plus one entry of
// each array it holds.
constexpr size_t kMinMaterialBytes = 4 + 8 + 4;           // one value, empty name
constexpr size_t kMinMeshBytes = 4 + 24 + 4 + 2 + 4;      // one vertex, one index
constexpr size_t kMinNodeBytes = 4 + 64 + 4;              // one matrix

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_left(size) {}

    size_t Left() const { return m_left; }
    const uint8_t* Cursor() const { return m_data; }

    bool U32(uint32_t* out)
    {
        if (m_left < 4)
            return false;
        *out = uint32_t(m_data[0]) | uint32_t(m_data[1]) << 8 | uint32_t(m_data[2]) << 16 |
               uint32_t(m_data[3]) << 24;
        Skip(4);
        return true;
    }

    // Copies bytes that the caller has checked to fit in Left().
    void Copy(void* out, size_t bytes)
    {
        std::memcpy(out, m_data, bytes);
        Skip(bytes);
    }

    void Skip(size_t n)
    {
        m_data += n;
        m_left -= n;
    }

    // A count in 1 .. SCENE_MAX_COUNT whose records of at least minBytes
    // each fit in what is left.
    bool Count(uint32_t* out, size_t minBytes)
    {
        return U32(out) && *out >= 1 && *out <= SCENE_MAX_COUNT && *out <= m_left / minBytes;
    }

    // count elements of type T, read as stored (little-endian host).
    template <class T>
    bool Array(std::vector<T>* out, uint32_t count)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if (count > m_left / sizeof(T))
            return false;
        out->resize(count);
        Copy(out->data(), size_t(count) * sizeof(T));
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_left;
};

static_assert(sizeof(SceneVertex) == 24, "a scene vertex is 24 bytes");
static_assert(sizeof(SceneMatrix) == 64, "a scene matrix is 64 bytes");

} // namespace

bool Scene_IsSafeTextureName(const std::string& name)
{
    if (name.find('\0') != std::string::npos)
        return false;
    if (!name.empty() && (name[0] == '\\' || name[0] == '/'))
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

namespace {

bool ReadMaterial(Reader& in, CSceneMaterial* m)
{
    uint32_t valueCount = 0, nameLength = 0;
    if (!in.Count(&valueCount, 8) || !in.Array(&m->values, valueCount))
        return false;
    if (!in.U32(&nameLength) || nameLength > SCENE_MAX_NAME || nameLength > in.Left())
        return false;
    m->textureName.assign(reinterpret_cast<const char*>(in.Cursor()), nameLength);
    in.Skip(nameLength);
    return Scene_IsSafeTextureName(m->textureName);
}

bool ReadMesh(Reader& in, CSceneMesh* mesh, const CScene& scene)
{
    uint32_t vertexCount = 0, indexCount = 0, materialIndex = 0;
    if (!in.Count(&vertexCount, sizeof(SceneVertex)) || !in.Array(&mesh->vertices, vertexCount))
        return false;
    if (!in.Count(&indexCount, sizeof(uint16_t)) || !in.Array(&mesh->indices, indexCount))
        return false;
    // An index at or past the vertex count would read outside the buffer.
    for (uint16_t i : mesh->indices)
        if (i >= vertexCount)
            return false;
    if (!in.U32(&materialIndex) || materialIndex >= scene.materials.size())
        return false;
    mesh->material = scene.materials[materialIndex].get();
    return true;
}

bool ReadNode(Reader& in, CSceneNode* node, const CScene& scene)
{
    uint32_t matrixCount = 0, meshIndex = 0;
    if (!in.Count(&matrixCount, sizeof(SceneMatrix)) || !in.Array(&node->matrices, matrixCount))
        return false;
    if (!in.U32(&meshIndex) || meshIndex >= scene.meshes.size())
        return false;
    node->mesh = scene.meshes[meshIndex].get();
    return true;
}

} // namespace

double CSceneMaterial::GetFrameValue() const
{
    if (values.empty())
        return 1.0;
    int frame = scene ? scene->currentFrame : 0;
    size_t i = frame < 0 ? 0 : std::min(size_t(frame), values.size() - 1);
    return values[i];
}

CSceneMesh::CSceneMesh(CScene* owner) : scene(owner) {}

CSceneMesh::~CSceneMesh() = default;

CScene::CScene() = default;

CScene::~CScene()
{
    ReleaseDeviceObjects();
    textureManager.reset();
    nodes.clear();
    meshes.clear();
    materials.clear();
}

int CScene::Parse(const uint8_t** cursor, size_t* remaining, int version)
{
    if (!cursor || !*cursor || !remaining)
        return -1;
    Reader in(*cursor, *remaining);
    int result = -1;
    uint32_t count = 0;

    [&] {
        uint32_t frames = 0;
        if (!in.U32(&frames))
            return;
        if (version >= 2) {
            frameCount = frames;
            uint32_t m = 0;
            if (!in.U32(&m) || m > SCENE_MAX_MODE)
                return;
            mode = m;
        }
        if (in.Left() < sizeof(header))
            return;
        in.Copy(header, sizeof(header));

        if (!in.Count(&count, kMinMaterialBytes))
            return;
        materials.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            auto m = std::make_unique<CSceneMaterial>(this);
            if (!ReadMaterial(in, m.get()))
                return;
            materials.push_back(std::move(m));
        }

        if (!in.Count(&count, kMinMeshBytes))
            return;
        meshes.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            auto mesh = std::make_unique<CSceneMesh>(this);
            if (!ReadMesh(in, mesh.get(), *this))
                return;
            meshes.push_back(std::move(mesh));
        }

        if (!in.Count(&count, kMinNodeBytes))
            return;
        nodes.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            auto node = std::make_unique<CSceneNode>(this);
            if (!ReadNode(in, node.get(), *this))
                return;
            nodes.push_back(std::move(node));
        }
        result = 0;
    }();

    if (result == 0 && version < 2) {
        uint32_t most = 0;
        for (const auto& node : nodes)
            most = std::max(most, uint32_t(node->matrices.size()));
        frameCount = most;
    }
    *cursor = in.Cursor();
    *remaining = in.Left();
    return result;
}

int CScene::CreateDeviceObjects(GfxDevice* dev)
{
    if (!dev)
        return -1;
    // Buffers of an earlier call go first; textures stay taken.
    for (auto& mesh : meshes) {
        mesh->vertexBuffer.reset();
        mesh->indexBuffer.reset();
    }
    device = dev;
    int result = 0;

    for (auto& m : materials) {
        if (!m->texture && textureManager)
            m->texture = textureManager->GetTexture(m->textureName.c_str(), 0);
        if (!m->texture)
            result = -1;
    }

    for (auto& mesh : meshes) {
        uint32_t vbBytes = uint32_t(mesh->vertices.size() * sizeof(SceneVertex));
        uint32_t ibBytes = uint32_t(mesh->indices.size() * sizeof(uint16_t));
        auto vb = dev->CreateVertexBuffer(vbBytes, GFXUSAGE_WRITEONLY, GFXFVF_ENGINE, GFXPOOL_MANAGED);
        auto ib = vb ? dev->CreateIndexBuffer(ibBytes, GFXUSAGE_WRITEONLY, GFXFMT_INDEX16, GFXPOOL_MANAGED) : nullptr;
        if (!vb || !ib) {
            result = -1;
            continue;
        }

        void* data = nullptr;
        if (GfxFailed(vb->Lock(0, 0, &data, GFXLOCK_NOSYSLOCK)) || !data) {
            result = -1;
            continue;
        }
        SceneVertex* out = static_cast<SceneVertex*>(data);
        const CTexture* tex = mesh->material ? mesh->material->texture : nullptr;
        for (size_t i = 0; i < mesh->vertices.size(); ++i) {
            SceneVertex v = mesh->vertices[i];
            // 0..1 covers the texture's region of an atlas.
            if (tex) {
                v.u = tex->tx0 + (tex->tx1 - tex->tx0) * v.u;
                v.v = tex->ty0 + (tex->ty1 - tex->ty0) * v.v;
            }
            std::memcpy(out + i, &v, sizeof(v));
        }
        vb->Unlock();

        data = nullptr;
        if (GfxFailed(ib->Lock(0, 0, &data, GFXLOCK_NOSYSLOCK)) || !data) {
            result = -1;
            continue;
        }
        std::memcpy(data, mesh->indices.data(), ibBytes);
        ib->Unlock();

        mesh->vertexBuffer = std::move(vb);
        mesh->indexBuffer = std::move(ib);
    }
    return result;
}

void CScene::ReleaseDeviceObjects()
{
    for (auto& mesh : meshes) {
        mesh->vertexBuffer.reset();
        mesh->indexBuffer.reset();
    }
    for (auto& m : materials) {
        if (m->texture && textureManager)
            textureManager->ReleaseTexture(m->texture);
        m->texture = nullptr;
    }
    device = nullptr;
}

void CSceneMesh::Draw(GfxDevice* dev) const
{
    if (!dev)
        return;
    if (material && material->texture)
        dev->SetTexture(0, dev->FindTexture(material->texture->texture));
    int triangles = int(indices.size() / 3);
    if (!vertexBuffer || !indexBuffer || triangles == 0)
        return;
    dev->SetVertexFormat(GFXFVF_ENGINE);
    dev->SetStreamSource(0, vertexBuffer.get(), int(sizeof(SceneVertex)));
    dev->SetIndices(indexBuffer.get(), 0);
    dev->DrawIndexedPrimitive(GFXPT_TRIANGLELIST, 0, int(vertices.size()), 0, triangles);
}

void CSceneNode::Draw(GfxDevice* dev) const
{
    if (!dev || matrices.empty())
        return;
    int frame = scene ? scene->currentFrame : 0;
    size_t i = frame < 0 ? 0 : std::min(size_t(frame), matrices.size() - 1);
    GfxMatrix world;
    static_assert(sizeof(world) == sizeof(SceneMatrix));
    std::memcpy(&world, &matrices[i], sizeof(world));
    dev->SetTransform(GFXTS_WORLD, world);
    if (mesh)
        mesh->Draw(dev);
}
