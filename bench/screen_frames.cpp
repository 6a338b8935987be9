/*
 * Frame times of the game's screens: the whole game (GameMain on the SDL
 * platform, the OpenGL 3.3 device, at 1366 by 768 in a window) brought to
 * each screen of the screen list (tests/support/game_screens.cpp) in turn,
 * and each of its frames drawn again at once by a plain OpenGL program from
 * the draw list the engine submitted for it (bench/support/draw_tap.h,
 * raw_replay.h). Both sides end each frame with the swap and glFinish.
 *
 * Per screen it prints the median milliseconds of an engine frame (the
 * game's whole frame: input, updates, the render list, the device; the
 * tap's own writing-down taken off) and of the plain replay, their ratio,
 * the draw calls and vertices of a frame, how many pixels of the two
 * pictures differ, and the screen's peak resident memory. Before that:
 * the start-up, from main to the loading screen's "click to continue",
 * with and without the logo screen's fixed run, and the start-up's peak
 * resident memory. The machine's load average is printed with them.
 *
 * Memory is the kernel's peak resident set size of the process (VmHWM in
 * /proc/self/status), set back to the current size before each screen by
 * writing 5 to /proc/self/clear_refs, so each screen's figure is its own
 * peak; the last line is the peak of the whole run (getrusage). With the
 * replay on, the figures include the plain program's copies of the
 * textures; Q6_BENCH_NO_REPLAY=1 times the engine alone and gives the
 * game's own memory.
 *
 * Run under SDL_VIDEODRIVER=offscreen for llvmpipe without a display:
 *
 *   bench_screen_frames [rounds [screen ...]]   (default 150 rounds a screen)
 *
 * Q6_BENCH_GAME_DIR names the game folder (data.bin and the loose files);
 * by default the build's own.
 */
#include <SDL.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/gfx_device.h"
#include "platform/platform.h"
#include "shell/app.h"
#include "shell/entry.h"
#include "shell/logo_gui.h"
#include "support/draw_tap.h"
#include "support/game_screens.h"
#include "support/raw_gl.h"
#include "support/raw_replay.h"

namespace {

const int kWidth = 1366, kHeight = 768;

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

// Peak resident memory in MiB (VmHWM), and setting it back to the current size.
double PeakResidentMiB()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

void ResetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// How many pixels of two pictures differ by more than 2 in a channel.
size_t DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size())
        return a.size() + b.size();
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF);
            if (d > 2 || d < -2) {
                ++n;
                break;
            }
        }
    }
    return n;
}

// With Q6_BENCH_SHOTS set to a folder, each screen's first measured frame
// is written there as a PPM picture, to look at what was timed.
void WriteShot(const std::string& name, const std::vector<uint32_t>& pixels)
{
    const char* folder = std::getenv("Q6_BENCH_SHOTS");
    if (!folder || !*folder || pixels.size() != size_t(kWidth) * kHeight)
        return;
    std::string file = std::string(folder) + "/" + name + ".ppm";
    for (char& c : file)
        if (c == ' ')
            c = '_';
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    for (uint32_t p : pixels) {
        const char rgb[3] = { char((p >> 16) & 0xFF), char((p >> 8) & 0xFF), char(p & 0xFF) };
        out.write(rgb, 3);
    }
}

// With Q6_BENCH_DRAWS set, each screen's first timed frame is listed draw
// by draw: texture, blend, triangles and the pixels they cover (overdraw).
void PrintDraws(const std::string& name, const std::vector<TapCommand>& frame)
{
    const char* on = std::getenv("Q6_BENCH_DRAWS");
    if (!on || !*on)
        return;
    std::printf("draws of \"%s\":\n", name.c_str());
    double total = 0;
    for (const TapCommand& c : frame) {
        if (c.kind != TapCommand::Draw)
            continue;
        const RecordedDraw& d = c.draw;
        double area = 0;
        for (size_t i = 0; i + 2 < d.vertices.size(); i += 3) {
            const RecordedVertex &a = d.vertices[i], &b = d.vertices[i + 1], &k = d.vertices[i + 2];
            area += std::abs((b.x - a.x) * (k.y - a.y) - (k.x - a.x) * (b.y - a.y)) / 2;
        }
        total += area;
        std::printf("  texture %5u  blend %u/%u  triangles %5d  pixels %9.0f\n", d.texture[0],
            d.state.renderStates[GFXRS_SRCBLEND], d.state.renderStates[GFXRS_DESTBLEND], d.primitiveCount, area);
    }
    std::printf("  in all %.0f pixels, %.1f screens\n", total, total / (double(kWidth) * kHeight));
}

struct RowResult {
    std::string name;
    bool opened = false;
    std::vector<double> engineMs, rawMs;
    size_t draws = 0, vertices = 0;
    long differing = -1;
    double peakMiB = 0;
};

