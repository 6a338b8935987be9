/*
 * Converts between the backslash names used for content and the slash paths on disk, sorts names
 * into kinds and does the whole-file reading and writing. Names from a folder walk go through
 * GameName, are judged by CheckGameName and turn back into a disk path with DiskPath. The name
 * functions work on text alone; the file helpers touch the disk and print their own failures to
 * stderr, so callers need to add only their context.
 */
#include "tools/bake/tree/content_tree.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/pack/pack_writer.h"

namespace fs = std::filesystem;

namespace bake {

namespace {

// Lower-cased and without the dot. A dot before the last backslash belongs to a folder, so "a.b\c"
// has no extension.
std::string Extension(const std::string& gameName)
{
    size_t slash = gameName.find_last_of('\\');
    size_t dot = gameName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    return Lower(gameName.substr(dot + 1));
}

std::string BaseName(const std::string& gameName)
{
    size_t slash = gameName.find_last_of('\\');
    return slash == std::string::npos ? gameName : gameName.substr(slash + 1);
}

} // namespace

// Changes only A to Z and keeps the length, so a position in the original name is valid in the
// copy too. It does not depend on the locale.
std::string Lower(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

std::string GameName(const std::string& relative)
{
    std::string out = relative;
    std::replace(out.begin(), out.end(), '/', '\\');
    // Loops because the prefix may be repeated, as in "././a.png". A "." part further in stays,
    // and CheckGameName refuses it.
    while (out.rfind(".\\", 0) == 0)
        out.erase(0, 2);
    return out;
}

std::string DiskPath(const std::string& root, const std::string& gameName)
{
    std::string rel = gameName;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    // With an empty root the path stays relative; a slash in front would make it absolute.
    if (root.empty())
        return rel;
    return root.back() == '/' ? root + rel : root + "/" + rel;
}

std::string GameFolder(const std::string& gameName)
{
    size_t slash = gameName.find_last_of('\\');
    return slash == std::string::npos ? std::string() : gameName.substr(0, slash + 1);
}

// The folder must bring its trailing backslash, as GameFolder gives it: "graph\" and "sub/b.png"
// make "graph\sub\b.png".
std::string JoinGameName(const std::string& folder, const std::string& name)
{
    return GameName(folder + name);
}

std::string CheckGameName(const std::string& gameName)
{
    if (gameName.empty())
        return "empty name";
    if (gameName.front() == '\\')
        return "name starts with a separator";
    // Read as unsigned, so bytes above 127 are large numbers here and not negative ones.
    for (unsigned char c : gameName) {
        if (c <= 32 || c >= 127)
            return "name is not printable ASCII without spaces";
        if (c == ':')
            return "name holds a colon";
    }
    size_t start = 0;
    // The equal sign lets a trailing backslash be caught: for "a\" the last round starts at 2, the
    // length, and finds an empty part.
    while (start <= gameName.size()) {
        size_t end = gameName.find('\\', start);
        if (end == std::string::npos)
            end = gameName.size();
        std::string part = gameName.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return "name has an empty, \".\" or \"..\" part";
        start = end + 1;
    }
    return "";
}

bool IsLooseOnly(const std::string& gameName)
{
    // One rule for the packer and the baker.
    return PackIsDiskOnly(gameName);
}

bool IsXmlName(const std::string& gameName)
{
    std::string ext = Extension(gameName);
    // A .txt file counts as XML unless it is called links.txt, in whatever folder and case.
    if (ext == "txt")
        return Lower(BaseName(gameName)) != "links.txt";
    return ext == "xml" || ext == "psi" || ext == "psb" || ext == "lfx" || ext == "recipe";
}

bool IsTextName(const std::string& gameName)
{
    return IsXmlName(gameName) || Extension(gameName) == "txt";
}

// Replaces what out held. If the file cannot be opened out is left as it was; after a read error
// it holds the part read so far.
bool ReadFile(const std::string& path, std::vector<uint8_t>* out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        std::fprintf(stderr, "bake: cannot read %s\n", path.c_str());
        return false;
    }
    out->clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out->insert(out->end(), buf, buf + n);
    // fread gives 0 both at the end of the file and on an error, so ferror has to tell them apart.
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok)
        std::fprintf(stderr, "bake: cannot read %s\n", path.c_str());
    return ok;
}

bool MakeParentFolders(const std::string& path)
{
    fs::path parent = fs::path(path).parent_path();
    // A bare file name has no parent, so there is nothing to create. Folders that exist already
    // are no error either.
    if (parent.empty())
        return true;
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) {
        std::fprintf(stderr, "bake: cannot make the folder %s\n", parent.string().c_str());
        return false;
    }
    return true;
}

bool WriteFile(const std::string& path, const void* data, size_t size)
{
    if (!MakeParentFolders(path))
        return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "bake: cannot write %s\n", path.c_str());
        return false;
    }
    // Size 0 makes an empty file without looking at data, which may then be null.
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "bake: cannot write %s\n", path.c_str());
    return ok;
}

// A root that is missing or no folder gives an empty list, not an error.
std::vector<std::string> ListFiles(const std::string& root)
{
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(root, ec))
        return out;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        out.push_back(fs::relative(it->path(), root, ec).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace bake
