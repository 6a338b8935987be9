#ifndef PLATFORM_SOUND_DEVICE_H
#define PLATFORM_SOUND_DEVICE_H
/*
 * The sound device: 16-bit PCM buffers with volumes in 1/100 dB.
 */

class SoundSystem {
public:
    virtual ~SoundSystem() = default;
};

#endif
