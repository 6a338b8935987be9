/*
 * Gives file access to callers that use Windows habits, with backslashes and careless letter case,
 * on a case-sensitive POSIX system. The public file operations first pass their path through
 * NativePath, which finds the existing spelling, and then make plain system calls. Failures come
 * back as false, -1, an empty result or an invalid mapping. The program and user folders are fixed
 * at construction, but the user folder is created only when UserFolder is first asked for it.
 */
#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// An empty string stays empty, because a lone slash would turn "no folder" into the root folder.
std::string WithSlash(std::string s)
{
    if (!s.empty() && s.back() != '/')
        s += '/';
    return s;
}

std::string ExecutableFolder()
{
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so one byte is held back for the one added below.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return "./";
    buf[n] = 0;
    std::string path(buf);
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string DefaultUserFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored and HOME is tried next.
    if (xdg && xdg[0] == '/')
        return WithSlash(xdg) + "Quillmoor6/";
    const char* home = std::getenv("HOME");
    if (home && home[0])
        return WithSlash(home) + ".local/share/Quillmoor6/";
    return "./Quillmoor6/";
}

bool IsDir(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

// Finds an entry of dir whose name equals want without regard to ASCII case.
bool FindCaseless(const std::string& dir, const std::string& want, std::string* found)
{
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return false;
    bool ok = false;
    // If several names differ only in case, the first one the directory happens to list wins.
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, want.c_str()) == 0) {
            *found = e->d_name;
            ok = true;
            break;
        }
    }
    closedir(d);
    return ok;
}

} // namespace

MappedFile::~MappedFile()
{
    // An empty file is valid without being mapped, so m_mapped, not m_valid, decides whether there
    // is anything to unmap.
    if (m_mapped)
        munmap(const_cast<uint8_t*>(m_data), m_size);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
{
    *this = std::move(other);
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        // The old mapping is released before being overwritten. Emptying the other object
        // afterwards keeps two destructors from unmapping the same memory.
        if (m_mapped)
            munmap(const_cast<uint8_t*>(m_data), m_size);
        m_data = other.m_data;
        m_size = other.m_size;
        m_valid = other.m_valid;
        m_mapped = other.m_mapped;
        other.m_data = nullptr;
        other.m_size = 0;
        other.m_valid = false;
        other.m_mapped = false;
    }
    return *this;
}

PlatformFiles::PlatformFiles(std::string programFolder, std::string userFolder)
    : m_programFolder(programFolder.empty() ? ExecutableFolder() : WithSlash(programFolder))
    , m_userFolder(userFolder.empty() ? DefaultUserFolder() : WithSlash(userFolder))
{
}

std::string PlatformFiles::UserFolder()
{
    // The flag is set only after success, so a failed creation is tried again on the next call. An
    // empty string signals the failure.
    if (!m_userFolderReady) {
        if (!CreateFolder(m_userFolder))
            return std::string();
        m_userFolderReady = true;
    }
    return m_userFolder;
}

// If the disk holds data/cards.png, the path "Data\Cards.PNG" becomes "data/cards.png". A part
// with no match is kept as written, so the result also serves for files yet to be created.
std::string PlatformFiles::NativePath(const std::string& path) const
{
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.empty() || PathExists(p))
        return p;

    // Walk the components and mend the case of each that is missing.
    std::string out;
    size_t pos = 0;
    if (p[0] == '/') {
        out = "/";
        pos = 1;
    }
    while (pos <= p.size()) {
        size_t next = p.find('/', pos);
        std::string comp = p.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        if (!comp.empty()) {
            std::string candidate = out + comp;
            // An exact match is preferred over one that differs in case. The lookup uses out,
            // whose earlier parts have already been mended.
            if (!PathExists(candidate)) {
                std::string found;
                if (FindCaseless(out, comp, &found))
                    candidate = out + found;
            }
            out = candidate;
        }
        if (next == std::string::npos)
            break;
        out += '/';
        pos = next + 1;
    }
    return out;
}

