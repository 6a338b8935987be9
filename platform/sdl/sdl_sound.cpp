/*
 * The sound device over one SDL audio stream.
 *
 * The default playback device is opened for 16-bit stereo at 44,100 Hz;
 * SDL may give another rate, and the mixer then resamples every buffer to
 * it. SDL's audio thread pulls the mixed stream through the callback, so the
 * play cursors move with what the device has taken.
 */
#include <cstdio>

#include "platform/sdl/sdl_backend.h"
#include "platform/sound_device.h"
#include "platform/sound_mixer.h"

namespace {

class SdlSoundDevice : public SoundDevice {
public:
    SdlSoundDevice() = default;
    ~SdlSoundDevice() override
    {
        if (m_id)
            SDL_CloseAudioDevice(m_id);
    }

    bool Open()
    {
        SDL_AudioSpec want {};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlSoundDevice::Callback;
        want.userdata = this;
        SDL_AudioSpec have {};
        m_id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (!m_id) {
            std::fprintf(stderr, "Sound: no playback device: %s\n", SDL_GetError());
            return false;
        }
        // The device opens paused, so the callback cannot run before the mixer exists.
        m_mixer = std::make_shared<SoundMixer>(have.freq);
        SDL_PauseAudioDevice(m_id, 0);
        return true;
    }

    std::unique_ptr<SoundBuffer> CreateBuffer(const SoundBufferDesc& desc) override
    {
        return SoundMixer::CreateBuffer(m_mixer, desc);
    }

    int OutputRate() const override { return m_mixer->Rate(); }

private:
    static void SDLCALL Callback(void* userdata, Uint8* stream, int len)
    {
        auto* self = static_cast<SdlSoundDevice*>(userdata);
        self->m_mixer->Mix(reinterpret_cast<int16_t*>(stream), len / 4);
    }

    SDL_AudioDeviceID m_id = 0;
    std::shared_ptr<SoundMixer> m_mixer;
};

class SdlSoundSystem : public SoundSystem {
public:
    ~SdlSoundSystem() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

    std::unique_ptr<SoundDevice> OpenDevice() override
    {
        auto device = std::make_unique<SdlSoundDevice>();
        if (!device->Open())
            return nullptr;
        return device;
    }
};

} // namespace

std::unique_ptr<SoundSystem> Sdl_CreateSoundSystem()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "Sound: SDL audio could not start: %s\n", SDL_GetError());
        return nullptr;
    }
    return std::make_unique<SdlSoundSystem>();
}
