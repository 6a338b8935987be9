#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/engine.h"
#include "platform/platform.h"
#include "platform/sound_device.h"
#include "services/media/sound_manager.h"
#include "services/persistence/settings.h"
#include "services/resources/resource_cache.h"
#include "support/ogg_fixture.h"
#include "support/test_support.h"

namespace {

// The whole road on the SDL platform under the dummy audio driver: the
// manager opens SDL's device, loads an effect and SDL's audio thread plays
// it to its end.
TEST(SoundOnSdl, EffectPlaysToItsEnd)
{
    TempDir dir;
    std::unique_ptr<Platform> platform = Platform_Create("sdl");
    ASSERT_NE(platform, nullptr);
    // Files from the scratch folder, not the folder of the test program.
    platform->files = std::make_unique<PlatformFiles>(dir.Path(), dir.Path() + "user/");
    g_platform = platform.get();
    Engine* e = engineCreate(ENGINE_VERSION);
    ASSERT_NE(e, nullptr);
    g_engine = e;
    CSettings settings;
    g_settings = &settings;
    CResourceCache cache;
    g_resourceCache = &cache;
    {
        std::vector<uint8_t> tone = MakeOggTone(1, 22050, 4410); // 0.2 s
        dir.Write("sound/blip.ogg", tone);

        CSoundManager sm;
        ASSERT_TRUE(sm.Init()) << "the dummy driver opens";
        CSoundSample* s = sm.GetSample("blip.ogg");
        ASSERT_NE(s, nullptr);
        s->Play(0, 1.0);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (s->IsPlaying() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(s->IsPlaying());
        EXPECT_EQ(s->Buffer()->GetPosition(), 4410u * 2);
        sm.Shutdown();
    }
    g_resourceCache = nullptr;
    g_settings = nullptr;
    e->Release();
    g_engine = nullptr;
    g_platform = nullptr;
}

} // namespace
