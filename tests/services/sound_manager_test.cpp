/*
 * Checks how sound effects and music volumes behave, using a sound device in memory whose buffers
 * and events can be read back. A test writes its files into a SoundWorld, then runs
 * CSoundManager::Init, which opens the device, reads "sound\volumes.xml" and applies the volumes
 * from the settings; GetSample then loads effects on request. The files and settings must
 * therefore be ready before Init. The manager uses the world's globals, so it is declared after
 * the world and destroyed before it.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/sound_device.h"
#include "services/media/sound_manager.h"
#include "sound_fixture.h"
#include "support/ogg_fixture.h"
#include "tools/bake/audio/synth.h"
#include "tools/bake/audio/vorbis_writer.h"

namespace {

// The framework accepts letters, digits and underscores in the names of parameterised tests, so
// "ninety-nine" becomes "ninety_nine". The cast matters because isalnum is undefined for negative
// char values.
std::string TestName(std::string n)
{
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
}

// A percentage and the attenuation expected for it. Between the limits the value is (percent -
// 100) * 100 / 3, cut towards zero: 62 gives -3800 / 3 = -1266. Zero is a case of its own at
// -10000, although 1 gives just -3300.
struct PercentCase {
    int percent;
    int plain;  // PercentToAttenuation
    // Equal to the plain value except at 100 and above, where an effect gets -1 in place of 0.
    int effect; // EffectAttenuation
};

// The framework finds this by argument lookup and uses it in failure messages; otherwise it would
// print the bytes of the struct.
void PrintTo(const PercentCase& c, std::ostream* os)
{
    *os << c.percent << "%";
}

class PercentTest : public ::testing::TestWithParam<PercentCase> {};

TEST_P(PercentTest, Conversion)
{
    const PercentCase& c = GetParam();
    EXPECT_EQ(PercentToAttenuation(c.percent), c.plain) << c.percent << "%";
    EXPECT_EQ(EffectAttenuation(c.percent), c.effect) << c.percent << "%";
}

// Above 100 the result stays at 0 or -1. Negative percentages follow the formula down to the
// floor: -5 gives -3500, while -300 would give -13333 and is held at -10000. The two extreme
// values would overflow an int if multiplied by 100 before being limited.
INSTANTIATE_TEST_SUITE_P(Table, PercentTest,
    ::testing::Values(PercentCase { 100, 0, -1 }, PercentCase { 99, -33, -33 }, PercentCase { 62, -1266, -1266 },
        PercentCase { 50, -1666, -1666 }, PercentCase { 25, -2500, -2500 }, PercentCase { 1, -3300, -3300 },
        PercentCase { 0, -10000, -10000 }, PercentCase { 150, 0, -1 }, PercentCase { -5, -3500, -3500 },
        PercentCase { -300, -10000, -10000 }, PercentCase { 2147483647, 0, -1 }, PercentCase { -2147483647, -10000, -10000 }),
    [](const ::testing::TestParamInfo<PercentCase>& i) {
        // The sign is spelled out because a minus is not allowed in a test name. The lowest value
        // in the table is -2147483647, whose absolute value still fits an int.
        return TestName(std::string("percent_") + (i.param.percent < 0 ? "minus" : "") + std::to_string(std::abs(i.param.percent)));
    });

TEST(PercentPair, ConvertsBoth)
{
    // Both start at 1, which no conversion yields, so an output left unwritten would be noticed.
    int m = 1, s = 1;
    PercentToAttenuation(50, 99, &m, &s);
    EXPECT_EQ(m, -1666);
    EXPECT_EQ(s, -33);
}

// Effects: SoundVol, the file's factor and the call's gain, as played and as
// the bulk volume update sets them.
struct AttenuationCase {
    const char* name;
    int soundVol;
    // Kept as text, so that factors that are no proper number can be put into the file as well.
    const char* factor; // in "sound\volumes.xml"; null: not listed
    double gain;
    // The value 1 is a marker for "volume left as it was"; it cannot be mistaken for a result, as
    // attenuations are never above 0.
    int played;         // after CSoundSample::Play
    // Differs from the played value in two ways: the gain of the call is left out, and full volume
    // gives 0 and not -1.
    int bulk;           // after CSoundManager::SetVolumes
};

void PrintTo(const AttenuationCase& c, std::ostream* os)
{
    *os << c.name;
}

class EffectVolumeTest : public ::testing::TestWithParam<AttenuationCase> {};

TEST_P(EffectVolumeTest, AttenuationRules)
{
    const AttenuationCase& c = GetParam();
    SoundWorld w;
    w.settings.SoundVol = c.soundVol;
    w.Write("sound\\tone.ogg", MakeOggTone(1, 22050, 2205));
    if (c.factor)
        w.Write("sound\\volumes.xml", std::string("<Sample file=\"tone.ogg\" volume=\"") + c.factor + "\"/>");
    CSoundManager sm;
    ASSERT_TRUE(sm.Init());
    CSoundSample* s = sm.GetSample("tone.ogg");
    ASSERT_NE(s, nullptr);
    const int before = s->Buffer()->GetVolume();
    // Drops the events from loading, so the first two seen below come from Play.
    w.sound->device->ClearEvents();
    s->Play(0, c.gain);
    if (c.played == 1) {
        EXPECT_EQ(s->Buffer()->GetVolume(), before) << c.name << ": a negative product leaves the volume";
    } else {
        EXPECT_EQ(s->Buffer()->GetVolume(), c.played) << c.name;
        // Applied anew: one step off first, then the value.
        std::vector<MemorySoundEvent> e = w.sound->device->Events();
        ASSERT_GE(e.size(), 2u);
        EXPECT_EQ(e[0].kind, MemorySoundEvent::SetVolume);
        // For -33 the events are -32 and then -33; for full volume they are 0 and then -1. The
        // step off makes the second call a real change even if the buffer already had that volume.
        EXPECT_EQ(e[0].value, std::min(c.played + 1, 0));
        EXPECT_EQ(e[1].value, c.played);
    }
    // The music percentage comes first. The effects do not follow the 12, which would give -2933:
    // they are set from SoundVol in the settings, as the expected values in the table show.
    sm.SetVolumes(62, 12);
    EXPECT_EQ(s->Buffer()->GetVolume(), c.bulk) << c.name << ": the bulk update";
    EXPECT_EQ(sm.StreamBuffer()->GetVolume(), -1266) << "the music from the music argument";
}

// The product of volume, factor and gain is what gets converted: 50 times 0.5 is 25, so -2500, and
// 100 with a gain of 0.5 is 50, so -1666 when played but 0 in bulk. A negative gain counts as 1. A
// factor of -1 makes 99 into -99: Play then leaves the volume alone, while the bulk update
// converts it to -19900 / 3 = -6633.
INSTANTIATE_TEST_SUITE_P(Table, EffectVolumeTest,
    ::testing::Values(AttenuationCase { "full", 100, nullptr, 1.0, -1, 0 },
        AttenuationCase { "ninety-nine", 99, nullptr, 1.0, -33, -33 },
        AttenuationCase { "half of half", 50, "0.5", 1.0, -2500, -2500 },
        AttenuationCase { "half", 50, nullptr, 1.0, -1666, -1666 },
        AttenuationCase { "silent", 0, nullptr, 1.0, -10000, -10000 },
        AttenuationCase { "gain only when played", 100, nullptr, 0.5, -1666, 0 },
        AttenuationCase { "negative gain is one", 99, nullptr, -3.0, -33, -33 },
        AttenuationCase { "factor two", 100, "2.0", 1.0, -1, 0 },
        AttenuationCase { "volume above 100", 150, nullptr, 1.0, -1, 0 },
        AttenuationCase { "huge factor", 99, "1e30", 1.0, -1, 0 },
        // Factors that are no finite float are skipped: the factor stays 1.
        AttenuationCase { "NaN factor", 99, "nan", 1.0, -33, -33 },
        AttenuationCase { "infinite factor", 99, "inf", 1.0, -33, -33 },
        AttenuationCase { "factor beyond a float", 99, "1e300", 1.0, -33, -33 },
        AttenuationCase { "factor with trailing text", 99, "0.5x", 1.0, -33, -33 },
        AttenuationCase { "negative factor", 99, "-1", 1.0, 1 /* unchanged */, -6633 }),
    [](const ::testing::TestParamInfo<AttenuationCase>& i) { return TestName(i.param.name); });

