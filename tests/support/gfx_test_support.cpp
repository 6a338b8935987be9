/*
 * Encodes small PNG and JPEG images straight into byte vectors, decodes BMP bytes into pixels and
 * fills in quads, without touching the disk. The ARGB path reorders its pixels into rows and hands
 * them to the general PNG writer, which libpng feeds back piece by piece through a write callback.
 * The functions share no state, so they can be called in any order.
 */
#include "support/gfx_test_support.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace {

void PngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing is buffered outside the vector, but the callback has to exist: given null, libpng falls
// back to its stdio flush and would treat the vector as a FILE.
void PngFlush(png_structp) {}

// Little-endian, assembled byte by byte, so neither host byte order nor alignment matters: 0x10
// 0x27 gives 0x2710, that is 10000.
uint32_t Get16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | (Get16(p + 2) << 16); }

} // namespace

std::vector<uint8_t> MakePng(int width, int height, int colorType, int bitDepth,
    const std::vector<std::vector<uint8_t>>& rows, const std::vector<uint8_t>& palette, const std::vector<uint8_t>& trns)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so this stands before the calls that write; a
    // failed encode returns an empty vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colorType, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> pal;
    // An incomplete last triple is dropped: 7 bytes give 2 colours.
    for (size_t i = 0; i + 2 < palette.size(); i += 3)
        pal.push_back(png_color { palette[i], palette[i + 1], palette[i + 2] });
    if (!pal.empty())
        png_set_PLTE(png, info, pal.data(), int(pal.size()));
    std::vector<uint8_t> t = trns;
    if (!t.empty())
        png_set_tRNS(png, info, t.data(), int(t.size()), nullptr);
    png_write_info(png, info);
    // The number of rows passed decides how many are written, and libpng reads a full row from
    // each pointer, so every row needs all the bytes that width, colour type and bit depth imply.
    for (const auto& row : rows)
        png_write_row(png, const_cast<png_bytep>(row.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> MakePngArgb(int width, int height, const std::vector<uint32_t>& pixels)
{
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // RGBA order in the file: 0x80FF4020 becomes FF 40 20 80. pixels must hold width *
            // height entries.
            uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            rows[size_t(y)].push_back(uint8_t(p >> 16));
            rows[size_t(y)].push_back(uint8_t(p >> 8));
            rows[size_t(y)].push_back(uint8_t(p));
            rows[size_t(y)].push_back(uint8_t(p >> 24));
        }
    }
    return MakePng(width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, rows);
}

std::vector<uint8_t> MakeJpeg(int width, int height, int components, const std::vector<uint8_t>& samples)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The standard handler ends the process on a fatal libjpeg error, so there is no failure
    // result.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so it is set first; quality comes after, since the
    // defaults would overwrite it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(cinfo.next_scanline) * size_t(width * components));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // buffer and size are final only after jpeg_finish_compress. libjpeg allocated the buffer with
    // malloc and leaves freeing it to the caller.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

bool ReadBmp(const std::vector<uint8_t>& file, Image* out)
{
    const uint8_t* p = file.data();
    // 54 bytes are the file header and the basic info header; the size is tested first, so the
    // fields below can be read.
    if (file.size() < 54 || p[0] != 'B' || p[1] != 'M')
        return false;
    uint32_t offset = Get32(p + 10);
    int32_t w = int32_t(Get32(p + 18));
    int32_t h = int32_t(Get32(p + 22));
    uint32_t bpp = Get16(p + 28);
    // A negative height marks rows stored top first; otherwise the bottom row comes first.
    bool topDown = h < 0;
    if (topDown)
        h = -h;
    if (w <= 0 || h <= 0 || (bpp != 24 && bpp != 32))
        return false;
    size_t bytesPer = bpp / 8;
    // BMP rows are padded to 4 bytes: 3 pixels of 24 bits take 9 bytes, rounded up to 12.
    size_t rowBytes = (size_t(w) * bytesPer + 3) & ~size_t(3);
    // The last check before out is written, so a rejected file leaves it unchanged.
    if (offset + rowBytes * size_t(h) > file.size())
        return false;
    out->width = w;
    out->height = h;
    out->pixels.assign(size_t(w) * size_t(h), 0);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* src = p + offset + size_t(topDown ? y : h - 1 - y) * rowBytes;
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* s = src + size_t(x) * bytesPer;
            // Bytes are stored blue, green, red; a fourth byte is ignored and alpha is forced to
            // opaque.
            out->pixels[size_t(y) * size_t(w) + size_t(x)] =
                0xFF000000u | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
        }
    }
    return true;
}

engineQuad MakeQuad(float x, float y, float w, float h, uint32_t color, HTEXTURE tex, int blend)
{
    engineQuad q {};
    // Corners run clockwise from the top left, and the texture coordinates below follow the same
    // order.
    const float xs[4] = { x, x + w, x + w, x };
    const float ys[4] = { y, y, y + h, y + h };
    const float us[4] = { 0, 1, 1, 0 };
    const float vs[4] = { 0, 0, 1, 1 };
    for (int i = 0; i < 4; ++i)
        q.v[i] = engineVertex { xs[i], ys[i], 0.5f, color, us[i], vs[i] };
    q.tex = tex;
    q.blend = blend;
    return q;
}
