/*
 * Checks the order in which background tracks are picked, the files that belong to each music
 * group, and which Ogg data the decoder accepts. Playlists are built without loading audio, and
 * the chooser is driven by passing each index it returns back into it. Long runs of picks are then
 * tested against the rules on repeats and on silent entries between tracks. The decoder tests work
 * on tones encoded in memory and need neither engine nor sound device.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/media/music_decoder.h"
#include "services/media/music_playlist.h"
#include "services/media/sound_manager.h"
#include "support/ogg_fixture.h"
#include "support/test_support.h"

namespace {

// Copies just the name and the silence mark; no audio is loaded, as the picks depend on the list
// alone.
std::vector<MusicTrack> Playlist(const std::vector<MusicFile>& files)
{
    std::vector<MusicTrack> list;
    for (const MusicFile& f : files) {
        MusicTrack t;
        t.name = f.name;
        t.silence = f.silence;
        list.push_back(t);
    }
    return list;
}

// The entries opened one after another, as the music thread opens them.
std::vector<int> Picks(const std::vector<MusicTrack>& list, int count)
{
    CMusicTrackChooser c;
    c.Reset();
    std::vector<int> picks;
    int index = c.First(list);
    for (int i = 0; i < count; ++i) {
        picks.push_back(index);
        index = c.After(list, index);
    }
    return picks;
}

class MusicChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(env.CreateEngine(), nullptr);
        // A fixed seed keeps the random picks the same from run to run, so a failure can be
        // repeated.
        g_engine->Random_Seed(7);
    }
    HeadlessEnv env;
};

TEST_F(MusicChooserTest, GameGroupNeverRepeatsWithinTwoAndRestsThreeOrFourTimes)
{
    std::vector<MusicTrack> list = Playlist(MusicGroupFiles(MUSIC_GAME));
    ASSERT_EQ(list.size(), 5u);
    ASSERT_TRUE(list[4].silence);
    std::vector<int> picks = Picks(list, 1000);
    EXPECT_NE(picks[0], 4) << "the first pick is a real track";
    std::vector<int> real;
    // -1 means no real track has been heard yet, so the first one is not checked for silences
    // before it. Each real track sets the count back to 0, and a run cut off by the end of the
    // picks is not judged.
    int silences = -1; // before the first real track
    int seen[4] = {};
    for (int p : picks) {
        if (p == 4) {
            ++silences;
            continue;
        }
        if (silences >= 0) {
            EXPECT_TRUE(silences == 3 || silences == 4) << silences << " silences before pick " << real.size();
        }
        silences = 0;
        size_t n = real.size();
        if (n >= 1) {
            EXPECT_NE(p, real[n - 1]) << "pick " << n << " repeats the last track";
        }
        if (n >= 2) {
            EXPECT_NE(p, real[n - 2]) << "pick " << n << " repeats the track before the last";
        }
        real.push_back(p);
        ++seen[p];
    }
    // A real track with its silences takes 4 or 5 picks, so 1000 picks hold at least 200 real
    // tracks; 190 leaves some room.
    EXPECT_GT(real.size(), 190u);
    for (int k = 0; k < 4; ++k)
        EXPECT_GT(seen[k], 20) << "track " << k << " is played too";
}

// With two tracks left, barring the last two picks would leave nothing to choose. The rule has to
// shrink to barring the last one, which makes the tracks alternate around the silences.
TEST_F(MusicChooserTest, TwoRemainingTracksAlternate)
{
    // Two of the four game tracks could not be loaded.
    std::vector<MusicTrack> list = Playlist({ { "music\\mustrack2.ogg", false }, { "music\\mustrack4.ogg", false },
        { "music\\silence.ogg", true } });
    std::vector<int> real;
    for (int p : Picks(list, 200))
        if (p != 2)
            real.push_back(p);
    ASSERT_GT(real.size(), 30u);
    for (size_t i = 1; i < real.size(); ++i)
        EXPECT_NE(real[i], real[i - 1]) << "at " << i;
}

TEST_F(MusicChooserTest, SilenceIsKnownByItsMarkNotItsPlace)
{
    // Without the silence file the last entry is a real track: it is never
    // taken for silence, and real tracks follow one another directly.
    std::vector<MusicTrack> list = Playlist({ { "music\\mustrack1.ogg", false }, { "music\\mustrack2.ogg", false },
        { "music\\mustrack3.ogg", false } });
    std::vector<int> picks = Picks(list, 300);
    int counts[3] = {};
    for (size_t i = 0; i < picks.size(); ++i) {
        ++counts[picks[i]];
        if (i >= 1) {
            EXPECT_NE(picks[i], picks[i - 1]);
        }
        if (i >= 2) {
            EXPECT_NE(picks[i], picks[i - 2]);
        }
    }
    // Barring the last two of three tracks leaves one choice, so the order is fixed after two
    // picks and 300 picks give each track exactly 100.
    EXPECT_EQ(counts[2], 100) << "the last entry is played as a track: three tracks rotate";
}

// With a single entry the rule against repeats has to give way, or there would be no index to
// return.
TEST_F(MusicChooserTest, OneTrackRepeats)
{
    std::vector<MusicTrack> list = Playlist(MusicGroupFiles(MUSIC_MENU));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(Picks(list, 5), (std::vector<int> { 0, 0, 0, 0, 0 }));
}

TEST(MusicGroups, FilesOfEachGroup)
{
    EXPECT_TRUE(MusicGroupFiles(MUSIC_NONE).empty());
    // A number that names no group gives an empty list, the same as MUSIC_NONE.
    EXPECT_TRUE(MusicGroupFiles(7).empty());
    EXPECT_STREQ(MusicGroupFiles(MUSIC_FIRST_TRACK)[0].name, "music\\mustrack1.ogg");
    EXPECT_STREQ(MusicGroupFiles(MUSIC_OUTRO)[0].name, "music\\outro.ogg");
    std::vector<MusicFile> game = MusicGroupFiles(MUSIC_GAME);
    ASSERT_EQ(game.size(), 5u);
    EXPECT_STREQ(game[4].name, "music\\silence.ogg");
    EXPECT_TRUE(game[4].silence);
    EXPECT_FALSE(game[0].silence);
}

// One row of the decoder table: the tone's channel count and sample rate, and whether Open should
// accept it.
struct DecoderCase {
    const char* name;
    int channels;
    int rate;
    bool opens;
};

// googletest finds this function by the argument's type and prints the name in messages instead of
// the raw bytes of the struct.
void PrintTo(const DecoderCase& c, std::ostream* os)
{
    *os << c.name;
}

class MusicDecoderTest : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(MusicDecoderTest, OnlyCdStereoOpens)
{
    const DecoderCase& c = GetParam();
    std::vector<uint8_t> file = MakeOggTone(c.channels, c.rate, 4410);
    CMusicDecoder d;
    EXPECT_EQ(d.Open(file.data(), uint32_t(file.size())), c.opens) << c.name;
    EXPECT_EQ(d.IsOpen(), c.opens);
    if (!c.opens)
        return;
    std::vector<uint8_t> pcm(100000);
    size_t total = 0;
    // Read may deliver less than was asked for, so it is called until it returns 0 or less, each
    // time behind the data already received. The 4410 frames of 4 bytes make 17640 bytes, well
    // inside the buffer.
    for (;;) {
        int n = d.Read(pcm.data() + total, int(pcm.size() - total));
        if (n <= 0)
            break;
        total += size_t(n);
    }
    EXPECT_EQ(total, 4410u * 4) << "every frame, 16-bit stereo";
}

INSTANTIATE_TEST_SUITE_P(Table, MusicDecoderTest,
    ::testing::Values(DecoderCase { "stereo_44100", 2, 44100, true }, DecoderCase { "mono_44100", 1, 44100, false },
        DecoderCase { "stereo_22050", 2, 22050, false }, DecoderCase { "stereo_48000", 2, 48000, false }),
    [](const ::testing::TestParamInfo<DecoderCase>& i) { return std::string(i.param.name); });

// The text begins with the Ogg page mark "OggS", so recognising that alone is not enough. One
// decoder is used throughout, which also shows that failed opens leave it closed and able to open
// a good file afterwards.
TEST(MusicDecoder, RefusesWhatIsNoOggVorbis)
{
    CMusicDecoder d;
    std::string text = "OggS but not really a stream at all, just text";
    EXPECT_FALSE(d.Open(text.data(), uint32_t(text.size())));
    EXPECT_FALSE(d.Open(nullptr, 10));
    std::vector<uint8_t> file = MakeOggTone(2, 44100, 4410);
    EXPECT_FALSE(d.Open(file.data(), 200)) << "cut short inside the headers";
    char out[16];
    EXPECT_EQ(d.Read(out, sizeof(out)), 0) << "nothing open";
    ASSERT_TRUE(d.Open(file.data(), uint32_t(file.size())));
    d.Clear();
    EXPECT_FALSE(d.IsOpen());
}

} // namespace
