// The checked number readers: every hostile text gives the value, the
// default or a refusal, and a refusal costs exactly one log line.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

#include "services/resources/xml_helper.h"
#include "support/resource_test_engine.h"

namespace {

class XmlNumbers : public ::testing::Test {
protected:
    // An element <e v="text"/> of a document named "test.xml".
    const TiXmlElement* Element(const std::string& text)
    {
        std::string xml = "<e v=\"" + text + "\"/>";
        // The name given here is the one that the log lines must begin with.
        EXPECT_TRUE(XmlParse(doc, xml.data(), xml.size(), "test.xml")) << xml;
        // Cleared after the parse, so the log sizes checked by the tests count only what the
        // readers write.
        engine.log.clear();
        // The element belongs to doc, so it must be used before the next call parses another text
        // into the same document.
        return doc.FirstChildElement("e");
    }

    // An empty log gives an empty string, so the messages that print it work even when nothing was
    // logged.
    std::string LastLog() const { return engine.log.empty() ? std::string() : engine.log.back(); }

    ResourceTestEngine engine;
    TiXmlDocument doc;
};

// What a reader makes of one text: accepted with a value, or refused for a
// reason that its one log line names.
struct Row {
    // The value is a double so that one type serves both tables; the integer test converts it
    // back. Its value in a refused row is not used.
    const char* text;
    bool accepted;
    double value;
    const char* reason; // in the log line when refused
};

// Digits are read first and the rest is judged afterwards: \"1e300\" stops after the 1 and
// \"0x10\" after the 0, so both are refused for trailing text and not for their size. INT_MAX fits
// an int but lies outside the default range of a thousand million either way.
const Row kIntRows[] = {
    { "0", true, 0, "" },
    { "-1", true, -1, "" },
    { " 7 ", true, 7, "" },
    { "+12", true, 12, "" },
    { "2147483647", false, 0, "outside the range -1000000000..1000000000" },
    { "-2147483648", false, 0, "outside the range" },
    { "99999999999", false, 0, "outside the range" },
    { "99999999999999999999999", false, 0, "outside the range" },
    { "1e300", false, 0, "text after the number" },
    { "-1e300", false, 0, "text after the number" },
    { "nan", false, 0, "not a number" },
    { "inf", false, 0, "not a number" },
    { "12abc", false, 0, "text after the number" },
    { "1.5", false, 0, "text after the number" },
    { "", false, 0, "not a number" },
    { "   ", false, 0, "not a number" },
    { "0x10", false, 0, "text after the number" },
};

// Here the exponent is part of the number, so the reason changes with the size: 1e300 is a valid
// double outside the range, while 1e400 overflows to infinity and is not finite.
const Row kDoubleRows[] = {
    { "0", true, 0, "" },
    { "-1", true, -1, "" },
    { "2.5", true, 2.5, "" },
    { " -0.25 ", true, -0.25, "" },
    { "1e3", true, 1000, "" },
    { "2147483647", false, 0, "outside the range" },
    { "-2147483648", false, 0, "outside the range" },
    { "1e300", false, 0, "outside the range -1e+09..1e+09" },
    { "-1e300", false, 0, "outside the range" },
    { "1e400", false, 0, "not finite" },
    { "nan", false, 0, "not finite" },
    { "-nan", false, 0, "not finite" },
    { "inf", false, 0, "not finite" },
    { "-infinity", false, 0, "not finite" },
    { "12abc", false, 0, "text after the number" },
    { "1.5.2", false, 0, "text after the number" },
    { "", false, 0, "not a number" },
    { "abc", false, 0, "not a number" },
};

} // namespace

