#ifndef SERVICES_MEDIA_VIDEO_CLIP_H
#define SERVICES_MEDIA_VIDEO_CLIP_H
/*
 * Video played into a texture: the media graph decodes a file into 24-bit
 * RGB frames and CTextureRenderer copies each one into an engine texture,
 * which a layout draws like any picture.
 *
 * Frames arrive on the graph's decoding thread. The copy into the texture
 * and the drawing of that texture on the main thread hold one lock
 * (Video_FrameLock) so they never overlap; no frame is copied once the
 * renderer was stopped or the program is shutting down. Everything else is
 * main thread, and never while holding Video_FrameLock: stopping a video
 * waits for its decoding thread, which may be waiting for that lock.
 */
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/engine.h"
#include "platform/media_graph.h"
#include "platform/threads.h"

class CTexture;

// The lock of the frame copy; the main thread holds it while it draws a
// video's picture.
PlatformMutex& Video_FrameLock();

// Copies one frame (rows of B, G, R bytes, bottom row first, pitch bytes
// apart) of width by height pixels into 32-bit pixels of a texture whose
// level 0 is texWidth by texHeight: the top row of the picture goes to
// texture row 0, alpha 255. What falls outside the texture, or beyond
// srcSize, is not written.
void VideoFrame_Copy(uint32_t* dst, int texWidth, int texHeight, const uint8_t* src, size_t srcSize, int width,
    int height, int pitch);

// Bytes per source row: width * 3 rounded up to a multiple of 4.
inline int VideoFrame_Pitch(int width)
{
    return ((width + 1) * 3) & ~3;
}

class CTextureRenderer : public MediaRenderer {
public:
    // A renderer into texture; loopTime in seconds, 0 or less: no limit.
    CTextureRenderer(HTEXTURE texture, int loopTime);
    // Stops the graph when that has not happened and leaves it.
    ~CTextureRenderer() override;

    // Only 24-bit RGB video frames of the video-info kind.
    int32_t CheckMediaType(const MediaType& type) override;
    int32_t SetMediaType(const MediaType& type) override;
    // The frame copy (decoding thread).
    int32_t DoRenderSample(const MediaSample& sample) override;

    // Every frame while the clip plays: at the end of the stream, or past
    // the loop time, back to the start. Nothing once stopped.
    void CheckLoop();
    // Detaches from the texture (no frame is copied from now on) and, once,
    // stops the graph and takes this video out of it.
    void StopGraph();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Pitch() const { return m_pitch; }
    HTEXTURE Texture() const { return m_texture; }
    bool IsStopped() const { return m_stopped; }

private:
    friend CTextureRenderer* StartVideoToTexture(HTEXTURE, const char*, int);
    void LeaveGraph();

    int m_width = 0;
    int m_height = 0;
    int m_pitch = 0;
    std::atomic<HTEXTURE> m_texture;
    MediaGraph* m_graph = nullptr;    // the graph holding this video's filters
    MediaGraph* m_control = nullptr;  // its control, position and events, once running
    MediaFilter* m_rendererFilter = nullptr;
    MediaFilter* m_sourceFilter = nullptr;
    bool m_stopped = false;
    int m_loopTime = 0;
};

// Builds and runs the graph from the video file at fullPath into texture.
// A failing step shows a message box (caption "Video texture problem") and
// gives null; without a media graph it gives null quietly. Any video still
// playing is stopped first. The caller owns the renderer; deleting it stops
// the video.
CTextureRenderer* StartVideoToTexture(HTEXTURE texture, const char* fullPath, int loopTime);

// Stops every video and frees the process's graph; the start-up's tear-down
// (and tests between platforms) call it.
void Video_ReleaseGraph();

// The video of a layout element.
class CVideoClip {
public:
    CVideoClip();
    ~CVideoClip();
    CVideoClip(const CVideoClip&) = delete;
    CVideoClip& operator=(const CVideoClip&) = delete;

    // Plays file (read from the disk, next to the program, never from the
    // pack) into the picture's texture; loopTime as for the renderer. A
    // null picture plays into no texture.
    void Start(CTexture* picture, const char* file, int loopTime);
    // The same into an engine texture.
    void StartOnTexture(HTEXTURE texture, const char* file, int loopTime);
    // Every frame: the loop check while playing.
    void Update();
    // Stops the video; the picture keeps its last frame.
    void Stop();

    HTEXTURE texture = 0;
    bool playing = false;
    std::unique_ptr<CTextureRenderer> renderer; // null when none
};

#endif
