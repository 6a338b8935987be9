#ifndef TESTS_MINIGAMES_MHJ_SCREEN_FIXTURE_H
#define TESTS_MINIGAMES_MHJ_SCREEN_FIXTURE_H
/*
 * The mahjong screen on real frames over the baked content tree: the GUI
 * harness (with the game's sound manager on the memory device and its
 * profiles), a profile, fonts and strings, and a host widget that stands where the menu stands (it
 * forwards presses, moves and updates and takes the screen's end). Presses
 * are real clicks on the headless window; the layout's buttons are found
 * by their ids. Tests skip when the build baked no content.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/message.h"
#include "gui/widget.h"
#include "minigames/mahjong/mhj.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "services/resources/string_table.h"
#include "support/gui_harness.h"

class CPicturesSet;

// Stands where the menu stands.
class MhjHost : public CWidget, public CMessage {
public:
    MhjHost();
    void OnMouseDown(double x, double y) override;
    void OnMouseMove(double x, double y) override;
    void Update(float dt, bool active) override;
    void Render() override;
    void OnMessage(int code, CPicturesSet* sender) override;

    std::unique_ptr<CMhj> screen;
    // What the screen reported and how it ended (read before it was deleted).
    std::vector<int> results;
    bool won = false, skipped = false;
};

class MhjScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Seeds the generator and starts the screen on the level.
    CMhj& Start(int level, int seed = 1);
    // Replaces the dealt table with these blocks ("x,y,h ...") and kinds
    // (in block order); call before the first frame after Start.
    void UseTable(const std::string& blocks, const std::vector<int>& kinds);
    // Runs frames until the opening drop has ended.
    void SkipDrop();

    // A real click (the frames after it run: the press is taken in the
    // first, and clickClock has grown past its guard by the last).
    void Click(double x, double y, int frames = 3);
    // A click in the middle of the tile's face.
    void ClickTile(const CMhjTile* t, int frames = 3);
    // A click in the middle of a button of a layout (the set's origin added).
    void ClickButton(CPicturesSet* set, int id, int frames = 3);
    // The tile at a cell.
    CMhjTile* Tile(int x, int y, int h) { return mhj->At(x, y, h); }
    // Closes the open tutorial hint with a click once it takes one.
    void CloseHint();
    // Runs frames until the dialog the pointer refers to is fully shown.
    bool WaitShown(CPicturesSet* const& dialog, int maxFrames = 200);
    // Runs frames until the screen has reported its end; then checks that it
    // reported once and how it ended.
    void ExpectEnd(bool won, bool skipped);
    // How many tile bodies the last frame drew.
    size_t DrawnBodies() const;
    bool Playing(const char* sample) { return SoundSample_IsPlaying(g_soundManager->GetSample(sample)); }
    void StopSamples();

    std::unique_ptr<GuiHarness> h;
    CStringTable strings;
    CProfiles* profiles = nullptr; // the harness's
    MhjHost* host = nullptr; // the window owns it
    CMhj* mhj = nullptr;
};

#endif
