#ifndef DIALOGS_PERSONAGE_H
#define DIALOGS_PERSONAGE_H
/*
 * A character dialogue: lines of text shown one after another in
 * "dialogs\personage.xml", from the dialogue of that name in
 * "graph\city\personage.xml" (top-level Personage elements with name and
 * pause, Text children with txt, scale and line_space; txt "2" marks a
 * thunder line, shown as an empty line while the thunder scene plays).
 *
 * The campaign starts "Intro" on a new profile; the town starts the
 * dialogue its finished building names; "Outro" marks the outro as shown
 * once its last line has been read. Layout ids: 10 + n the n-th line (made
 * here), 2 shown with every line that has text, 4, 5 and 6 the pictures
 * the thunder swaps, 7 and 9 its particles; the element that advances the
 * dialogue reports MSG_DONE (1000). When the layout has faded out after the
 * last line the dialogue reports PERSONAGE_DONE to its owner (null sender);
 * the owner deletes it then. Main thread only.
 */
#include <memory>
#include <string>

#include "gui/message.h"

class CPicturesSet;
class CSoundSample;

enum {
    PERSONAGE_DONE = 9998,
};

enum EThunderState {
    THUNDER_NONE = 0,
    THUNDER_STRIKE = 1, // the flash and the rumble, 4 s
    THUNDER_SWAP = 2,   // one update: the pictures swap
    THUNDER_WAIT = 3,   // 2 s, then the dialogue moves on by itself
    THUNDER_DONE = 4,
};

class CPersonage : public CMessage {
public:
    CPersonage();
    // Deletes the layout.
    ~CPersonage() override;

    // Reads the dialogue named name (byte for byte); a name without lines
    // makes a dialogue that ends at the first MSG_DONE. The layout fades in
    // once the dialogue's pause has passed.
    void Start(CMessage* owner, const char* name);
    void OnMessage(int code, CPicturesSet* sender) override;
    // dt in seconds.
    void Update(double dt);

    // The most lines a dialogue reads: each is an element of the layout, and
    // a file that names thousands would make every start and frame crawl.
    // Lines after it are skipped with a log line.
    static constexpr int kMaxLines = 100;

    CMessage* owner = nullptr;
    std::unique_ptr<CPicturesSet> layout;
    int current = 0;        // the line shown
    int lineCount = 0;
    double appearDelay = 0; // seconds before the layout fades in; negative once it has
    bool isOutro = false;
    // The dialogue has a thunder line and is not the outro: presses wait
    // while the thunder runs.
    bool thunderBlocks = false;
    int thunderState = THUNDER_NONE;
    double thunderClock = 0;
    CSoundSample* thunderSound = nullptr; // the sound manager's
    std::string name;

private:
    void Advance();
    bool LineIsEmpty(int line) const;
    bool m_struck = false;   // the current thunder has flashed
    int m_thunderLine = -1;  // the line that started the current thunder
};

// The dialogue running now, or null.
extern CPersonage* g_personage;

// Who takes over a dialogue that starts outside the campaign's own flow
// (the town's, after a building is finished): the main menu, while it
// lives. It keeps the dialogue, updates it, and is its owner.
class CPersonageHost {
public:
    // Takes the dialogue (not started yet); returns the owner it is to
    // report to.
    virtual CMessage* AdoptPersonage(std::unique_ptr<CPersonage> personage) = 0;

protected:
    ~CPersonageHost() = default;
};

extern CPersonageHost* g_personageHost;

// Makes the dialogue named name, hands it to the host and starts it. False,
// and nothing made, without a host.
bool Personage_StartHosted(const char* name);

#endif
