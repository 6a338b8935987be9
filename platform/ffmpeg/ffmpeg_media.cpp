/*
 * The media graph over FFmpeg.
 *
 * A source filter is an opened libavformat context with its best video
 * stream. Connecting it to a renderer opens the stream's decoder from
 * libavcodec and agrees 24-bit RGB frames, bottom row first, with the
 * renderer; libswscale converts every decoded picture into that layout.
 *
 * The graph keeps one stream clock: while running, the stream time is the
 * time of the last start or seek plus the real time since then. Each
 * connection has a decoding thread that reads packets, decodes them, waits
 * until the clock reaches a picture's time stamp and hands the picture to
 * its renderer. At the end of its stream a thread waits out the last
 * picture's duration, reports the end, and then waits for a seek or a stop.
 * Stop and seek wake every waiting thread; Stop joins them.
 */
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "platform/files.h"
#include "platform/media_graph.h"
#include "platform/platform.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

class FfGraph;
class FfFilter;

// A filter has exactly one pin. The caller passes pins to Connect, and the owner pointer leads
// from there back to the filter.
class FfPin : public MediaPin {
public:
    FfPin(FfFilter* owner, bool output)
        : filter(owner)
        , isOutput(output)
    {
    }
    FfFilter* filter;
    bool isOutput;
};

struct FfConnection;

// Common base of both filter kinds. AddFilter accepts nothing else, so every filter in the graph
// can be handled as this type.
class FfFilter : public MediaFilter {
public:
    explicit FfFilter(bool source)
        : isSource(source)
        , pin(this, source)
    {
    }

    // The comparison is case-sensitive: a source answers only to "Output", a renderer only to
    // "In". A null or different name sets *out to null.
    int32_t FindPin(const char* name, MediaPin** out) override
    {
        const char* want = isSource ? "Output" : "In";
        if (name && std::string(name) == want) {
            *out = &pin;
            return MEDIA_OK;
        }
        *out = nullptr;
        return MEDIA_E_NOT_FOUND;
    }

    bool isSource;
    FfPin pin;
    std::string name;
    // Not owned; the graph holds the connection. Null means the pin is free, which Connect checks
    // and Disconnect restores.
    FfConnection* connection = nullptr;
};

// The renderer is borrowed, not deleted here. It has to outlive the connection, because the
// decoding thread calls it for each picture shown.
class FfRendererFilter : public FfFilter {
public:
    explicit FfRendererFilter(MediaRenderer* r)
        : FfFilter(false)
        , renderer(r)
    {
    }
    MediaRenderer* renderer;
};

class FfSourceFilter : public FfFilter {
public:
    FfSourceFilter()
        : FfFilter(true)
    {
    }
    // Closing accepts a null context, so a source whose file failed to open can be destroyed the
    // same way as an open one.
    ~FfSourceFilter() override { avformat_close_input(&format); }

    AVFormatContext* format = nullptr;
    int stream = -1;
    double duration = 0; // seconds; 0 when the file does not say
};

// One source decoding into one renderer.
struct FfConnection {
    // The free functions accept null, so a half-built connection that Connect gives up on is
    // released here too. The thread must have been joined before: it uses these objects, and
    // destroying a joinable std::thread ends the program.
    ~FfConnection()
    {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
    }

    FfSourceFilter* source = nullptr;
    FfRendererFilter* renderer = nullptr;
    AVCodecContext* decoder = nullptr;
    SwsContext* sws = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    // Seconds per picture; 0.04 (25 pictures per second) stays in force when no frame rate can be
    // guessed.
    double frameDuration = 0.04;
    std::vector<uint8_t> pixels;
    std::thread thread;

    // The decoding thread's own state, kept across a stop and a new run.
    bool flushSent = false;  // the decoder was told the packets are over
    bool drained = false;    // the decoder gave its last picture
    // While set, the picture in frame must be kept; Decode shows it before asking the decoder for
    // another.
    bool framePending = false; // frame holds a picture not shown yet
    double pendingTime = 0;
    double lastEnd = 0;      // stream time at which the last picture ends
    double skipUntil = -1;   // after a seek: pictures before this time are not shown

