/*
 * Checks the software mixer through an in-memory sound device, with no audio hardware or timing
 * involved. A test creates buffers on the device, fills them through Lock and Unlock, plays them
 * and then pulls output with Mix, which is what moves the play positions. Mix takes a count of
 * output frames and returns interleaved 16-bit stereo, so even indexes are the left side.
 * Positions and lock ranges are in bytes, while mixing is counted in frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include "platform/headless/memory_sound.h"
#include "platform/sound_device.h"

namespace {

// Opens a fresh device for each test. The unique_ptr owns it, and mem is a plain copy of the
// system's pointer to the same device, used for the calls that the SoundDevice interface lacks.
// Resetting device does not clear mem, so mem must not be used after that.
class SoundMixerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = system.OpenDevice();
        ASSERT_NE(device, nullptr);
        mem = system.device;
    }

    // A buffer whose every sample is value.
    std::unique_ptr<SoundBuffer> Constant(int channels, int rate, int frames, int16_t value)
    {
        SoundBufferDesc d;
        d.channels = channels;
        d.rate = rate;
        // Two bytes per 16-bit sample: 8 mono frames make 16 bytes, 100 stereo frames make 400.
        d.bytes = uint32_t(frames * channels * 2);
        auto b = device->CreateBuffer(d);
        if (!b)
            return b;
        std::vector<int16_t> s(size_t(frames * channels), value);
        void* p = b->Lock(0, d.bytes);
        std::memcpy(p, s.data(), d.bytes);
        b->Unlock();
        return b;
    }

    // A buffer holding the given samples.
    std::unique_ptr<SoundBuffer> Samples(int channels, int rate, const std::vector<int16_t>& s)
    {
        SoundBufferDesc d;
        d.channels = channels;
        d.rate = rate;
        d.bytes = uint32_t(s.size() * 2);
        auto b = device->CreateBuffer(d);
        void* p = b->Lock(0, d.bytes);
        std::memcpy(p, s.data(), d.bytes);
        b->Unlock();
        return b;
    }

    MemorySoundSystem system;
    std::unique_ptr<SoundDevice> device;
    MemorySoundDevice* mem = nullptr;
};

struct GainCase {
    int volume;
    int16_t expected; // of a constant 10000
};

// GoogleTest finds this by argument lookup and prints the volume in failure messages instead of
// the raw bytes of the struct.
void PrintTo(const GainCase& c, std::ostream* os)
{
    *os << c.volume;
}

class SoundGainTest : public SoundMixerTest, public ::testing::WithParamInterface<GainCase> {};

TEST_P(SoundGainTest, VolumeScalesByTenToTheVolumeOver2000)
{
    auto b = Constant(1, 44100, 64, 10000);
    b->SetVolume(GetParam().volume);
    b->Play(false);
    std::vector<int16_t> out = mem->Mix(8);
    EXPECT_EQ(out[0], GetParam().expected) << "volume " << GetParam().volume;
    EXPECT_EQ(out[1], GetParam().expected) << "mono reaches the right side too";
}

// The factor is 10^(volume / 2000). For -600 that is 10^-0.3, about 0.5012, so 10000 becomes 5012;
// for -10000 it is 0.00001, which leaves 0.1 and comes out as 0.
INSTANTIATE_TEST_SUITE_P(Table, SoundGainTest,
    ::testing::Values(GainCase { 0, 10000 }, GainCase { -600, 5012 }, GainCase { -2000, 1000 },
        GainCase { -4000, 100 }, GainCase { -10000, 0 }, GainCase { 500, 10000 } /* clamped to 0 */,
        GainCase { -30000, 0 } /* clamped to -10000 */),
    [](const ::testing::TestParamInfo<GainCase>& i) {
        // GoogleTest allows only letters, digits and underscores in these names, so the sign is
        // spelled out: -600 gives volume_minus600.
        int v = i.param.volume;
        return "volume_" + (v < 0 ? "minus" + std::to_string(-v) : std::to_string(v));
    });

TEST_F(SoundMixerTest, VolumeIsClampedToItsRange)
{
    auto b = Constant(1, 44100, 4, 1);
    b->SetVolume(1);
    EXPECT_EQ(b->GetVolume(), 0);
    b->SetVolume(-10001);
    EXPECT_EQ(b->GetVolume(), -10000);
}

TEST_F(SoundMixerTest, SumsBuffersAndClipsTo16Bits)
{
    // Two stereo frames each. The first sums to 60000 and -60000, which must saturate rather than
    // wrap; the second sums to 300 and -50 and passes unchanged.
    auto a = Samples(2, 44100, { 30000, -30000, 100, -100 });
    auto b = Samples(2, 44100, { 30000, -30000, 200, 50 });
    a->Play(false);
    b->Play(false);
    std::vector<int16_t> out = mem->Mix(2);
    EXPECT_EQ(out, (std::vector<int16_t> { 32767, -32768, 300, -50 }));
}

