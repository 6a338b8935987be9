#ifndef TESTS_FUZZ_LOADER_FUZZ_GAME_H
#define TESTS_FUZZ_LOADER_FUZZ_GAME_H
/*
 * The game world of the fuzz pass (FUZZ_WORLD_GAME) and the readers that
 * run in it: the match-3 level files and board definition, the mahjong
 * table, the city and its changes, the character dialogues. Used by
 * loader_fuzz_targets.cpp, which owns the world as a whole.
 */
#include <memory>
#include <string>
#include <vector>

#include "fuzz/loader_fuzz.h"

struct FuzzGame;
struct FuzzGameDeleter {
    void operator()(FuzzGame* game) const;
};
using FuzzGamePtr = std::unique_ptr<FuzzGame, FuzzGameDeleter>;

// Null with the reason in *why when the content tree was not baked.
FuzzGamePtr FuzzGame_Create(std::string* why);
// Drops what a run left in the records (log lines, message boxes, links
// handed to the desktop); returns how many lines the run logged.
size_t FuzzGame_Tidy(FuzzGame& game);

// The readers of the game world, in a fixed order.
std::vector<FuzzKind> FuzzGameKinds();

// The game of a world made for FUZZ_WORLD_GAME.
FuzzGame& FuzzWorld_Game(FuzzWorld& world);

#endif
