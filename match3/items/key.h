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
    void Render(int layer) override;
    void Remove() override;

    std::unique_ptr<CBeamParticleSystem> trail;
    double wobble = 0;
    bool moving = false;
    double moveTime = 0, moveDuration = 0;
    bool intoLock = false;
    double alpha = 1.0;
    uint8_t appear = 1;
    double appearTime = 0;
};

#endif
