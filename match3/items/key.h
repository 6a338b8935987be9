#ifndef MATCH3_ITEMS_KEY_H
#define MATCH3_ITEMS_KEY_H
/*
 * The key (type 10): slides along its row into a lock (a coin of form 3)
 * and opens it.
 */
#include <memory>

#include "match3/board_local.h"

class CM3KeyItem : public CM3Item {
public:
    CM3KeyItem();
    ~CM3KeyItem() override;
    void Update(double dt) override;
    // Layer 17 (its cell and the removal list).
    void Render(int layer) override;
    void Remove() override;
    // Starts a slide along the row to column tx (0.3 s per cell); the
    // cells on the way are marked as passed.
    void StartMove(int tx);
    // A lock beside the key, left before right, with no wall between:
    // the key starts into it. With stopAtWalledCoin a coin behind a wall
    // on the left ends the look before the right side.
    bool TryLockBeside(bool stopAtWalledCoin);

    std::unique_ptr<CBeamParticleSystem> trail;
    double wobble = 0;
    bool moving = false;
    double moveTime = 0, moveDuration = 0;
    bool intoLock = false;
    double alpha = 1.0;
    uint8_t appear = 1;
    double appearTime = 0;

private:
    // The end of a slide: into the lock, or into the target cell.
    void Arrive();
};

#endif
