/*
 * The resource cache lives below the effects, so it makes their
 * descriptions through a table of functions that this file fills.
 */
#include "effects/effects_loaders.h"

#include "effects/beam_particle_system.h"
#include "effects/particle_system.h"
#include "effects/scene.h"
#include "services/resources/resource_loaders.h"

namespace {

template <typename Desc>
Desc* NewDesc()
{
    return new Desc();
}

template <typename Desc>
bool LoadDesc(Desc* desc, const char* name)
{
    return desc && desc->Load(name);
}

template <typename Desc>
void DeleteDesc(Desc* desc)
{
    delete desc;
}

} // namespace

void Effects_InstallResourceLoaders()
{
    CResourceLoaders& L = g_resourceLoaders;
    L.newParticleDesc = NewDesc<CParticleDesc>;
    L.loadParticleDesc = LoadDesc<CParticleDesc>;
    L.deleteParticleDesc = DeleteDesc<CParticleDesc>;
    L.newCpsParticleDesc = NewDesc<CCpsParticleDesc>;
    L.loadCpsParticleDesc = LoadDesc<CCpsParticleDesc>;
    L.deleteCpsParticleDesc = DeleteDesc<CCpsParticleDesc>;
    L.newBeamParticleDesc = NewDesc<CBeamParticleDesc>;
    L.loadBeamParticleDesc = LoadDesc<CBeamParticleDesc>;
    L.deleteBeamParticleDesc = DeleteDesc<CBeamParticleDesc>;
    Scene_InstallResourceLoaders();
}
