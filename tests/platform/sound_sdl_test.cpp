#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/sdl/sdl_backend.h"
#include "platform/sound_device.h"

namespace {

// The SDL device under the dummy audio driver: SDL's audio thread pulls the
// mixed stream, so the play cursor moves in real time.
TEST(SdlSound, CursorMovesWithWhatThePlayerTakes)
{
    std::unique_ptr<SoundSystem> system = Sdl_CreateSoundSystem();
    ASSERT_NE(system, nullptr);
    std::unique_ptr<SoundDevice> device = system->OpenDevice();
    ASSERT_NE(device, nullptr) << "the dummy driver always opens";
    EXPECT_GT(device->OutputRate(), 0);

    SoundBufferDesc d;
    d.channels = 1;
    d.rate = 22050;
    d.bytes = 22050 * 2 / 5; // 0.2 s
    std::unique_ptr<SoundBuffer> b = device->CreateBuffer(d);
    ASSERT_NE(b, nullptr);
    b->SetVolume(-10000);
    b->Play(false);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (b->IsPlaying() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(b->IsPlaying()) << "a 0.2 s buffer played once ends";
    EXPECT_EQ(b->GetPosition(), d.bytes);

    // A buffer may outlive the device and the system.
    device.reset();
    system.reset();
    b->Play(true);
    b.reset();
}

} // namespace
