/*
 * Turns XML attribute text into checked numbers, and loads, parses and prints the TinyXML
 * documents they sit in. The Check functions judge a piece of text against a range and a form, and
 * return a verdict with a reason. The file-local readers fetch the attribute, run the check and
 * log anything refused or held. The public functions mostly wrap these two layers, and differ in
 * whether a missing attribute is logged and whether the caller gets a bool or a default. Results
 * are written only on success, so a failed read leaves the caller's variable as it was. Numbers
 * are converted in a fixed "C" locale, whatever locale the process runs in.
 */
#include "services/resources/xml_helper.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "engine/engine.h"
#include "engine/engine_hooks.h"

namespace {

// Gives the "C" locale used for converting doubles. It is made on the first call and kept for the
// life of the process, so callers must not free it. Without it, a locale with a decimal comma
// would stop reading "0.5" at the point and yield 0.
locale_t CLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

// Spelled out rather than left to isspace, whose answer depends on the locale and which is
// undefined for negative char values, as bytes above 127 can be.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

const char* SkipBlanks(const char* p)
{
    while (IsBlank(*p))
        ++p;
    return p;
}

// A named array because the readers compare the reason pointer with it to decide whether to add
// the range to the log line. A copy of the same words elsewhere would not match.
const char kOutside[] = "outside the range";

// What a check made of a text.
enum class Verdict {
    Ok,
    Clamped, // accepted, held at an end of the range
    Refused,
};

// Only blanks may follow the number in the whole form.
bool TrailingAllowed(const char* end, unsigned form)
{
    return (form & XML_LEADING) || *SkipBlanks(end) == '\0';
}

// Checks run in a fixed order: missing, no digits, trailing text, then range. XML_CLAMP therefore
// rescues only a well-formed number: for 0..255, "300" is held at 255, while "300px" in the whole
// form is refused for its trailing text. *value is written only for Ok and Clamped; *why is left
// alone for Ok.
Verdict CheckInt(const char* text, long long* value, long long lo, long long hi, unsigned form, const char** why)
{
    if (!text) {
        *why = "missing";
        return Verdict::Refused;
    }
    const char* start = SkipBlanks(text);
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would make a good
    // number look out of range.
    errno = 0;
    long long n = std::strtoll(start, &end, 10);
    bool overflow = errno == ERANGE;
    if (end == start) {
        *why = "not a number";
        return Verdict::Refused;
    }
    if (!TrailingAllowed(end, form)) {
        *why = "text after the number";
        return Verdict::Refused;
    }
    // On overflow strtoll returns the nearest end of long long, so the comparison below still
    // picks the correct side: a huge negative number is held at lo, a huge positive one at hi.
    if (overflow || n < lo || n > hi) {
        *why = kOutside;
        if (!(form & XML_CLAMP))
            return Verdict::Refused;
        *value = n < lo ? lo : hi;
        return Verdict::Clamped;
    }
    *value = n;
    return Verdict::Ok;
}

// Same order of checks as CheckInt, with one more before the range: a non-finite result is refused
// even under XML_CLAMP. So "1e999", which becomes infinity, is not held at hi, while a finite
// value just past hi is.
Verdict CheckDouble(const char* text, double* value, double lo, double hi, unsigned form, const char** why)
{
    if (!text) {
        *why = "missing";
        return Verdict::Refused;
    }
    const char* start = SkipBlanks(text);
    char* end = nullptr;
    double d = strtod_l(start, &end, CLocale());
    if (end == start) {
        *why = "not a number";
        return Verdict::Refused;
    }
    if (!TrailingAllowed(end, form)) {
        *why = "text after the number";
        return Verdict::Refused;
    }
    // NaN, infinity and what overflows to it are never a usable value.
    if (!std::isfinite(d)) {
        *why = "not finite";
        return Verdict::Refused;
    }
    if (d < lo || d > hi) {
        *why = kOutside;
        if (!(form & XML_CLAMP))
            return Verdict::Refused;
        *value = d < lo ? lo : hi;
        return Verdict::Clamped;
    }
    *value = d;
    return Verdict::Ok;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

Verdict CheckHex(const char* text, uint32_t* value, unsigned form, const char** why)
{
    if (!text) {
        *why = "missing";
        return Verdict::Refused;
    }
    const char* p = SkipBlanks(text);
    // The prefix is skipped only when a hex digit follows. A bare "0x" therefore reads as the
    // digit 0 followed by the text "x": refused in the whole form, 0 with XML_LEADING.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0)
        p += 2;
    const char* digits = p;
    uint64_t n = 0;
    bool wide = false;
    for (int d; (d = HexDigit(*p)) >= 0; ++p) {
        n = n * 16u + uint64_t(d);
        // Holding n at 32 bits keeps the next multiplication by 16 well inside 64 bits however
        // many digits follow. The flag remembers the excess, so "100000000" is refused, while
        // "00000000FF" passes as 255 because leading zeros do not count.
        if (n > 0xFFFFFFFFull) {
            wide = true;
            n = 0xFFFFFFFFull;
        }
    }
    if (p == digits) {
        *why = "not a number";
        return Verdict::Refused;
    }
    if (!TrailingAllowed(p, form)) {
        *why = "text after the number";
        return Verdict::Refused;
    }
    if (wide) {
        *why = "wider than 32 bits";
        return Verdict::Refused;
    }
    *value = uint32_t(n);
    return Verdict::Ok;
}

// One line for a refused or clamped value: where it was, what it said, why
// and what the reader did instead.
void LogValue(const TiXmlElement* e, const char* name, const char* text, const char* why, const char* range,
              const char* outcome)
{
    // With neither an engine nor a listener there is nowhere to write. This test is also what lets
    // the last branch call logLine without checking it.
    if (!g_engine && !g_engineHooks.logLine)
        return;
    const TiXmlDocument* doc = e->GetDocument();
    // The document's value is the name given to XmlParse; "xml" stands in when none was set.
    const char* file = doc && doc->Value() && *doc->Value() ? doc->Value() : "xml";
    char line[512];
    std::snprintf(line, sizeof line, "%.200s:%d: <%.40s %.40s=\"%.40s\"> %s: %s%s", file, e->Row(), e->Value(), name,
                  text ? text : "", outcome, why, range);
    // Without an engine (tools, readers tried alone) the line still reaches
    // whoever listens.
    if (g_engine)
        g_engine->System_Log("%s", line);
    else
        g_engineHooks.logLine(line);
}

// The leading space lets the range follow the reason directly, as in "outside the range 0..255".
std::string IntRange(long long lo, long long hi)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, " %lld..%lld", lo, hi);
    return buf;
}

