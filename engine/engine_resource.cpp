/*
 * Resource files, paths, enumeration, attached packs and INI access.
 *
 * Every file the game loads by name comes through Resource_Load. A relative
 * name is asked of the resource pack first (through g_engineHooks, since the
 * pack lives above the engine), byte for byte as the game spells it; only
 * when the pack lacks it is the file read from the program folder. Names
 * that start with a slash or a backslash or carry a drive letter are
 * absolute and never asked of the pack. All disk access goes through
 * PlatformFiles, which turns backslashes into slashes and mends letter case.
 *
 * Buffers are malloc'ed and freed with Resource_Free, the pack's included.
 *
 * The engine's own zip packs are only checked and listed: attaching one opens
 * it through minizip, reading the mapped file through the unscrambling read
 * function, and closes it again. No file is ever read from them.
 *
 * The INI operations work on ENGINE_INIFILE through platform/ini.h and do
 * nothing while no file is set.
 */
#include <algorithm>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <minizip/unzip.h>

#include "engine/engine_hooks.h"
#include "engine/engine_local.h"
#include "engine/pack_scramble.h"
#include "engine/resource_local.h"
#include "platform/ini.h"
#include "platform/platform.h"

namespace {

// A name is absolute when it starts with a slash or a backslash or has a
// drive letter; every other name is relative to the program folder.
bool IsAbsolute(const char* name)
{
    return name[0] == '\\' || name[0] == '/' || (name[0] && name[1] == ':');
}

// The key's text as the engine reads it: an empty default, at most 255 characters.
std::string IniText(const char* file, const char* section, const char* name)
{
    std::string text = PlatformIni_ReadString(file, section, name, "");
    if (text.size() > 255)
        text.resize(255);
    return text;
}

// The decimal value of a text as the C runtime's atoi reads it (leading
// blanks, a sign, digits), held at the limits of int instead of overflowing.
int ParseInt(const char* text)
{
    long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return int(v);
}

// The floating value of a text as atof reads it, in the C locale whatever the
// process locale is; 0 when the text starts with no number.
float ParseFloat(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text == '+')
        ++text;
    double v = 0;
    std::from_chars(text, text + std::strlen(text), v);
    if (std::fabs(v) > double(FLT_MAX))
        return v < 0 ? -HUGE_VALF : HUGE_VALF;
    return float(v);
}

// "%f" in the C locale.
std::string FormatFloat(float value)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof(buf), double(value), std::chars_format::fixed, 6);
    if (r.ec != std::errc())
        return "0.000000";
    return std::string(buf, r.ptr);
}

} // namespace

// ---------------------------------------------------------------------------
// Attached zip packs

uint32_t EnginePack_Read(EnginePackStream* stream, void* buffer, uint32_t n)
{
    if (!stream || !buffer || stream->pos >= stream->size)
        return 0;
    size_t got = std::min<size_t>(n, stream->size - stream->pos);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    std::memcpy(out, stream->data + stream->pos, got);
    stream->pos += got;
    // Only the bytes read: the rest of the caller's buffer is none of ours.
    for (size_t i = 0; i < got; ++i)
        out[i] ^= kPackScrambleByte;
    return uint32_t(got);
}

namespace {

// minizip's stream functions over a mapped pack. opaque is the mapping.
voidpf ZCALLBACK PackOpen(voidpf opaque, const void*, int mode)
{
    if (mode & ZLIB_FILEFUNC_MODE_WRITE)
        return nullptr;
    const MappedFile* file = static_cast<const MappedFile*>(opaque);
    auto* stream = new EnginePackStream;
    stream->data = file->Data();
    stream->size = file->Size();
    return stream;
}

uLong ZCALLBACK PackRead(voidpf, voidpf stream, void* buf, uLong size)
{
    uint32_t n = size > UINT32_MAX ? UINT32_MAX : uint32_t(size);
    return EnginePack_Read(static_cast<EnginePackStream*>(stream), buf, n);
}

uLong ZCALLBACK PackWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK PackTell(voidpf, voidpf stream)
{
    return static_cast<EnginePackStream*>(stream)->pos;
}

long ZCALLBACK PackSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* s = static_cast<EnginePackStream*>(stream);
    ZPOS64_T base;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = s->pos; break;
    case ZLIB_FILEFUNC_SEEK_END: base = s->size; break;
    default: return -1;
    }
    if (offset > s->size - base)
        return -1;
    s->pos = size_t(base + offset);
    return 0;
}

