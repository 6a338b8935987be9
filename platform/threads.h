#ifndef PLATFORM_THREADS_H
#define PLATFORM_THREADS_H
/*
 * Threads, locks and events: the few the game uses (one worker thread, one
 * stop event with a timed wait, critical sections).
 */
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

using PlatformMutex = std::recursive_mutex;
using PlatformLock = std::lock_guard<std::recursive_mutex>;

// A manual-reset event: once set it stays set until Reset.
class PlatformEvent {
public:
    void Set();
    void Reset();
    bool IsSet();
    // Waits up to ms milliseconds; true when the event is set.
    bool Wait(uint32_t ms);

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_set = false;
};

// One worker thread. Join before destruction.
class PlatformThread {
public:
    ~PlatformThread();
    // Starts fn on a new thread, at above-normal priority where the system
    // grants it. False when a thread is already running or cannot start.
    bool Start(std::function<void()> fn, bool aboveNormal);
    void Join();
    bool IsRunning() const { return m_thread.joinable(); }

private:
    std::thread m_thread;
};

#endif
