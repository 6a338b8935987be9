#ifndef EFFECTS_SCENE_H
#define EFFECTS_SCENE_H
/*
 * Binary 2-D scenes: textured triangle meshes, materials with an opacity
 * per frame, and nodes that place a mesh with a matrix per frame.
 *
 * The resource cache makes, loads and owns every CScene2D (through the
 * table that Scene_InstallResourceLoaders fills); CSceneAnimation plays one
 * and calls CScene2D::Render. Callers never delete a cached scene.
 *
 * The ".scn" file is little-endian and holds, in order: frameCount (u32),
 * mode (u32, only when the reader is told version 2 or higher), two 4x4
 * float matrices, then the materials, the meshes and the nodes, each list
 * as a u32 count followed by its records. A scene file is outside input:
 * every count is checked against its limit and against the bytes left
 * before anything is allocated, every index against what it addresses,
 * and every texture name against NUL bytes, ".." components and a leading
 * separator. Bytes after the last node are ignored.
 *
 * Main thread only.
 */
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CScene;
class CTexture;
class GfxDevice;
class GfxIndexBuffer;
class GfxVertexBuffer;

// Limits of the file: every count lies in 1 .. SCENE_MAX_COUNT, every name
// has at most SCENE_MAX_NAME bytes, a mode above SCENE_MAX_MODE is refused.
enum {
    SCENE_MAX_COUNT = 24000,
    SCENE_MAX_NAME = 512,
    SCENE_MAX_MODE = 2,
};

// How frames choose nodes (Render).
enum {
    SCENE_MODE_ALL = 0,         // every node in every frame
    SCENE_MODE_ONE_PER_FRAME = 1, // node number frame
    SCENE_MODE_GROUPS = 2,      // nodes frame, frame + F, frame + 2F, ... (F frames)
    SCENE_MODE_UNSET = 65535,   // the file carries no mode (version below 2)
};

// True when a material's texture name stays below the scene texture
// folder: no NUL byte, no leading separator ('\\' or '/'), no ".."
// component.
bool Scene_IsSafeTextureName(const std::string& name);

// A 4x4 float matrix as the file stores it: row-major, row vectors, the
// translation in the fourth row. 64 bytes.
struct SceneMatrix {
    float m[4][4];
};

// A vertex as the file and the vertex buffers store it: position, ARGB
// colour, texture coordinates. 24 bytes, the layout of engineVertex.
struct SceneVertex {
    float x, y, z;
    uint32_t col;
    float u, v;
};

// A material: an opacity per frame and a texture.
class CSceneMaterial {
public:
    explicit CSceneMaterial(CScene* owner) : scene(owner) {}

    // The opacity of the scene's current frame; frames past the list use
    // its last value, negative frames its first. 1 when the list is empty.
    double GetFrameValue() const;

    CScene* scene;
    std::vector<double> values;
    std::string textureName;
    CTexture* texture = nullptr; // the texture manager's; not owned
};

// A triangle mesh in one material.
class CSceneMesh {
public:
    explicit CSceneMesh(CScene* owner);
    ~CSceneMesh();

    // Draws the mesh as an indexed triangle list: binds the material's
    // texture to stage 0 (without one the bound texture stays), the vertex
    // format, the stream and the indices. Nothing without buffers or
    // without a whole triangle.
    void Draw(GfxDevice* device) const;

    std::vector<SceneVertex> vertices;
    std::vector<uint16_t> indices;
    CSceneMaterial* material = nullptr; // one of the scene's; not owned
    CScene* scene;
    std::unique_ptr<GfxVertexBuffer> vertexBuffer;
    std::unique_ptr<GfxIndexBuffer> indexBuffer;
};

// A placement of a mesh: one world matrix per frame.
class CSceneNode {
public:
    explicit CSceneNode(CScene* owner) : scene(owner) {}

    // Sets the world transform to the matrix of the scene's current frame
    // (past the list: its last, negative frames: its first) and draws the
    // mesh.
    void Draw(GfxDevice* device) const;

    std::vector<SceneMatrix> matrices;
    CSceneMesh* mesh = nullptr; // one of the scene's; not owned
    CScene* scene;
};

class CScene {
public:
    // Where a scene gets its textures from.
    class CTextureManager {
    public:
        virtual ~CTextureManager() = default;
        // The texture for a material's name, or null.
        virtual CTexture* GetTexture(const char* name, int flags) = 0;
        // Gives back a texture that GetTexture gave.
        virtual void ReleaseTexture(CTexture* texture) = 0;
    };

