/*
 * The resource pack reader.
 *
 * The whole file is mapped read-only once; after the open no file call is
 * made again, and each look-up is one map search plus one copy that
 * unscrambles the entry's bytes.
 *
 * The directory is checked before anything is trusted: the file must hold at
 * least the length word and the count word, the directory length must leave
 * room for the count and lie inside the file, and every record must lie
 * inside the block, name a range inside the file and carry a name of 1 to
 * 999 bytes. The only allocation sized by the file is the directory buffer,
 * and that is never larger than the file. A directory that fails half-way
 * rejects the whole pack and leaves no entries behind.
 */
#include "services/resources/resource_pack.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "engine/engine.h"
#include "engine/pack_scramble.h"
#include "platform/platform.h"
#include "platform/system.h"

CResourcePack* g_resourcePack = nullptr;

namespace {

uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads the directory of a mapped file into out. False on any damage; out
// then holds nothing.
bool ReadDirectory(const uint8_t* file, size_t fileSize, std::map<std::string, PackEntry, std::less<>>& out)
{
    out.clear();
    // A pack smaller than the length and count words is refused before
    // anything is read.
    if (fileSize < 8)
        return false;
    const uint32_t dirLength = ReadU32(file);
    // The block must hold the count and lie inside the file.
    if (dirLength < 4 || dirLength > kPackMaxDirectoryLength || dirLength > fileSize - 4)
        return false;

    std::unique_ptr<uint8_t[]> block(new uint8_t[dirLength]);
    PackUnscramble(block.get(), file + 4, dirLength);

    const uint32_t count = ReadU32(block.get());
    if (count == 0 || count > kPackMaxEntries)
        return false;

    std::map<std::string, PackEntry, std::less<>> entries;
    const uint8_t* p = block.get() + 4;
    size_t left = dirLength - 4;
    for (uint32_t i = 0; i < count; ++i) {
        if (left < 13)
            return false;
        PackEntry entry { ReadU32(p), ReadU32(p + 4) };
        if (entry.size == 0 || uint64_t(entry.offset) + entry.size > fileSize)
            return false;
        const uint32_t nameLength = ReadU32(p + 8);
        p += 12;
        left -= 12;
        if (nameLength == 0 || nameLength > kPackMaxNameLength || nameLength > left)
            return false;
        // emplace keeps the first entry of a name given twice.
        entries.emplace(std::string(reinterpret_cast<const char*>(p), nameLength), entry);
        p += nameLength;
        left -= nameLength;
    }
    out.swap(entries);
    return true;
}

} // namespace

void PackUnscramble(void* dst, const void* src, size_t count)
{
    uint8_t* d = static_cast<uint8_t*>(dst);
    const uint8_t* s = static_cast<const uint8_t*>(src);
    const uint64_t key = 0x0101010101010101ull * kPackScrambleByte;
    // 32 bytes a round as four words; memcpy keeps it free of alignment
    // demands and lets the compiler use vector registers.
    while (count >= 32) {
        uint64_t w[4];
        std::memcpy(w, s, 32);
        w[0] ^= key;
        w[1] ^= key;
        w[2] ^= key;
        w[3] ^= key;
        std::memcpy(d, w, 32);
        d += 32;
        s += 32;
        count -= 32;
    }
    while (count--)
        *d++ = uint8_t(*s++ ^ kPackScrambleByte);
}

CResourcePack::CResourcePack() = default;

void CResourcePack::Clear()
{
    m_directory.clear();
    m_loaded = false;
    m_view = MappedFile();
}

bool CResourcePack::Open()
{
    if (!g_engine)
        return false;
    return OpenFile(WideToAnsi(g_engine->Resource_MakePathW(L"data.bin")));
}

bool CResourcePack::OpenFile(const std::string& path)
{
    Clear();
    if (!g_platform || !g_platform->files)
        return false;
    MappedFile view = g_platform->files->Map(path);
    // Offsets are 32-bit: a larger file is not one of ours.
    if (!view.IsValid() || view.Size() > UINT32_MAX)
        return false;
    std::map<std::string, PackEntry, std::less<>> directory;
    if (!ReadDirectory(view.Data(), view.Size(), directory))
        return false;
    m_view = std::move(view);
    m_directory.swap(directory);
    m_loaded = true;
    return true;
}

const PackEntry* CResourcePack::Find(std::string_view name) const
{
    if (!m_loaded)
        return nullptr;
    auto it = m_directory.find(name);
    return it == m_directory.end() ? nullptr : &it->second;
}

void* CResourcePack::GetFile(const char* name, uint32_t* size) const
{
    if (!name)
        return nullptr;
    const PackEntry* entry = Find(name);
    if (!entry)
        return nullptr;
    void* buffer = std::malloc(entry->size);
    if (!buffer)
        return nullptr;
    PackUnscramble(buffer, m_view.Data() + entry->offset, entry->size);
    if (size)
        *size = entry->size;
    return buffer;
}

void* ResourcePack_GetFile(const char* name, uint32_t* size)
{
    return g_resourcePack ? g_resourcePack->GetFile(name, size) : nullptr;
}
