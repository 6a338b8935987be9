/*
 * The loader fuzz pass.
 *
 *   q6_fuzz_loaders [--rounds N] [--repeats N] [--sweep N|all] [--seed S] [--only KIND]
 *                   [--out DIR] [--replay KIND NAME ROUND] [--list]
 *                   [--input KIND NAME FILE]
 *
 * Every seed (a valid file of some reader: the baked demo content, the
 * hand-written files of tests/fuzz/corpus, the test fixtures, a scene and a
 * pack made here) runs once as it is, then through the sweep (every number
 * of a text swapped for every extreme in turn; the first words of a binary
 * file set to every 32-bit extreme; a reader's sweeps share 3000 runs,
 * spread evenly over the pairs, unless --sweep gives another number or
 * "all"), then N times mutated at random (bit flips, byte insertions and
 * deletions, numbers swapped; default 100; the readers of the game world,
 * whose runs are whole screens, take fewer of both), then a text seed
 * --repeats times (default 3) with one of its elements repeated thousands
 * of times (FuzzRepeat). CI runs the defaults,
 * about two and a half minutes on a sanitized build; ask for more with
 * --rounds and --sweep. Round r of a seed is always the same input for the
 * same --seed, so a failure names its round and --replay runs it alone.
 * --input runs the bytes of FILE (a failure's input, a hand-made file) once
 * through reader KIND under the name NAME, with the same bounds.
 *
 * The pass fails (exit status 1) on:
 *   - any sanitizer report or crash (the process dies; the input that did
 *     it is written to DIR/fuzz-failure-<kind>.bin first and its round is
 *     printed);
 *   - a single allocation above kMaxAllocation (32 MiB), or a run that
 *     raises the live heap by more than kMaxRunGrowth (64 MiB) over what it
 *     started with (measured through the sanitizer's allocator hooks, so
 *     only in a sanitized build);
 *   - a run slower than kMaxRunSeconds (2 s; one run is the load and a few
 *     frames of use); a run still going after kHangSeconds (30 s) ends the
 *     pass at once.
 * The environment of the test programs applies (Q6_SOURCE_DIR and
 * Q6_BINARY_DIR name the source and build folders; the build must have
 * baked the content).
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

#include "fuzz/loader_fuzz.h"

#if defined(__SANITIZE_ADDRESS__)
#define Q6_FUZZ_HOOKS 1
// The sanitizer runtime's own interface (not every compiler ships its header).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                              void (*onFree)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
void __sanitizer_set_death_callback(void (*callback)(void));
}
#else
#define Q6_FUZZ_HOOKS 0
#endif

namespace {

constexpr size_t kMiB = 1024 * 1024;
constexpr size_t kMaxAllocation = 32 * kMiB;
constexpr long long kMaxRunGrowth = 64 * kMiB;
constexpr double kMaxRunSeconds = 2.0;
constexpr double kHangSeconds = 30.0;
constexpr int kDefaultRounds = 100;
// Rounds of a text seed with one of its elements repeated (FuzzRepeat).
constexpr int kDefaultRepeats = 3;
// Sweep runs of one reader, shared by its seeds (a reader with many seeds,
// the layouts, would otherwise take most of the pass); --sweep all lifts it.
constexpr long long kDefaultSweepBudget = 3000;

// The heap as the allocator hooks see it.
std::atomic<long long> g_live { 0 };
std::atomic<long long> g_peak { 0 };
std::atomic<size_t> g_largest { 0 };

// The run under way, for the death callback and the watchdog. Plain
// arrays: the callback may run at exit, after other statics are gone.
struct Current {
    const char* kind = "";
    char seed[512] = "";
    int round = -1;
    bool finished = false; // every run is over (a report now is a leak)
    const std::vector<uint8_t>* bytes = nullptr;
    char outDir[512] = ".";
    uint64_t generator = 1;
    char sweep[32] = ""; // the --sweep argument, when one was given
};
Current g_current;

void Copy(char (&to)[512], const std::string& from)
{
    std::snprintf(to, sizeof to, "%s", from.c_str());
}
std::atomic<long long> g_runStartMs { 0 };

long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

#if Q6_FUZZ_HOOKS
void OnMalloc(const volatile void*, size_t size)
{
    long long live = g_live.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long peak = g_peak.load();
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    size_t largest = g_largest.load();
    while (size > largest && !g_largest.compare_exchange_weak(largest, size)) {
    }
}

void OnFree(const volatile void* p)
{
    if (p)
        g_live.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(p)));
}
#endif

void Describe(char* out, size_t size)
{
    if (g_current.finished) {
        std::snprintf(out, size, "after the last run (at exit: a leak?)");
        return;
    }
    // The sweep's share decides which swap a sweep round makes.
    std::snprintf(out, size, "%s \"%s\" round %d (replay: --seed %llu%s%s --replay %s '%s' %d)", g_current.kind,
                  g_current.seed, g_current.round, static_cast<unsigned long long>(g_current.generator),
                  g_current.sweep[0] ? " --sweep " : "", g_current.sweep, g_current.kind, g_current.seed,
                  g_current.round);
}

void WriteInput()
{
    if (!g_current.bytes || g_current.finished)
        return;
    char path[700];
    std::snprintf(path, sizeof path, "%s/fuzz-failure-%s.bin", g_current.outDir, g_current.kind);
    if (FILE* f = std::fopen(path, "wb")) {
        std::fwrite(g_current.bytes->data(), 1, g_current.bytes->size(), f);
        std::fclose(f);
        std::fprintf(stderr, "fuzz: the input is in %s\n", path);
    }
}

void OnDeath()
{
    char what[1400];
    Describe(what, sizeof what);
    std::fprintf(stderr, "fuzz: FAILED in %s\n", what);
    WriteInput();
}

} // namespace

#if Q6_FUZZ_HOOKS
// The undefined-behaviour checker's own hook, called with each report it
// prints (before it ends the process).
extern "C" void __ubsan_on_report()
{
    OnDeath();
}
#endif

namespace {

void Watchdog(std::atomic<bool>* stop)
{
    while (!stop->load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        long long start = g_runStartMs.load();
        if (start && double(NowMs() - start) / 1000.0 > kHangSeconds) {
            char what[1400];
            Describe(what, sizeof what);
            std::fprintf(stderr, "fuzz: a run took longer than %.0f s: %s\n", kHangSeconds, what);
            WriteInput();
            std::fflush(stderr);
            _exit(1);
        }
    }
}

// What one reader's runs came to.
struct Tally {
    int seeds = 0;
    int runs = 0;
    double slowest = 0;
    long long mostGrowth = 0;
    size_t largest = 0;
    int failures = 0;
    size_t logLines = 0; // lines the readers logged: refused values and skipped records
};

struct Options {
    int rounds = -1; // -1: each reader's own
    int repeats = -1; // -1: kDefaultRepeats
    long long sweepBudget = 0; // 0: each reader's own; -1: every pair
    uint64_t seed = 1;
    std::string only;
    std::string outDir = ".";
    bool list = false;
    bool replay = false;
    std::string replayKind, replaySeed;
    int replayRound = -1;
    std::string inputFile; // --input: the file run as seed replaySeed
};

bool ParseArgs(int argc, char** argv, Options* o)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--rounds" && (v = next()))
            o->rounds = std::atoi(v);
        else if (a == "--repeats" && (v = next()))
            o->repeats = std::atoi(v);
        else if (a == "--seed" && (v = next()))
            o->seed = std::strtoull(v, nullptr, 10);
        else if (a == "--sweep" && (v = next())) {
            o->sweepBudget = std::strcmp(v, "all") == 0 ? -1 : std::atoll(v);
            std::snprintf(g_current.sweep, sizeof g_current.sweep, "%s", v);
        }
        else if (a == "--only" && (v = next()))
            o->only = v;
        else if (a == "--out" && (v = next()))
            o->outDir = v;
        else if (a == "--list")
            o->list = true;
        else if (a == "--replay" && i + 3 < argc) {
            o->replay = true;
            o->replayKind = argv[++i];
            o->replaySeed = argv[++i];
            o->replayRound = std::atoi(argv[++i]);
        } else if (a == "--input" && i + 3 < argc) {
            o->replay = true;
            o->replayKind = argv[++i];
            o->replaySeed = argv[++i];
            o->inputFile = argv[++i];
            o->replayRound = -1;
        } else {
            std::fprintf(stderr, "fuzz: unknown or incomplete argument %s\n", a.c_str());
            return false;
        }
    }
    return o->rounds >= -1;
}

// One input through one reader, measured against the bounds. False when it
// broke a bound.
bool RunOne(FuzzWorld& world, const FuzzKind& kind, const FuzzSeed& seed, const std::vector<uint8_t>& bytes,
            Tally& tally)
{
    g_current.bytes = &bytes;
    long long before = g_live.load();
    g_peak.store(before);
    g_largest.store(0);
    auto t0 = std::chrono::steady_clock::now();
    g_runStartMs.store(NowMs());
    kind.run(world, seed.name, bytes);
    g_runStartMs.store(0);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    tally.logLines += FuzzWorld_Tidy(world);
    long long growth = g_peak.load() - before;
    size_t largest = g_largest.load();

    ++tally.runs;
    tally.slowest = std::max(tally.slowest, seconds);
    tally.mostGrowth = std::max(tally.mostGrowth, growth);
    tally.largest = std::max(tally.largest, largest);
    std::string broke;
    const double maxSeconds = kind.maxRunSeconds > 0 ? kind.maxRunSeconds : kMaxRunSeconds;
    if (seconds > maxSeconds)
        broke = "took " + std::to_string(seconds) + " s";
    if (largest > kMaxAllocation)
        broke = "allocated " + std::to_string(largest) + " bytes at once";
    if (growth > kMaxRunGrowth)
        broke = "raised the heap by " + std::to_string(growth) + " bytes";
    if (broke.empty())
        return true;
    char what[1400];
    Describe(what, sizeof what);
    std::fprintf(stderr, "fuzz: %s: %s\n", broke.c_str(), what);
    WriteInput();
    ++tally.failures;
    return false;
}

// The generator of one round of one seed: the same for the same --seed.
uint64_t RoundSeed(uint64_t seed, const std::string& name, int round)
{
    uint64_t h = 1469598103934665603ull;
    for (char c : name)
        h = (h ^ uint8_t(c)) * 1099511628211ull;
    return seed * 0x9E3779B97F4A7C15ull ^ h ^ (uint64_t(round) << 32);
}

// The bytes a binary reader may change: the pack's directory (its length
// word, then as many bytes as it says), else everything.
size_t MutableSpan(const FuzzKind& kind, const std::vector<uint8_t>& seed)
{
    if (std::strcmp(kind.id, "pack") != 0 || seed.size() < 8)
        return 0;
    uint32_t length = uint32_t(seed[0]) | uint32_t(seed[1]) << 8 | uint32_t(seed[2]) << 16 | uint32_t(seed[3]) << 24;
    return std::min<size_t>(seed.size(), size_t(length) + 4);
}

} // namespace

int main(int argc, char** argv)
{
    Options opt;
    if (!ParseArgs(argc, argv, &opt))
        return 2;
    // A line at a time, so that a log shows how far a run got.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Copy(g_current.outDir, opt.outDir);
    g_current.generator = opt.seed;
#if Q6_FUZZ_HOOKS
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    __sanitizer_set_death_callback(OnDeath);
#else
    std::fprintf(stderr, "fuzz: not a sanitized build: the allocation bounds are not measured\n");
#endif

    std::string why;
    FuzzWorldPtr world = FuzzWorld_Create(&why);
    if (!world) {
        std::fprintf(stderr, "fuzz: cannot set up: %s\n", why.c_str());
        return 2;
    }
    FuzzWorldKind worldKind = FUZZ_WORLD_MEMORY;
    std::vector<FuzzSeed> seeds = FuzzSeeds(*world);
    if (!opt.inputFile.empty()) {
        std::ifstream in(opt.inputFile, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "fuzz: cannot read %s\n", opt.inputFile.c_str());
            return 2;
        }
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        seeds = { { opt.replaySeed, bytes } };
    }

    std::atomic<bool> stop { false };
    std::thread watchdog(Watchdog, &stop);
    int failures = 0;
    auto started = std::chrono::steady_clock::now();
    std::printf("fuzz: %zu seeds, %d rounds each, seed %llu; bounds: %.0f s a run, %zu MiB at once, %lld MiB a run\n",
                seeds.size(), opt.rounds >= 0 ? opt.rounds : kDefaultRounds, static_cast<unsigned long long>(opt.seed), kMaxRunSeconds,
                kMaxAllocation / kMiB, kMaxRunGrowth / static_cast<long long>(kMiB));
    for (const FuzzKind& kind : FuzzKinds()) {
        if (!opt.only.empty() && opt.only != kind.id)
            continue;
        if (opt.replay && opt.replayKind != kind.id)
            continue;
        if (kind.world != worldKind && !opt.list) {
            // One world at a time: both set the game's globals.
            world.reset();
            world = FuzzWorld_Create(&why, kind.world);
            if (!world) {
                std::fprintf(stderr, "fuzz: cannot set up the world of %s: %s\n", kind.id, why.c_str());
                return 2;
            }
            worldKind = kind.world;
        }
        Tally tally;
        long long kindSeeds = 0;
        for (const FuzzSeed& seed : seeds)
            kindSeeds += kind.accepts(seed.name, seed.bytes);
        for (const FuzzSeed& seed : seeds) {
            if (!kind.accepts(seed.name, seed.bytes))
                continue;
            if (opt.replay && opt.replaySeed != seed.name)
                continue;
            if (opt.list) {
                std::printf("  %-9s %s (%zu bytes)\n", kind.id, seed.name.c_str(), seed.bytes.size());
                continue;
            }
            ++tally.seeds;
            g_current.kind = kind.id;
            Copy(g_current.seed, seed.name);
            const size_t span = MutableSpan(kind, seed.bytes);
            // Round -1 is the seed itself, then the sweep (all of it, or
            // its share of the budget spread evenly over its pairs), then
            // the random rounds.
            const long long pairs = static_cast<long long>(FuzzSweepCount(seed.bytes, kind.binary, span));
            const long long budget = opt.sweepBudget != 0 ? opt.sweepBudget
                : kind.sweepBudget > 0                   ? kind.sweepBudget
                                                         : kDefaultSweepBudget;
            long long share = budget < 0 ? pairs : std::max(20LL, budget / std::max(1LL, kindSeeds));
            const int sweep = int(std::min(pairs, share));
            const int rounds = opt.rounds >= 0 ? opt.rounds : kind.rounds > 0 ? kind.rounds : kDefaultRounds;
            const int repeats = kind.binary ? 0 : opt.repeats >= 0 ? opt.repeats : kDefaultRepeats;
            for (int round = -1; round < sweep + rounds + repeats; ++round) {
                if (opt.replay && round != opt.replayRound)
                    continue;
                g_current.round = round;
                std::vector<uint8_t> bytes = seed.bytes;
                if (round >= 0 && round < sweep) {
                    size_t pair = size_t(static_cast<long long>(round) * pairs / sweep);
                    bytes = FuzzSweep(seed.bytes, kind.binary, span, pair);
                } else if (round >= sweep + rounds) {
                    FuzzRandom random(RoundSeed(opt.seed, seed.name, round - sweep));
                    bytes = FuzzRepeat(seed.bytes, random);
                } else if (round >= sweep) {
                    FuzzRandom random(RoundSeed(opt.seed, seed.name, round - sweep));
                    bytes = FuzzMutate(seed.bytes, kind.binary, span, random);
                }
                if (!RunOne(*world, kind, seed, bytes, tally))
                    ++failures;
                g_current.bytes = nullptr;
            }
        }
        if (!opt.list && tally.seeds > 0)
            std::printf("  %-9s %2d seeds %6d runs %7zu log lines  slowest %.3f s  largest allocation %.1f MiB  "
                        "heap +%.1f MiB%s\n",
                        kind.id, tally.seeds, tally.runs, tally.logLines, tally.slowest,
                        double(tally.largest) / double(kMiB), double(tally.mostGrowth) / double(kMiB),
                        tally.failures ? "  FAILED" : "");
        else if (!opt.list && opt.only == kind.id)
            std::printf("  %-9s no seeds\n", kind.id);
    }
    stop.store(true);
    watchdog.join();
    g_current.finished = true;
    world.reset();
    double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("fuzz: %s in %.1f s\n", failures ? "FAILED" : "clean", total);
    return failures ? 1 : 0;
}
