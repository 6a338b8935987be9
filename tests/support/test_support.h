#ifndef TESTS_SUPPORT_TEST_SUPPORT_H
#define TESTS_SUPPORT_TEST_SUPPORT_H
/*
 * Shared test fixtures: scratch folders and the headless platform.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/headless/headless.h"

// A scratch folder, removed with everything in it at the end of its life.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder with a trailing slash.
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& relative) const { return m_path + relative; }
    // Writes a file below the folder, creating its parents.
    void Write(const std::string& relative, const std::string& content) const;
    void Write(const std::string& relative, const std::vector<uint8_t>& content) const;
    std::string Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

private:
    std::string m_path;
};

// The headless platform installed as g_platform for one test, with scratch
// program and per-user folders (a program folder given in the options is
// kept, e.g. the baked content tree). Releases an engine it created.
class HeadlessEnv {
public:
    explicit HeadlessEnv(HeadlessOptions options = HeadlessOptions());
    ~HeadlessEnv();

    HeadlessClock& Clock() { return *platform->hclock; }
    HeadlessWindowSystem& Windows() { return *platform->hwindows; }
    HeadlessDialogs& Dialogs() { return *platform->hdialogs; }

    // engineCreate with the states of a windowed 1366 by 768 game without
    // engine sound or splash; System_Initiate is left to the test.
    Engine* CreateEngine();
    // CreateEngine and System_Initiate; null when the start fails.
    Engine* StartEngine();

    TempDir programDir;
    TempDir userDir;
    std::unique_ptr<HeadlessPlatform> platform;

private:
    Engine* m_engine = nullptr;
};

// Collects every line the engine logs (through g_engineHooks.logLine) for
// its lifetime; one capture at a time. Works with the real engine and with
// any Engine double that passes its lines to the hook.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // True when a line holds the text.
    bool Has(const std::string& text) const;
    // Lines that hold the text.
    size_t Count(const std::string& text) const;

    std::vector<std::string> lines;

private:
    void (*m_previous)(const char*) = nullptr;
};

// Source and build folders of the project, each with a trailing slash:
// Q6_SOURCE_DIR and Q6_BINARY_DIR from the test environment, else the
// folders this build was configured with, so that a test program runs
// outside ctest too.
std::string SourceDir();
std::string BinaryDir();

// The path of something a test reads below the source or the build folder.
// When it is not there, the running test fails with a message that names
// it, rather than later on an empty read.
std::string SourcePath(const std::string& relative);
std::string BuildPath(const std::string& relative);
// True when the build baked the demo content ("game/data.bin" in the build
// folder); a build that bakes none (Q6_CONTENT off) gives false. A build
// folder that is not there at all fails the running test, naming it.
bool GameContentBaked();

// A table case's label as a test name: letters and digits are kept, '-' and
// '+' become "minus" and "plus", anything else one underscore between words;
// "empty" for nothing. Names stay the same from build to build.
std::string TestCaseName(const std::string& label);

// For INSTANTIATE_TEST_SUITE_P: each case is named by its `name` member.
struct NamedCase {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const
    {
        return TestCaseName(info.param.name);
    }
};

#endif
