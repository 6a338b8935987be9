#ifndef SERVICES_RESOURCES_XML_HELPER_H
#define SERVICES_RESOURCES_XML_HELPER_H
/*
 * The one road to the game's XML files.
 *
 * Every file is parsed in TinyXML's legacy encoding, so single-byte texts
 * above 127 survive as they are, and a file may hold several top-level
 * elements (walk them with FirstChildElement / NextSiblingElement of the
 * document). Numbers are read and written in the C locale whatever the
 * process locale is.
 */
#include <cstddef>
#include <string>

#include <tinyxml.h>

// Parses size bytes (no terminating NUL needed). False when the text does
// not parse; the document then holds what was read before the error.
bool XmlParse(TiXmlDocument& doc, const void* data, size_t size);

// Loads a file through Engine::Resource_Load (pack first, then disk) and
// parses it. False when the file is missing or does not parse.
bool XmlLoad(TiXmlDocument& doc, const char* name);

// strtod in the C locale.
double XmlStrToDouble(const char* text, char** end);

// Attribute readers: true and the value when the attribute exists and is a
// number (leading blanks allowed, trailing text ignored as C's strtod and
// strtol do); false and *out untouched otherwise. Integers saturate at the
// limits of int instead of overflowing.
bool XmlAttrDouble(const TiXmlElement* e, const char* name, double* out);
bool XmlAttrFloat(const TiXmlElement* e, const char* name, float* out);
bool XmlAttrInt(const TiXmlElement* e, const char* name, int* out);

// The attribute's value or def.
double XmlAttrDouble(const TiXmlElement* e, const char* name, double def);
float XmlAttrFloat(const TiXmlElement* e, const char* name, float def);
int XmlAttrInt(const TiXmlElement* e, const char* name, int def);
const char* XmlAttrText(const TiXmlElement* e, const char* name, const char* def);

// "%f" in the C locale (TinyXML's own double setter loses digits).
std::string XmlFormatDouble(double value);
void XmlSetDouble(TiXmlElement* e, const char* name, double value);

// The document as text, as TinyXML prints it.
std::string XmlPrint(const TiXmlDocument& doc);

#endif
