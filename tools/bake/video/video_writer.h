#ifndef TOOLS_BAKE_VIDEO_VIDEO_WRITER_H
#define TOOLS_BAKE_VIDEO_VIDEO_WRITER_H
/*
 * Video files for the demo content: MPEG-4 part 2 in an AVI container,
 * encoded with libavcodec and muxed with libavformat, with the bit-exact
 * flags set on both so that no version string or time stamp varies between
 * runs, and one encoding thread so that the bytes do not depend on timing.
 */
#include <memory>
#include <string>

namespace bake {

class Image;

class VideoWriter {
public:
    VideoWriter();
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Starts a file of w by h pixels (even sizes) at fps frames a second;
    // quality 1 (best) .. 31. False with a line on stderr on failure.
    bool Open(const std::string& path, int w, int h, int fps, int quality);
    // Adds a frame of the opened size (alpha composited over black).
    bool AddFrame(const Image& frame);
    // Flushes the encoder and finishes the file; false when anything failed.
    bool Close();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace bake

#endif