    // Guarded by the graph's mutex.
    bool stopRequested = false;
    bool seekRequested = false;
    // Only the latest target is kept, so several seeks made before the thread looks collapse into
    // one.
    double seekTarget = 0;
    bool endReported = false;
};

// m_mutex guards the clock, the event queue, the connection list and the request flags. The
// decoding threads never touch m_filters, so it is used without the lock by the methods that add,
// remove and connect filters.
class FfGraph : public MediaGraph {
public:
    // The order matters: threads are joined first because they use the connections, and the
    // connections go before the filters they point to.
    ~FfGraph() override
    {
        Stop();
        m_connections.clear();
        m_filters.clear();
    }

    int32_t CreateRendererFilter(MediaRenderer* renderer, std::unique_ptr<MediaFilter>* filter) override
    {
        if (!renderer || !filter)
            return MEDIA_E_INVALIDARG;
        *filter = std::make_unique<FfRendererFilter>(renderer);
        return MEDIA_OK;
    }

    int32_t AddFilter(std::unique_ptr<MediaFilter> filter, const char* name, MediaFilter** added) override
    {
        if (added)
            *added = nullptr;
        // The cast also yields null for a null filter. On this early return the parameter still
        // owns the object and destroys it.
        auto* f = dynamic_cast<FfFilter*>(filter.get());
        if (!f)
            return MEDIA_E_INVALIDARG;
        filter.release();
        f->name = name ? name : "";
        m_filters.emplace_back(f);
        if (added)
            *added = f;
        return MEDIA_OK;
    }

