/*
 * Tests the engine's INI functions, which read and write the file named by the ENGINE_INIFILE
 * state. Values go out through the Ini_Set calls and come back through the Ini_Get calls, and the
 * file's text is also compared directly. While the state is null, writes are dropped and reads
 * give the caller's default. The engine is only created, not initiated, so all this has to work
 * before System_Initiate().
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "support/test_support.h"

namespace {

class EngineIniTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = env.CreateEngine();
        ASSERT_NE(engine, nullptr);
    }

    HeadlessEnv env;
    Engine* engine = nullptr;
};

TEST_F(EngineIniTest, WithoutAFileEverythingIsTheDefault)
{
    EXPECT_EQ(engine->System_GetStateString(ENGINE_INIFILE), nullptr);
    engine->Ini_SetInt("A", "i", 5);
    engine->Ini_SetString("A", "s", "x");
    engine->Ini_SetFloat("A", "f", 1.0f);
    // The defaults differ from the values just set, so a value kept in memory would show up here.
    EXPECT_EQ(engine->Ini_GetInt("A", "i", 7), 7);
    EXPECT_FLOAT_EQ(engine->Ini_GetFloat("A", "f", 2.5f), 2.5f);
    EXPECT_STREQ(engine->Ini_GetString("A", "s", "dflt"), "dflt");
    // A null default comes back as an empty string, so the result can be used as text without a
    // null check.
    EXPECT_STREQ(engine->Ini_GetString("A", "s", nullptr), "");
}

TEST_F(EngineIniTest, ValuesGoThroughTheFileOfTheState)
{
    // A relative name lies in the program folder.
    engine->System_SetStateString(ENGINE_INIFILE, "game.ini");
    const char* stored = engine->System_GetStateString(ENGINE_INIFILE);
    ASSERT_NE(stored, nullptr);
    // The state gives back the full path, not the name that was set. The folder from
    // Resource_MakePath(nullptr) already ends in a separator, as the name is simply appended.
    EXPECT_EQ(std::string(stored), std::string(engine->Resource_MakePath(nullptr)) + "game.ini");

    engine->Ini_SetInt("Game", "Level", -12);
    engine->Ini_SetFloat("Game", "Speed", 1.5f);
    engine->Ini_SetString("Game", "Name", "Ann");
    engine->Ini_SetString("Game", "Blank", "");
    // Pins the exact text: one section header for all four keys, keys in the order written, CRLF
    // line ends and six decimals for floats.
    EXPECT_EQ(env.programDir.Read("game.ini"),
        "[Game]\r\nLevel=-12\r\nSpeed=1.500000\r\nName=Ann\r\nBlank=\r\n");

    // Section and key are found whatever their case: they were written as "Game" and "Level".
    EXPECT_EQ(engine->Ini_GetInt("game", "level", 0), -12);
    EXPECT_FLOAT_EQ(engine->Ini_GetFloat("Game", "Speed", 0), 1.5f);
    EXPECT_STREQ(engine->Ini_GetString("Game", "Name", "?"), "Ann");
    EXPECT_STREQ(engine->Ini_GetString("Game", "Missing", "dflt"), "dflt");
    // A key present but empty gives the default to the number readers, "" as text.
    EXPECT_EQ(engine->Ini_GetInt("Game", "Blank", 9), 9);
    EXPECT_FLOAT_EQ(engine->Ini_GetFloat("Game", "Blank", 0.25f), 0.25f);
    EXPECT_STREQ(engine->Ini_GetString("Game", "Blank", "dflt"), "");
    // Text the numbers do not start with reads as 0; huge numbers stop at the limits.
    engine->Ini_SetString("Game", "Word", "abc");
    engine->Ini_SetString("Game", "Huge", "99999999999");
    EXPECT_EQ(engine->Ini_GetInt("Game", "Word", 9), 0);
    EXPECT_FLOAT_EQ(engine->Ini_GetFloat("Game", "Word", 9), 0.0f);
    EXPECT_EQ(engine->Ini_GetInt("Game", "Huge", 0), 2147483647);

    // Null turns the file off again. It still holds Level=-12, but the read gives the default, 3.
    engine->System_SetStateString(ENGINE_INIFILE, nullptr);
    EXPECT_EQ(engine->Ini_GetInt("Game", "Level", 3), 3);
}

TEST_F(EngineIniTest, LongTextsAreCutAt255)
{
    engine->System_SetStateString(ENGINE_INIFILE, "game.ini");
    std::string longText(400, 'x');
    engine->Ini_SetString("Game", "Long", longText.c_str());
    EXPECT_EQ(std::string(engine->Ini_GetString("Game", "Long", "")), longText.substr(0, 255));
    std::string longDefault(300, 'd');
    engine->System_SetStateString(ENGINE_INIFILE, nullptr);
    // No file is in use here, so this is the default itself: it is cut to 255 characters like a
    // stored value.
    EXPECT_EQ(std::string(engine->Ini_GetString("Game", "Long", longDefault.c_str())), longDefault.substr(0, 255));
}

} // namespace
