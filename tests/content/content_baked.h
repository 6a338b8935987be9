#ifndef TESTS_CONTENT_CONTENT_BAKED_H
#define TESTS_CONTENT_CONTENT_BAKED_H
/*
 * The content tree the default build baked, as the game reads it: the
 * entries of "data.bin" (opened with the game's pack reader) and the loose
 * files beside it. Tests skip when the build made no content.
 */
#include <map>
#include <string>
#include <vector>

struct BakedContent {
    // True when the build baked content (build/game/data.bin exists).
    static bool Baked();
    // Reads every entry of build/game/data.bin with the game's pack reader;
    // false with the reason when it does not open. Needs g_platform.
    bool Open(std::string* why);

    // An entry of the pack by its exact name; null when absent.
    const std::vector<uint8_t>* Packed(const std::string& name) const;

    std::string gameDir;  // build/game
    std::string treeDir;  // build/content/tree, what the pack was made from
    std::map<std::string, std::vector<uint8_t>> entries; // every pack entry
};

#endif
