/*
 * The resource cache.
 *
 * Seven lists in insertion order; a look-up walks a list from the front and
 * takes the first match, so an earlier entry shadows a later one of the
 * same name (a texture-pack region and a file may share a name). An entry
 * exists only for an object that loaded.
 *
 * Textures and scenes count their holders: every Get counts one, every
 * Release gives one back, and the object is freed only when the last holder
 * lets go. Without the count, a layout giving back a picture that the board
 * still draws would leave the board pointing at a freed texture. A pack's
 * atlas is held by the pack itself, so its regions never outlive it.
 *
 * All file access goes through the engine's resource loader, which asks
 * the resource pack first and the disk second.
 */
#include "services/resources/resource_cache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "services/resources/font.h"
#include "services/resources/resource_loaders.h"
#include "services/resources/texture.h"
#include "services/resources/xml_helper.h"

CResourceCache* g_resourceCache = nullptr;
CResourceLoaders g_resourceLoaders;

namespace {

// Bounds of the numbers of "fonts\fonts.xml": margins and a space's advance
// in glyph-image pixels, and the drawing scale.
constexpr int kMaxFontPixels = 10000;
constexpr double kMaxFontScale = 100.0;
// The most fonts the cache makes from the list (the game has a handful).
constexpr size_t kMaxFonts = 64;

// The C runtime's case-insensitive byte comparison in the C locale.
bool SameNameNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size(); ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (cb == 0)
            return false;
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb)
            return false;
    }
    return b[i] == 0;
}

template <class List>
auto FindNoCase(List& list, const char* name)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (SameNameNoCase(it->name, name))
            return it;
    return list.end();
}

} // namespace

struct CResourceCache::SceneEntry {
    std::string name;
    CScene2D* scene = nullptr;
    long long holders = 0;
    ~SceneEntry()
    {
        if (scene && g_resourceLoaders.deleteScene)
            g_resourceLoaders.deleteScene(scene);
    }
};

struct CResourceCache::BytesEntry {
    std::string name;
    ResourceBytes bytes{nullptr, 0};
    ~BytesEntry()
    {
        if (bytes.data && g_engine)
            g_engine->Resource_Free(bytes.data);
    }
};

struct CResourceCache::TextureEntry {
    bool region = false;
    std::string name;
    std::string packFile; // empty unless this is a texture pack's atlas
    std::unique_ptr<CTexture> texture;
    bool mipmap = false;
    long long holders = 0;
    ~TextureEntry()
    {
        // A region draws from its pack's atlas, which the atlas entry owns.
        if (!region && texture && texture->texture && g_engine)
            g_engine->Texture_Free(texture->texture);
    }
};

struct CResourceCache::FontEntry {
    std::string name;
    std::unique_ptr<CFont> font;
    std::string imageFile;
    std::string tableFile;
};

template <class T>
struct CResourceCache::DescEntry {
    std::string name;
    T* desc = nullptr;
    void (*destroy)(T*) = nullptr;
    ~DescEntry()
    {
        if (desc && destroy)
            destroy(desc);
    }
};

CResourceCache::CResourceCache() = default;

CResourceCache::~CResourceCache()
{
    m_bytes.clear();
    m_copies.clear();
    m_textures.clear();
    // The font destructor frees its glyph image.
    m_fonts.clear();
    m_particleDescs.clear();
    m_cpsDescs.clear();
    m_beamDescs.clear();
    // A scene gives its textures back through ReleaseTexture, which by now
    // finds nothing to do: the texture list is already empty.
    for (SceneEntry& e : m_scenes)
        if (e.scene && g_resourceLoaders.releaseSceneTextures)
            g_resourceLoaders.releaseSceneTextures(e.scene);
    m_scenes.clear();
}

CScene2D* CResourceCache::GetScene(const char* name)
{
    if (!name)
        return nullptr;
    auto it = FindNoCase(m_scenes, name);
    if (it != m_scenes.end()) {
        ++it->holders;
        return it->scene;
    }
    const CResourceLoaders& L = g_resourceLoaders;
    if (!L.newScene || !L.deleteScene || !L.loadScene || !L.sceneFrameCount)
        return nullptr;
    CScene2D* scene = L.newScene();
    if (!scene)
        return nullptr;
    if (L.loadScene(scene, name, 2, 0) != 0 || L.sceneFrameCount(scene) < 1) {
        L.deleteScene(scene);
        return nullptr;
    }
    SceneEntry& e = m_scenes.emplace_back();
    e.name = name;
    e.scene = scene;
    e.holders = 1;
    return scene;
}