class SoundManagerTest : public ::testing::Test {
protected:
    // Built anew for each test. The managers are locals of the test bodies and so are gone before
    // it is torn down.
    SoundWorld w;
};

TEST_F(SoundManagerTest, RestartGuardFollowsTheCursor)
{
    w.Write("sound\\long.ogg", MakeOggTone(1, 22050, 22050)); // 1 s, 44,100 bytes per second
    CSoundManager sm;
    ASSERT_TRUE(sm.Init());
    CSoundSample* s = sm.GetSample("long.ogg");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->BytesPerSecond(), 44100u);
    MemorySoundDevice* dev = w.sound->device;

    // A restart time of 500 ms is 22,050 bytes at this rate. While the cursor is below that,
    // another Play leaves the sound running.
    s->Play(500, 1.0);
    EXPECT_TRUE(s->IsPlaying());
    dev->MixMs(200);
    uint32_t at = s->Buffer()->GetPosition();
    // 200 ms of 44,100 bytes per second is 8,820 bytes; the tolerance is two frames of 16-bit
    // mono.
    EXPECT_NEAR(double(at), 8820.0, 4.0);
    s->Play(500, 1.0);
    EXPECT_EQ(s->Buffer()->GetPosition(), at) << "inside the restart time it keeps playing";
    // Together with the first 200 ms this makes 510 ms, about 22,491 bytes, just past the 22,050
    // of the guard.
    dev->MixMs(310);
    s->Play(500, 1.0);
    EXPECT_EQ(s->Buffer()->GetPosition(), 0u) << "past it, it starts again";
    // Moves the cursor off 0 first, so that finding it at 0 again proves a restart.
    dev->MixMs(100);
    s->Play(0, 1.0);
    EXPECT_EQ(s->Buffer()->GetPosition(), 0u) << "without a restart time it always starts again";
    s->Stop();
    dev->MixMs(100);
    // The guard applies to a playing sample. A stopped one has to start even if its cursor lies
    // inside the restart time.
    s->Play(500, 1.0);
    EXPECT_TRUE(s->IsPlaying()) << "a stopped sample restarts";
}

