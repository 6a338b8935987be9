#ifndef TOOLS_PACK_PACK_WRITER_H
#define TOOLS_PACK_PACK_WRITER_H
/*
 * The packer: writes "data.bin" from a content folder.
 *
 * Names are the files' paths relative to the folder with backslashes between
 * folders, exactly as the game asks for them. Entries are written in byte
 * order of their names, so the same input always gives the same bytes.
 * What the game reads only from disk stays out (see PackIsDiskOnly).
 *
 * Every operation needs g_platform with its files (the pack reader reads the
 * result back through it); PackMain installs one when none is set.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PackSource {
    std::string name;          // as the game spells it, e.g. "dialogs\game.txt"
    std::vector<uint8_t> data; // the file's bytes, unscrambled
};

// Null when name may go into a pack; otherwise a short reason: empty, longer
// than the format allows, a slash, a colon or a NUL byte in it, a leading or
// doubled separator, or a "." or ".." component.
const char* PackNameProblem(std::string_view name);

// True for what the game reads only from disk: videos (by extension), the
// "logo" folder and "links.txt" at the top (both in any case).
bool PackIsDiskOnly(std::string_view name);

// Reads every file below folder into out (appended, in folder order),
// leaving out what PackIsDiskOnly names and the files in skipPaths (the
// output and its temporary, when they lie inside the folder). *leftOut,
// when given, counts what was left out (a folder counts once). False with a
// message in error when a folder or file cannot be read or a file name
// holds a backslash.
bool PackCollect(const std::string& folder, const std::vector<std::string>& skipPaths,
                 std::vector<PackSource>& out, std::string& error, int* leftOut = nullptr);

// Sorts sources by name and lays out the pack's bytes in out. False with a
// message in error when a name is refused (PackNameProblem), a file is
// empty, a name is given twice, there is nothing to pack, or a limit of the
// format is passed. Names that differ only in letter case are packed, with
// a line for each pair in warnings.
bool PackBuild(std::vector<PackSource>& sources, std::vector<uint8_t>& out, std::string& error,
               std::vector<std::string>& warnings);

// Writes bytes to path through a flushed temporary file renamed into place,
// then opens the result with the game's pack reader and compares every entry
// with sorted (as PackBuild left it). False with a message in error when the
// write or the check fails; a file that fails the check is removed, so the
// game never starts on a bad pack.
bool PackWriteAndCheck(const std::string& path, const std::vector<uint8_t>& bytes,
                       const std::vector<PackSource>& sorted, std::string& error);

// The command line: pack <content folder> <output file>. 0 on success, 1 on
// a failure, 2 on wrong arguments; messages go to stdout and stderr.
int PackMain(int argc, char** argv);

#endif
