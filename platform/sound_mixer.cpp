/*
 * The mixer.
 *
 * Each buffer keeps its samples and a play position in frames as a 32.32
 * fixed-point number; every output frame advances it by the ratio of the
 * buffer's rate to the output rate, and the sample between two frames is
 * interpolated linearly. Mono buffers go to both sides. The sum of all
 * buffers is kept in floats and clipped to 16 bits at the end.
 *
 * One mutex guards every buffer's state and the list of buffers: the audio
 * thread holds it for one mix, the owners of the buffers for each call.
 * Writing into a buffer goes through a region of the writer's own (Lock)
 * that is copied in under the mutex (Unlock), so a writer never races the
 * mixer on the same bytes.
 */
#include "platform/sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

class SoundMixerBuffer : public SoundBuffer {
public:
    SoundMixerBuffer(std::shared_ptr<SoundMixer> mixer, const SoundBufferDesc& desc);
    ~SoundMixerBuffer() override;

    const SoundBufferDesc& Desc() const override { return m_desc; }
    void* Lock(uint32_t offset, uint32_t bytes) override;
    bool Unlock() override;
    void Play(bool looping) override;
    void Stop() override;
    bool IsPlaying() override;
    uint32_t GetPosition() override;
    void SetPosition(uint32_t bytes) override;
    void SetVolume(int volume) override;
    int GetVolume() override;

    // With the mixer's mutex held: whether it plays; adds frames output
    // frames into accum.
    bool PlayingLocked() const { return m_playing; }
    void MixInto(float* accum, int frames, int outputRate);

private:
    std::shared_ptr<SoundMixer> m_mixer;
    SoundBufferDesc m_desc;
    uint32_t m_frameBytes;
    uint64_t m_frames;

    // Guarded by the mixer's mutex.
    std::vector<int16_t> m_samples;
    bool m_playing = false;
    bool m_looping = false;
    uint64_t m_pos = 0; // frames, 32.32 fixed point
    int m_volume = 0;
    float m_gain = 1.0f;

    // The owner's lock region.
    std::vector<uint8_t> m_region;
    uint32_t m_regionOffset = 0;
    bool m_locked = false;
};

// ---------------------------------------------------------------------------
// SoundMixer

SoundMixer::SoundMixer(int outputRate)
    : m_rate(outputRate > 0 ? outputRate : 44100)
{
}

SoundMixer::~SoundMixer() = default;

bool SoundMixer::IsValidDesc(const SoundBufferDesc& d)
{
    if (d.channels != 1 && d.channels != 2)
        return false;
    if (d.rate < SOUND_RATE_MIN || d.rate > SOUND_RATE_MAX)
        return false;
    uint32_t frameBytes = uint32_t(d.channels) * 2u;
    return d.bytes != 0 && d.bytes % frameBytes == 0;
}

std::unique_ptr<SoundBuffer> SoundMixer::CreateBuffer(const std::shared_ptr<SoundMixer>& mixer, const SoundBufferDesc& desc)
{
    if (!mixer || !IsValidDesc(desc))
        return nullptr;
    return std::make_unique<SoundMixerBuffer>(mixer, desc);
}

float SoundMixer::Gain(int volume)
{
    volume = std::clamp(volume, int(SOUND_VOLUME_MIN), int(SOUND_VOLUME_MAX));
    return float(std::pow(10.0, double(volume) / 2000.0));
}

void SoundMixer::Mix(int16_t* out, int frames)
{
    if (!out || frames <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_accum.size() < size_t(frames) * 2)
        m_accum.resize(size_t(frames) * 2);
    float* acc = m_accum.data();
    std::fill(acc, acc + size_t(frames) * 2, 0.0f);
    for (SoundMixerBuffer* b : m_buffers)
        b->MixInto(acc, frames, m_rate);
    for (size_t i = 0, n = size_t(frames) * 2; i < n; ++i) {
        float v = std::nearbyint(acc[i]);
        out[i] = int16_t(v > 32767.0f ? 32767.0f : v < -32768.0f ? -32768.0f : v);
    }
}

int SoundMixer::PlayingCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (SoundMixerBuffer* b : m_buffers)
        n += b->PlayingLocked() ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------------------
// SoundMixerBuffer