TEST_F(SoundManagerTest, RestartThresholdDoesNotWrapIn32Bits)
{
    // 176,400 bytes per second times 30,000 ms exceeds 32 bits; wrapped, the
    // threshold would be about 5.6 s instead of 30 s.
    w.Write("sound\\music_like.ogg", MakeOggTone(2, 44100, 44100 * 40, 220.0, 0.1));
    CSoundManager sm;
    ASSERT_TRUE(sm.Init());
    CSoundSample* s = sm.GetSample("music_like.ogg");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->BytesPerSecond(), 176400u);
    s->Play(0, 1.0);
    // 1,058,400 bytes lies between the wrapped threshold of 997,032 and the true one of 5,292,000,
    // so a 32-bit product would restart the sound here. The tone lasts 40 s, which leaves room for
    // the position at 31 s as well.
    s->Buffer()->SetPosition(176400u * 6);
    s->Play(30000, 1.0);
    EXPECT_EQ(s->Buffer()->GetPosition(), 176400u * 6) << "6 s is inside 30 s";
    s->Buffer()->SetPosition(176400u * 31);
    s->Play(30000, 1.0);
    EXPECT_EQ(s->Buffer()->GetPosition(), 0u);
}

// One effect to encode and load back; rate and channels decide the buffer format, seconds its
// size.
struct DecodeCase {
    int channels;
    int rate;
    double seconds;
};

void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.channels << " channels at " << c.rate << " Hz";
}

class EffectDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// Effects as the content baker makes them.
TEST_P(EffectDecodeTest, SampleCountsAndFormat)
{
    const DecodeCase& c = GetParam();
    bake::Sound sound(c.rate, c.channels, c.seconds);
    bake::Tone tone;
    tone.freq = 660;
    tone.pan = 0.3f;
    // The tone covers 80 percent of the length. The silence after it must be decoded too, since
    // the size below is taken from the whole sound.
    bake::AddTone(sound, 0.0, float(c.seconds) * 0.8f, tone);
    std::vector<uint8_t> file;
    ASSERT_TRUE(bake::EncodeVorbis(sound, 0.4f, bake::StreamSerial("sound\\fx.ogg"), &file));
    SoundWorld w;
    w.Write("sound\\fx.ogg", file);
    CSoundManager sm;
    ASSERT_TRUE(sm.Init());
    CSoundSample* s = sm.GetSample("fx.ogg");
    ASSERT_NE(s, nullptr);
    const SoundBufferDesc& d = s->Buffer()->Desc();
    EXPECT_EQ(d.channels, c.channels);
    EXPECT_EQ(d.rate, c.rate);
    // Two bytes per 16-bit sample: half a second of mono at 22,050 Hz is 11,025 frames and 22,050
    // bytes. The stereo case of 1.6 s comes to about 282,240 bytes and needs several reads.
    EXPECT_EQ(d.bytes, uint32_t(sound.Frames() * c.channels * 2)) << "exactly the decoded size";
    EXPECT_FALSE(d.stream);
    EXPECT_EQ(s->BytesPerSecond(), uint32_t(c.rate * c.channels * 2));
    EXPECT_EQ(s->Name(), "fx.ogg");
}

INSTANTIATE_TEST_SUITE_P(Table, EffectDecodeTest,
    ::testing::Values(DecodeCase { 1, 22050, 0.5 }, DecodeCase { 2, 22050, 0.2 }, DecodeCase { 1, 44100, 1.0 },
        DecodeCase { 2, 44100, 1.6 } /* more than one read of 32,768 bytes */),
    [](const ::testing::TestParamInfo<DecodeCase>& i) {
        return (i.param.channels == 1 ? std::string("mono") : std::string("stereo")) + std::to_string(i.param.rate);
    });

TEST_F(SoundManagerTest, RefusedFilesGiveNullAndAreTriedAgain)
{
    w.Write("sound\\three.ogg", MakeOggTone(3, 22050, 2205));
    w.Write("sound\\text.ogg", "this is no Ogg Vorbis file");
    w.Write("sound\\empty.ogg", "");
    CSoundManager sm;
    ASSERT_TRUE(sm.Init());
    EXPECT_EQ(sm.GetSample("three.ogg"), nullptr) << "three channels";
    EXPECT_EQ(sm.GetSample("text.ogg"), nullptr) << "not Ogg Vorbis";
    EXPECT_EQ(sm.GetSample("empty.ogg"), nullptr) << "empty";
    EXPECT_EQ(sm.GetSample("missing.ogg"), nullptr) << "missing";
    EXPECT_EQ(sm.GetSample(nullptr), nullptr);
    // Refusals leave no entry behind, which is why the same names can succeed once the files are
    // replaced.
    EXPECT_EQ(sm.SampleCount(), 0u);

    w.Write("sound\\three.ogg", MakeOggTone(2, 22050, 2205));
    w.Write("sound\\missing.ogg", MakeOggTone(1, 22050, 2205));
    EXPECT_NE(sm.GetSample("three.ogg"), nullptr) << "tried again at the next request";
    EXPECT_NE(sm.GetSample("missing.ogg"), nullptr);
    EXPECT_EQ(sm.SampleCount(), 2u);
}

