/*
 * Checks the thread and event wrappers: one running function at a time, restart after Join, a
 * clean false when the system refuses a thread, and an event that stays set until Reset. Atomic
 * counters record how often the functions ran and are read after Join. A guard class changes the
 * process-wide default thread attributes for as long as it lives.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>

#include "platform/threads.h"

namespace {

// While alive, every new thread asks for a stack no system can give, so no
// thread can start.
class NoThreadsCanStart {
public:
    NoThreadsCanStart()
    {
        pthread_attr_t attr;
        m_ok = pthread_getattr_default_np(&attr) == 0;
        if (!m_ok)
            return;
        pthread_attr_getstacksize(&attr, &m_oldStack);
        // This is 64 TiB. The cast comes before the shift because a 32-bit int cannot be shifted
        // by 46.
        pthread_attr_setstacksize(&attr, size_t(1) << 46);
        m_ok = pthread_setattr_default_np(&attr) == 0;
        pthread_attr_destroy(&attr);
    }
    // Puts the saved default size back, since the setting would otherwise make later thread starts
    // in the process fail too.
    ~NoThreadsCanStart()
    {
        pthread_attr_t attr;
        if (pthread_getattr_default_np(&attr) != 0)
            return;
        pthread_attr_setstacksize(&attr, m_oldStack);
        pthread_setattr_default_np(&attr);
        pthread_attr_destroy(&attr);
    }
    bool Armed() const { return m_ok; }

private:
    bool m_ok = false;
    size_t m_oldStack = 0;
};

TEST(PlatformThread, RunsTheFunctionOnceAndRefusesASecondStart)
{
    PlatformEvent go;
    std::atomic<int> runs { 0 };
    PlatformThread t;
    // The event keeps the first thread alive while IsRunning and the second Start are checked. The
    // wait is bounded, so a failure cannot hang the test.
    ASSERT_TRUE(t.Start([&] {
        go.Wait(5000);
        ++runs;
    }, true));
    EXPECT_TRUE(t.IsRunning());
    EXPECT_FALSE(t.Start([&] { ++runs; }, false)) << "one thread at a time";
    go.Set();
    t.Join();
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(runs.load(), 1);
    // Joined, it starts again.
    ASSERT_TRUE(t.Start([&] { ++runs; }, false));
    t.Join();
    EXPECT_EQ(runs.load(), 2);
}

TEST(PlatformThread, AThreadThatCannotStartGivesFalse)
{
    std::atomic<int> runs { 0 };
    PlatformThread t;
    {
        // The inner scope ends the guard's life, so the Start after it works with the normal stack
        // size again.
        NoThreadsCanStart limit;
        ASSERT_TRUE(limit.Armed());
        EXPECT_FALSE(t.Start([&] { ++runs; }, true));
        EXPECT_FALSE(t.IsRunning());
    }
    EXPECT_EQ(runs.load(), 0);
    ASSERT_TRUE(t.Start([&] { ++runs; }, true)) << "threads start again once they can";
    t.Join();
    EXPECT_EQ(runs.load(), 1);
}

TEST(PlatformEvent, StaysSetUntilResetAndWaitsBounded)
{
    PlatformEvent e;
    EXPECT_FALSE(e.IsSet());
    EXPECT_FALSE(e.Wait(5));
    PlatformThread t;
    ASSERT_TRUE(t.Start([&] { e.Set(); }, false));
    EXPECT_TRUE(e.Wait(5000));
    t.Join();
    EXPECT_TRUE(e.Wait(0)) << "manual reset: still set";
    e.Reset();
    EXPECT_FALSE(e.IsSet());
}

} // namespace
