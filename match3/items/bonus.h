#ifndef MATCH3_ITEMS_BONUS_H
#define MATCH3_ITEMS_BONUS_H
/*
 * The bonus item (type 9): 1 dynamite, 2 rocket, 3 star, 4 dynamite box,
 * 5 dice, 6 static bomb, 7 (no picture), 8 recoverable bomb; 0 otherwise.
 *
 * A bonus comes from the level file, a trunk or a line of four or more; the
 * player fires it with two clicks or by swapping it, and blasts or hits
 * next to it fire the bombs. The dynamite and kind 7 blast a plus and a
 * diamond round themselves, the rocket sends one flight to a target of its
 * choosing and the dynamite box five dynamites to random pieces before
 * their diamond blasts, the star strikes every piece of the swapped piece's
 * colour with lightning, the dice asks the board for a shuffle. The static
 * bomb cannot be moved; the recoverable bomb stays and can fire again a
 * second later. A dynamite next to a cleared line rolls into it.
 *
 * The flights and the star's lightning chain are in items/bonus_flight.cpp.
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

// A bonus of kind 3 strikes its targets with this many lightning slots
// (only the first is used).
constexpr int M3_LIGHTNING_SLOTS = 10;

class CM3BonusItem : public CM3Item {
public:
    CM3BonusItem();
    // Frees the cells an unfinished roll held.
    ~CM3BonusItem() override;

    void Update(double dt) override;
    // Layers 18 and 27; layer 37 draws the star's lightning.
    void Render(int layer) override;
    void Remove() override;
    // Stores the colour and the kind (1..8, else 0).
    void SetKind(int k, int c);
    // Fires the bonus (or only defers it to the next hit pass); true when
    // it fired. delayed: the blast follows 0.3 s later.
    bool Activate(bool deferOnly, bool delayed);
    // The blast round the bonus (pattern 1 plus, 2 diamond); unless
    // keepMask the hit sequence runs on the blast's cells.
    void Explode(int pattern, bool keepMask, bool recoverable);
    // Sends the rocket's, the dynamite box's or the star's flights; true
    // when anything was launched (the star always).
    bool LaunchFlights(int k);
    void StartStarLightning();
    void RenderLightnings();
    // Still in the first 0.5 s of being made by a line.
    bool IsNew() const { return creating && creatingClock < 0.5; }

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
    std::unique_ptr<CLightningEffect> lightnings[M3_LIGHTNING_SLOTS];
    double lightningClock = 0;
    int starTargetCount = 0, starNext = 0;
    std::vector<std::pair<int, int>> starTargets;
    double starAlpha = 0;
    double recoverClock = 0;
    std::unique_ptr<CParticleSystem> directions[4]; // down, up, right, left
    double flash = 0;

private:
    void UpdateRoll(double dt);
    // One step of the star's chain (items/bonus_flight.cpp).
    void UpdateStarLightning(double dt);
    void StrikeStarTarget(int x, int y);
    void FinishStar();
    // Frees the cells of the roll's path (with effects: their effect-pending
    // flags too).
    void ClearRollPath(bool effects);
};

inline CM3BonusItem* AsBonus(CM3Item* item)
{
    return CM3Item::GetType(item) == M3_ITEM_BONUS ? static_cast<CM3BonusItem*>(item) : nullptr;
}
inline const CM3BonusItem* AsBonus(const CM3Item* item)
{
    return CM3Item::GetType(item) == M3_ITEM_BONUS ? static_cast<const CM3BonusItem*>(item) : nullptr;
}
// The board's picture of a bonus kind (null for 0, 7 and others).
CTexture* M3_BonusPicture(int kind);
// The bonus kind, 0 for anything that is no bonus.
inline int BonusKind(const CM3Item* item)
{
    const CM3BonusItem* b = AsBonus(item);
    return b ? b->kind : 0;
}

#endif
