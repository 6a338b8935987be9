#ifndef ENGINE_RESOURCE_LOCAL_H
#define ENGINE_RESOURCE_LOCAL_H
/*
 * Resource-file state of the engine: the result buffers, the attached zip
 * packs and the running enumeration.
 */
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

// An attached zip pack: its upper-cased full path and its password.
struct EnginePack {
    std::string path;
    std::string password; // empty when none
};

struct EngineResources {
    char pathBuffer[260] = {}; // Engine::Resource_MakePath's result
    char iniBuffer[256] = {};  // Engine::Ini_GetString's result
    std::vector<EnginePack> packs; // newest first

    // The running enumeration: the matches of its pattern and the next one.
    bool searching = false;
    std::vector<DirEntry> found;
    size_t next = 0;
    char foundName[260] = {};  // Engine::Resource_EnumFiles / EnumFolders' result
};

// A zip pack's bytes as minizip reads them through the engine's stream
// functions; pos is the read position.
struct EnginePackStream {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

// The read function of attached packs: copies up to n bytes from the stream's
// position into buffer and unscrambles them; the number of bytes read (fewer
// than n at the end, 0 past it). Bytes of buffer beyond those read are left
// as they were.
uint32_t EnginePack_Read(EnginePackStream* stream, void* buffer, uint32_t n);

#endif
