#ifndef SERVICES_MEDIA_SOUND_MANAGER_H
#define SERVICES_MEDIA_SOUND_MANAGER_H
/*
 * All the game's sound: effects (CSoundSample), each decoded once from Ogg
 * Vorbis into a buffer of its own, and the music, streamed by a thread of
 * the manager's own into one looping buffer.
 *
 * Volumes are percent (SoundVol and MusicVol of the settings); buffers take
 * attenuations in 1/100 dB from -10000 (silence) to 0. Without a sound
 * device the manager is silent: effects are not loaded, music requests are
 * recorded and their files loaded, nothing plays.
 *
 * Main thread, except where a declaration says otherwise.
 */
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/threads.h"

class SoundBuffer;
class SoundDevice;
struct SoundMusicParts;

// The music groups the screens ask for.
enum MusicGroup {
    MUSIC_NONE = -1, // silence
    MUSIC_MENU = 1,
    MUSIC_GAME = 2,
    MUSIC_FIRST_TRACK = 3,
    MUSIC_OUTRO = 4,
};

// States of the music.
enum {
    MUSIC_STATE_IDLE = 0,
    MUSIC_STATE_PLAYING = 1,
    MUSIC_STATE_FADING_OUT = 2,
    MUSIC_STATE_FADING_IN = 3,
    MUSIC_STATE_FINISHED = 4,
};

// The music stream: 1.5 s of 44,100 Hz 16-bit stereo in three segments.
enum {
    MUSIC_SEGMENT_BYTES = 88200,
    MUSIC_STREAM_BYTES = 3 * MUSIC_SEGMENT_BYTES,
};

// Percent to 1/100 dB: 100 gives 0, 0 gives -10000, any other p
// (int)(-(100 - p) * 3333.3333333333335 / 100), truncated toward zero.
// Every result is held inside -10000 .. 0, whatever the percent.
int PercentToAttenuation(int percent);
void PercentToAttenuation(int music, int sound, int* musicAttenuation, int* soundAttenuation);
// The attenuation of an effect at an effective percent (a product of
// volumes and factors, truncated to an int): -1 for 100, -10000 for 0,
// otherwise the conversion above, held inside -10000 .. -1.
int EffectAttenuation(double percent);

class CSoundSample {
public:
    CSoundSample();
    ~CSoundSample();

    // Plays the effect from the start at SoundVol x its factor x gain (a
    // negative gain means 1.0). With minRestartMs not 0, a sample that is
    // playing restarts only once it has played that long; otherwise it
    // keeps playing where it is (the volume is still applied).
    void Play(uint32_t minRestartMs = 0, double gain = -1.0);
    bool IsPlaying() const;
    // Stops; the position stays.
    void Stop();

    // The name it was requested with (relative to "sound\").
    const std::string& Name() const { return m_name; }
    // The factor from "sound\volumes.xml", 1.0 when not listed.
    float Volume() const { return m_volume; }
    SoundBuffer* Buffer() const { return m_buffer.get(); }
    uint32_t BytesPerSecond() const { return m_bytesPerSecond; }

private:
    friend class CSoundManager;

    float m_volume = 1.0f;
    std::string m_name;
    std::unique_ptr<SoundBuffer> m_buffer;
    uint32_t m_bytesPerSecond = 0;
};

// The sample calls for a pointer that may be null (an effect that could not
// be loaded): each does nothing (or gives false) for null.
void SoundSample_Play(CSoundSample* sample, uint32_t minRestartMs = 0, double gain = -1.0);
bool SoundSample_IsPlaying(const CSoundSample* sample);
void SoundSample_Stop(CSoundSample* sample);

class CSoundManager {
public:
    CSoundManager();
    // Shuts down first when Shutdown was not called.
    ~CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // Opens the sound device, makes the music stream and the stop event,
    // applies the settings' volumes and reads "sound\volumes.xml". False
    // when the device or the stream cannot be made: the manager then stays
    // usable and silent.
    bool Init();
    // Stops the music thread (waits for it), frees every sample, the
    // playlist, the stream and the device. Every CSoundSample pointer
    // handed out is invalid afterwards.
    void Shutdown();

