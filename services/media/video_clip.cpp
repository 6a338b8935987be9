/*
 * Video into a texture.
 *
 * One media graph serves the whole run; every video adds its renderer and
 * its source to it. A video that stops leaves the graph (its filters are
 * removed), and a new video stops any other first, so running the graph
 * for one video never restarts the decoding of an earlier one, which could
 * then write into a texture that is gone.
 */
#include "services/media/video_clip.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/dialogs.h"
#include "platform/platform.h"
#include "services/media/shutdown_flag.h"
#include "services/resources/texture.h"

// Plays a video file into an engine texture through one shared media graph. CVideoClip resolves
// the path and owns a CTextureRenderer, which StartVideoToTexture wires to a source filter before
// running the graph. Frames then come in through DoRenderSample on the decoding thread, while
// CheckLoop, called from the clip's Update, rewinds the video on the main thread. The two threads
// meet at the frame lock and the atomic texture handle: clearing the handle under the lock is what
// ends the copying, and it has to come before the graph is stopped.
std::atomic<bool> g_shuttingDown { false };

namespace {

struct VideoState {
    PlatformMutex frameLock;
    std::unique_ptr<MediaGraph> graph;
    std::vector<CTextureRenderer*> live; // renderers in existence (main thread)
};

VideoState& State()
{
    // Built on first use and kept until the program exits, so no caller depends on the order in
    // which globals are constructed.
    static VideoState state;
    return state;
}

void ShowProblem(const char* format, int32_t code)
{
    char text[128];
    std::snprintf(text, sizeof(text), format, unsigned(code));
    if (g_platform && g_platform->dialogs)
        g_platform->dialogs->MessageBox(text, "Video texture problem", MessageBoxIcon::Error);
}

} // namespace

PlatformMutex& Video_FrameLock()
{
    return State().frameLock;
}

void VideoFrame_Copy(uint32_t* dst, int texWidth, int texHeight, const uint8_t* src, size_t srcSize, int width,
    int height, int pitch)
{
    // A pitch shorter than the pixels of a row would make rows overlap. The size is also 0 until
    // SetMediaType has run, so a frame before that is dropped here.
    if (!dst || !src || texWidth <= 0 || texHeight <= 0 || width <= 0 || height <= 0 || pitch < width * 3)
        return;
    const int cols = std::min(width, texWidth);
    for (int y = 0; y < height; ++y) {
        const int row = height - 1 - y;
        // Source rows run bottom to top, so the rows too low for the texture come first and later
        // ones may still fit. With height 600 and texHeight 512, y 0 to 87 map to rows 599 to 512
        // and are skipped; y 88 lands on row 511.
        if (row >= texHeight)
            continue;
        const size_t offset = size_t(y) * size_t(pitch);
        // Offsets only grow, so once one row runs past the data all later ones would too. Only the
        // bytes copied are counted, so the last row may lack its padding.
        if (offset + size_t(cols) * 3 > srcSize)
            break;
        const uint8_t* s = src + offset;
        uint8_t* d = reinterpret_cast<uint8_t*>(dst + size_t(row) * size_t(texWidth));
        for (int x = 0; x < cols; ++x) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = 255;
            d += 4;
            s += 3;
        }
    }
}

// ---------------------------------------------------------------------------
// CTextureRenderer

CTextureRenderer::CTextureRenderer(HTEXTURE texture, int loopTime)
    : m_texture(texture)
    , m_loopTime(loopTime)
{
    State().live.push_back(this);
}

