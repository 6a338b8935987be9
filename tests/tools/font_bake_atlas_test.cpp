/*
 * Tests the atlas packer and the PNG functions under it. Pictures with a recognisable pattern are
 * packed, written to disk and read back; each region must then hold exactly its own picture, and
 * the game's resource cache must find it by name in the written definition. Further tests require
 * the same bytes whatever the input order, go through the inputs that must be refused, and send
 * raw pixels through the PNG encoder and decoder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "services/resources/resource_cache.h"
#include "services/resources/texture.h"
#include "support/resource_test_engine.h"
#include "support/test_support.h"
#include "tools/bake/atlas/atlas_maker.h"
#include "tools/bake/atlas/png_image.h"

namespace {

// A picture whose every pixel tells where it came from.
AtlasPicture Picture(const std::string& name, int w, int h)
{
    AtlasPicture p;
    p.name = name;
    p.image = BakeImage(w, h);
    // The name seeds the pattern, so two pictures of the same size still differ and a swapped
    // region would be noticed. The hash may vary between standard libraries, which does no harm
    // because it is only compared within one run.
    uint32_t seed = static_cast<uint32_t>(std::hash<std::string>()(name));
    // Multiplying x and y by large odd numbers makes neighbouring pixels differ, so a shift by one
    // pixel would show. The final OR sets the lowest alpha bit, so no pixel is fully transparent.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.image.At(x, y) = ((seed * 2654435761u) ^ (static_cast<uint32_t>(x) * 73856093u) ^
                                (static_cast<uint32_t>(y) * 19349663u)) | 0x01000000u;
    return p;
}

std::vector<AtlasPicture> SomePictures()
{
    // The sizes run from a single pixel to a long strip. The last name contains an ampersand and
    // angle brackets, which have to be escaped in the XML and come back unchanged.
    return {Picture("graph\\m3\\red.png", 64, 64), Picture("graph\\m3\\bar.png", 100, 20),
            Picture("graph\\m3\\dot.png", 1, 1), Picture("graph\\m3\\tall.png", 7, 33),
            Picture("graph\\m3\\wide.png", 30, 10), Picture("graph\\m3\\b & <q>.png", 12, 12)};
}

TEST(AtlasMaker, PacksEveryPictureAndTheCacheReadsThePack)
{
    TempDir dir;
    std::vector<AtlasPicture> pictures = SomePictures();
    AtlasSpec spec;
    // This is the image name recorded in the definition. It has to match the name under which the
    // PNG is added to the engine below, or the cache could not find the picture of the pack.
    spec.atlasName = "graph\\m3\\pack.png";
    AtlasResult result;
    std::string error;
    ASSERT_TRUE(MakeAtlas(pictures, spec, dir.File("pack.png"), dir.File("pack.xml"), &error, &result)) << error;
    ASSERT_EQ(result.regions.size(), pictures.size());

    // The written image decodes to the packed pixels, each region to its picture.
    BakeImage atlas;
    ASSERT_TRUE(BakeReadPng(dir.File("pack.png"), &atlas, &error)) << error;
    ASSERT_EQ(atlas.width, result.image.width);
    ASSERT_EQ(atlas.height, result.image.height);
    EXPECT_EQ(atlas.pixels, result.image.pixels);
    for (const AtlasRegion& r : result.regions) {
        // Regions are matched by name, since the packer is free to return them in another order
        // than the pictures came in.
        auto it = std::find_if(pictures.begin(), pictures.end(), [&](const AtlasPicture& p) { return p.name == r.name; });
        ASSERT_NE(it, pictures.end()) << r.name;
        ASSERT_EQ(r.w, it->image.width);
        ASSERT_EQ(r.h, it->image.height);
        // The padding is also kept free along all four borders of the atlas, not just between
        // regions.
        ASSERT_GE(r.x, spec.padding);
        ASSERT_GE(r.y, spec.padding);
        ASSERT_LE(r.x + r.w + spec.padding, atlas.width);
        ASSERT_LE(r.y + r.h + spec.padding, atlas.height);
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x)
                ASSERT_EQ(atlas.At(r.x + x, r.y + y), it->image.At(x, y)) << r.name << " at " << x << "," << y;
        // The edge repeats one pixel into the padding.
        EXPECT_EQ(atlas.At(r.x - 1, r.y), it->image.At(0, 0)) << r.name;
        // The repeated edge goes round the corners too: the pixel diagonally beyond the bottom
        // right equals the picture's last pixel.
        EXPECT_EQ(atlas.At(r.x + r.w, r.y + r.h), it->image.At(r.w - 1, r.h - 1)) << r.name;
    }
    // Regions keep the padding between them.
    for (const AtlasRegion& a : result.regions)
        for (const AtlasRegion& b : result.regions) {
            if (&a == &b)
                continue;
            // Two regions are apart if the gap holds along at least one axis. With a padding of 2,
            // a region at x = 2 that is 64 wide needs a neighbour on its right to start at 68 or
            // later, unless they are separated vertically.
            bool apart = a.x + a.w + spec.padding <= b.x || b.x + b.w + spec.padding <= a.x ||
                         a.y + a.h + spec.padding <= b.y || b.y + b.h + spec.padding <= a.y;
            EXPECT_TRUE(apart) << a.name << " and " << b.name;
        }

    // The game's reader finds every region under its name.
    ResourceTestEngine engine;
    // From here the files travel the way the game takes them: their bytes are put into the test
    // engine and the cache loads the pack by its content name.
    std::string png = dir.Read("pack.png"), xml = dir.Read("pack.xml");
    engine.AddFile("graph\\m3\\pack.png", std::vector<uint8_t>(png.begin(), png.end()));
    engine.AddFile("graph\\m3\\pack.xml", xml);
    CResourceCache cache;
    ASSERT_TRUE(cache.LoadTexturePack("graph\\m3\\pack.xml")) << xml;
    for (const AtlasRegion& r : result.regions) {
        CTexture* t = cache.GetTexture(r.name.c_str(), false);
        ASSERT_NE(t, nullptr) << r.name;
        EXPECT_TRUE(t->region);
        EXPECT_EQ(t->x, r.x);
        EXPECT_EQ(t->y, r.y);
        EXPECT_EQ(t->width, r.w);
        EXPECT_EQ(t->height, r.h);
    }
    // The front of the log is evaluated only when the check fails, and then the log has at least
    // one entry.
    EXPECT_TRUE(engine.log.empty()) << engine.log.front();
}

TEST(AtlasMaker, SameBytesWhateverTheInputOrder)
{
    std::vector<AtlasPicture> pictures = SomePictures();
    AtlasSpec spec;
    spec.atlasName = "p.png";
    AtlasResult a, b;
    ASSERT_TRUE(PackAtlas(pictures, spec, &a, nullptr));
    // Reversing changes nothing but the order, so the layout has to come from the pictures
    // themselves. Otherwise the atlas would change whenever the sources were listed differently.
    std::reverse(pictures.begin(), pictures.end());
    ASSERT_TRUE(PackAtlas(pictures, spec, &b, nullptr));
    EXPECT_EQ(a.xml, b.xml);
    std::vector<uint8_t> pa, pb;
    // The encoder is compared as well, because equal pixels alone would not guarantee equal files.
    ASSERT_TRUE(BakeEncodePng(a.image, &pa, nullptr));
    ASSERT_TRUE(BakeEncodePng(b.image, &pb, nullptr));
    EXPECT_EQ(pa, pb);
}

TEST(AtlasMaker, Refusals)
{
    AtlasSpec spec;
    spec.atlasName = "p.png";
    // A small limit lets tiny pictures run out of room. The padding of 2 on both sides leaves 60
    // usable pixels each way.
    spec.maxWidth = 64;
    spec.maxHeight = 64;
    // Has a name but no pixels, so that the missing picture is the only thing wrong with it.
    AtlasPicture empty;
    empty.name = "empty";
    // For "too wide", 61 + 2 * 2 = 65 exceeds 64. For "too many", two pictures of 40 side by side
    // or stacked need 2 + 40 + 2 + 40 + 2 = 86.
    struct Case {
        const char* what;
        std::vector<AtlasPicture> pictures;
    } cases[] = {
        {"no pictures", {}},
        {"empty picture", {Picture("a", 4, 4), empty}},
        {"repeated name", {Picture("a", 4, 4), Picture("a", 2, 2)}},
        {"unnamed", {Picture("", 4, 4)}},
        {"too wide", {Picture("a", 61, 4)}},
        {"too many", {Picture("a", 40, 40), Picture("b", 40, 40)}},
    };
    for (const Case& c : cases) {
        AtlasResult r;
        std::string error;
        EXPECT_FALSE(PackAtlas(c.pictures, spec, &r, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    AtlasResult r;
    // The largest picture that still fits: 60 + 2 * 2 is exactly 64. Together with the refusal of
    // 61 this pins the limit from both sides.
    EXPECT_TRUE(PackAtlas({Picture("a", 60, 60)}, spec, &r, nullptr)) << "60 plus padding fits 64";
    // Done last because the spec is shared with the cases above. A small picture that would fit is
    // now refused only for the missing atlas name.
    spec.atlasName.clear();
    EXPECT_FALSE(PackAtlas({Picture("a", 4, 4)}, spec, &r, nullptr));
}

TEST(BakePng, RoundTripAndBrokenData)
{
    // Pixels are 0xAARRGGBB. The alphas chosen are 0, 1, 0x7F, 0x80 and 0xFF, so both ends and the
    // middle of the range have to come back unchanged along with their colours.
    BakeImage image(3, 2);
    image.At(0, 0) = 0x00000000u;
    image.At(1, 0) = 0x80FF0000u;
    image.At(2, 0) = 0xFF00FF00u;
    image.At(0, 1) = 0x010000FFu;
    image.At(1, 1) = 0xFFFFFFFFu;
    image.At(2, 1) = 0x7F123456u;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BakeEncodePng(image, &bytes, nullptr));
    BakeImage back;
    std::string error;
    ASSERT_TRUE(BakeDecodePng(bytes.data(), bytes.size(), &back, &error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, image.pixels) << "straight alpha survives";

    // The cuts leave nothing at all, only the 8-byte signature, a header chunk that breaks off
    // before its end at byte 33, and half the file. Each has to be reported as a failure, not
    // returned as a partial picture.
    for (size_t cut : {size_t(0), size_t(8), size_t(30), bytes.size() / 2}) {
        BakeImage broken;
        EXPECT_FALSE(BakeDecodePng(bytes.data(), cut, &broken, &error)) << cut << " bytes";
    }
    // Long enough to hold a header, but without the PNG signature.
    std::vector<uint8_t> junk(100, 0x42);
    EXPECT_FALSE(BakeDecodePng(junk.data(), junk.size(), &back, &error));
    EXPECT_FALSE(BakeEncodePng(BakeImage(), &bytes, &error));
    EXPECT_FALSE(BakeReadPng("/nonexistent/x.png", &back, &error));
}

} // namespace
