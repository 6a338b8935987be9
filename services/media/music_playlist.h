#ifndef SERVICES_MEDIA_MUSIC_PLAYLIST_H
#define SERVICES_MEDIA_MUSIC_PLAYLIST_H
/*
 * The music playlist and the choice of the next track.
 */
#include <cstdint>
#include <string>
#include <vector>

struct MusicTrack {
    std::string name;
    const void* data = nullptr; // the file's bytes, the resource cache's
    uint32_t size = 0;
    bool silence = false;       // the silence track played between real tracks
};

// The files of a music group, in order; empty for MUSIC_NONE and unknown
// groups. silence marks the silence track.
struct MusicFile {
    const char* name;
    bool silence;
};
std::vector<MusicFile> MusicGroupFiles(int group);

// Which playlist entry the music thread opens next. Draws from the engine's
// generator. The music thread's own.
//
// After each real track the silence track plays three or four times; a real
// track is chosen again while it is one of the last two real tracks, where
// only as many of those are excluded as leave a track to choose (two with
// three or more real tracks, the last with two, none with one).
class CMusicTrackChooser {
public:
    // No track chosen yet, no silences pending.
    void Reset();
    // The entry to open first.
    int First(const std::vector<MusicTrack>& list);
    // The entry to open after entry opened was opened.
    int After(const std::vector<MusicTrack>& list, int opened);

    int last = -1;
    int beforeLast = -1;
    int thirdLast = -1;
    int silences = 0; // silence tracks still to play before the next real one

private:
    int ChooseReal(const std::vector<MusicTrack>& list) const;
};

#endif
