#ifndef MATCH3_ITEMS_STONE_H
#define MATCH3_ITEMS_STONE_H
/*
 * The stone (type 7): a block that blasts and cannon balls break (kind 1 a
 * plain wall, 2 a bomb wall).
 */
#include <memory>

#include "match3/board_local.h"

class CM3StoneItem : public CM3Item {
public:
    explicit CM3StoneItem(int kind);
    ~CM3StoneItem() override;
    void Update(double dt) override;
    // Layers 20 (the shadow of a kind-1 stone), 21 and 27.
    void Render(int layer) override;
    void Remove() override;
    // Whether gravity may move the stone: kind 1 stands in the ground.
    bool CanFall() const;

    int variant = 0;
    int kind = 0;
    uint8_t appear = 1;
    double appearTime = 0;
    std::unique_ptr<CParticleSystem> explosion;
};

#endif