ResourceBytes* CResourceCache::GetBytes(const char* name, bool onlyCached)
{
    if (!name)
        return nullptr;
    auto it = FindNoCase(m_bytes, name);
    if (it != m_bytes.end())
        return &it->bytes;
    if (onlyCached || !g_engine)
        return nullptr;
    uint32_t size = 0;
    void* data = g_engine->Resource_Load(name, &size);
    if (!data)
        return nullptr;
    BytesEntry& e = m_bytes.emplace_back();
    e.name = name;
    e.bytes.data = data;
    e.bytes.size = size;
    return &e.bytes;
}

CTexture* CResourceCache::GetTexture(const char* name, bool mipmap)
{
    if (!name)
        return nullptr;
    auto it = FindNoCase(m_textures, name);
    if (it != m_textures.end()) {
        ++it->holders;
        return it->texture.get();
    }
    return LoadTexture(name, mipmap);
}

CTexture* CResourceCache::LoadTexture(const char* name, bool mipmap)
{
    if (!g_engine)
        return nullptr;
    HTEXTURE handle = g_engine->Texture_Load(name, 0, mipmap);
    if (!handle)
        return nullptr;
    TextureEntry& e = m_textures.emplace_back();
    e.name = name;
    e.texture = std::make_unique<CTexture>(handle);
    e.mipmap = mipmap;
    e.holders = 1;
    return e.texture.get();
}

CTexture* CResourceCache::CopyTexture(const CTexture* picture)
{
    if (!picture || !picture->texture || !g_engine)
        return nullptr;
    const HTEXTURE source = picture->texture;
    const int srcW = g_engine->Texture_GetWidth(source, false);
    const int srcH = g_engine->Texture_GetHeight(source, false);
    // A whole texture is copied whole (padding included, so its texture
    // coordinates stay); a region only as large as itself.
    int fromX = 0, fromY = 0, w = srcW, h = srcH;
    if (picture->region) {
        fromX = int(picture->x);
        fromY = int(picture->y);
        w = int(picture->width);
        h = int(picture->height);
    }
    if (w <= 0 || h <= 0 || fromX < 0 || fromY < 0 || int64_t(fromX) + w > srcW || int64_t(fromY) + h > srcH)
        return nullptr;
    HTEXTURE copy = g_engine->Texture_Create(w, h);
    if (!copy)
        return nullptr;
    const int dstW = g_engine->Texture_GetWidth(copy, false);
    const int dstH = g_engine->Texture_GetHeight(copy, false);
    uint32_t* from = g_engine->Texture_Lock(source, true);
    uint32_t* to = from ? g_engine->Texture_Lock(copy, false) : nullptr;
    if (!to) {
        if (from)
            g_engine->Texture_Unlock(source);
        g_engine->Texture_Free(copy);
        return nullptr;
    }
    const int rows = std::min(h, dstH), cols = std::min(w, dstW);
    for (int row = 0; row < rows; ++row)
        std::memcpy(to + size_t(row) * size_t(dstW), from + (size_t(fromY) + size_t(row)) * size_t(srcW) + size_t(fromX),
                    size_t(cols) * 4);
    g_engine->Texture_Unlock(copy);
    g_engine->Texture_Unlock(source);

    TextureEntry& e = m_copies.emplace_back();
    e.texture = std::make_unique<CTexture>(copy, 0, 0, int(picture->width), int(picture->height), dstW, dstH);
    e.texture->region = false;
    e.texture->x = -1.0;
    e.texture->y = -1.0;
    e.texture->hasHotSpot = picture->hasHotSpot;
    e.texture->hotX = picture->hotX;
    e.texture->hotY = picture->hotY;
    e.holders = 1;
    return e.texture.get();
}

CFont* CResourceCache::GetFont(const char* name)
{
    if (!name)
        return nullptr;
    for (FontEntry& e : m_fonts)
        if (e.name == name)
            return e.font.get();
    return nullptr;
}