SoundMixerBuffer::SoundMixerBuffer(std::shared_ptr<SoundMixer> mixer, const SoundBufferDesc& desc)
    : m_mixer(std::move(mixer))
    , m_desc(desc)
    , m_frameBytes(uint32_t(desc.channels) * 2u)
    , m_frames(desc.bytes / (uint32_t(desc.channels) * 2u))
    , m_samples(desc.bytes / 2, 0)
{
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    m_mixer->m_buffers.push_back(this);
}

SoundMixerBuffer::~SoundMixerBuffer()
{
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    auto& list = m_mixer->m_buffers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void* SoundMixerBuffer::Lock(uint32_t offset, uint32_t bytes)
{
    if (m_locked || bytes == 0 || bytes > m_desc.bytes || offset >= m_desc.bytes)
        return nullptr;
    m_region.assign(bytes, 0);
    m_regionOffset = offset;
    m_locked = true;
    return m_region.data();
}

bool SoundMixerBuffer::Unlock()
{
    if (!m_locked)
        return false;
    m_locked = false;
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    uint8_t* dst = reinterpret_cast<uint8_t*>(m_samples.data());
    uint32_t first = std::min<uint32_t>(uint32_t(m_region.size()), m_desc.bytes - m_regionOffset);
    std::memcpy(dst + m_regionOffset, m_region.data(), first);
    if (first < m_region.size())
        std::memcpy(dst, m_region.data() + first, m_region.size() - first);
    return true;
}

void SoundMixerBuffer::Play(bool looping)
{
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    m_looping = looping;
    // A buffer that played to its end starts again from the beginning, as a
    // stopped one does from where it stopped.
    if ((m_pos >> 32) >= m_frames)
        m_pos = 0;
    m_playing = true;
}

void SoundMixerBuffer::Stop()
{
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    m_playing = false;
}

bool SoundMixerBuffer::IsPlaying()
{
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    return m_playing;
}

uint32_t SoundMixerBuffer::GetPosition()
{
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    uint64_t frame = std::min<uint64_t>(m_pos >> 32, m_frames);
    return uint32_t(frame * m_frameBytes);
}

void SoundMixerBuffer::SetPosition(uint32_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    uint64_t frame = std::min<uint64_t>(bytes / m_frameBytes, m_frames);
    m_pos = frame << 32;
}

void SoundMixerBuffer::SetVolume(int volume)
{
    volume = std::clamp(volume, int(SOUND_VOLUME_MIN), int(SOUND_VOLUME_MAX));
    float gain = SoundMixer::Gain(volume);
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    m_volume = volume;
    m_gain = gain;
}

int SoundMixerBuffer::GetVolume()
{
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    return m_volume;
}

void SoundMixerBuffer::MixInto(float* acc, int frames, int outputRate)
{
    if (!m_playing)
        return;
    const uint64_t n = m_frames;
    const uint64_t end = n << 32;
    const uint64_t step = (uint64_t(uint32_t(m_desc.rate)) << 32) / uint64_t(outputRate);
    const int16_t* s = m_samples.data();
    const float gain = m_gain;
    const bool stereo = m_desc.channels == 2;
    uint64_t pos = m_pos;
    for (int i = 0; i < frames; ++i) {
        if (pos >= end) {
            if (!m_looping) {
                m_playing = false;
                pos = end;
                break;
            }
            pos %= end;
        }
        uint64_t idx = pos >> 32;
        uint64_t next = idx + 1;
        if (next >= n)
            next = m_looping ? 0 : idx;
        float frac = float(uint32_t(pos)) * (1.0f / 4294967296.0f);
        float l, r;
        if (stereo) {
            float l0 = s[idx * 2], r0 = s[idx * 2 + 1];
            l = l0 + (float(s[next * 2]) - l0) * frac;
            r = r0 + (float(s[next * 2 + 1]) - r0) * frac;
        } else {
            float m0 = s[idx];
            l = r = m0 + (float(s[next]) - m0) * frac;
        }
        acc[2 * i] += l * gain;
        acc[2 * i + 1] += r * gain;
        pos += step;
    }
    if (m_playing && pos >= end && !m_looping) {
        m_playing = false;
        pos = end;
    }
    m_pos = m_looping && pos >= end ? pos % end : pos;
}