TEST_F(SoundManagerTest, NamesMatchWithoutCaseButTheTableWithCase)
{
    w.Write("sound\\Click.ogg", MakeOggTone(1, 22050, 2205));
    // Both entries are well formed, so the factor 1 found for the first sample comes from the
    // spelling alone: the request "click.ogg" is compared with "Click.ogg" in the table.
    w.Write("sound\\volumes.xml", "<Sample file=\"Click.ogg\" volume=\"0.5\"/><Sample file=\"pop.ogg\" volume=\"0.25\"/>");
    w.Write("sound\\pop.ogg", MakeOggTone(1, 22050, 2205));
    CSoundManager sm;
    ASSERT_TRUE(sm.Init());
    CSoundSample* lower = sm.GetSample("click.ogg"); // the disk mends the case
    ASSERT_NE(lower, nullptr);
    EXPECT_FLOAT_EQ(lower->Volume(), 1.0f) << "the table is matched with case";
    EXPECT_EQ(sm.GetSample("CLICK.OGG"), lower) << "loaded samples are matched without case";
    EXPECT_EQ(sm.SampleCount(), 1u);
    EXPECT_FLOAT_EQ(sm.GetSample("pop.ogg")->Volume(), 0.25f);
}

TEST_F(SoundManagerTest, VolumeTableReading)
{
    // Other elements and a Sample without a file name are passed over, and an unreadable volume
    // does not block a later good entry for the same file. Of the two readable entries for "a.ogg"
    // the first holds, so 0.75 and not 0.3.
    std::string xml = "<Other file=\"a.ogg\" volume=\"0.1\"/>"
                      "<Sample volume=\"0.1\"/>"
                      "<Sample file=\"a.ogg\" volume=\"loud\"/>"
                      "<Sample file=\"a.ogg\" volume=\"nan\"/>"
                      "<Sample file=\"" + std::string(100, 'n') + "\" volume=\"0.1\"/>"
                      "<Sample file=\"a.ogg\" volume=\"0.75\"/>"
                      "<Sample file=\"a.ogg\" volume=\"0.3\"/>";
    // Two kept so far; of 200 further entries s197 is the 200th, s198 is left out.
    for (int i = 0; i < 200; ++i)
        xml += "<Sample file=\"s" + std::to_string(i) + ".ogg\" volume=\"0.5\"/>";
    w.Write("sound\\volumes.xml", xml);
    for (const char* n : { "a.ogg", "s197.ogg", "s198.ogg" })
        w.Write(std::string("sound\\") + n, MakeOggTone(1, 22050, 2205));
    // Starts before Init, because the table is read and its bad volumes are logged there.
    LogCapture capture;
    CSoundManager sm;
    ASSERT_TRUE(sm.Init());
    EXPECT_EQ(capture.Count("sound\\volumes.xml:1: <Sample volume=\""), 2u) << "loud and nan";
    EXPECT_FLOAT_EQ(sm.GetSample("a.ogg")->Volume(), 0.75f) << "the first readable entry wins";
    EXPECT_FLOAT_EQ(sm.GetSample("s197.ogg")->Volume(), 0.5f) << "entry 200";
    EXPECT_FLOAT_EQ(sm.GetSample("s198.ogg")->Volume(), 1.0f) << "entry 201 is not kept";
}

TEST_F(SoundManagerTest, BrokenVolumeTableGivesFactorOne)
{
    // The second element breaks off inside its attribute. The whole table is then dropped,
    // including the complete first entry, which would have given 0.5.
    w.Write("sound\\volumes.xml", "<Sample file=\"a.ogg\" volume=\"0.5\"/><Sample file=");
    w.Write("sound\\a.ogg", MakeOggTone(1, 22050, 2205));
    CSoundManager sm;
    ASSERT_TRUE(sm.Init());
    EXPECT_FLOAT_EQ(sm.GetSample("a.ogg")->Volume(), 1.0f);
}

TEST_F(SoundManagerTest, InitAppliesTheSettingsVolumes)
{
    w.settings.MusicVol = 50;
    CSoundManager sm;
    ASSERT_TRUE(sm.Init());
    EXPECT_EQ(sm.StreamBuffer()->GetVolume(), -1666);
    const SoundBufferDesc& d = sm.StreamBuffer()->Desc();
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.rate, 44100);
    // 1.5 s of 16-bit stereo at 44,100 Hz, which is 176,400 bytes per second.
    EXPECT_EQ(d.bytes, 264600u);
    EXPECT_TRUE(d.stream);
    // Changing the field has no effect on the buffer until ApplySettingsVolumes carries it over.
    w.settings.MusicVol = 100;
    sm.ApplySettingsVolumes();
    EXPECT_EQ(sm.StreamBuffer()->GetVolume(), 0);
    // Sets the buffer from its argument and not from the settings, where MusicVol is still 100.
    sm.SetMusicVolume(25, 0);
    EXPECT_EQ(sm.StreamBuffer()->GetVolume(), -2500);
}

