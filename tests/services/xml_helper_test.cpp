/*
 * Parses short XML texts and checks the elements, bytes and numbers that come back. The parser
 * must accept several top-level elements and refuse crossed tags, and number handling must not
 * follow the process locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

#include "services/resources/xml_helper.h"

TEST(XmlHelper, SeveralTopLevelElementsAndHighBytes)
{
    // The byte 0xE9 on its own is not valid UTF-8, so the comparison below shows that the text
    // passes through without being converted.
    const char text[] = "<Levels><Level n=\"1\"/></Levels>\n<Levels><Level n=\"2\"/></Levels><Text v=\"caf\xE9\"/>";
    TiXmlDocument doc;
    ASSERT_TRUE(XmlParse(doc, text, std::strlen(text)));
    int count = 0;
    for (const TiXmlElement* e = doc.FirstChildElement("Levels"); e; e = e->NextSiblingElement("Levels"))
        ++count;
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(doc.FirstChildElement("Text")->Attribute("v"), "caf\xE9");
}

TEST(XmlHelper, NumbersInTheCLocaleWhateverTheProcessLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later call to setlocale may overwrite the string it returned.
    std::string saved = old ? old : "C";
    // A locale with a decimal comma, when the machine has one.
    bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    const char text[] = "<ps life=\"2.5\" n=\"99999999999\" m=\"-99999999999\" bad=\"x\"/>";
    TiXmlDocument doc;
    ASSERT_TRUE(XmlParse(doc, text, sizeof(text) - 1));
    const TiXmlElement* e = doc.FirstChildElement("ps");
    EXPECT_DOUBLE_EQ(XmlAttrDouble(e, "life", 0.0), 2.5);
    // Numbers beyond an int are held at its limits, while text that is no number gives the
    // default.
    EXPECT_EQ(XmlAttrInt(e, "n", 0), INT_MAX);
    EXPECT_EQ(XmlAttrInt(e, "m", 0), INT_MIN);
    EXPECT_EQ(XmlAttrInt(e, "bad", 7), 7);
    EXPECT_EQ(XmlAttrInt(e, "missing", 7), 7);
    EXPECT_EQ(XmlFormatDouble(0.5), "0.500000");
    // The locale belongs to the whole process, so leaving it changed would affect the tests that
    // follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
    (void)comma;
}

TEST(XmlHelper, BrokenTextFails)
{
    // The end tag of a arrives while b is still open.
    const char text[] = "<a><b></a>";
    TiXmlDocument doc;
    EXPECT_FALSE(XmlParse(doc, text, sizeof(text) - 1));
}