TEST_F(SoundMixerTest, HalfRateIsInterpolatedAndLastsTwiceAsLong)
{
    // At half the output rate each output frame advances half a source frame, so values midway
    // between neighbours appear: 500 lies between 0 and 1000. Six output frames use up three
    // source frames.
    auto b = Samples(1, 22050, { 0, 1000, 2000, 3000 });
    b->Play(false);
    std::vector<int16_t> out = mem->Mix(6);
    std::vector<int16_t> left;
    for (size_t i = 0; i < out.size(); i += 2)
        left.push_back(out[i]);
    EXPECT_EQ(left, (std::vector<int16_t> { 0, 500, 1000, 1500, 2000, 2500 }));
    EXPECT_EQ(b->GetPosition(), 6u) << "three source frames of 2 bytes";
    EXPECT_TRUE(b->IsPlaying());
    // Two more output frames consume the fourth and last source frame, which brings the position
    // to 8 bytes, the end.
    mem->Mix(2);
    EXPECT_FALSE(b->IsPlaying()) << "a buffer played once stops at its end";
    EXPECT_EQ(b->GetPosition(), 8u);
}

TEST_F(SoundMixerTest, OutputRateAboveTheBufferRate)
{
    // The rate must be set before OpenDevice for the new device to use it. That call also makes
    // system.device point to the second device, so the mixing below goes through it and not
    // through mem.
    system.outputRate = 48000;
    auto d = system.OpenDevice();
    SoundBufferDesc desc;
    desc.channels = 2;
    desc.rate = 44100;
    desc.bytes = 44100 * 4;
    auto b = d->CreateBuffer(desc);
    b->Play(false);
    // 24000 output frames are half a second at 48000, which takes 22050 source frames of 4 bytes,
    // or 88200 bytes. The tolerance of 8 bytes is two frames of rounding.
    system.device->Mix(48000 / 2);
    // Half a second of output has taken half a second of the buffer.
    EXPECT_NEAR(double(b->GetPosition()), 44100.0 * 4 / 2, 8.0);
}

TEST_F(SoundMixerTest, LoopingWrapsAndPlayOnceStops)
{
    auto loop = Samples(1, 44100, { 1, 2, 3 });
    loop->Play(true);
    // Seven frames over a buffer of three wrap twice and end one frame in, hence position 2 in
    // bytes.
    std::vector<int16_t> out = mem->Mix(7);
    std::vector<int16_t> left;
    for (size_t i = 0; i < out.size(); i += 2)
        left.push_back(out[i]);
    EXPECT_EQ(left, (std::vector<int16_t> { 1, 2, 3, 1, 2, 3, 1 }));
    EXPECT_EQ(loop->GetPosition(), 2u);
    EXPECT_TRUE(loop->IsPlaying());

    loop->Stop();
    EXPECT_EQ(loop->GetPosition(), 2u) << "stop keeps the position";
    out = mem->Mix(2);
    EXPECT_EQ(out[0], 0) << "a stopped buffer is silent";

    auto once = Samples(1, 44100, { 5, 6 });
    once->Play(false);
    mem->Mix(4);
    EXPECT_FALSE(once->IsPlaying());
    once->Play(false);
    out = mem->Mix(1);
    EXPECT_EQ(out[0], 5) << "playing a buffer that ended starts it from the beginning";
}

TEST_F(SoundMixerTest, PositionIsInWholeFrames)
{
    // A stereo frame is 4 bytes, so position 7 is rounded down to 4, and the end is at 400. Later,
    // 25 frames from position 40 add 100 bytes and give 140.
    auto b = Constant(2, 44100, 100, 0);
    b->SetPosition(7);
    EXPECT_EQ(b->GetPosition(), 4u);
    b->SetPosition(1000000);
    EXPECT_EQ(b->GetPosition(), 400u) << "past the end: the end";
    b->SetPosition(40);
    b->Play(true);
    mem->Mix(25);
    EXPECT_EQ(b->GetPosition(), 140u);
}

TEST_F(SoundMixerTest, LockedRegionWrapsPastTheEnd)
{
    auto b = Constant(1, 44100, 8, 0); // 16 bytes
    // Bytes 12 to 15 are samples 6 and 7, and the remaining 4 bytes wrap round to samples 0 and 1.
    // The caller still sees one continuous run, so p[2] lands at the start of the buffer.
    int16_t* p = static_cast<int16_t*>(b->Lock(12, 8));
    ASSERT_NE(p, nullptr);
    p[0] = 10;
    p[1] = 11;
    p[2] = 12;
    p[3] = 13;
    EXPECT_TRUE(b->Unlock());
    EXPECT_FALSE(b->Unlock()) << "nothing locked";
    b->Play(true);
    std::vector<int16_t> out = mem->Mix(8);
    std::vector<int16_t> left;
    for (size_t i = 0; i < out.size(); i += 2)
        left.push_back(out[i]);
    EXPECT_EQ(left, (std::vector<int16_t> { 12, 13, 0, 0, 0, 0, 10, 11 }));
}

