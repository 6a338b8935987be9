#ifndef PLATFORM_IMAGE_H
#define PLATFORM_IMAGE_H
/*
 * Image files: PNG and JPEG decoding into 32-bit A8R8G8B8 pixels, and BMP
 * encoding for screenshots.
 */
#include <cstddef>
#include <cstdint>
#include <vector>

// Pixels as 0xAARRGGBB values, rows top first, width pixels per row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// Images larger than this in either direction are refused.
enum { IMAGE_MAX_SIDE = 16384 };

// Decodes a PNG (palette, grey, 16-bit and transparency expanded) or a
// JPEG, told apart by their signatures, at the image's own size. False (and
// out emptied) for any other data, a truncated or damaged file, or an image
// larger than IMAGE_MAX_SIDE; never reads outside data.
bool Image_Decode(const void* data, size_t size, Image* out);

// True when the data starts with a PNG or a JPEG signature.
bool Image_IsPng(const void* data, size_t size);
bool Image_IsJpeg(const void* data, size_t size);

// A 24-bit bottom-up BMP file of the pixels (alpha dropped). pixels holds
// width * height values, rows top first. Empty for a size of 0.
std::vector<uint8_t> Image_EncodeBmp(const uint32_t* pixels, int width, int height);

#endif