    // The new source is owned by the graph; the caller gets a plain pointer that is good until
    // RemoveFilter or the graph's end. On each early return the local unique_ptr closes whatever
    // was opened.
    int32_t AddSourceFilter(const char* path, const char* name, MediaFilter** source) override
    {
        if (source)
            *source = nullptr;
        if (!path || !source)
            return MEDIA_E_INVALIDARG;
        // NativePath turns backslashes into slashes and mends letter case. Without a platform
        // object a temporary PlatformFiles does the same.
        std::string native = g_platform && g_platform->files ? g_platform->files->NativePath(path) : PlatformFiles().NativePath(path);
        auto f = std::make_unique<FfSourceFilter>();
        int rc = avformat_open_input(&f->format, native.c_str(), nullptr, nullptr);
        if (rc < 0)
            return rc == AVERROR(ENOENT) ? MEDIA_E_FILE_NOT_FOUND : MEDIA_E_UNKNOWN_FORMAT;
        if (avformat_find_stream_info(f->format, nullptr) < 0)
            return MEDIA_E_UNKNOWN_FORMAT;
        f->stream = av_find_best_stream(f->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (f->stream < 0)
            return MEDIA_E_UNKNOWN_FORMAT;
        // The container's duration counts in units of AV_TIME_BASE, so 2500000 becomes 2.5
        // seconds. An unknown duration is negative there and leaves 0.
        if (f->format->duration > 0)
            f->duration = double(f->format->duration) / AV_TIME_BASE;
        MediaFilter* added = nullptr;
        AddFilter(std::move(f), name, &added);
        *source = added;
        return MEDIA_OK;
    }

    int32_t RemoveFilter(MediaFilter* filter) override
    {
        auto it = std::find_if(m_filters.begin(), m_filters.end(), [&](const std::unique_ptr<FfFilter>& f) { return f.get() == filter; });
        if (it == m_filters.end())
            return MEDIA_E_NOT_FOUND;
        // Disconnect joins the decoding thread first; erasing the filter before that would close
        // the file while the thread still reads it.
        if (FfConnection* c = (*it)->connection)
            Disconnect(c);
        m_filters.erase(it);
        return MEDIA_OK;
    }

    // Builds the connection privately and publishes it only after the decoder is open and the
    // renderer has agreed, so a failure leaves both filters unconnected. No thread starts here:
    // Run does that, and must be called again for a stream added to a running graph.
    int32_t Connect(MediaPin* output, MediaPin* input) override
    {
        auto* out = dynamic_cast<FfPin*>(output);
        auto* in = dynamic_cast<FfPin*>(input);
        // The direction test is what makes the static casts below valid: output pins belong to
        // source filters and input pins to renderer filters. Both filters must also be in this
        // graph.
        if (!out || !in || !out->isOutput || in->isOutput || !Holds(out->filter) || !Holds(in->filter))
            return MEDIA_E_INVALIDARG;
        if (out->filter->connection || in->filter->connection)
            return MEDIA_E_ALREADY_CONNECTED;
        auto* source = static_cast<FfSourceFilter*>(out->filter);
        auto* renderer = static_cast<FfRendererFilter*>(in->filter);

        AVStream* st = source->format->streams[source->stream];
        const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
        if (!codec)
            return MEDIA_E_NO_DECODER;
        auto c = std::make_unique<FfConnection>();
        c->decoder = avcodec_alloc_context3(codec);
        c->frame = av_frame_alloc();
        c->packet = av_packet_alloc();
        if (!c->decoder || !c->frame || !c->packet)
            return MEDIA_E_OUTOFMEMORY;
        if (avcodec_parameters_to_context(c->decoder, st->codecpar) < 0 || avcodec_open2(c->decoder, codec, nullptr) < 0)
            return MEDIA_E_NO_DECODER;
        c->width = st->codecpar->width;
        c->height = st->codecpar->height;
        // The upper bound keeps the buffer size manageable: 16384 by 16384 at 3 bytes a pixel is
        // 805306368 bytes, and a row's byte count stays far inside an int.
        if (c->width <= 0 || c->height <= 0 || c->width > 16384 || c->height > 16384)
            return MEDIA_E_CANNOT_CONNECT;
        // The rate is inverted into seconds per picture: 25/1 gives 0.04, and 30000/1001 gives
        // about 0.0334.
        AVRational rate = av_guess_frame_rate(source->format, st, nullptr);
        if (rate.num > 0 && rate.den > 0)
            c->frameDuration = av_q2d(av_inv_q(rate));

        MediaType type;
        type.formatType = MediaFormatType::VideoInfo;
        type.major = MediaMajorType::Video;
        type.subtype = MediaSubtype::RGB24;
        type.width = c->width;
        type.height = c->height; // bottom-up rows
        type.bitCount = 24;
        if (renderer->renderer->CheckMediaType(type) != MEDIA_OK)
            return MEDIA_E_CANNOT_CONNECT;
        int32_t rc = renderer->renderer->SetMediaType(type);
        if (rc != MEDIA_OK)
            return rc;
        // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16, a
        // width of 4 needs 12 and keeps 12.
        c->pitch = ((c->width * 3) + 3) & ~3;
        c->pixels.assign(size_t(c->pitch) * size_t(c->height), 0);
        c->source = source;
        c->renderer = renderer;
        source->connection = c.get();
        renderer->connection = c.get();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_connections.empty()) {
            // The first stream of the graph starts the clock afresh.
            m_base = 0;
            m_runStart = SteadyClock::now();
            m_events.clear();
            m_completeSent = false;
        } else {
            // A stream that joins others starts where they are.
            double t = StreamTimeLocked();
            // The seek is only noted here; the new thread carries it out on its first pass, before
            // it decodes anything.
            if (t > 0) {
                c->seekRequested = true;
                c->seekTarget = t;
            }
        }
        m_connections.push_back(std::move(c));
        return MEDIA_OK;
    }

