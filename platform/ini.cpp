/*
 * Private-profile files.
 *
 * A file is read into its lines, each kept with its own line end, so that a
 * write changes only the one line it must and puts every other byte back as
 * it was. Lines are classified when they are looked at: "[name]" (blanks
 * allowed around it) opens a section, "key=value" inside a section is a key,
 * anything else (comments, blank lines, text without '=') is carried along
 * untouched. Keys before the first section belong to no section and are
 * never found.
 */
#include "platform/ini.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include <strings.h>

#include "platform/platform.h"

namespace {

std::mutex g_iniLock;

struct IniLine {
    std::string text; // without its line end
    std::string eol;  // "\r\n", "\n" or empty for a last line without one
};

struct IniFile {
    std::string bom;  // a UTF-8 byte-order mark at the start, kept on rewrite
    std::vector<IniLine> lines;
    std::string eol = "\r\n"; // line end for new lines: the file's first one
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& s, size_t from = 0, size_t to = std::string::npos)
{
    if (to > s.size())
        to = s.size();
    while (from < to && IsBlank(s[from]))
        ++from;
    while (to > from && IsBlank(s[to - 1]))
        --to;
    return s.substr(from, to - from);
}

void Split(const std::vector<uint8_t>& bytes, IniFile* file)
{
    std::string all(bytes.begin(), bytes.end());
    size_t pos = 0;
    if (all.size() >= 3 && all.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        file->bom = all.substr(0, 3);
        pos = 3;
    }
    bool eolSeen = false;
    while (pos < all.size()) {
        size_t nl = all.find('\n', pos);
        IniLine line;
        if (nl == std::string::npos) {
            line.text = all.substr(pos);
            pos = all.size();
        } else {
            size_t end = nl;
            if (end > pos && all[end - 1] == '\r')
                --end;
            line.text = all.substr(pos, end - pos);
            line.eol = all.substr(end, nl + 1 - end);
            pos = nl + 1;
            if (!eolSeen) {
                file->eol = line.eol;
                eolSeen = true;
            }
        }
        file->lines.push_back(std::move(line));
    }
}

// Reads the file. A missing file is an empty one (*exists false); false when
// it exists but cannot be read.
bool Load(const std::string& path, IniFile* file, bool* exists)
{
    PlatformFiles* files = g_platform ? g_platform->files.get() : nullptr;
    if (!files)
        return false;
    *exists = files->Exists(path);
    if (!*exists)
        return true;
    std::vector<uint8_t> bytes;
    if (!files->ReadFile(path, bytes))
        return false;
    Split(bytes, file);
    return true;
}

bool Save(const std::string& path, const IniFile& file)
{
    std::string out = file.bom;
    for (const IniLine& line : file.lines) {
        out += line.text;
        out += line.eol;
    }
    return g_platform->files->WriteFileAtomic(path, out.data(), out.size());
}

// The name of a section header line; false when the line is none.
bool SectionName(const std::string& text, std::string* name)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i >= text.size() || text[i] != '[')
        return false;
    size_t close = text.rfind(']');
    if (close == std::string::npos || close < i)
        return false;
    *name = Trim(text, i + 1, close);
    return true;
}

// The key and value of a key line; false when the line is none.
bool KeyLine(const std::string& text, std::string* key, std::string* value)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i >= text.size() || text[i] == ';')
        return false;
    size_t eq = text.find('=', i);
    if (eq == std::string::npos)
        return false;
    *key = Trim(text, i, eq);
    if (key->empty())
        return false;
    if (value)
        *value = Trim(text, eq + 1);
    return true;
}

