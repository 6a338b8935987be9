/*
 * Resource files, paths, enumeration, attached packs and INI access.
 */
#include <cstdio>
#include <cstring>

#include "engine/engine_local.h"
#include "engine/resource_local.h"

void Engine_Impl::ResourceConstruct() { res = std::make_unique<EngineResources>(); }
void Engine_Impl::ResourceDestruct() { res.reset(); }
void Engine_Impl::CloseEnumeration() {}

void* Engine_Impl::Resource_Load(const char*, uint32_t*) { return nullptr; }
void Engine_Impl::Resource_Free(void*) {}
bool Engine_Impl::Resource_AttachPack(const char*, const char*) { return false; }
void Engine_Impl::Resource_RemovePack(const char*) {}
void Engine_Impl::Resource_RemoveAllPacks() {}

char* Engine_Impl::Resource_MakePath(const char* filename)
{
    char* buf = res->pathBuffer;
    if (!filename)
        std::snprintf(buf, sizeof(res->pathBuffer), "%s", appPath);
    else if (filename[0] == '\\' || filename[0] == '/' || (filename[0] && filename[1] == ':'))
        std::snprintf(buf, sizeof(res->pathBuffer), "%s", filename);
    else
        std::snprintf(buf, sizeof(res->pathBuffer), "%s%s", appPath, filename);
    for (char* p = buf; *p; ++p)
        if (*p == '/')
            *p = '\\';
    return buf;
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
    for (wchar_t& c : out)
        if (c == L'/')
            c = L'\\';
    return out;
}

char* Engine_Impl::Resource_EnumFiles(const char*) { return nullptr; }
char* Engine_Impl::Resource_EnumFolders(const char*) { return nullptr; }

void Engine_Impl::Ini_SetInt(const char*, const char*, int) {}
int Engine_Impl::Ini_GetInt(const char*, const char*, int def_val) { return def_val; }
void Engine_Impl::Ini_SetFloat(const char*, const char*, float) {}
float Engine_Impl::Ini_GetFloat(const char*, const char*, float def_val) { return def_val; }
void Engine_Impl::Ini_SetString(const char*, const char*, const char*) {}
char* Engine_Impl::Ini_GetString(const char*, const char*, const char* def_val)
{
    static char buf[256];
    std::snprintf(buf, sizeof(buf), "%s", def_val ? def_val : "");
    return buf;
}
