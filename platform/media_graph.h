#ifndef PLATFORM_MEDIA_GRAPH_H
#define PLATFORM_MEDIA_GRAPH_H
/*
 * The media graph: a video source decoded into 24-bit RGB frames.
 */

class MediaSystem {
public:
    virtual ~MediaSystem() = default;
};

#endif
