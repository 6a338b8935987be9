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
    // The gun draws on layers 16 and 27 (the cannon) and 33 (the ball).
    void Render(int layer) override;
    // Kind 2 finds its muzzle among its neighbours (the first whose Cannon
    // attribute is 1) and lights its fuse behind it; kind 1 only stands.
    void SetKind(int k);
    // A ball at the first target along the line, when there is one.
    void Fire();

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

private:
    bool FindTarget(int* tx, int* ty) const;
    // Something on the line may still need a ball: a target, a coin not yet
    // free, an item falling in.
    bool LineHasWork() const;
    void Impact();
};

#endif
