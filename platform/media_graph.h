#ifndef PLATFORM_MEDIA_GRAPH_H
#define PLATFORM_MEDIA_GRAPH_H
/*
 * The media graph: a video source decoded into 24-bit RGB frames.
 *
 * A graph holds filters: sources (a video file opened by path, with one
 * output pin "Output") and renderers (a MediaRenderer of the game's, with
 * one input pin "In"). Connecting a source's output to a renderer's input
 * puts the decoders the stream needs between them and agrees a frame format
 * with the renderer. Running the graph starts one decoding thread per
 * connection; each thread hands the renderer its frames at their time
 * stamps. Every step that can fail gives a result code (0 success, a
 * negative value in the style of the Windows result codes otherwise).
 *
 * Graph calls belong to one thread (the main thread); only the renderer's
 * DoRenderSample runs on the decoding threads.
 */
#include <cstddef>
#include <cstdint>
#include <memory>

// Result codes.
enum : int32_t {
    MEDIA_OK = 0,
    MEDIA_E_ABORT = int32_t(0x80004004),           // no pending event
    MEDIA_E_FAIL = int32_t(0x80004005),            // a format the renderer refuses; unspecified failure
    MEDIA_E_INVALIDARG = int32_t(0x80070057),      // a format of the wrong kind; a bad argument
    MEDIA_E_OUTOFMEMORY = int32_t(0x8007000E),
    MEDIA_E_FILE_NOT_FOUND = int32_t(0x80070002),
    MEDIA_E_NOT_FOUND = int32_t(0x80040216),       // no pin of that name; a filter not in the graph
    MEDIA_E_CANNOT_CONNECT = int32_t(0x80040217),  // no format both ends accept
    MEDIA_E_NO_DECODER = int32_t(0x80040218),      // no decoder for the stream (cannot render)
    MEDIA_E_ALREADY_CONNECTED = int32_t(0x80040204),
    MEDIA_E_NOT_CONNECTED = int32_t(0x80040209),
    MEDIA_E_UNKNOWN_FORMAT = int32_t(0x80040241),  // the file holds no video stream that can be read
    MEDIA_E_DUPLICATE_NAME = int32_t(0x8004022E),
};

// Event codes (MediaGraph::GetEvent).
enum {
    MEDIA_EC_COMPLETE = 0x01,   // every connected stream has played to its end
    MEDIA_EC_ERRORABORT = 0x03, // a stream stopped on a decoding error
};

enum class MediaFormatType { None, VideoInfo, Other };
enum class MediaMajorType { Video, Audio, Other };
enum class MediaSubtype { RGB24, RGB32, YUV420, Other };

// A frame format offered to a renderer.
struct MediaType {
    MediaFormatType formatType = MediaFormatType::VideoInfo;
    MediaMajorType major = MediaMajorType::Video;
    MediaSubtype subtype = MediaSubtype::RGB24;
    int width = 0;
    int height = 0;   // as in a bitmap header: positive for rows bottom-up, negative for top-down
    int bitCount = 24;
};

// One frame: RGB24 rows are B, G, R bytes, bottom row first, each row
// padded to a multiple of 4 bytes.
struct MediaSample {
    const uint8_t* data = nullptr;
    size_t size = 0;
    int64_t startTime = 0; // 100-ns units from the start of the stream
    int64_t endTime = 0;
};

// The game's renderer; the graph borrows it, and it must outlive its filter.
class MediaRenderer {
public:
    virtual ~MediaRenderer() = default;
    // Whether the renderer takes frames of this format: MEDIA_OK or a failure code.
    virtual int32_t CheckMediaType(const MediaType& type) = 0;
    // The format agreed at the connection, before the first frame.
    virtual int32_t SetMediaType(const MediaType& type) = 0;
    // One frame, on a decoding thread.
    virtual int32_t DoRenderSample(const MediaSample& sample) = 0;
};

// A pin belongs to its filter and lives as long as it.
class MediaPin {
public:
    virtual ~MediaPin() = default;
};

// A filter belongs to its graph once added; RemoveFilter frees it.
class MediaFilter {
public:
    virtual ~MediaFilter() = default;
    // The pin of that name: MEDIA_OK and *pin, or MEDIA_E_NOT_FOUND and null.
    virtual int32_t FindPin(const char* name, MediaPin** pin) = 0;
};

class MediaGraph {
public:
    virtual ~MediaGraph() = default;

    // A new renderer filter around renderer (not yet in the graph; the
    // caller passes it to AddFilter).
    virtual int32_t CreateRendererFilter(MediaRenderer* renderer, std::unique_ptr<MediaFilter>* filter) = 0;
    // Takes the filter into the graph under a name; on failure it is freed.
    // *added (may be null) points at it while it is in the graph.
    virtual int32_t AddFilter(std::unique_ptr<MediaFilter> filter, const char* name, MediaFilter** added) = 0;
    // Opens a video file (a path as the game spells it) as a source filter
    // of the graph under a name.
    virtual int32_t AddSourceFilter(const char* path, const char* name, MediaFilter** source) = 0;
    // Disconnects a filter, stops its decoding and frees it.
    virtual int32_t RemoveFilter(MediaFilter* filter) = 0;
    // Connects a source's output pin to a renderer's input pin.
    virtual int32_t Connect(MediaPin* output, MediaPin* input) = 0;

    // Runs every connection (from where it stopped); Stop returns once no
    // decoding thread runs any more, so no renderer is called after it.
    virtual int32_t Run() = 0;
    virtual int32_t Stop() = 0;

    // The stream time in seconds; seeking moves every connection.
    virtual int32_t GetCurrentPosition(double* seconds) = 0;
    virtual int32_t SetCurrentPosition(double seconds) = 0;

    // Takes one pending event without waiting: MEDIA_OK and its code, or
    // MEDIA_E_ABORT when there is none.
    virtual int32_t GetEvent(int* code, intptr_t* param1, intptr_t* param2) = 0;
    // Frees what an event's parameters hold.
    virtual void FreeEventParams(int code, intptr_t param1, intptr_t param2) = 0;
};

class MediaSystem {
public:
    virtual ~MediaSystem() = default;
    // A new, empty graph; null when none can be made. A graph does not
    // depend on the system that made it.
    virtual std::unique_ptr<MediaGraph> CreateGraph() = 0;
};

#endif
