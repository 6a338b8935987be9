/*
 * Reads power, version and memory figures from Linux (sysfs, uname, sysinfo) and converts text
 * between Windows-1252, wide strings and UTF-8. No call leaves state behind; the two Windows-1252
 * conversions share one constant table, indexed by byte in one direction and searched by code
 * point in the other. Failed queries show in the results as -2 or zeros. The wide side takes each
 * wchar_t as a whole code point, so surrogate pairs are neither made nor joined.
 */
#include "platform/system.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace {

// Reads at most n - 1 characters and keeps the newline, so callers compare prefixes or parse
// leading digits. An empty file counts as a failure.
bool ReadLine(const std::string& path, char* buf, size_t n)
{
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return false;
    bool ok = std::fgets(buf, int(n), f) != nullptr;
    std::fclose(f);
    return ok;
}

// Windows-1252 0x80..0x9F; 0 marks the five unassigned bytes.
const char16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

} // namespace

int Platform_GetPowerStatus()
{
    const char* base = "/sys/class/power_supply/";
    DIR* d = opendir(base);
    if (!d)
        return -2;
    bool mains = false;
    int battery = -2;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::string dir = std::string(base) + e->d_name + "/";
        char type[64] = {0};
        if (!ReadLine(dir + "type", type, sizeof(type)))
            continue;
        if (std::strncmp(type, "Mains", 5) == 0) {
            char online[16] = {0};
            if (ReadLine(dir + "online", online, sizeof(online)) && online[0] == '1')
                mains = true;
        } else if (std::strncmp(type, "Battery", 7) == 0) {
            char cap[16] = {0};
            if (ReadLine(dir + "capacity", cap, sizeof(cap)))
                battery = std::atoi(cap);
        }
    }
    closedir(d);
    // Decided only after the whole directory is read, because entries come in no fixed order and
    // mains must win over a battery found earlier or later.
    if (mains)
        return -1;
    return battery;
}

void Platform_GetVersion(unsigned* major, unsigned* minor)
{
    *major = 0;
    *minor = 0;
    utsname u;
    // A release such as "6.1.0-13" gives 6 and 1; parsing stops after the second number.
    if (uname(&u) == 0)
        std::sscanf(u.release, "%u.%u", major, minor);
}

void* Platform_FindSystemFunction(const char*, const char*)
{
    return nullptr;
}

void Platform_GetMemoryStatus(unsigned long* totalK, unsigned long* freeK)
{
    struct sysinfo si;
    // Memory is counted in units of mem_unit bytes. The product is widened first: 1,048,576 units
    // of 4096 bytes is 2^32, too much for a 32-bit long, and gives 4,194,304 K.
    if (sysinfo(&si) == 0) {
        *totalK = (unsigned long)((unsigned long long)si.totalram * si.mem_unit / 1024);
        *freeK = (unsigned long)((unsigned long long)si.freeram * si.mem_unit / 1024);
    } else {
        *totalK = *freeK = 0;
    }
}

std::wstring AnsiToWide(const std::string& s)
{
    std::wstring w;
    w.reserve(s.size());
    for (unsigned char c : s) {
        // Byte 0x80 becomes U+20AC, while an unassigned byte such as 0x81 has a zero entry and
        // keeps its own value.
        if (c >= 0x80 && c < 0xA0 && kCp1252High[c - 0x80])
            w += wchar_t(kCp1252High[c - 0x80]);
        else
            w += wchar_t(c);
    }
    return w;
}

std::string WideToAnsi(const std::wstring& w)
{
    std::string s;
    s.reserve(w.size());
    for (wchar_t c : w) {
        unsigned long u = (unsigned long)c;
        if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
            s += char(u);
            continue;
        }
        char out = '?';
        for (int i = 0; i < 32; ++i)
            if (kCp1252High[i] && kCp1252High[i] == u)
                out = char(0x80 + i);
        s += out;
    }
    return s;
}

std::string WideToUtf8(const std::wstring& w)
{
    std::string s;
    for (wchar_t wc : w) {
        unsigned long c = (unsigned long)wc;
        if (c < 0x80) {
            s += char(c);
        } else if (c < 0x800) {
            s += char(0xC0 | (c >> 6));
            s += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+20AC takes this branch and becomes E2 82 AC.
            s += char(0xE0 | (c >> 12));
            s += char(0x80 | ((c >> 6) & 0x3F));
            s += char(0x80 | (c & 0x3F));
        } else {
            s += char(0xF0 | (c >> 18));
            s += char(0x80 | ((c >> 12) & 0x3F));
            s += char(0x80 | ((c >> 6) & 0x3F));
            s += char(0x80 | (c & 0x3F));
        }
    }
    return s;
}

std::wstring Utf8ToWide(const std::string& s)
{
    std::wstring w;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = (unsigned char)s[i];
        unsigned long cp;
        int extra;
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else { w += L'?'; ++i; continue; }
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            // The length test comes first, so a sequence cut off by the end of the string is never
            // read past it.
            if (i + k >= s.size() || ((unsigned char)s[i + k] & 0xC0) != 0x80) { bad = true; break; }
            cp = (cp << 6) | ((unsigned char)s[i + k] & 0x3F);
        }
        // Only the lead byte is consumed, so the next one is decoded afresh: E2 41 gives "?A".
        if (bad) { w += L'?'; ++i; continue; }
        w += wchar_t(cp);
        i += size_t(extra) + 1;
    }
    return w;
}