namespace {

template <class T, class List>
T* GetDesc(List& list, const char* name, T* (*make)(), bool (*load)(T*, const char*), void (*destroy)(T*))
{
    if (!name)
        return nullptr;
    auto it = FindNoCase(list, name);
    if (it != list.end())
        return it->desc;
    if (!make || !load || !destroy)
        return nullptr;
    T* desc = make();
    if (!desc)
        return nullptr;
    if (!load(desc, name)) {
        destroy(desc);
        return nullptr;
    }
    auto& e = list.emplace_back();
    e.name = name;
    e.desc = desc;
    e.destroy = destroy;
    return desc;
}

} // namespace

CParticleDesc* CResourceCache::GetParticleDesc(const char* name)
{
    const CResourceLoaders& L = g_resourceLoaders;
    return GetDesc(m_particleDescs, name, L.newParticleDesc, L.loadParticleDesc, L.deleteParticleDesc);
}

CCpsParticleDesc* CResourceCache::GetCpsParticleDesc(const char* name)
{
    const CResourceLoaders& L = g_resourceLoaders;
    return GetDesc(m_cpsDescs, name, L.newCpsParticleDesc, L.loadCpsParticleDesc, L.deleteCpsParticleDesc);
}

CBeamParticleDesc* CResourceCache::GetBeamParticleDesc(const char* name)
{
    const CResourceLoaders& L = g_resourceLoaders;
    return GetDesc(m_beamDescs, name, L.newBeamParticleDesc, L.loadBeamParticleDesc, L.deleteBeamParticleDesc);
}

char* CResourceCache::LoadTextFile(const char* name)
{
    if (!g_engine || !name)
        return nullptr;
    uint32_t size = 0;
    void* data = g_engine->Resource_Load(name, &size);
    if (!data)
        return nullptr;
    // Sized in size_t: size + 1 in 32 bits would be 0 for the largest file.
    size_t bytes = static_cast<size_t>(size);
    char* text = static_cast<char*>(std::malloc(bytes + 1));
    if (!text) {
        g_engine->Resource_Free(data);
        return nullptr;
    }
    std::memcpy(text, data, bytes);
    text[bytes] = 0;
    g_engine->Resource_Free(data);
    return text;
}

void CResourceCache::ReleaseScene(CScene2D* scene)
{
    if (!scene)
        return;
    for (auto it = m_scenes.begin(); it != m_scenes.end(); ++it) {
        if (it->scene != scene)
            continue;
        if (--it->holders > 0)
            return;
        if (g_resourceLoaders.releaseSceneTextures)
            g_resourceLoaders.releaseSceneTextures(scene);
        m_scenes.erase(it);
        return;
    }
}

void CResourceCache::ReleaseTexture(CTexture* texture)
{
    if (!texture)
        return;
    for (auto it = m_copies.begin(); it != m_copies.end(); ++it) {
        if (it->texture.get() == texture) {
            if (--it->holders <= 0)
                m_copies.erase(it);
            return;
        }
    }
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it) {
        if (it->texture.get() != texture)
            continue;
        // A region and its atlas stay cached for every other user.
        if (it->region || !it->packFile.empty())
            return;
        if (--it->holders > 0)
            return;
        m_textures.erase(it);
        return;
    }
}

bool CResourceCache::RescaleFonts()
{
    double sx = 1.0, sy = 1.0;
    GetScreenScale(&sx, &sy);
    for (FontEntry& e : m_fonts) {
        e.font->scaleX = sx;
        e.font->scaleY = sy;
    }
    return true;
}

CFont* CResourceCache::CreateFont(const char* name, const char* tex, const char* fnt, double scaleX, double scaleY)
{
    if (!name || !tex || !fnt)
        return nullptr;
    auto font = std::make_unique<CFont>();
    font->marginW = -1;
    font->marginH = 0;
    std::string imageFile = std::string("fonts\\") + tex;
    std::string tableFile = std::string("fonts\\") + fnt;
    if (!font->Load(tableFile.c_str(), imageFile.c_str()))
        return nullptr;
    font->scaleX = scaleX;
    font->scaleY = scaleY;
    FontEntry& e = m_fonts.emplace_back();
    e.name = name;
    e.font = std::move(font);
    e.imageFile = std::move(imageFile);
    e.tableFile = std::move(tableFile);
    return e.font.get();
}

