/*
 * Picture sets: the click sound.
 */
#include "gui/pictures_set_local.h"

namespace pictures_set_local {

// TODO: the sound manager comes with the media module (g_soundManager,
// CSoundSample); until it is there clicks are silent.
CSoundSample* ClickSample()
{
    return nullptr;
}

void PlayClick(CSoundSample*) {}

} // namespace pictures_set_local
