#ifndef TOOLS_BAKE_RUN_BAKE_RUN_H
#define TOOLS_BAKE_RUN_BAKE_RUN_H
/*
 * One bake of the content tree (the `bake` program's work, see
 * tools/bake/main.cpp), as a function that tests can call too.
 */
#include <cstdint>
#include <string>
#include <vector>

namespace bake {

struct BakeOptions {
    std::string content; // the sources
    std::string out;     // gets tree/ (packed files) and loose/ (files beside the pack)
    std::string game;    // when not empty, the loose files are installed there too
    int jobs = 4;        // threads that run recipes
};

struct BakeSummary {
    size_t copied = 0, made = 0;
    size_t treeFiles = 0, looseFiles = 0;
    uint64_t treeBytes = 0, looseBytes = 0;
};

// Bakes the content. False with one line per problem added to errors;
// summary, when not null, is filled on success.
bool BakeContent(const BakeOptions& options, std::vector<std::string>* errors, BakeSummary* summary);

// The command line: bake <content folder> <out folder> [<game folder>]
// [--jobs N]. 0 on success, 1 when the content has problems, 2 on wrong
// arguments.
int BakeMain(int argc, char** argv);

} // namespace bake

#endif