// The bench's run through the game, driven from the frame callbacks it
// wraps around the game's own.
struct Bench {
    DrawTap tap;
    RawReplay raw;
    SDL_Window* engineWindow = nullptr;
    SDL_GLContext engineContext = nullptr;
    engineCallback gameFrame = nullptr;
    engineCallback gameRender = nullptr;

    int rounds = 150;
    // Off (Q6_BENCH_NO_REPLAY): the engine's frames alone, so that each
    // screen's peak memory is the game's own, without the plain program's
    // copies of the textures.
    bool replay = true;
    std::vector<const GameScreen*> screens;
    std::vector<RowResult> results;

    enum class Phase { StartUp, NextRow, Warm, Measure, Quit, Over } phase = Phase::StartUp;
    BenchClock::time_point mainStart, firstFrame, logoEnd, ready, clickedAt, menuAt, phaseStart;
    bool sawFirstFrame = false, sawLogoEnd = false, sawReady = false, clicked = false;
    double startUpPeakMiB = 0;
    std::unique_ptr<ScreenHost> host;
    size_t row = 0;
    int round = 0;
    bool framePending = false;
    double pendingEngineMs = 0;
    bool wantPixels = false;
    std::vector<uint32_t> enginePixels;
    BenchClock::time_point frameStart;
    std::string failure;

    void Click()
    {
        SDL_Event b {};
        b.type = SDL_MOUSEBUTTONDOWN;
        b.button.button = SDL_BUTTON_LEFT;
        b.button.clicks = 1;
        b.button.x = kWidth / 2;
        b.button.y = kHeight / 2;
        b.button.windowID = SDL_GetWindowID(engineWindow);
        SDL_PushEvent(&b);
        b.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&b);
    }

    void Quit()
    {
        if (host)
            host->CloseDialog();
        tap.recording = false;
        SDL_Event q {};
        q.type = SDL_QUIT;
        SDL_PushEvent(&q);
        phase = Phase::Over;
    }

    void EngineCurrent() const { SDL_GL_MakeCurrent(engineWindow, engineContext); }

    // Between two frames of the game. Whatever runs game code here does so
    // with the engine's context current: a texture the game frees while
    // the plain program's context is current would go from the wrong one.
    void Between()
    {
        EngineCurrent();
        const BenchClock::time_point now = BenchClock::now();
        switch (phase) {
        case Phase::StartUp: {
            if (!sawFirstFrame) {
                sawFirstFrame = true;
                firstFrame = now;
            }
            const int state = AppState();
            if (!sawLogoEnd && state != APP_STATE_LOGO) {
                sawLogoEnd = true;
                logoEnd = now;
            }
            CLoadingScreenWidget* loading = state == APP_STATE_LOADING ? LoadingScreenWidget() : nullptr;
            if (!sawReady && loading && loading->done) {
                sawReady = true;
                ready = now;
                startUpPeakMiB = PeakResidentMiB();
            }
            if (sawReady && !clicked) {
                clicked = true;
                clickedAt = now;
                Click();
            }
            if (state == APP_STATE_GAME) {
                menuAt = now;
                // Frames as fast as they come from here on: the loop no
                // longer holds them to the display's rate.
                g_engine->System_SetStateInt(ENGINE_FPS, ENGINE_FPS_UNLIMITED);
                host = std::make_unique<ScreenHost>();
                phase = Phase::NextRow;
            }
            if (BenchMs(mainStart, now) > 120000) {
                failure = "the game never showed \"click to continue\"";
                Quit();
            }
            break;
        }
        case Phase::NextRow: {
            if (row >= screens.size()) {
                phase = Phase::Quit;
                break;
            }
            RowResult r;
            r.name = screens[row]->name;
            ResetPeakResident();
            r.opened = screens[row]->open(*host);
            results.push_back(r);
            if (!r.opened) {
                ++row;
                break;
            }
            phase = Phase::Warm;
            phaseStart = now;
            break;
        }
        case Phase::Warm: {
            if (!GameScreenUp(*screens[row], *host))
                screens[row]->open(*host);
            CLoadingScreenWidget* loading = AppState() == APP_STATE_LOADING ? LoadingScreenWidget() : nullptr;
            if (BenchMs(phaseStart, now) >= 1500 && !(loading && !loading->done)) {
                phase = Phase::Measure;
                round = 0;
                framePending = false;
                tap.recording = true;
                wantPixels = true;
            }
            break;
        }
        case Phase::Measure: {
            RowResult& r = results.back();
            if (framePending && !replay) {
                framePending = false;
                r.engineMs.push_back(pendingEngineMs);
                ++round;
            } else if (framePending) {
                framePending = false;
                raw.Prepare(tap.lastFrame, tap);
                raw.Window().MakeCurrent();
                const BenchClock::time_point t0 = BenchClock::now();
                raw.Draw();
                const double ms = BenchMs(t0, BenchClock::now());
                r.engineMs.push_back(pendingEngineMs);
                r.rawMs.push_back(ms);
                r.draws = raw.DrawCount();
                r.vertices = raw.VertexCount();
                if (!enginePixels.empty()) {
                    r.differing = long(DifferingPixels(enginePixels, raw.ReadPixels()));
                    WriteShot(r.name, enginePixels);
                    PrintDraws(r.name, tap.lastFrame);
                    enginePixels.clear();
                }
                ++round;
                EngineCurrent();
            }
            if (!GameScreenUp(*screens[row], *host))
                screens[row]->open(*host);
            if (round >= rounds) {
                r.peakMiB = PeakResidentMiB();
                tap.recording = false;
                host->CloseDialog();
                ++row;
                phase = Phase::NextRow;
            }
            break;
        }
        case Phase::Quit:
            Quit();
            break;
        case Phase::Over:
            break;
        }
    }

    // After the game's render (the frame presented).
    void AfterRender(double engineMs)
    {
        if (phase != Phase::Measure || !tap.recording)
            return;
        framePending = true;
        pendingEngineMs = engineMs;
        if (wantPixels) {
            wantPixels = false;
            int w = 0, h = 0;
            const bool read = tap.device && tap.device->ReadBackBuffer(&enginePixels, &w, &h);
            if (!read || w != kWidth || h != kHeight) {
                std::fprintf(stderr, "the engine's frame could not be read back (%s, %d by %d)\n",
                    read ? "read" : "not read", w, h);
                enginePixels.clear();
            }
        }
    }
};

