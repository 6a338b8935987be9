#ifndef SERVICES_RESOURCES_RESOURCE_CACHE_H
#define SERVICES_RESOURCES_RESOURCE_CACHE_H
/*
 * The resource cache: one shared, loaded object per resource name.
 *
 * Scenes, whole files, textures and texture-pack regions, fonts and the
 * three kinds of particle description are loaded on first request (fonts
 * and texture packs in bulk by LoadFonts and LoadTexturePack) and kept
 * until the cache is destroyed or, for textures and scenes, given back by
 * every holder. Callers never free what the cache hands out.
 *
 * Names are used as given (relative paths with backslashes). Every list but
 * the fonts compares names without regard to ASCII letter case; font names
 * match exactly. A failed load caches nothing, so a later request tries
 * again. Scenes and particle descriptions are made through
 * g_resourceLoaders (services/resources/resource_loaders.h).
 *
 * Main thread only.
 */
#include <cstdint>
#include <list>
#include <memory>
#include <string>

class CBeamParticleDesc;
class CCpsParticleDesc;
class CFont;
class CParticleDesc;
class CScene2D;
class CTexture;

// A whole file as the engine's loader returned it.
struct ResourceBytes {
    void* data;
    uint32_t size;
};

class CResourceCache {
public:
    CResourceCache();
    // Frees everything, list by list: file bytes, textures (atlases once,
    // regions never own one), fonts, particle, cps and beam descriptions,
    // scenes (after giving back their textures).
    ~CResourceCache();
    CResourceCache(const CResourceCache&) = delete;
    CResourceCache& operator=(const CResourceCache&) = delete;

    // The scene (new CScene2D, Load (name, 2, 0)), kept only when it loads
    // and has at least one frame; else null. Every call counts one holder.
    CScene2D* GetScene(const char* name);
    // The whole file; with onlyCached, null unless it was loaded before.
    ResourceBytes* GetBytes(const char* name, bool onlyCached);
    // The picture: a whole texture (loaded on a miss, with mipmaps when
    // asked; the flag of the first request stays) or a texture-pack region.
    // Null when it does not load. Every call counts one holder.
    CTexture* GetTexture(const char* name, bool mipmap);
    // A picture of the caller's own with the pixels of picture (for a
    // texture-pack region, only the region's): a new texture that no
    // request by name finds, so changing its pixels changes nobody else's
    // picture. One holder; ReleaseTexture frees it. Null when picture is
    // null or the copy cannot be made (no texture, a lock fails).
    CTexture* CopyTexture(const CTexture* picture);
    // A font made by LoadFonts or CreateFont; never loaded on demand.
    CFont* GetFont(const char* name);
    // Particle descriptions; null when the description does not load.
    CParticleDesc* GetParticleDesc(const char* name);
    CCpsParticleDesc* GetCpsParticleDesc(const char* name);
    CBeamParticleDesc* GetBeamParticleDesc(const char* name);

    // The whole file followed by a 0 byte, or null. Not cached; the caller
    // frees the text with free(). Needs no cache object.
    static char* LoadTextFile(const char* name);

    // Gives back one holder's scene or texture. When the last holder lets go
    // the object is freed (a scene first gives back its textures), and a
    // later request loads it anew. Texture-pack regions are never freed
    // here. A pointer the cache does not hold, or null, is ignored.
    void ReleaseScene(CScene2D* scene);
    void ReleaseTexture(CTexture* texture);

    // Writes the current screen scale into every font; always true.
    bool RescaleFonts();
    // Makes the fonts of "fonts\fonts.xml" in order, stopping at the first
    // one that is incomplete or does not load. True when every "font"
    // element made a font; the fonts made before a failure stay.
    bool LoadFonts();
    // A font from "fonts\" + fnt and "fonts\" + tex with the given scale
    // factors, appended to the font list; null when it does not load.
    CFont* CreateFont(const char* name, const char* tex, const char* fnt, double scaleX, double scaleY);
    // Reads a texture-pack file: its atlas becomes a texture entry of its
    // own and every complete "texture" child a region entry. False when the
    // file, its "texpack" element, its "file" or the atlas is missing, or
    // when any child was incomplete or outside the atlas (those are skipped).
    bool LoadTexturePack(const char* file);

private:
    struct SceneEntry;
    struct BytesEntry;
    struct TextureEntry;
    struct FontEntry;
    template <class T>
    struct DescEntry;

    CTexture* LoadTexture(const char* name, bool mipmap);

    std::list<SceneEntry> m_scenes;
    std::list<BytesEntry> m_bytes;
    std::list<TextureEntry> m_textures;
    std::list<TextureEntry> m_copies; // CopyTexture's, found by pointer only
    std::list<FontEntry> m_fonts;
    std::list<DescEntry<CParticleDesc>> m_particleDescs;
    std::list<DescEntry<CCpsParticleDesc>> m_cpsDescs;
    std::list<DescEntry<CBeamParticleDesc>> m_beamDescs;
};

// The game's cache; created at start-up after the updater list.
extern CResourceCache* g_resourceCache;

#endif
