/*
 * The music: requests on the main thread, the streaming thread, the fades.
 *
 * The stream is a looping buffer of three half-second segments. The thread
 * wakes every 50 ms, refills every segment the play cursor has left behind
 * with the next half second of the current track, keeps the following track
 * opened in its second decoder, and moves the volume along the fade. When a
 * track ends, the rest of its segment is silence and the next segment starts
 * the next track.
 *
 * The main thread and the thread share the state, the fade and the volume
 * hand-over; each access holds the manager's lock for that access only, and
 * never across a decode, a buffer call or the wait. The playlist is written
 * only while no thread runs; the decoders and the track choice belong to
 * the thread. The stop event is the one signal to the thread; the thread
 * signals its end by reaching the finished state and returning.
 */
#include <cstring>

#include "engine/engine.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/sound_device.h"
#include "services/media/sound_manager.h"
#include "services/media/sound_manager_local.h"
#include "services/resources/resource_cache.h"

namespace {

uint32_t TickCount()
{
    return g_platform && g_platform->clock ? g_platform->clock->Milliseconds() : 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Requests (main thread)

int CSoundManager::GetMusicState()
{
    PlatformLock lock(m_lock);
    return m_state;
}

int CSoundManager::GetMusicGroup()
{
    return m_group;
}

int CSoundManager::GetQueuedMusicGroup()
{
    return m_queuedGroup;
}

std::vector<std::string> CSoundManager::PlaylistNames() const
{
    std::vector<std::string> names;
    for (const MusicTrack& t : m_music->playlist)
        names.push_back(t.name);
    return names;
}

void CSoundManager::SetMusic(int group, uint32_t fadeOutMs)
{
    int state;
    {
        PlatformLock lock(m_lock);
        state = m_state;
        // While the music fades out or finishes, the group that counts is the
        // one queued to follow; comparing with the finishing group would drop
        // a request for that group made before the fade-out has ended.
        bool compareQueued = state == MUSIC_STATE_FADING_OUT || state == MUSIC_STATE_FINISHED;
        if (group == (compareQueued ? m_queuedGroup : m_group))
            return;
        m_queuedGroup = group;
        if (state == MUSIC_STATE_PLAYING || state == MUSIC_STATE_FADING_IN) {
            m_fadeOutTime = fadeOutMs;
            StartFadeOutLocked();
            return;
        }
    }
    if (state == MUSIC_STATE_IDLE) {
        m_queuedGroup = MUSIC_NONE;
        BuildPlaylist(group);
        if (group > 0)
            StartPlayback();
    }
}

void CSoundManager::Update(double)
{
    int state = GetMusicState();
    if (state == MUSIC_STATE_IDLE && m_queuedGroup > 0 && !m_threadActive) {
        int group = m_queuedGroup;
        BuildPlaylist(group);
        m_queuedGroup = MUSIC_NONE;
        StartPlayback();
        return;
    }
    if (state == MUSIC_STATE_FINISHED && m_threadActive && m_threadEnded) {
        m_thread.Join();
        m_threadActive = false;
        m_group = MUSIC_NONE;
        {
            PlatformLock lock(m_lock);
            m_state = MUSIC_STATE_IDLE;
        }
        m_stopEvent.Reset();
    }
}

void CSoundManager::FreePlaylist()
{
    m_music->playlist.clear();
}

void CSoundManager::BuildPlaylist(int group)
{
    if (m_threadActive)
        return;
    m_music->playlist.clear();
    for (const MusicFile& f : MusicGroupFiles(group)) {
        // The bytes stay the cache's for the rest of the run.
        ResourceBytes* bytes = g_resourceCache ? g_resourceCache->GetBytes(f.name, false) : nullptr;
        if (!bytes)
            continue;
        MusicTrack t;
        t.data = bytes->data;
        t.size = bytes->size;
        t.name = f.name;
        t.silence = f.silence;
        m_music->playlist.push_back(std::move(t));
    }
    m_group = group;
}

void CSoundManager::StartPlayback()
{
    if (m_group <= 0 || m_threadActive || !m_stream || m_music->playlist.empty())
        return;
    {
        PlatformLock lock(m_lock);
        if (m_state != MUSIC_STATE_IDLE)
            return;
        m_fadeFrom = -10000;
        m_fadeTo = PercentToAttenuation(Sound_SettingsMusicVol());
        m_fadeRange = m_fadeTo - m_fadeFrom;
        m_fadeRestart = true;
        m_fadeDuration = 1500;
        // The state is set before the thread exists: a thread that finished
        // its fade at once could otherwise have its state overwritten.
        m_state = MUSIC_STATE_FADING_IN;
    }
    m_stream->SetVolume(-10000);
    m_threadEnded = false;
    bool started = true;
    if (!m_manualThread)
        started = m_thread.Start([this] { MusicThread(); }, true);
    if (!started) {
        PlatformLock lock(m_lock);
        m_state = MUSIC_STATE_IDLE;
        return;
    }
    m_threadActive = true;
}

void CSoundManager::StartFadeOutLocked()
{
    if (m_state != MUSIC_STATE_PLAYING && m_state != MUSIC_STATE_FADING_IN && m_state != MUSIC_STATE_FADING_OUT)
        return;
    m_fadeFrom = PercentToAttenuation(Sound_SettingsMusicVol());
    m_fadeTo = -10000;
    m_fadeRange = m_fadeTo - m_fadeFrom;
    m_fadeRestart = true;
    m_fadeDuration = m_fadeOutTime;
    m_state = MUSIC_STATE_FADING_OUT;
}

// ---------------------------------------------------------------------------
// The music thread

void CSoundManager::MusicThread()
{
    MusicThreadBegin();
    while (MusicThreadPass()) {
        if (m_stopEvent.Wait(50))
            break;
    }
    MusicThreadEnd();
}

void CSoundManager::MusicThreadBegin()
{
    SoundMusicParts& m = *m_music;
    m.chooser.Reset();
    m.trackIndex = m.chooser.First(m.playlist);
    m.current = nullptr;
    m.next = nullptr;
    Prefetch();
    if (m.next) {
        m.current = m.next;
        m.next = nullptr;
        Prefetch();
    }
    m.refillSegment = 0;
    for (int i = 0; i < 3; ++i)
        FillSegment(i);
    m_stream->SetPosition(0);
    m_stream->Play(true);
}

bool CSoundManager::MusicThreadPass()
{
    SoundMusicParts& m = *m_music;
    bool setVolume = false;
    int volume = 0;
    bool finished = false;
    {
        PlatformLock lock(m_lock);
        if (m_state == MUSIC_STATE_FADING_IN || m_state == MUSIC_STATE_FADING_OUT) {
            if (m_fadeRestart) {
                m_fadeStart = TickCount();
                m_fadeRestart = false;
            } else {
                uint32_t elapsed = TickCount() - m_fadeStart;
                setVolume = true;
                if (elapsed < m_fadeDuration) {
                    volume = int(double(elapsed) * m_fadeRange / double(m_fadeDuration) + m_fadeFrom + 0.5);
                } else {
                    volume = int(m_fadeTo + 0.5);
                    if (m_state == MUSIC_STATE_FADING_IN) {
                        m_state = MUSIC_STATE_PLAYING;
                    } else {
                        m_state = MUSIC_STATE_FINISHED;
                        finished = true;
                    }
                }
            }
        }
        if (m_state == MUSIC_STATE_PLAYING && m_volumeChanged) {
            volume = m_musicAttenuation;
            setVolume = true;
            m_volumeChanged = false;
        }
    }
    if (setVolume)
        m_stream->SetVolume(volume);
    if (finished)
        return false;

    int cursorSegment = int(m_stream->GetPosition() / MUSIC_SEGMENT_BYTES);
    if (cursorSegment > 2)
        cursorSegment = 2;
    while (m.refillSegment != cursorSegment) {
        FillSegment(m.refillSegment);
        m.refillSegment = (m.refillSegment + 1) % 3;
    }
    Prefetch();
    return true;
}

void CSoundManager::MusicThreadEnd()
{
    SoundMusicParts& m = *m_music;
    m.decoderA.Clear();
    m.decoderB.Clear();
    m.current = nullptr;
    m.next = nullptr;
    if (m_stream)
        m_stream->Stop();
    m_threadEnded = true;
}

void CSoundManager::Prefetch()
{
    SoundMusicParts& m = *m_music;
    if (m.next || m.playlist.empty())
        return;
    CMusicDecoder* d = m.current == &m.decoderA ? &m.decoderB : &m.decoderA;
    int opened = m.trackIndex;
    if (opened >= 0 && size_t(opened) < m.playlist.size()) {
        const MusicTrack& t = m.playlist[size_t(opened)];
        if (d->Open(t.data, t.size))
            m.next = d;
    }
    m.trackIndex = m.chooser.After(m.playlist, opened);
}

void CSoundManager::FillSegment(int segment)
{
    SoundMusicParts& m = *m_music;
    auto* p = static_cast<uint8_t*>(m_stream->Lock(uint32_t(segment) * MUSIC_SEGMENT_BYTES, MUSIC_SEGMENT_BYTES));
    if (p) {
        int filled = 0;
        if (m.current && !m.current->ended) {
            while (filled < MUSIC_SEGMENT_BYTES) {
                int n = m.current->Read(p + filled, MUSIC_SEGMENT_BYTES - filled);
                if (n <= 0) {
                    m.current->ended = true;
                    break;
                }
                filled += n;
            }
        }
        std::memset(p + filled, 0, size_t(MUSIC_SEGMENT_BYTES - filled));
        m_stream->Unlock();
    }
    if (!m.current || m.current->ended) {
        if (m.current)
            m.current->Clear();
        m.current = m.next;
        m.next = nullptr;
    }
}
