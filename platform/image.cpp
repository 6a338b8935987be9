/*
 * Image decoding with libpng and libjpeg, and BMP writing.
 *
 * Both decoders read from memory and report errors by a long jump out of
 * the library back into the function that started the decode; nothing with
 * a destructor lives between the jump's set-up and its target, so a failure
 * leaks nothing. Rows are appended as they decode, so a damaged file that
 * claims a huge size fails before the memory for that size is taken.
 */
#include "platform/image.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace {

// --- PNG -------------------------------------------------------------------

struct PngSource {
    const uint8_t* data;
    size_t size;
    // Stays at or below size, which keeps the subtraction in PngRead from wrapping.
    size_t pos;
};

void PngRead(png_structp png, png_bytep out, png_size_t count)
{
    PngSource* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // Compares with what is left instead of adding count to pos, which could overflow. png_error
    // does not return, so the copy below runs only when the bytes are there.
    if (count > src->size - src->pos)
        png_error(png, "truncated");
    std::memcpy(out, src->data + src->pos, count);
    src->pos += count;
}

void PngError(png_structp png, png_const_charp)
{
    // libpng requires that an error handler never return. The jump lands in PngDecode, which frees
    // the library's structures and reports failure.
    png_longjmp(png, 1);
}

// With a null handler libpng would print warnings to stderr; this empty one keeps them quiet and
// lets decoding go on.
void PngWarning(png_structp, png_const_charp)
{
}

// Everything the decode needs, kept outside the jump's reach.
struct PngJob {
    PngSource src;
    std::vector<uint32_t>* pixels;
    std::vector<png_bytep>* rowPointers;
    std::vector<uint8_t>* row;
    int width = 0, height = 0;
};

// Width and height are stored before the rows are read, so after a failure they can be set while
// pixels holds only part of the image. The caller must go by the result.
bool PngDecode(PngJob* job)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Errors raised by the calls below come back here with a nonzero value. png and info are set
    // before this point and not changed until the clean-up, so they still hold good after the
    // jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &job->src, PngRead);
    // A larger side makes png_read_info fail, before the width and height are used to size any
    // memory.
    png_set_user_limits(png, IMAGE_MAX_SIDE, IMAGE_MAX_SIDE);
    png_read_info(png, info);

    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);

    // These conversions bring each colour type to four 8-bit channels. A 4-bit grey of 8, for
    // instance, expands to 0x88, is copied to three channels and gains alpha, ending as
    // 0xFF888888.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER); // adds alpha where there is none
    png_set_bgr(png);                            // B, G, R, A: 0xAARRGGBB in memory
    // Has to be asked for before png_read_update_info. It gives 7 for an interlaced image and 1
    // otherwise.
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Both paths below give libpng exactly four bytes a pixel to write to; a longer row would run
    // past the buffer.
    if (png_get_rowbytes(png, info) != size_t(w) * 4)
        png_error(png, "unexpected row size");

    job->width = int(w);
    job->height = int(h);
    if (passes > 1) {
        // Interlaced rows arrive in passes over the whole image.
        job->pixels->resize(size_t(w) * h);
        job->rowPointers->resize(h);
        // The pointers lead into pixels, so that vector must not be resized again until
        // png_read_image is done.
        for (png_uint_32 y = 0; y < h; ++y)
            (*job->rowPointers)[y] = reinterpret_cast<png_bytep>(job->pixels->data() + size_t(y) * w);
        png_read_image(png, job->rowPointers->data());
    } else {
        job->row->resize(size_t(w) * 4);
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(png, job->row->data(), nullptr);
            size_t at = job->pixels->size();
            job->pixels->resize(at + w);
            std::memcpy(job->pixels->data() + at, job->row->data(), size_t(w) * 4);
        }
    }
    // Reads on to the end chunk, so a file cut off after its last row fails even though all its
    // pixels are decoded.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// --- JPEG ------------------------------------------------------------------