bool SameName(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

// Lines [*begin, *end) of the first section of that name: *begin is its
// header. False when there is none.
bool FindSection(const IniFile& file, const char* section, size_t* begin, size_t* end)
{
    std::string name;
    size_t n = file.lines.size();
    for (size_t i = 0; i < n; ++i) {
        if (!SectionName(file.lines[i].text, &name) || !SameName(name, section))
            continue;
        size_t j = i + 1;
        while (j < n && !SectionName(file.lines[j].text, &name))
            ++j;
        *begin = i;
        *end = j;
        return true;
    }
    return false;
}

// The line of the first key of that name in the section's lines; npos when none.
size_t FindKey(const IniFile& file, size_t begin, size_t end, const char* key, std::string* value)
{
    std::string k;
    for (size_t i = begin + 1; i < end; ++i)
        if (KeyLine(file.lines[i].text, &k, value) && SameName(k, key))
            return i;
    return std::string::npos;
}

// Looks the key up; false (and *value untouched) when it is missing.
bool Lookup(const std::string& path, const char* section, const char* key, std::string* value)
{
    if (!section || !key)
        return false;
    IniFile file;
    bool exists = false;
    if (!Load(path, &file, &exists) || !exists)
        return false;
    size_t begin, end;
    if (!FindSection(file, section, &begin, &end))
        return false;
    std::string v;
    if (FindKey(file, begin, end, key, &v) == std::string::npos)
        return false;
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
        v = v.substr(1, v.size() - 2);
    *value = v;
    return true;
}

bool HasLineBreak(const char* s)
{
    return s && std::strpbrk(s, "\r\n") != nullptr;
}

// A new line goes in front of line `at`; the line before it, when it is the
// last of the file, gets a line end first.
void InsertLine(IniFile* file, size_t at, std::string text)
{
    if (at > 0 && file->lines[at - 1].eol.empty())
        file->lines[at - 1].eol = file->eol;
    file->lines.insert(file->lines.begin() + std::ptrdiff_t(at), IniLine { std::move(text), file->eol });
}

} // namespace

int PlatformIni_ReadInt(const std::string& path, const char* section, const char* key, int def)
{
    std::string v;
    {
        std::lock_guard<std::mutex> lock(g_iniLock);
        if (!Lookup(path, section, key, &v))
            return def;
    }
    if (v.empty())
        return def;
    size_t i = 0;
    while (i < v.size() && IsBlank(v[i]))
        ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-'))
        negative = v[i++] == '-';
    uint32_t n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
        n = n * 10u + uint32_t(v[i] - '0');
    if (negative)
        n = 0u - n;
    return int(n);
}

std::string PlatformIni_ReadString(const std::string& path, const char* section, const char* key, const char* def)
{
    std::string v;
    std::lock_guard<std::mutex> lock(g_iniLock);
    if (!Lookup(path, section, key, &v))
        return def ? def : "";
    return v;
}

namespace {

// The names a write may use: false for what could not be read back.
bool ValidWrite(const char* section, const char* key, const char* value)
{
    if (!section || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
        return false;
    if (std::strchr(section, ']') || (key && (std::strchr(key, '=') || !key[0])))
        return false;
    return true;
}

// Applies one write to the file's lines; false when nothing changed.
bool Apply(IniFile& file, const char* section, const char* key, const char* value)
{
    size_t begin, end;
    bool found = FindSection(file, section, &begin, &end);
    if (!key) {
        if (!found)
            return false;
        file.lines.erase(file.lines.begin() + std::ptrdiff_t(begin), file.lines.begin() + std::ptrdiff_t(end));
        return true;
    }
    if (!found) {
        if (!value)
            return false;
        InsertLine(&file, file.lines.size(), std::string("[") + section + "]");
        InsertLine(&file, file.lines.size(), std::string(key) + "=" + value);
        return true;
    }

    size_t at = FindKey(file, begin, end, key, nullptr);
    if (at != std::string::npos) {
        if (!value) {
            file.lines.erase(file.lines.begin() + std::ptrdiff_t(at));
        } else {
            std::string name;
            KeyLine(file.lines[at].text, &name, nullptr);
            file.lines[at].text = name + "=" + value;
        }
        return true;
    }
    if (!value)
        return false;

    // After the section's last key, so that blank lines and comments that
    // lead into the next section stay in front of it.
    size_t last = begin;
    std::string k;
    for (size_t i = begin + 1; i < end; ++i)
        if (KeyLine(file.lines[i].text, &k, nullptr))
            last = i;
    InsertLine(&file, last + 1, std::string(key) + "=" + value);
    return true;
}

} // namespace

bool PlatformIni_WriteString(const std::string& path, const char* section, const char* key, const char* value)
{
    if (!ValidWrite(section, key, value))
        return false;
    std::lock_guard<std::mutex> lock(g_iniLock);
    IniFile file;
    bool exists = false;
    if (!Load(path, &file, &exists))
        return false;
    if (!Apply(file, section, key, value))
        return true;
    return Save(path, file);
}

bool PlatformIni_WriteStrings(const std::string& path, const std::vector<PlatformIniValue>& values)
{
    for (const PlatformIniValue& v : values)
        if (!ValidWrite(v.section, v.key, v.value))
            return false;
    std::lock_guard<std::mutex> lock(g_iniLock);
    IniFile file;
    bool exists = false;
    if (!Load(path, &file, &exists))
        return false;
    bool changed = false;
    for (const PlatformIniValue& v : values)
        changed = Apply(file, v.section, v.key, v.value) || changed;
    if (!changed)
        return true;
    return Save(path, file);
}
