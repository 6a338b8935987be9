/*
 * The packer.
 *
 * The layout mirrors the reader: the directory length, the scrambled block
 * with the count and one record per entry, then every entry's bytes,
 * scrambled, in the same order as the records. Every limit the reader
 * checks is checked here first, so the packer never writes a file the game
 * would refuse; the final read-back with the game's own reader proves it.
 */
#include "tools/pack/pack_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "engine/pack_scramble.h"
#include "platform/platform.h"
#include "services/resources/resource_pack.h"

namespace {

// Folds only A to Z, whatever the locale. Other bytes pass unchanged, so UTF-8 names are not
// damaged.
char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

// Appends x with the lowest byte first, on any machine: 0x104 becomes 04 01 00 00.
void PutU32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

// Brings different spellings of one path to one form, so that "out/../data.bin" and "data.bin"
// compare equal. The weak variant also accepts a path that does not exist yet, such as the output
// on a first run. On an error the path is used as given.
std::string Canonical(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(g_platform->files->NativePath(path), ec);
    return ec ? path : p.string();
}

// Walks one folder and calls itself for those inside. folder must end in a separator, since names
// are simply appended to it; prefix is the same place as the pack spells it, empty at the top.
// After a failure out keeps what was read so far.
bool Collect(const std::string& folder, const std::string& prefix, const std::vector<std::string>& skip,
             std::vector<PackSource>& out, std::string& error, int& leftOut)
{
    const PlatformFiles& files = *g_platform->files;
    if (!files.IsFolder(folder)) {
        error = "cannot read folder " + folder;
        return false;
    }
    for (const DirEntry& e : files.Enumerate(folder + "*")) {
        // A backslash inside a file name would read as a folder separator.
        if (e.name.find('\\') != std::string::npos) {
            error = "file name with a backslash: " + folder + e.name;
            return false;
        }
        // The path is for reading and the name for the pack: "content/dialogs/game.txt" is stored
        // as "dialogs\game.txt".
        const std::string path = folder + e.name;
        const std::string name = prefix + e.name;
        if (e.isFolder) {
            // Only at the top, where prefix is empty; a "logo" folder deeper down is packed.
            // Skipping it here avoids reading it and makes it count once rather than once for each
            // file.
            if (prefix.empty() && Lower(e.name) == "logo") {
                ++leftOut;
                continue;
            }
            if (!Collect(path + "/", name + "\\", skip, out, error, leftOut))
                return false;
            continue;
        }
        // The name test comes first because Canonical has to ask the file system.
        if (PackIsDiskOnly(name) || std::find(skip.begin(), skip.end(), Canonical(path)) != skip.end()) {
            ++leftOut;
            continue;
        }
        PackSource source;
        source.name = name;
        if (!files.ReadFile(path, source.data)) {
            error = "cannot read " + path;
            return false;
        }
        out.push_back(std::move(source));
    }
    return true;
}

} // namespace

// Checks the whole name first, then each part between backslashes. The reasons are string
// literals, so the returned pointer stays valid.
const char* PackNameProblem(std::string_view name)
{
    if (name.empty())
        return "empty name";
    if (name.size() > kPackMaxNameLength)
        return "name longer than 999 bytes";
    if (name.find('\0') != std::string_view::npos)
        return "NUL byte in the name";
    if (name.find('/') != std::string_view::npos)
        return "slash in the name (folders are separated by backslashes)";
    if (name.find(':') != std::string_view::npos)
        return "colon in the name";
    // front() needs a name that is not empty, which the first check ensures.
    if (name.front() == '\\')
        return "leading separator";
    size_t start = 0;
    // The bound includes the end of the name so that a trailing separator is caught. For "a\" the
    // second round starts at 2, equal to the size, and finds an empty part. For "a\b" start
    // becomes 4 after the last part and the loop ends.
    while (start <= name.size()) {
        size_t end = name.find('\\', start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty())
            return "empty folder name (doubled or trailing separator)";
        if (part == "." || part == "..")
            return "\".\" or \"..\" in the name";
        start = end + 1;
    }
    return nullptr;
}

