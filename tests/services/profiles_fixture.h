#ifndef TESTS_SERVICES_PROFILES_FIXTURE_H
#define TESTS_SERVICES_PROFILES_FIXTURE_H
/*
 * A CProfiles on the headless platform with scratch folders, an engine for
 * its random draws, and helpers to write "Profiles.dat" and the stage table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "services/persistence/profiles.h"
#include "services/resources/xml_helper.h"
#include "support/test_support.h"

class ProfilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = env.CreateEngine();
        ASSERT_NE(engine, nullptr);
        engine->Random_Seed(12345);
    }

    static constexpr const char* kFile = "Quillmoor6/Profiles.dat";

    std::string FilePath() const { return env.userDir.File(kFile); }
    void WriteFile(const std::string& text) { env.userDir.Write(kFile, text); }
    std::string ReadFile() const { return env.userDir.Read(kFile); }
    bool FileExists() const { return env.userDir.Exists(kFile); }

    // Writes a file with the active index 0 and one profile element whose
    // attributes (after the name) and children are given, then loads it.
    void LoadOne(const std::string& attrs, const std::string& children = std::string())
    {
        std::string text = "<meta active=\"0\" />\n<profile name=\"P\" " + attrs + ">" + children + "</profile>\n";
        WriteFile(text);
        profiles.Load();
        ASSERT_EQ(profiles.GetProfileCount(), 1);
    }

    // A stage table from a string of kinds: L match-3 level (level files
    // 101, 102 ...), S solitaire, M mahjong, H hidden object, F find the
    // difference (mini-game numbers 1, 2 ... per kind).
    void SetStages(const char* kinds)
    {
        std::string xml = "<Levels>";
        int file = 100, counts[4] = {};
        for (const char* k = kinds; *k; ++k) {
            const char* tags = "SMHF";
            if (*k == 'L') {
                xml += "<Level number=\"" + std::to_string(++file) + "\"/>";
            } else if (const char* t = std::strchr(tags, *k)) {
                static const char* names[] = { "Solitaire", "Mahjong", "Hog", "Ftd" };
                int i = int(t - tags);
                xml += std::string("<") + names[i] + " number=\"" + std::to_string(++counts[i]) + "\"/>";
            }
        }
        xml += "</Levels>";
        TiXmlDocument doc;
        ASSERT_TRUE(XmlParse(doc, xml.data(), xml.size()));
        profiles.ReadStageList(doc);
        ASSERT_EQ(profiles.GetStageCount(), int(std::strlen(kinds)));
    }

    const CProfile& Active() const
    {
        const CProfile* p = profiles.GetProfile(profiles.GetActiveIndex());
        EXPECT_NE(p, nullptr);
        static const CProfile none("", 0);
        return p ? *p : none;
    }

    HeadlessEnv env;
    Engine* engine = nullptr;
    CProfiles profiles;
};

#endif
