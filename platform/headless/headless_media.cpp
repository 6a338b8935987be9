/*
 * The scripted media graph.
 */
#include "platform/headless/scripted_media.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

class ScriptedMediaPin : public MediaPin {
public:
    explicit ScriptedMediaPin(bool output)
        : isOutput(output)
    {
    }
    bool isOutput;
};

// One type serves both ends of a connection: a null renderer makes it a source with an output pin,
// a non-null one a sink with an input pin. The pin is a direct member, so a pointer handed out by
// FindPin is valid only while the filter lives.
struct ScriptedMediaGraph::Filter : MediaFilter {
    explicit Filter(MediaRenderer* r)
        : renderer(r)
        , pin(r == nullptr)
    {
    }

    int32_t FindPin(const char* name, MediaPin** out) override
    {
        const char* want = renderer ? "In" : "Output";
        // A scripted pin failure can apply only once the filter has joined a graph, since the
        // script is reached through it.
        if (graph) {
            int32_t rc;
            if (graph->Fails(renderer ? MediaStep::FindInputPin : MediaStep::FindOutputPin, &rc)) {
                *out = nullptr;
                return rc;
            }
        }
        // A null name is treated like an unknown one: the result is not found and the out pointer
        // is cleared.
        if (name && std::string(name) == want) {
            *out = &pin;
            return MEDIA_OK;
        }
        *out = nullptr;
        return MEDIA_E_NOT_FOUND;
    }

    MediaRenderer* renderer; // null for a source
    ScriptedMediaPin pin;
    ScriptedMediaGraph* graph = nullptr;
    // Kept symmetric: Connect sets it on both ends and RemoveFilter clears it on the one that
    // stays.
    Filter* peer = nullptr;  // the other end of the connection
};

ScriptedMediaGraph::ScriptedMediaGraph(std::shared_ptr<ScriptedMediaScript> script)
    : m_script(std::move(script))
{
    m_script->graph = this;
    ++m_script->graphsMade;
}

ScriptedMediaGraph::~ScriptedMediaGraph()
{
    // Another graph may have been made on the same script since. If A is made, then B, destroying
    // A must leave the script pointing at B.
    if (m_script->graph == this)
        m_script->graph = nullptr;
}

// Writes rc only when the step matches, so callers leave it uninitialised and read it only after a
// true result.
bool ScriptedMediaGraph::Fails(MediaStep step, int32_t* rc) const
{
    if (m_script->failStep != step)
        return false;
    *rc = m_script->failCode;
    return true;
}

int32_t ScriptedMediaGraph::CreateRendererFilter(MediaRenderer* renderer, std::unique_ptr<MediaFilter>* filter)
{
    int32_t rc;
    if (Fails(MediaStep::CreateRenderer, &rc))
        return rc;
    if (!renderer || !filter)
        return MEDIA_E_INVALIDARG;
    *filter = std::make_unique<Filter>(renderer);
    return MEDIA_OK;
}

// Takes ownership at the call, so a filter refused by the script or the type check is destroyed on
// return. Only this file's Filter type is accepted; a null filter fails the same cast.
int32_t ScriptedMediaGraph::AddFilter(std::unique_ptr<MediaFilter> filter, const char* name, MediaFilter** added)
{
    if (added)
        *added = nullptr;
    int32_t rc;
    if (Fails(MediaStep::AddRenderer, &rc))
        return rc;
    auto* f = dynamic_cast<Filter*>(filter.get());
    if (!f)
        return MEDIA_E_INVALIDARG;
    // Ownership moves by hand because the list holds Filter pointers, while the parameter is typed
    // as the base class.
    filter.release();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    f->graph = this;
    m_filters.emplace_back(f);
    m_record.added.push_back(name ? name : "");
    m_record.filters = int(m_filters.size());
    if (added)
        *added = f;
    return MEDIA_OK;
}

int32_t ScriptedMediaGraph::AddSourceFilter(const char* path, const char* name, MediaFilter** source)
{
    if (source)
        *source = nullptr;
    int32_t rc;
    if (Fails(MediaStep::AddSource, &rc))
        return rc;
    if (!path || !source)
        return MEDIA_E_INVALIDARG;
    {
        // The path is recorded before the file check, so a missing file still shows up as the last
        // path asked for. The lock is dropped again while the file system is queried.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_record.sourcePath = path;
    }
    if (m_script->needFiles) {
        PlatformFiles local;
        // Uses the running platform's files when there are any, otherwise a default-constructed
        // set.
        const PlatformFiles& files = g_platform && g_platform->files ? *g_platform->files : local;
        if (!files.Exists(files.NativePath(path)))
            return MEDIA_E_FILE_NOT_FOUND;
    }
    auto f = std::make_unique<Filter>(nullptr);
    Filter* raw = f.get();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    raw->graph = this;
    m_filters.push_back(std::move(f));
    m_record.added.push_back(name ? name : "");
    m_record.filters = int(m_filters.size());
    *source = raw;
    return MEDIA_OK;
}

int32_t ScriptedMediaGraph::RemoveFilter(MediaFilter* filter)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = std::find_if(m_filters.begin(), m_filters.end(), [&](const std::unique_ptr<Filter>& f) { return f.get() == filter; });
    if (it == m_filters.end())
        return MEDIA_E_NOT_FOUND;
    // Unlink the surviving end first; otherwise it would keep a pointer to a destroyed filter and
    // Connect would go on reporting it as already connected.
    if (Filter* peer = (*it)->peer) {
        peer->peer = nullptr;
        --m_record.connections;
    }
    m_filters.erase(it);
    m_record.filters = int(m_filters.size());
    return MEDIA_OK;
}