bool PackIsDiskOnly(std::string_view name)
{
    // The whole name is compared, so "links.txt" counts only at the top and "text\links.txt" is
    // packed.
    const std::string lower = Lower(name);
    if (lower == "links.txt" || lower.rfind("logo\\", 0) == 0)
        return true;
    static const char* const kVideoExtensions[] = {
        ".avi", ".wmv", ".mpg", ".mpeg", ".mp4", ".m4v", ".mkv", ".mov", ".ogv", ".webm",
    };
    for (const char* ext : kVideoExtensions) {
        const size_t n = std::strlen(ext);
        // The size test keeps the subtraction from wrapping on short names. It also means that a
        // name which is nothing but ".avi" does not count as a video.
        if (lower.size() > n && lower.compare(lower.size() - n, n, ext) == 0)
            return true;
    }
    return false;
}

bool PackCollect(const std::string& folder, const std::vector<std::string>& skipPaths,
                 std::vector<PackSource>& out, std::string& error, int* leftOut)
{
    std::string root = folder;
    // Collect appends names directly, so "content" becomes "content/" here.
    if (root.empty() || (root.back() != '/' && root.back() != '\\'))
        root += '/';
    std::vector<std::string> skip;
    // Resolved once here, in the same form Collect gives each file it compares with them.
    for (const std::string& p : skipPaths)
        skip.push_back(Canonical(p));
    int left = 0;
    bool ok = Collect(root, std::string(), skip, out, error, left);
    // Set on failure too, with the count reached by then.
    if (leftOut)
        *leftOut = left;
    return ok;
}

// Makes every check before laying out a byte, so out is empty whenever this returns false. On
// success sources stays sorted, in the order of the records.
bool PackBuild(std::vector<PackSource>& sources, std::vector<uint8_t>& out, std::string& error,
               std::vector<std::string>& warnings)
{
    out.clear();
    if (sources.empty()) {
        error = "nothing to pack";
        return false;
    }
    for (const PackSource& s : sources) {
        if (const char* problem = PackNameProblem(s.name)) {
            error = "refused name \"" + s.name + "\": " + problem;
            return false;
        }
        if (s.data.empty()) {
            error = "refused empty file \"" + s.name + "\"";
            return false;
        }
    }
    // Strings compare as unsigned bytes, so the order depends neither on the locale nor on how the
    // folder was listed. Equal names end up side by side, which is all the duplicate check below
    // needs.
    std::sort(sources.begin(), sources.end(), [](const PackSource& a, const PackSource& b) { return a.name < b.name; });
    for (size_t i = 1; i < sources.size(); ++i) {
        if (sources[i].name == sources[i - 1].name) {
            error = "refused duplicate name \"" + sources[i].name + "\"";
            return false;
        }
    }
    // Maps each lowered name to the first spelling seen. The pointers hold because sources is not
    // changed after the sort. Further spellings are each paired with that first one: "AB", "Ab"
    // and "ab" give two warnings, both naming "AB".
    std::map<std::string, const std::string*> byLower;
    for (const PackSource& s : sources) {
        auto [it, inserted] = byLower.emplace(Lower(s.name), &s.name);
        if (!inserted)
            warnings.push_back("names differ only in letter case: \"" + *it->second + "\" and \"" + s.name + "\"");
    }
    if (sources.size() > kPackMaxEntries) {
        error = "too many entries: " + std::to_string(sources.size()) + " (at most 9999)";
        return false;
    }
    // Summed in 64 bits so that the totals cannot wrap before they are checked. The block holds
    // the 4-byte count and, for each entry, 12 bytes of numbers plus the name. One entry "a.txt"
    // of 10 bytes gives a block of 4 + 12 + 5 = 21 and a total of 4 + 21 + 10 = 35.
    uint64_t block = 4;
    uint64_t data = 0;
    for (const PackSource& s : sources) {
        block += 12 + s.name.size();
        data += s.data.size();
    }
    if (block > kPackMaxDirectoryLength) {
        error = "directory too long: " + std::to_string(block) + " bytes (at most 1048575)";
        return false;
    }
    const uint64_t total = 4 + block + data;
    // Passing this check also makes the casts to 32 bits below lossless, as every size and offset
    // is at most the total.
    if (total > UINT32_MAX) {
        error = "pack too large: " + std::to_string(total) + " bytes (at most 4294967295)";
        return false;
    }

    out.reserve(size_t(total));
    PutU32(out, uint32_t(block));
    PutU32(out, uint32_t(sources.size()));
    // Offsets count from the start of the file, so the first entry's bytes follow the length field
    // and the block: at 25 in the example above.
    uint32_t offset = uint32_t(4 + block);
    for (const PackSource& s : sources) {
        PutU32(out, offset);
        PutU32(out, uint32_t(s.data.size()));
        PutU32(out, uint32_t(s.name.size()));
        out.insert(out.end(), s.name.begin(), s.name.end());
        offset += uint32_t(s.data.size());
    }
    // Must run in the same order as the records, because their offsets were added up in that
    // order.
    for (const PackSource& s : sources)
        out.insert(out.end(), s.data.begin(), s.data.end());
    // Works in place on everything after the first four bytes. The directory length stays plain.
    PackUnscramble(out.data() + 4, out.data() + 4, out.size() - 4);
    return true;
}