std::string DoubleRange(double lo, double hi)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, " %g..%g", lo, hi);
    return buf;
}

const char* Text(const TiXmlElement* e, const char* name)
{
    return e && name ? e->Attribute(name) : nullptr;
}

// What the callers of the readers ask for beside the range.
enum class Missing { Silent, Logged };

// Returns true for a clamped value as well as a good one, but logs the clamped one. The parameter
// instead is the outcome logged for a refusal, so that the line says whether a default was kept.
// An absent attribute is logged only for Missing::Logged, and only when e and name exist, since
// LogValue reads through e.
bool ReadLongLong(const TiXmlElement* e, const char* name, long long* out, long long lo, long long hi, unsigned form,
                  Missing missing, const char* instead)
{
    const char* text = Text(e, name);
    if (!text) {
        if (missing == Missing::Logged && e && name)
            LogValue(e, name, "", "missing", "", "required");
        return false;
    }
    const char* why = "";
    long long v = 0;
    Verdict verdict = CheckInt(text, &v, lo, hi, form, &why);
    if (verdict != Verdict::Ok) {
        std::string range = why == kOutside ? IntRange(lo, hi) : std::string();
        LogValue(e, name, text, why, range.c_str(), verdict == Verdict::Clamped ? "held at the nearest end" : instead);
        if (verdict == Verdict::Refused)
            return false;
    }
    *out = v;
    return true;
}

// The double twin of ReadLongLong; the two must stay in step in what they log and when they return
// true.
bool ReadDoubleChecked(const TiXmlElement* e, const char* name, double* out, double lo, double hi, unsigned form,
                       Missing missing, const char* instead)
{
    const char* text = Text(e, name);
    if (!text) {
        if (missing == Missing::Logged && e && name)
            LogValue(e, name, "", "missing", "", "required");
        return false;
    }
    const char* why = "";
    double v = 0;
    Verdict verdict = CheckDouble(text, &v, lo, hi, form, &why);
    if (verdict != Verdict::Ok) {
        std::string range = why == kOutside ? DoubleRange(lo, hi) : std::string();
        LogValue(e, name, text, why, range.c_str(), verdict == Verdict::Clamped ? "held at the nearest end" : instead);
        if (verdict == Verdict::Refused)
            return false;
    }
    *out = v;
    return true;
}

// A float's range never reaches beyond what a float can hold.
void FloatRange(double* lo, double* hi)
{
    if (*lo < -double(FLT_MAX))
        *lo = -double(FLT_MAX);
    if (*hi > double(FLT_MAX))
        *hi = double(FLT_MAX);
}

const char kRefused[] = "refused";
const char kDefaultKept[] = "refused, default kept";

} // namespace

