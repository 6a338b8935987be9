/*
 * Bakes a content folder into an output folder: checks the hand-written files, copies them, then
 * runs the recipes that generate the rest. BakeMain turns the command line into BakeOptions and
 * prints the outcome, while BakeContent does the work and collects problems as text lines in one
 * shared list. The length of that list steers the run: the recipe stages, the final content check
 * and the install into the game folder each start only if nothing has been added to it so far.
 * File names pass through a NameBook, so two sources cannot claim the same output. Recipe items
 * run on several threads within a stage, but the stages follow one another.
 */
#include "tools/bake/run/bake_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "services/resources/xml_helper.h"
#include "tools/bake/check/content_check.h"
#include "tools/bake/draw/text.h"
#include "tools/bake/recipe/recipe.h"
#include "tools/bake/tree/content_tree.h"

namespace fs = std::filesystem;

namespace bake {

namespace {

// Fills content, out and game in the order the plain arguments come; --jobs may stand anywhere
// among them. A fourth plain argument, an unknown option or a --jobs with nothing after it gives
// false. The first two folders are required, the game folder is not.
bool ParseArgs(int argc, char** argv, BakeOptions* o)
{
    std::string* plain[3] = {&o->content, &o->out, &o->game};
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--jobs") == 0 && i + 1 < argc) {
            // atoi gives 0 for text that is no number, so "--jobs x" and "--jobs 0" both end up as
            // one job.
            o->jobs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strncmp(a, "--", 2) == 0 || count == 3) {
            return false;
        } else {
            *plain[count++] = a;
        }
    }
    return count >= 2;
}

// Accepts printable ASCII, tab, carriage return and line feed. *badAt is set only when the result
// is false; an empty file passes.
bool IsAsciiText(const std::vector<uint8_t>& bytes, size_t* badAt)
{
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint8_t c = bytes[i];
        if (c == '\n' || c == '\r' || c == '\t' || (c >= 32 && c < 127))
            continue;
        *badAt = i;
        return false;
    }
    return true;
}

size_t LineOf(const std::vector<uint8_t>& bytes, size_t at)
{
    return size_t(std::count(bytes.begin(), bytes.begin() + long(at), '\n')) + 1;
}

// Empties the folder by deleting and recreating it, so outputs of an earlier bake cannot linger
// and be counted or packed with the new ones.
bool ResetFolder(const std::string& path)
{
    std::error_code ec;
    fs::remove_all(path, ec);
    fs::create_directories(path, ec);
    if (ec) {
        std::fprintf(stderr, "bake: cannot make the folder %s\n", path.c_str());
        return false;
    }
    return true;
}

// The outputs so far by lower-cased game name, to refuse two files that the
// disk's case-insensitive look-up could not tell apart.
class NameBook {
public:
    // The first source to claim a name keeps it; emplace leaves an existing entry alone and the
    // later source gets the error. If "graph\A.png" is taken, "graph\a.png" is refused and the
    // message adds the other spelling, since the names differ only in case.
    bool Add(const std::string& name, const std::string& source, std::vector<std::string>* errors)
    {
        auto [it, fresh] = m_names.emplace(Lower(name), Entry{name, source});
        if (fresh)
            return true;
        errors->push_back(source + ": makes " + name + ", which " + it->second.source + " makes already"
            + (it->second.name == name ? "" : " as " + it->second.name));
        return false;
    }

private:
    struct Entry {
        std::string name, source;
    };
    // The key is the lower-cased name; the entry keeps the spelling and the source for the error
    // message.
    std::map<std::string, Entry> m_names;
};

// Runs the items on jobs threads; errors come back in item order.
bool RunStage(const std::vector<const RecipeItem*>& items, const BakeContext& ctx, int jobs, std::vector<std::string>* errors)
{
    // One error list per item: each thread writes only to the slot of the item it took, so no lock
    // is needed and the merged order does not depend on timing.
    std::vector<std::vector<std::string>> perItem(items.size());
    std::atomic<size_t> next{0};
    auto worker = [&]() {
        // fetch_add hands each index to exactly one thread; a thread stops when it draws an index
        // past the end. An item that fails does not stop the others of its stage.
        for (size_t i; (i = next.fetch_add(1)) < items.size();)
            RunRecipeItem(*items[i], ctx, &perItem[i]);
    };
    std::vector<std::thread> threads;
    int n = std::min<int>(jobs, int(items.size()));
    // Counts from 1 because the calling thread works too: 4 jobs and 10 items start 3 threads.
    // With no items none is started and the stage succeeds.
    for (int t = 1; t < n; ++t)
        threads.emplace_back(worker);
    worker();
    // All threads must be joined before perItem is read below, and before the next stage starts.
    for (std::thread& t : threads)
        t.join();
    bool ok = true;
    for (auto& e : perItem) {
        ok = ok && e.empty();
        errors->insert(errors->end(), e.begin(), e.end());
    }
    return ok;
}