TEST_F(XmlNumbers, IntReaderTable)
{
    for (const Row& r : kIntRows) {
        const TiXmlElement* e = Element(r.text);
        // A start value that no accepted row contains, so an output written during a refusal is
        // noticed.
        int v = 4321;
        bool ok = XmlReadInt(e, "v", &v);
        EXPECT_EQ(ok, r.accepted) << '"' << r.text << '"';
        if (r.accepted) {
            EXPECT_EQ(v, int(r.value)) << r.text;
            EXPECT_TRUE(engine.log.empty()) << r.text << ": " << LastLog();
        } else {
            EXPECT_EQ(v, 4321) << r.text << ": a refusal leaves the output alone";
            ASSERT_EQ(engine.log.size(), 1u) << r.text;
            EXPECT_NE(LastLog().find(r.reason), std::string::npos) << LastLog();
            // The text \"1\" is the line of the element, so the message leads to the place in the
            // file.
            EXPECT_NE(LastLog().find("test.xml:1: <e v=\""), std::string::npos) << LastLog();
        }

        // The default form gives the default for every refusal and says so.
        engine.log.clear();
        // The same text is read a second time through the default form, with the log emptied so
        // that its own line can be counted.
        int d = XmlIntOr(e, "v", -7);
        EXPECT_EQ(d, r.accepted ? int(r.value) : -7) << r.text;
        if (!r.accepted) {
            ASSERT_EQ(engine.log.size(), 1u) << r.text;
            EXPECT_NE(LastLog().find("default kept"), std::string::npos) << LastLog();
        }
    }
}

TEST_F(XmlNumbers, DoubleAndFloatReaderTable)
{
    for (const Row& r : kDoubleRows) {
        const TiXmlElement* e = Element(r.text);
        double d = 99.0;
        EXPECT_EQ(XmlReadDouble(e, "v", &d), r.accepted) << '"' << r.text << '"';
        // Exact comparison works because the accepted values are the same literals or small exact
        // binary fractions.
        EXPECT_EQ(d, r.accepted ? r.value : 99.0) << r.text;
        EXPECT_EQ(engine.log.size(), r.accepted ? 0u : 1u) << r.text << ": " << LastLog();
        if (!r.accepted) {
            EXPECT_NE(LastLog().find(r.reason), std::string::npos) << LastLog();
        }

        engine.log.clear();
        // The float form uses the same table, which shows that it refuses the same texts. Its
        // default must stand even for infinity and nan, so the result is finite in every row.
        float f = XmlFloatOr(e, "v", 0.5f);
        EXPECT_EQ(f, r.accepted ? float(r.value) : 0.5f) << r.text;
        EXPECT_TRUE(std::isfinite(f));
        EXPECT_EQ(engine.log.size(), r.accepted ? 0u : 1u) << r.text;
    }
}

TEST_F(XmlNumbers, RangesFormsAndClamping)
{
    // Accepted and logged are separate because clamping is both: \"101\" with a limit of 100 gives
    // 100 and still writes a line. Clamping does not excuse trailing text, so \"12abc\" needs
    // XML_LEADING. With that form \"1e300\" gives 1, since reading stops at the e.
    struct {
        const char* text;
        int lo, hi;
        unsigned form;
        bool accepted;
        int value;
        bool logged;
    } cases[] = {
        { "12abc", -100, 100, XML_LEADING, true, 12, false },
        { "1e300", -100, 100, XML_LEADING, true, 1, false },
        { "1.5", -100, 100, XML_LEADING, true, 1, false },
        { "abc", -100, 100, XML_LEADING, false, 0, true },
        { "101", -100, 100, XML_WHOLE, false, 0, true },
        { "100", -100, 100, XML_WHOLE, true, 100, false },
        { "-100", -100, 100, XML_WHOLE, true, -100, false },
        { "101", -100, 100, XML_CLAMP, true, 100, true },
        { "99999999999", INT_MIN, INT_MAX, XML_CLAMP, true, INT_MAX, true },
        { "-99999999999", INT_MIN, INT_MAX, XML_CLAMP, true, INT_MIN, true },
        { "-99999999999999999999999", INT_MIN, INT_MAX, XML_LEADING | XML_CLAMP, true, INT_MIN, true },
        { "2147483647", INT_MIN, INT_MAX, XML_WHOLE, true, INT_MAX, false },
        { "12abc", -100, 100, XML_CLAMP, false, 0, true },
    };
    for (const auto& c : cases) {
        const TiXmlElement* e = Element(c.text);
        int v = 0;
        EXPECT_EQ(XmlReadInt(e, "v", &v, c.lo, c.hi, c.form), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(v, c.value) << c.text;
        }
        EXPECT_EQ(engine.log.size(), c.logged ? 1u : 0u) << c.text << ": " << LastLog();
    }

    // Floats stay within what a float holds whatever range is asked for.
    const TiXmlElement* e = Element("1e39");
    float f = 2.0f;
    // 1e39 fits the double range asked for but exceeds the largest float, about 3.4e38, so it must
    // be refused before it is narrowed to infinity.
    EXPECT_FALSE(XmlReadFloat(e, "v", &f, -DBL_MAX, DBL_MAX));
    EXPECT_EQ(f, 2.0f);
    e = Element("1e39");
    // The upper limit is lowered from DBL_MAX to FLT_MAX first, so clamping ends at a value that a
    // float can hold.
    EXPECT_EQ(XmlFloatOr(e, "v", 1.0f, 0.0, DBL_MAX, XML_CLAMP), FLT_MAX);
    // A double clamps as an int does.
    e = Element("-1e300");
    EXPECT_EQ(XmlDoubleOr(e, "v", 0.0, -5.0, 5.0, XML_CLAMP), -5.0);
}