CTextureRenderer::~CTextureRenderer()
{
    StopGraph();
    LeaveGraph();
    auto& live = State().live;
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

int32_t CTextureRenderer::CheckMediaType(const MediaType& type)
{
    if (type.formatType != MediaFormatType::VideoInfo)
        return MEDIA_E_INVALIDARG;
    if (type.major != MediaMajorType::Video || type.subtype != MediaSubtype::RGB24)
        return MEDIA_E_FAIL;
    return MEDIA_OK;
}

int32_t CTextureRenderer::SetMediaType(const MediaType& type)
{
    m_width = type.width;
    m_height = std::abs(type.height);
    // Rows are padded to 4 bytes: a width of 5 has 15 bytes of pixels and a pitch of (6 * 3) & ~3
    // = 16.
    m_pitch = VideoFrame_Pitch(m_width);
    return MEDIA_OK;
}

int32_t CTextureRenderer::DoRenderSample(const MediaSample& sample)
{
    // A first test without the lock, so a detached renderer does not wait for the main thread's
    // drawing. Dropped frames still report success to the graph.
    if (m_texture == 0 || g_shuttingDown || !g_engine)
        return MEDIA_OK;
    PlatformLock lock(Video_FrameLock());
    // Checked again under the lock: StopGraph clears the texture under it.
    HTEXTURE texture = m_texture;
    if (texture == 0 || g_shuttingDown)
        return MEDIA_OK;
    uint32_t* pixels = g_engine->Texture_Lock(texture, false);
    // A lock that failed gives nothing to write into.
    if (!pixels)
        return MEDIA_OK;
    int w = g_engine->Texture_GetWidth(texture);
    int h = g_engine->Texture_GetHeight(texture);
    VideoFrame_Copy(pixels, w, h, sample.data, sample.size, m_width, m_height, m_pitch);
    g_engine->Texture_Unlock(texture);
    return MEDIA_OK;
}

void CTextureRenderer::CheckLoop()
{
    // A stopped renderer has given up the graph's interfaces.
    if (m_stopped || !m_control)
        return;
    int code = 0;
    intptr_t p1 = 0, p2 = 0;
    // Takes at most one event per call; others wait for the next frame. The parameters are freed
    // only for an event that was really received.
    if (m_control->GetEvent(&code, &p1, &p2) == MEDIA_OK) {
        if (code == MEDIA_EC_COMPLETE)
            m_control->SetCurrentPosition(0);
        m_control->FreeEventParams(code, p1, p2);
    }
    if (m_loopTime > 0) {
        double position = 0;
        // The limit must be passed, not just reached: with a loop time of 5, position 5.0 plays on
        // and 5.1 rewinds.
        if (m_control->GetCurrentPosition(&position) == MEDIA_OK && position > double(m_loopTime))
            m_control->SetCurrentPosition(0);
    }
}

void CTextureRenderer::StopGraph()
{
    {
        // The inner scope releases the lock before Stop below, which waits for a decoding thread
        // that may itself be waiting for this lock. Taking it also lets a copy in progress finish
        // first.
        PlatformLock lock(Video_FrameLock());
        m_texture = 0;
    }
    if (m_stopped)
        return;
    m_stopped = true;
    // The control is null when set-up failed before the graph was to run; the filters added so far
    // are still removed below.
    if (m_control)
        m_control->Stop();
    m_control = nullptr;
    LeaveGraph();
}

void CTextureRenderer::LeaveGraph()
{
    // A null graph means this video has already left, so a second call, as from the destructor
    // after StopGraph, does nothing.
    if (!m_graph)
        return;
    if (m_sourceFilter)
        m_graph->RemoveFilter(m_sourceFilter);
    if (m_rendererFilter)
        m_graph->RemoveFilter(m_rendererFilter);
    m_sourceFilter = nullptr;
    m_rendererFilter = nullptr;
    m_graph = nullptr;
}

// ---------------------------------------------------------------------------
// Setting a video up

CTextureRenderer* StartVideoToTexture(HTEXTURE texture, const char* fullPath, int loopTime)
{
    VideoState& state = State();
    // Stopped renderers stay in the list until their owners delete them; stopping them again is
    // harmless.
    for (CTextureRenderer* r : std::vector<CTextureRenderer*>(state.live))
        r->StopGraph();
    if (!state.graph) {
        MediaSystem* media = g_platform ? g_platform->media.get() : nullptr;
        if (media)
            state.graph = media->CreateGraph();
        if (!state.graph)
            return nullptr;
    }
    MediaGraph* graph = state.graph.get();

    // Each failing return below destroys the renderer, whose destructor takes out whatever filters
    // were added by then.
    auto renderer = std::make_unique<CTextureRenderer>(texture, loopTime);
    std::unique_ptr<MediaFilter> filter;
    int32_t rc = graph->CreateRendererFilter(renderer.get(), &filter);
    if (rc != MEDIA_OK) {
        ShowProblem("Could not create texture renderer object!  hr=0x%x", rc);
        return nullptr;
    }
    // Set before any filter is added, because LeaveGraph needs it to undo a partial set-up.
    renderer->m_graph = graph;
    rc = graph->AddFilter(std::move(filter), "TEXTURERENDERER", &renderer->m_rendererFilter);
    if (rc != MEDIA_OK) {
        ShowProblem("Could not add renderer filter to graph!  hr=0x%x", rc);
        return nullptr;
    }
    rc = graph->AddSourceFilter(fullPath ? fullPath : "", "SOURCE", &renderer->m_sourceFilter);
    if (rc != MEDIA_OK) {
        ShowProblem("Could not create source filter to graph!  hr=0x%x", rc);
        return nullptr;
    }
    MediaPin* input = nullptr;
    rc = renderer->m_rendererFilter->FindPin("In", &input);
    if (rc != MEDIA_OK) {
        ShowProblem("Could not find input pin!  hr=0x%x", rc);
        return nullptr;
    }
    MediaPin* output = nullptr;
    rc = renderer->m_sourceFilter->FindPin("Output", &output);
    if (rc != MEDIA_OK) {
        ShowProblem("Could not find output pin!  hr=0x%x", rc);
        return nullptr;
    }
    rc = graph->Connect(output, input);
    if (rc != MEDIA_OK) {
        ShowProblem("Could not connect pins!  hr=0x%x", rc);
        return nullptr;
    }
    // Set before Run, so that a failed run is still followed by a Stop when the renderer is
    // destroyed.
    renderer->m_control = graph;
    rc = graph->Run();
    if (rc != MEDIA_OK) {
        ShowProblem("Could not run the DirectShow graph!  hr=0x%x", rc);
        return nullptr;
    }
    return renderer.release();
}

void Video_ReleaseGraph()
{
    VideoState& state = State();
    for (CTextureRenderer* r : std::vector<CTextureRenderer*>(state.live))
        r->StopGraph();
    // Renderers hold plain pointers to the graph, so they must be stopped, which clears those
    // pointers, before it is freed. The next video creates a new one.
    state.graph.reset();
}

// ---------------------------------------------------------------------------
// CVideoClip

CVideoClip::CVideoClip() = default;
CVideoClip::~CVideoClip() = default;

void CVideoClip::Start(CTexture* picture, const char* file, int loopTime)
{
    StartOnTexture(picture ? picture->texture : 0, file, loopTime);
}

void CVideoClip::StartOnTexture(HTEXTURE tex, const char* file, int loopTime)
{
    // The old renderer goes first, so it is detached from its texture before the new video is set
    // up.
    renderer.reset();
    texture = tex;
    const char* path = g_engine ? g_engine->Resource_MakePath(file) : file;
    renderer.reset(StartVideoToTexture(texture, path, loopTime));
    playing = true;
}

void CVideoClip::Update()
{
    if (playing && renderer)
        renderer->CheckLoop();
}

void CVideoClip::Stop()
{
    // The renderer is kept and playing stays as it was; later updates reach CheckLoop, which
    // returns at once for a stopped renderer.
    if (renderer)
        renderer->StopGraph();
}
