/*
 * Serves files and textures from maps in memory and counts what is handed out and given back, so
 * that a test can check for leaks and double frees. AddFile fills files; Resource_Load copies
 * bytes from there, and Texture_Load takes just the image size from the same bytes. Texture
 * handles are keys into textures, and frees of file buffers and live textures go into one events
 * list, which keeps their order. A handle of 0 or a null pointer means failure.
 */
#include "support/resource_test_engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine_hooks.h"

namespace {

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Casting before the shift keeps a high first byte out of the sign bit. The bytes 0, 0, 1, 0 give
// 256.
uint32_t ReadBe32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// 100 gives 128, 64 stays 64. Texture_Load's limit of 8192 keeps the shift from overflowing.
int NextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

} // namespace

std::vector<uint8_t> FakeImage(int w, int h)
{
    // The signature and these 8 bytes take 16, so the width lands at byte 16 and the height at 20,
    // where Texture_Load reads them.
    const uint8_t chunk[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    std::vector<uint8_t> out;
    for (uint8_t b : kPngSignature)
        out.push_back(b);
    for (uint8_t b : chunk)
        out.push_back(b);
    for (int v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(uint32_t(v) >> shift));
    return out;
}

ResourceTestEngine::ResourceTestEngine()
{
    m_previous = g_engine;
    g_engine = this;
}

ResourceTestEngine::~ResourceTestEngine() { g_engine = m_previous; }

void ResourceTestEngine::AddFile(const std::string& name, const std::vector<uint8_t>& bytes) { files[name] = bytes; }

void ResourceTestEngine::AddFile(const std::string& name, const std::string& text)
{
    files[name] = std::vector<uint8_t>(text.begin(), text.end());
}

// Counts map entries, so textures from Texture_Create are included until they are freed.
int ResourceTestEngine::LiveTextures() const { return static_cast<int>(textures.size()); }

void ResourceTestEngine::System_Log(const char* format, ...)
{
    // A longer line is cut to 1023 characters, in the log and for the hook alike.
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof(buf), format, ap);
    va_end(ap);
    log.emplace_back(buf);
    if (g_engineHooks.logLine)
        g_engineHooks.logLine(buf);
}

void* ResourceTestEngine::Resource_Load(const char* filename, uint32_t* size)
{
    if (!filename)
        return nullptr;
    auto it = files.find(filename);
    if (it == files.end())
        return nullptr;
    ++resourceLoads;
    // One byte more than asked, so that an empty file still gives a buffer.
    void* data = std::malloc(it->second.size() + 1);
    if (!it->second.empty())
        std::memcpy(data, it->second.data(), it->second.size());
    // Written on success only; after a miss the caller's size keeps its old value.
    if (size)
        *size = static_cast<uint32_t>(it->second.size());
    ++outstandingBuffers;
    return data;
}

void ResourceTestEngine::Resource_Free(void* res)
{
    if (!res)
        return;
    std::free(res);
    --outstandingBuffers;
    events.push_back("buffer");
}

char* ResourceTestEngine::Resource_MakePath(const char* filename)
{
    // One buffer serves every call, so the next call overwrites the path; names are cut to 299
    // characters.
    std::snprintf(m_path, sizeof(m_path), "%s", filename ? filename : "");
    return m_path;
}

HTEXTURE ResourceTestEngine::Texture_Create(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    Texture t;
    t.texW = width;
    t.texH = height;
    t.pixels.assign(static_cast<size_t>(width) * height, 0xFFFFFFFFu);
    HTEXTURE h = m_nextHandle++;
    textures[h] = std::move(t);
    return h;
}

HTEXTURE ResourceTestEngine::Texture_Load(const char* filename, uint32_t size, bool bMipmap)
{
    if (!filename || size != 0)
        return 0;
    auto it = files.find(filename);
    if (it == files.end())
        return 0;
    const std::vector<uint8_t>& b = it->second;
    if (b.size() < 24 || std::memcmp(b.data(), kPngSignature, 8) != 0 || std::memcmp(b.data() + 12, "IHDR", 4) != 0)
        return 0;
    int w = static_cast<int>(ReadBe32(b.data() + 16));
    int h = static_cast<int>(ReadBe32(b.data() + 20));
    // A size with the top bit set turns negative in the cast and is refused here too.
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192)
        return 0;
    Texture t;
    t.imageW = w;
    t.imageH = h;
    t.texW = padToPowerOfTwo ? NextPowerOfTwo(w) : w;
    t.texH = padToPowerOfTwo ? NextPowerOfTwo(h) : h;
    t.mipmap = bMipmap;
    t.name = filename;
    t.pixels.assign(static_cast<size_t>(t.texW) * t.texH, 0xFFFFFFFFu);
    ++textureLoads[filename];
    HTEXTURE handle = m_nextHandle++;
    textures[handle] = std::move(t);
    return handle;
}

void ResourceTestEngine::Texture_Free(HTEXTURE tex)
{
    // Counted before the lookup, so a second free of a handle shows as 2 although it adds no
    // event. Handles are not reused, so the count belongs to one texture.
    ++textureFrees[tex];
    auto it = textures.find(tex);
    if (it != textures.end())
        events.push_back("texture " + it->second.name);
    textures.erase(tex);
}

int ResourceTestEngine::Texture_GetWidth(HTEXTURE tex, bool bOriginal)
{
    auto it = textures.find(tex);
    if (it == textures.end())
        return 0;
    return bOriginal ? it->second.imageW : it->second.texW;
}

int ResourceTestEngine::Texture_GetHeight(HTEXTURE tex, bool bOriginal)
{
    auto it = textures.find(tex);
    if (it == textures.end())
        return 0;
    return bOriginal ? it->second.imageH : it->second.texH;
}

uint32_t* ResourceTestEngine::Texture_Lock(HTEXTURE tex, bool, int, int, int, int)
{
    auto it = textures.find(tex);
    if (it == textures.end() || failLocks)
        return nullptr;
    // The whole texture is handed out whatever rectangle is asked for; its rows are texW texels
    // apart.
    ++it->second.locks;
    return it->second.pixels.data();
}

void ResourceTestEngine::Texture_Unlock(HTEXTURE tex)
{
    auto it = textures.find(tex);
    if (it != textures.end())
        --it->second.locks;
}