// Replaces whatever doc held. The name is only a label for later log lines; nothing is opened
// here.
bool XmlParse(TiXmlDocument& doc, const void* data, size_t size, const char* name)
{
    doc.Clear();
    if (name)
        doc.SetValue(name);
    // The parser needs text ending in a null, which a raw buffer of size bytes need not have;
    // hence the copy.
    std::string text(static_cast<const char*>(data), size);
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    return !doc.Error();
}

bool XmlLoad(TiXmlDocument& doc, const char* name)
{
    doc.Clear();
    if (!g_engine || !name)
        return false;
    uint32_t size = 0;
    void* data = g_engine->Resource_Load(name, &size);
    if (!data)
        return false;
    bool ok = XmlParse(doc, data, size, name);
    // Freed whether or not the parse succeeded. XmlParse worked on its own copy, so doc does not
    // point into this buffer.
    g_engine->Resource_Free(data);
    return ok;
}

// The bare conversion with strtod's contract: no range check, and infinity or NaN can come back.
double XmlStrToDouble(const char* text, char** end)
{
    return strtod_l(text, end, CLocale());
}

// ---------------------------------------------------------------------------
// Checked readers

bool XmlReadInt(const TiXmlElement* e, const char* name, int* out, int lo, int hi, unsigned form)
{
    long long v;
    // The range is given in ints, so a value that passes, clamped or not, always fits the
    // narrowing below.
    if (!ReadLongLong(e, name, &v, lo, hi, form, Missing::Silent, kRefused))
        return false;
    *out = int(v);
    return true;
}

bool XmlReadFloat(const TiXmlElement* e, const char* name, float* out, double lo, double hi, unsigned form)
{
    FloatRange(&lo, &hi);
    double v;
    if (!ReadDoubleChecked(e, name, &v, lo, hi, form, Missing::Silent, kRefused))
        return false;
    *out = float(v);
    return true;
}

bool XmlReadDouble(const TiXmlElement* e, const char* name, double* out, double lo, double hi, unsigned form)
{
    return ReadDoubleChecked(e, name, out, lo, hi, form, Missing::Silent, kRefused);
}

// An absent attribute gives def silently; a refused one gives def and a log line. The default
// itself is not checked against lo..hi.
int XmlIntOr(const TiXmlElement* e, const char* name, int def, int lo, int hi, unsigned form)
{
    long long v;
    return ReadLongLong(e, name, &v, lo, hi, form, Missing::Silent, kDefaultKept) ? int(v) : def;
}

float XmlFloatOr(const TiXmlElement* e, const char* name, float def, double lo, double hi, unsigned form)
{
    FloatRange(&lo, &hi);
    double v;
    return ReadDoubleChecked(e, name, &v, lo, hi, form, Missing::Silent, kDefaultKept) ? float(v) : def;
}

double XmlDoubleOr(const TiXmlElement* e, const char* name, double def, double lo, double hi, unsigned form)
{
    double v;
    return ReadDoubleChecked(e, name, &v, lo, hi, form, Missing::Silent, kDefaultKept) ? v : def;
}

// Differs from XmlReadInt only in logging an absent attribute as "required".
bool XmlRequireInt(const TiXmlElement* e, const char* name, int* out, int lo, int hi, unsigned form)
{
    long long v;
    if (!ReadLongLong(e, name, &v, lo, hi, form, Missing::Logged, kRefused))
        return false;
    *out = int(v);
    return true;
}

bool XmlRequireFloat(const TiXmlElement* e, const char* name, float* out, double lo, double hi, unsigned form)
{
    FloatRange(&lo, &hi);
    double v;
    if (!ReadDoubleChecked(e, name, &v, lo, hi, form, Missing::Logged, kRefused))
        return false;
    *out = float(v);
    return true;
}

bool XmlRequireDouble(const TiXmlElement* e, const char* name, double* out, double lo, double hi, unsigned form)
{
    return ReadDoubleChecked(e, name, out, lo, hi, form, Missing::Logged, kRefused);
}

bool XmlReadHex(const TiXmlElement* e, const char* name, uint32_t* out, unsigned form)
{
    const char* text = Text(e, name);
    if (!text)
        return false;
    const char* why = "";
    // CheckHex writes only when it returns Ok, so out can be passed straight in. There is no
    // clamped verdict for hex.
    if (CheckHex(text, out, form, &why) != Verdict::Ok) {
        LogValue(e, name, text, why, "", kRefused);
        return false;
    }
    return true;
}

// Lets a caller that rejects a value by its own rule report it in the same form as the readers
// here.
void XmlLogRefusal(const TiXmlElement* e, const char* name, const char* why)
{
    if (e && name)
        LogValue(e, name, e->Attribute(name), why ? why : "", "", kRefused);
}

