/*
 * Checks background music from a request through fading, refilling of the stream buffer and the
 * end of the playing thread. Most tests run the thread's passes by hand: MusicThreadBegin,
 * MusicThreadPass until it returns false, MusicThreadEnd, and then Update, which collects the
 * ended thread and starts a queued group one call later. Fades follow the test clock while the
 * play cursor follows the mixing of the memory device, so the two can be moved separately. The
 * last test uses a real thread with a clock that both threads may touch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/clock.h"
#include "platform/sound_device.h"
#include "services/media/sound_manager.h"
#include "sound_fixture.h"
#include "support/ogg_fixture.h"

namespace {

// The music on the headless clock and the memory device, with the thread's
// passes run by the test.
class MusicStreamTest : public ::testing::Test {
protected:
    // The tones are static, so they are encoded once and shared by the tests of this fixture.
    // Manual mode is chosen before Init and before any SetMusic, so that no real thread runs
    // beside the passes made by a test.
    void SetUp() override
    {
        w.settings.MusicVol = 62; // -1266
        static const std::vector<uint8_t> track = MakeOggTone(2, 44100, 44100 * 3, 330.0);
        static const std::vector<uint8_t> silence = MakeOggTone(2, 44100, 4410, 330.0, 0.0);
        for (const char* name : { "music\\menu.ogg", "music\\mustrack1.ogg", "music\\mustrack2.ogg", "music\\mustrack3.ogg",
                 "music\\mustrack4.ogg", "music\\outro.ogg" })
            w.Write(name, track);
        w.Write("music\\silence.ogg", silence);
        sm.SetManualMusicThread(true);
        ASSERT_TRUE(sm.Init());
        device = w.sound->device;
    }

    // Moves the clock that times the fades. The play cursor stays where it is until the device
    // mixes.
    void Advance(uint32_t ms) { w.env.Clock().now += ms; }
    int Volume() { return sm.StreamBuffer()->GetVolume(); }

    // SetMusic and the thread's start, then passes until the fade-in is over.
    void StartPlaying(int group)
    {
        sm.SetMusic(group, 1000);
        ASSERT_EQ(sm.GetMusicState(), MUSIC_STATE_FADING_IN);
        sm.MusicThreadBegin();
        ASSERT_TRUE(sm.MusicThreadPass());
        Advance(1500);
        ASSERT_TRUE(sm.MusicThreadPass());
        ASSERT_EQ(sm.GetMusicState(), MUSIC_STATE_PLAYING);
    }

    // Passes until the fade-out is over; the thread then ends.
    void FinishFadeOut(uint32_t ms)
    {
        ASSERT_TRUE(sm.MusicThreadPass());
        Advance(ms);
        ASSERT_FALSE(sm.MusicThreadPass()) << "the loop ends with the fade-out";
        ASSERT_EQ(sm.GetMusicState(), MUSIC_STATE_FINISHED);
        sm.MusicThreadEnd();
    }

    // Declared before the manager so that it is destroyed after it: the manager uses its settings
    // and sound device until the end.
    SoundWorld w;
    CSoundManager sm;
    MemorySoundDevice* device = nullptr;
};

TEST_F(MusicStreamTest, RepeatedRequestIsIgnored)
{
    sm.SetMusic(MUSIC_MENU, 1000);
    EXPECT_EQ(sm.GetMusicState(), MUSIC_STATE_FADING_IN);
    EXPECT_EQ(sm.GetMusicGroup(), MUSIC_MENU);
    EXPECT_EQ(sm.PlaylistNames(), std::vector<std::string> { "music\\menu.ogg" });
    sm.SetMusic(MUSIC_MENU, 1000);
    EXPECT_EQ(sm.GetMusicState(), MUSIC_STATE_FADING_IN);
    EXPECT_EQ(sm.GetQueuedMusicGroup(), MUSIC_NONE);
}

// Levels run from -10000 to -1266, a span of 8734. The conversion to int cuts toward zero, so
// after adding 0.5 a negative whole level comes out one higher: -5633 + 0.5 = -5632.5 gives -5632,
// and the end gives -1265 instead of -1266.
TEST_F(MusicStreamTest, FadeInValues)
{
    sm.SetMusic(MUSIC_MENU, 1000);
    EXPECT_EQ(Volume(), -10000) << "the stream starts silent";
    sm.MusicThreadBegin();
    EXPECT_TRUE(sm.StreamBuffer()->IsPlaying());
    ASSERT_TRUE(sm.MusicThreadPass()); // takes the fade's start time
    EXPECT_EQ(Volume(), -10000);
    ASSERT_TRUE(sm.MusicThreadPass());
    EXPECT_EQ(Volume(), -9999) << "start: (int)(-10000 + 0.5)";
    Advance(750);
    ASSERT_TRUE(sm.MusicThreadPass());
    EXPECT_EQ(Volume(), -5632) << "half-way: (int)(750 * 8734 / 1500 - 10000 + 0.5)";
    Advance(749);
    ASSERT_TRUE(sm.MusicThreadPass());
    EXPECT_EQ(Volume(), -1271);
    EXPECT_EQ(sm.GetMusicState(), MUSIC_STATE_FADING_IN);
    Advance(1);
    ASSERT_TRUE(sm.MusicThreadPass());
    EXPECT_EQ(Volume(), -1265) << "end: (int)(-1266 + 0.5)";
    EXPECT_EQ(sm.GetMusicState(), MUSIC_STATE_PLAYING);
}

TEST_F(MusicStreamTest, ChangeOfGroupFadesOutThenTheNextFadesIn)
{
    StartPlaying(MUSIC_GAME);
    EXPECT_EQ(sm.PlaylistNames().size(), 5u);
    sm.SetMusic(MUSIC_MENU, 1000);
    EXPECT_EQ(sm.GetMusicState(), MUSIC_STATE_FADING_OUT);
    EXPECT_EQ(sm.GetQueuedMusicGroup(), MUSIC_MENU);
    ASSERT_TRUE(sm.MusicThreadPass());
    Advance(500);
    ASSERT_TRUE(sm.MusicThreadPass());
    EXPECT_EQ(Volume(), -5632) << "half-way from -1266 to -10000";
    Advance(500);
    EXPECT_FALSE(sm.MusicThreadPass());
    EXPECT_EQ(Volume(), -9999);
    sm.MusicThreadEnd();
    EXPECT_FALSE(sm.StreamBuffer()->IsPlaying());

    // The first Update collects the ended thread and goes idle without touching the queue; a
    // second one is needed to start the queued group.
    sm.Update(0.016);
    EXPECT_EQ(sm.GetMusicState(), MUSIC_STATE_IDLE);
    EXPECT_EQ(sm.GetMusicGroup(), MUSIC_NONE);
    sm.Update(0.016);
    EXPECT_EQ(sm.GetMusicState(), MUSIC_STATE_FADING_IN) << "the queued group starts in the next frame";
    EXPECT_EQ(sm.GetMusicGroup(), MUSIC_MENU);
    EXPECT_EQ(sm.GetQueuedMusicGroup(), MUSIC_NONE);
    EXPECT_EQ(sm.PlaylistNames(), std::vector<std::string> { "music\\menu.ogg" });
}

// The queue holds a single group, so the later request replaces MUSIC_GAME. Asking for MUSIC_OUTRO
// again with another fade time leaves it queued.
TEST_F(MusicStreamTest, RequestDuringFadeOutReplacesTheQueuedOne)
{
    StartPlaying(MUSIC_MENU);
    sm.SetMusic(MUSIC_GAME, 1000);
    sm.SetMusic(MUSIC_OUTRO, 1000);
    EXPECT_EQ(sm.GetQueuedMusicGroup(), MUSIC_OUTRO);
    sm.SetMusic(MUSIC_OUTRO, 400);
    EXPECT_EQ(sm.GetQueuedMusicGroup(), MUSIC_OUTRO);
    FinishFadeOut(1000);
    sm.Update(0);
    sm.Update(0);
    EXPECT_EQ(sm.GetMusicGroup(), MUSIC_OUTRO);
    EXPECT_EQ(sm.GetMusicState(), MUSIC_STATE_FADING_IN);
}

TEST_F(MusicStreamTest, NoneFadesOutAndStaysSilent)
{
    StartPlaying(MUSIC_MENU);
    // MUSIC_NONE asks for the fade-out with nothing to follow. The extra Update calls show that
    // nothing is started later either.
    sm.SetMusic(MUSIC_NONE, 300);
    FinishFadeOut(300);
    for (int i = 0; i < 3; ++i)
        sm.Update(0.016);
    EXPECT_EQ(sm.GetMusicState(), MUSIC_STATE_IDLE);
    EXPECT_EQ(sm.GetMusicGroup(), MUSIC_NONE);
    EXPECT_FALSE(sm.StreamBuffer()->IsPlaying());
}

TEST_F(MusicStreamTest, RequestWhileFinishingIsNotLost)
{
    StartPlaying(MUSIC_MENU);
    sm.SetMusic(MUSIC_GAME, 200);
    ASSERT_TRUE(sm.MusicThreadPass());
    Advance(200);
    ASSERT_FALSE(sm.MusicThreadPass());
    ASSERT_EQ(sm.GetMusicState(), MUSIC_STATE_FINISHED);
    // Back to the menu before the finished thread has been collected.
    sm.SetMusic(MUSIC_MENU, 200);
    EXPECT_EQ(sm.GetQueuedMusicGroup(), MUSIC_MENU);
    sm.MusicThreadEnd();
    sm.Update(0);
    sm.Update(0);
    EXPECT_EQ(sm.GetMusicGroup(), MUSIC_MENU);
    EXPECT_EQ(sm.GetMusicState(), MUSIC_STATE_FADING_IN);
}

TEST_F(MusicStreamTest, VolumeChangeDuringAFadeMovesItsEnds)
{
    sm.SetMusic(MUSIC_MENU, 1000);
    sm.MusicThreadBegin();
    ASSERT_TRUE(sm.MusicThreadPass());
    Advance(750);
    sm.SetMusicVolume(100, 99);
    EXPECT_EQ(Volume(), 0) << "set at once";
    ASSERT_TRUE(sm.MusicThreadPass());
    // The fade now runs from -10000 to 0, and half of it is -5000 + 0.5, cut to -4999. The volume
    // of 0 set at once therefore lasts just until the next pass.
    EXPECT_EQ(Volume(), -4999) << "half-way to the new level";
    Advance(750);
    ASSERT_TRUE(sm.MusicThreadPass());
    EXPECT_EQ(Volume(), 0) << "the fade ends at the new level";

    // A fade-out continues from the level asked for during it.
    w.settings.MusicVol = 100;
    sm.SetMusic(MUSIC_NONE, 1000);
    ASSERT_TRUE(sm.MusicThreadPass());
    Advance(500);
    w.settings.MusicVol = 50;
    sm.RefreshMusicVolume();
    ASSERT_TRUE(sm.MusicThreadPass());
    // The start of the fade moves to -1666 while the elapsed time is kept: (-1666 - 10000) / 2 =
    // -5833, and adding 0.5 and cutting gives -5832.
    EXPECT_EQ(Volume(), -5832) << "half-way from -1666 to -10000";
}

// The ring holds three segments of half a second. A pass refills the segment the cursor has just
// left, never the one being played: at 0.6 s the first, at 1.1 s the second, and at 1.6 s, where
// the cursor has wrapped to 0.1 s, the third.
TEST_F(MusicStreamTest, RefillFollowsTheCursorAcrossTheEndOfTheRing)
{
    StartPlaying(MUSIC_MENU);
    // Drops the writes that filled the ring at the start, so that just the refills are collected.
    device->ClearEvents();
    std::vector<int> writes;
    auto collect = [&] {
        for (const MemorySoundEvent& e : device->Events())
            if (e.kind == MemorySoundEvent::Write)
                writes.push_back(e.value);
        device->ClearEvents();
    };
    ASSERT_TRUE(sm.MusicThreadPass());
    collect();
    EXPECT_TRUE(writes.empty()) << "the cursor is still in the first segment";
    device->MixMs(600);
    ASSERT_TRUE(sm.MusicThreadPass());
    collect();
    device->MixMs(500);
    ASSERT_TRUE(sm.MusicThreadPass());
    collect();
    device->MixMs(500); // 1.6 s: past the end, back in the first segment
    EXPECT_LT(sm.StreamBuffer()->GetPosition(), uint32_t(MUSIC_SEGMENT_BYTES));
    ASSERT_TRUE(sm.MusicThreadPass());
    collect();
    EXPECT_EQ(writes, (std::vector<int> { 0, MUSIC_SEGMENT_BYTES, 2 * MUSIC_SEGMENT_BYTES }));
    device->MixMs(500); // into the second segment again: the first is refilled
    ASSERT_TRUE(sm.MusicThreadPass());
    collect();
    EXPECT_EQ(writes.back(), 0);
}

// The largest sample magnitude of the left channel in frames [from, to).
int Peak(const std::vector<int16_t>& out, size_t from, size_t to)
{
    int peak = 0;
    for (size_t i = from; i < to; ++i)
        peak = std::max(peak, std::abs(int(out[2 * i])));
    return peak;
}

TEST_F(MusicStreamTest, TrackEndingMidSegmentLeavesTheRestSilent)
{
    w.Write("music\\menu.ogg", MakeOggTone(2, 44100, 33075, 330.0)); // 0.75 s: one and a half segments
    sm.SetMusic(MUSIC_MENU, 1000);
    sm.MusicThreadBegin();
    // The fade-in starts at -10000 and no pass follows, so the volume is raised directly to make
    // the mixed output audible.
    sm.SetMusicVolume(100, 99);
    // 66150 frames are 1.5 s, the whole ring as filled at the start, so no refill is needed. A
    // segment has 22050 frames: the track ends at 33075, inside the second, which runs to 44100.
    std::vector<int16_t> out = device->Mix(66150);
    EXPECT_GT(Peak(out, 0, 33075), 8000) << "the track";
    EXPECT_EQ(Peak(out, 33075, 44100), 0) << "the rest of its segment is silence";
    EXPECT_GT(Peak(out, 44100, 66150), 8000) << "the next segment starts the track again";
}

TEST_F(MusicStreamTest, MusicOfAnotherFormatIsRefusedNotPlayedGarbled)
{
    w.Write("music\\menu.ogg", MakeOggTone(2, 22050, 22050, 330.0));
    sm.SetMusic(MUSIC_MENU, 1000);
    sm.MusicThreadBegin();
    // Full volume makes sure that the zero peak below comes from the refused file and not from the
    // fade-in.
    sm.SetMusicVolume(100, 99);
    std::vector<int16_t> out = device->Mix(44100);
    EXPECT_EQ(Peak(out, 0, 44100), 0);
    EXPECT_TRUE(sm.MusicThreadPass()) << "the thread keeps running, silent";
}

// The group has this one file, so removing it empties the playlist. SetMusic then has to leave the
// state idle instead of starting a stream with nothing to play.
TEST_F(MusicStreamTest, MissingFilesAreLeftOutAndAnEmptyPlaylistStartsNothing)
{
    std::filesystem::remove(w.env.programDir.File("music/outro.ogg"));
    sm.SetMusic(MUSIC_OUTRO, 1000);
    EXPECT_TRUE(sm.PlaylistNames().empty());
    EXPECT_EQ(sm.GetMusicState(), MUSIC_STATE_IDLE);
}

// A clock the music thread may read while the test moves it.
class AtomicClock : public PlatformClock {
public:
    uint32_t Milliseconds() override { return now; }
    // Returns at once and adds the time to the clock, so a wait costs no real time. The addition
    // is atomic because the test thread moves the same counter.
    void Sleep(uint32_t ms) override { now += ms; }
    std::atomic<uint32_t> now { 0 };
};

TEST(MusicThread, RunsAndShutsDown)
{
    SoundWorld w;
    w.Write("music\\menu.ogg", MakeOggTone(2, 44100, 44100, 330.0));
    // The headless clock is kept aside and put back at the end. The raw pointer c stays valid as
    // long as the platform owns the new clock.
    std::unique_ptr<PlatformClock> headless = std::move(w.env.platform->clock);
    auto clock = std::make_unique<AtomicClock>();
    AtomicClock* c = clock.get();
    w.env.platform->clock = std::move(clock);

    CSoundManager sm;
    ASSERT_TRUE(sm.Init());
    MemorySoundDevice* device = w.sound->device;
    // Moves clock and device in equal steps, so fades progress and the ring is played while the
    // thread works. The limit of 10 real seconds turns a stuck thread into a failed check instead
    // of a hang.
    auto runUntil = [&](int state) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (sm.GetMusicState() != state && std::chrono::steady_clock::now() < deadline) {
            c->now += 100;
            device->MixMs(100);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return sm.GetMusicState() == state;
    };

    sm.SetMusic(MUSIC_MENU, 300);
    EXPECT_TRUE(runUntil(MUSIC_STATE_PLAYING));
    // The thread sets the volume just after it changes the state.
    for (int i = 0; i < 200 && sm.StreamBuffer()->GetVolume() != -1265; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(sm.StreamBuffer()->GetVolume(), -1265);
    sm.SetMusic(MUSIC_NONE, 300);
    EXPECT_TRUE(runUntil(MUSIC_STATE_FINISHED));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // FINISHED is set before the thread has completely ended, so Update is called repeatedly until
    // the thread has been collected.
    while (sm.GetMusicState() != MUSIC_STATE_IDLE && std::chrono::steady_clock::now() < deadline) {
        sm.Update(0.016);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(sm.GetMusicState(), MUSIC_STATE_IDLE) << "the ended thread is collected";

    sm.SetMusic(MUSIC_MENU, 300);
    EXPECT_EQ(sm.GetMusicState(), MUSIC_STATE_FADING_IN) << "a new thread";
    // Gives the new thread time to get going, so that Shutdown meets it in the middle of its work.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    sm.Shutdown();
    EXPECT_EQ(sm.GetMusicState(), MUSIC_STATE_IDLE);
    EXPECT_EQ(sm.StreamBuffer(), nullptr);
    // Comes after Shutdown because this assignment destroys the AtomicClock, which a running music
    // thread could still be reading.
    w.env.platform->clock = std::move(headless);
}

} // namespace
