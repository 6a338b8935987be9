/*
 * Picture sets: videos playing into a Texture element's picture.
 *
 * The set is a clip's only holder: it starts the clip, advances it every
 * update and stops and deletes it with the element, whether or not the
 * element owns its picture.
 */
#include "gui/pictures_set_local.h"

#include "engine/engine.h"

namespace pictures_set_local {

// TODO: the video clip comes with the media module (CVideoClip); until it
// is there a layout's video is logged and its picture stays still.
CVideoClip* StartVideo(CTexture* picture, const char* file, int)
{
    if (picture && g_engine)
        g_engine->System_Log("Video %s not played: no video support", file ? file : "");
    return nullptr;
}

void UpdateVideo(CVideoClip*) {}

void DeleteVideo(CVideoClip*) {}

} // namespace pictures_set_local
