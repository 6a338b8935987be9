#ifndef PLATFORM_HEADLESS_MEMORY_SOUND_H
#define PLATFORM_HEADLESS_MEMORY_SOUND_H
/*
 * The memory sound device: the headless backend's sound, a test instrument.
 *
 * It mixes exactly as the SDL device does, but only when a test asks
 * (MemorySoundDevice::Mix), so the test decides how far the play cursors
 * move and can read what came out. Every buffer call that changes what is
 * heard is recorded with the buffer's number, so a test can see what played
 * at what volume. Switches make the device or a buffer fail.
 */
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound_device.h"

class SoundMixer;
struct Platform;

struct MemorySoundEvent {
    enum Kind { Create, Play, Stop, SetVolume, SetPosition, Write };
    Kind kind;
    int buffer; // numbered from 1 in the order of creation
    int value;  // Create: bytes; Play: 1 looping, 0 once; SetVolume: 1/100 dB;
                // SetPosition: bytes; Write: the locked region's offset
};

// What the devices of one system record, and the switch their buffers
// read; shared with the buffers, which may outlive their device.
class MemorySoundLog {
public:
    // Every Lock gives null while set. Any thread.
    std::atomic<bool> failLocks { false };

    void Add(const MemorySoundEvent& e);
    std::vector<MemorySoundEvent> Events();
    void Clear();
    int NextBuffer();

private:
    std::mutex m_mutex;
    std::vector<MemorySoundEvent> m_events;
    int m_buffers = 0;
};

class MemorySoundSystem;

class MemorySoundDevice : public SoundDevice {
public:
    MemorySoundDevice(MemorySoundSystem* owner, int rate);
    ~MemorySoundDevice() override;

    std::unique_ptr<SoundBuffer> CreateBuffer(const SoundBufferDesc& desc) override;
    int OutputRate() const override;

    // Mixes the next frames stereo frames (interleaved left, right) and
    // returns them. Any thread.
    std::vector<int16_t> Mix(int frames);
    // Mixes ms milliseconds at the output rate (rounded down to a frame).
    std::vector<int16_t> MixMs(uint32_t ms);
    int PlayingCount();

    // The recorded calls of every buffer of this system.
    std::vector<MemorySoundEvent> Events();
    void ClearEvents();

    // Returns true for a description the device must refuse. Main thread.
    std::function<bool(const SoundBufferDesc&)> refuseBuffer;
    // Makes every Lock of this system's buffers give null.
    void SetFailLocks(bool fail);

private:
    MemorySoundSystem* m_owner;
    std::shared_ptr<SoundMixer> m_mixer;
    std::shared_ptr<MemorySoundLog> m_log;
};

class MemorySoundSystem : public SoundSystem {
public:
    std::unique_ptr<SoundDevice> OpenDevice() override;

    bool failOpen = false;   // OpenDevice gives null
    // Given to each device opened from now on (see MemorySoundDevice).
    std::function<bool(const SoundBufferDesc&)> refuseBuffer;
    int outputRate = 44100;  // of the devices opened next
    int opens = 0;           // successful OpenDevice calls
    // The live device opened last, or null.
    MemorySoundDevice* device = nullptr;
    std::shared_ptr<MemorySoundLog> log = std::make_shared<MemorySoundLog>();
};

// The memory sound system of a headless platform; null for another platform
// or one made without sound.
MemorySoundSystem* Headless_MemorySound(Platform* platform);

#endif
