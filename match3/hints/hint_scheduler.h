#ifndef MATCH3_HINTS_HINT_SCHEDULER_H
#define MATCH3_HINTS_HINT_SCHEDULER_H
/*
 * The match-3 board's hint and checkpoint scheduler (one per board): runs
 * the level's checkpoints against the hint time and the move count, shows
 * tutorial hints, drives the field panel's hint button and offers the
 * swap hints of keys, drops and coin halves.
 */

class CM3Item;

class CM3HintScheduler {
public:
    // Disables the scheduler and drops every checkpoint, mark and hint.
    void Reset();
    // Reads the level's checkpoints (after the level file).
    void LoadCheckpoints();
    // Binds the conditions to the built board's items and enables the
    // scheduler.
    void BindConditions();
    void Update(double dt);
    void Render();
    // A counted move.
    void OnMoveCounted();
    void RequestHint();
    void ResetTimer();

    void OfferHalfCoinHint();
    void OfferKapljaHint(CM3Item* item);
    void OfferKeyHint(CM3Item* item);
    void MarkHalfHintDone(CM3Item* item1, CM3Item* item2);
    void MarkKeyHintDone(CM3Item* key);
    void MarkKapljaHintDone(CM3Item* item);
    void MarkItemHintsDone(CM3Item* item1, CM3Item* item2);
    void MarkKeyHintShown(CM3Item* key);

    bool enabled = false;
    double hintTime = 0;
    int moveCounter = 0;
};

#endif
