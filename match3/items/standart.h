#ifndef MATCH3_ITEMS_STANDART_H
#define MATCH3_ITEMS_STANDART_H
/*
 * The ordinary coloured piece (type 1): the piece of the lines of three.
 * Its colour is the index of its kind in the board's kind table.
 */
#include <memory>

#include "match3/board_local.h"
#include "services/resources/matrix3.h"

class CCurveMover;

class CM3StandartItem : public CM3Item {
public:
    explicit CM3StandartItem(int colour);
    ~CM3StandartItem() override;

    void Update(double dt) override;
    // Draws on layer 14 (its cell) and 27 (the removal list).
    void Render(int layer) override;
    // Flies into a wanting stump of its colour, else falls off the board.
    void Remove() override;
    // Draws the piece it replaced in a shuffle (layers 14, 15 and 27).
    void OnNotify(int layer) override;
    virtual void RenderOverlay();

    int GetColor() const { return colour; }
    bool IsArrowKind() const;
    bool IsWantedByStump() const;
    void StartShake();
    // Works out the drawing values and the transform for this frame.
    void ComputeTransform();

    int colour;
    double spinAngle = 0, spinSpeed = 0;
    double fallGravity = 0, fallSpeedLimit = 0;
    double fadeTime = 0, fadeDelay = 0;
    double vx = 0, vy = 0;
    double fallTime = 0;
    bool flyIn = false;
    double flyInProgress = 0;
    std::unique_ptr<CCurveMover> flyInCurve;
    double flyInSpin = 0;
    bool flyAway = false;
    double flyAwayProgress = 0;
    std::unique_ptr<CCurveMover> flyAwayCurve;
    double flyAwaySpin = 0;
    bool shake = false;
    double shakeAmp = 0;
    double shakeFreqX = 0, shakeFreqY = 0;
    bool noLock = false;
    bool noJoin = false; // swapped with a coin half that could not join
    double drawX = 0, drawY = 0;
    double drawRotation = 0, drawAlpha = 1, drawScale = 1, drawGlow = 0;
    CMatrix3 transform;
    bool largePicture = false;
    double jitterX = 0, jitterY = 0, jitterClock = 0;
    bool attachment = false;
    std::unique_ptr<CM3StandartItem> attached;
    bool outgoing = false;
    bool starTarget = false;
    double starPhase = 0;
};

// A new piece of that colour. With a previous piece the new one takes over
// its position, cell, chain and fly-in; without keepPrevious the previous
// piece is deleted, with it the new piece carries the oldest replaced piece
// for the shuffle's cross-fade.
std::unique_ptr<CM3StandartItem> CreateStandartItem(int colour, std::unique_ptr<CM3StandartItem> previous = nullptr,
                                                    bool keepPrevious = false);

// The item as an ordinary piece, or null.
inline CM3StandartItem* AsStandart(CM3Item* item)
{
    return CM3Item::GetType(item) == M3_ITEM_STANDART ? static_cast<CM3StandartItem*>(item) : nullptr;
}
inline const CM3StandartItem* AsStandart(const CM3Item* item)
{
    return CM3Item::GetType(item) == M3_ITEM_STANDART ? static_cast<const CM3StandartItem*>(item) : nullptr;
}
// Takes an ordinary piece out of a slot (null when the slot holds another type).
std::unique_ptr<CM3StandartItem> TakeStandart(std::unique_ptr<CM3Item>& slot);

#endif
