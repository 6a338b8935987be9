/*
 * Reading ".psi" particle descriptions.
 *
 * The file is one element "ps" whose attributes are the fields. The floats
 * are read in a fixed order, then the ints, then the texture name; the first
 * required float that is missing or not a number ends the load (the fields
 * read before it keep their values). Ints are all optional and read 0 when
 * absent. Numbers are read in the C locale.
 */
#include "effects/particle_system.h"

#include <cstdlib>
#include <cstring>

#include "platform/dialogs.h"
#include "platform/platform.h"
#include "services/resources/resource_cache.h"
#include "services/resources/xml_helper.h"

namespace {

struct FloatAttr {
    const char* name;
    float CParticleDesc::*field;
    bool required;
    float def;
};

const FloatAttr kFloats[] = {
    { "Lifetime", &CParticleDesc::Lifetime, true, 0 },
    { "ParticleLifeMin", &CParticleDesc::ParticleLifeMin, true, 0 },
    { "ParticleLifeMax", &CParticleDesc::ParticleLifeMax, true, 0 },
    { "Direction", &CParticleDesc::Direction, true, 0 },
    { "Spread", &CParticleDesc::Spread, true, 0 },
    { "SpeedMin", &CParticleDesc::SpeedMin, true, 0 },
    { "SpeedMax", &CParticleDesc::SpeedMax, true, 0 },
    { "GravityMin", &CParticleDesc::GravityMin, true, 0 },
    { "GravityMax", &CParticleDesc::GravityMax, true, 0 },
    { "RadialAccelMin", &CParticleDesc::RadialAccelMin, true, 0 },
    { "RadialAccelMax", &CParticleDesc::RadialAccelMax, true, 0 },
    { "TangentialAccelMin", &CParticleDesc::TangentialAccelMin, true, 0 },
    { "TangentialAccelMax", &CParticleDesc::TangentialAccelMax, true, 0 },
    { "InitialDistMin", &CParticleDesc::InitialDistMin, false, 0 },
    { "InitialDistMax", &CParticleDesc::InitialDistMax, false, 0 },
    { "FadeIn", &CParticleDesc::FadeIn, false, 0 },
    { "FadeOut", &CParticleDesc::FadeOut, false, 0 },
    { "OriginXAmplitude", &CParticleDesc::OriginXAmplitude, false, 2 },
    { "OriginYAmplitude", &CParticleDesc::OriginYAmplitude, false, 2 },
    { "SizeStart", &CParticleDesc::SizeStart, true, 0 },
    { "SizeEnd", &CParticleDesc::SizeEnd, true, 0 },
    { "SizeVar", &CParticleDesc::SizeVar, true, 0 },
    { "SpinStart", &CParticleDesc::SpinStart, true, 0 },
    { "SpinEnd", &CParticleDesc::SpinEnd, true, 0 },
    { "SpinVar", &CParticleDesc::SpinVar, true, 0 },
    { "ColorVar", &CParticleDesc::ColorVar, true, 0 },
    { "AlphaVar", &CParticleDesc::AlphaVar, true, 0 },
    { "dtDivider", &CParticleDesc::dtDivider, false, 1 },
    { "PositionX", &CParticleDesc::PositionX, false, -10000 },
    { "PositionY", &CParticleDesc::PositionY, false, -10000 },
    { "ColorStartR", &CParticleDesc::ColorStartR, true, 0 },
    { "ColorStartG", &CParticleDesc::ColorStartG, true, 0 },
    { "ColorStartB", &CParticleDesc::ColorStartB, true, 0 },
    { "ColorStartA", &CParticleDesc::ColorStartA, true, 0 },
    { "ColorEndR", &CParticleDesc::ColorEndR, true, 0 },
    { "ColorEndG", &CParticleDesc::ColorEndG, true, 0 },
    { "ColorEndB", &CParticleDesc::ColorEndB, true, 0 },
    { "ColorEndA", &CParticleDesc::ColorEndA, true, 0 },
};

struct IntAttr {
    const char* name;
    int CParticleDesc::*field;
    int limit; // the value lies within -limit .. limit
};

// The quad's size and hot spot are pixels; the others flags and a rate.
const IntAttr kInts[] = {
    { "BlendMode", &CParticleDesc::BlendMode, XML_INT_LIMIT },
    { "ParticleHotX", &CParticleDesc::ParticleHotX, XML_COORD_LIMIT },
    { "ParticleHotY", &CParticleDesc::ParticleHotY, XML_COORD_LIMIT },
    { "ParticleWidth", &CParticleDesc::ParticleWidth, XML_COORD_LIMIT },
    { "ParticleHeight", &CParticleDesc::ParticleHeight, XML_COORD_LIMIT },
    { "nEmission", &CParticleDesc::nEmission, XML_INT_LIMIT },
    { "bRelative", &CParticleDesc::bRelative, XML_INT_LIMIT },
    { "bRandomAngle", &CParticleDesc::bRandomAngle, XML_INT_LIMIT },
};

void ShowError(const char* text, const char* caption)
{
    if (g_platform && g_platform->dialogs)
        g_platform->dialogs->MessageBox(text, caption, MessageBoxIcon::Error);
}

} // namespace

bool CParticleDesc::Load(const char* name)
{
    if (!name)
        return false;
    char* text = CResourceCache::LoadTextFile(name);
    if (!text) {
        ShowError(name, "Cannot find particle");
        return false;
    }
    bool parsed = Parse(text, std::strlen(text), name);
    std::free(text);
    if (!parsed)
        return false;
    texture = g_resourceCache ? g_resourceCache->GetTexture(textureName.c_str(), false) : nullptr;
    if (!texture) {
        ShowError(textureName.c_str(), "Cannot find texture for particle");
        return false;
    }
    return true;
}

bool CParticleDesc::Parse(const char* text, size_t size, const char* name)
{
    if (!text)
        return false;
    TiXmlDocument doc;
    if (!XmlParse(doc, text, size, name))
        return false;
    const TiXmlElement* ps = doc.FirstChildElement("ps");
    if (!ps)
        return false;

    // Every number within the readers' default range (about 1e9, finite):
    // what the emitter makes of them is held again where it becomes a count.
    for (const FloatAttr& a : kFloats) {
        if (a.required) {
            float v;
            if (!XmlRequireFloat(ps, a.name, &v))
                return false;
            this->*a.field = v;
        } else {
            this->*a.field = XmlFloatOr(ps, a.name, a.def);
        }
    }
    for (const IntAttr& a : kInts)
        this->*a.field = XmlIntOr(ps, a.name, 0, -a.limit, a.limit);

    const char* tex = ps->Attribute("Tex");
    if (!tex)
        return false;
    textureName = tex;
    return true;
}
