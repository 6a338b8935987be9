#ifndef MATCH3_ITEMS_BOMB_BUTTON_H
#define MATCH3_ITEMS_BOMB_BUTTON_H
/*
 * Bomb buttons (type 3) and bombs (type 2) of two colours: 1 orange, 2 blue.
 * A line next to a button (or a blast on it) presses it: a spark flies from
 * the button to every bomb of its colour, and each bomb explodes in a small
 * plus when its spark arrives. Only its own spark hurts a bomb. A button
 * leaves once no bomb of its colour is left.
 *
 * Buttons also come as a layer under a cell's item (kinds 1 and 2 of the
 * cell's BombButton; kind 3 is an ice button that freezes the cell and its
 * four neighbours instead); CM3Cell::PressBombButton presses that layer.
 */
#include <memory>

#include "match3/board_local.h"

class CM3BombButtonItem : public CM3Item {
public:
    CM3BombButtonItem();
    ~CM3BombButtonItem() override;
    void Update(double dt) override;
    // Layers 4 (the cells that can press it), 10 and 27, 33.
    void Render(int layer) override;
    void Remove() override;
    // Stores the colour and starts the idle effects at the cell's centre.
    void SetKind(int c);
    // Presses the button (again: re-arms the bombs with no spark on the way).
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
    // Layers 10 and 27.
    void Render(int layer) override;
    void Remove() override;
    // Arms the bomb from the pressed button at cell (x, y): a spark flies
    // to it, unless one already does.
    void Launch(int x, int y);

    int colour = 0;
    uint8_t appear = 1;
    double appearClock = 0;
    double pulseValue = 0;
    int pulseState = 0; // 0 still, 1 waiting, 2 rising, 3 falling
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