bool CResourceCache::LoadFonts()
{
    char* text = LoadTextFile("fonts\\fonts.xml");
    if (!text)
        return false;
    TiXmlDocument doc;
    bool parsed = XmlParse(doc, text, std::strlen(text), "fonts\\fonts.xml");
    std::free(text);
    if (!parsed)
        return false;
    double sx = 1.0, sy = 1.0;
    GetScreenScale(&sx, &sy);
    for (const TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Value(), "font") != 0)
            continue;
        const char* name = e->Attribute("name");
        const char* tex = e->Attribute("tex");
        const char* fnt = e->Attribute("fnt");
        // A second font of a name could never be asked for (the first one
        // is found); each font holds its own glyph picture, so the list is
        // bounded too.
        if (name && GetFont(name)) {
            if (g_engine)
                g_engine->System_Log("fonts\\fonts.xml: font \"%s\" given twice; the first is kept", name);
            continue;
        }
        if (m_fonts.size() >= kMaxFonts) {
            if (g_engine)
                g_engine->System_Log("fonts\\fonts.xml: fonts after the %zuth skipped", kMaxFonts);
            break;
        }
        CFont* font = name && tex && fnt ? CreateFont(name, tex, fnt, sx, sy) : nullptr;
        if (!font) {
            if (g_engine)
                g_engine->System_Log("fonts\\fonts.xml: font \"%s\" not made", name ? name : "");
            return false;
        }
        // Pixels of the glyph image; a refused value keeps the font's own.
        XmlReadInt(e, "marginw", &font->marginW, -kMaxFontPixels, kMaxFontPixels);
        XmlReadInt(e, "marginh", &font->marginH, -kMaxFontPixels, kMaxFontPixels);
        XmlReadInt(e, "spacew", &font->spaceWidth, -kMaxFontPixels, kMaxFontPixels);
        XmlReadDouble(e, "scalew", &font->scaleX, -kMaxFontScale, kMaxFontScale);
    }
    return true;
}

bool CResourceCache::LoadTexturePack(const char* file)
{
    if (!g_engine || !file)
        return false;
    char* text = LoadTextFile(file);
    if (!text)
        return false;
    TiXmlDocument doc;
    bool parsed = XmlParse(doc, text, std::strlen(text), file);
    std::free(text);
    if (!parsed)
        return false;
    const TiXmlElement* pack = doc.FirstChildElement("texpack");
    const char* atlasFile = pack ? pack->Attribute("file") : nullptr;
    if (!atlasFile)
        return false;
    HTEXTURE atlas = g_engine->Texture_Load(atlasFile, 0, false);
    if (!atlas)
        return false;

    TextureEntry& atlasEntry = m_textures.emplace_back();
    atlasEntry.name = atlasFile;
    atlasEntry.packFile = file;
    atlasEntry.texture = std::make_unique<CTexture>(atlas);
    // Held by the pack's regions for the rest of the run.
    atlasEntry.holders = 1;

    const int texW = g_engine->Texture_GetWidth(atlas, false);
    const int texH = g_engine->Texture_GetHeight(atlas, false);
    const long long imageW = static_cast<long long>(atlasEntry.texture->width);
    const long long imageH = static_cast<long long>(atlasEntry.texture->height);

    bool complete = true;
    for (const TiXmlElement* e = pack->FirstChildElement("texture"); e; e = e->NextSiblingElement("texture")) {
        const char* name = e->Attribute("name");
        if (!name) {
            g_engine->System_Log("%s:%d: texture without a name skipped", file, e->Row());
            complete = false;
            continue;
        }
        // Each reader logs its own refusal; the first one skips the child.
        int x, y, w, h;
        if (!XmlRequireInt(e, "x", &x, 0, XML_COORD_LIMIT) || !XmlRequireInt(e, "y", &y, 0, XML_COORD_LIMIT) ||
            !XmlRequireInt(e, "w", &w, 1, XML_COORD_LIMIT) || !XmlRequireInt(e, "h", &h, 1, XML_COORD_LIMIT)) {
            complete = false;
            continue;
        }
        // A rectangle reaching outside the atlas would draw whatever lies
        // beyond the picture.
        if (x + static_cast<long long>(w) > imageW || y + static_cast<long long>(h) > imageH) {
            g_engine->System_Log("%s: texture \"%s\" (%d,%d %dx%d) outside the %lldx%lld atlas", file, name, x, y, w,
                                 h, imageW, imageH);
            complete = false;
            continue;
        }
        TextureEntry& r = m_textures.emplace_back();
        r.region = true;
        r.name = name;
        r.texture = std::make_unique<CTexture>(atlas, x, y, w, h, texW, texH);
        r.holders = 1;
    }
    return complete;
}
