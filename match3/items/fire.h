#ifndef MATCH3_ITEMS_FIRE_H
#define MATCH3_ITEMS_FIRE_H
/*
 * The fire source (type 11, kind 1 burning, 2 not yet lit) and the fire
 * that spreads over the cells a match clears next to burning cells.
 */
#include <memory>

#include "match3/board_local.h"

class CM3FireSourceItem : public CM3Item {
public:
    explicit CM3FireSourceItem(int kind);
    ~CM3FireSourceItem() override;
    void Update(double dt) override;
    void Render(int layer) override;
    void Remove() override;

    int kind = 0;
    int steps = 3;
    int spare[2] = {};
    uint8_t appear = 1;
    double appearClock = 0;
    std::unique_ptr<CParticleSystem> system;
    double igniteClock = 0;
};

#endif
