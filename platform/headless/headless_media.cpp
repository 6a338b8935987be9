/*
 * The scripted media graph.
 */
#include "platform/headless/headless.h"
#include "platform/media_graph.h"

std::unique_ptr<MediaSystem> Headless_CreateMediaSystem()
{
    return nullptr;
}
