#ifndef TESTS_SUPPORT_CONTENT_WORLD_H
#define TESTS_SUPPORT_CONTENT_WORLD_H
/*
 * The GUI harness over the baked content tree (build/content/tree, every
 * file loose, read from the disk): the harness's singletons (the profiles
 * over the demo campaign, the sound manager on the memory sound device),
 * and the strings and fonts of the content. One main window
 * ("dialogs\game.txt") is current. Tests skip when the build baked no
 * content.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/message.h"
#include "support/gui_harness.h"

class CPicturesSet;
class CProfiles;
class CSettings;
class CSoundManager;
class CSoundSample;
class CStringTable;
class MemorySoundSystem;

// True when the build baked the content tree.
bool ContentTreeBaked();

class ContentWorld {
public:
    // mainWindow: make the game window current.
    explicit ContentWorld(uint32_t frameMs = 20, bool mainWindow = true);
    ~ContentWorld();

    // The centre of an element's hit rectangle (the first with the id), in
    // window coordinates; false when the set has no such element.
    static bool ElementCentre(const CPicturesSet* set, int id, int* x, int* y);
    // A click on that centre in the next frame, then frames frames; false
    // when there is no such element.
    bool Click(const CPicturesSet* set, int id, int frames = 1);
    // Frames until the set is fully shown (at most 200); false if it never is.
    bool RunUntilShown(const CPicturesSet* set);
    // The memory device's number of a sample's buffer (0 for none); clears
    // the device's event log.
    int BufferNumberOf(CSoundSample* sample);
    // The Play events of that buffer since the log was last cleared.
    int PlaysOf(int buffer);

    GuiHarness h;
    std::unique_ptr<CStringTable> strings;
    CSoundManager* sound = nullptr; // the harness's
    MemorySoundSystem* soundSystem = nullptr;
};

// Records every report it gets; onMessage, when set, runs after recording
// (an owner deletes its dialog there).
struct RecordingReceiver : CMessage {
    void OnMessage(int code, CPicturesSet* sender) override;
    std::vector<int> codes;
    std::vector<CPicturesSet*> senders;
    std::function<void(int, CPicturesSet*)> onMessage;
};

#endif
