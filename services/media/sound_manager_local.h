#ifndef SERVICES_MEDIA_SOUND_MANAGER_LOCAL_H
#define SERVICES_MEDIA_SOUND_MANAGER_LOCAL_H
/*
 * Inside the sound manager: the parts of the music that the public header
 * does not need to show.
 */
#include <vector>

#include "services/media/music_decoder.h"
#include "services/media/music_playlist.h"

struct SoundMusicParts {
    std::vector<MusicTrack> playlist; // main thread, only while no thread runs

    // The music thread's own.
    CMusicTrackChooser chooser;
    int trackIndex = 0;
    CMusicDecoder decoderA;
    CMusicDecoder decoderB;
    CMusicDecoder* current = nullptr;
    CMusicDecoder* next = nullptr;
    int refillSegment = 0;
};

// The settings' volumes (percent); the defaults without settings.
int Sound_SettingsSoundVol();
int Sound_SettingsMusicVol();

#endif
