#ifndef TOOLS_BAKE_SCENE_SCENE_WRITER_H
#define TOOLS_BAKE_SCENE_SCENE_WRITER_H
/*
 * The ".scn" writer: binary 2-D scenes for the demo content and for tests.
 *
 * Fill a ScnScene (materials, meshes, nodes), check it with ScnValidate and
 * write it with ScnWriteFile, which refuses what the game would refuse.
 * ScnEncode writes whatever it is given, so tests can make malformed files
 * with it too.
 *
 * Coordinates: the game draws a scene's X-Z plane with X to the right and Z
 * up the screen, placed at the point the caller gives. The helpers below
 * take screen terms instead (x right, y down, angles clockwise, pixels) and
 * turn them into scene space.
 *
 * Modes (how frames choose nodes, with F = frameCount):
 *   SCENE_MODE_ALL            every node in every frame; a node's matrix
 *                             list gives its placement per frame (the last
 *                             one holds after its end).
 *   SCENE_MODE_ONE_PER_FRAME  frame f draws node f only (F nodes).
 *   SCENE_MODE_GROUPS         frame f draws nodes f, f + F, f + 2F, ...
 *                             (the node count a multiple of F).
 * A material's opacity list gives its opacity per frame, the last value
 * holding after its end.
 *
 * Example: a sprite that fades in over ten frames.
 *     bake::ScnScene s;
 *     s.frameCount = 10;
 *     uint32_t m = bake::ScnAddMaterial(s, "spark.png", bake::ScnRamp(0.0, 1.0, 10));
 *     uint32_t mesh = bake::ScnAddMesh(s, bake::ScnSprite(64, 64, m));
 *     bake::ScnAddNode(s, mesh, {bake::ScnPlacement(0, 0, 0, 1)});
 *     bake::ScnWriteFile("graph/sparkle.scn", s, &error);
 */
#include <cstdint>
#include <string>
#include <vector>

#include "effects/scene.h"

namespace bake {

struct ScnMaterial {
    std::vector<double> opacity; // per frame, 0 .. 1
    std::string texture;         // below "graph\scene_tex\"
};

struct ScnMesh {
    std::vector<SceneVertex> vertices;
    std::vector<uint16_t> indices; // triangles, three per triangle
    uint32_t material = 0;
};

struct ScnNode {
    std::vector<SceneMatrix> matrices; // world matrix per frame
    uint32_t mesh = 0;
};

struct ScnScene {
    uint32_t frameCount = 1;
    uint32_t mode = SCENE_MODE_ALL;
    SceneMatrix header[2]; // identity unless set; the game keeps them unused
    std::vector<ScnMaterial> materials;
    std::vector<ScnMesh> meshes;
    std::vector<ScnNode> nodes;

    ScnScene();
};

// The file's bytes, little-endian. withMode false leaves the mode field
// out (the layout the game reads as version 1). Nothing is checked.
std::vector<uint8_t> ScnEncode(const ScnScene& scene, bool withMode = true);

// True when the game reads the scene and draws every frame of it: every
// count 1 .. 24000, names of at most 512 bytes that stay below the texture
// folder, indices inside their mesh and whole triangles, material and mesh
// numbers that exist, a mode of 0 .. 2, at least one frame, and the node
// count that the mode needs. Otherwise false with the first reason in *why
// (may be null).
bool ScnValidate(const ScnScene& scene, std::string* why);

// Validates and writes the file (version 2 layout). False with the reason
// in *why (may be null) when the scene is refused or the file cannot be
// written.
bool ScnWriteFile(const std::string& path, const ScnScene& scene, std::string* why);

// --- building blocks ---------------------------------------------------------

SceneMatrix ScnIdentity();
// A node's world matrix in screen terms: scaled by scale, turned clockwise
// by angle radians about the scene's placement point, then moved by (x, y)
// pixels (y down).
SceneMatrix ScnPlacement(float x, float y, float angle, float scale);
// A w by h rectangle centred on the node's origin as two triangles, the
// whole texture on it (u, v 0 .. 1 from the top left), in the material.
ScnMesh ScnSprite(float w, float h, uint32_t material, uint32_t colour = 0xFFFFFFFF);
// count opacities from `from` to `to` in equal steps (one value for count 1).
std::vector<double> ScnRamp(double from, double to, int count);

// Append and give the new record's number.
uint32_t ScnAddMaterial(ScnScene& scene, const std::string& texture, std::vector<double> opacity);
uint32_t ScnAddMesh(ScnScene& scene, ScnMesh mesh);
uint32_t ScnAddNode(ScnScene& scene, uint32_t mesh, std::vector<SceneMatrix> matrices);

} // namespace bake

#endif
