#ifndef MATCH3_ITEMS_BOMB_BUTTON_H
#define MATCH3_ITEMS_BOMB_BUTTON_H
/*
 * Bomb buttons (type 3) and bombs (type 2) of two colours: pressing a button
 * sends a spark to every bomb of its colour, which explodes in a small plus.
 */
#include <memory>

#include "match3/board_local.h"

class CM3BombButtonItem : public CM3Item {
public:
    CM3BombButtonItem();
    ~CM3BombButtonItem() override;
    void Update(double dt) override;
    void Render(int layer) override;
    void Remove() override;
    void SetKind(int c);
    void Press();

    uint8_t appear = 1;
    double appearClock = 0;
    int colour = 0;
    std::unique_ptr<CParticleSystem> idlePair[2];
    uint8_t pressedFlag = 0;
    double fadeValue = 1.0;
    std::unique_ptr<CParticleSystem> pressedPair[2];
    std::unique_ptr<CParticleSystem> idleSystem;
    double pulseClock = 0;
};

class CM3BombBombButtonItem : public CM3Item {
public:
    explicit CM3BombBombButtonItem(int colour);
    ~CM3BombBombButtonItem() override;
    void Update(double dt) override;
    void Render(int layer) override;
    void Remove() override;
    // Arms the bomb from the pressed button at cell (x, y).
    void Launch(int x, int y);

    int colour = 0;
    uint8_t appear = 1;
    double appearClock = 0;
    double pulseValue = 0;
    int pulseState = 0;
    double pulseClock = 0;
    double angle = 0;
    double fadeValue = 1.0;
    std::unique_ptr<CParticleSystem> idleSystem;
    // Set by the board's highlight cycle when this bomb's kind lights up;
    // the flash starts after the delay (seconds).
    uint8_t flash = 0;
    double flashDelay = 0;
};

#endif
