#ifndef MATCH3_ITEMS_COIN_H
#define MATCH3_ITEMS_COIN_H
/*
 * The coin (type 5), the collectable of the board, in nine forms (values):
 * 1 gold, 2 dusty, 3 locked, 4 shape, 5 stoned, 6 frozen, 7 left half,
 * 8 right half, 9 with a beetle.
 *
 * A gold coin is taken when a line hits a neighbouring cell (no wall
 * between) or a blast reaches it; a taken coin flies off the board and
 * counts for the level and the profile. The other forms first become gold:
 * a dusty coin by a neighbouring line or a cannon ball, a stoned one by a
 * blast or a ball, a frozen one by fire, a lock by a key, a shape by a
 * drop, a beetle coin once the last beetle is gone. Halves are never taken:
 * a left and a right half in one row slide together through cleared cells
 * and become one gold coin.
 */
#include <memory>

#include "match3/board_local.h"

enum {
    M3_COIN_GOLD = 1,
    M3_COIN_DUSTY = 2,
    M3_COIN_LOCKED = 3,
    M3_COIN_SHAPE = 4,
    M3_COIN_STONED = 5,
    M3_COIN_FROZEN = 6,
    M3_COIN_LEFT = 7,
    M3_COIN_RIGHT = 8,
    M3_COIN_BEETLE = 9,
};

class CM3CoinItem : public CM3Item {
public:
    CM3CoinItem();
    // Counts the board's destroyed coins (halves do not count).
    ~CM3CoinItem() override;

    void Update(double dt) override;
    // Layers 13 and 27.
    void Render(int layer) override;
    // Taking the coin: it counts, leaves its cell and flies off. Halves are
    // never taken.
    void Remove() override;
    void SetValue(int v);
    bool IsHalf() const { return value == M3_COIN_LEFT || value == M3_COIN_RIGHT; }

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
    double joinFromX = 0; // the drawn x where the slide began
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

private:
    void UpdateUnlock();
    void UpdateSpin(double dt);
    void UpdateSlide(double dt);
    void UpdateBeetleCoin(double dt);
    void BecomeGold(bool newIdentity);
    double DrawAlpha() const;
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
