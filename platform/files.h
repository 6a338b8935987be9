#ifndef PLATFORM_FILES_H
#define PLATFORM_FILES_H
/*
 * Files: the only road from the game to the file system.
 *
 * Paths handed in may be spelled as the game spells them, with backslashes;
 * NativePath turns them into the file system's own form: every backslash
 * becomes a slash, and a path component that does not exist in the exact
 * case is matched without regard to case.
 */
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DirEntry {
    std::string name;
    bool isFolder = false;
};

// A read-only mapping of a whole file. Empty when the file could not be mapped.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool IsValid() const { return m_valid; }
    const uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    friend class PlatformFiles;
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    bool m_valid = false;
    bool m_mapped = false; // false for a file of size 0, which has no mapping
};

class PlatformFiles {
public:
    // programFolder and userFolder empty: the executable's folder and
    // $XDG_DATA_HOME/Quillmoor6 (else ~/.local/share/Quillmoor6).
    explicit PlatformFiles(std::string programFolder = std::string(), std::string userFolder = std::string());

    // The program folder with a trailing slash.
    const std::string& ProgramFolder() const { return m_programFolder; }
    // The per-user folder with a trailing slash, created with its parents on
    // first use; empty when it cannot be created.
    std::string UserFolder();

    // The file system's spelling of a path (see above).
    std::string NativePath(const std::string& path) const;

    // Reads a whole file. False when it cannot be opened or read.
    bool ReadFile(const std::string& path, std::vector<uint8_t>& out) const;
    // Size of an existing regular file; -1 when it cannot be opened.
    int64_t FileSize(const std::string& path) const;
    // Reads the file into a buffer of at least its size; the number of bytes
    // read, or -1 on failure.
    int64_t ReadInto(const std::string& path, void* buffer, size_t capacity) const;
    MappedFile Map(const std::string& path) const;

    bool Exists(const std::string& path) const;
    bool IsFolder(const std::string& path) const;
    bool CreateFolder(const std::string& path) const;    // with its parents
    bool Remove(const std::string& path) const;
    bool Rename(const std::string& from, const std::string& to) const;

    // Replaces the file's contents without ever truncating the old file: the
    // bytes go to a temporary file in the same folder, which is flushed and
    // then renamed over the old one. False (and the old file untouched) on
    // any failure.
    bool WriteFileAtomic(const std::string& path, const void* data, size_t size) const;

    // Entries of a folder whose names match a pattern of * and ? (case-insensitive),
    // sorted bytewise by name; "." and ".." are left out. pattern is the whole
    // path with the pattern in its last component, e.g. "C:\game\shot???.bmp".
    std::vector<DirEntry> Enumerate(const std::string& pattern) const;

private:
    std::string m_programFolder;
    std::string m_userFolder;
    bool m_userFolderReady = false;
};

// Wildcard match of * and ?, without regard to ASCII case.
bool WildcardMatch(const char* pattern, const char* name);

#endif