// Two ways for Init to fail: the device does not open, or it opens but refuses the buffer for the
// music stream. Both must end in the same silent state.
struct SilentCase {
    const char* name;
    bool failOpen;
    bool refuseStream;
};

void PrintTo(const SilentCase& c, std::ostream* os)
{
    *os << c.name;
}

class SilentManagerTest : public ::testing::TestWithParam<SilentCase> {};

TEST_P(SilentManagerTest, RecordsRequestsAndPlaysNothing)
{
    SoundWorld w;
    // Both refusals have to be set up before Init, which opens the device and creates the stream
    // buffer.
    w.sound->failOpen = GetParam().failOpen;
    if (GetParam().refuseStream)
        w.sound->refuseBuffer = [](const SoundBufferDesc& d) { return d.stream; };
    w.Write("sound\\a.ogg", MakeOggTone(1, 22050, 2205));
    w.Write("music\\menu.ogg", MakeOggTone(2, 44100, 4410));
    CSoundManager sm;
    bool ok = sm.Init();
    EXPECT_EQ(w.sound->device, nullptr) << "no device is kept";
    EXPECT_FALSE(ok);
    EXPECT_FALSE(sm.IsInitialised());
    // The file exists and is valid, so null comes from the missing device. Callers may pass that
    // null on, as the three free functions called next accept it.
    EXPECT_EQ(sm.GetSample("a.ogg"), nullptr);
    SoundSample_Play(nullptr, 0, 1.0);
    SoundSample_Stop(nullptr);
    EXPECT_FALSE(SoundSample_IsPlaying(nullptr));
    sm.SetVolumes(50, 50);
    sm.SetMusicVolume(50, 50);
    sm.RefreshMusicVolume();

    // The music request is still tracked and its playlist filled, so code that asks for the
    // current group gets the same answer with or without sound. The state stays idle, even after
    // an update.
    sm.SetMusic(MUSIC_MENU, 1000);
    EXPECT_EQ(sm.GetMusicGroup(), MUSIC_MENU) << "the request is recorded";
    EXPECT_EQ(sm.PlaylistNames(), std::vector<std::string> { "music\\menu.ogg" }) << "its files are loaded";
    EXPECT_EQ(sm.GetMusicState(), MUSIC_STATE_IDLE) << "nothing plays";
    sm.Update(0.016);
    EXPECT_EQ(sm.GetMusicState(), MUSIC_STATE_IDLE);
    // Asking again for the group already set must not queue it as a follow-up.
    sm.SetMusic(MUSIC_MENU, 1000);
    EXPECT_EQ(sm.GetQueuedMusicGroup(), MUSIC_NONE);
    // Shutdown has to cope with a manager whose Init failed.
    sm.Shutdown();
}

INSTANTIATE_TEST_SUITE_P(Table, SilentManagerTest,
    ::testing::Values(SilentCase { "no_device", true, false }, SilentCase { "no_stream", false, true }),
    [](const ::testing::TestParamInfo<SilentCase>& i) { return std::string(i.param.name); });

TEST_F(SoundManagerTest, ShutdownFreesEverything)
{
    w.Write("sound\\a.ogg", MakeOggTone(1, 22050, 2205));
    CSoundManager sm;
    ASSERT_TRUE(sm.Init());
    // Loads a sample first, so that the count of 0 after Shutdown shows it was released.
    ASSERT_NE(sm.GetSample("a.ogg"), nullptr);
    sm.Shutdown();
    EXPECT_EQ(sm.SampleCount(), 0u);
    EXPECT_EQ(sm.StreamBuffer(), nullptr);
    EXPECT_EQ(w.sound->device, nullptr);
    EXPECT_FALSE(sm.IsInitialised());
    sm.Shutdown(); // twice is harmless
}

} // namespace
