/*
 * The engine's own sound layer.
 *
 * The game switches engine sound off and sends all sound through its sound
 * manager; the sound library this layer was made for is not part of this
 * system. So the layer never starts: with ENGINE_USESOUND on, InitSound
 * fails as a missing library would, and every operation answers as it does
 * while no library is loaded (0, false, or -1 seconds).
 */
#include "engine/engine_local.h"
#include "engine/sound_local.h"

bool Engine_Impl::InitSound()
{
    if (!useSound)
        return true;
    ReportError("Can't load BASS.DLL");
    return false;
}

void Engine_Impl::ShutdownSound() {}
void Engine_Impl::SetSampleVolume(int) {}
void Engine_Impl::SetMusicVolume(int) {}
void Engine_Impl::SetStreamVolume(int) {}

HEFFECT Engine_Impl::Effect_Load(const char*, uint32_t) { return 0; }
void Engine_Impl::Effect_Free(HEFFECT) {}
HCHANNEL Engine_Impl::Effect_Play(HEFFECT) { return 0; }
HCHANNEL Engine_Impl::Effect_PlayEx(HEFFECT, int, int, float, bool) { return 0; }
HMUSIC Engine_Impl::Music_Load(const char*, uint32_t) { return 0; }
void Engine_Impl::Music_Free(HMUSIC) {}
HCHANNEL Engine_Impl::Music_Play(HMUSIC, bool, int, int, int) { return 0; }
void Engine_Impl::Music_SetAmplification(HMUSIC, int) {}
int Engine_Impl::Music_GetAmplification(HMUSIC) { return 0; }
int Engine_Impl::Music_GetLength(HMUSIC) { return 0; }
void Engine_Impl::Music_SetPos(HMUSIC, int, int) {}
bool Engine_Impl::Music_GetPos(HMUSIC, int*, int*) { return false; }
void Engine_Impl::Music_SetInstrVolume(HMUSIC, int, int) {}
int Engine_Impl::Music_GetInstrVolume(HMUSIC, int) { return 0; }
void Engine_Impl::Music_SetChannelVolume(HMUSIC, int, int) {}
int Engine_Impl::Music_GetChannelVolume(HMUSIC, int) { return 0; }
HSTREAM Engine_Impl::Stream_Load(const char*, uint32_t) { return 0; }
void Engine_Impl::Stream_Free(HSTREAM) {}
HCHANNEL Engine_Impl::Stream_Play(HSTREAM, bool, int) { return 0; }
void Engine_Impl::Channel_SetPanning(HCHANNEL, int) {}
void Engine_Impl::Channel_SetVolume(HCHANNEL, int) {}
void Engine_Impl::Channel_SetPitch(HCHANNEL, float) {}
void Engine_Impl::Channel_Pause(HCHANNEL) {}
void Engine_Impl::Channel_Resume(HCHANNEL) {}
void Engine_Impl::Channel_Stop(HCHANNEL) {}
void Engine_Impl::Channel_PauseAll() {}
void Engine_Impl::Channel_ResumeAll() {}
void Engine_Impl::Channel_StopAll() {}
bool Engine_Impl::Channel_IsPlaying(HCHANNEL) { return false; }
float Engine_Impl::Channel_GetLength(HCHANNEL) { return -1.0f; }
float Engine_Impl::Channel_GetPos(HCHANNEL) { return -1.0f; }
void Engine_Impl::Channel_SetPos(HCHANNEL, float) {}
void Engine_Impl::Channel_SlideTo(HCHANNEL, float, int, int, float) {}
bool Engine_Impl::Channel_IsSliding(HCHANNEL) { return false; }
