#ifndef PLATFORM_HEADLESS_SCRIPTED_MEDIA_H
#define PLATFORM_HEADLESS_SCRIPTED_MEDIA_H
/*
 * The scripted media graph: the headless backend's media, a test instrument.
 *
 * It decodes nothing. A test chooses the step that fails and its code, the
 * frame formats a source offers, and whether a source needs its file to
 * exist; then it pushes frames and events itself. A pushed frame goes
 * straight to every connected renderer while the graph runs, on the thread
 * that pushes it, as a decoding thread would deliver it.
 */
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/media_graph.h"

struct Platform;

// The steps of setting up a video, in their order.
enum class MediaStep {
    CreateGraph,
    CreateRenderer,
    AddRenderer,
    AddSource,
    FindInputPin,
    FindOutputPin,
    Connect,
    Run,
    None,
};

class ScriptedMediaGraph;

// What every graph of one system follows; set by the test before the step runs.
struct ScriptedMediaScript {
    MediaStep failStep = MediaStep::None;
    int32_t failCode = MEDIA_E_FAIL;
    // Formats a source offers at Connect, in order; the first one the
    // renderer accepts is taken.
    std::vector<MediaType> offered { MediaType { MediaFormatType::VideoInfo, MediaMajorType::Video, MediaSubtype::RGB24, 640, 480, 24 } };
    // A source whose path names no file fails with MEDIA_E_FILE_NOT_FOUND.
    bool needFiles = true;

    // The live graph made last, or null.
    ScriptedMediaGraph* graph = nullptr;
    int graphsMade = 0;
};

class ScriptedMediaGraph : public MediaGraph {
public:
    explicit ScriptedMediaGraph(std::shared_ptr<ScriptedMediaScript> script);
    ~ScriptedMediaGraph() override;

    int32_t CreateRendererFilter(MediaRenderer* renderer, std::unique_ptr<MediaFilter>* filter) override;
    int32_t AddFilter(std::unique_ptr<MediaFilter> filter, const char* name, MediaFilter** added) override;
    int32_t AddSourceFilter(const char* path, const char* name, MediaFilter** source) override;
    int32_t RemoveFilter(MediaFilter* filter) override;
    int32_t Connect(MediaPin* output, MediaPin* input) override;
    int32_t Run() override;
    int32_t Stop() override;
    int32_t GetCurrentPosition(double* seconds) override;
    int32_t SetCurrentPosition(double seconds) override;
    int32_t GetEvent(int* code, intptr_t* param1, intptr_t* param2) override;
    void FreeEventParams(int code, intptr_t param1, intptr_t param2) override;

    // Test side. Any thread.
    // Hands a frame to every connected renderer while the graph runs; the
    // number of renderers that were called.
    int PushFrame(const std::vector<uint8_t>& data, int64_t startTime = 0);
    void PushEvent(int code);
    // The position the graph reports from now on.
    void SetReportedPosition(double seconds);

    struct Record {
        int runs = 0;
        int stops = 0;
        std::vector<double> seeks;        // SetCurrentPosition calls
        std::vector<std::string> added;   // names of the filters added, in order
        std::string sourcePath;           // of the source added last
        int filters = 0;                  // filters in the graph now
        int connections = 0;              // connections now
        bool running = false;
        MediaType connectedType;          // agreed at the last Connect
        int eventsFreed = 0;
    };
    Record Recorded();

private:
    struct Filter;
    bool Fails(MediaStep step, int32_t* rc) const;

    std::shared_ptr<ScriptedMediaScript> m_script;
    std::recursive_mutex m_mutex;
    std::vector<std::unique_ptr<Filter>> m_filters;
    std::vector<int> m_events;
    double m_position = 0;
    Record m_record;
};

class ScriptedMediaSystem : public MediaSystem {
public:
    std::unique_ptr<MediaGraph> CreateGraph() override;

    std::shared_ptr<ScriptedMediaScript> script = std::make_shared<ScriptedMediaScript>();
};

// The scripted media system of a headless platform; null for another
// platform or one made without media.
ScriptedMediaSystem* Headless_ScriptedMedia(Platform* platform);

#endif
