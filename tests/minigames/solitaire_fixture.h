#ifndef TESTS_MINIGAMES_SOLITAIRE_FIXTURE_H
#define TESTS_MINIGAMES_SOLITAIRE_FIXTURE_H
/*
 * The world of a solitaire test: the GUI harness with a main window, the
 * sound manager on the memory device, a profile, the card pictures and
 * samples, small dialog layouts, and a host widget that plays the owner's
 * part as the main menu does: it forwards presses, moves and updates to the
 * screen and deletes it when it reports.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/pictures_set.h"
#include "gui/widget.h"
#include "minigames/solitaire/solitaire.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "support/gfx_test_support.h"
#include "support/gui_harness.h"
#include "support/ogg_fixture.h"

// Stands where the main menu stands: owner of the screen and its input.
struct SolitaireHost : CWidget, CMessage {
    void OnMouseDown(double x, double y) override
    {
        if (screen)
            screen->OnMouseDown(x, y);
    }
    void OnMouseMove(double x, double y) override
    {
        if (screen)
            screen->OnMouseMove(x, y);
    }
    void Update(float dt, bool) override
    {
        if (screen)
            screen->Update(dt);
    }
    void Render() override {}
    void OnMessage(int code, CPicturesSet* sender) override
    {
        reports.push_back(code);
        if (code == SOLITAIRE_RESULT && !sender && screen) {
            skipped = screen->skippedFlag;
            screen.reset();
        }
    }

    std::unique_ptr<CSolitaire> screen;
    std::vector<int> reports;
    bool skipped = false;
};

class CResourcePack;

class SolitaireTest : public ::testing::Test {
protected:
    // demoContent: the game's baked content (build/game/data.bin) instead
    // of the test's own small files.
    explicit SolitaireTest(bool demoContent = false);
    ~SolitaireTest() override;
    // True when the build baked the demo content.
    static bool DemoContentBaked();

    // Writes "graph\Cards\Layout.xml".
    void WriteLayouts(const std::string& xml);
    // A layout element of one level from table cards (and a deck).
    static std::string Level(int level, int seed, const std::string& cards);
    // Starts the screen on a level; the host owns it.
    CSolitaire* Start(int level);
    CSolitaire* Game() const { return host->screen.get(); }
    // Runs frames until no card flies and no undo runs (at most 200).
    void Settle();
    // The middle of card i, where a press takes it.
    void PressCard(int index);
    void PressStockTop();
    // A layout button, as the layout reports it.
    void PressButton(int id);
    // Plays as a plain player would until the game ends or maxMoves presses
    // went by: takes a fitting card (the slot's first), puts a card aside
    // when a take is refused, else draws. True when the game was won.
    bool PlayToTheEnd(int maxMoves = 400);
    // The file of the open hint pop-up, "" for none.
    std::string HintFile() const;
    // Closes the open hint pop-up as a player does: waits until it takes
    // clicks, clicks, and runs until it has gone. True when one was open.
    bool DismissHint();
    // Switches the tutorial hints on or off for the profile.
    void SetHints(bool on);
    // The card indices in the given state.
    std::vector<int> CardsIn(int state) const;
    // Stops every sample, so that IsPlaying tells what a step played.
    void StopSamples();
    bool Played(const char* sample);

    GuiHarness h;
    std::unique_ptr<CResourcePack> pack;
    CSoundManager& sound; // the harness's
    CProfiles& profiles;  // the harness's, with one player
    SolitaireHost* host = nullptr; // owned by the main window
};

#endif
