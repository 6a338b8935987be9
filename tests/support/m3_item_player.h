#ifndef TESTS_SUPPORT_M3_ITEM_PLAYER_H
#define TESTS_SUPPORT_M3_ITEM_PLAYER_H
/*
 * A scripted player for the headless match-3 board: each turn it waits
 * until the board is calm and takes the best-looking action, a greedy pick
 * over every accepted swap and every bonus it can fire with two clicks.
 *
 * An action is worth what it reaches: the coins next to the lines it makes
 * (or in the blast of the bonus it fires), the tiles it clears, the bombs,
 * buttons, beetles and bonuses it sets off, the longer lines that leave a
 * bonus; a swap that joins coin halves or fires a star is worth a lot.
 * Equal actions are picked among by a seeded sequence, so a seeded board
 * plays the same every time.
 *
 *   M3Player player(h);
 *   EXPECT_TRUE(player.Play(600)); // won within 600 s of board time
 */
class CM3;
class CM3Item;
class M3Harness;

class M3Player {
public:
    explicit M3Player(M3Harness& h);

    // Plays until the level is won (true), lost, or seconds of board time
    // have passed (false).
    bool Play(double seconds);

    int swaps = 0;      // swaps made
    int firings = 0;    // bonuses fired by two clicks
    int idleTurns = 0;  // turns with nothing worth doing
    double played = 0;  // seconds of board time

private:
    bool WaitForTurn(int maxFrames);
    bool TakeTurn();
    int ScoreSwap(int x1, int y1, int x2, int y2) const;
    int ScoreBonus(int x, int y) const;
    int ScoreArea(const unsigned char* area, int cx, int cy) const;
    // piece: the piece on the cell after the swap.
    int ScoreHitCell(int x, int y, const CM3Item* piece) const;
    bool Won() const;
    bool Lost() const;

    M3Harness& h;
    unsigned tieState = 1; // picks among equal actions
};

#endif
