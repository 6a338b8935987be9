#ifndef SERVICES_RESOURCES_RESOURCE_LOADERS_H
#define SERVICES_RESOURCES_RESOURCE_LOADERS_H
/*
 * How the resource cache reaches the scene and particle-description classes.
 *
 * Those classes live in effects/, a layer above the cache, so the cache
 * cannot call them directly. The effects code fills this table once at
 * start-up, before the first request (the shell calls the effects layer's
 * installer). Each entry wraps exactly one operation of its class. An entry
 * left null makes its kind unavailable: requests give null and nothing is
 * cached, drawing does nothing.
 *
 * Main thread only.
 */

class CScene2D;
class CParticleDesc;
class CCpsParticleDesc;
class CBeamParticleDesc;

struct CResourceLoaders {
    // new CScene2D / delete.
    CScene2D* (*newScene)() = nullptr;
    void (*deleteScene)(CScene2D* scene) = nullptr;
    // CScene2D::Load (name, version, mode): 0 on success, -1 on failure.
    int (*loadScene)(CScene2D* scene, const char* name, int version, int mode) = nullptr;
    // The scene's frame count (its first 32-bit value).
    int (*sceneFrameCount)(const CScene2D* scene) = nullptr;
    // CScene2D::ReleaseTextures: gives the scene's textures back to the cache.
    void (*releaseSceneTextures)(CScene2D* scene) = nullptr;
    // CScene2D::Render (frame, alpha, x, y, angle, mirror, scale).
    void (*renderScene)(CScene2D* scene, int frame, double alpha, double x, double y, double angle, bool mirror,
                        double scale) = nullptr;

    // A new, freshly initialised description; its Load (file name); delete.
    CParticleDesc* (*newParticleDesc)() = nullptr;
    bool (*loadParticleDesc)(CParticleDesc* desc, const char* name) = nullptr;
    void (*deleteParticleDesc)(CParticleDesc* desc) = nullptr;

    // A new zero-filled "cpsparam" description; CCpsParticleDesc::Load; free.
    CCpsParticleDesc* (*newCpsParticleDesc)() = nullptr;
    bool (*loadCpsParticleDesc)(CCpsParticleDesc* desc, const char* name) = nullptr;
    void (*deleteCpsParticleDesc)(CCpsParticleDesc* desc) = nullptr;

    // A new, freshly initialised beam description; CBeamParticleDesc::Load; delete.
    CBeamParticleDesc* (*newBeamParticleDesc)() = nullptr;
    bool (*loadBeamParticleDesc)(CBeamParticleDesc* desc, const char* name) = nullptr;
    void (*deleteBeamParticleDesc)(CBeamParticleDesc* desc) = nullptr;
};

// The table; all null until the effects layer fills it.
extern CResourceLoaders g_resourceLoaders;

#endif
