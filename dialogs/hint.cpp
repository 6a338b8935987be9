/*
 * Show builds a layout that reports back to this object, and OnMessage turns a click into a
 * fade-out and the finished fade into a code for the owner.
 */
#include "dialogs/hint.h"

#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "services/media/sound_manager.h"

namespace {

// Seconds a pop-up stays up before it can be closed.
const double kMinShownTime = 1.0;

} // namespace

CHint::CHint() = default;

CHint::~CHint() = default;

void CHint::Show(CMessage* owner_, const char* file_, int mode_)
{
    if (g_engine)
        g_engine->System_Log("hint %s creating", file_ ? file_ : "");
    mode = mode_;
    owner = owner_;
    // Keeps its own copy, so the caller's buffer may go after Show; null becomes an empty name.
    file = file_ ? file_ : "";
    layout = std::make_unique<CPicturesSet>(this, 1000);
    layout->Load(file.c_str());
    if (mode == 0)
        layout->AddTouchArea(MSG_DONE, -10000, -10000, 10000, 10000);
    layout->FadeIn(-1);
    appearSample = g_soundManager ? g_soundManager->GetSample("hint_appears.ogg") : nullptr;
    if (mode == 0)
        SoundSample_Play(appearSample);
}

void CHint::Hide()
{
    if (layout)
        layout->FadeOut(-1);
}

void CHint::OnMessage(int code, CPicturesSet* sender)
{
    if (!layout || sender != layout.get())
        return;
    if (code == MSG_DONE) {
        // A click at 0.8 s is dropped, not remembered: the player must click again.
        if (layout->TotalTime() > kMinShownTime)
            layout->FadeOut(-1);
        return;
    }
    // Nothing may touch a member after the owner's call; without an owner the faded pop-up simply
    // stays allocated.
    if (code == MSG_CLOSED && owner) {
        // The owner deletes this pop-up while handling the report.
        owner->OnMessage(mode == 1 ? HINT_CLOSED_WAITING : HINT_CLOSED, nullptr);
    }
}