TEST_F(XmlNumbers, MissingIsSilentUnlessRequired)
{
    const TiXmlElement* e = Element("1");
    int i = 3;
    double d = 3;
    float f = 3;
    // An absent attribute counts as a normal case: the reader returns false without a log line,
    // unlike one whose text is refused.
    EXPECT_FALSE(XmlReadInt(e, "absent", &i));
    EXPECT_FALSE(XmlReadDouble(e, "absent", &d));
    EXPECT_EQ(XmlIntOr(e, "absent", 9), 9);
    // A null element or a null name is treated like a missing attribute, so callers can pass on
    // the result of a failed search.
    EXPECT_EQ(XmlIntOr(nullptr, "v", 9), 9);
    EXPECT_EQ(XmlDoubleOr(e, nullptr, 9.0), 9.0);
    EXPECT_TRUE(engine.log.empty());

    // The required forms differ in the log: three absent attributes give three lines, and the
    // outputs keep their 3.
    EXPECT_FALSE(XmlRequireInt(e, "absent", &i));
    EXPECT_FALSE(XmlRequireFloat(e, "absent", &f));
    EXPECT_FALSE(XmlRequireDouble(e, "absent", &d));
    EXPECT_EQ(engine.log.size(), 3u);
    EXPECT_NE(LastLog().find("missing"), std::string::npos) << LastLog();
    EXPECT_EQ(i, 3);
    EXPECT_EQ(f, 3.0f);
    EXPECT_EQ(d, 3.0);

    EXPECT_TRUE(XmlRequireInt(e, "v", &i, 0, 10));
    EXPECT_EQ(i, 1);
}

TEST_F(XmlNumbers, HexReaderTable)
{
    // The limit is the value and not the number of digits: \"00000000FF\" has ten digits and is
    // 255, while \"1FFFFFFFF\" needs 33 bits and is refused. A prefix 0x is allowed, a minus sign
    // is not.
    struct {
        const char* text;
        unsigned form;
        bool accepted;
        uint32_t value;
    } cases[] = {
        { "FF00FF", XML_WHOLE, true, 0xFF00FFu },
        { "ffffffff", XML_WHOLE, true, 0xFFFFFFFFu },
        { "0x1A", XML_WHOLE, true, 0x1Au },
        { "00000000FF", XML_WHOLE, true, 0xFFu },
        { "1FFFFFFFF", XML_WHOLE, false, 0 },
        { "-1", XML_WHOLE, false, 0 },
        { "FFzz", XML_WHOLE, false, 0 },
        { "FFzz", XML_LEADING, true, 0xFFu },
        { "", XML_WHOLE, false, 0 },
        { "nan", XML_WHOLE, false, 0 },
    };
    for (const auto& c : cases) {
        const TiXmlElement* e = Element(c.text);
        // The 7 must survive a refusal, as no row has it as its value.
        uint32_t v = 7;
        EXPECT_EQ(XmlReadHex(e, "v", &v, c.form), c.accepted) << c.text;
        EXPECT_EQ(v, c.accepted ? c.value : 7u) << c.text;
        EXPECT_EQ(engine.log.size(), c.accepted ? 0u : 1u) << c.text;
    }
}