    // music on the stream; every loaded sample from SoundVol x its factor
    // (the sound argument is not used for the samples). Percent.
    void SetVolumes(int music, int sound);
    // SetVolumes (MusicVol, SoundVol).
    void ApplySettingsVolumes();
    // Only the music, on the stream at once (the options slider). Percent.
    void SetMusicVolume(int music, int sound);
    // The music volume from MusicVol, handed to the music thread; the
    // engine's focus-gain callback.
    void RefreshMusicVolume();

    // The loaded sample whose name equals name without regard to ASCII case,
    // else the sample loaded now from "sound\" + name. Null when the name is
    // null, the manager is silent, or the file is missing, not Ogg Vorbis or
    // has more than two channels (it is tried again at the next request).
    // The manager owns the sample until Shutdown.
    CSoundSample* GetSample(const char* name);

    // Asks for a music group (MUSIC_NONE for silence); a change fades the
    // playing music out over fadeOutMs first.
    void SetMusic(int group, uint32_t fadeOutMs);
    // Once per frame: starts a queued group, collects a finished thread.
    void Update(double dt);

    bool IsInitialised() const { return m_initialised; }
    size_t SampleCount() const { return m_samples.size(); }
    // The music state, the playing group and the queued group (-1 none).
    int GetMusicState();
    int GetMusicGroup();
    int GetQueuedMusicGroup();
    // The files of the playlist, in order.
    std::vector<std::string> PlaylistNames() const;
    // The music stream, null when silent.
    SoundBuffer* StreamBuffer() const { return m_stream.get(); }

    // A test instrument: with manual on, starting the music starts no
    // thread; the caller runs the thread's work with MusicThreadBegin, then
    // MusicThreadPass (the loop's passes; false when the loop ends) and
    // MusicThreadEnd, on a thread of its choice. Shutdown ends a manual run
    // that was not ended.
    void SetManualMusicThread(bool manual) { m_manualThread = manual; }
    void MusicThreadBegin();
    bool MusicThreadPass();
    void MusicThreadEnd();

private:
    struct VolumeEntry {
        char name[100];
        float volume;
    };

    CSoundSample* LoadSample(const char* name);
    void ReadVolumeTable();
    float VolumeFactor(const std::string& name) const;

    // Music: main thread.
    void BuildPlaylist(int group);
    void StartPlayback();
    void StartFadeOutLocked();
    void MusicAttenuationChangedLocked(int attenuation);
    void FreePlaylist();
    // Music: the music thread.
    void MusicThread();
    void Prefetch();
    void FillSegment(int segment);

    // Effects and device.
    std::vector<std::unique_ptr<CSoundSample>> m_samples;
    std::unique_ptr<SoundDevice> m_device;
    PlatformMutex m_lock;
    bool m_initialised = false;
    VolumeEntry m_volumes[200];
    int m_volumeCount = 0;

    // Shared with the music thread, under m_lock.
    int m_state = MUSIC_STATE_IDLE;
    double m_fadeFrom = 0, m_fadeTo = 0, m_fadeRange = 0;
    bool m_fadeRestart = false;
    uint32_t m_fadeStart = 0;
    uint32_t m_fadeDuration = 0;
    bool m_volumeChanged = false;
    int m_musicAttenuation = 0;

    // Main thread.
    int m_group = MUSIC_NONE;
    int m_queuedGroup = MUSIC_NONE;
    uint32_t m_fadeOutTime = 1500;
    PlatformEvent m_stopEvent;
    PlatformThread m_thread;
    bool m_threadActive = false;            // a thread (or a manual run) exists
    std::atomic<bool> m_threadEnded { false };
    bool m_manualThread = false;
    std::unique_ptr<SoundBuffer> m_stream;
    // The playlist (written only while no thread runs) and the music
    // thread's own decoders and track choice.
    std::unique_ptr<SoundMusicParts> m_music;
};

// The sound manager, made by the start-up after the profiles.
extern CSoundManager* g_soundManager;

#endif
