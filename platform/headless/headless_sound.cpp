/*
 * The memory sound device.
 *
 * Buffers are the mixer's own, wrapped so that each call that changes what
 * is heard lands in the log first.
 */
#include "platform/headless/headless.h"
#include "platform/headless/memory_sound.h"
#include "platform/sound_device.h"
#include "platform/sound_mixer.h"

namespace {

// Logs what callers do to sound buffers while a real SoundMixer does the work. The system opens a
// device, which owns a mixer, makes the mixer's buffers and hands them out wrapped, so a call runs
// from the wrapper to the log and on to the mixer's buffer. Sound comes out when the device's Mix
// is called. System, devices and wrappers share one log, so events and buffer numbers carry on
// from one device of a system to the next.
class MemorySoundBuffer : public SoundBuffer {
public:
    MemorySoundBuffer(std::unique_ptr<SoundBuffer> inner, std::shared_ptr<MemorySoundLog> log, int id)
        : m_inner(std::move(inner))
        , m_log(std::move(log))
        , m_id(id)
    {
    }

    const SoundBufferDesc& Desc() const override { return m_inner->Desc(); }

    void* Lock(uint32_t offset, uint32_t bytes) override
    {
        // The forced failure returns before the inner buffer is touched, so it leaves no mixer
        // lock to undo and m_lockOffset keeps its old value.
        if (m_log->failLocks)
            return nullptr;
        m_lockOffset = offset;
        return m_inner->Lock(offset, bytes);
    }

    bool Unlock() override
    {
        // Here the inner call comes first, since only a successful unlock is logged as a Write.
        // Unlock has no offset of its own, so the event carries the one saved by Lock.
        bool ok = m_inner->Unlock();
        if (ok)
            m_log->Add({ MemorySoundEvent::Write, m_id, int(m_lockOffset) });
        return ok;
    }

    void Play(bool looping) override
    {
        m_log->Add({ MemorySoundEvent::Play, m_id, looping ? 1 : 0 });
        m_inner->Play(looping);
    }

    void Stop() override
    {
        m_log->Add({ MemorySoundEvent::Stop, m_id, 0 });
        m_inner->Stop();
    }

    bool IsPlaying() override { return m_inner->IsPlaying(); }
    uint32_t GetPosition() override { return m_inner->GetPosition(); }

    void SetPosition(uint32_t bytes) override
    {
        m_log->Add({ MemorySoundEvent::SetPosition, m_id, int(bytes) });
        m_inner->SetPosition(bytes);
    }

    void SetVolume(int volume) override
    {
        m_log->Add({ MemorySoundEvent::SetVolume, m_id, volume });
        m_inner->SetVolume(volume);
    }

    int GetVolume() override { return m_inner->GetVolume(); }

private:
    std::unique_ptr<SoundBuffer> m_inner;
    std::shared_ptr<MemorySoundLog> m_log;
    int m_id;
    uint32_t m_lockOffset = 0;
};

} // namespace

// ---------------------------------------------------------------------------
// MemorySoundLog

void MemorySoundLog::Add(const MemorySoundEvent& e)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back(e);
}

std::vector<MemorySoundEvent> MemorySoundLog::Events()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The copy is made under the lock, so a caller can walk it while other threads add events.
    return m_events;
}

void MemorySoundLog::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.clear();
}

int MemorySoundLog::NextBuffer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Clear leaves this counter alone, so a number is not reused after the events are forgotten.
    return ++m_buffers;
}

// ---------------------------------------------------------------------------
// MemorySoundDevice

MemorySoundDevice::MemorySoundDevice(MemorySoundSystem* owner, int rate)
    : m_owner(owner)
    , m_mixer(std::make_shared<SoundMixer>(rate))
    , m_log(owner->log)
{
}

MemorySoundDevice::~MemorySoundDevice()
{
    // If a newer device has been opened meanwhile, the pointer names that one and must stay. The
    // owner is a raw pointer read here, so the system has to outlive its devices.
    if (m_owner && m_owner->device == this)
        m_owner->device = nullptr;
}

std::unique_ptr<SoundBuffer> MemorySoundDevice::CreateBuffer(const SoundBufferDesc& desc)
{
    if (refuseBuffer && refuseBuffer(desc))
        return nullptr;
    std::unique_ptr<SoundBuffer> inner = SoundMixer::CreateBuffer(m_mixer, desc);
    if (!inner)
        return nullptr;
    // Refused and failed creations have returned by now, so they use up no number and leave no
    // event.
    int id = m_log->NextBuffer();
    m_log->Add({ MemorySoundEvent::Create, id, int(desc.bytes) });
    return std::make_unique<MemorySoundBuffer>(std::move(inner), m_log, id);
}

int MemorySoundDevice::OutputRate() const
{
    return m_mixer->Rate();
}

std::vector<int16_t> MemorySoundDevice::Mix(int frames)
{
    std::vector<int16_t> out(frames > 0 ? size_t(frames) * 2 : 0);
    if (frames > 0)
        m_mixer->Mix(out.data(), frames);
    return out;
}

std::vector<int16_t> MemorySoundDevice::MixMs(uint32_t ms)
{
    // The product needs 64 bits: 100000 ms at 44100 Hz is 4410000000, more than 32 bits hold,
    // before the division gives 4410000 frames.
    return Mix(int(uint64_t(ms) * uint64_t(m_mixer->Rate()) / 1000u));
}

int MemorySoundDevice::PlayingCount()
{
    return m_mixer->PlayingCount();
}

std::vector<MemorySoundEvent> MemorySoundDevice::Events()
{
    return m_log->Events();
}

void MemorySoundDevice::ClearEvents()
{
    m_log->Clear();
}

void MemorySoundDevice::SetFailLocks(bool fail)
{
    m_log->failLocks = fail;
}

// ---------------------------------------------------------------------------
// MemorySoundSystem

std::unique_ptr<SoundDevice> MemorySoundSystem::OpenDevice()
{
    if (failOpen)
        return nullptr;
    auto d = std::make_unique<MemorySoundDevice>(this, outputRate);
    // The device gets a copy, so changing the system's function later does not reach devices
    // already open.
    d->refuseBuffer = refuseBuffer;
    device = d.get();
    ++opens;
    return d;
}

MemorySoundSystem* Headless_MemorySound(Platform* platform)
{
    return platform ? dynamic_cast<MemorySoundSystem*>(platform->sound.get()) : nullptr;
}

std::unique_ptr<SoundSystem> Headless_CreateSoundSystem()
{
    return std::make_unique<MemorySoundSystem>();
}