TEST_F(XmlNumbers, BareTextsAndConversions)
{
    int i = 0;
    double d = 0;
    const char* why = nullptr;
    EXPECT_TRUE(XmlParseInt(" 42", &i, 0, 100, XML_WHOLE, &why));
    EXPECT_EQ(i, 42);
    EXPECT_EQ(why, nullptr);
    EXPECT_FALSE(XmlParseInt("42x", &i, 0, 100, XML_WHOLE, &why));
    EXPECT_STREQ(why, "text after the number");
    EXPECT_FALSE(XmlParseInt(nullptr, &i, 0, 100, XML_WHOLE, &why));
    EXPECT_STREQ(why, "missing");
    // A clamped number is accepted and still has a reason, so why being set does not mean failure;
    // the return value decides.
    EXPECT_TRUE(XmlParseInt("400", &i, 0, 100, XML_CLAMP, &why));
    EXPECT_EQ(i, 100);
    EXPECT_STREQ(why, "outside the range");
    EXPECT_FALSE(XmlParseDouble("nan", &d, -1, 1, XML_LEADING, &why));
    EXPECT_STREQ(why, "not finite");
    // The reason pointer may be left out.
    EXPECT_TRUE(XmlParseDouble("0.5px", &d, -1, 1, XML_LEADING));
    EXPECT_EQ(d, 0.5);
    EXPECT_TRUE(engine.log.empty()) << "bare texts log nothing themselves";

    // A plain cast of these values would be undefined in C++, so the conversion gives 0 for nan
    // and holds the others at the limits. A value within range loses its fraction towards zero:
    // -2.9 becomes -2.
    EXPECT_EQ(XmlToInt(std::nan("")), 0);
    EXPECT_EQ(XmlToInt(1e300), INT_MAX);
    EXPECT_EQ(XmlToInt(-1e300), INT_MIN);
    EXPECT_EQ(XmlToInt(-2.9), -2);
    // The 64-bit form is held at the limits as well: 1 << 40 would be 0 if just its low 32 bits
    // were kept.
    EXPECT_EQ(XmlToInt(1LL << 40), INT_MAX);
    EXPECT_EQ(XmlToInt(-(1LL << 40)), INT_MIN);
    EXPECT_EQ(XmlToInt(123LL), 123);
}

TEST_F(XmlNumbers, HugeDoublesAreWrittenWhole)
{
    // The old 64-byte buffer cut these short; the file would then read back
    // a different number.
    std::string big = XmlFormatDouble(1e300);
    // 1e300 has 301 digits before the point, and the point with six decimals adds 7, so the text
    // is 308 characters long. -DBL_MAX needs a sign and 309 digits, 317 in all.
    EXPECT_EQ(big.size(), 301u + 7u);
    EXPECT_EQ(big.substr(big.size() - 7), ".000000");
    EXPECT_EQ(XmlFormatDouble(-DBL_MAX).size(), 1u + 309u + 7u);
    // Values that are not finite are written as zero, because the readers would refuse \"nan\" or
    // \"inf\" when the file is loaded.
    EXPECT_EQ(XmlFormatDouble(std::nan("")), "0.000000");
    EXPECT_EQ(XmlFormatDouble(-HUGE_VAL), "0.000000");
}

TEST_F(XmlNumbers, EarlierReadersRefuseNonFiniteValues)
{
    const TiXmlElement* e = Element("nan");
    double d = 1.0;
    float f = 1.0f;
    // These overloads take a pointer and report success; the one further down takes a default and
    // returns the value.
    EXPECT_FALSE(XmlAttrDouble(e, "v", &d));
    EXPECT_FALSE(XmlAttrFloat(e, "v", &f));
    EXPECT_EQ(XmlAttrDouble(e, "v", 2.0), 2.0);
    e = Element("1e300");
    EXPECT_FALSE(XmlAttrFloat(e, "v", &f)) << "beyond a float";
    // 1e300 passes here since these readers have no default range of a thousand million; it only
    // has to fit the type.
    EXPECT_TRUE(XmlAttrDouble(e, "v", &d));
    e = Element("12abc");
    EXPECT_EQ(XmlAttrInt(e, "v", 0), 12) << "their trailing text stays ignored";
}
