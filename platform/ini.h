#ifndef PLATFORM_INI_H
#define PLATFORM_INI_H
/*
 * Private-profile (INI) files with the Windows semantics.
 *
 * Section and key names are compared without regard to ASCII case; the
 * first matching section and the first matching key in it count. A missing
 * key gives the default. A new key is appended at the end of its section,
 * a new section at the end of the file. CRLF and LF line ends are both read;
 * everything else in the file (comments, blank lines, other keys, a UTF-8
 * byte-order mark, the file's own line ends) is kept as it is. A write
 * rewrites the file whole through PlatformFiles::WriteFileAtomic, so the old
 * file is never truncated.
 *
 * path is spelled as the engine spells it (backslashes allowed); it goes
 * through PlatformFiles (g_platform->files), which maps it with NativePath.
 * Every call reads the file afresh; nothing is cached. Main thread only
 * (calls are serialised by a lock all the same).
 */
#include <string>
#include <vector>

// The key's value as an integer, as GetPrivateProfileInt reads it: leading
// blanks, an optional sign and the leading decimal digits ("12ab" is 12,
// "abc" is 0; overflow wraps to 32 bits). def when the file, the section or
// the key is missing, when the value is empty, or when section or key is null.
int PlatformIni_ReadInt(const std::string& path, const char* section, const char* key, int def);

// The key's value, blanks around it removed and one pair of matching quotes
// ("..." or '...') around the whole value stripped. def (null: "") when the
// file, the section or the key is missing, or when section or key is null.
// A key present with an empty value gives "".
std::string PlatformIni_ReadString(const std::string& path, const char* section, const char* key, const char* def);

// Sets the key's value, creating the file, the section and the key as
// needed; an existing key keeps its place and its spelling. value null
// removes the key; key null removes the whole section. False when the file
// cannot be read or written (the old file is then untouched), when section
// is null, or when a name or the value holds a line break, a key holds '='
// or a section name holds ']' (they could not be read back).
bool PlatformIni_WriteString(const std::string& path, const char* section, const char* key, const char* value);

struct PlatformIniValue {
    const char* section;
    const char* key;
    const char* value;
};

// Several writes of PlatformIni_WriteString, in order, put into the file in
// one rewrite: a failure part-way leaves the old file whole, never a mix of
// old and new values. False (and nothing written) when any one of them is
// refused by the rules above, or the file cannot be read or written.
bool PlatformIni_WriteStrings(const std::string& path, const std::vector<PlatformIniValue>& values);

#endif
