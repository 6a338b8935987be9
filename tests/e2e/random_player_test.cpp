/*
 * The random player: the whole game on the headless platform (GameMain, the
 * real frame, every singleton), brought to one screen and fed seeded random
 * input there: clicks (most on the buttons, boxes, sliders and touch areas
 * of the picture sets on show, some anywhere), double and right clicks,
 * drags, pointer moves, the wheel, keys and typed characters, Alt+Enter, a
 * double click on the title bar, the focus lost and won back, the window
 * minimised and restored; now and then the display refuses a mode change
 * or a texture cannot be made. One run in three has a desktop no larger
 * than the game. A screen the input closes is opened again.
 *
 * A run fails on a crash or a sanitizer report (the build's sanitizers end
 * the program; the seed and the last inputs are printed first), on a hang
 * (a watchdog thread sees no frame for a long time, prints the same and
 * aborts), on a leak (checked once the game has shut down), on a call the
 * recording device counts as a misuse, and when the saved "Profiles.dat"
 * does not read back as the players the game had.
 *
 * Q6_RANDOM_INPUTS sets the inputs per screen (CI runs a few hundred;
 * scripts/run-random-player asks for more), Q6_RANDOM_SEED the seed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#endif

#include "gui/pictures_set.h"
#include "gui/widget.h"
#include "platform/headless/recording_device.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "services/persistence/profiles.h"
#include "shell/app.h"
#include "shell/entry.h"
#include "shell/logo_gui.h"
#include "support/game_screens.h"
#include "support/test_support.h"

namespace {

int EnvInt(const char* name, int def)
{
    const char* s = std::getenv(name);
    return s && *s ? std::atoi(s) : def;
}

// xorshift64*: the same sequence everywhere for a seed.
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint32_t Next()
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return uint32_t((m_state * 0x2545F4914F6CDD1Dull) >> 32);
    }
    int Below(int n) { return n > 0 ? int(Next() % uint32_t(n)) : 0; }
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }

private:
    uint64_t m_state;
};

uint64_t NameHash(const char* s)
{
    uint64_t h = 1469598103934665603ull;
    for (; *s; ++s)
        h = (h ^ uint8_t(*s)) * 1099511628211ull;
    return h;
}

struct Rect {
    int left, top, right, bottom; // inclusive, window pixels
};

// Where a click is worth making: every clickable element of the picture
// sets on show and every widget of the main window, cut to the window.
std::vector<Rect> Targets()
{
    std::vector<Rect> out;
    auto add = [&out](double l, double t, double r, double b) {
        Rect c { std::max(0, int(l)), std::max(0, int(t)), std::min(1365, int(r)), std::min(767, int(b)) };
        if (c.right >= c.left && c.bottom >= c.top)
            out.push_back(c);
    };
    for (const CPicturesSet* set : g_picturesSets) {
        if (!set || set->Alpha() <= 0)
            continue;
        double ox = 0, oy = 0;
        set->GetPosition(0, &ox, &oy);
        for (const CPictureElement& e : set->Elements()) {
            const bool clickable = e.kind == PE_BUTTON || e.kind == PE_TOUCH || e.kind == PE_CHECKBOX
                || e.kind == PE_SLIDER;
            if (clickable && e.hitRight >= e.hitLeft && e.hitBottom >= e.hitTop)
                add(ox + e.hitLeft, oy + e.hitTop, ox + e.hitRight, oy + e.hitBottom);
        }
    }
    if (CWidgetMainWnd* main = g_widgetManager ? g_widgetManager->MainWindow() : nullptr)
        for (const CWidget* w : main->Widgets())
            if (w->right > w->left && w->bottom > w->top)
                add(w->left, w->top, w->right - 1, w->bottom - 1);
    return out;
}

class RandomPlayer;
RandomPlayer* g_player = nullptr;

class RandomPlayer {
public:
    RandomPlayer(const GameScreen& screen, int inputs, uint64_t seed)
        : m_screen(screen)
        , m_inputs(inputs)
        , m_seed(seed)
        , m_random(seed)
    {
    }

    // The whole run; failures go to the running test.
    void Run()
    {
        HeadlessOptions options;
        options.programFolder = BinaryDir() + "game/";
        HeadlessEnv env(options);
        m_env = &env;
        // One run in three on a desktop no larger than the game, where it
        // cannot leave full screen.
        m_smallDesktop = m_random.Below(3) == 0;
        if (m_smallDesktop) {
            env.Windows().screenW = 1366;
            env.Windows().screenH = 768;
            env.Windows().desktop = DisplayMode { 1366, 768, 60, GFXFMT_X8R8G8B8 };
            env.Windows().modes = { env.Windows().desktop };
        }
        env.Windows().idleHook = [this] { Round(); };
        std::printf("random player: screen \"%s\", %d inputs, seed %llu, desktop %s\n", m_screen.name, m_inputs,
            static_cast<unsigned long long>(m_seed), m_smallDesktop ? "1366 by 768" : "1920 by 1080");
        std::fflush(stdout);

        g_player = this;
        std::thread watchdog([this] { Watch(); });
        // The player may quit the game (its exit button): it is started
        // again, as a player would, until every input is given.
        int runs = 0;
        while (!m_closed && runs < kMaxRuns) {
            ++runs;
            m_runMisuses = 0;
            m_phase = Phase::Reach;
            m_steps.clear();
            m_wait = 0;
            m_gameRender = nullptr;
            EXPECT_EQ(GameMain(env.platform.get()), 0);
            m_host.reset();
            m_misuses += m_runMisuses;
            // What the game saved at its exit reads back as the players it
            // had after its last frame (the platform is the test's again
            // once the game is over). Without a player the game saves
            // nothing (only the first-name screen's set-up takes them all).
            g_platform = env.platform.get();
            if (!m_namesAtExit.empty()) {
                CProfiles saved;
                saved.Load();
                std::vector<std::string> names;
                for (int i = 0; i < saved.GetProfileCount(); ++i)
                    names.push_back(saved.GetProfile(i)->name);
                EXPECT_EQ(names, m_namesAtExit) << "\"Profiles.dat\" after run " << runs;
                EXPECT_EQ(saved.GetActiveIndex(), m_activeAtExit) << "after run " << runs;
            }
            if (!m_done)
                Note("the game ended; started again");
        }
        {
            std::lock_guard<std::mutex> lock(m_watchLock);
            m_over = true;
        }
        m_wake.notify_all();
        watchdog.join();
        g_player = nullptr;

        EXPECT_TRUE(m_done) << "the game ended " << runs << " times before the inputs did, after " << m_given
                            << " inputs";
        EXPECT_EQ(m_given, m_inputs);
        EXPECT_GT(m_opened, 0);
        EXPECT_EQ(m_misuses, 0) << "the device was misused; the last: " << m_lastMisuse;
        std::printf("random player: \"%s\" opened %d times, %d inputs over %llu rounds and %llu frames in %d runs of "
                    "the game; the slowest round took %.0f ms\n",
            m_screen.name, m_opened, m_given, static_cast<unsigned long long>(m_rounds.load()),
            static_cast<unsigned long long>(m_frames), runs, m_slowestMs);
        m_env = nullptr;
    }

    // What happened last, for a report of a crash or a hang.
    void PrintRecent() const
    {
        std::fprintf(stderr, "random player: screen \"%s\", seed %llu, input %d of %d; the last inputs:\n",
            m_screen.name, static_cast<unsigned long long>(m_seed), m_given, m_inputs);
        for (const std::string& s : m_recent)
            std::fprintf(stderr, "    %s\n", s.c_str());
    }

private:
    enum class Phase { Reach, Play, Finish, Closed };

    HeadlessWindowSystem& W() { return m_env->Windows(); }

    // One round of the frame loop: the clock moves a frame on, then the
    // next step of the run.
    void Round()
    {
        m_env->Clock().Advance(16);
        const auto now = std::chrono::steady_clock::now();
        if (m_phase == Phase::Play && m_rounds > 0)
            m_slowestMs = std::max(m_slowestMs, std::chrono::duration<double, std::milli>(now - m_lastRound).count());
        m_lastRound = now;
        ++m_rounds;
        m_wake.notify_all();
        if (!g_app)
            return;
        if (!m_gameRender && g_engine) {
            m_gameRender = g_engine->System_GetStateFunc(ENGINE_RENDERFUNC);
            g_engine->System_SetStateFunc(ENGINE_RENDERFUNC, AfterFrame);
        }
        if (m_rounds > m_roundLimit) {
            ADD_FAILURE() << "the run took more than " << m_roundLimit << " rounds; input " << m_given;
            Finish();
        }
        if (m_wait > 0) {
            --m_wait;
            return;
        }
        if (!m_steps.empty()) {
            Step s = std::move(m_steps.front());
            m_steps.pop_front();
            s.act();
            m_wait = s.wait;
            return;
        }
        switch (m_phase) {
        case Phase::Reach: Reach(); break;
        case Phase::Play: Play(); break;
        case Phase::Finish: Finish(); break;
        case Phase::Closed: break;
        }
    }

    // Through the logos and the loading screen to the game window, as a
    // player would get there.
    void Reach()
    {
        // Draws are only counted: the device still checks every call.
        if (RecordingDevice* d = Recording_Device())
            d->Script().logDraws = false;
        const int state = AppState();
        if (state == APP_STATE_LOGO) {
            W().KeyPress(VK_ESCAPE);
            m_wait = 10;
        } else if (state == APP_STATE_LOADING) {
            CLoadingScreenWidget* l = LoadingScreenWidget();
            if (l && l->done)
                W().Click(683, 384);
            m_wait = 10;
        } else if (state == APP_STATE_GAME) {
            m_host = std::make_unique<ScreenHost>();
            Open();
            m_phase = Phase::Play;
        }
    }

    void Open()
    {
        ASSERT_TRUE(m_screen.open(*m_host)) << "the screen \"" << m_screen.name << "\" did not open";
        ++m_opened;
        Note("opened the screen");
        m_wait = 2;
    }

    void Play()
    {
        if (m_given >= m_inputs) {
            m_phase = Phase::Finish;
            return;
        }
        if (!GameScreenUp(m_screen, *m_host)) {
            Open();
            return;
        }
        ++m_given;
        NextInput();
    }

    // The game's drawing, then the players as the frame left them.
    static bool AfterFrame()
    {
        RandomPlayer* p = g_player;
        const bool r = p && p->m_gameRender ? p->m_gameRender() : false;
        if (p)
            ++p->m_frames;
        if (p && g_profiles) {
            p->m_namesAtExit.clear();
            for (int i = 0; i < g_profiles->GetProfileCount(); ++i)
                p->m_namesAtExit.push_back(g_profiles->GetProfile(i)->name);
            p->m_activeAtExit = g_profiles->GetActiveIndex();
        }
        if (RecordingDevice* d = p ? Recording_Device() : nullptr) {
            p->m_runMisuses = d->misuses;
            if (d->misuses)
                p->m_lastMisuse = d->lastMisuse;
        }
        return r;
    }

    // Everything back to normal, the dialog closed, the window's close box.
    void Finish()
    {
        for (int vk : { VK_MENU, VK_SHIFT, VK_CONTROL })
            if (W().held[vk])
                W().KeyUp(vk);
        W().Activate(true);
        if (m_host)
            m_host->CloseDialog();
        W().Close();
        m_done = m_given == m_inputs;
        m_closed = true;
        m_phase = Phase::Closed;
    }

    struct Step {
        std::function<void()> act;
        int wait = 0; // rounds after it
    };

    void Then(std::function<void()> act, int wait) { m_steps.push_back(Step { std::move(act), wait }); }

    void Note(std::string what)
    {
        m_recent.push_back(std::to_string(m_given) + ": " + what);
        if (m_recent.size() > 24)
            m_recent.pop_front();
    }

    std::pair<int, int> AnyPoint() { return { m_random.Below(1366), m_random.Below(768) }; }

    // A point of a target: its middle, or anywhere on it.
    std::pair<int, int> TargetPoint()
    {
        std::vector<Rect> t = Targets();
        if (t.empty())
            return AnyPoint();
        const Rect& r = t[size_t(m_random.Below(int(t.size())))];
        if (m_random.Below(2))
            return { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
        return { m_random.Between(r.left, r.right), m_random.Between(r.top, r.bottom) };
    }

    static std::string At(const std::pair<int, int>& p)
    {
        return "(" + std::to_string(p.first) + ", " + std::to_string(p.second) + ")";
    }

    void Key(int vk, int chr, const char* what)
    {
        Note(std::string("key ") + what);
        W().KeyDown(vk, false, chr);
        if (m_random.Below(8) == 0)
            W().KeyDown(vk, true, chr); // held long enough to repeat
        W().KeyUp(vk);
    }

    void NextInput()
    {
        m_wait = m_random.Below(4);
        const int roll = m_random.Below(100);
        if (roll < 34) {
            auto p = TargetPoint();
            Note("click on a target " + At(p));
            W().Click(p.first, p.second);
        } else if (roll < 44) {
            auto p = AnyPoint();
            Note("click " + At(p));
            W().Click(p.first, p.second);
        } else if (roll < 48) {
            auto p = m_random.Below(2) ? TargetPoint() : AnyPoint();
            Note("double click " + At(p));
            W().DoubleClick(p.first, p.second);
        } else if (roll < 51) {
            auto p = AnyPoint();
            Note("right click " + At(p));
            W().MouseDown(2, p.first, p.second);
            W().MouseUp(2, p.first, p.second);
        } else if (roll < 60) {
            auto from = m_random.Below(3) ? TargetPoint() : AnyPoint();
            auto to = AnyPoint();
            const int moves = m_random.Between(2, 6);
            Note("drag " + At(from) + " to " + At(to));
            W().MouseMove(from.first, from.second);
            W().MouseDown(1, from.first, from.second);
            for (int i = 1; i <= moves; ++i) {
                const int x = from.first + (to.first - from.first) * i / moves;
                const int y = from.second + (to.second - from.second) * i / moves;
                Then([this, x, y] { W().MouseMove(x, y); }, m_random.Below(2));
            }
            Then([this, to] { W().MouseUp(1, to.first, to.second); }, 0);
        } else if (roll < 66) {
            auto p = m_random.Below(2) ? TargetPoint() : AnyPoint();
            Note("pointer to " + At(p));
            W().MouseMove(p.first, p.second);
        } else if (roll < 69) {
            const int notches = m_random.Between(-3, 3);
            Note("wheel " + std::to_string(notches));
            W().Wheel(notches, m_random.Below(1366), m_random.Below(768));
        } else if (roll < 86) {
            RandomKey();
        } else if (roll < 89) {
            Note("Alt+Enter");
            W().KeyDown(VK_MENU);
            Then([this] { W().KeyPress(VK_RETURN); }, 0);
            Then([this] { W().KeyUp(VK_MENU); }, 1);
        } else if (roll < 92) {
            const int away = m_random.Between(1, 20);
            Note("focus lost for " + std::to_string(away) + " rounds");
            W().Activate(false);
            Then([this] { W().Activate(true); }, 1);
            m_wait = away;
        } else if (roll < 94) {
            const int away = m_random.Between(1, 20);
            Note("minimised for " + std::to_string(away) + " rounds");
            W().Activate(false, true);
            Then([this] { W().Activate(true); }, 1);
            m_wait = away;
        } else if (roll < 95) {
            Note("double click on the title bar");
            W().CaptionDoubleClick();
        } else if (roll < 96) {
            // The display refuses the next mode change.
            Note("the next device reset fails, then Alt+Enter");
            if (RecordingDevice* d = Recording_Device())
                d->Script().failResets = 1;
            W().KeyDown(VK_MENU);
            Then([this] { W().KeyPress(VK_RETURN); }, 0);
            Then([this] { W().KeyUp(VK_MENU); }, 1);
        } else if (roll < 97) {
            Note("the next two textures cannot be made");
            if (RecordingDevice* d = Recording_Device())
                d->Script().failTextures = 2;
        } else {
            const int frames = m_random.Between(5, 40);
            Note("waits " + std::to_string(frames) + " rounds");
            m_wait = frames;
        }
    }

    void RandomKey()
    {
        static const struct {
            int vk;
            int chr;
            const char* name;
        } keys[] = {
            { VK_RETURN, 13, "Enter" }, { VK_ESCAPE, 27, "Escape" }, { VK_BACK, 8, "Backspace" },
            { VK_DELETE, 0, "Delete" }, { VK_SPACE, ' ', "space" }, { VK_TAB, 9, "Tab" },
            { VK_LEFT, 0, "left" }, { VK_RIGHT, 0, "right" }, { VK_UP, 0, "up" }, { VK_DOWN, 0, "down" },
            { VK_HOME, 0, "Home" }, { VK_END, 0, "End" }, { VK_F1, 0, "F1" }, { VK_F4, 0, "F4" },
            { VK_OEM_PERIOD, '.', "." }, { VK_OEM_MINUS, '-', "-" }, { VK_OEM_2, '/', "/" },
        };
        const int roll = m_random.Below(100);
        if (roll < 45) {
            const int letter = m_random.Below(26);
            const bool upper = m_random.Below(3) == 0;
            const char c = char((upper ? 'A' : 'a') + letter);
            Key(VK_A + letter, c, std::string(1, c).c_str());
        } else if (roll < 55) {
            const int digit = m_random.Below(10);
            Key(VK_0 + digit, '0' + digit, std::to_string(digit).c_str());
        } else if (roll < 60) {
            // A character outside ASCII, as a keyboard layout may type it.
            Key(VK_OEM_7, 0xE9, "e acute");
        } else if (roll < 65) {
            Note("Shift held over a letter");
            W().KeyDown(VK_SHIFT);
            Then([this] { W().KeyPress(VK_A + m_random.Below(26)); }, 0);
            Then([this] { W().KeyUp(VK_SHIFT); }, 0);
        } else {
            const auto& k = keys[size_t(m_random.Below(int(std::size(keys))))];
            Key(k.vk, k.chr, k.name);
        }
    }

    // A frame that does not come within the limit is a hang.
    void Watch()
    {
        const auto limit = std::chrono::seconds(EnvInt("Q6_RANDOM_WATCHDOG_SECONDS", 120));
        uint64_t seen = m_rounds.load();
        auto since = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> lock(m_watchLock);
        while (!m_over) {
            m_wake.wait_for(lock, std::chrono::seconds(1));
            const uint64_t now = m_rounds.load();
            if (now != seen) {
                seen = now;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > limit) {
                std::fprintf(stderr, "random player: no frame for %lld s: the game hangs\n",
                    static_cast<long long>(limit.count()));
                PrintRecent();
                std::abort();
            }
        }
    }

    const GameScreen& m_screen;
    const int m_inputs;
    const uint64_t m_seed;
    Random m_random;
    HeadlessEnv* m_env = nullptr;
    std::unique_ptr<ScreenHost> m_host;
    Phase m_phase = Phase::Reach;
    std::deque<Step> m_steps;
    int m_wait = 0;
    int m_given = 0;
    int m_opened = 0;
    bool m_done = false;
    std::deque<std::string> m_recent;
    std::vector<std::string> m_namesAtExit;
    int m_activeAtExit = -1;
    bool m_smallDesktop = false;
    std::chrono::steady_clock::time_point m_lastRound;
    double m_slowestMs = 0;
    int m_misuses = 0;
    int m_runMisuses = 0;
    bool m_closed = false;
    std::string m_lastMisuse;
    uint64_t m_roundLimit = uint64_t(m_inputs) * 60 + 20000;
    static constexpr int kMaxRuns = 200;
    engineCallback m_gameRender = nullptr;
    uint64_t m_frames = 0;

    std::atomic<uint64_t> m_rounds { 0 };
    std::mutex m_watchLock;
    std::condition_variable m_wake;
    bool m_over = false;
};

#if defined(__SANITIZE_ADDRESS__)
void OnSanitizerDeath()
{
    if (g_player)
        g_player->PrintRecent();
}
#endif

class RandomPlayerTest : public ::testing::TestWithParam<GameScreen> {};

TEST_P(RandomPlayerTest, SurvivesRandomInput)
{
    if (!GameContentBaked())
        GTEST_SKIP() << "the build baked no content";
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(OnSanitizerDeath);
#endif
    const GameScreen& screen = GetParam();
    const int inputs = std::max(1, EnvInt("Q6_RANDOM_INPUTS", 300));
    const uint64_t seed = uint64_t(EnvInt("Q6_RANDOM_SEED", 1)) * 0x100000001B3ull ^ NameHash(screen.name);
    RandomPlayer player(screen, inputs, seed);
    player.Run();
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the run leaked (see the report above)";
#endif
}

INSTANTIATE_TEST_SUITE_P(Screens, RandomPlayerTest, ::testing::ValuesIn(GameScreens()),
    [](const auto& info) { return TestCaseName(info.param.name); });

} // namespace
