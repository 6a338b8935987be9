/*
 * The links file and the hand-over of an address to the desktop.
 *
 * The file comes from beside the game and anyone can edit it, so nothing
 * in it reaches the desktop unless it is a plain web address: the platform
 * hands the address to the browser launcher as one argument (no shell), and
 * only http and https addresses without blanks or control characters go.
 */
#include "dialogs/links.h"

#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/platform.h"

char g_links[LINK_SLOTS][LINK_SLOT_SIZE];
int g_linkCount = 0;

namespace {

bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix) {
        char c = *text;
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != *prefix)
            return false;
    }
    return true;
}

} // namespace

void Links_Parse(const char* data, size_t size)
{
    std::memset(g_links, 0, sizeof g_links);
    g_linkCount = 0;
    if (!data)
        return;
    size_t pos = 0;
    for (int slot = 0; slot < LINK_SLOTS && pos < size; ++slot) {
        size_t end = pos;
        while (end < size && data[end] != '\n')
            ++end;
        size_t length = end - pos;
        if (length > 0 && data[pos + length - 1] == '\r')
            --length;
        const char* line = data + pos;
        pos = end < size ? end + 1 : end;
        if (length == 4 && std::memcmp(line, "NULL", 4) == 0)
            continue;
        ++g_linkCount;
        // A line with a 0 byte in it, or one too long for its slot, is no link.
        if (length >= LINK_SLOT_SIZE || std::memchr(line, 0, length))
            continue;
        std::memcpy(g_links[slot], line, length);
        g_links[slot][length] = 0;
    }
}

void Links_Read()
{
    std::memset(g_links, 0, sizeof g_links);
    g_linkCount = 0;
    if (!g_platform || !g_platform->files)
        return;
    std::vector<uint8_t> bytes;
    if (!g_platform->files->ReadFile(g_platform->files->ProgramFolder() + "links.txt", bytes))
        return;
    Links_Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool Links_IsOpenable(const char* link)
{
    if (!link)
        return false;
    size_t skip;
    if (StartsWithNoCase(link, "https://"))
        skip = 8;
    else if (StartsWithNoCase(link, "http://"))
        skip = 7;
    else
        return false;
    if (!link[skip])
        return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(link); *p; ++p)
        if (*p <= ' ' || *p > '~')
            return false;
    return true;
}

bool Links_Open(int slot)
{
    if (slot < 0 || slot >= LINK_SLOTS || !g_links[slot][0])
        return false;
    if (!Links_IsOpenable(g_links[slot])) {
        if (g_engine)
            g_engine->System_Log("link %d refused", slot + 1);
        return false;
    }
    if (!g_platform || !g_platform->dialogs)
        return false;
    g_platform->dialogs->ShellOpen(g_links[slot]);
    return true;
}
