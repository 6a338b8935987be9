/*
 * Music groups and the track choice.
 */
#include "services/media/music_playlist.h"

#include "engine/engine.h"
#include "services/media/sound_manager.h"

// Maps a group to its files and picks which playlist index to open next. First gives the opening
// entry; After then takes each index as it is opened, keeps the recent real tracks in last and
// beforeLast, and counts down the silences between them. Both return 0 even for an empty list, so
// callers must check the index against the list.
std::vector<MusicFile> MusicGroupFiles(int group)
{
    switch (group) {
    case MUSIC_MENU:
        return { { "music\\menu.ogg", false } };
    case MUSIC_GAME:
        return { { "music\\mustrack1.ogg", false }, { "music\\mustrack2.ogg", false }, { "music\\mustrack3.ogg", false },
            { "music\\mustrack4.ogg", false }, { "music\\silence.ogg", true } };
    case MUSIC_FIRST_TRACK:
        return { { "music\\mustrack1.ogg", false } };
    case MUSIC_OUTRO:
        return { { "music\\outro.ogg", false } };
    default:
        return {};
    }
}

namespace {

int Draw(int min, int max)
{
    return g_engine ? g_engine->Random_Int(min, max) : min;
}

int SilenceIndex(const std::vector<MusicTrack>& list)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].silence)
            return int(i);
    return -1;
}

} // namespace

void CMusicTrackChooser::Reset()
{
    last = beforeLast = thirdLast = -1;
    silences = 0;
}

int CMusicTrackChooser::ChooseReal(const std::vector<MusicTrack>& list) const
{
    std::vector<int> real;
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i].silence)
            real.push_back(int(i));
    if (real.empty())
        return SilenceIndex(list) >= 0 ? SilenceIndex(list) : 0;
    const int n = int(real.size());
    for (;;) {
        int pick = real[size_t(Draw(0, n - 1))];
        // With real entries 0 to 3, last 2 and beforeLast 0, only 1 or 3 gets through.
        if (n >= 2 && pick == last)
            continue;
        if (n >= 3 && pick == beforeLast)
            continue;
        return pick;
    }
}

int CMusicTrackChooser::First(const std::vector<MusicTrack>& list)
{
    if (list.size() <= 1)
        return 0;
    return ChooseReal(list);
}

int CMusicTrackChooser::After(const std::vector<MusicTrack>& list, int opened)
{
    if (list.size() <= 1)
        return 0;
    if (opened < 0 || size_t(opened) >= list.size())
        return ChooseReal(list);
    // The silence track is found by its mark, not by its place: a playlist
    // that lost some files still knows which entry is silence.
    if (!list[size_t(opened)].silence) {
        // Shifted oldest first, so no value is overwritten before it is handed on.
        thirdLast = beforeLast;
        beforeLast = last;
        last = opened;
        int silence = SilenceIndex(list);
        if (silence < 0)
            return ChooseReal(list);
        silences = Draw(3, 4);
        return silence;
    }
    // A draw of 3 opens silence three times: once by the return above, twice here as the count
    // falls to 2 and 1; the next call reaches 0 and chooses a real track.
    if (--silences < 1) {
        silences = 0;
        return ChooseReal(list);
    }
    return opened;
}