    CScene();
    // ReleaseDeviceObjects, then the texture manager, meshes, materials and
    // nodes are freed.
    virtual ~CScene();
    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

    // Reads a scene file from memory: *cursor and *remaining advance over
    // what was read (trailing bytes stay unread). 0, or -1 for a short
    // file, a count, index, mode or name out of its range; on -1 the lists
    // hold the records read before the error. Version 2 and above read the
    // frame count and the mode from the file; below 2 the frame count
    // becomes the largest matrix count of any node and the mode stays
    // unset.
    int Parse(const uint8_t** cursor, size_t* remaining, int version);
    // Takes every material's texture from the texture manager and makes and
    // fills every mesh's buffers on the device (texture coordinates mapped
    // into the texture's region). 0, or -1 when any texture or buffer
    // failed; the others are still made.
    int CreateDeviceObjects(GfxDevice* device);
    // Frees every mesh's buffers, gives every material's texture to the
    // texture manager and forgets the device. Safe to call again.
    void ReleaseDeviceObjects();

    uint32_t frameCount = 0;
    int currentFrame = 0;
    uint32_t mode = SCENE_MODE_UNSET;
    SceneMatrix header[2] {}; // kept, not used in drawing
    std::vector<std::unique_ptr<CSceneMesh>> meshes;
    std::vector<std::unique_ptr<CSceneMaterial>> materials;
    std::vector<std::unique_ptr<CSceneNode>> nodes;
    GfxDevice* device = nullptr; // the device of the buffers; not owned
    std::unique_ptr<CTextureManager> textureManager;
};

// A scene of the game: textures from the cache under "graph\scene_tex\",
// drawn straight on the graphics device.
class CScene2D : public CScene {
public:
    // Textures come from CResourceCache::GetTexture ("graph\scene_tex\" +
    // name, with mip levels); giving one back to the manager does nothing
    // (ReleaseTextures gives them to the cache).
    class CViewerTextureManager : public CTextureManager {
    public:
        CTexture* GetTexture(const char* name, int flags) override;
        void ReleaseTexture(CTexture* texture) override;
    };

    CScene2D();
    // Gives back the textures still held (a scene whose load failed keeps
    // none), then frees the scene.
    ~CScene2D() override;

    // Reads the file through Engine::Resource_Load, parses it, and makes
    // the textures and buffers on the engine's device. Below version 2 the
    // mode is the argument, and mode 1 makes the frame count the number of
    // nodes. 0, or -1 for a missing or malformed file, no device, or a
    // texture or buffer that could not be made.
    int Load(const char* name, int version, int mode);
    // Gives every material's texture back to the cache and forgets it.
    void ReleaseTextures();

    // Draws one frame at (x, y) in virtual pixels: the scene's X-Z plane
    // with Z up the screen, faded by alpha, turned by angle (radians),
    // scaled, mirrored left to right. Puts back every device state it
    // changes. Nothing without a device.
    void Render(int frame, double alpha, double x, double y, double angle, bool mirror, double scale);
    // Draws the nodes that the mode chooses for the frame: all of them,
    // node number frame, or frame's group of the interleaved nodes; nodes
    // that do not exist are skipped, and mode 2 without frames draws
    // nothing. rgb is the colour (0xRRGGBB) of the texture factor.
    void DrawNodes(GfxDevice* device, int frame, double alpha, uint32_t rgb);
    // The stage-0 alpha for the material opacity v: the texture's own alpha
    // when v is exactly 1, else the texture's alpha times v.
    void SetAlphaState(GfxDevice* device, double v, uint32_t rgb);

    // The device states that Render changes.
    struct DeviceState;
    static void SaveDeviceState(GfxDevice* device, DeviceState* state);
    static void RestoreDeviceState(GfxDevice* device, const DeviceState& state);
};

// Sets the view transform that places a scene at (x, y), turned by angle,
// scaled and mirrored: a scene point (X, Y, Z) lands at (x + X, y - Z) when
// unturned. A positive angle turns counter-clockwise on screen at scale 1
// without mirror, and clockwise otherwise (the scenes are authored so).
void SetSceneTransform(GfxDevice* device, double x, double y, double angle, bool mirror, double scale);

// Fills the scene entries of the resource cache's loader table
// (Effects_InstallResourceLoaders calls it at start-up).
void Scene_InstallResourceLoaders();

#endif