bool PackWriteAndCheck(const std::string& path, const std::vector<uint8_t>& bytes,
                       const std::vector<PackSource>& sorted, std::string& error)
{
    const PlatformFiles& files = *g_platform->files;
    if (!files.WriteFileAtomic(path, bytes.data(), bytes.size())) {
        error = "cannot write " + path;
        return false;
    }
    CResourcePack pack;
    // EntryCount is asked only when the pack has opened. An equal count also rules out extra
    // entries, which the loop over the sources would not notice.
    bool ok = pack.OpenFile(path) && pack.EntryCount() == sorted.size();
    for (size_t i = 0; ok && i < sorted.size(); ++i) {
        uint32_t size = 0;
        void* p = pack.GetFile(sorted[i].name.c_str(), &size);
        // The size is compared before the bytes, so memcmp stays inside both buffers.
        ok = p && size == sorted[i].data.size() && std::memcmp(p, sorted[i].data.data(), size) == 0;
        // GetFile hands over a buffer that the caller must free; a null from a failed lookup is
        // fine here.
        std::free(p);
    }
    if (!ok) {
        files.Remove(path);
        error = "the written pack does not read back: " + path + " removed";
        return false;
    }
    return true;
}

int PackMain(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pack <content folder> <output file>\n");
        return 2;
    }
    std::unique_ptr<Platform> own;
    // Installs a platform with nothing but files, relative to the current folder. One that is
    // already set is used and left in place.
    if (!g_platform) {
        own = std::make_unique<Platform>();
        own->files = std::make_unique<PlatformFiles>(std::string("./"), std::string("./"));
        g_platform = own.get();
    }
    const std::string folder = argv[1];
    const std::string output = argv[2];

    std::vector<PackSource> sources;
    std::vector<std::string> warnings;
    std::vector<uint8_t> bytes;
    std::string error;
    int leftOut = 0;
    // A pack from an earlier run may lie inside the content folder; naming the output and its
    // temporary keeps them out of the new one. PackBuild is skipped when collecting fails, so
    // error keeps the first message.
    bool ok = PackCollect(folder, { output, output + ".tmp" }, sources, error, &leftOut)
        && PackBuild(sources, bytes, error, warnings);
    // Printed whether or not the build went through.
    for (const std::string& w : warnings)
        std::fprintf(stderr, "pack: warning: %s\n", w.c_str());
    ok = ok && PackWriteAndCheck(output, bytes, sources, error);
    if (ok)
        std::printf("pack: %zu entries, %zu bytes in %s (%d left out: read from disk)\n", sources.size(), bytes.size(),
                    output.c_str(), leftOut);
    else
        std::fprintf(stderr, "pack: error: %s\n", error.c_str());
    // own is destroyed on return, so the global must not go on pointing at it.
    if (own)
        g_platform = nullptr;
    return ok ? 0 : 1;
}
