#ifndef MATCH3_ITEMS_TRUNK_H
#define MATCH3_ITEMS_TRUNK_H
/*
 * The trunk (type 14): a two-by-two chest that, once ready and hit next to
 * its block, sends its contents to the cells its parameter names.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "match3/board_local.h"

class CFlyingSpark;

struct CM3TrunkContent {
    int coin = 0, key = 0, drop = 0, fire = 0, bonus = 0;
    int piece = 0; // colour plus 1
    int stone = 0, button = 0, bomb = 0, box = 0, zhuk = 0;
    int targetX = 0, targetY = 0;
    int delivery = 0; // 0 waiting, 1 flying, 2 delivered
    std::unique_ptr<CFlyingSpark> spark;
};

class CM3TrunkItem : public CM3Item {
public:
    CM3TrunkItem();
    ~CM3TrunkItem() override;
    void Update(double dt) override;
    // An active trunk draws on layers 4 (the cells whose hits open it),
    // 14 and 27 (the chest) and 37 (the contents in flight).
    void Render(int layer) override;
    // Reads the contents; an empty text leaves the trunk inactive.
    void ParseParam(const std::string& text);
    // A ready trunk sends its contents off; every other trunk waits again.
    void Open();
    // The item delivered onto this trunk's cell, handed over once (with
    // its sample); null when there is none.
    std::unique_ptr<CM3Item> TakePending();

    uint8_t appear = 1;
    double appearTime = 0;
    std::string param;
    std::vector<CM3TrunkContent> contents;
    bool active = false;
    std::vector<std::pair<int, int>> prerequisites;
    int state = 0; // 0 waiting, 1 ready, 2 opening
    double lidAlpha = 1.0;
    double shiverTimer = 0, shiverX = 0, shiverY = 0, jitterX = 0, jitterY = 0;
    double pulsePhase = 0, pulseScale = 1.0, glow = 0;
    double wobblePhase = 0, wobbleAngle = 0;
    double activation = 0;
    double runTime = 0;
    std::unique_ptr<CBeamParticleSystem> glowSystem;
    std::unique_ptr<CM3Item> pendingItem;

private:
    // A record's spark has arrived: its item (or beetle) appears.
    void Deliver(CM3TrunkContent& c);
    // Shiver, pulse, wobble, lid and glow by state.
    void UpdateLook(double dt);
    // The glow on the cells whose hits open the trunk.
    void RenderHitCells() const;
};

#endif
