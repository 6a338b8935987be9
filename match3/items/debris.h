#ifndef MATCH3_ITEMS_DEBRIS_H
#define MATCH3_ITEMS_DEBRIS_H
/*
 * Pieces of a broken item, chain or wall flying apart from a point under
 * gravity and fading out. An effect lives on the board's effect list until
 * its finished flag is set.
 */
#include <vector>

#include "match3/board_local.h"

class CDebrisEffect {
public:
    static constexpr int kMaxPieces = 10;

    // Up to 10 pieces of the list placed round (x, y), each with its own
    // spin, speed and fade.
    void Init(double x, double y, const std::vector<CDebrisPiece>* list);
    void Update(double dt);
    void Render() const;

    struct Piece {
        CTexture* picture = nullptr;
        double x = 0, y = 0, rotation = 0, spin = 0, speed = 0, direction = 0, drift = 0;
        double vx = 0, vy = 0, driftX = 0, driftY = 0, fadeStart = 0, fadeEnd = 0;
    };

    bool finished = false;
    double gravity = 500.0;
    double time = 0;
    const std::vector<CDebrisPiece>* list = nullptr;
    int count = 0;
    Piece pieces[kMaxPieces];
};

#endif
