#ifndef MATCH3_ITEMS_STUMP_H
#define MATCH3_ITEMS_STUMP_H
/*
 * The stump (type 16): a two-by-two block that collects ordinary pieces of
 * one colour and then disappears. State 2 marks its main (top-left) cell.
 */
#include <memory>
#include <vector>

#include "match3/board_local.h"

class CCurveMover;

class CM3StumpItem : public CM3Item {
public:
    CM3StumpItem(int state, int kind, int count, int predecessorX, int predecessorY);
    ~CM3StumpItem() override;
    void Update(double dt) override;
    // The main cell draws on layers 3 and 27 (the stump) and 37 (the
    // pieces flying in).
    void Render(int layer) override;
    // Its sample; the stump then fades out over half a second.
    void Remove() override;

    int state = 0;
    int kind = 0; // the wanted colour plus 1
    int remaining = 0;
    int needed = 0;
    uint8_t appear = 1;
    double appearTime = 0;
    bool fading = false;
    double alpha = 1.0;
    int predecessorX = -1, predecessorY = -1;
    bool wanting = false;
    bool full = false;
    int sent = 0;
    double lockFade = 1.0;
    bool unlockedSoundPlayed = false;
    std::vector<std::unique_ptr<CCurveMover>> arriving;

private:
    // Wanting once no predecessor stands; the lock fades out.
    void UpdateLock(double dt);
};

#endif
