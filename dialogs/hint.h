#ifndef DIALOGS_HINT_H
#define DIALOGS_HINT_H
/*
 * The tutorial hint pop-up: one layout from "Hints\", shown above
 * everything (z 1000).
 *
 * Mode 0 (every hint but two) closes on a click anywhere: a touch area over
 * the whole screen reports MSG_DONE, and the pop-up plays
 * "hint_appears.ogg" when it opens. Mode 1 has neither: it closes through
 * its own element 1000 or through Hide. A click (MSG_DONE from the layout)
 * within the pop-up's first second is ignored, so a click meant for the
 * board does not dismiss a hint the player has not read; Hide always fades.
 *
 * When the layout has faded out the pop-up reports HINT_CLOSED (mode 0) or
 * HINT_CLOSED_WAITING (mode 1) to its owner with a null sender; the owner
 * deletes it then. Main thread only.
 */
#include <memory>
#include <string>

#include "gui/message.h"

class CPicturesSet;
class CSoundSample;

enum {
    HINT_CLOSED = 531,
    HINT_CLOSED_WAITING = 532,
};

class CHint : public CMessage {
public:
    CHint();
    ~CHint() override;

    // file: the layout (e.g. "Hints\for_bigger_challenge.xml"); mode 0 or 1.
    // A layout that does not load shows nothing, and the pop-up can still
    // be closed (mode 0 by a click).
    void Show(CMessage* owner, const char* file, int mode);
    // Fades the pop-up out (its layout's own time).
    void Hide();
    void OnMessage(int code, CPicturesSet* sender) override;

    std::unique_ptr<CPicturesSet> layout;
    int mode = 0;
    CMessage* owner = nullptr;
    CSoundSample* appearSample = nullptr; // the sound manager's
    std::string file;
};

#endif
