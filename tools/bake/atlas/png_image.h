#ifndef TOOLS_BAKE_ATLAS_PNG_IMAGE_H
#define TOOLS_BAKE_ATLAS_PNG_IMAGE_H
/*
 * 32-bit pictures and their PNG files, for the content makers.
 *
 * Pixels are 0xAARRGGBB (the engine's A8R8G8B8), straight alpha, rows top
 * to bottom. Encoding is deterministic: the same pixels give the same bytes
 * (no time stamp, fixed compression). Errors are a false result and, when
 * error is not null, one line of text.
 */
#include <cstdint>
#include <string>
#include <vector>

struct BakeImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // width * height

    BakeImage() = default;
    // A w by h picture filled with fill.
    BakeImage(int w, int h, uint32_t fill = 0);
    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// PNG bytes of the picture (8-bit RGBA).
bool BakeEncodePng(const BakeImage& image, std::vector<uint8_t>* out, std::string* error);
// Encodes and writes the file (parent folders must exist).
bool BakeWritePng(const BakeImage& image, const std::string& path, std::string* error);
// Decodes PNG bytes of any colour type into 32-bit pixels.
bool BakeDecodePng(const uint8_t* data, size_t size, BakeImage* out, std::string* error);
bool BakeReadPng(const std::string& path, BakeImage* out, std::string* error);

// Writes bytes to a file (parent folders must exist).
bool BakeWriteFile(const std::string& path, const void* data, size_t size, std::string* error);

#endif