struct JpegError {
    // Must stay the first member: JpegFail turns the library's pointer to mgr back into a pointer
    // to the whole struct.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void JpegFail(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

void JpegMessage(j_common_ptr cinfo, int level)
{
    // Data that ends early is padded by the library with grey; here it is
    // a failure like any other damage.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        JpegFail(cinfo);
}

struct JpegJob {
    const uint8_t* data;
    size_t size;
    std::vector<uint32_t>* pixels;
    std::vector<uint8_t>* row;
    int width = 0, height = 0;
};

bool JpegDecode(JpegJob* job)
{
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.emit_message = JpegMessage;
    jpeg_create_decompress(&cinfo);
    // Whatever stage the decode had reached, destroying cinfo frees all the library allocated; the
    // vectors belong to the caller.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(job->data), static_cast<unsigned long>(job->size));
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // The library turns YCCK into CMYK but not CMYK into RGB, so those files are converted by hand
    // below. The choice must be made between reading the header and starting the decode.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    // The output sizes are set by jpeg_start_decompress. The component count is checked because
    // the pixel loop steps through the row by 3 or 4 bytes.
    if (cinfo.output_width > IMAGE_MAX_SIDE || cinfo.output_height > IMAGE_MAX_SIDE
        || cinfo.output_components != (cmyk ? 4 : 3))
        JpegFail(reinterpret_cast<j_common_ptr>(&cinfo));

    const size_t w = cinfo.output_width;
    job->width = int(cinfo.output_width);
    job->height = int(cinfo.output_height);
    job->row->resize(w * size_t(cinfo.output_components));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = { job->row->data() };
        // Without a row output_scanline would not move and the loop would never end.
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
            JpegFail(reinterpret_cast<j_common_ptr>(&cinfo));
        size_t at = job->pixels->size();
        job->pixels->resize(at + w);
        uint32_t* dst = job->pixels->data() + at;
        const uint8_t* s = job->row->data();
        for (size_t x = 0; x < w; ++x) {
            uint32_t r, g, b;
            if (cmyk) {
                // Stored inverted, as the common writers do.
                uint32_t k = s[4 * x + 3];
                // 255 means no ink, so multiplying by k darkens: 200 with k 128 gives 25600 / 255
                // = 100, k 255 leaves the value alone and k 0 gives black.
                r = s[4 * x] * k / 255;
                g = s[4 * x + 1] * k / 255;
                b = s[4 * x + 2] * k / 255;
            } else {
                r = s[3 * x];
                g = s[3 * x + 1];
                b = s[3 * x + 2];
            }
            dst[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

// Writes the low byte first whatever the host's byte order: 54 becomes 36 00 00 00 in hex. The
// vector must already reach past at + 3.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

} // namespace

bool Image_IsPng(const void* data, size_t size)
{
    static const uint8_t sig[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    return data && size >= 8 && std::memcmp(data, sig, 8) == 0;
}

bool Image_IsJpeg(const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    return p && size >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF;
}

bool Image_Decode(const void* data, size_t size, Image* out)
{
    if (!out)
        return false;
    out->width = out->height = 0;
    out->pixels.clear();
    // These live in this frame, which the decoders' jumps never leave, so they are destroyed
    // normally on failure too.
    std::vector<png_bytep> rowPointers;
    std::vector<uint8_t> row;
    bool ok = false;
    int w = 0, h = 0;
    if (Image_IsPng(data, size)) {
        PngJob job;
        job.src = { static_cast<const uint8_t*>(data), size, 0 };
        job.pixels = &out->pixels;
        job.rowPointers = &rowPointers;
        job.row = &row;
        ok = PngDecode(&job);
        w = job.width;
        h = job.height;
    } else if (Image_IsJpeg(data, size)) {
        JpegJob job;
        job.data = static_cast<const uint8_t*>(data);
        job.size = size;
        job.pixels = &out->pixels;
        job.row = &row;
        ok = JpegDecode(&job);
        w = job.width;
        h = job.height;
    }
    // A failed decode can leave some rows behind. clear alone would keep their memory, hence
    // shrink_to_fit; the caller sees an empty image of size 0 by 0.
    if (!ok || w <= 0 || h <= 0 || out->pixels.size() != size_t(w) * size_t(h)) {
        out->pixels.clear();
        out->pixels.shrink_to_fit();
        return false;
    }
    out->width = w;
    out->height = h;
    return true;
}

std::vector<uint8_t> Image_EncodeBmp(const uint32_t* pixels, int width, int height)
{
    std::vector<uint8_t> out;
    if (!pixels || width <= 0 || height <= 0)
        return out;
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, and (15 + 3)
    // rounded down to a multiple of 4 is 16.
    const size_t rowBytes = (size_t(width) * 3 + 3) & ~size_t(3);
    const size_t dataSize = rowBytes * size_t(height);
    // A 14-byte file header and a 40-byte info header come before the pixels. The zero fill also
    // supplies the row padding and the fields not written below, such as compression 0 for plain
    // RGB.
    out.assign(54 + dataSize, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, uint32_t(out.size()));
    Put32(out, 10, 54);
    Put32(out, 14, 40);
    Put32(out, 18, uint32_t(width));
    Put32(out, 22, uint32_t(height));
    Put16(out, 26, 1);
    Put16(out, 28, 24);
    Put32(out, 34, uint32_t(dataSize));
    Put32(out, 38, 2835); // 72 dpi
    Put32(out, 42, 2835);
    for (int y = 0; y < height; ++y) {
        // A positive height in the header means the bottom row is stored first, so y = 0 takes the
        // last source row.
        const uint32_t* src = pixels + size_t(height - 1 - y) * size_t(width);
        uint8_t* dst = out.data() + 54 + size_t(y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            // The bytes go out as blue, green, red; alpha is dropped.
            dst[3 * x] = uint8_t(src[x]);
            dst[3 * x + 1] = uint8_t(src[x] >> 8);
            dst[3 * x + 2] = uint8_t(src[x] >> 16);
        }
    }
    return out;
}
