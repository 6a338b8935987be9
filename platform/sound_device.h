#ifndef PLATFORM_SOUND_DEVICE_H
#define PLATFORM_SOUND_DEVICE_H
/*
 * The sound device: 16-bit PCM buffers with volumes in 1/100 dB.
 *
 * A SoundSystem opens the default playback device; the device makes
 * buffers; every playing buffer is mixed into the one output stream of the
 * device (resampled to its rate, gain 10^(volume / 2000), clipped to 16
 * bits). Buffers hold signed 16-bit little-endian samples, one or two
 * interleaved channels, at their own rate. The play cursor moves with what
 * the output has actually taken from the buffer.
 *
 * A buffer may outlive its device; it is then silent. Lock and Unlock of a
 * buffer belong to one thread at a time (the music thread fills the stream,
 * the main thread the effects); every other buffer call may come from any
 * thread. The mixing runs on the device's own thread and is serialised with
 * every buffer call inside the backend.
 */
#include <cstdint>
#include <memory>

enum {
    SOUND_VOLUME_MIN = -10000, // silence
    SOUND_VOLUME_MAX = 0,      // the recorded level
    SOUND_RATE_MIN = 100,
    SOUND_RATE_MAX = 200000,
};

struct SoundBufferDesc {
    int channels = 2;     // 1 or 2
    int rate = 44100;     // frames per second, SOUND_RATE_MIN .. SOUND_RATE_MAX
    uint32_t bytes = 0;   // the size: a whole, non-zero number of frames (channels * 2 bytes each)
    bool stream = false;  // rewritten while it plays (music); false: filled once (effects)
};

class SoundBuffer {
public:
    virtual ~SoundBuffer() = default;

    virtual const SoundBufferDesc& Desc() const = 0;

    // A region of bytes at offset for writing, contiguous even when it wraps
    // past the end of the buffer; the written bytes reach the buffer at
    // Unlock. Null when bytes is 0, larger than the buffer or offset lies
    // outside it, or when a region is already locked. The region's previous
    // contents are not read back.
    virtual void* Lock(uint32_t offset, uint32_t bytes) = 0;
    // Commits the locked region; false when nothing was locked.
    virtual bool Unlock() = 0;

    // Plays from the current position, once or looping (a looping buffer
    // wraps to 0 at its end; a buffer played once stops there).
    virtual void Play(bool looping) = 0;
    // Stops; the position stays where it is.
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;

    // The play cursor in bytes from the start of the buffer (a whole frame).
    virtual uint32_t GetPosition() = 0;
    // Moves the play cursor; rounded down to a whole frame, past the end: the end.
    virtual void SetPosition(uint32_t bytes) = 0;

    // Volume in 1/100 dB, clamped to SOUND_VOLUME_MIN .. SOUND_VOLUME_MAX.
    virtual void SetVolume(int volume) = 0;
    virtual int GetVolume() = 0;
};

class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    // A new silent buffer at volume 0, position 0, stopped; null when the
    // description is refused (channels, rate or size out of range).
    virtual std::unique_ptr<SoundBuffer> CreateBuffer(const SoundBufferDesc& desc) = 0;
    // The rate of the output stream in frames per second.
    virtual int OutputRate() const = 0;
};

class SoundSystem {
public:
    virtual ~SoundSystem() = default;
    // Opens the default playback device; null when none can be opened (the
    // game then stays silent). The caller owns the device.
    virtual std::unique_ptr<SoundDevice> OpenDevice() = 0;
};

#endif
