/*
 * PNG reading and writing through libpng's simplified interface.
 */
#include "tools/bake/atlas/png_image.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <png.h>

namespace {

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

} // namespace

// A negative side counts as zero for the pixel count, since casting it straight to size_t would
// ask for a huge buffer. Width and height themselves keep the values given.
BakeImage::BakeImage(int w, int h, uint32_t fill)
    : width(w), height(h), pixels(static_cast<size_t>(w > 0 ? w : 0) * static_cast<size_t>(h > 0 ? h : 0), fill)
{
}

bool BakeEncodePng(const BakeImage& image, std::vector<uint8_t>* out, std::string* error)
{
    // Width and height are public and can drift from the vector, and libpng would read rows by the
    // declared size.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
        SetError(error, "picture without pixels");
        return false;
    }
    // libpng wants bytes in R, G, B, A order whatever the machine's endianness, hence shifts and
    // not a memory copy: 0x80FF4000 becomes FF, 40, 00, 80.
    std::vector<uint8_t> rgba(image.pixels.size() * 4);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        uint32_t p = image.pixels[i];
        rgba[i * 4 + 0] = static_cast<uint8_t>(p >> 16);
        rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
        rgba[i * 4 + 2] = static_cast<uint8_t>(p);
        rgba[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
    }
    png_image png;
    // The simplified interface requires a zeroed structure with the version set before its first
    // call.
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call does the actual
    // writing into a buffer of that size.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
        SetError(error, std::string("PNG encoding failed: ") + png.message);
        png_image_free(&png);
        return false;
    }
    out->resize(size);
    if (!png_image_write_to_memory(&png, out->data(), &size, 0, rgba.data(), 0, nullptr)) {
        SetError(error, std::string("PNG encoding failed: ") + png.message);
        png_image_free(&png);
        return false;
    }
    // The second call stores the number of bytes really written, so the buffer is cut to it.
    out->resize(size);
    png_image_free(&png);
    return true;
}

bool BakeWriteFile(const std::string& path, const void* data, size_t size, std::string* error)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        SetError(error, "cannot write " + path);
        return false;
    }
    bool ok = std::fwrite(data, 1, size, f) == size;
    // The close comes first in the expression so that it runs even after a short write. Its result
    // counts too, because buffered bytes may only reach the disk, and fail, at this point.
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        SetError(error, "cannot write " + path);
    return ok;
}

bool BakeWritePng(const BakeImage& image, const std::string& path, std::string* error)
{
    std::vector<uint8_t> bytes;
    if (!BakeEncodePng(image, &bytes, error))
        return false;
    return BakeWriteFile(path, bytes.data(), bytes.size(), error);
}

bool BakeDecodePng(const uint8_t* data, size_t size, BakeImage* out, std::string* error)
{
    if (!data || size == 0) {
        SetError(error, "no PNG data");
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        SetError(error, std::string("not a PNG: ") + png.message);
        png_image_free(&png);
        return false;
    }
    // Set after the header is read, because that call fills in the file's own format. From here
    // PNG_IMAGE_SIZE and the final read both work in four bytes per pixel.
    png.format = PNG_FORMAT_RGBA;
    // The limit bounds the allocation below: 16384 * 16384 * 4 is 1 GiB, which still fits 32-bit
    // size arithmetic.
    if (png.width == 0 || png.height == 0 || png.width > 16384 || png.height > 16384) {
        SetError(error, "PNG size out of range");
        png_image_free(&png);
        return false;
    }
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means tightly packed rows, matching the buffer. The caller's picture is
    // assigned only after this succeeds, so a failed decode leaves it as it was.
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
        SetError(error, std::string("PNG decoding failed: ") + png.message);
        png_image_free(&png);
        return false;
    }
    *out = BakeImage(static_cast<int>(png.width), static_cast<int>(png.height));
    // The reverse of the packing in BakeEncodePng: alpha goes to the top byte, then red, green and
    // blue.
    for (size_t i = 0; i < out->pixels.size(); ++i)
        out->pixels[i] = (uint32_t(rgba[i * 4 + 3]) << 24) | (uint32_t(rgba[i * 4]) << 16) |
                         (uint32_t(rgba[i * 4 + 1]) << 8) | uint32_t(rgba[i * 4 + 2]);
    png_image_free(&png);
    return true;
}

bool BakeReadPng(const std::string& path, BakeImage* out, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetError(error, "cannot read " + path);
        return false;
    }
    // The extra parentheses keep this from being parsed as a function declaration. An empty file
    // gives an empty vector, which BakeDecodePng rejects as no data.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return BakeDecodePng(bytes.data(), bytes.size(), out, error);
}
