#ifndef MATCH3_ITEMS_COIN_H
#define MATCH3_ITEMS_COIN_H
/*
 * The coin (type 5), the collectable of the board, in nine forms (values):
 * 1 gold, 2 dusty, 3 locked, 4 shape, 5 stoned, 6 frozen, 7 left half,
 * 8 right half, 9 with a beetle.
 */
#include <memory>

#include "match3/board_local.h"

class CM3CoinItem : public CM3Item {
public:
    CM3CoinItem();
    ~CM3CoinItem() override;

    void Update(double dt) override;
    void Render(int layer) override;
    void Remove() override;
    void SetValue(int v);
    bool IsHalf() const { return value == 7 || value == 8; }

    uint8_t appear = 1;
    double appearClock = 0;
    uint8_t spinning = 0, shaking = 0;
    double shakeTime = 0, shakeTick = 0, shakeX = 0, shakeY = 0;
    int spinFrame = 0;
    double frameClock = 0;
    double spinClock = 0, nextSpinWait = 0;
    double gravity = 0, topSpeed = 0, fadeTime = 0, fadeStart = 0, vx = 0, vy = 0, flyClock = 0;
    std::unique_ptr<CParticleSystem> trails[2];
    uint8_t transform = 0;
    double transformClock = 0;
    std::unique_ptr<CParticleSystem> slots[2];
    uint8_t joining = 0;
    double joinClock = 0, joinDuration = 0;
    int joinTargetX = 0;
    int joinDirection = 0;
    double unlockDelay = 0;
    double beetleAlpha = 1.0;
    std::unique_ptr<CParticleSystem> beetleSystem;
    std::unique_ptr<CParticleSystem> frozenIdle;
    int value = 0;
    uint8_t unlock = 0;
    uint8_t trunkBlocked = 0;
    double trunkGlow = 0;
    std::unique_ptr<CParticleSystem> glow;
    std::unique_ptr<CParticleSystem> shine;
    double flash = 0;
    std::unique_ptr<CParticleSystem> unlockSystem;
};

inline CM3CoinItem* AsCoin(CM3Item* item)
{
    return CM3Item::GetType(item) == M3_ITEM_COIN ? static_cast<CM3CoinItem*>(item) : nullptr;
}
inline const CM3CoinItem* AsCoin(const CM3Item* item)
{
    return CM3Item::GetType(item) == M3_ITEM_COIN ? static_cast<const CM3CoinItem*>(item) : nullptr;
}
// The coin's value, 0 for anything that is no coin.
inline int CoinValue(const CM3Item* item)
{
    const CM3CoinItem* c = AsCoin(item);
    return c ? c->value : 0;
}

#endif