Bench* g_bench = nullptr;

// A GL error the engine's context holds, said once for each place.
void CheckGlError(const char* where)
{
    Bench& b = *g_bench;
    const GLenum e = b.raw.Window().gl.GetError();
    if (e == GL_NO_ERROR)
        return;
    const std::string place = std::string(where) + " " + (b.row < b.screens.size() ? b.screens[b.row]->name : "");
    static std::vector<std::string> said;
    if (std::find(said.begin(), said.end(), place) == said.end()) {
        said.push_back(place);
        std::fprintf(stderr, "OpenGL error 0x%04x in the engine's context %s\n", unsigned(e), place.c_str());
    }
}

bool BenchFrame()
{
    Bench& b = *g_bench;
    b.Between();
    b.EngineCurrent();
    CheckGlError("before the frame, on");
    b.frameStart = BenchClock::now();
    const bool r = b.gameFrame ? b.gameFrame() : false;
    CheckGlError("after the frame's update, on");
    return r;
}

bool BenchRender()
{
    Bench& b = *g_bench;
    const bool r = b.gameRender ? b.gameRender() : false;
    CheckGlError("after the frame's drawing, on");
    b.raw.Window().gl.Finish();
    const double ms = BenchMs(b.frameStart, BenchClock::now()) - b.tap.lastRecordMs;
    b.AfterRender(ms);
    return r;
}

// Once the game has set its callbacks, the bench's go around them.
void OnPresent()
{
    Bench& b = *g_bench;
    if (!g_engine || b.gameFrame)
        return;
    engineCallback frame = g_engine->System_GetStateFunc(ENGINE_FRAMEFUNC);
    engineCallback render = g_engine->System_GetStateFunc(ENGINE_RENDERFUNC);
    if (!frame || !render)
        return;
    b.gameFrame = frame;
    b.gameRender = render;
    b.engineWindow = SDL_GL_GetCurrentWindow();
    b.engineContext = SDL_GL_GetCurrentContext();
    // The plain program's window comes after the engine's, so that it
    // takes the same attributes.
    if (!b.raw.Open(kWidth, kHeight)) {
        b.failure = "the plain OpenGL program did not start";
        b.Quit();
    }
    SDL_GL_MakeCurrent(b.engineWindow, b.engineContext);
    g_engine->System_SetStateFunc(ENGINE_FRAMEFUNC, BenchFrame);
    g_engine->System_SetStateFunc(ENGINE_RENDERFUNC, BenchRender);
}

std::string GameFolder()
{
    const char* env = std::getenv("Q6_BENCH_GAME_DIR");
    std::string dir = env && *env ? env : Q6_BENCH_DEFAULT_GAME_DIR;
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

} // namespace

