/*
 * Reads the baked game pack through the game's own pack reader and keeps a copy of its entries in
 * memory for the content tests to look up by name.
 */
#include "content/content_baked.h"

#include <cstdlib>
#include <filesystem>

#include "services/resources/resource_pack.h"
#include "support/test_support.h"

bool BakedContent::Baked()
{
    return GameContentBaked();
}

// The reason is written only on failure. Entries read before a failure stay in the map.
bool BakedContent::Open(std::string* why)
{
    gameDir = BinaryDir() + "/game";
    treeDir = BinaryDir() + "/content/tree";
    CResourcePack pack;
    if (!pack.OpenFile(gameDir + "/data.bin")) {
        *why = "the game's pack reader refuses " + gameDir + "/data.bin";
        return false;
    }
    for (const auto& [name, entry] : pack.Directory()) {
        uint32_t size = 0;
        void* data = pack.GetFile(name.c_str(), &size);
        if (!data) {
            *why = "the pack lists " + name + " but gives no bytes";
            return false;
        }
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        entries[name].assign(bytes, bytes + size);
        // GetFile hands over a malloc buffer, released here once copied.
        std::free(data);
    }
    return true;
}

const std::vector<uint8_t>* BakedContent::Packed(const std::string& name) const
{
    auto it = entries.find(name);
    return it == entries.end() ? nullptr : &it->second;
}
