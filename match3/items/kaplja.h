#ifndef MATCH3_ITEMS_KAPLJA_H
#define MATCH3_ITEMS_KAPLJA_H
/*
 * The drop (type 4): steered down onto a gold shape or into a bottle.
 */
#include <memory>

#include "match3/board_local.h"

class CM3KapljaItem : public CM3Item {
public:
    CM3KapljaItem();
    ~CM3KapljaItem() override;
    void Update(double dt) override;
    void Render(int layer) override;
    void Remove() override;

    int state = 0; // 2 while a bottle has claimed the drop
    std::unique_ptr<CSceneAnimation> anim;
    std::unique_ptr<CParticleSystem> shine[2];
    uint8_t appear = 1;
    double appearTime = 0;
    bool dropping = false;
    double dropProgress = 0;
};

#endif
