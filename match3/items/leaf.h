#ifndef MATCH3_ITEMS_LEAF_H
#define MATCH3_ITEMS_LEAF_H
/*
 * The leaf (type 8): a hedge block that breaks when a neighbour is hit.
 */
#include "match3/board_local.h"

class CM3LeafItem : public CM3Item {
public:
    CM3LeafItem();
    void Update(double dt) override;
    // Layer 14 only.
    void Render(int layer) override;
    // Its sample and debris.
    void Remove() override;

    int variant = 0;
    uint8_t appear = 1;
    double appearTime = 0;
    double angle = 0;
};

#endif