int64_t PlatformFiles::FileSize(const std::string& path) const
{
    struct stat st;
    // Folders and other non-regular files give -1, just like missing ones.
    if (stat(NativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return st.st_size;
}

// Returns the bytes read, which is less than capacity when the file is shorter. The loop is needed
// because one read may deliver only part, and a signal may interrupt it.
int64_t PlatformFiles::ReadInto(const std::string& path, void* buffer, size_t capacity) const
{
    int fd = open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    size_t total = 0;
    while (total < capacity) {
        ssize_t n = read(fd, static_cast<char*>(buffer) + total, capacity - total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            close(fd);
            return -1;
        }
        if (n == 0)
            break;
        total += size_t(n);
    }
    close(fd);
    return int64_t(total);
}

bool PlatformFiles::ReadFile(const std::string& path, std::vector<uint8_t>& out) const
{
    int64_t size = FileSize(path);
    if (size < 0)
        return false;
    out.resize(size_t(size));
    int64_t got = ReadInto(path, out.data(), out.size());
    // A file that shrank after its size was taken gives a short read; out is then emptied rather
    // than left half filled.
    if (got != size) {
        out.clear();
        return false;
    }
    return true;
}

MappedFile PlatformFiles::Map(const std::string& path) const
{
    MappedFile mf;
    int fd = open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return mf;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return mf;
    }
    // mmap refuses a length of zero, so an empty file becomes a valid result with no mapping.
    if (st.st_size == 0) {
        close(fd);
        mf.m_valid = true;
        return mf;
    }
    void* p = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays in place after the descriptor is closed.
    close(fd);
    if (p == MAP_FAILED)
        return mf;
    mf.m_data = static_cast<const uint8_t*>(p);
    mf.m_size = size_t(st.st_size);
    mf.m_valid = true;
    mf.m_mapped = true;
    return mf;
}

bool PlatformFiles::Exists(const std::string& path) const
{
    return PathExists(NativePath(path));
}

bool PlatformFiles::IsFolder(const std::string& path) const
{
    return IsDir(NativePath(path));
}

// Creates missing parents first by calling itself with the last part cut off: for "a/b/c" it makes
// "a", then "a/b", then "a/b/c". A folder that already exists counts as success.
bool PlatformFiles::CreateFolder(const std::string& path) const
{
    std::string p = NativePath(path);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (p.empty())
        return false;
    if (IsDir(p))
        return true;
    size_t slash = p.rfind('/');
    if (slash != std::string::npos && slash > 0 && !CreateFolder(p.substr(0, slash)))
        return false;
    // Another process may create the folder between the check and mkdir, so EEXIST is accepted if
    // a folder is really there.
    return mkdir(p.c_str(), 0755) == 0 || (errno == EEXIST && IsDir(p));
}

bool PlatformFiles::Remove(const std::string& path) const
{
    return unlink(NativePath(path).c_str()) == 0;
}

bool PlatformFiles::Rename(const std::string& from, const std::string& to) const
{
    return rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

// The data goes to a temporary file that then replaces the target in one step, so a reader finds
// the old content or the new, not a mixture. The temporary file sits beside the target because
// rename cannot cross file systems.
bool PlatformFiles::WriteFileAtomic(const std::string& path, const void* data, size_t size) const
{
    std::string target = NativePath(path);
    std::string temp = target + ".tmp";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    bool ok = true;
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        p += n;
        left -= size_t(n);
    }
    // Data is flushed to disk before the rename; otherwise a power loss could leave the new name
    // on incomplete content.
    if (ok && fsync(fd) != 0)
        ok = false;
    if (close(fd) != 0)
        ok = false;
    if (ok && rename(temp.c_str(), target.c_str()) != 0)
        ok = false;
    // On failure only the temporary file is removed, and the old target stays as it was.
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

// Wildcards work in the last part only: "saves\*.sav" lists the folder "saves/" with the mask
// "*.sav". A folder that cannot be opened gives an empty list.
std::vector<DirEntry> PlatformFiles::Enumerate(const std::string& pattern) const
{
    std::vector<DirEntry> out;
    std::string p(pattern);
    std::replace(p.begin(), p.end(), '\\', '/');
    size_t slash = p.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : p.substr(0, slash + 1);
    std::string mask = slash == std::string::npos ? p : p.substr(slash + 1);
    if (mask == "*.*")
        mask = "*"; // as on Windows, where it also matches names without a dot
    dir = NativePath(dir);
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return out;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        if (!WildcardMatch(mask.c_str(), e->d_name))
            continue;
        DirEntry entry;
        entry.name = e->d_name;
        entry.isFolder = IsDir(WithSlash(dir) + e->d_name);
        out.push_back(std::move(entry));
    }
    closedir(d);
    // readdir promises no order; sorting by byte value makes the result repeatable, with capitals
    // before small letters.
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
}

// Letter case is ignored for A to Z only, and the whole name must match, not just a part of it.
bool WildcardMatch(const char* pattern, const char* name)
{
    // Iterative match with back-tracking to the last star.
    const char* star = nullptr;
    const char* resume = nullptr;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && lower(*pattern) == lower(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            // On a mismatch the last star takes in one more character and matching resumes after
            // it. For "*ab" and "aab", the second "a" fails against "b", the star absorbs the
            // first "a", and "ab" then matches.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over at the end match nothing, so "save*" also accepts "save".
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}
