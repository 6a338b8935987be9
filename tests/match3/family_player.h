#ifndef TESTS_MATCH3_FAMILY_PLAYER_H
#define TESTS_MATCH3_FAMILY_PLAYER_H
/*
 * A scripted player for the board's blocks, guns, veils, keys, drops,
 * stumps, switches and chests: each turn it waits for a calm board and
 * makes the swap worth most, a greedy pick over every swap the board
 * accepts.
 *
 * A swap is worth the cells its lines take and what they reach: coins and
 * barrels beside them, the mist, dark, hedges, switches and chests they
 * touch, a lit fuse, a piece a stump wants, a drop above, a key on its way
 * to a lock. A swap that makes no line (a key into its lock, a drop onto
 * a shape) is worth what it opens. Ties go to the first swap found, column
 * by column, so a seeded board plays the same every time.
 *
 *   M3FamilyPlayer player(h);
 *   EXPECT_TRUE(player.Play(600)); // won within 600 s of board time
 */
class M3Harness;
struct CM3HitMask;

class M3FamilyPlayer {
public:
    explicit M3FamilyPlayer(M3Harness& h);

    // Plays until the level is won (true), lost, or seconds of board time
    // have passed (false).
    bool Play(double seconds);

    int swaps = 0;      // swaps made
    int idleTurns = 0;  // turns with no swap to make
    double played = 0;  // seconds of board time

private:
    bool WaitForTurn(int maxFrames);
    bool TakeTurn();
    int ScoreSwap(int x1, int y1, int x2, int y2) const;
    // What a line through cell (x, y) does round it; mask holds the line's cells.
    int ScoreHitCell(const CM3HitMask& mask, int x, int y) const;
    bool Over() const;

    M3Harness& h;
};

#endif
