#ifndef TESTS_SUPPORT_M3_PLAYER_H
#define TESTS_SUPPORT_M3_PLAYER_H
/*
 * A scripted match-3 player: when the board is calm it picks the swap a
 * careful player would make, the one whose line clears the most goal
 * tiles (then the longest line), so that a test can play a whole level.
 */
class CM3;

// Nothing falls, swaps, is marked or removed, no flight or blast runs, no
// shuffle, no line waits, the intro is over and the board takes input.
bool M3_BoardIsCalm(const CM3& board);

struct M3Move {
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    int tiles = 0; // goal tiles its lines clear
    int cells = 0; // cells in its lines
};

// The best accepted swap of neighbours on the board as it stands; false
// when there is none.
bool M3_PlanMove(CM3& board, M3Move* move);

#endif
