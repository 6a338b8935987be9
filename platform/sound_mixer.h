#ifndef PLATFORM_SOUND_MIXER_H
#define PLATFORM_SOUND_MIXER_H
/*
 * The mixer behind every sound device: it keeps the buffers and mixes the
 * playing ones into one 16-bit stereo stream at the output rate. The SDL
 * device calls Mix from its audio callback; the memory device calls it when
 * a test asks for output.
 */
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound_device.h"

class SoundMixerBuffer;

class SoundMixer {
public:
    // outputRate in frames per second.
    explicit SoundMixer(int outputRate);
    ~SoundMixer();
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    int Rate() const { return m_rate; }

    // A new buffer mixed by mixer; null when the description is out of range.
    // The buffer keeps the mixer alive.
    static std::unique_ptr<SoundBuffer> CreateBuffer(const std::shared_ptr<SoundMixer>& mixer, const SoundBufferDesc& desc);
    // True when the description is one CreateBuffer accepts.
    static bool IsValidDesc(const SoundBufferDesc& desc);

    // Writes frames stereo frames (interleaved left, right) of every playing
    // buffer into out and advances their play cursors. Any thread.
    void Mix(int16_t* out, int frames);

    // Buffers that are playing now. Any thread.
    int PlayingCount();

    // Linear gain of a volume in 1/100 dB: 10^(volume / 2000).
    static float Gain(int volume);

private:
    friend class SoundMixerBuffer;

    std::mutex m_mutex;
    std::vector<SoundMixerBuffer*> m_buffers;
    std::vector<float> m_accum;
    int m_rate;
};

#endif
