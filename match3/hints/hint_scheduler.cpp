/*
 * The hint scheduler. The checkpoint file, the conditions and the hint
 * showings are still to be written; until then the scheduler keeps its
 * clock and move counter and shows nothing.
 */
#include "match3/hints/hint_scheduler.h"

#include "match3/m3.h"
#include "services/persistence/profiles.h"

void CM3HintScheduler::Reset()
{
    enabled = false;
    hintTime = 0;
    moveCounter = 0;
}

void CM3HintScheduler::LoadCheckpoints() {}

void CM3HintScheduler::BindConditions()
{
    enabled = true;
}

void CM3HintScheduler::Update(double dt)
{
    if (enabled)
        hintTime += dt;
}

void CM3HintScheduler::Render() {}

void CM3HintScheduler::OnMoveCounted()
{
    --moveCounter;
}

void CM3HintScheduler::RequestHint() {}
void CM3HintScheduler::ResetTimer() {}
void CM3HintScheduler::OfferHalfCoinHint() {}
void CM3HintScheduler::OfferKapljaHint(CM3Item*) {}
void CM3HintScheduler::OfferKeyHint(CM3Item*) {}
void CM3HintScheduler::MarkHalfHintDone(CM3Item*, CM3Item*) {}
void CM3HintScheduler::MarkKeyHintDone(CM3Item*) {}
void CM3HintScheduler::MarkKapljaHintDone(CM3Item*) {}
void CM3HintScheduler::MarkItemHintsDone(CM3Item*, CM3Item*) {}
void CM3HintScheduler::MarkKeyHintShown(CM3Item*) {}

// One-off hints reached from the board. The pop-up itself opens once the
// dialogs' hint exists on the board; the counting is in place.
void CM3::ShowThroughWallHint()
{
    if (!g_profiles || g_profiles->AreHintsOff() || hint || help || skipOffer)
        return;
    ++wallHintCount;
    g_profiles->SetHintStatus(8);
}

void CM3::ShowDiceHintOnce(double, double, int) {}

void CM3::HideMouseOverHint() {}
