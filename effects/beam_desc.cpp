/*
 * Reading ".psb" beam descriptions and "cpsparam" descriptions.
 *
 * Both are one element "ps" whose attributes are the fields, read in a fixed
 * order in the C locale. Every fault fails the load without a message; the
 * fields read before it keep their values.
 */
#include "effects/beam_particle_system.h"

#include <cstdlib>
#include <cstring>

#include "services/resources/resource_cache.h"
#include "services/resources/xml_helper.h"

namespace {

// Fills description objects from XML by walking tables that pair an attribute name with a pointer
// to a member, so one reader serves both description classes. Load fetches a file's text and
// passes it to Parse, which finds the root element and lets ReadAttributes write the values
// straight into the description. Beam descriptions need two further steps: Parse copies the
// texture name, and Load then asks the cache for that texture, so a beam Load can still fail after
// its text was read in full.
template <typename Desc>
struct FloatAttr {
    const char* name;
    float Desc::*field;
    bool required;
    // Taken only when required is false; the 0 in the required rows is never read.
    float def;
};

// Has no required flag or default, because ReadAttributes fails on the first integer it cannot
// read.
template <typename Desc>
struct IntAttr {
    const char* name;
    int Desc::*field;
};

// Every number lies within the readers' default range (about 1e9, finite):
// what the emitter makes of them is held again where it becomes a count.

using B = CBeamParticleDesc;
// Row order is reading order: if "Spread" fails, the rows from Tx to Direction have already been
// written. A float member without a row here keeps its previous value.
const FloatAttr<B> kBeamFloats[] = {
    { "Tx", &B::Tx, false, 0 },
    { "Ty", &B::Ty, false, 0 },
    { "Lifetime", &B::Lifetime, true, 0 },
    { "ParticleLifeMin", &B::ParticleLifeMin, true, 0 },
    { "ParticleLifeMax", &B::ParticleLifeMax, true, 0 },
    { "Direction", &B::Direction, true, 0 },
    { "Spread", &B::Spread, true, 0 },
    { "BeamWidthMin", &B::BeamWidthMin, true, 0 },
    { "BeamWidthMax", &B::BeamWidthMax, true, 0 },
    { "BeamLengthMin", &B::BeamLengthMin, true, 0 },
    { "BeamLengthMax", &B::BeamLengthMax, true, 0 },
    { "SpawnRadiusMin", &B::SpawnRadiusMin, true, 0 },
    { "SpawnRadiusMax", &B::SpawnRadiusMax, true, 0 },
    { "BeamEndWidenMin", &B::BeamEndWidenMin, true, 0 },
    { "BeamEndWidenMax", &B::BeamEndWidenMax, true, 0 },
    { "BeamLScaleMin", &B::BeamLScaleMin, true, 0 },
    { "BeamLScaleMax", &B::BeamLScaleMax, true, 0 },
    { "BeamWScaleMin", &B::BeamWScaleMin, true, 0 },
    { "BeamWScaleMax", &B::BeamWScaleMax, true, 0 },
    { "AppearingInterval", &B::AppearingInterval, true, 0 },
    { "StartRotVelMin", &B::StartRotVelMin, true, 0 },
    { "StartRotVelMax", &B::StartRotVelMax, true, 0 },
    { "RotAccelMin", &B::RotAccelMin, true, 0 },
    { "RotAccelMax", &B::RotAccelMax, true, 0 },
    { "ColorVar", &B::ColorVar, true, 0 },
    { "AlphaVar", &B::AlphaVar, true, 0 },
    { "ColorStartR", &B::ColorStartR, true, 0 },
    { "ColorStartG", &B::ColorStartG, true, 0 },
    { "ColorStartB", &B::ColorStartB, true, 0 },
    { "ColorStartA", &B::ColorStartA, true, 0 },
    { "ColorEndR", &B::ColorEndR, true, 0 },
    { "ColorEndG", &B::ColorEndG, true, 0 },
    { "ColorEndB", &B::ColorEndB, true, 0 },
    { "ColorEndA", &B::ColorEndA, true, 0 },
};
const IntAttr<B> kBeamInts[] = {
    { "BlendMode", &B::BlendMode },
    { "nEmission", &B::nEmission },
};

using C = CCpsParticleDesc;
// The two origin amplitudes default to 2 here but to 0 in the class, so a parsed description
// without them differs from a freshly constructed one.
const FloatAttr<C> kCpsFloats[] = {
    { "Lifetime", &C::Lifetime, true, 0 },
    { "ParticleLifeMin", &C::ParticleLifeMin, true, 0 },
    { "ParticleLifeMax", &C::ParticleLifeMax, true, 0 },
    { "Direction", &C::Direction, true, 0 },
    { "Spread", &C::Spread, true, 0 },
    { "SpeedMin", &C::SpeedMin, true, 0 },
    { "SpeedMax", &C::SpeedMax, true, 0 },
    { "GravityMin", &C::GravityMin, true, 0 },
    { "GravityMax", &C::GravityMax, true, 0 },
    { "RadialAccelMin", &C::RadialAccelMin, true, 0 },
    { "RadialAccelMax", &C::RadialAccelMax, true, 0 },
    { "TangentialAccelMin", &C::TangentialAccelMin, true, 0 },
    { "TangentialAccelMax", &C::TangentialAccelMax, true, 0 },
    { "InitialDistMin", &C::InitialDistMin, false, 0 },
    { "InitialDistMax", &C::InitialDistMax, false, 0 },
    { "OriginXAmplitude", &C::OriginXAmplitude, false, 2 },
    { "OriginYAmplitude", &C::OriginYAmplitude, false, 2 },
    { "ScaleStart", &C::ScaleStart, true, 0 },
    { "ScaleEnd", &C::ScaleEnd, true, 0 },
    { "ScaleVar", &C::ScaleVar, true, 0 },
    { "SpinStart", &C::SpinStart, true, 0 },
    { "SpinEnd", &C::SpinEnd, true, 0 },
    { "SpinVar", &C::SpinVar, true, 0 },
    { "AlphaMultiplierStart", &C::AlphaMultiplierStart, true, 0 },
    { "AlphaMultiplierEnd", &C::AlphaMultiplierEnd, true, 0 },
    { "AlphaVar", &C::AlphaVar, true, 0 },
};
const IntAttr<C> kCpsInts[] = {
    { "nEmission", &C::nEmission },
    { "bRelative", &C::bRelative },
    { "bAlwaysMoveParticles", &C::bAlwaysMoveParticles },
};

// The "ps" element of the text, or null.
const TiXmlElement* Root(TiXmlDocument& doc, const char* text, size_t size, const char* name)
{
    if (!text || !XmlParse(doc, text, size, name))
        return nullptr;
    // The element belongs to doc, so the caller has to keep doc alive for as long as it reads
    // attributes.
    return doc.FirstChildElement("ps");
}

// Reads the attributes of both tables; every int is required.
template <typename Desc, size_t NF, size_t NI>
bool ReadAttributes(Desc& d, const TiXmlElement* ps, const FloatAttr<Desc> (&floats)[NF], const IntAttr<Desc> (&ints)[NI])
{
    for (const FloatAttr<Desc>& a : floats) {
        if (a.required) {
            // Read into a local first, so that a failed read leaves the field as it was.
            float v;
            if (!XmlRequireFloat(ps, a.name, &v))
                return false;
            d.*a.field = v;
        } else {
            // An optional attribute is assigned even when absent, so reusing a description puts
            // the default over the earlier value.
            d.*a.field = XmlFloatOr(ps, a.name, a.def);
        }
    }
    for (const IntAttr<Desc>& a : ints)
        if (!XmlRequireInt(ps, a.name, &(d.*a.field)))
            return false;
    return true;
}

// Parses the whole text file of the given name with parse.
template <typename Desc>
bool ParseFile(Desc& d, const char* name)
{
    char* text = name ? CResourceCache::LoadTextFile(name) : nullptr;
    if (!text)
        return false;
    // The length comes from strlen, so the text has to end in a zero byte, and a zero byte inside
    // it would cut the parse short.
    bool parsed = d.Parse(text, std::strlen(text), name);
    // The buffer is this function's to release, whether or not the parse succeeded. Parse
    // therefore must not leave pointers into it in the description; the texture name is kept as a
    // std::string.
    std::free(text);
    return parsed;
}

} // namespace

