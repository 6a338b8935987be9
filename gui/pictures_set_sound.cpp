/*
 * Picture sets: the click sound.
 */
#include "gui/pictures_set_local.h"

#include "services/media/sound_manager.h"

namespace pictures_set_local {

CSoundSample* ClickSample()
{
    return g_soundManager ? g_soundManager->GetSample("mouse_click.ogg") : nullptr;
}

void PlayClick(CSoundSample* sample)
{
    SoundSample_Play(sample);
}

} // namespace pictures_set_local
