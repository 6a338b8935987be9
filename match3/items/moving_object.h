#ifndef MATCH3_ITEMS_MOVING_OBJECT_H
#define MATCH3_ITEMS_MOVING_OBJECT_H
/*
 * The moving object (type 17): an iron box that slides along a row or a
 * column into cells that are being cleared.
 */
#include <utility>
#include <vector>

#include "match3/board_local.h"

class CM3MovingObjectItem : public CM3Item {
public:
    CM3MovingObjectItem();
    void Update(double dt) override;
    // Layers 22 (its cell) and 27 (the removal list).
    void Render(int layer) override;
    // Marks (on) or unmarks the cells of its path as passed.
    void SetPassage(uint8_t on);

    uint8_t appear = 1;
    double appearTime = 0;
    bool moving = false;
    double moveTime = 0, moveDuration = 0;
    std::vector<std::pair<int, int>> path;
    bool stepPending = false;
};

#endif