bool SameBytes(const std::string& a, const std::string& b)
{
    std::vector<uint8_t> x, y;
    std::error_code ec;
    // These quiet checks come first because ReadFile prints a line when it cannot open a file, and
    // a file not installed yet is a normal case here.
    if (!fs::exists(b, ec))
        return false;
    FILE* f = std::fopen(b.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return ReadFile(a, &x) && ReadFile(b, &y) && x == y;
}

// Copies the loose files into the game folder and removes the ones a
// previous bake installed that are not made any more.
bool InstallLoose(const std::string& looseRoot, const std::string& game, const std::string& manifestPath)
{
    // Besides dropping names, the set serves as the quick look-up that tells which old files are
    // still made.
    std::set<std::string> now;
    for (const std::string& rel : ListFiles(looseRoot))
        now.insert(rel);
    std::ifstream old(manifestPath);
    // On a first install there is no manifest; the stream fails to open and the loop ends at once.
    // Lines containing ".." are skipped so that a relative entry cannot climb out of the game
    // folder. A failed removal is ignored.
    for (std::string line; std::getline(old, line);) {
        if (line.empty() || now.count(line) || line.find("..") != std::string::npos)
            continue;
        std::error_code ec;
        fs::remove(fs::path(game) / line, ec);
    }
    bool ok = true;
    for (const std::string& rel : now) {
        std::string src = looseRoot + "/" + rel, dst = game + "/" + rel;
        // An identical file is left untouched, so a repeated bake does not rewrite it.
        if (SameBytes(src, dst))
            continue;
        std::error_code ec;
        fs::create_directories(fs::path(dst).parent_path(), ec);
        fs::copy_file(src, dst, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            std::fprintf(stderr, "bake: cannot copy %s to %s\n", src.c_str(), dst.c_str());
            // One failed copy does not end the loop; the rest are still installed and the failure
            // is reported at the end.
            ok = false;
        }
    }
    // Written after the old list has been used, since opening it truncates the file. It lists the
    // whole current set, including files that were already identical, so that the next bake can
    // tell which have become stale.
    std::ofstream manifest(manifestPath, std::ios::trunc);
    for (const std::string& rel : now)
        manifest << rel << "\n";
    return ok && bool(manifest);
}

uint64_t FolderBytes(const std::string& root, size_t* files)
{
    uint64_t total = 0;
    *files = 0;
    for (const std::string& rel : ListFiles(root)) {
        std::error_code ec;
        total += fs::file_size(fs::path(root) / rel, ec);
        ++*files;
    }
    return total;
}

} // namespace

