#include "services/resources/xml_helper.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "engine/engine.h"

namespace {

locale_t CLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

} // namespace

bool XmlParse(TiXmlDocument& doc, const void* data, size_t size)
{
    doc.Clear();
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
    bool ok = XmlParse(doc, data, size);
    g_engine->Resource_Free(data);
    return ok;
}

double XmlStrToDouble(const char* text, char** end)
{
    return strtod_l(text, end, CLocale());
}

bool XmlAttrDouble(const TiXmlElement* e, const char* name, double* out)
{
    const char* v = e ? e->Attribute(name) : nullptr;
    if (!v)
        return false;
    char* end = nullptr;
    double d = XmlStrToDouble(v, &end);
    if (end == v)
        return false;
    *out = d;
    return true;
}

bool XmlAttrFloat(const TiXmlElement* e, const char* name, float* out)
{
    double d;
    if (!XmlAttrDouble(e, name, &d))
        return false;
    *out = float(d);
    return true;
}

bool XmlAttrInt(const TiXmlElement* e, const char* name, int* out)
{
    const char* v = e ? e->Attribute(name) : nullptr;
    if (!v)
        return false;
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(v, &end, 10);
    if (end == v)
        return false;
    if (n > INT_MAX)
        n = INT_MAX;
    if (n < INT_MIN)
        n = INT_MIN;
    *out = int(n);
    return true;
}

double XmlAttrDouble(const TiXmlElement* e, const char* name, double def)
{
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

const char* XmlAttrText(const TiXmlElement* e, const char* name, const char* def)
{
    const char* v = e ? e->Attribute(name) : nullptr;
    return v ? v : def;
}

std::string XmlFormatDouble(double value)
{
    locale_t old = uselocale(CLocale());
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%f", value);
    uselocale(old);
    return buf;
}

void XmlSetDouble(TiXmlElement* e, const char* name, double value)
{
    e->SetAttribute(name, XmlFormatDouble(value).c_str());
}

std::string XmlPrint(const TiXmlDocument& doc)
{
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return printer.CStr();
}
