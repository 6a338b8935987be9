#ifndef SERVICES_RESOURCES_RESOURCE_PACK_H
#define SERVICES_RESOURCES_RESOURCE_PACK_H
/*
 * The resource pack "data.bin": the read-only file of shipped content that
 * the engine asks first for every relative name.
 *
 * The file is mapped read-only and its directory read once into a map from
 * name to entry; names are compared byte by byte, case-sensitive, exactly as
 * the game spells them (backslashes between folders). Directory and entries
 * are scrambled with the one byte of engine/pack_scramble.h.
 *
 * Layout (u32 little-endian):
 *   0      D, the length of the directory block (4 to 0xFFFFF)
 *   4      directory block, scrambled: N (1 to 9999), then N records of
 *          u32 offset, u32 size (1 or more), u32 name length L (1 to 999),
 *          L bytes of name
 *   any    entry data, each entry scrambled, at the offsets given
 *
 * Main thread only; after the open the pack is read-only.
 */
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/files.h"

// Limits of the format.
constexpr uint32_t kPackMaxDirectoryLength = 0xFFFFF;
constexpr uint32_t kPackMaxEntries = 9999;
constexpr uint32_t kPackMaxNameLength = 999;

struct PackEntry {
    uint32_t offset; // from the start of the file
    uint32_t size;   // bytes, at least 1
};

// Writes count bytes to dst, each byte of src XORed with the scrambling
// byte; unscrambling is the same operation. dst and src may be the same
// buffer or separate ones, but must not overlap otherwise.
void PackUnscramble(void* dst, const void* src, size_t count);

class CResourcePack {
public:
    // An empty pack: every look-up gives null.
    CResourcePack();

    // Opens "data.bin" in the program folder and reads its directory. False
    // when the file is missing or damaged; the pack then stays empty.
    bool Open();
    // The same for a file at any path (the packer's check reads its result
    // back this way). A failed open leaves the pack empty, whatever it held.
    bool OpenFile(const std::string& path);

    // A new buffer with the unscrambled bytes of the entry, and its size in
    // *size when size is not null; null when the pack is not loaded, name is
    // null or the pack has no entry of exactly that name. The buffer comes
    // from std::malloc; the caller gives it back with Engine::Resource_Free
    // (or std::free).
    void* GetFile(const char* name, uint32_t* size) const;

    // The entry of exactly that name; null when absent or not loaded.
    const PackEntry* Find(std::string_view name) const;

    // True when the directory was read completely.
    bool IsLoaded() const { return m_loaded; }
    // Number of distinct names (0 unless loaded).
    size_t EntryCount() const { return m_directory.size(); }
    // The names in byte order, for tools.
    const std::map<std::string, PackEntry, std::less<>>& Directory() const { return m_directory; }

private:
    void Clear();

    MappedFile m_view;
    bool m_loaded = false;
    std::map<std::string, PackEntry, std::less<>> m_directory;
};

// The pack, made and opened by the start-up; never deleted.
extern CResourcePack* g_resourcePack;

// For g_engineHooks.packGetFile: g_resourcePack->GetFile, or null when there
// is no pack.
void* ResourcePack_GetFile(const char* name, uint32_t* size);

#endif
