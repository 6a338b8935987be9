/*
 * The sound device over one SDL audio stream.
 */
#include "platform/sdl/sdl_backend.h"
#include "platform/sound_device.h"

std::unique_ptr<SoundSystem> Sdl_CreateSoundSystem()
{
    return nullptr;
}
