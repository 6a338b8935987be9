// The game's own executable started as a player starts it, on machines
// without what it needs: it must say what is missing and end with a
// non-zero exit code, never run on unseen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace {

struct Outcome {
    bool ended = false; // false: still running at the deadline (and killed)
    int exitCode = -1;
    std::string err;
};

// Runs the game with exactly the environment given (plus the sanitizer
// options of the test run) and its standard error in a file.
Outcome RunGame(const std::vector<std::string>& environment, int seconds = 60)
{
    Outcome out;
    const std::string game = BuildPath("game/quillmoor6");
    TempDir scratch;
    const std::string errPath = scratch.File("stderr.txt");

    std::vector<std::string> env = environment;
    for (const char* keep : { "PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS" })
        if (const char* v = std::getenv(keep))
            env.push_back(std::string(keep) + "=" + v);
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string arg0 = game;
    char* argv[] = { arg0.data(), nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, game.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << game;
        return out;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            out.ended = true;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (out.ended)
        out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    out.err = scratch.Read("stderr.txt");
    return out;
}

class PlayerStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!GameContentBaked())
            GTEST_SKIP() << "the content tree was not baked";
    }
    std::vector<std::string> BaseEnv() const
    {
        return { "HOME=" + home.Path(), "XDG_DATA_HOME=" + home.Path(), "SDL_AUDIODRIVER=dummy" };
    }
    TempDir home;
};

TEST_F(PlayerStart, WithoutADisplayItSaysSoAndEnds)
{
    // No X11 or Wayland display, and no driver asked for by name.
    Outcome o = RunGame(BaseEnv());
    ASSERT_TRUE(o.ended) << "the game ran on without a display:\n" << o.err;
    EXPECT_NE(o.exitCode, 0) << o.err;
    EXPECT_NE(o.err.find("no display"), std::string::npos) << o.err;
    EXPECT_FALSE(home.Exists("Quillmoor6/Settings.dat")) << "nothing is saved for a start that never was";
}

TEST_F(PlayerStart, WithoutOpenGl33ItSaysWhatIsMissingAndEnds)
{
    std::vector<std::string> env = BaseEnv();
    env.push_back("SDL_VIDEODRIVER=offscreen");
    env.push_back("MESA_GL_VERSION_OVERRIDE=3.0");
    Outcome o = RunGame(env);
    ASSERT_TRUE(o.ended) << o.err;
    EXPECT_NE(o.exitCode, 0) << o.err;
    EXPECT_NE(o.err.find("OpenGL 3.3 core context"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("Cannot initialize system, please reinstall"), std::string::npos) << o.err;
}

} // namespace
