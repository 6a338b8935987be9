/*
 * Tests the audio side of the bake tool: note and chord parsing, envelopes, tone mixing, levels
 * and fades, Vorbis encoding and whole composed pieces. Expected values are worked out by hand
 * from the inputs, with tolerances where floats or lossy coding are involved. For the encoder
 * test, Decode reads the produced bytes back through vorbisfile, with MemoryFile and ReadMemory
 * standing in for a file on disk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <vorbis/vorbisfile.h>

#include "tools/bake/audio/music.h"
#include "tools/bake/audio/synth.h"
#include "tools/bake/audio/vorbis_writer.h"

using namespace bake;

namespace {

// Decodes Ogg Vorbis bytes held in memory, as the game's sound manager does.
struct Decoded {
    int channels = 0;
    long rate = 0;
    std::vector<int16_t> pcm;
};

// The read position over bytes owned by the caller, which must outlive the decoding.
struct MemoryFile {
    const std::vector<uint8_t>* bytes;
    size_t pos = 0;
};

// Follows the contract of fread: it returns whole items, not bytes, and 0 at the end. The copy is
// cut to what is left, so pos never passes the size and the subtraction cannot wrap.
size_t ReadMemory(void* dst, size_t size, size_t count, void* source)
{
    MemoryFile* f = static_cast<MemoryFile*>(source);
    size_t n = std::min(size * count, f->bytes->size() - f->pos);
    std::memcpy(dst, f->bytes->data() + f->pos, n);
    f->pos += n;
    return size ? n / size : 0;
}

bool Decode(const std::vector<uint8_t>& bytes, Decoded* out)
{
    MemoryFile file{&bytes};
    // Without a seek callback vorbisfile treats the source as a plain forward stream, and without
    // a close callback ov_clear leaves the bytes alone.
    ov_callbacks cb{ReadMemory, nullptr, nullptr, nullptr};
    OggVorbis_File vf;
    if (ov_open_callbacks(&file, &vf, nullptr, 0, cb) != 0)
        return false;
    vorbis_info* vi = ov_info(&vf, -1);
    out->channels = vi->channels;
    out->rate = vi->rate;
    char buf[32768];
    int section = 0;
    for (;;) {
        // Asks for little-endian, 2-byte, signed samples. The result is a byte count, hence n / 2
        // below; 0 is the end of the stream and a negative value an error, and both end the loop.
        long n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
        if (n <= 0)
            break;
        const int16_t* s = reinterpret_cast<const int16_t*>(buf);
        out->pcm.insert(out->pcm.end(), s, s + n / 2);
    }
    ov_clear(&vf);
    return true;
}

float Peak(const Sound& s)
{
    float m = 0;
    for (float v : s.Data())
        m = std::max(m, std::fabs(v));
    return m;
}

} // namespace

TEST(BakeAudio, NoteNames)
{
    struct Case {
        const char* name;
        float hz;
    };
    // A missing octave means 4, and the octave number belongs to the letter before the accidental:
    // Cb4 sounds as B3 and B#3 as C4. Names that are not valid are expected to give 0.
    const Case cases[] = {
        {"A4", 440.0f}, {"A", 440.0f}, {"C4", 261.6256f}, {"C#3", 138.5913f}, {"Bb2", 116.5409f},
        {"Cb4", 246.9417f}, {"B#3", 261.6256f}, {"a5", 880.0f},
        {"H4", 0}, {"A10", 0}, {"", 0}, {"C4x", 0}, {"#4", 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(NoteFrequency(c.name), c.hz, 0.01f) << c.name;
    // C flat wraps round to 11 (B); -1 is kept for a name that is no note.
    EXPECT_EQ(NotePitchClass("Cb"), 11);
    EXPECT_EQ(NotePitchClass("x"), -1);
}

TEST(BakeAudio, EnvelopeShape)
{
    Envelope e{0.1f, 0.2f, 0.5f, 0.4f};
    struct Case {
        float t, length, level;
    };
    // At 0.2 the decay from 1 to 0.5 is half done, giving 0.75. The release falls with the square
    // of what remains: at 1.2, half of its 0.4 seconds is left, so 0.5 * 0.25.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f}, {0.05f, 1.0f, 0.5f}, {0.1f, 1.0f, 1.0f}, {0.2f, 1.0f, 0.75f}, {0.5f, 1.0f, 0.5f},
        {1.2f, 1.0f, 0.5f * 0.25f}, {1.4f, 1.0f, 0.0f}, {2.0f, 1.0f, 0.0f},
        // A note released during its attack falls from where it got to.
        {0.05f, 0.05f, 0.5f}, {0.25f, 0.05f, 0.5f * 0.25f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(e.At(c.t, c.length), c.level, 1e-4f) << c.t << " of " << c.length;
    EXPECT_FLOAT_EQ(e.Total(1.0f), 1.4f);
}

TEST(BakeAudio, ToneLandsWhereAndWhenAsked)
{
    Sound s(8000, 2, 1.0);
    Tone t;
    t.freq = 100;
    t.amp = 0.5f;
    t.pan = 1.0f; // all right
    // With no attack, decay or release the tone fills exactly its own time: at 8000 frames a
    // second, frames 4000 to 6000. The checks below stay ten frames clear of each edge.
    t.env = Envelope{0, 0, 1, 0};
    AddTone(s, 0.5, 0.25f, t);
    float left = 0, right = 0, before = 0, after = 0;
    for (int64_t i = 0; i < s.Frames(); ++i) {
        float l = std::fabs(s.Sample(i, 0)), r = std::fabs(s.Sample(i, 1));
        left = std::max(left, l);
        right = std::max(right, r);
        if (i < 3990)
            before = std::max(before, l + r);
        if (i > 6010)
            after = std::max(after, l + r);
    }
    EXPECT_LT(left, 1e-4f);
    // A tone panned fully to one side is raised by the square root of 2, so 0.5 becomes about
    // 0.707.
    EXPECT_NEAR(right, 0.5f * std::sqrt(2.0f), 0.01f);
    EXPECT_EQ(before, 0.0f);
    EXPECT_EQ(after, 0.0f);
    // Frames outside the buffer are ignored.
    AddTone(s, 0.95, 1.0f, t);
    // This tone ends at -1.5 seconds, wholly before the buffer, while the one above runs past its
    // end. No sample is checked afterwards; both calls just have to return.
    AddTone(s, -2.0, 0.5f, t);
}

TEST(BakeAudio, NormalizeAndFades)
{
    Sound s(1000, 1, 1.0);
    for (int64_t i = 0; i < s.Frames(); ++i)
        s.Sample(i, 0) = 0.25f;
    Normalize(s, 0.5f);
    EXPECT_FLOAT_EQ(s.Sample(500, 0), 0.5f);
    FadeEdges(s, 0.1f, 0.1f);
    EXPECT_FLOAT_EQ(s.Sample(0, 0), 0.0f);
    // The fade of 0.1 seconds is 100 frames here, so frame 50 is halfway up a straight ramp: 0.5 *
    // 0.5.
    EXPECT_NEAR(s.Sample(50, 0), 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(s.Sample(999, 0), 0.0f);
    Sound silent(1000, 2, 0.5);
    // Silence has no peak to scale from and is expected to stay at zero.
    Normalize(silent, 0.9f);
    EXPECT_EQ(Peak(silent), 0.0f);
}

TEST(BakeAudio, VorbisDecodesBackAndIsTheSameEveryTime)
{
    for (int channels : {1, 2}) {
        Sound s(22050, channels, 0.5);
        Tone t;
        t.freq = 440;
        t.amp = 0.6f;
        t.pan = channels == 2 ? -0.5f : 0.0f;
        t.env = Envelope{0.01f, 0.05f, 0.8f, 0.1f};
        AddTone(s, 0.0, 0.3f, t);
        std::vector<uint8_t> a, b;
        ASSERT_TRUE(EncodeVorbis(s, 0.4f, 0x12345678u, &a));
        ASSERT_TRUE(EncodeVorbis(s, 0.4f, 0x12345678u, &b));
        EXPECT_EQ(a, b) << channels;
        // The first page carries the serial given (bytes 14..17, little-endian).
        ASSERT_GT(a.size(), 18u);
        EXPECT_EQ(std::memcmp(a.data(), "OggS", 4), 0);
        uint32_t serial = uint32_t(a[14]) | uint32_t(a[15]) << 8 | uint32_t(a[16]) << 16 | uint32_t(a[17]) << 24;
        EXPECT_EQ(serial, 0x12345678u);
        Decoded d;
        ASSERT_TRUE(Decode(a, &d));
        EXPECT_EQ(d.channels, channels);
        EXPECT_EQ(d.rate, 22050);
        // The samples are interleaved: half a second is 11025 frames, so stereo gives 22050
        // values. The coding is lossy, but the length must be exact.
        EXPECT_EQ(d.pcm.size(), size_t(s.Frames()) * size_t(channels));
        int16_t peak = 0;
        for (int16_t v : d.pcm)
            peak = std::max<int16_t>(peak, int16_t(std::abs(v)));
        // An amplitude of 0.6 is about 19660 of 32767, so this bound leaves ample room for coding
        // loss.
        EXPECT_GT(peak, 10000);
    }
    std::vector<uint8_t> none;
    // A sound with no frames is refused rather than written as an empty stream.
    EXPECT_FALSE(EncodeVorbis(Sound(22050, 1, 0.0), 0.4f, 1, &none));
    EXPECT_NE(StreamSerial("music\\menu.ogg"), StreamSerial("music\\outro.ogg"));
    EXPECT_NE(StreamSerial(""), 0u);
}

TEST(BakeAudio, ChordSymbols)
{
    struct Case {
        const char* symbol;
        bool ok;
        int root;
        std::vector<int> intervals;
    };
    // Roots are semitones above C and intervals are semitones above the root: Bbmaj7 has root 10
    // and a seventh of 11, where the plain 7 has 10.
    const Case cases[] = {
        {"C", true, 0, {0, 4, 7}}, {"Am", true, 9, {0, 3, 7}}, {"G7", true, 7, {0, 4, 7, 10}},
        {"Bbmaj7", true, 10, {0, 4, 7, 11}}, {"F#m7", true, 6, {0, 3, 7, 10}}, {"Dsus4", true, 2, {0, 5, 7}},
        {"Cx", false, 0, {}}, {"H", false, 0, {}}, {"", false, 0, {}},
    };
    for (const Case& c : cases) {
        int root = -1;
        std::vector<int> iv;
        EXPECT_EQ(ParseChord(c.symbol, &root, &iv), c.ok) << c.symbol;
        // The outputs are compared only for symbols that parse; after a refusal their content is
        // left open.
        if (c.ok) {
            EXPECT_EQ(root, c.root) << c.symbol;
            EXPECT_EQ(iv, c.intervals) << c.symbol;
        }
    }
}

TEST(BakeAudio, MusicIsStereoAtTheStreamRateAndRepeatable)
{
    MusicStyle st;
    st.bpm = 240;
    st.form = "AB";
    // Two sections of two bars make the four bars, 16 beats of a quarter second each.
    st.phraseBars = 2;
    st.drums = "soft";
    st.tail = 0.5f;
    Sound a = ComposeMusic(st);
    Sound b = ComposeMusic(st);
    EXPECT_EQ(a.Rate(), 44100);
    EXPECT_EQ(a.Channels(), 2);
    // Four bars of four beats at 240 a minute, then the tail.
    EXPECT_NEAR(a.Seconds(), 4.5, 0.01);
    EXPECT_EQ(a.Data(), b.Data());
    EXPECT_NEAR(Peak(a), 0.89f, 0.01f);
    st.seed = 2;
    EXPECT_NE(ComposeMusic(st).Data(), a.Data());

    MusicStyle bad = st;
    // One chord that cannot be parsed empties the whole piece, rather than leaving a gap in it.
    bad.progression = {"C", "Q"};
    EXPECT_EQ(ComposeMusic(bad).Frames(), 0);
    // Starts again from the good style, so that the empty form is the only thing wrong.
    bad = st;
    bad.form = "";
    EXPECT_EQ(ComposeMusic(bad).Frames(), 0);
}