int32_t ScriptedMediaGraph::Connect(MediaPin* output, MediaPin* input)
{
    int32_t rc;
    if (Fails(MediaStep::Connect, &rc))
        return rc;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Filter* src = nullptr;
    Filter* dst = nullptr;
    // Pins are matched by address and by the role of their filter, so swapped pins, or pins from
    // another graph, end as an invalid argument.
    for (auto& f : m_filters) {
        if (&f->pin == output && !f->renderer)
            src = f.get();
        if (&f->pin == input && f->renderer)
            dst = f.get();
    }
    if (!src || !dst)
        return MEDIA_E_INVALIDARG;
    if (src->peer || dst->peer)
        return MEDIA_E_ALREADY_CONNECTED;
    // The order of the offered types decides. With A, B and C offered and a renderer that rejects
    // A but accepts B, B is set and C is never tried. An accepted type whose SetMediaType fails
    // ends the search with that error, leaving both ends unconnected.
    for (const MediaType& t : m_script->offered) {
        if (dst->renderer->CheckMediaType(t) != MEDIA_OK)
            continue;
        rc = dst->renderer->SetMediaType(t);
        if (rc != MEDIA_OK)
            return rc;
        src->peer = dst;
        dst->peer = src;
        ++m_record.connections;
        m_record.connectedType = t;
        return MEDIA_OK;
    }
    return MEDIA_E_CANNOT_CONNECT;
}

// Opens the gate for PushFrame. A scripted failure returns before the run is counted or the
// running flag touched.
int32_t ScriptedMediaGraph::Run()
{
    int32_t rc;
    if (Fails(MediaStep::Run, &rc))
        return rc;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    ++m_record.runs;
    m_record.running = true;
    return MEDIA_OK;
}

int32_t ScriptedMediaGraph::Stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    ++m_record.stops;
    m_record.running = false;
    return MEDIA_OK;
}

int32_t ScriptedMediaGraph::GetCurrentPosition(double* seconds)
{
    if (!seconds)
        return MEDIA_E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    *seconds = m_position;
    return MEDIA_OK;
}

// The new position can be read back at once, and each seek is kept in order. SetReportedPosition
// changes the same value without logging a seek.
int32_t ScriptedMediaGraph::SetCurrentPosition(double seconds)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_record.seeks.push_back(seconds);
    m_position = seconds;
    return MEDIA_OK;
}

// Hands out events oldest first. Both parameters are zeroed even when the queue is empty, but code
// is then left alone. A null code still consumes the event.
int32_t ScriptedMediaGraph::GetEvent(int* code, intptr_t* param1, intptr_t* param2)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (param1)
        *param1 = 0;
    if (param2)
        *param2 = 0;
    if (m_events.empty())
        return MEDIA_E_ABORT;
    if (code)
        *code = m_events.front();
    m_events.erase(m_events.begin());
    return MEDIA_OK;
}

// GetEvent gives out only zero parameters, so there is nothing to release; the count lets a caller
// match frees against events taken.
void ScriptedMediaGraph::FreeEventParams(int, intptr_t, intptr_t)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    ++m_record.eventsFreed;
}

// Returns how many connected renderers got the frame, 0 while stopped. The mutex stays held during
// delivery; being recursive, it lets a renderer call back into the graph on this thread, but it
// must not remove its own filter from there.
int ScriptedMediaGraph::PushFrame(const std::vector<uint8_t>& data, int64_t startTime)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_record.running)
        return 0;
    MediaSample s;
    // The sample borrows the caller's buffer, so the pointer holds good only as long as that
    // vector does.
    s.data = data.data();
    s.size = data.size();
    s.startTime = startTime;
    // Every frame has the same fixed length: a start of 800000 gives an end of 1200000, so starts
    // 400000 apart join without a gap.
    s.endTime = startTime + 400000;
    int n = 0;
    for (auto& f : m_filters) {
        if (f->renderer && f->peer) {
            f->renderer->DoRenderSample(s);
            ++n;
        }
    }
    return n;
}

void ScriptedMediaGraph::PushEvent(int code)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_events.push_back(code);
}

void ScriptedMediaGraph::SetReportedPosition(double seconds)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_position = seconds;
}

// Returns a copy made under the lock, so later graph activity doesn't alter a record already
// taken.
ScriptedMediaGraph::Record ScriptedMediaGraph::Recorded()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_record;
}

// There is no result code here, so a scripted failure shows as a null graph. Graphs made here
// share the system's script.
std::unique_ptr<MediaGraph> ScriptedMediaSystem::CreateGraph()
{
    if (script->failStep == MediaStep::CreateGraph)
        return nullptr;
    return std::make_unique<ScriptedMediaGraph>(script);
}

ScriptedMediaSystem* Headless_ScriptedMedia(Platform* platform)
{
    // Also null when the platform has no media system or has one of another type.
    return platform ? dynamic_cast<ScriptedMediaSystem*>(platform->media.get()) : nullptr;
}

std::unique_ptr<MediaSystem> Headless_CreateMediaSystem()
{
    return std::make_unique<ScriptedMediaSystem>();
}
