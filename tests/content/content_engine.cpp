/*
 * Gives the test engine the pack's entries as files and makes textures for JPEGs from their header
 * alone. The constructor registers the entries by name, and Texture_Load takes the size from
 * JpegSize, leaving whatever is not a JPEG file to the base class.
 */
#include "content/content_engine.h"

namespace {

int NextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v)
        p *= 2;
    return p;
}

} // namespace

bool JpegSize(const std::vector<uint8_t>& b, int* w, int* h)
{
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return false;
    size_t p = 2;
    while (p + 9 < b.size()) {
        if (b[p] != 0xFF)
            return false;
        uint8_t marker = b[p + 1];
        size_t len = size_t(b[p + 2]) << 8 | b[p + 3];
        if (marker >= 0xC0 && marker <= 0xC3) {
            *h = int(b[p + 5]) << 8 | b[p + 6];
            *w = int(b[p + 7]) << 8 | b[p + 8];
            return *w > 0 && *h > 0;
        }
        // The length counts its own two bytes but not the marker's two.
        p += 2 + len;
    }
    return false;
}

ContentEngine::ContentEngine(const BakedContent& content)
{
    for (const auto& [name, bytes] : content.entries)
        AddFile(name, bytes);
}

HTEXTURE ContentEngine::Texture_Load(const char* filename, uint32_t size, bool bMipmap)
{
    auto it = filename ? files.find(filename) : files.end();
    int w = 0, h = 0;
    if (size != 0 || it == files.end() || !JpegSize(it->second, &w, &h))
        return ResourceTestEngine::Texture_Load(filename, size, bMipmap);
    Texture t;
    t.imageW = w;
    t.imageH = h;
    t.texW = NextPowerOfTwo(w);
    t.texH = NextPowerOfTwo(h);
    t.mipmap = bMipmap;
    t.name = filename;
    // No picture is decoded; the texture is opaque white, and a 1366 by 768 picture gets 2048 by
    // 1024 texels.
    t.pixels.assign(size_t(t.texW) * size_t(t.texH), 0xFFFFFFFFu);
    ++textureLoads[filename];
    HTEXTURE handle = m_nextJpeg++;
    textures[handle] = std::move(t);
    return handle;
}
