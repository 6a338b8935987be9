#ifndef TESTS_SUPPORT_GFX_TEST_SUPPORT_H
#define TESTS_SUPPORT_GFX_TEST_SUPPORT_H
/*
 * Graphics fixtures: small images written with libpng and libjpeg, a BMP
 * reader for screenshots, and quads.
 */
#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "platform/image.h"

// A PNG of the given libpng colour type and bit depth. rows holds the raw
// samples of each row (as libpng takes them); palette and trns are used
// when not empty (palette as r, g, b triples).
std::vector<uint8_t> MakePng(int width, int height, int colorType, int bitDepth,
    const std::vector<std::vector<uint8_t>>& rows, const std::vector<uint8_t>& palette = {},
    const std::vector<uint8_t>& trns = {});
// A PNG of 0xAARRGGBB pixels, rows top first.
std::vector<uint8_t> MakePngArgb(int width, int height, const std::vector<uint32_t>& pixels);
// A JPEG at quality 100: of r, g, b triples (components 3) or grey samples
// (components 1).
std::vector<uint8_t> MakeJpeg(int width, int height, int components, const std::vector<uint8_t>& samples);
// Reads an uncompressed 24- or 32-bit BMP into 0xFFRRGGBB pixels, rows top first.
bool ReadBmp(const std::vector<uint8_t>& file, Image* out);

// A quad of w by h at (x, y) with one colour, texture coordinates 0 to 1.
engineQuad MakeQuad(float x, float y, float w, float h, uint32_t color, HTEXTURE tex = 0, int blend = BLEND_DEFAULT);

#endif
