#ifndef SERVICES_RESOURCES_XML_HELPER_H
#define SERVICES_RESOURCES_XML_HELPER_H
/*
 * The one road to the game's XML files, and the one way to read a number
 * from any file.
 *
 * Every file is parsed in TinyXML's legacy encoding, so single-byte texts
 * above 127 survive as they are, and a file may hold several top-level
 * elements (walk them with FirstChildElement / NextSiblingElement of the
 * document). Numbers are read and written in the C locale whatever the
 * process locale is.
 *
 * Checked number readers
 * ----------------------
 * A file is outside input: a modder or a damaged download can put anything
 * in it. Every number the game reads from a file goes through the readers
 * below, which never give NaN or infinity, never a value outside the range
 * the caller names, never overflow, and take trailing text only where the
 * caller says the file's format allows it. A value they refuse leaves the
 * output untouched and costs one log line, e.g.
 *
 *   dialogs\options.xml:12: <Button x="1e300"> refused: outside -1e+06..1e+06
 *
 * Typical use in a loader:
 *
 *   int z = XmlIntOr(e, "z", 0, 0, 100000);           // default when absent or refused
 *   double x = XmlDoubleOr(e, "x", 0, -XML_COORD_LIMIT, XML_COORD_LIMIT);
 *   int w;
 *   if (!XmlRequireInt(e, "w", &w, 0, XML_COORD_LIMIT)) // the element is skipped
 *       return false;
 *
 * Give the range that later arithmetic can take without overflow: with the
 * default limits (about 1e9) a sum of two values still fits an int and a
 * product of two fits 64 bits; positions and sizes in virtual pixels take
 * XML_COORD_LIMIT, so that scaling and adding them stays far from the
 * limits of int. Arithmetic that goes beyond one sum is done in 64 bits or
 * in double and brought back with XmlToInt.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include <tinyxml.h>

// Parses size bytes (no terminating NUL needed). False when the text does
// not parse; the document then holds what was read before the error. The
// name (may be null) is the document's name in the log lines of the number
// readers.
bool XmlParse(TiXmlDocument& doc, const void* data, size_t size, const char* name = nullptr);

// Loads a file through Engine::Resource_Load (pack first, then disk) and
// parses it; the document takes the file's name. False when the file is
// missing or does not parse.
bool XmlLoad(TiXmlDocument& doc, const char* name);

// strtod in the C locale (no checks: use the readers below for numbers
// from files).
double XmlStrToDouble(const char* text, char** end);

// ---------------------------------------------------------------------------
// Checked number readers

// The default range of the readers: any value a file needs, and small
// enough that a sum of two fits an int and a product of two fits 64 bits.
constexpr int XML_INT_LIMIT = 1000000000;
constexpr double XML_NUMBER_LIMIT = 1.0e9;
// Positions, sizes and offsets in virtual pixels (the screen is 1366 by
// 768; layouts park elements far outside it, never this far).
constexpr int XML_COORD_LIMIT = 1000000;

// How much text a number may carry, and what a value outside the range
// does. Combine with |.
enum XmlNumberForm : unsigned {
    // The attribute is the number and nothing else; blanks around it are
    // allowed ("12", " 12 "), "12abc" and "" are refused.
    XML_WHOLE = 0,
    // A number at the start of the text is taken, whatever follows ("12abc"
    // gives 12), as C's strtol and strtod read. For formats that rely on it.
    XML_LEADING = 1u << 0,
    // A finite value outside the range is held at its nearest end (and
    // logged) instead of refused. For records whose counts saturate.
    XML_CLAMP = 1u << 1,
};

// Attribute name of e as a number in lo..hi. True and *out set when the
// attribute is there and acceptable; false with *out untouched when it is
// missing (silently) or refused (one log line). A null e or name is
// "missing". Floats are checked in double before they are narrowed.
bool XmlReadInt(const TiXmlElement* e, const char* name, int* out, int lo = -XML_INT_LIMIT,
                int hi = XML_INT_LIMIT, unsigned form = XML_WHOLE);
bool XmlReadFloat(const TiXmlElement* e, const char* name, float* out, double lo = -XML_NUMBER_LIMIT,
                  double hi = XML_NUMBER_LIMIT, unsigned form = XML_WHOLE);
bool XmlReadDouble(const TiXmlElement* e, const char* name, double* out, double lo = -XML_NUMBER_LIMIT,
                   double hi = XML_NUMBER_LIMIT, unsigned form = XML_WHOLE);

// The value, or def when the attribute is missing or refused (the log line
// then says the default was kept). def itself is not checked.
int XmlIntOr(const TiXmlElement* e, const char* name, int def, int lo = -XML_INT_LIMIT, int hi = XML_INT_LIMIT,
             unsigned form = XML_WHOLE);
float XmlFloatOr(const TiXmlElement* e, const char* name, float def, double lo = -XML_NUMBER_LIMIT,
                 double hi = XML_NUMBER_LIMIT, unsigned form = XML_WHOLE);
double XmlDoubleOr(const TiXmlElement* e, const char* name, double def, double lo = -XML_NUMBER_LIMIT,
                   double hi = XML_NUMBER_LIMIT, unsigned form = XML_WHOLE);

// Required attributes: as XmlRead*, but a missing one is logged too. The
// caller fails or skips what needs it.
bool XmlRequireInt(const TiXmlElement* e, const char* name, int* out, int lo = -XML_INT_LIMIT,
                   int hi = XML_INT_LIMIT, unsigned form = XML_WHOLE);
bool XmlRequireFloat(const TiXmlElement* e, const char* name, float* out, double lo = -XML_NUMBER_LIMIT,
                     double hi = XML_NUMBER_LIMIT, unsigned form = XML_WHOLE);
bool XmlRequireDouble(const TiXmlElement* e, const char* name, double* out, double lo = -XML_NUMBER_LIMIT,
                      double hi = XML_NUMBER_LIMIT, unsigned form = XML_WHOLE);

// An unsigned base-16 attribute of at most 8 digits (32 bits), with or
// without "0x"; no sign. Missing: false, silent; refused: false, logged.
bool XmlReadHex(const TiXmlElement* e, const char* name, uint32_t* out, unsigned form = XML_WHOLE);

// One line in the readers' form for a value that the caller refuses by a
// rule of its own (e.g. a period too short to animate): "<file>:<line>:
// <element name="text"> refused: <why>".
void XmlLogRefusal(const TiXmlElement* e, const char* name, const char* why);

// The same checks on a bare text (INI values, parts of an attribute). No
// log line: *why (may be null) gets the reason of a refusal, a static
// string. A null text is refused as "missing".
bool XmlParseInt(const char* text, int* out, int lo, int hi, unsigned form, const char** why = nullptr);
bool XmlParseDouble(const char* text, double* out, double lo, double hi, unsigned form, const char** why = nullptr);
bool XmlParseHex(const char* text, uint32_t* out, unsigned form, const char** why = nullptr);

// A double that arithmetic on file numbers produced, as an int: truncated
// toward zero, held at the limits of int, NaN gives 0. The last step before
// a computed value becomes a pixel, a count or an index.
int XmlToInt(double v);
// A 64-bit result held at the limits of int.
int XmlToInt(long long v);

// ---------------------------------------------------------------------------
// The earlier attribute readers, kept for code not yet moved to the readers
// above. They now go through the same checks: the whole range of int (out
// of it saturates), any finite double, trailing text ignored (as C's strtod
// and strtol read), non-finite values refused with a log line. New code
// uses XmlRead* / XmlIntOr / XmlRequire* with a range.
bool XmlAttrDouble(const TiXmlElement* e, const char* name, double* out);
bool XmlAttrFloat(const TiXmlElement* e, const char* name, float* out);
bool XmlAttrInt(const TiXmlElement* e, const char* name, int* out);
double XmlAttrDouble(const TiXmlElement* e, const char* name, double def);
float XmlAttrFloat(const TiXmlElement* e, const char* name, float def);
int XmlAttrInt(const TiXmlElement* e, const char* name, int def);

// The attribute's text or def.
const char* XmlAttrText(const TiXmlElement* e, const char* name, const char* def);

// "%f" in the C locale (TinyXML's own double setter loses digits). Any
// finite value is written whole, however long; NaN and infinity are
// written as 0.
std::string XmlFormatDouble(double value);
void XmlSetDouble(TiXmlElement* e, const char* name, double value);

// The document as text, as TinyXML prints it.
std::string XmlPrint(const TiXmlDocument& doc);

#endif
