/*
 * The media graph over FFmpeg.
 */
#include <memory>

#include "platform/media_graph.h"

std::unique_ptr<MediaSystem> Ffmpeg_CreateMediaSystem()
{
    return nullptr;
}