int ZCALLBACK PackClose(voidpf, voidpf stream)
{
    delete static_cast<EnginePackStream*>(stream);
    return 0;
}

int ZCALLBACK PackError(voidpf, voidpf)
{
    return 0;
}

// True when minizip can open the scrambled archive.
bool PackOpens(const std::string& path)
{
    MappedFile file = g_platform->files->Map(path);
    if (!file.IsValid())
        return false;
    zlib_filefunc64_def functions {};
    functions.zopen64_file = PackOpen;
    functions.zread_file = PackRead;
    functions.zwrite_file = PackWrite;
    functions.ztell64_file = PackTell;
    functions.zseek64_file = PackSeek;
    functions.zclose_file = PackClose;
    functions.zerror_file = PackError;
    functions.opaque = &file;
    unzFile zip = unzOpen2_64(path.c_str(), &functions);
    if (!zip)
        return false;
    unzClose(zip);
    return true;
}

std::string UpperCase(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

} // namespace

bool Engine_Impl::Resource_AttachPack(const char* filename, const char* password)
{
    const char* full = Resource_MakePath(filename);
    if (!filename || !full)
        return false;
    std::string path = UpperCase(full);
    for (const EnginePack& p : res->packs)
        if (p.path == path)
            return false;
    if (!PackOpens(full))
        return false;
    res->packs.insert(res->packs.begin(), EnginePack { path, password ? password : "" });
    return true;
}

void Engine_Impl::Resource_RemovePack(const char* filename)
{
    const char* full = Resource_MakePath(filename);
    if (!filename || !full)
        return;
    std::string path = UpperCase(full);
    for (auto it = res->packs.begin(); it != res->packs.end(); ++it) {
        if (it->path == path) {
            res->packs.erase(it);
            return;
        }
    }
}

void Engine_Impl::Resource_RemoveAllPacks()
{
    res->packs.clear();
}

// ---------------------------------------------------------------------------
// Loading

void Engine_Impl::ResourceConstruct()
{
    res = std::make_unique<EngineResources>();
}

void Engine_Impl::ResourceDestruct()
{
    res.reset();
}

void* Engine_Impl::Resource_Load(const char* filename, uint32_t* size)
{
    if (!filename)
        return nullptr;
    if (!IsAbsolute(filename) && g_engineHooks.packGetFile) {
        uint32_t packSize = 0;
        if (void* data = g_engineHooks.packGetFile(filename, &packSize)) {
            if (size)
                *size = packSize;
            return data;
        }
    }

    // The name's bytes are the file system's own: the folder and the name go
    // to the platform as they are, which maps backslashes and letter case.
    const std::string path = IsAbsolute(filename) ? std::string(filename) : std::string(appPath) + filename;
    PlatformFiles* files = g_platform->files.get();
    int64_t fileSize = files->FileSize(path);
    if (fileSize < 0 || uint64_t(fileSize) > UINT32_MAX) {
        ReportError("Can't load resource: %s", filename);
        return nullptr;
    }
    // One byte at least, so that an empty file gives a buffer, not null.
    void* data = std::malloc(std::max<size_t>(size_t(fileSize), 1));
    if (!data) {
        ReportError("Can't load resource: %s", filename);
        return nullptr;
    }
    if (files->ReadInto(path, data, size_t(fileSize)) != fileSize) {
        std::free(data);
        ReportError("Can't load resource: %s", filename);
        return nullptr;
    }
    if (size)
        *size = uint32_t(fileSize);
    return data;
}

void Engine_Impl::Resource_Free(void* data)
{
    std::free(data);
}

// ---------------------------------------------------------------------------
// Paths

