/*
 * Checks that PNG and JPEG data decode to 32-bit ARGB pixels, that unusable data is refused, and
 * that BMP encoding can be read back. Input files are built in memory by the support helpers, then
 * passed to the decoder and compared pixel by pixel. PNG results must match exactly, while JPEG
 * results get a tolerance because the format is lossy.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include "platform/image.h"
#include "support/gfx_test_support.h"

namespace {

// The expected pixels are 0xAARRGGBB values, row by row from the top.
struct PngCase {
    const char* name;
    std::vector<uint8_t> file;
    int width, height;
    std::vector<uint32_t> expected;
};

std::vector<PngCase> PngCases()
{
    // Samples below 8 bits are packed from the high bits down: 0x1B is 00 01 10 11, palette
    // entries 0 to 3 in order, and 0xA0 begins 1 0 1, so white, black, white.
    std::vector<PngCase> cases;
    // Palette of three colours, the second half transparent, the third absent from tRNS.
    cases.push_back({ "palette with transparency",
        MakePng(3, 1, PNG_COLOR_TYPE_PALETTE, 8, { { 0, 1, 2 } }, { 255, 0, 0, 0, 255, 0, 0, 0, 255 }, { 255, 128 }),
        3, 1, { 0xFFFF0000u, 0x8000FF00u, 0xFF0000FFu } });
    // 2-bit palette: four samples in one byte.
    cases.push_back({ "2-bit palette",
        MakePng(4, 1, PNG_COLOR_TYPE_PALETTE, 2, { { 0x1B } }, { 0, 0, 0, 10, 20, 30, 40, 50, 60, 255, 255, 255 }),
        4, 1, { 0xFF000000u, 0xFF0A141Eu, 0xFF28323Cu, 0xFFFFFFFFu } });
    cases.push_back({ "8-bit grey", MakePng(2, 2, PNG_COLOR_TYPE_GRAY, 8, { { 0, 255 }, { 17, 128 } }), 2, 2,
        { 0xFF000000u, 0xFFFFFFFFu, 0xFF111111u, 0xFF808080u } });
    // 1-bit grey expands to 0 and 255.
    cases.push_back({ "1-bit grey", MakePng(3, 1, PNG_COLOR_TYPE_GRAY, 1, { { 0xA0 } }), 3, 1,
        { 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu } });
    // Grey 200 is 0xC8 and fills all three colour channels; alpha 50 is 0x32.
    cases.push_back({ "grey with alpha", MakePng(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, { { 200, 50 } }), 1, 1,
        { 0x32C8C8C8u } });
    // 16-bit samples keep their high byte.
    cases.push_back({ "16-bit colour",
        MakePng(1, 1, PNG_COLOR_TYPE_RGB, 16, { { 0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF } }), 1, 1, { 0xFF12ABFFu } });
    // The second pixel has alpha 0 but must keep its white: colours are not multiplied by alpha.
    cases.push_back({ "colour with alpha", MakePngArgb(2, 1, { 0x80102030u, 0x00FFFFFFu }), 2, 1,
        { 0x80102030u, 0x00FFFFFFu } });
    return cases;
}

TEST(GfxImage, PngColourTypesDecodeToArgb)
{
    for (const PngCase& c : PngCases()) {
        // An empty file here would point to the helper that builds it, not to the decoder.
        ASSERT_FALSE(c.file.empty()) << c.name;
        Image img;
        ASSERT_TRUE(Image_Decode(c.file.data(), c.file.size(), &img)) << c.name;
        EXPECT_EQ(img.width, c.width) << c.name;
        EXPECT_EQ(img.height, c.height) << c.name;
        ASSERT_EQ(img.pixels.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(img.pixels[i], c.expected[i]) << c.name << " pixel " << i << std::hex << " expected 0x"
                                                    << c.expected[i] << " got 0x" << img.pixels[i];
    }
}

// Shift 16 picks red, 8 green and 0 blue.
int Channel(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

TEST(GfxImage, JpegColourAndGreyDecodeWithinQuantisation)
{
    // Two flat 8 by 8 blocks side by side: the colours survive quality 100
    // within a few steps.
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            // The colour changes at x = 8, exactly on a block edge, so neither block has an edge
            // inside it that compression could smear.
            uint8_t c[3] = { 200, 40, 90 };
            if (x >= 8) {
                c[0] = 10;
                c[1] = 220;
                c[2] = 30;
            }
            rgb.insert(rgb.end(), c, c + 3);
        }
    std::vector<uint8_t> file = MakeJpeg(16, 8, 3, rgb);
    Image img;
    ASSERT_TRUE(Image_Decode(file.data(), file.size(), &img));
    ASSERT_EQ(img.width, 16);
    ASSERT_EQ(img.height, 8);
    // Index 0 is the corner and 3 * 16 + 4 = 52 is column 4 of row 3, both in the left block.
    for (int i : { 0, 3 * 16 + 4 }) {
        uint32_t p = img.pixels[size_t(i)];
        // JPEG carries no alpha, so decoded pixels must come out opaque.
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_NEAR(Channel(p, 16), 200, 4);
        EXPECT_NEAR(Channel(p, 8), 40, 4);
        EXPECT_NEAR(Channel(p, 0), 90, 4);
    }
    uint32_t right = img.pixels[5 * 16 + 12];
    EXPECT_NEAR(Channel(right, 16), 10, 4);
    EXPECT_NEAR(Channel(right, 8), 220, 4);
    EXPECT_NEAR(Channel(right, 0), 30, 4);

    std::vector<uint8_t> grey(8 * 8, 77);
    file = MakeJpeg(8, 8, 1, grey);
    // The image still holds the 16 by 8 picture, so this decode also has to replace earlier
    // contents.
    ASSERT_TRUE(Image_Decode(file.data(), file.size(), &img));
    uint32_t p = img.pixels[27];
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(Channel(p, 16), 77, 2);
    // However far the grey is off, the three channels must be equal, or the picture would take on
    // a tint.
    EXPECT_EQ(Channel(p, 16), Channel(p, 8));
    EXPECT_EQ(Channel(p, 8), Channel(p, 0));
}

TEST(GfxImage, DamagedFilesFailCleanly)
{
    std::vector<uint8_t> png = MakePngArgb(4, 4, std::vector<uint32_t>(16, 0xFF336699u));
    std::vector<uint8_t> jpeg = MakeJpeg(16, 16, 1, std::vector<uint8_t>(256, 99));
    std::vector<uint8_t> flipped = png;
    flipped[flipped.size() / 2] ^= 0xFF; // the compressed data no longer checks out
    // A header that claims 60000 by 60000 pixels.
    std::vector<uint8_t> huge = png;
    // The signature takes 8 bytes and the chunk's length and type 4 each, so the width starts at
    // 16 and the height at 20. Both are big-endian, and 0xEA60 is 60000.
    huge[16] = 0;
    huge[17] = 0;
    huge[18] = 0xEA;
    huge[19] = 0x60;
    huge[20] = 0;
    huge[21] = 0;
    huge[22] = 0xEA;
    huge[23] = 0x60;
    // The checksum covers the 4 type bytes and 13 header bytes from offset 12, and is stored right
    // after them at 12 + 17 = 29, high byte first. Without the update the file could be refused
    // for its checksum, and the size would go untested.
    uLong crc = crc32(0, huge.data() + 12, 17); // the chunk stays valid
    for (int i = 0; i < 4; ++i)
        huge[size_t(29 + i)] = uint8_t(crc >> (24 - 8 * i));
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    } cases[] = {
        { "empty", {} },
        { "not an image", { 'B', 'M', 1, 2, 3, 4, 5, 6 } },
        { "PNG signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8) },
        { "PNG cut in its header", std::vector<uint8_t>(png.begin(), png.begin() + 20) },
        { "PNG cut in its data", std::vector<uint8_t>(png.begin(), png.end() - 20) },
        { "PNG with damaged data", flipped },
        { "PNG claiming a huge size", huge },
        { "JPEG signature only", { 0xFF, 0xD8, 0xFF } },
        { "JPEG cut in half", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2) },
    };
    for (const Case& c : cases) {
        Image img;
        // The image starts out with old contents, because a failed decode must clear it and not
        // leave a stale width or pixels behind.
        img.width = 5;
        img.pixels.assign(3, 1);
        EXPECT_FALSE(Image_Decode(c.data.data(), c.data.size(), &img)) << c.name;
        EXPECT_EQ(img.width, 0) << c.name;
        EXPECT_TRUE(img.pixels.empty()) << c.name;
    }
    Image img;
    // A null pointer must be refused even when the length claims there is data, and so must a null
    // output image.
    EXPECT_FALSE(Image_Decode(nullptr, 100, &img));
    EXPECT_FALSE(Image_Decode(png.data(), png.size(), nullptr));
}

TEST(GfxImage, BmpRoundTripKeepsColoursAndRowOrder)
{
    // 3 pixels wide: each row is padded to 12 bytes.
    std::vector<uint32_t> pixels = { 0xFF010203u, 0x80FF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0x00000000u };
    std::vector<uint8_t> bmp = Image_EncodeBmp(pixels.data(), 3, 2);
    // The headers take 14 + 40 = 54 bytes, and two padded rows of 12 bring the file to 78.
    ASSERT_EQ(bmp.size(), 54u + 12u * 2u);
    Image img;
    ASSERT_TRUE(ReadBmp(bmp, &img));
    ASSERT_EQ(img.width, 3);
    ASSERT_EQ(img.height, 2);
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(img.pixels[i], pixels[i] | 0xFF000000u) << "pixel " << i;
    // A picture without width gives no file at all, not a bare header.
    EXPECT_TRUE(Image_EncodeBmp(pixels.data(), 0, 2).empty());
}

} // namespace