    int32_t Run() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Calling Run on a running graph leaves the clock alone. After a Stop the clock goes on
        // from the time kept in m_base.
        if (!m_running) {
            m_running = true;
            m_runStart = SteadyClock::now();
        }
        // A decoding thread returns only after a stop request, so a joinable one is still at work
        // and needs no second start.
        for (auto& c : m_connections)
            if (!c->thread.joinable())
                StartThread(*c);
        return MEDIA_OK;
    }

    int32_t Stop() override
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_running) {
                // The time must be taken before m_running is cleared, since StreamTimeLocked
                // returns the old m_base once the clock is stopped.
                m_base = StreamTimeLocked();
                m_running = false;
            }
            // Moving the threads out lets them be joined after the lock is released. Joining under
            // the lock would deadlock, because each thread needs the mutex to see its stop
            // request. The emptied members also tell Run to start new threads.
            for (auto& c : m_connections) {
                c->stopRequested = true;
                if (c->thread.joinable())
                    threads.push_back(std::move(c->thread));
            }
        }
        m_wake.notify_all();
        for (std::thread& t : threads)
            t.join();
        return MEDIA_OK;
    }

    int32_t GetCurrentPosition(double* seconds) override
    {
        if (!seconds)
            return MEDIA_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        // The position stops at the end of the longest connected stream.
        double t = StreamTimeLocked();
        double duration = 0;
        for (auto& c : m_connections)
            duration = std::max(duration, c->source->duration);
        // With a longest duration of 10 seconds, a clock at 12.3 reports 10. When no stream states
        // a duration, the position runs on unlimited.
        if (duration > 0 && t > duration)
            t = duration;
        *seconds = t;
        return MEDIA_OK;
    }

    // The clock jumps at once, while each decoding thread moves its file later. On a stopped graph
    // the request waits for the next Run. Clearing the end flags lets completion be reported
    // again; events already queued stay there.
    int32_t SetCurrentPosition(double seconds) override
    {
        if (seconds < 0)
            seconds = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_base = seconds;
            m_runStart = SteadyClock::now();
            for (auto& c : m_connections) {
                c->seekRequested = true;
                c->seekTarget = seconds;
                c->endReported = false;
            }
            m_completeSent = false;
        }
        m_wake.notify_all();
        return MEDIA_OK;
    }

    // Never waits: an empty queue gives MEDIA_E_ABORT. The parameters are set to 0, and an event
    // is removed even when code is null.
    int32_t GetEvent(int* code, intptr_t* p1, intptr_t* p2) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (p1)
            *p1 = 0;
        if (p2)
            *p2 = 0;
        if (m_events.empty())
            return MEDIA_E_ABORT;
        if (code)
            *code = m_events.front();
        m_events.pop_front();
        return MEDIA_OK;
    }

    // Events carry no allocated parameters, so there is nothing to release.
    void FreeEventParams(int, intptr_t, intptr_t) override {}

