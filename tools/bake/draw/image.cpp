/*
 * Keeps a picture as floating-point colours with straight alpha, and moves it to and from PNG and
 * JPEG files. Drawing goes through Blend, which covers, or Add, which brightens. For saving,
 * pixels are rounded to bytes, encoded in memory by libpng or libjpeg, and only then written to
 * disk, so an encoding failure leaves no file behind. Reading runs the other way and fills the
 * caller's image only once decoding has succeeded. Failure is returned as false or as an empty
 * buffer.
 */
#include "tools/bake/draw/image.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace bake {

namespace {

float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

uint8_t ToByte(float v)
{
    // Rounds rather than truncates, so a byte read in as v / 255 comes back as the same byte.
    return uint8_t(std::lround(Clamp01(v) * 255.0f));
}

bool WriteAll(const std::string& path, const void* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "bake: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose comes first in the expression so that the file is closed even after a short write. It
    // also flushes, so a full disk may show up only here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "bake: cannot write %s\n", path.c_str());
    return ok;
}

// libjpeg reports fatal errors through error_exit, which must not return.
struct JpegError {
    // Must stay the first member: JpegErrorExit gets a pointer to mgr and casts it to the whole
    // struct.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info)
{
    // Jumps back to the setjmp in the function that started the work, which cleans up and returns
    // false.
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Drops libjpeg's warnings and trace messages, which would otherwise go to stderr.
void JpegSilence(j_common_ptr, int) {}

// Compresses rgb rows into *out (malloc'd by libjpeg). False on an error.
bool CompressJpeg(int w, int h, const uint8_t* rgb, int quality, unsigned char** out, unsigned long* size)
{
    jpeg_compress_struct c;
    JpegError err;
    c.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegSilence;
    // Returns 0 when first called and 1 when JpegErrorExit jumps here. It has to come before the
    // libjpeg calls that can fail. The jump skips destructors, so keep objects that own memory out
    // of this function.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        return false;
    }
    jpeg_create_compress(&c);
    // The caller passes a null buffer and size 0, so libjpeg allocates the memory and the caller
    // has to free it.
    jpeg_mem_dest(&c, out, size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // Needs in_color_space to be set already, and resets the other settings, so quality and
    // optimize_coding must come after it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    c.optimize_coding = TRUE;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        // libjpeg takes a non-const row but only reads it. It advances next_scanline itself, which
        // is what ends the loop.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + size_t(c.next_scanline) * size_t(w) * 3);
        jpeg_write_scanlines(&c, &row, 1);
    }
    // Writes out what is still buffered; *out and *size are final only after this.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return true;
}

bool DecompressJpeg(const std::vector<uint8_t>& file, int* w, int* h, std::vector<uint8_t>* rgb)
{
    jpeg_decompress_struct d;
    JpegError err;
    d.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegSilence;
    // The pixel buffer belongs to the caller, so the jump does not leak it. After a failure the
    // outputs may already be partly filled and must be ignored.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&d);
        return false;
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), (unsigned long)file.size());
    if (jpeg_read_header(&d, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&d);
        return false;
    }
    // Has to follow jpeg_read_header, which sets its own default. Asking for RGB also turns
    // greyscale files into three channels, as the row size below expects.
    d.out_color_space = JCS_RGB;
    // The output width and height are valid only from here on.
    jpeg_start_decompress(&d);
    *w = int(d.output_width);
    *h = int(d.output_height);
    rgb->assign(size_t(*w) * size_t(*h) * 3, 0);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = rgb->data() + size_t(d.output_scanline) * size_t(*w) * 3;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return true;
}

// An empty file counts as success and gives no bytes.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    out->clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out->insert(out->end(), buf, buf + n);
    std::fclose(f);
    return true;
}

} // namespace

// 0x80FF0000 with alpha gives full red at 128 / 255, about 0.5. Without it the top byte is ignored
// and the colour is opaque.
Color Color::FromHex(uint32_t value, bool withAlpha)
{
    float a = withAlpha ? float((value >> 24) & 0xFF) / 255.0f : 1.0f;
    return Color(float((value >> 16) & 0xFF) / 255.0f, float((value >> 8) & 0xFF) / 255.0f,
        float(value & 0xFF) / 255.0f, a);
}

