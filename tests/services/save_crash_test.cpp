/*
 * Saves that survive a crash. A child process loads "Settings.dat" or
 * "Profiles.dat", changes it and saves it, and is killed with SIGKILL
 * part-way through the save, in two ways:
 *
 * - stepped: the child runs under ptrace and stops at the entry and the exit
 *   of every system call of the save; it is killed at the first stop, then
 *   in a new run at the second, and so on until a run reaches its end;
 * - timed: the child saves two versions in turn, over and over, and is
 *   killed after a random delay spread over several saves.
 *
 * After every kill the file must be whole: byte for byte the old file or a
 * new one (or still missing where there was none), and the game's loader
 * must read it. A damaged old file must never be lost either: it is either
 * still in place or kept aside. One complete save afterwards must clean up
 * what the killed one left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include "services/persistence/profiles.h"
#include "services/persistence/settings.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// Child processes

struct ChildRun {
    bool finished = false; // ran to its end and exited with 0
    bool killed = false;   // killed where it was asked to be
    long syscall = -1;     // the system call it stood in when killed
    std::string problem;   // the run itself went wrong
};

long CurrentSyscall(pid_t pid)
{
#if defined(__x86_64__)
    user_regs_struct regs {};
    if (ptrace(PTRACE_GETREGS, pid, nullptr, &regs) == 0)
        return long(regs.orig_rax);
#else
    (void)pid;
#endif
    return -1;
}

// Runs prepare, then save, in a child that is killed at its stop-th
// system-call stop (entries and exits counted from the start of save).
ChildRun RunKilledAtStop(int stop, const std::function<void()>& prepare, const std::function<void()>& save)
{
    ChildRun run;
    const pid_t pid = fork();
    if (pid < 0) {
        run.problem = "fork failed";
        return run;
    }
    if (pid == 0) {
        prepare();
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(3);
        raise(SIGSTOP);
        save();
        _exit(0);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
        run.problem = WIFEXITED(status) && WEXITSTATUS(status) == 3 ? "ptrace is not available" : "no first stop";
        if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        return run;
    }
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    int stops = 0;
    long deliver = 0;
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(deliver)) != 0) {
            run.problem = "ptrace lost the child";
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return run;
        }
        if (waitpid(pid, &status, 0) != pid) {
            run.problem = "waitpid failed";
            return run;
        }
        if (WIFEXITED(status)) {
            run.finished = WEXITSTATUS(status) == 0;
            if (!run.finished)
                run.problem = "the child exited with " + std::to_string(WEXITSTATUS(status));
            return run;
        }
        if (WIFSIGNALED(status)) {
            run.problem = "the child died of signal " + std::to_string(WTERMSIG(status));
            return run;
        }
        deliver = 0;
        if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
            if (++stops == stop) {
                run.syscall = CurrentSyscall(pid);
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                run.killed = true;
                return run;
            }
        } else {
            deliver = WSTOPSIG(status); // the child's own signal goes on to it
        }
    }
}

// Runs prepare, then save over and over, in a child; once it has saved once
// it is killed after delayUs microseconds. False when the child never got
// that far.
bool RunKilledAfter(int delayUs, const std::function<void()>& prepare, const std::function<void(int round)>& save)
{
    int ready[2];
    if (pipe(ready) != 0)
        return false;
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        close(ready[0]);
        prepare();
        for (int round = 0;; ++round) {
            save(round);
            if (round == 0 && write(ready[1], "r", 1) != 1)
                _exit(4);
        }
    }
    close(ready[1]);
    char c = 0;
    const bool started = read(ready[0], &c, 1) == 1;
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return started;
}

// ---------------------------------------------------------------------------
// The files

const char kOldSettings[] = "; the player's own note\r\n"
                            "[Audio]\r\n"
                            "SoundVol=40\r\n"
                            "MusicVol=30\r\n"
                            "[Graphics]\r\n"
                            "Fullscreen=0\r\n"
                            "Widescreen=1\r\n"
                            "Unknown=kept\r\n";

const char kDamagedProfiles[] = "<?xml version=\"1.0\" ?>\n"
                                "<meta active=\"0\" />\n"
                                "<profile name=\"Kept\" level=\"3\" CoinsCount=\"20\" />\n"
                                "<profile level=\"9\" />\n";

// What a save case does in the child. prepare loads the old file and
// changes it; vary sets one of two versions of the change (the timed kills
// save both in turn); save writes it.
struct SaveCase {
    const char* name;
    const char* file;      // below the per-user folder
    std::string (*old)();  // the old file; empty for none
    bool damaged;          // the old file cannot be read as it stands
    void (*prepare)();
    void (*vary)(int variant);
    void (*save)();
    // The loaded state as a short text, for the loader check.
    std::string (*loaded)();
};

std::unique_ptr<CSettings> g_childSettings;
std::unique_ptr<CProfiles> g_childProfiles;

std::string NoFile()
{
    return std::string();
}

std::string OldSettings()
{
    return kOldSettings;
}

std::string GoldenProfiles()
{
    std::vector<uint8_t> bytes;
    if (!g_platform->files->ReadFile(SourcePath("tests/fixtures/profiles/Profiles.dat"), bytes))
        return std::string();
    return std::string(bytes.begin(), bytes.end());
}

std::string DamagedProfiles()
{
    return kDamagedProfiles;
}

void PrepareSettings()
{
    g_childSettings = std::make_unique<CSettings>();
    g_childSettings->Init();
}

void VarySettings(int variant)
{
    g_childSettings->SoundVol = variant ? 7 : 85;
    g_childSettings->MusicVol = variant ? 100 : 0;
    g_childSettings->Fullscreen = variant != 0;
    g_childSettings->CustomCursor = variant != 0;
}

void SaveSettings()
{
    g_childSettings->Save();
}

std::string LoadedSettings()
{
    CSettings s;
    s.Init();
    return std::to_string(s.SoundVol) + " " + std::to_string(s.MusicVol) + " " + std::to_string(s.Fullscreen) + " "
        + std::to_string(s.Widescreen) + " " + std::to_string(s.CustomCursor);
}

void PrepareProfiles()
{
    g_childProfiles = std::make_unique<CProfiles>();
    g_childProfiles->Load();
    // Enough players that the new file is several times the old one.
    for (int i = 0; i < 60; ++i)
        g_childProfiles->AddProfile(("Player of round " + std::to_string(i)).c_str(), i % 2);
    g_childProfiles->SetActiveProfile(0);
}

void VaryProfiles(int variant)
{
    g_childProfiles->SetCoins(variant ? 11 : 5);
    g_childProfiles->SetAlwaysSkipSolitaire(variant != 0);
}

void SaveProfiles()
{
    g_childProfiles->Save();
}

std::string LoadedProfiles()
{
    CProfiles p;
    p.Load();
    std::string s = std::to_string(p.GetProfileCount()) + " active " + std::to_string(p.GetActiveIndex());
    if (p.GetProfileCount() > 0)
        s += " coins " + std::to_string(p.GetCoins());
    return s;
}

void PrintTo(const SaveCase& c, std::ostream* os)
{
    *os << c.name;
}

class SaveCrash : public ::testing::TestWithParam<SaveCase> {
protected:
    void SetUp() override
    {
        ASSERT_NE(env.CreateEngine(), nullptr);
        folder = env.userDir.File("Quillmoor6/");
        old = GetParam().old();
    }
    void TearDown() override
    {
        g_childSettings.reset();
        g_childProfiles.reset();
    }

    std::string Path() const { return folder + GetParam().file; }

    // The folder as the save found it: the old file alone.
    void Reset()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
        fs::create_directories(folder);
        if (!old.empty())
            env.userDir.Write(std::string("Quillmoor6/") + GetParam().file, old);
    }

    bool Exists(const std::string& name) const { return fs::exists(folder + name); }
    std::string Read(const std::string& name) const { return env.userDir.Read("Quillmoor6/" + name); }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A save of the variant run to its end from the old file: the new file
    // and what the loader then reads.
    void Complete(int variant, std::string* bytes, std::string* loaded)
    {
        Reset();
        const SaveCase& c = GetParam();
        ChildRun run = RunKilledAtStop(-1, [&] {
            c.prepare();
            c.vary(variant);
        }, c.save);
        ASSERT_TRUE(run.finished) << run.problem;
        ASSERT_TRUE(Exists(c.file));
        *bytes = Read(c.file);
        *loaded = c.loaded();
    }

    // The file after a kill: missing only where it was missing before,
    // else the old bytes or one of the new ones; a damaged old file is in
    // place or kept aside. The loader reads what the bytes say.
    void ExpectWhole(const std::vector<std::string>& newer, const std::vector<std::string>& newerLoaded,
        const std::string& oldLoaded, const std::string& where)
    {
        const SaveCase& c = GetParam();
        if (!Exists(c.file)) {
            EXPECT_TRUE(old.empty()) << "the file is gone " << where;
            EXPECT_EQ(c.loaded(), oldLoaded) << where;
            return;
        }
        const std::string bytes = Read(c.file);
        if (bytes == old) {
            EXPECT_EQ(c.loaded(), oldLoaded) << where;
        } else {
            bool known = false;
            for (size_t i = 0; i < newer.size(); ++i) {
                if (bytes == newer[i]) {
                    known = true;
                    EXPECT_EQ(c.loaded(), newerLoaded[i]) << where;
                }
            }
            EXPECT_TRUE(known) << "the file is neither the old one nor a new one " << where << ":\n" << bytes;
        }
        if (c.damaged) {
            EXPECT_TRUE(bytes == old || Read(std::string(c.file) + ".broken") == old)
                << "the damaged file was lost " << where;
        }
    }

    HeadlessEnv env;
    std::string folder;
    std::string old;
};

// Killed at every system call of one save in turn.
TEST_P(SaveCrash, KilledAtEverySystemCallOfTheSave)
{
    const SaveCase& c = GetParam();
    Reset();
    const std::string oldLoaded = c.loaded();
    std::string newer, newerLoaded;
    ASSERT_NO_FATAL_FAILURE(Complete(0, &newer, &newerLoaded));
    ASSERT_NE(newer, old);
    std::vector<std::string> afterComplete = Names();

    int stop = 1;
    for (;; ++stop) {
        ASSERT_LT(stop, 5000) << "the save never ends";
        Reset();
        ChildRun run = RunKilledAtStop(stop, [&] {
            c.prepare();
            c.vary(0);
        }, c.save);
        if (run.problem == "ptrace is not available")
            GTEST_SKIP() << "this system does not let a process trace its child";
        ASSERT_TRUE(run.problem.empty()) << run.problem << " at stop " << stop;
        if (run.finished)
            break;
        ExpectWhole({ newer }, { newerLoaded }, oldLoaded,
            "after a kill at stop " + std::to_string(stop) + " (system call " + std::to_string(run.syscall) + ")");
        if (HasFailure())
            return;

        // The next start saves again over whatever the kill left.
        ChildRun again = RunKilledAtStop(-1, [&] {
            c.prepare();
            c.vary(0);
        }, c.save);
        ASSERT_TRUE(again.finished) << again.problem;
        if (!c.damaged) {
            EXPECT_EQ(Read(c.file), newer) << "a save after the kill at stop " << stop;
            EXPECT_EQ(Names(), afterComplete) << "left over after the kill at stop " << stop;
        } else {
            // The damaged file was kept aside by the killed save or is kept
            // aside now; either way it is there once, whole.
            EXPECT_EQ(Read(c.file), newer) << "a save after the kill at stop " << stop;
            int copies = 0;
            for (const std::string& n : Names())
                if (n.rfind(std::string(c.file) + ".broken", 0) == 0 && Read(n) == old)
                    ++copies;
            EXPECT_GE(copies, 1) << "after the kill at stop " << stop;
        }
        if (HasFailure())
            return;
    }
    EXPECT_GT(stop, 10) << "the save made hardly any system calls: were the stops counted?";
}

// Killed after random delays while it saves two versions in turn.
TEST_P(SaveCrash, KilledAtRandomMomentsOfRepeatedSaves)
{
    const SaveCase& c = GetParam();
    Reset();
    const std::string oldLoaded = c.loaded();
    std::vector<std::string> newer(2), newerLoaded(2);
    for (int v = 0; v < 2; ++v)
        ASSERT_NO_FATAL_FAILURE(Complete(v, &newer[v], &newerLoaded[v]));

    // How long a save takes here, so that the kills spread over several.
    Reset();
    const auto t0 = std::chrono::steady_clock::now();
    {
        ChildRun run = RunKilledAtStop(-1, [&] {
            c.prepare();
            c.vary(0);
        }, [&] {
            for (int i = 0; i < 10; ++i)
                c.save();
        });
        ASSERT_TRUE(run.finished) << run.problem;
    }
    const int tenSavesUs = int(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());

    std::mt19937 random(20240531u);
    std::uniform_int_distribution<int> delay(0, std::max(200, tenSavesUs / 2));
    const int kills = 60;
    for (int k = 0; k < kills; ++k) {
        Reset();
        const int us = delay(random);
        // The child saves the first version, then both in turn.
        ASSERT_TRUE(RunKilledAfter(us, c.prepare, [&](int round) {
            c.vary(round % 2);
            c.save();
        })) << "the child did not start saving";
        ExpectWhole(newer, newerLoaded, oldLoaded, "after a kill " + std::to_string(us) + " us in");
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SaveCrash,
    ::testing::Values(
        SaveCase { "Settings over an old file", "Settings.dat", OldSettings, false, PrepareSettings, VarySettings, SaveSettings,
            LoadedSettings },
        SaveCase { "Settings written for the first time", "Settings.dat", NoFile, false, PrepareSettings,
            VarySettings, SaveSettings, LoadedSettings },
        SaveCase { "Profiles over an old file", "Profiles.dat", GoldenProfiles, false, PrepareProfiles, VaryProfiles, SaveProfiles,
            LoadedProfiles },
        SaveCase { "Profiles written for the first time", "Profiles.dat", NoFile, false, PrepareProfiles,
            VaryProfiles, SaveProfiles, LoadedProfiles },
        SaveCase { "Profiles over a damaged file", "Profiles.dat", DamagedProfiles, true, PrepareProfiles,
            VaryProfiles, SaveProfiles, LoadedProfiles }),
    NamedCase());

} // namespace