bool CBeamParticleDesc::Load(const char* name)
{
    if (!ParseFile(*this, name))
        return false;
    // Has to follow the parse, which supplies textureName. Without a cache the pointer becomes
    // null and the load fails, although the parsed numbers stay in place.
    texture = g_resourceCache ? g_resourceCache->GetTexture(textureName.c_str(), false) : nullptr;
    return texture != nullptr;
}

bool CCpsParticleDesc::Load(const char* name)
{
    return ParseFile(*this, name);
}

bool CBeamParticleDesc::Parse(const char* text, size_t size, const char* name)
{
    TiXmlDocument doc;
    const TiXmlElement* ps = Root(doc, text, size, name);
    if (!ps || !ReadAttributes(*this, ps, kBeamFloats, kBeamInts))
        return false;
    // Checked last, so a missing "Tex" fails the parse after the numeric fields have been
    // replaced. The returned characters belong to doc and are copied before doc is destroyed on
    // return.
    const char* tex = ps->Attribute("Tex");
    if (!tex)
        return false;
    textureName = tex;
    return true;
}

bool CCpsParticleDesc::Parse(const char* text, size_t size, const char* name)
{
    TiXmlDocument doc;
    const TiXmlElement* ps = Root(doc, text, size, name);
    // The test of ps comes first so that a null element never reaches the attribute readers.
    return ps && ReadAttributes(*this, ps, kCpsFloats, kCpsInts);
}
