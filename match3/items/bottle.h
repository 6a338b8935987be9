#ifndef MATCH3_ITEMS_BOTTLE_H
#define MATCH3_ITEMS_BOTTLE_H
/*
 * The bottle (type 15), two cells tall: drops fill it, and with three it
 * bursts and hits the six cells round it. The upper cell's item (the top)
 * runs the bottle; the lower one only occupies its cell.
 */
#include <memory>

#include "match3/board_local.h"

class CM3BottleItem : public CM3Item {
public:
    CM3BottleItem();
    ~CM3BottleItem() override;
    void Update(double dt) override;
    // The top draws on layers 14 (its cell) and 27 (the removal list).
    void Render(int layer) override;
    // A drop reached the bottle; the first one starts its sparkle.
    void AddDrop();

    uint8_t appear = 1;
    double appearClock = 0;
    uint8_t top = 1;
    int drops = 0;
    std::unique_ptr<CParticleSystem> system;
    uint8_t bursting = 0;
    double burstClock = 0;

private:
    // Drops in the column above head for the bottle; with none there and a
    // quiet board, the column's drop cell gets a new one.
    void ClaimDrops();
    // Hits the six cells round the bottle and both of its cells.
    void Burst();
};

#endif