char* Engine_Impl::Resource_MakePath(const char* filename)
{
    std::string path;
    if (!filename)
        path = appPath;
    else if (IsAbsolute(filename))
        path = filename;
    else
        path = std::string(appPath) + filename;
    std::replace(path.begin(), path.end(), '/', '\\');
    // A path that does not fit fails whole: cut short it could name another file.
    if (path.size() >= sizeof(res->pathBuffer)) {
        System_Log("Resource_MakePath: path too long: %s", path.c_str());
        return nullptr;
    }
    std::memcpy(res->pathBuffer, path.c_str(), path.size() + 1);
    return res->pathBuffer;
}

std::wstring Engine_Impl::Resource_MakePathW(const std::wstring& filename)
{
    std::wstring out;
    if (filename.empty())
        out = appPathW;
    else if (filename[0] == L'\\' || filename[0] == L'/' || (filename.size() > 1 && filename[1] == L':'))
        out = filename;
    else
        out = appPathW + filename;
    std::replace(out.begin(), out.end(), L'/', L'\\');
    return out;
}

// ---------------------------------------------------------------------------
// Enumeration

void Engine_Impl::CloseEnumeration()
{
    res->searching = false;
    res->found.clear();
    res->next = 0;
}

char* Engine_Impl::EnumNext(const char* wildcard, bool folders)
{
    if (wildcard) {
        CloseEnumeration();
        const char* pattern = Resource_MakePath(wildcard);
        if (!pattern)
            return nullptr;
        res->found = g_platform->files->Enumerate(pattern);
        res->next = 0;
        res->searching = true;
    }
    if (!res->searching)
        return nullptr;
    while (res->next < res->found.size()) {
        const DirEntry& e = res->found[res->next++];
        // Enumerate leaves out "." and ".." already.
        if (e.isFolder != folders || e.name.size() >= sizeof(res->foundName))
            continue;
        std::memcpy(res->foundName, e.name.c_str(), e.name.size() + 1);
        return res->foundName;
    }
    CloseEnumeration();
    return nullptr;
}

char* Engine_Impl::Resource_EnumFiles(const char* wildcard)
{
    return EnumNext(wildcard, false);
}

char* Engine_Impl::Resource_EnumFolders(const char* wildcard)
{
    return EnumNext(wildcard, true);
}

// ---------------------------------------------------------------------------
// INI access on ENGINE_INIFILE

void Engine_Impl::Ini_SetInt(const char* section, const char* name, int value)
{
    if (!iniFile[0])
        return;
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%d", value);
    PlatformIni_WriteString(iniFile, section, name, buf);
}

int Engine_Impl::Ini_GetInt(const char* section, const char* name, int def_val)
{
    if (!iniFile[0])
        return def_val;
    std::string text = IniText(iniFile, section, name);
    if (text.empty())
        return def_val;
    return ParseInt(text.c_str());
}

void Engine_Impl::Ini_SetFloat(const char* section, const char* name, float value)
{
    if (!iniFile[0])
        return;
    PlatformIni_WriteString(iniFile, section, name, FormatFloat(value).c_str());
}

float Engine_Impl::Ini_GetFloat(const char* section, const char* name, float def_val)
{
    if (!iniFile[0])
        return def_val;
    std::string text = IniText(iniFile, section, name);
    if (text.empty())
        return def_val;
    return ParseFloat(text.c_str());
}

void Engine_Impl::Ini_SetString(const char* section, const char* name, const char* value)
{
    if (!iniFile[0])
        return;
    PlatformIni_WriteString(iniFile, section, name, value);
}

char* Engine_Impl::Ini_GetString(const char* section, const char* name, const char* def_val)
{
    char* buf = res->iniBuffer;
    if (!iniFile[0]) {
        std::snprintf(buf, sizeof(res->iniBuffer), "%s", def_val ? def_val : "");
        return buf;
    }
    std::string text = PlatformIni_ReadString(iniFile, section, name, def_val);
    std::snprintf(buf, sizeof(res->iniBuffer), "%s", text.c_str());
    return buf;
}
