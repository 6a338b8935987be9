/*
 * The memory sound device.
 */
#include "platform/headless/headless.h"
#include "platform/sound_device.h"

std::unique_ptr<SoundSystem> Headless_CreateSoundSystem()
{
    return nullptr;
}