private:
    bool Holds(FfFilter* f) const
    {
        return std::any_of(m_filters.begin(), m_filters.end(), [&](const std::unique_ptr<FfFilter>& p) { return p.get() == f; });
    }

    // The caller holds m_mutex. With m_base at 5 and the clock started 2 seconds ago, the result
    // is 7; a stopped clock stays at m_base.
    double StreamTimeLocked() const
    {
        if (!m_running)
            return m_base;
        return m_base + std::chrono::duration<double>(SteadyClock::now() - m_runStart).count();
    }

    // The inverse of StreamTimeLocked for a running clock: with m_base at 5, stream time 7.5 falls
    // 2.5 seconds after m_runStart. The caller holds m_mutex.
    SteadyClock::time_point DeadlineLocked(double streamTime) const
    {
        auto delta = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(streamTime - m_base));
        return m_runStart + delta;
    }

    // Run calls this with the mutex held, so the new thread waits at its first lock until Run is
    // done. The captured pointer stays good when m_connections grows, since the vector holds
    // pointers, not the connections themselves.
    void StartThread(FfConnection& c)
    {
        c.stopRequested = false;
        c.thread = std::thread([this, conn = &c] { Decode(*conn); });
    }

    // Must be called without the mutex, which the thread needs in order to end. After the join
    // nothing else uses the connection, and erasing it frees the decoder and buffers, so c is
    // dangling on return.
    void Disconnect(FfConnection* c)
    {
        std::thread t;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            c->stopRequested = true;
            t = std::move(c->thread);
        }
        m_wake.notify_all();
        if (t.joinable())
            t.join();
        c->source->connection = nullptr;
        c->renderer->connection = nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections.erase(std::remove_if(m_connections.begin(), m_connections.end(),
                                [&](const std::unique_ptr<FfConnection>& p) { return p.get() == c; }),
            m_connections.end());
    }

    // Waits until the stream clock reaches t. False when a stop or a seek
    // came first.
    bool WaitFor(FfConnection& c, double t)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Each wake-up is checked afresh, as it may be spurious or come from another stream's
        // stop. A time already past returns true at once, so late pictures are shown without delay
        // rather than dropped.
        for (;;) {
            if (c.stopRequested || c.seekRequested)
                return false;
            if (StreamTimeLocked() >= t)
                return true;
            m_wake.wait_until(lock, DeadlineLocked(t));
        }
    }

    void ReportEnd(FfConnection& c, int code)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // One report per connection until the next seek. This also keeps a thread restarted after
        // its end from reporting that end twice.
        if (c.endReported)
            return;
        c.endReported = true;
        // An error is queued immediately, without waiting for the other streams, and this stream
        // then counts as ended.
        if (code != MEDIA_EC_COMPLETE) {
            m_events.push_back(code);
            return;
        }
        // Completion belongs to the whole graph: with streams of 3 and 5 seconds the event comes
        // when the second one ends.
        bool all = std::all_of(m_connections.begin(), m_connections.end(), [](const std::unique_ptr<FfConnection>& p) { return p->endReported; });
        if (all && !m_completeSent) {
            m_completeSent = true;
            m_events.push_back(MEDIA_EC_COMPLETE);
        }
    }

    // Runs on the decoding thread, which alone uses the file and the decoder while it lives, so no
    // lock is needed here.
    void Seek(FfConnection& c, double target)
    {
        AVStream* st = c.source->format->streams[c.source->stream];
        // Seconds become stream units: 2 seconds at a time base of 1/600 is 1200. The stream's
        // start time is added because Decode subtracts it from each time stamp.
        int64_t ts = int64_t(target / av_q2d(st->time_base));
        if (st->start_time != AV_NOPTS_VALUE)
            ts += st->start_time;
        // The backward flag lands on a key frame at or before the target, from which decoding can
        // begin. If that fails, the file is rewound to its beginning.
        if (av_seek_frame(c.source->format, c.source->stream, ts, AVSEEK_FLAG_BACKWARD) < 0)
            av_seek_frame(c.source->format, -1, 0, AVSEEK_FLAG_BACKWARD);
        // Discards pictures from the old position and lets a drained decoder accept packets again.
        avcodec_flush_buffers(c.decoder);
        c.flushSent = false;
        c.drained = false;
        c.framePending = false;
        c.lastEnd = target;
        // Pictures between the key frame and the target are decoded but not shown. Half a picture
        // of slack absorbs rounding: for target 2.0 at 0.04 the limit is 1.98, so a picture
        // stamped 1.999 still appears.
        c.skipUntil = target - c.frameDuration / 2;
    }

    // Called on the decoding thread with the mutex free. A renderer that called Stop from inside
    // its callback would make the thread join itself.
    void Show(FfConnection& c, double t)
    {
        AVFrame* f = c.frame;
        // The converter is reused while the picture's size and format stay the same and rebuilt
        // when they change; the output keeps the size agreed in Connect. BGR24 is the byte order
        // of Windows RGB24.
        c.sws = sws_getCachedContext(c.sws, f->width, f->height, AVPixelFormat(f->format),
            c.width, c.height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!c.sws)
            return;
        // Rows bottom-up: start at the last row and step backwards.
        uint8_t* dst[4] = { c.pixels.data() + size_t(c.height - 1) * size_t(c.pitch), nullptr, nullptr, nullptr };
        // With 3 rows of 16 bytes, the top row goes to offset 32, the next to 16 and the last to
        // 0.
        int dstStride[4] = { -c.pitch, 0, 0, 0 };
        sws_scale(c.sws, f->data, f->linesize, 0, f->height, dst, dstStride);
        // Times are in units of 100 nanoseconds, so 1.5 seconds is 15000000. The sample points
        // into the connection's own buffer, which the next picture overwrites.
        MediaSample s;
        s.data = c.pixels.data();
        s.size = c.pixels.size();
        s.startTime = int64_t(t * 1e7);
        s.endTime = int64_t((t + c.frameDuration) * 1e7);
        c.renderer->renderer->DoRenderSample(s);
    }

    // The decoding thread of one connection.
    void Decode(FfConnection& c)
    {
        AVStream* st = c.source->format->streams[c.source->stream];
        const double tb = av_q2d(st->time_base);
        const int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        // Each pass takes one step and starts over, so a stop or seek is noticed between any two
        // steps. A pending picture comes first, then the end of the stream, then more decoding.
        for (;;) {
            bool seek = false;
            double target = 0;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (c.stopRequested)
                    return;
                if (c.seekRequested) {
                    seek = true;
                    target = c.seekTarget;
                    // Cleared under the lock together with the copy of the target, so a seek
                    // arriving while this one is carried out is handled on the next pass.
                    c.seekRequested = false;
                }
            }
            if (seek)
                Seek(c, target);

            if (c.framePending) {
                // When interrupted, the picture stays pending: a stop followed by a new run still
                // shows it, while a seek discards it.
                if (!WaitFor(c, c.pendingTime))
                    continue;
                c.framePending = false;
                Show(c, c.pendingTime);
                av_frame_unref(c.frame);
                continue;
            }

            if (c.drained) {
                // A last picture at 3.96 lasting 0.04 ends at 4.0, and only then is the end
                // reported. If a stop or seek interrupts, the wait below returns at once.
                if (WaitFor(c, c.lastEnd))
                    ReportEnd(c, MEDIA_EC_COMPLETE);
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return c.stopRequested || c.seekRequested; });
                continue;
            }

            int rc = avcodec_receive_frame(c.decoder, c.frame);
            if (rc == 0) {
                int64_t pts = c.frame->best_effort_timestamp;
                // With a start of 600 and a time base of 1/600, time stamp 3600 is 5 seconds. A
                // picture without a time stamp follows directly after the previous one.
                double t = pts != AV_NOPTS_VALUE ? double(pts - start) * tb : c.lastEnd;
                if (t < c.skipUntil) {
                    av_frame_unref(c.frame);
                    continue;
                }
                c.framePending = true;
                c.pendingTime = t;
                // The maximum keeps an out-of-order picture from moving the end of the stream
                // backwards.
                c.lastEnd = std::max(c.lastEnd, t + c.frameDuration);
                continue;
            }
            if (rc == AVERROR(EAGAIN)) {
                // The decoder wants input although it was told there is none left, so it is taken
                // as empty; otherwise this loop would never rest.
                if (c.flushSent) {
                    c.drained = true;
                    continue;
                }
                int r = av_read_frame(c.source->format, c.packet);
                // End of file and read errors are treated alike. The null packet makes the decoder
                // hand out the pictures it still holds back.
                if (r < 0) {
                    avcodec_send_packet(c.decoder, nullptr);
                    c.flushSent = true;
                    continue;
                }
                // Packets of other streams, such as sound, are dropped. Every packet read must be
                // released, whether it was used or not.
                if (c.packet->stream_index == c.source->stream)
                    avcodec_send_packet(c.decoder, c.packet);
                av_packet_unref(c.packet);
                continue;
            }
            if (rc == AVERROR_EOF) {
                c.drained = true;
                continue;
            }
            // After a decoder error the thread parks in the drained state. The completion report
            // made there has no effect, because endReported is already set until the next seek.
            ReportEnd(c, MEDIA_EC_ERRORABORT);
            c.drained = true;
        }
    }

    std::vector<std::unique_ptr<FfFilter>> m_filters;
    std::vector<std::unique_ptr<FfConnection>> m_connections;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_running = false;
    double m_base = 0;                   // stream time at the last start, stop or seek
    SteadyClock::time_point m_runStart;  // when the clock last left m_base
    std::deque<int> m_events;
    // Keeps completion to one event per playthrough; a seek or the first connection of an empty
    // graph resets it.
    bool m_completeSent = false;
};

class FfMediaSystem : public MediaSystem {
public:
    std::unique_ptr<MediaGraph> CreateGraph() override { return std::make_unique<FfGraph>(); }
};

} // namespace

std::unique_ptr<MediaSystem> Ffmpeg_CreateMediaSystem()
{
    // The log level is global to the process, not tied to the media system returned here.
    av_log_set_level(AV_LOG_ERROR);
    return std::make_unique<FfMediaSystem>();
}
