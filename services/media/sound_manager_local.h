#ifndef SERVICES_MEDIA_SOUND_MANAGER_LOCAL_H
#define SERVICES_MEDIA_SOUND_MANAGER_LOCAL_H
/*
 * Inside the sound manager: the parts of the music that the public header
 * does not need to show.
 */
#include <string>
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

    // Music files read for the playlist, kept (and freed) by the manager.
    struct LoadedFile {
        std::string name;
        void* data;
        uint32_t size;
    };
    std::vector<LoadedFile> files;
};

// The settings' volumes (percent); the defaults without settings.
int Sound_SettingsSoundVol();
int Sound_SettingsMusicVol();

#endif