int main(int argc, char** argv)
{
    Bench bench;
    bench.mainStart = BenchClock::now();
    g_bench = &bench;
    bench.rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 150;
    if (const char* no = std::getenv("Q6_BENCH_NO_REPLAY"))
        bench.replay = !*no;
    for (int i = 2; i < argc; ++i) {
        const GameScreen* s = FindGameScreen(argv[i]);
        if (!s) {
            std::fprintf(stderr, "no screen \"%s\"; the screens are:", argv[i]);
            for (const GameScreen& g : GameScreens())
                std::fprintf(stderr, " \"%s\"", g.name);
            std::fprintf(stderr, "\n");
            return 2;
        }
        bench.screens.push_back(s);
    }
    if (bench.screens.empty())
        for (const GameScreen& s : GameScreens())
            bench.screens.push_back(&s);

    const std::string gameDir = GameFolder();
    if (!std::filesystem::exists(gameDir + "data.bin")) {
        std::fprintf(stderr, "no game in \"%s\" (build the content, or set Q6_BENCH_GAME_DIR)\n", gameDir.c_str());
        return 1;
    }
    char userTemplate[] = "/tmp/q6bench-XXXXXX";
    const char* user = mkdtemp(userTemplate);
    if (!user)
        return 1;
    const std::string userDir = std::string(user) + "/";
    // A window of the game's size: no full screen, no widescreen fitting.
    std::ofstream(userDir + "Settings.dat") << "[Graphics]\r\nFullscreen=0\r\n";
    const std::string loadBefore = LoadAverage();

    std::unique_ptr<Platform> platform = Platform_Create("sdl");
    if (!platform) {
        std::fprintf(stderr, "the SDL platform did not start\n");
        return 1;
    }
    platform->files = std::make_unique<PlatformFiles>(gameDir, userDir);
    platform->gfx = DrawTap_Wrap(std::move(platform->gfx), &bench.tap);
    bench.tap.recording = false;
    bench.tap.onPresent = OnPresent;

    const int result = GameMain(platform.get());
    bench.host.reset();
    bench.raw.Close();
    const double runPeakMiB = [] {
        rusage u {};
        getrusage(RUSAGE_SELF, &u);
        return double(u.ru_maxrss) / 1024.0;
    }();
    const std::string loadAfter = LoadAverage();
    platform.reset();
    std::error_code ec;
    std::filesystem::remove_all(userDir, ec);

    if (!bench.failure.empty())
        std::fprintf(stderr, "%s\n", bench.failure.c_str());
    if (result != 0 || !bench.sawReady)
        return 1;

    std::printf("load average before %s, after %s; %ld processors\n", loadBefore.c_str(), loadAfter.c_str(),
        sysconf(_SC_NPROCESSORS_ONLN));
    const double total = BenchMs(bench.mainStart, bench.ready);
    const double logo = BenchMs(bench.firstFrame, bench.logoEnd);
    std::printf("start-up: main to the first frame %.0f ms; logo screen %.0f ms; logo to \"click to continue\" "
                "%.0f ms; in all %.0f ms, %.0f ms beyond the logo screen; peak resident memory %.0f MiB\n",
        BenchMs(bench.mainStart, bench.firstFrame), logo, BenchMs(bench.logoEnd, bench.ready), total, total - logo,
        bench.startUpPeakMiB);
    std::printf("the click to the game window's first frame: %.0f ms\n", BenchMs(bench.clickedAt, bench.menuAt));
    std::printf("\nmedian and fastest frame of %d; pixels off: of the first frame, more than 2 off in a channel\n",
        bench.rounds);
    std::printf("%-20s %10s %10s %7s %8s %8s %6s %9s %10s %8s\n", "screen", "engine ms", "raw GL ms", "ratio",
        "fastest", "fastest", "draws", "vertices", "pixels off", "peak MiB");
    for (const RowResult& r : bench.results) {
        if (!r.opened || r.engineMs.empty()) {
            std::printf("%-20s %10s\n", r.name.c_str(), r.opened ? "no frames" : "did not open");
            continue;
        }
        const double e = BenchMedian(r.engineMs), g = BenchMedian(r.rawMs);
        const double eBest = *std::min_element(r.engineMs.begin(), r.engineMs.end());
        if (!bench.replay) {
            std::printf("%-20s %10.3f %10s %7s %8.3f %8s %6s %9s %10s %8.0f\n", r.name.c_str(), e, "-", "-", eBest, "-",
                "-", "-", "-", r.peakMiB);
            continue;
        }
        const double gBest = r.rawMs.empty() ? 0.0 : *std::min_element(r.rawMs.begin(), r.rawMs.end());
        char off[32] = "n/a";
        if (r.differing >= 0)
            std::snprintf(off, sizeof(off), "%ld", r.differing);
        std::printf("%-20s %10.3f %10.3f %7.2f %8.3f %8.3f %6zu %9zu %10s %8.0f\n", r.name.c_str(), e, g,
            g > 0 ? e / g : 0.0, eBest, gBest, r.draws, r.vertices, off, r.peakMiB);
    }
    std::printf("peak resident memory of the whole run: %.0f MiB\n", runPeakMiB);
    return 0;
}
