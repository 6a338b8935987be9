/*
 * The sound manager: device, effects and volumes. The music lives in
 * music_thread.cpp.
 *
 * Effects are decoded once, whole, on their first request, into a buffer of
 * exactly the decoded size at the file's own rate and channels, and replayed
 * from there. The volume of an effect is SoundVol times its factor from
 * "sound\volumes.xml" times the gain of the call, turned into an
 * attenuation. Every volume is set twice, first one step off and then the
 * value itself, so a device that skips a repeated value still applies it.
 */
#include "services/media/sound_manager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "engine/engine.h"
#include "platform/platform.h"
#include "platform/sound_device.h"
#include "services/media/sound_manager_local.h"
#include "services/persistence/settings.h"
#include "services/resources/xml_helper.h"

CSoundManager* g_soundManager = nullptr;

namespace {

// A volume factor of "sound\\volumes.xml" may be any finite float: the
// attenuations clamp what the product gives.
constexpr double kMaxVolumeFactor = double(FLT_MAX);

// ASCII comparison without regard to case, as the C runtime's in its C locale.
bool SameNameIgnoringCase(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// An effect file in memory, read forward by libvorbisfile.
struct MemoryFile {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

size_t ReadMemory(void* ptr, size_t size, size_t count, void* source)
{
    auto* f = static_cast<MemoryFile*>(source);
    if (size == 0)
        return 0;
    size_t n = std::min(size * count, f->size - f->pos);
    std::memcpy(ptr, f->data + f->pos, n);
    f->pos += n;
    return n / size;
}

// Decodes a whole Ogg Vorbis file of one or two channels into 16-bit
// little-endian samples. False for anything else or an empty result.
bool DecodeEffect(const void* data, uint32_t size, int* channels, int* rate, std::vector<uint8_t>* pcm)
{
    MemoryFile file { static_cast<const uint8_t*>(data), size, 0 };
    OggVorbis_File vf;
    ov_callbacks callbacks = { &ReadMemory, nullptr, nullptr, nullptr };
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0)
        return false;
    bool ok = false;
    vorbis_info* info = ov_info(&vf, -1);
    if (info && (info->channels == 1 || info->channels == 2)) {
        *channels = info->channels;
        *rate = int(info->rate);
        char chunk[32768];
        for (;;) {
            int bitstream = 0;
            long n = ov_read(&vf, chunk, int(sizeof(chunk)), 0, 2, 1, &bitstream);
            if (n <= 0)
                break;
            pcm->insert(pcm->end(), chunk, chunk + n);
        }
        ok = !pcm->empty();
    }
    ov_clear(&vf);
    return ok;
}

// The attenuation of an effective percent as the bulk update sets it: the
// plain conversion, held in range.
int PlainAttenuation(double percent)
{
    if (std::isnan(percent))
        percent = 0.0;
    percent = std::clamp(percent, -1.0e6, 1.0e6);
    return PercentToAttenuation(int(percent));
}

void SetVolumeTwice(SoundBuffer* buffer, int attenuation)
{
    buffer->SetVolume(attenuation + 1);
    buffer->SetVolume(attenuation);
}

} // namespace

int Sound_SettingsSoundVol()
{
    return g_settings ? g_settings->SoundVol : CSettings().SoundVol;
}

int Sound_SettingsMusicVol()
{
    return g_settings ? g_settings->MusicVol : CSettings().MusicVol;
}

// ---------------------------------------------------------------------------
// Conversions

int PercentToAttenuation(int percent)
{
    if (percent == 100)
        return 0;
    if (percent == 0)
        return -10000;
    // Computed in double so that no percent overflows; a percent above 100
    // or below 0 (the settings take any value) is held at the ends of the
    // range instead of giving an attenuation the device cannot take.
    double v = (0.0 - (100.0 - double(percent)) * 3333.3333333333335) / 100.0;
    v = std::clamp(v, -10000.0, 0.0);
    return int(v);
}

void PercentToAttenuation(int music, int sound, int* musicAttenuation, int* soundAttenuation)
{
    if (musicAttenuation)
        *musicAttenuation = PercentToAttenuation(music);
    if (soundAttenuation)
        *soundAttenuation = PercentToAttenuation(sound);
}

int EffectAttenuation(double percent)
{
    if (std::isnan(percent))
        percent = 0.0;
    percent = std::clamp(percent, -1.0e6, 1.0e6);
    int p = int(percent);
    if (p == 100)
        return -1;
    int a = PercentToAttenuation(p);
    return std::clamp(a, -10000, -1);
}

// ---------------------------------------------------------------------------
// CSoundSample

CSoundSample::CSoundSample() = default;
CSoundSample::~CSoundSample() = default;

void CSoundSample::Play(uint32_t minRestartMs, double gain)
{
    if (!m_buffer)
        return;
    if (gain < 0)
        gain = 1.0;
    bool restart = true;
    if (minRestartMs != 0 && m_buffer->IsPlaying()) {
        // In 64 bits: bytes per second times milliseconds overflows 32 bits
        // beyond about 24 s of a 44,100 Hz stereo sample.
        uint64_t threshold = uint64_t(m_bytesPerSecond) * uint64_t(minRestartMs) / 1000u;
        restart = uint64_t(m_buffer->GetPosition()) >= threshold;
    }
    if (double(m_volume) * gain >= 0) {
        double percent = double(float(Sound_SettingsSoundVol()) * m_volume) * gain;
        SetVolumeTwice(m_buffer.get(), EffectAttenuation(percent));
    }
    if (restart) {
        m_buffer->SetPosition(0);
        m_buffer->Play(false);
    }
}

bool CSoundSample::IsPlaying() const
{
    return m_buffer && m_buffer->IsPlaying();
}

void CSoundSample::Stop()
{
    if (m_buffer)
        m_buffer->Stop();
}

void SoundSample_Play(CSoundSample* sample, uint32_t minRestartMs, double gain)
{
    if (sample)
        sample->Play(minRestartMs, gain);
}

bool SoundSample_IsPlaying(const CSoundSample* sample)
{
    return sample && sample->IsPlaying();
}

void SoundSample_Stop(CSoundSample* sample)
{
    if (sample)
        sample->Stop();
}

// ---------------------------------------------------------------------------
// CSoundManager: life

CSoundManager::CSoundManager()
    : m_music(std::make_unique<SoundMusicParts>())
{
    std::memset(m_volumes, 0, sizeof(m_volumes));
}

CSoundManager::~CSoundManager()
{
    Shutdown();
}

bool CSoundManager::Init()
{
    {
        PlatformLock lock(m_lock);
        m_state = MUSIC_STATE_IDLE;
        m_fadeOutTime = 1500;
    }
    m_group = MUSIC_NONE;
    m_queuedGroup = MUSIC_NONE;
    m_music->chooser.Reset();

    SoundSystem* system = g_platform ? g_platform->sound.get() : nullptr;
    m_device = system ? system->OpenDevice() : nullptr;
    if (m_device) {
        SoundBufferDesc desc;
        desc.channels = 2;
        desc.rate = 44100;
        desc.bytes = MUSIC_STREAM_BYTES;
        desc.stream = true;
        m_stream = m_device->CreateBuffer(desc);
    }
    if (!m_device || !m_stream) {
        if (g_engine)
            g_engine->System_Log("Sound: no device, the game stays silent\n");
        m_samples.clear();
        m_stream.reset();
        m_device.reset();
        return false;
    }
    m_stopEvent.Reset();
    m_initialised = true;
    {
        PlatformLock lock(m_lock);
        m_volumeChanged = false;
    }
    SetVolumes(Sound_SettingsMusicVol(), Sound_SettingsSoundVol());
    ReadVolumeTable();
    return true;
}

void CSoundManager::Shutdown()
{
    if (m_threadActive) {
        if (m_thread.IsRunning()) {
            m_stopEvent.Set();
            m_thread.Join();
        } else if (!m_threadEnded) {
            MusicThreadEnd();
        }
        m_threadActive = false;
    }
    m_stopEvent.Reset();
    {
        PlatformLock lock(m_lock);
        m_state = MUSIC_STATE_IDLE;
    }
    m_samples.clear();
    FreePlaylist();
    m_stream.reset();
    m_device.reset();
    m_initialised = false;
}

// ---------------------------------------------------------------------------
// Volumes

void CSoundManager::SetVolumes(int music, int sound)
{
    int musicAtt = 0, soundAtt = 0;
    PercentToAttenuation(music, sound, &musicAtt, &soundAtt);
    if (m_stream)
        SetVolumeTwice(m_stream.get(), musicAtt);
    {
        PlatformLock lock(m_lock);
        MusicAttenuationChangedLocked(musicAtt);
    }
    const int soundVol = Sound_SettingsSoundVol();
    for (auto& s : m_samples) {
        if (!s->m_buffer)
            continue;
        SetVolumeTwice(s->m_buffer.get(), PlainAttenuation(double(float(soundVol) * s->m_volume)));
    }
}

void CSoundManager::ApplySettingsVolumes()
{
    SetVolumes(Sound_SettingsMusicVol(), Sound_SettingsSoundVol());
}

void CSoundManager::SetMusicVolume(int music, int sound)
{
    int musicAtt = 0;
    PercentToAttenuation(music, sound, &musicAtt, nullptr);
    if (m_stream)
        SetVolumeTwice(m_stream.get(), musicAtt);
    PlatformLock lock(m_lock);
    MusicAttenuationChangedLocked(musicAtt);
}

void CSoundManager::RefreshMusicVolume()
{
    int att = PercentToAttenuation(Sound_SettingsMusicVol());
    PlatformLock lock(m_lock);
    m_musicAttenuation = att;
    m_volumeChanged = true;
    MusicAttenuationChangedLocked(att);
}

void CSoundManager::MusicAttenuationChangedLocked(int attenuation)
{
    // A fade under way keeps heading for the level now asked for: a fade-in
    // ends there, a fade-out starts from there. Otherwise the end of the fade
    // would put back the level from before the change.
    if (m_state == MUSIC_STATE_FADING_IN) {
        m_fadeTo = attenuation;
        m_fadeRange = m_fadeTo - m_fadeFrom;
    } else if (m_state == MUSIC_STATE_FADING_OUT) {
        m_fadeFrom = attenuation;
        m_fadeRange = m_fadeTo - m_fadeFrom;
    }
}

// ---------------------------------------------------------------------------
// Effects

CSoundSample* CSoundManager::GetSample(const char* name)
{
    if (!name)
        return nullptr;
    for (auto& s : m_samples)
        if (SameNameIgnoringCase(s->m_name, name))
            return s.get();
    return LoadSample(name);
}

CSoundSample* CSoundManager::LoadSample(const char* name)
{
    if (!m_initialised || !m_device || !g_engine)
        return nullptr;
    std::string file = std::string("sound\\") + name;
    uint32_t size = 0;
    void* data = g_engine->Resource_Load(file.c_str(), &size);
    if (!data)
        return nullptr;
    int channels = 0, rate = 0;
    std::vector<uint8_t> pcm;
    bool decoded = DecodeEffect(data, size, &channels, &rate, &pcm);
    g_engine->Resource_Free(data);
    if (!decoded || pcm.size() > 0xFFFFFFFFu)
        return nullptr;

    SoundBufferDesc desc;
    desc.channels = channels;
    desc.rate = rate;
    desc.bytes = uint32_t(pcm.size());
    std::unique_ptr<SoundBuffer> buffer = m_device->CreateBuffer(desc);
    if (!buffer)
        return nullptr;
    void* region = buffer->Lock(0, desc.bytes);
    if (!region)
        return nullptr;
    std::memcpy(region, pcm.data(), pcm.size());
    if (!buffer->Unlock())
        return nullptr;

    auto sample = std::make_unique<CSoundSample>();
    sample->m_name = name;
    sample->m_volume = VolumeFactor(sample->m_name);
    sample->m_buffer = std::move(buffer);
    sample->m_bytesPerSecond = uint32_t(rate) * uint32_t(channels) * 2u;
    m_samples.push_back(std::move(sample));
    return m_samples.back().get();
}

float CSoundManager::VolumeFactor(const std::string& name) const
{
    for (int i = 0; i < m_volumeCount; ++i)
        if (name == m_volumes[i].name)
            return m_volumes[i].volume;
    return 1.0f;
}

void CSoundManager::ReadVolumeTable()
{
    std::memset(m_volumes, 0, sizeof(m_volumes));
    m_volumeCount = 0;
    TiXmlDocument doc;
    if (!XmlLoad(doc, "sound\\volumes.xml"))
        return;
    for (const TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Value(), "Sample") != 0)
            continue;
        const char* file = e->Attribute("file");
        // A factor that is not a plain finite number (NaN, infinity, "0.5x")
        // skips its entry, as a missing one does.
        float volume = 0;
        if (!file || !XmlRequireFloat(e, "volume", &volume, -kMaxVolumeFactor, kMaxVolumeFactor))
            continue;
        if (std::strlen(file) >= sizeof(m_volumes[0].name))
            continue;
        if (m_volumeCount >= int(sizeof(m_volumes) / sizeof(m_volumes[0])))
            break;
        std::strcpy(m_volumes[m_volumeCount].name, file);
        m_volumes[m_volumeCount].volume = volume;
        ++m_volumeCount;
    }
}
