#ifndef MATCH3_ITEMS_CANNON_H
#define MATCH3_ITEMS_CANNON_H
/*
 * The cannon (type 12) over two cells: the gun (kind 2) and its muzzle
 * (kind 1). A match on the fuse cell fires a ball along its line.
 */
#include <memory>

#include "match3/board_local.h"

class CM3CannonItem : public CM3Item {
public:
    CM3CannonItem();
    ~CM3CannonItem() override;
    void Update(double dt) override;
    void Render(int layer) override;
    void SetKind(int k);

    int kind = 0;
    int direction = 0; // 0 left, 1 right, 2 down, 3 up
    uint8_t appear = 1;
    double appearClock = 0;
    int fuseX = 0, fuseY = 0;
    int muzzleX = 0, muzzleY = 0;
    int shotX = 0, shotY = 0;
    double shotClock = 0, shotDuration = 0;
    uint8_t shotFlying = 0;
    std::unique_ptr<CParticleSystem> shotSystem;
};

#endif
