#ifndef TESTS_FUZZ_LOADER_FUZZ_H
#define TESTS_FUZZ_LOADER_FUZZ_H
/*
 * The loader fuzz pass: every reader of the game's files is fed a fixed,
 * seeded set of mutations of valid files and must neither break (a
 * sanitizer report, a crash), nor allocate beyond a bound, nor take longer
 * than a bound. See loader_fuzz_main.cpp for the run and its bounds.
 *
 * A reader ("kind") recognises its seed files, and runs one input the way
 * the game uses it: it loads it through the game's own loader and then
 * exercises what was loaded (frames of an effect, a layout drawn, a profile
 * saved and read back).
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FuzzWorld;

struct FuzzSeed {
    std::string name;           // as the game asks for it ("dialogs\game.txt")
    std::vector<uint8_t> bytes; // a valid file
};

// The world a reader runs in (see FuzzWorld_Create).
enum FuzzWorldKind {
    FUZZ_WORLD_MEMORY, // the in-memory engine over the baked content
    FUZZ_WORLD_GAME,   // the real engine with the game's own singletons
};

struct FuzzKind {
    const char* id;   // "layout", "window", ... (the --only argument)
    bool binary;      // mutate as binary fields rather than as text
    // True when a seed belongs to this reader.
    bool (*accepts)(const std::string& name, const std::vector<uint8_t>& bytes);
    // Loads and exercises one input under the seed's name.
    void (*run)(FuzzWorld& world, const std::string& name, const std::vector<uint8_t>& bytes);
    FuzzWorldKind world = FUZZ_WORLD_MEMORY;
    // The sweep runs this reader's seeds share unless --sweep says
    // otherwise; 0 for the pass's default. Readers whose runs are slow (a
    // whole screen on the real engine) take fewer.
    int sweepBudget = 0;
    // The random rounds of each seed unless --rounds says otherwise; 0 for
    // the pass's default.
    int rounds = 0;
    // The longest a run may take, in seconds; 0 for the pass's bound. Only
    // for a reader whose screen does a bounded but large amount of work by
    // design on some valid inputs (see the reader).
    double maxRunSeconds = 0;
};

// Every reader, in a fixed order.
const std::vector<FuzzKind>& FuzzKinds();

// The worlds the readers run in, one at a time (both set the same globals):
//   FUZZ_WORLD_MEMORY: the headless platform (per-user files, dialogs,
//     sound), an in-memory engine holding the baked content, the render
//     list and the widget manager with a main window, the strings.
//   FUZZ_WORLD_GAME: the GUI harness (the real engine on the headless
//     platform, every singleton of the game's frame) over the baked content
//     tree, with the strings, the fonts and a profile; the input is handed
//     to the engine as the resource pack's copy of its name. For the
//     screens (the match-3 board, the city, the mini-games) that need the
//     whole game around them; their runs are real frames.
// Deleting a world tears it down in order and clears the globals it set.
struct FuzzWorldDeleter {
    void operator()(FuzzWorld* world) const;
};
using FuzzWorldPtr = std::unique_ptr<FuzzWorld, FuzzWorldDeleter>;
// Null with the reason in *why when the content was not baked.
FuzzWorldPtr FuzzWorld_Create(std::string* why, FuzzWorldKind kind = FUZZ_WORLD_MEMORY);
// Drops what a run left in the world's records (drawn quads, log lines,
// message boxes), so that they do not grow from run to run.
// Returns how many lines the run logged (refused values among them).
size_t FuzzWorld_Tidy(FuzzWorld& world);

// The seeds: every file of the baked content, the hand-written files of
// tests/fuzz/corpus, the fixtures of tests/fixtures, and files made here (a
// scene, a small pack). Sorted by name.
std::vector<FuzzSeed> FuzzSeeds(const FuzzWorld& world);

// A small deterministic generator (splitmix64).
class FuzzRandom {
public:
    explicit FuzzRandom(uint64_t seed) : m_state(seed) {}
    uint64_t Next();
    // 0 .. n - 1; 0 for n 0.
    size_t Below(size_t n) { return n ? size_t(Next() % n) : 0; }

private:
    uint64_t m_state;
};

// One mutation of a valid file: bit flips, byte insertions and deletions,
// and numbers swapped for extremes (0, -1, INT_MAX, INT_MIN, 1e300, -1e300,
// nan, inf, "12abc", an empty value; binary fields get the same as 32-bit
// words and doubles). binary limit: only the first limit bytes change (0:
// all); the pack's directory is all its reader reads.
std::vector<uint8_t> FuzzMutate(const std::vector<uint8_t>& seed, bool binary, size_t limit, FuzzRandom& random);

// One element of a text (its start tag to its end, picked by the
// generator; a line in a text without markup) repeated up to
// kFuzzRepeatCopies times, adding at most kFuzzRepeatBytes: a file that
// names thousands of records where the game's name a few. A reader must
// take it in work that grows with the file, not with its square.
constexpr size_t kFuzzRepeatCopies = 4000;
constexpr size_t kFuzzRepeatBytes = 256 * 1024;
std::vector<uint8_t> FuzzRepeat(const std::vector<uint8_t>& seed, FuzzRandom& random);

// The sweep: every number of a text swapped for every extreme, one at a
// time (binary: the first 64 words, each set to every 32-bit extreme). How
// many there are, and sweep number index of them.
size_t FuzzSweepCount(const std::vector<uint8_t>& seed, bool binary, size_t limit);
std::vector<uint8_t> FuzzSweep(const std::vector<uint8_t>& seed, bool binary, size_t limit, size_t index);

#endif
