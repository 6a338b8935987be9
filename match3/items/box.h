#ifndef MATCH3_ITEMS_BOX_H
#define MATCH3_ITEMS_BOX_H
/*
 * The box or barrel (type 6): breaks when a neighbour is hit; a box with a
 * shield on one side (1 right, 2 top, 3 left, 4 bottom) ignores hits from
 * that side and stops blasts coming from it.
 */
#include <memory>

#include "match3/board_local.h"

class CM3BoxItem : public CM3Item {
public:
    // Value 1 to 4 gives the shield side, 5 a random barrel picture.
    explicit CM3BoxItem(int value);
    ~CM3BoxItem() override;
    void Update(double dt) override;
    // Layers 22 (its cell) and 27 (the removal list).
    void Render(int layer) override;
    // Debris, its sample and the explosion; finished once that has ended.
    void Remove() override;
    // The shield took a hit: it shakes away from the hit.
    void ShieldHit();

    int value = 0;
    int variant = 0;
    double tilt = 0;
    int shieldSide = 0;
    double shakeX = 0, shakeY = 0;
    std::unique_ptr<CParticleSystem> explosion;
    uint8_t appear = 1;
    double appearClock = 0;
};

#endif
