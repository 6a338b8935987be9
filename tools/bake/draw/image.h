#ifndef TOOLS_BAKE_DRAW_IMAGE_H
#define TOOLS_BAKE_DRAW_IMAGE_H
/*
 * Pictures of the content baker: a float RGBA canvas, and the PNG and JPEG
 * files it becomes.
 *
 * Every writer gives the same bytes for the same pixels on every run: no
 * time chunk, no text chunk, fixed compression settings.
 */
#include <cstdint>
#include <string>
#include <vector>

namespace bake {

// A colour with straight (not premultiplied) alpha, each channel 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    // 0xRRGGBB with alpha 1, or 0xAARRGGBB when withAlpha is true.
    static Color FromHex(uint32_t value, bool withAlpha = false);
    // The colour with its alpha multiplied by f.
    Color Fade(float f) const { return Color(r, g, b, a * f); }
};

// Linear blend: a at t = 0, b at t = 1 (every channel, alpha included).
Color Mix(const Color& a, const Color& b, float t);
// The colour scaled towards black (f < 1) or white (f > 1), alpha kept.
Color Shade(const Color& c, float f);

// A canvas of w by h pixels, row 0 at the top, transparent black at first.
class Image {
public:
    Image() = default;
    Image(int w, int h, Color fill = Color());

    int Width() const { return m_w; }
    int Height() const { return m_h; }
    bool Empty() const { return m_w <= 0 || m_h <= 0; }

    // Pixel access; x and y must lie inside.
    Color& At(int x, int y) { return m_px[size_t(y) * size_t(m_w) + size_t(x)]; }
    const Color& At(int x, int y) const { return m_px[size_t(y) * size_t(m_w) + size_t(x)]; }

    // Composites c over the pixel with the given coverage (0..1); outside
    // the canvas nothing happens.
    void Blend(int x, int y, const Color& c, float coverage = 1.0f);
    // Adds c's colour times its alpha and coverage to the pixel (a glow);
    // the pixel's alpha grows the same way.
    void Add(int x, int y, const Color& c, float coverage = 1.0f);

    // Composites src over this canvas with its top-left corner at (x, y),
    // its alpha multiplied by opacity.
    void Draw(const Image& src, int x, int y, float opacity = 1.0f);

    // 8-bit straight RGBA, row by row from the top (channels rounded).
    std::vector<uint8_t> ToRgba8() const;
    // The inverse of ToRgba8; false when the buffer is too small.
    bool FromRgba8(int w, int h, const uint8_t* rgba);

private:
    int m_w = 0;
    int m_h = 0;
    std::vector<Color> m_px;
};

// Writes 8-bit RGBA rows (w * 4 bytes each, top row first) as a PNG file
// (colour type RGBA, or RGB when every alpha is 255). False with one line
// on stderr when the file cannot be written.
bool WritePngRgba8(const std::string& path, int w, int h, const uint8_t* rgba);
bool WritePng(const std::string& path, const Image& image);

// The PNG as bytes in memory; empty on failure.
std::vector<uint8_t> EncodePng(int w, int h, const uint8_t* rgba);

// Writes the picture as a baseline JPEG of the given quality (1..100);
// alpha is dropped after compositing over black. False on failure.
bool WriteJpeg(const std::string& path, const Image& image, int quality);

// Reads a PNG (any bit depth or colour type libpng can expand) into 8-bit
// RGBA. False when the file is missing or not a PNG.
bool ReadPngRgba8(const std::string& path, int* w, int* h, std::vector<uint8_t>* rgba);
bool ReadPng(const std::string& path, Image* image);

// Reads a JPEG into the canvas (alpha 1). False when missing or damaged.
bool ReadJpeg(const std::string& path, Image* image);

} // namespace bake

#endif
