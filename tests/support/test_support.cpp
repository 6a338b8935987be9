/*
 * Gives tests scratch folders, a headless platform with an optional engine, a recorder for engine
 * log lines, and lookups of project files. A HeadlessEnv builds on two TempDirs and publishes its
 * platform and engine through the globals g_platform and g_engine, which its destructor clears
 * again, so two of them must not overlap. LogCapture likewise swaps a global hook and puts the old
 * one back. The path functions take a folder from the environment or the build configuration and
 * record a test failure when the target is absent.
 */
#include "support/test_support.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/engine_hooks.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

TempDir::TempDir()
{
    std::string tmpl = (fs::temp_directory_path() / "q6test-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place, so it needs a writable buffer
    // with its own terminating zero.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    char* p = mkdtemp(buf.data());
    m_path = std::string(p ? p : "/tmp") + "/";
}

TempDir::~TempDir()
{
    // The overload with an error code reports failures there instead of throwing, which a
    // destructor must not do.
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

void TempDir::Write(const std::string& relative, const std::string& content) const
{
    fs::path p = fs::path(m_path) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << content;
}

void TempDir::Write(const std::string& relative, const std::vector<uint8_t>& content) const
{
    Write(relative, std::string(content.begin(), content.end()));
}

std::string TempDir::Read(const std::string& relative) const
{
    std::ifstream in(fs::path(m_path) / relative, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool TempDir::Exists(const std::string& relative) const
{
    return fs::exists(fs::path(m_path) / relative);
}

HeadlessEnv::HeadlessEnv(HeadlessOptions options)
{
    if (options.programFolder.empty())
        options.programFolder = programDir.Path();
    // Unlike the program folder, a user folder given by the caller is always replaced.
    options.userFolder = userDir.Path() + "Quillmoor6/";
    platform = HeadlessPlatform_Create(options);
    g_platform = platform.get();
}

HeadlessEnv::~HeadlessEnv()
{
    // The engine goes first, while g_platform still points at a live platform. The members die
    // after this body in reverse order, so the platform ends before the two folders are removed.
    if (m_engine) {
        m_engine->Release();
        m_engine = nullptr;
    }
    g_engine = nullptr;
    g_platform = nullptr;
}

Engine* HeadlessEnv::CreateEngine()
{
    m_engine = engineCreate(ENGINE_VERSION);
    if (!m_engine)
        return nullptr;
    g_engine = m_engine;
    m_engine->System_SetStateBool(ENGINE_WINDOWED, true);
    m_engine->System_SetStateBool(ENGINE_USESOUND, false);
    m_engine->System_SetStateBool(ENGINE_SHOWSPLASH, false);
    m_engine->System_SetStateBool(ENGINE_ZBUFFER, true);
    m_engine->System_SetStateBool(ENGINE_ZTEST, false);
    m_engine->System_SetStateInt(ENGINE_SCREENWIDTH, 1366);
    m_engine->System_SetStateInt(ENGINE_SCREENHEIGHT, 768);
    m_engine->System_SetStateString(ENGINE_TITLE, "Quillmoor 6");
    return m_engine;
}

Engine* HeadlessEnv::StartEngine()
{
    // After a failed System_Initiate the engine stays in m_engine, and the destructor releases it.
    Engine* e = CreateEngine();
    if (!e || !e->System_Initiate())
        return nullptr;
    return e;
}

namespace {

LogCapture* g_capture = nullptr;

void CaptureLine(const char* line)
{
    if (g_capture)
        g_capture->lines.emplace_back(line);
}

std::string FolderFrom(const char* variable, const char* configured)
{
    const char* s = std::getenv(variable);
    // A variable that is set but empty counts as unset.
    std::string folder = s && s[0] ? s : configured;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

std::string Existing(const std::string& folder, const char* variable, const std::string& relative)
{
    std::string path = folder + relative;
    std::error_code ec;
    // ADD_FAILURE marks the test failed but does not stop it, so the path is returned in either
    // case.
    if (!fs::exists(path, ec)) {
        ADD_FAILURE() << "test data not found: " << path << " (the folder " << folder << " comes from "
                      << variable << " or from the build's configuration; run the test from its build tree "
                      << "or set " << variable << ")";
    }
    return path;
}

} // namespace

LogCapture::LogCapture()
    : m_previous(g_engineHooks.logLine)
{
    // The previous hook was already saved in the initialiser list, before it is replaced here.
    g_capture = this;
    g_engineHooks.logLine = &CaptureLine;
}

LogCapture::~LogCapture()
{
    g_engineHooks.logLine = m_previous;
    g_capture = nullptr;
}

bool LogCapture::Has(const std::string& text) const
{
    return Count(text) > 0;
}

size_t LogCapture::Count(const std::string& text) const
{
    size_t n = 0;
    // Each comparison adds 0 or 1, so a line that holds the text twice counts once.
    for (const std::string& l : lines)
        n += l.find(text) != std::string::npos;
    return n;
}

std::string SourceDir()
{
    return FolderFrom("Q6_SOURCE_DIR", Q6_CONFIGURED_SOURCE_DIR);
}

std::string BinaryDir()
{
    return FolderFrom("Q6_BINARY_DIR", Q6_CONFIGURED_BINARY_DIR);
}

std::string SourcePath(const std::string& relative)
{
    return Existing(SourceDir(), "Q6_SOURCE_DIR", relative);
}

std::string BuildPath(const std::string& relative)
{
    return Existing(BinaryDir(), "Q6_BINARY_DIR", relative);
}

bool GameContentBaked()
{
    std::error_code ec;
    // Called only for the failure it records when the build folder itself is absent.
    BuildPath("");
    return fs::exists(BinaryDir() + "game/data.bin", ec);
}

std::string TestCaseName(const std::string& label)
{
    std::string out;
    bool gap = false;
    for (size_t i = 0; i < label.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(label[i]);
        // A sign counts only before a digit and not after a letter or digit: "x -1" gives
        // "x_minus1", but "a-1" gives "a_1".
        const bool signOfNumber = (c == '-' || c == '+') && i + 1 < label.size()
            && std::isdigit(static_cast<unsigned char>(label[i + 1]))
            && (i == 0 || !std::isalnum(static_cast<unsigned char>(label[i - 1])));
        if (!std::isalnum(c) && !signOfNumber) {
            gap = true;
            continue;
        }
        // The underscore waits for the next kept character, so "(a)" becomes plain "a" with none
        // at either end.
        if (gap && !out.empty())
            out += '_';
        gap = false;
        if (signOfNumber)
            out += c == '-' ? "minus" : "plus";
        else
            out += char(c);
    }
    if (out.empty())
        return label.empty() ? "empty" : "sign";
    return out;
}