// Problems in single files are collected and the loop goes on, so one run reports as many as it
// can. The caller's list may already hold lines, so success is judged against its length on entry,
// not by whether it is empty.
bool BakeContent(const BakeOptions& opt, std::vector<std::string>* errorsOut, BakeSummary* summary)
{
    std::vector<std::string>& errors = *errorsOut;
    size_t errorsBefore = errors.size();
    BakeContext ctx;
    ctx.treeRoot = opt.out + "/tree";
    ctx.looseRoot = opt.out + "/loose";
    // Checked before the output folders are reset, so a mistyped content path does not wipe the
    // last bake.
    if (!fs::is_directory(opt.content)) {
        errors.push_back("no content folder " + opt.content);
        return false;
    }
    if (!ResetFolder(ctx.treeRoot) || !ResetFolder(ctx.looseRoot)) {
        errors.push_back("cannot make the folders in " + opt.out);
        return false;
    }
    // ctx keeps a plain pointer to this local; it stays valid because the worker threads are
    // joined before this function returns.
    FontLibrary fonts(ctx.treeRoot);
    ctx.fonts = &fonts;

    // Hand-written files and recipes.
    NameBook names;
    // Owns the recipe files until the end: the stage lists below hold pointers to their items.
    std::vector<std::unique_ptr<RecipeFile>> recipes;
    size_t copied = 0;
    for (const std::string& rel : ListFiles(opt.content)) {
        std::string name = GameName(rel);
        std::string source = "content\\" + name;
        std::string why = CheckGameName(name);
        if (!why.empty()) {
            errors.push_back(source + ": " + why);
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!ReadFile(DiskPath(opt.content, name), &bytes)) {
            errors.push_back(source + ": cannot be read");
            continue;
        }
        size_t bad = 0;
        // Comes before the recipe and XML parsing, so those see only plain ASCII, and a stray byte
        // is reported with its line.
        if (IsTextName(name) && !IsAsciiText(bytes, &bad)) {
            errors.push_back(source + ":" + std::to_string(LineOf(bytes, bad)) + ": holds a byte that is not ASCII text");
            continue;
        }
        // The size test keeps the subtraction from wrapping round on short names: "a.recipe" has 8
        // characters and is compared from position 1. Recipes are loaded here and not copied to
        // the output.
        if (Lower(name).size() > 7 && Lower(name).substr(name.size() - 7) == ".recipe") {
            auto recipe = std::make_unique<RecipeFile>();
            if (recipe->Load(bytes, name, &errors))
                for (const RecipeItem& item : recipe->Items())
                    for (const std::string& out : item.outputs)
                        names.Add(out, recipe->Where(item.element), &errors);
            recipes.push_back(std::move(recipe));
            continue;
        }
        if (IsXmlName(name)) {
            TiXmlDocument doc;
            if (!XmlParse(doc, bytes.data(), bytes.size())) {
                errors.push_back(source + ":" + std::to_string(doc.ErrorRow()) + ": does not parse: " + doc.ErrorDesc());
                continue;
            }
        }
        if (!names.Add(name, source, &errors))
            continue;
        if (!WriteFile(ctx.OutputPath(name), bytes.data(), bytes.size())) {
            errors.push_back(source + ": cannot be written");
            continue;
        }
        ++copied;
    }

    // The set is complete before the first stage starts, so the threads never see it change.
    for (const auto& r : recipes)
        for (const RecipeItem& item : r->Items())
            if (item.loose)
                ctx.forcedLoose.insert(item.outputs.begin(), item.outputs.end());

    // Generated files, stage by stage.
    size_t made = 0;
    if (errors.size() == errorsBefore) {
        // A stage begins when the one before it has finished without errors, so its items can read
        // what lower stages wrote. A failed stage ends the loop.
        for (int stage = 0; stage <= 3; ++stage) {
            std::vector<const RecipeItem*> items;
            for (const auto& r : recipes)
                for (const RecipeItem& item : r->Items())
                    if (item.stage == stage)
                        items.push_back(&item);
            if (!RunStage(items, ctx, opt.jobs, &errors))
                break;
            for (const RecipeItem* item : items)
                made += item->outputs.size();
        }
    }
    if (errors.size() == errorsBefore)
        CheckContent(ctx.treeRoot, ctx.looseRoot, &errors);
    // The game folder is touched only after the content check has passed. The list of installed
    // files lies beside tree and loose, not in them, so the reset at the start of the next bake
    // leaves it in place.
    if (errors.size() == errorsBefore && !opt.game.empty()
        && !InstallLoose(ctx.looseRoot, opt.game, opt.out + "/loose-installed.txt"))
        errors.push_back("the loose files could not be installed in " + opt.game);

    if (errors.size() != errorsBefore)
        return false;
    if (summary) {
        summary->copied = copied;
        summary->made = made;
        summary->treeBytes = FolderBytes(ctx.treeRoot, &summary->treeFiles);
        summary->looseBytes = FolderBytes(ctx.looseRoot, &summary->looseFiles);
    }
    return true;
}

int BakeMain(int argc, char** argv)
{
    BakeOptions opt;
    if (!ParseArgs(argc, argv, &opt)) {
        std::fprintf(stderr, "usage: bake <content folder> <out folder> [<game folder>] [--jobs N]\n");
        return 2;
    }
    auto started = std::chrono::steady_clock::now();
    std::vector<std::string> errors;
    BakeSummary sum;
    bool ok = BakeContent(opt, &errors, &sum);
    for (const std::string& e : errors)
        std::fprintf(stderr, "bake: %s\n", e.c_str());
    if (!ok) {
        std::fprintf(stderr, "bake: %zu problem%s; the content is not complete\n", errors.size(), errors.size() == 1 ? "" : "s");
        return 1;
    }
    // Uses the steady clock, which does not jump when the system time is set.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("bake: %zu files copied, %zu made; %zu packed files (%.1f MB), %zu loose (%.1f MB); %.1f s\n", sum.copied,
        sum.made, sum.treeFiles, double(sum.treeBytes) / 1e6, sum.looseFiles, double(sum.looseBytes) / 1e6, seconds);
    return 0;
}

} // namespace bake
