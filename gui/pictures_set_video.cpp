/*
 * Picture sets: videos playing into a Texture element's picture.
 *
 * The set is a clip's only holder: it starts the clip, advances it every
 * update and stops and deletes it with the element, whether or not the
 * element owns its picture.
 */
#include "gui/pictures_set_local.h"

#include "services/media/video_clip.h"

namespace pictures_set_local {

CVideoClip* StartVideo(CTexture* picture, const char* file, int duration)
{
    if (!picture || !file)
        return nullptr;
    auto* clip = new CVideoClip();
    clip->Start(picture, file, duration);
    return clip;
}

void UpdateVideo(CVideoClip* clip)
{
    if (clip)
        clip->Update();
}

void DeleteVideo(CVideoClip* clip)
{
    if (!clip)
        return;
    clip->Stop();
    delete clip;
}

} // namespace pictures_set_local
