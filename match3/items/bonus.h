#ifndef MATCH3_ITEMS_BONUS_H
#define MATCH3_ITEMS_BONUS_H
/*
 * The bonus item (type 9): 1 dynamite, 2 rocket, 3 star, 4 dynamite box,
 * 5 dice, 6 static bomb, 7 (no picture), 8 recoverable bomb; 0 otherwise.
 */
#include <memory>
#include <utility>
#include <vector>

#include "match3/board_local.h"

class CLightningEffect;

enum {
    M3_BONUS_DYNAMITE = 1,
    M3_BONUS_ROCKET = 2,
    M3_BONUS_STAR = 3,
    M3_BONUS_DYNAMITE_BOX = 4,
    M3_BONUS_DICE = 5,
    M3_BONUS_STATIC_BOMB = 6,
    M3_BONUS_7 = 7,
    M3_BONUS_RECOVERABLE = 8,
};

class CM3BonusItem : public CM3Item {
public:
    CM3BonusItem();
    ~CM3BonusItem() override;

    void Update(double dt) override;
    void Render(int layer) override;
    void Remove() override;
    // Stores the colour and the kind (1..8, else 0).
    void SetKind(int k, int c);
    // Fires the bonus (or only defers it); true when it fired.
    bool Activate(bool deferOnly, bool delayed);
    void Explode(int pattern, bool keepMask, bool recoverable);
    bool LaunchFlights(int k);
    void StartStarLightning();
    void RenderLightnings();

    int colour = 0;
    int kind = 0;
    uint8_t activated = 0, armed = 0, deferred = 0, fast = 0;
    double shakeX = 0, shakeY = 0, shakeClock = 0;
    uint8_t appearing = 1;
    double appearClock = 0;
    uint8_t creating = 0;
    double creatingClock = 0;
    std::unique_ptr<CParticleSystem> appearSystem;
    std::unique_ptr<CBeamParticleSystem> appearBeam;
    uint8_t rolling = 0;
    double rollClock = 0, rollDuration = 0;
    uint8_t explodePending = 0;
    double explodeClock = 0;
    double phase = 0;
    int starColour = -1;
    int partnerX = -1, partnerY = -1;
    uint8_t lightning = 0;
    double lightningInterval = 0;
    std::unique_ptr<CLightningEffect> lightnings[10];
    double lightningClock = 0;
    int starTargetCount = 0, starNext = 0;
    std::vector<std::pair<int, int>> starTargets;
    double starAlpha = 0;
    double recoverClock = 0;
    std::unique_ptr<CParticleSystem> directions[4]; // down, up, right, left
    double flash = 0;
};

inline CM3BonusItem* AsBonus(CM3Item* item)
{
    return CM3Item::GetType(item) == M3_ITEM_BONUS ? static_cast<CM3BonusItem*>(item) : nullptr;
}
inline const CM3BonusItem* AsBonus(const CM3Item* item)
{
    return CM3Item::GetType(item) == M3_ITEM_BONUS ? static_cast<const CM3BonusItem*>(item) : nullptr;
}
// The bonus kind, 0 for anything that is no bonus.
inline int BonusKind(const CM3Item* item)
{
    const CM3BonusItem* b = AsBonus(item);
    return b ? b->kind : 0;
}

#endif