// t is not clamped, so values outside 0..1 run past the two colours.
Color Mix(const Color& a, const Color& b, float t)
{
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

Color Shade(const Color& c, float f)
{
    if (f <= 1.0f)
        return Color(c.r * f, c.g * f, c.b * f, c.a);
    float t = std::min(f - 1.0f, 1.0f);
    return Color(c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a);
}

// Negative sizes become 0. The pixel count is taken from m_w and m_h, so those must be declared
// before m_px in the class.
Image::Image(int w, int h, Color fill) : m_w(std::max(w, 0)), m_h(std::max(h, 0)), m_px(size_t(m_w) * size_t(m_h), fill) {}

void Image::Blend(int x, int y, const Color& c, float coverage)
{
    // Pixels off the canvas are ignored, so Draw can place a picture partly outside.
    if (x < 0 || y < 0 || x >= m_w || y >= m_h)
        return;
    float sa = Clamp01(c.a * coverage);
    if (sa <= 0.0f)
        return;
    Color& d = At(x, y);
    // What still shows of the old pixel. Dividing by the combined alpha brings the colour back to
    // straight form: white at 0.5 over opaque black gives opaque 0.5 grey, while over a clear
    // pixel it stays pure white with alpha 0.5.
    float da = d.a * (1.0f - sa);
    float oa = sa + da;
    if (oa <= 0.0f) {
        d = Color();
        return;
    }
    d.r = (c.r * sa + d.r * da) / oa;
    d.g = (c.g * sa + d.g * da) / oa;
    d.b = (c.b * sa + d.b * da) / oa;
    d.a = oa;
}

void Image::Add(int x, int y, const Color& c, float coverage)
{
    if (x < 0 || y < 0 || x >= m_w || y >= m_h)
        return;
    float k = Clamp01(c.a * coverage);
    if (k <= 0.0f)
        return;
    Color& d = At(x, y);
    // Work in premultiplied terms so a glow on a transparent pixel keeps its hue.
    float pr = d.r * d.a + c.r * k;
    float pg = d.g * d.a + c.g * k;
    float pb = d.b * d.a + c.b * k;
    float oa = std::min(1.0f, d.a + k);
    // A channel must not exceed the alpha it is divided by. Opaque red of 0.9 plus 0.3 makes 1.2
    // while alpha stops at 1, so the rest is cut off by the min below.
    float m = std::max({pr, pg, pb, oa});
    if (m > oa && m > 0.0f)
        oa = std::min(1.0f, m);
    d.r = std::min(1.0f, pr / oa);
    d.g = std::min(1.0f, pg / oa);
    d.b = std::min(1.0f, pb / oa);
    d.a = oa;
}

void Image::Draw(const Image& src, int x, int y, float opacity)
{
    for (int sy = 0; sy < src.Height(); ++sy)
        for (int sx = 0; sx < src.Width(); ++sx)
            Blend(x + sx, y + sy, src.At(sx, sy), opacity);
}

std::vector<uint8_t> Image::ToRgba8() const
{
    std::vector<uint8_t> out(m_px.size() * 4);
    for (size_t i = 0; i < m_px.size(); ++i) {
        const Color& c = m_px[i];
        uint8_t a = ToByte(c.a);
        // Pixels whose alpha rounds to 0 are written as all zeros, so leftover colour under erased
        // areas does not reach the file.
        out[i * 4 + 0] = a ? ToByte(c.r) : 0;
        out[i * 4 + 1] = a ? ToByte(c.g) : 0;
        out[i * 4 + 2] = a ? ToByte(c.b) : 0;
        out[i * 4 + 3] = a;
    }
    return out;
}

bool Image::FromRgba8(int w, int h, const uint8_t* rgba)
{
    // Null is accepted only for an empty picture. The check comes before the assignment, so a
    // refused call leaves the image as it was.
    if (w < 0 || h < 0 || (!rgba && w * h > 0))
        return false;
    *this = Image(w, h);
    for (size_t i = 0; i < m_px.size(); ++i)
        m_px[i] = Color(rgba[i * 4] / 255.0f, rgba[i * 4 + 1] / 255.0f, rgba[i * 4 + 2] / 255.0f, rgba[i * 4 + 3] / 255.0f);
    return true;
}

std::vector<uint8_t> EncodePng(int w, int h, const uint8_t* rgba)
{
    std::vector<uint8_t> out;
    if (w <= 0 || h <= 0 || !rgba)
        return out;
    // One pixel below 255 ends the scan and keeps the alpha channel; a fully opaque picture is
    // stored as RGB.
    bool opaque = true;
    for (size_t i = 0; i < size_t(w) * size_t(h) && opaque; ++i)
        opaque = rgba[i * 4 + 3] == 255;
    // Declared out here because pixels may point into it until encoding is done.
    std::vector<uint8_t> rgb;
    const uint8_t* pixels = rgba;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(w);
    img.height = png_uint_32(h);
    img.format = PNG_FORMAT_RGBA;
    if (opaque) {
        rgb.resize(size_t(w) * size_t(h) * 3);
        for (size_t i = 0; i < size_t(w) * size_t(h); ++i)
            std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);
        pixels = rgb.data();
        img.format = PNG_FORMAT_RGB;
    }
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call does the writing. A
    // row stride of 0 means tightly packed rows.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, pixels, 0, nullptr)) {
        png_image_free(&img);
        return out;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, pixels, 0, nullptr)) {
        png_image_free(&img);
        out.clear();
        return out;
    }
    // The second call sets size to the bytes actually written, so the buffer is cut to match.
    out.resize(size);
    png_image_free(&img);
    return out;
}

