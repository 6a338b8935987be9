#include "platform/threads.h"

#include <pthread.h>
#include <sched.h>

#include <system_error>

void PlatformEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
    }
    m_cond.notify_all();
}

void PlatformEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_set = false;
}

bool PlatformEvent::IsSet()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set;
}

bool PlatformEvent::Wait(uint32_t ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cond.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_set; });
}

PlatformThread::~PlatformThread()
{
    Join();
}

bool PlatformThread::Start(std::function<void()> fn, bool aboveNormal)
{
    if (m_thread.joinable())
        return false;
    try {
        m_thread = std::thread(std::move(fn));
    } catch (const std::system_error&) {
        // No thread could be made (the system is out of threads or memory).
        return false;
    }
    if (aboveNormal) {
        // Best effort: ordinary users may not raise a priority under the
        // default scheduler, and the thread runs at normal priority then.
        sched_param param {};
        int policy = 0;
        if (pthread_getschedparam(m_thread.native_handle(), &policy, &param) == 0) {
            int maxp = sched_get_priority_max(policy);
            if (param.sched_priority < maxp) {
                param.sched_priority++;
                pthread_setschedparam(m_thread.native_handle(), policy, &param);
            }
        }
    }
    return true;
}

void PlatformThread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}
