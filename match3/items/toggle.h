#ifndef MATCH3_ITEMS_TOGGLE_H
#define MATCH3_ITEMS_TOGGLE_H
/*
 * The toggle button (type 13): each hit next to it blocks and unblocks its
 * two sets of cells.
 */
#include <string>
#include <utility>
#include <vector>

#include "match3/board_local.h"

class CM3ToggleButtonItem : public CM3Item {
public:
    CM3ToggleButtonItem();
    void Update(double dt) override;
    void Render(int layer) override;
    // Reads the button's kind and its "Blocked", "Unblocked" and
    // "Invisible" parameter.
    void ParseToggleParam(int k, const std::string& text);
    void MarkLinkedCells();
    void Toggle();

    uint8_t appear = 1;
    double appearTime = 0;
    int kind = 0;
    std::string param;
    std::vector<std::pair<int, int>> blocked;
    std::vector<std::pair<int, int>> unblocked;
    bool pressedFlag = false;
    bool invisible = false;
    double linkPhase = 0;
    bool showingLinks = false, wasShowing = false;
    bool hoverOn = false, hoverLeave = false;
    double hoverAngle = 0;
};

#endif