TEST_F(SoundMixerTest, RefusedLocks)
{
    auto b = Constant(1, 44100, 8, 0);
    EXPECT_EQ(b->Lock(0, 0), nullptr) << "empty";
    EXPECT_EQ(b->Lock(0, 17), nullptr) << "larger than the buffer";
    EXPECT_EQ(b->Lock(16, 2), nullptr) << "offset past the end";
    // This lock is held so that the next one is refused. It is given back before the device's
    // switch is set, so that the last refusal can come from the switch alone.
    ASSERT_NE(b->Lock(0, 16), nullptr);
    EXPECT_EQ(b->Lock(0, 2), nullptr) << "already locked";
    EXPECT_TRUE(b->Unlock());
    mem->SetFailLocks(true);
    EXPECT_EQ(b->Lock(0, 2), nullptr) << "the device's switch";
}

struct DescCase {
    const char* name;
    int channels;
    int rate;
    uint32_t bytes;
    bool accepted;
};

void PrintTo(const DescCase& c, std::ostream* os)
{
    *os << c.name;
}

class SoundDescTest : public SoundMixerTest, public ::testing::WithParamInterface<DescCase> {};

TEST_P(SoundDescTest, Creation)
{
    const DescCase& c = GetParam();
    SoundBufferDesc d;
    d.channels = c.channels;
    d.rate = c.rate;
    d.bytes = c.bytes;
    EXPECT_EQ(device->CreateBuffer(d) != nullptr, c.accepted) << c.name;
}

// The rows sit on the limits: 100 is accepted and 99 is not, and 200001 is too high. Six bytes of
// stereo are one and a half frames of 4 bytes, so that size is refused.
INSTANTIATE_TEST_SUITE_P(Table, SoundDescTest,
    ::testing::Values(DescCase { "mono", 1, 22050, 2, true }, DescCase { "stereo", 2, 44100, 264600, true },
        DescCase { "three channels", 3, 44100, 6, false }, DescCase { "no channels", 0, 44100, 2, false },
        DescCase { "lowest rate", 1, 100, 2, true }, DescCase { "rate too low", 1, 99, 2, false },
        DescCase { "rate too high", 1, 200001, 2, false }, DescCase { "empty", 2, 44100, 0, false },
        DescCase { "half a frame", 2, 44100, 6, false }),
    [](const ::testing::TestParamInfo<DescCase>& i) {
        std::string n = i.param.name;
        for (char& ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

TEST_F(SoundMixerTest, BufferOutlivesItsDevice)
{
    auto b = Constant(1, 44100, 8, 100);
    b->Play(true);
    device.reset();
    EXPECT_EQ(system.device, nullptr);
    b->SetVolume(-100);
    b->Stop();
    EXPECT_FALSE(b->IsPlaying());
}

TEST_F(SoundMixerTest, RecordsWhatPlayedAtWhatVolume)
{
    // Cleared so that the buffer's creation is event 0. Constant fills the buffer under one lock,
    // which gives the single Write, and the value of Play is its loop flag.
    mem->ClearEvents();
    auto b = Constant(1, 44100, 8, 100);
    b->SetVolume(-33);
    b->Play(false);
    b->Stop();
    std::vector<MemorySoundEvent> e = mem->Events();
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].kind, MemorySoundEvent::Create);
    EXPECT_EQ(e[0].value, 16);
    EXPECT_EQ(e[1].kind, MemorySoundEvent::Write);
    EXPECT_EQ(e[2].kind, MemorySoundEvent::SetVolume);
    EXPECT_EQ(e[2].value, -33);
    EXPECT_EQ(e[3].kind, MemorySoundEvent::Play);
    EXPECT_EQ(e[3].value, 0);
    EXPECT_EQ(e[4].kind, MemorySoundEvent::Stop);
    for (const MemorySoundEvent& ev : e)
        EXPECT_EQ(ev.buffer, e[0].buffer);
}

TEST(MemorySoundSystem, OpenCanBeMadeToFail)
{
    MemorySoundSystem s;
    s.failOpen = true;
    EXPECT_EQ(s.OpenDevice(), nullptr);
    // A refused open is not counted.
    EXPECT_EQ(s.opens, 0);
}

} // namespace
