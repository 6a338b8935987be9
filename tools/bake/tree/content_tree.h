#ifndef TOOLS_BAKE_TREE_CONTENT_TREE_H
#define TOOLS_BAKE_TREE_CONTENT_TREE_H
/*
 * Names and folders of the content tree.
 *
 * A game name is a relative path as the game spells it, with backslashes
 * ("graph\loading\loading.xml"); on disk the same file lies under the tree's
 * root with slashes. What the game reads only from the disk (the "logo"
 * folder, videos, "links.txt") is loose: it goes beside "data.bin" instead
 * of into it.
 */
#include <cstdint>
#include <string>
#include <vector>

namespace bake {

// Turns slashes into backslashes and drops a leading "./".
std::string GameName(const std::string& relative);
// The file's path below root ("graph\a.png" -> root + "/graph/a.png").
std::string DiskPath(const std::string& root, const std::string& gameName);
// The folder part of a game name with its trailing backslash ("" for none).
std::string GameFolder(const std::string& gameName);
// folder + name, where name may be relative to the folder.
std::string JoinGameName(const std::string& folder, const std::string& name);

// Empty when the name is fit for the tree, else why not: only printable
// ASCII without spaces, no empty, "." or ".." part, no leading separator,
// no colon.
std::string CheckGameName(const std::string& gameName);

// True for names the game reads only from the disk.
bool IsLooseOnly(const std::string& gameName);
// True for files whose text must parse as XML.
bool IsXmlName(const std::string& gameName);
// True for files written by hand as text (they must be ASCII).
bool IsTextName(const std::string& gameName);

// Lower-cased copy, for the case-insensitive comparisons of the resource
// cache and of the disk.
std::string Lower(const std::string& s);

// Whole-file helpers; false with a line on stderr on failure. WriteFile
// creates the parent folders.
bool ReadFile(const std::string& path, std::vector<uint8_t>* out);
bool WriteFile(const std::string& path, const void* data, size_t size);
bool MakeParentFolders(const std::string& path);

// Every regular file below root as a relative path with slashes, sorted
// byte by byte (so the walk does not depend on the file system's order).
std::vector<std::string> ListFiles(const std::string& root);

} // namespace bake

#endif
