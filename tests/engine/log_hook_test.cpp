/*
 * Checks that System_Log formats a line and hands it to the logLine hook while a LogCapture is
 * alive, and that the hook is null again afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "support/test_support.h"

TEST(EngineLog, LinesReachTheHookFormattedAndAreDroppedWithoutIt)
{
    HeadlessEnv env;
    Engine* engine = env.CreateEngine();
    ASSERT_NE(engine, nullptr);
    engine->System_Log("dropped %d", 1); // nobody listens: nothing happens
    {
        LogCapture capture;
        engine->System_Log("InitLevel %d", 7);
        engine->System_Log("%s", std::string(2000, 'x').c_str());
        ASSERT_EQ(capture.lines.size(), 2u);
        EXPECT_EQ(capture.lines[0], "InitLevel 7");
        EXPECT_EQ(capture.lines[1].size(), 1023u) << "a long line is cut, not overrun";
        // Count gives matching lines, not occurrences: the run of 1023 x's counts once.
        EXPECT_EQ(capture.Count("xxx"), 1u);
    }
    EXPECT_EQ(g_engineHooks.logLine, nullptr);
}
