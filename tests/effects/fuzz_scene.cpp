// Fuzz target for the ".scn" reader (libFuzzer). Not part of the test
// programs: scripts/run-fuzz builds it and runs it a little after the
// tests; by hand, from the repository's root:
//
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//       tests/effects/fuzz_scene.cpp effects/scene.cpp -o build/fuzz_scene
//   mkdir -p build/fuzz_scene_corpus && build/fuzz_scene build/fuzz_scene_corpus -max_total_time=60
//
// The first byte chooses the version the reader is told (odd: 2, even: 1);
// the rest is the file. Besides the sanitizers' checks, a scene that reads
// must only hold records that its drawing can use safely.
#include <cstddef>
#include <cstdint>

#include "effects/scene.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    int version = (data[0] & 1) ? 2 : 1;
    const uint8_t* cursor = data + 1;
    size_t remaining = size - 1;
    CScene scene;
    int r = scene.Parse(&cursor, &remaining, version);
    Check(cursor >= data + 1 && cursor + remaining == data + size);
    if (r != 0)
        return 0;

    Check(!scene.materials.empty() && !scene.meshes.empty() && !scene.nodes.empty());
    Check(version < 2 || scene.mode <= SCENE_MAX_MODE);
    for (const auto& m : scene.materials) {
        Check(!m->values.empty() && m->textureName.size() <= SCENE_MAX_NAME);
        Check(Scene_IsSafeTextureName(m->textureName));
        for (int frame : { -1, 0, 1, 1 << 30 }) {
            scene.currentFrame = frame;
            (void)m->GetFrameValue();
        }
    }
    for (const auto& mesh : scene.meshes) {
        Check(mesh->material != nullptr);
        for (uint16_t i : mesh->indices)
            Check(i < mesh->vertices.size());
    }
    for (const auto& node : scene.nodes)
        Check(node->mesh != nullptr && !node->matrices.empty());
    return 0;
}
