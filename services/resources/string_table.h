#ifndef SERVICES_RESOURCES_STRING_TABLE_H
#define SERVICES_RESOURCES_STRING_TABLE_H
/*
 * The localised strings of "strings.xml".
 *
 * Every text the game shows is written in English in the data or the code;
 * the table maps that English text (the key, single-byte, compared byte by
 * byte, case-sensitive) to the text to show, with an optional picture,
 * scale, line spacing and offset. A text without an entry is shown as it is.
 *
 * Main thread only; read-only after loading. Pointers handed out stay valid
 * until the next load.
 */
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

struct StringEntry {
    std::string tr;     // the text to show
    std::string png;    // a picture to show with it; empty for none
    double scale = 0;
    int line_space = 0;
    int dx = 0;         // picture offset in virtual pixels
    int dy = 0;
};

class CStringTable {
public:
    // Empties the table and reads "strings.xml" (pack first, then disk).
    // A missing or broken file leaves the table empty.
    void Load();
    // Empties the table and fills it from the text of a strings file. False
    // when the text does not parse; the table is then empty.
    bool LoadFromMemory(const void* data, size_t size);

    // The entry's text when key is present (possibly empty); otherwise key
    // itself, the very pointer passed in (null gives null).
    const char* GetText(const char* key) const;
    // The entry's picture name (possibly empty) with its offsets in *dx and
    // *dy when key is present; null, with *dx and *dy untouched, otherwise.
    // Null out-pointers are skipped.
    const char* GetPicture(const char* key, int* dx, int* dy) const;
    // When *text is a key whose text is not empty: *text becomes that text,
    // *scale and *lineSpace the entry's values, and the result is true.
    // Otherwise false and nothing is changed. Null out-pointers are skipped.
    bool Translate(const char** text, double* scale, int* lineSpace) const;

    size_t Count() const { return m_entries.size(); }

private:
    const StringEntry* Find(const char* key) const;

    std::map<std::string, StringEntry, std::less<>> m_entries;
};

// The table, made and loaded by the start-up; never deleted.
extern CStringTable* g_strings;

// For g_engineHooks.getText: g_strings->GetText, or key itself when there is
// no table.
const char* Strings_GetText(const char* key);

#endif
