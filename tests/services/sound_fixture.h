#ifndef TESTS_SERVICES_SOUND_FIXTURE_H
#define TESTS_SERVICES_SOUND_FIXTURE_H
/*
 * The world of a sound test: the headless platform with its memory sound
 * device, an engine for file loading and random numbers, and settings.
 */
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/memory_sound.h"
#include "services/persistence/settings.h"
#include "services/resources/resource_cache.h"
#include "support/test_support.h"

class SoundWorld {
public:
    SoundWorld()
    {
        engine = env.CreateEngine();
        g_settings = &settings;
        cache = std::make_unique<CResourceCache>();
        g_resourceCache = cache.get();
        sound = Headless_MemorySound(env.platform.get());
    }
    ~SoundWorld()
    {
        g_resourceCache = nullptr;
        cache.reset();
        g_settings = nullptr;
    }

    // A file below the program folder; name as the game spells it.
    void Write(std::string name, const std::vector<uint8_t>& bytes)
    {
        for (char& c : name)
            if (c == '\\')
                c = '/';
        env.programDir.Write(name, bytes);
    }
    void Write(const std::string& name, const std::string& text) { Write(name, std::vector<uint8_t>(text.begin(), text.end())); }

    HeadlessEnv env;
    Engine* engine = nullptr;
    CSettings settings;
    std::unique_ptr<CResourceCache> cache;
    MemorySoundSystem* sound = nullptr;
};

#endif
