/*
 * Checks that the options dialog previews changes at once but stores them only on OK. SetUp opens
 * it for one profile; the tests press sliders and boxes by element id, then leave through OK or
 * Cancel. Afterwards they compare g_settings, g_profiles, the sound buffers and the saved files.
 * Closing fades first, and the owner deletes the dialog on MSG_DONE.
 */
#include <gtest/gtest.h>

#include "dialogs/options.h"
#include "engine/engine_hooks.h"
#include "gui/pictures_set.h"
#include "platform/sound_device.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "services/persistence/settings.h"
#include "support/content_world.h"

namespace {

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ContentTreeBaked())
            GTEST_SKIP() << "the build baked no content";
        world = std::make_unique<ContentWorld>();
        // The dialog takes its mode boxes from the active profile, so one must exist before Open.
        g_profiles->AddProfile("Tess", 0);
        g_profiles->SetActiveProfile(0);
        owner.onMessage = [this](int code, CPicturesSet*) {
            if (code == MSG_DONE)
                dialog.reset();
        };
        dialog = std::make_unique<COptions>();
        dialog->Open(&owner);
        ASSERT_TRUE(world->RunUntilShown(dialog->layout.get()));
    }
    void TearDown() override
    {
        // The dialog goes first because it lives on the world's services. The flag is global, and
        // a test that clears it would otherwise affect the following ones.
        dialog.reset();
        world.reset();
        CanWorkInWindowedMode = true;
    }

    // A press on a slider's bar at a fraction of its width.
    void PressSlider(int id, double fraction)
    {
        const CPictureElement* e = dialog->layout->FindElement(id);
        ASSERT_NE(e, nullptr);
        // The bar starts 10 pixels inside the element and is 380 wide: a fraction of 0.5 lands at
        // x + 10 + 190. Adding 15 to y puts the click on the bar.
        int x = int(e->x + 10 + (380) * fraction), y = int(e->y + 15);
        world->h.At(1, [this, x, y] { world->h.Windows().Click(x, y); });
        world->h.RunFrames(1);
    }

    std::unique_ptr<ContentWorld> world;
    RecordingReceiver owner;
    std::unique_ptr<COptions> dialog;
};

TEST_F(OptionsTest, OpensWithTheSettingsAndTheProfilesMode)
{
    // Volumes are stored as percentages and shown as fractions: 99 becomes 0.99 and 62 becomes
    // 0.62.
    EXPECT_NEAR(dialog->layout->GetValue(1), 0.99, 1e-9);
    EXPECT_NEAR(dialog->layout->GetValue(2), 0.62, 1e-9);
    EXPECT_TRUE(dialog->layout->IsChecked(4));
    // Box 12 stands for neither of the special modes; 11 is play against the clock and 10 the
    // moves limit.
    EXPECT_TRUE(dialog->layout->IsChecked(12));
    EXPECT_FALSE(dialog->layout->IsChecked(11));
    EXPECT_FALSE(dialog->layout->IsChecked(10));
    EXPECT_TRUE(dialog->layout->IsChecked(13));
}

TEST_F(OptionsTest, ThePreviewPlaysOnlyWhenItIsNotPlayingAlready)
{
    CSoundSample* preview = g_soundManager->GetSample("volume_adjust.ogg");
    ASSERT_NE(preview, nullptr);
    int buffer = world->BufferNumberOf(preview);
    PressSlider(1, 0.5);
    EXPECT_EQ(world->PlaysOf(buffer), 1);
    EXPECT_TRUE(preview->IsPlaying());
    // The buffer takes an attenuation, not a percentage, so the expected value goes through the
    // same conversion.
    EXPECT_EQ(preview->Buffer()->GetVolume(), PercentToAttenuation(50)) << "at the volume being chosen";
    PressSlider(1, 0.3);
    EXPECT_EQ(world->PlaysOf(buffer), 1) << "still playing: left alone";
    // Stopping by hand stands in for the sample running out, after which a press may start it
    // again.
    preview->Stop();
    PressSlider(1, 0.3);
    EXPECT_EQ(world->PlaysOf(buffer), 2);
    EXPECT_EQ(g_settings->SoundVol, 99) << "nothing stored before OK";
}

TEST_F(OptionsTest, CancelPutsTheStoredVolumesBack)
{
    // Both sliders are moved, so both the sound and the music volume have something to be restored
    // from.
    PressSlider(2, 0.1);
    PressSlider(1, 0.2);
    ASSERT_TRUE(world->Click(dialog->layout.get(), 6, 40));
    EXPECT_EQ(dialog, nullptr) << "closed and deleted by its owner";
    EXPECT_EQ(owner.codes.back(), MSG_DONE);
    EXPECT_EQ(g_settings->SoundVol, 99);
    EXPECT_EQ(g_settings->MusicVol, 62);
    // The stream carries the stored music volume again.
    EXPECT_EQ(g_soundManager->StreamBuffer()->GetVolume(), PercentToAttenuation(62));
}

