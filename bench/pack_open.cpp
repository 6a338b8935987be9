// Opening a pack of 5000 entries and looking names up in it.
// Goals: open under 5 ms, a look-up under 1 microsecond.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/pack_scramble.h"
#include "platform/platform.h"
#include "services/resources/resource_pack.h"

namespace {

// Builds one synthetic pack file on disk and times four uses of it: opening it, finding an entry,
// fetching an entry's bytes, and asking for a name it does not hold. The first benchmark to run
// creates the file and the global platform through Shared(), before its timed loop, and later ones
// reuse both. The look-up benchmarks open their pack once, outside the timing.
constexpr int kEntries = 5000;
constexpr size_t kEntrySize = 600;

void PutU32(std::vector<uint8_t>& v, uint32_t x)
{
    // Low byte first: 5000 (0x1388) is stored as 88 13 00 00.
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

// Names spelled like the game's, e.g. "graph\city\part_0042\piece_0042.png".
std::vector<std::string> Names()
{
    std::vector<std::string> names;
    char buf[64];
    for (int i = 0; i < kEntries; ++i) {
        // The part number cycles, so the directory is not in alphabetical order:
        // part_36\piece_0036.png is followed by part_00\piece_0037.png. Every name is 33
        // characters long.
        std::snprintf(buf, sizeof(buf), "graph\\city\\part_%02d\\piece_%04d.png", i % 37, i);
        names.push_back(buf);
    }
    return names;
}

struct Fixture {
    Fixture()
    {
        char dir[] = "/tmp/q6bench-XXXXXX";
        folder = mkdtemp(dir) ? std::string(dir) + "/" : std::string("/tmp/");
        platform = std::make_unique<Platform>();
        platform->files = std::make_unique<PlatformFiles>(folder, folder);
        g_platform = platform.get();
        names = Names();

        std::vector<uint8_t> block;
        PutU32(block, kEntries);
        uint32_t dirLength = 4;
        for (const std::string& n : names)
            dirLength += 12 + uint32_t(n.size());
        // Offsets count from the start of the file, past the 4-byte length. Here dirLength is 4 +
        // 5000 * (12 + 33) = 225004, so entry 0 lies at 225008 and entry 1 at 225608.
        uint32_t offset = 4 + dirLength;
        for (const std::string& n : names) {
            PutU32(block, offset);
            PutU32(block, kEntrySize);
            PutU32(block, uint32_t(n.size()));
            block.insert(block.end(), n.begin(), n.end());
            offset += kEntrySize;
        }
        std::vector<uint8_t> file;
        PutU32(file, dirLength);
        // Only the directory is scrambled here; the length before it stays plain.
        for (uint8_t b : block)
            file.push_back(b ^ kPackScrambleByte);
        file.resize(file.size() + kEntries * kEntrySize, 0x5A);
        path = folder + "data.bin";
        platform->files->WriteFileAtomic(path, file.data(), file.size());
    }
    ~Fixture()
    {
        // The file goes first, because rmdir removes only an empty folder.
        std::remove(path.c_str());
        rmdir(folder.c_str());
        g_platform = nullptr;
    }

    std::string folder, path;
    std::unique_ptr<Platform> platform;
    std::vector<std::string> names;
};

Fixture& Shared()
{
    static Fixture f;
    return f;
}

void BM_PackOpen(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        CResourcePack pack;
        bool ok = pack.OpenFile(f.path);
        benchmark::DoNotOptimize(ok);
        if (!ok)
            state.SkipWithError("open failed");
    }
}
BENCHMARK(BM_PackOpen)->Unit(benchmark::kMillisecond);

void BM_PackFind(benchmark::State& state)
{
    Fixture& f = Shared();
    CResourcePack pack;
    // After SkipWithError the timed loop below does not run its body, so no look-up is made in an
    // unopened pack.
    if (!pack.OpenFile(f.path))
        state.SkipWithError("open failed");
    size_t i = 0;
    for (auto _ : state) {
        const PackEntry* e = pack.Find(f.names[i]);
        benchmark::DoNotOptimize(e);
        // 7919 shares no factor with 5000, so the walk (0, 2919, 838, ...) visits every name once
        // before it repeats, in scattered order.
        i = (i + 7919) % f.names.size();
    }
}
BENCHMARK(BM_PackFind);

// A look-up as the engine makes it: search, copy and unscramble, free.
void BM_PackGetFile(benchmark::State& state)
{
    Fixture& f = Shared();
    CResourcePack pack;
    if (!pack.OpenFile(f.path))
        state.SkipWithError("open failed");
    size_t i = 0;
    for (auto _ : state) {
        uint32_t size = 0;
        void* p = pack.GetFile(f.names[i].c_str(), &size);
        benchmark::DoNotOptimize(p);
        std::free(p);
        i = (i + 7919) % f.names.size();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kEntrySize));
}
BENCHMARK(BM_PackGetFile);

void BM_PackMiss(benchmark::State& state)
{
    Fixture& f = Shared();
    CResourcePack pack;
    if (!pack.OpenFile(f.path))
        state.SkipWithError("open failed");
    // Shares its first 19 characters with the part_01 names. It must stay absent from Names(),
    // since the loop does not free what GetFile returns.
    const char* name = "graph\\city\\part_01\\missing.png";
    for (auto _ : state) {
        void* p = pack.GetFile(name, nullptr);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_PackMiss);

} // namespace

BENCHMARK_MAIN();
