/*
 * Resource files, paths, enumeration, attached packs and INI access.
 */
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine_local.h"
#include "engine/resource_local.h"
#include "platform/ini.h"

namespace {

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