// Works on plain text and logs nothing; the reason goes to *why, which may be null. A clamped
// value returns true with a reason set: "12" in 0..10 with XML_CLAMP gives 10 and "outside the
// range". Callers who care must test *why as well as the result. The reasons are constant strings
// and need no freeing.
bool XmlParseInt(const char* text, int* out, int lo, int hi, unsigned form, const char** why)
{
    const char* reason = "";
    long long v = 0;
    Verdict verdict = CheckInt(text, &v, lo, hi, form, &reason);
    if (why)
        *why = verdict == Verdict::Ok ? nullptr : reason;
    if (verdict == Verdict::Refused)
        return false;
    *out = int(v);
    return true;
}

bool XmlParseDouble(const char* text, double* out, double lo, double hi, unsigned form, const char** why)
{
    const char* reason = "";
    double v = 0;
    Verdict verdict = CheckDouble(text, &v, lo, hi, form, &reason);
    if (why)
        *why = verdict == Verdict::Ok ? nullptr : reason;
    if (verdict == Verdict::Refused)
        return false;
    *out = v;
    return true;
}

bool XmlParseHex(const char* text, uint32_t* out, unsigned form, const char** why)
{
    const char* reason = "";
    uint32_t v = 0;
    Verdict verdict = CheckHex(text, &v, form, &reason);
    if (why)
        *why = verdict == Verdict::Ok ? nullptr : reason;
    if (verdict != Verdict::Ok)
        return false;
    *out = v;
    return true;
}

// Converting a double outside int's range is undefined, so NaN becomes 0 and large values stop at
// the ends. Others are cut towards zero: -2.7 gives -2.
int XmlToInt(double v)
{
    if (!(v == v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

int XmlToInt(long long v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return int(v);
}

// ---------------------------------------------------------------------------
// The earlier readers: lenient text, the whole range, never a non-finite value

bool XmlAttrDouble(const TiXmlElement* e, const char* name, double* out)
{
    return XmlReadDouble(e, name, out, -DBL_MAX, DBL_MAX, XML_LEADING);
}

bool XmlAttrFloat(const TiXmlElement* e, const char* name, float* out)
{
    return XmlReadFloat(e, name, out, -DBL_MAX, DBL_MAX, XML_LEADING);
}

// Reads the leading number, so "12px" gives 12 and "3.7" gives 3. Unlike the two above, it clamps:
// "99999999999" gives INT_MAX with a log line.
bool XmlAttrInt(const TiXmlElement* e, const char* name, int* out)
{
    return XmlReadInt(e, name, out, INT_MIN, INT_MAX, XML_LEADING | XML_CLAMP);
}

double XmlAttrDouble(const TiXmlElement* e, const char* name, double def)
{
    // Passing &def selects the overload with the out pointer. It writes only on success, so def
    // survives an absent or refused value.
    XmlAttrDouble(e, name, &def);
    return def;
}

float XmlAttrFloat(const TiXmlElement* e, const char* name, float def)
{
    XmlAttrFloat(e, name, &def);
    return def;
}

int XmlAttrInt(const TiXmlElement* e, const char* name, int def)
{
    XmlAttrInt(e, name, &def);
    return def;
}

// An attribute present but empty gives "", not def. The pointer belongs to the element and lasts
// no longer than the attribute's value.
const char* XmlAttrText(const TiXmlElement* e, const char* name, const char* def)
{
    const char* v = e ? e->Attribute(name) : nullptr;
    return v ? v : def;
}

std::string XmlFormatDouble(double value)
{
    if (!std::isfinite(value))
        value = 0.0;
    // The largest double written with "%f" takes 309 digits, a sign, a point
    // and six decimals: a buffer of 400 holds any of them whole.
    char buf[400];
    // uselocale changes only the calling thread, and the old locale is put back straight after, so
    // the output has a decimal point without disturbing other code. 0.5 becomes "0.500000";
    // anything below half a millionth in size is written as zero.
    locale_t old = uselocale(CLocale());
    std::snprintf(buf, sizeof(buf), "%f", value);
    uselocale(old);
    return buf;
}

// Stores the text from XmlFormatDouble, so only six decimals survive a write and read back. Here e
// must not be null.
void XmlSetDouble(TiXmlElement* e, const char* name, double value)
{
    e->SetAttribute(name, XmlFormatDouble(value).c_str());
}

std::string XmlPrint(const TiXmlDocument& doc)
{
    TiXmlPrinter printer;
    doc.Accept(&printer);
    // Copied into the returned string before the printer, which owns the text, is destroyed.
    return printer.CStr();
}