TEST_F(OptionsTest, OkStoresAndSavesEverything)
{
    std::string path = world->h.env.userDir.File("Quillmoor6/Settings.dat");
    // With the old file gone, the text read below can only come from this OK.
    std::remove(path.c_str());
    PressSlider(1, 0.5);
    PressSlider(2, 0.25);
    ASSERT_TRUE(world->Click(dialog->layout.get(), 4));  // pointer off
    ASSERT_TRUE(world->Click(dialog->layout.get(), 13)); // hints off
    ASSERT_TRUE(world->Click(dialog->layout.get(), 11)); // against the clock
    // OK starts the fade and the owner deletes the dialog at its end, so this pointer may be used
    // only until the 40 frames below have run.
    COptions* open = dialog.get();
    ASSERT_TRUE(world->Click(dialog->layout.get(), 7));
    EXPECT_TRUE(open->modeChanged);
    EXPECT_FALSE(g_settings->IsPending()) << "full screen unchanged: no switch";
    world->h.RunFrames(40);
    EXPECT_EQ(dialog, nullptr);
    EXPECT_EQ(g_settings->SoundVol, 50);
    EXPECT_EQ(g_settings->MusicVol, 25);
    EXPECT_FALSE(g_settings->CustomCursor);
    std::string saved = world->h.env.userDir.Read("Quillmoor6/Settings.dat");
    EXPECT_NE(saved.find("SoundVol=50"), std::string::npos) << saved;
    EXPECT_NE(saved.find("CustomCursor=0"), std::string::npos) << saved;
    // The mode and the hints choice belong to the profile, not to the settings, and are saved in
    // the profiles file.
    EXPECT_TRUE(g_profiles->IsTimedMode());
    EXPECT_FALSE(g_profiles->IsMovesLimitMode());
    EXPECT_TRUE(g_profiles->AreHintsOff());
    std::string profiles = world->h.env.userDir.Read("Quillmoor6/Profiles.dat");
    EXPECT_NE(profiles.find("Tess"), std::string::npos);
}

TEST_F(OptionsTest, TheModeBoxesActAsRadioButtons)
{
    // A click on the box already set clears it; the dialog sets it again.
    ASSERT_TRUE(world->Click(dialog->layout.get(), 12));
    EXPECT_TRUE(dialog->layout->IsChecked(12));
    ASSERT_TRUE(world->Click(dialog->layout.get(), 10));
    EXPECT_TRUE(dialog->layout->IsChecked(10));
    EXPECT_FALSE(dialog->layout->IsChecked(11));
    EXPECT_FALSE(dialog->layout->IsChecked(12));
    EXPECT_EQ(dialog->mode, OPTIONS_MODE_MOVES);
    // A click elsewhere (the hints box) asserts them again too.
    dialog->layout->SetChecked(11, true);
    ASSERT_TRUE(world->Click(dialog->layout.get(), 13));
    EXPECT_FALSE(dialog->layout->IsChecked(11));
    EXPECT_TRUE(dialog->layout->IsChecked(10));
    // The stored mode follows the dialog's own choice, moves, and not the box that was forced on
    // in between.
    ASSERT_TRUE(world->Click(dialog->layout.get(), 7, 40));
    EXPECT_TRUE(g_profiles->IsMovesLimitMode());
    EXPECT_FALSE(g_profiles->IsTimedMode());
}

TEST_F(OptionsTest, OkWithoutAModeChangeLeavesTheModeAlone)
{
    COptions* open = dialog.get();
    // Read while the dialog is still fading out; OK alone must not count as choosing a mode.
    ASSERT_TRUE(world->Click(dialog->layout.get(), 7));
    EXPECT_FALSE(open->modeChanged);
}

TEST_F(OptionsTest, FullScreenSnapsBackWhereNoWindowIsAllowed)
{
    bool before = dialog->layout->IsChecked(3);
    // Cleared after opening, so the dialog has to look at the flag when the box is clicked.
    CanWorkInWindowedMode = false;
    ASSERT_TRUE(world->Click(dialog->layout.get(), 3));
    EXPECT_EQ(dialog->layout->IsChecked(3), before);
    ASSERT_NE(dialog->notice, nullptr);
    ASSERT_TRUE(world->RunUntilShown(dialog->notice.get()));
    // The notice is on top: the dialog's own buttons wait for it.
    ASSERT_TRUE(world->Click(dialog->layout.get(), 7, 2));
    // The click on OK was swallowed: the dialog is still there and its owner has heard nothing.
    EXPECT_NE(dialog, nullptr);
    EXPECT_TRUE(owner.codes.empty());
    ASSERT_TRUE(world->Click(dialog->notice.get(), 2, 40));
    EXPECT_EQ(dialog->notice, nullptr);
    EXPECT_FALSE(g_settings->IsPending());
}

TEST_F(OptionsTest, FullScreenChangeIsAppliedAtTheEndOfTheFrame)
{
    bool before = dialog->layout->IsChecked(3);
    ASSERT_TRUE(world->Click(dialog->layout.get(), 3));
    EXPECT_NE(dialog->layout->IsChecked(3), before);
    // A single frame is run, so the switch must happen within it and not wait for the dialog's
    // fade.
    ASSERT_TRUE(world->Click(dialog->layout.get(), 7, 1));
    // Applied at the end of that frame: the engine runs in the other mode.
    EXPECT_FALSE(g_settings->IsPending());
    EXPECT_EQ(g_settings->Fullscreen, !before);
    // The setting and the engine's actual state are compared separately, since storing the value
    // alone would not switch the mode.
    EXPECT_EQ(IsFullscreen(), !before);
}

} // namespace