bool WritePngRgba8(const std::string& path, int w, int h, const uint8_t* rgba)
{
    std::vector<uint8_t> bytes = EncodePng(w, h, rgba);
    if (bytes.empty()) {
        std::fprintf(stderr, "bake: cannot encode %s\n", path.c_str());
        return false;
    }
    return WriteAll(path, bytes.data(), bytes.size());
}

bool WritePng(const std::string& path, const Image& image)
{
    std::vector<uint8_t> rgba = image.ToRgba8();
    return WritePngRgba8(path, image.Width(), image.Height(), rgba.data());
}

bool WriteJpeg(const std::string& path, const Image& image, int quality)
{
    if (image.Empty())
        return false;
    std::vector<uint8_t> rgb(size_t(image.Width()) * size_t(image.Height()) * 3);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const Color& c = image.At(x, y);
            float a = Clamp01(c.a);
            uint8_t* p = &rgb[(size_t(y) * size_t(image.Width()) + size_t(x)) * 3];
            // JPEG has no alpha, so the picture is laid on black: full red at alpha 0.5 is stored
            // as 128.
            p[0] = ToByte(c.r * a);
            p[1] = ToByte(c.g * a);
            p[2] = ToByte(c.b * a);
        }
    unsigned char* out = nullptr;
    unsigned long size = 0;
    bool ok = CompressJpeg(image.Width(), image.Height(), rgb.data(), std::clamp(quality, 1, 100), &out, &size);
    if (ok)
        ok = WriteAll(path, out, size);
    else
        std::fprintf(stderr, "bake: cannot encode %s\n", path.c_str());
    // Memory from libjpeg needs free, not delete. A pointer that is still null is fine here.
    std::free(out);
    return ok;
}

bool ReadPngRgba8(const std::string& path, int* w, int* h, std::vector<uint8_t>* rgba)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str()))
        return false;
    // Chosen between the two read calls so that libpng converts any PNG to RGBA. PNG_IMAGE_SIZE
    // depends on it, so the buffer is sized afterwards.
    img.format = PNG_FORMAT_RGBA;
    rgba->assign(PNG_IMAGE_SIZE(img), 0);
    if (!png_image_finish_read(&img, nullptr, rgba->data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    *w = int(img.width);
    *h = int(img.height);
    return true;
}

bool ReadPng(const std::string& path, Image* image)
{
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    return ReadPngRgba8(path, &w, &h, &rgba) && image->FromRgba8(w, h, rgba.data());
}

bool ReadJpeg(const std::string& path, Image* image)
{
    std::vector<uint8_t> file, rgb;
    int w = 0, h = 0;
    if (!ReadFileBytes(path, &file) || !DecompressJpeg(file, &w, &h, &rgb))
        return false;
    *image = Image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            // Decoded pixels are opaque, since the file holds no alpha.
            image->At(x, y) = Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f);
        }
    return true;
}

} // namespace bake
