#ifndef TESTS_EFFECTS_EFFECTS_FIXTURE_H
#define TESTS_EFFECTS_EFFECTS_FIXTURE_H
/*
 * The hand-written descriptions under tests/fixtures/effects/ and edits of
 * their attributes.
 */
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/test_support.h"

// The whole text of a fixture description.
inline std::string Fixture(const std::string& name)
{
    std::ifstream in(SourcePath("tests/fixtures/effects/" + name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The text without the named attribute (value null), or with it set to value.
inline std::string WithAttr(const std::string& text, const std::string& name, const char* value)
{
    std::regex attr("\\b" + name + "=\"[^\"]*\"");
    EXPECT_TRUE(std::regex_search(text, attr)) << name;
    return std::regex_replace(text, attr, value ? name + "=\"" + value + "\"" : std::string());
}

#endif
