/*
 * Tests the recipe maker named "city" through complete bakes. CityBake writes a recipe into a
 * content folder, bakes it and reads the pictures back from the packed tree. One test draws each
 * listed kind together with its fainter "before" picture, the ghost, and compares the two pixel by
 * pixel; the other feeds in recipes that must be refused and looks for the reason in the errors.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"
#include "tools/bake/draw/image.h"
#include "tools/bake/run/bake_run.h"

using namespace bake;

namespace {

struct CityBake {
    TempDir dir;

    // The recipe lies in graph/city, so a file it calls house.png is later found at
    // graph/city/house.png in the tree, which is where Read looks.
    bool Bake(const std::string& recipe, std::vector<std::string>* errors)
    {
        dir.Write("content/graph/city/city.recipe", recipe);
        BakeOptions o;
        o.content = dir.File("content");
        o.out = dir.File("out");
        o.jobs = 2;
        return BakeContent(o, errors, nullptr);
    }
    bool Read(const std::string& name, Image* img) const { return ReadPng(dir.File("out/tree/graph/city/" + name), img); }
};

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    return all;
}

// The strongest alpha anywhere in the picture; 0 means that nothing was drawn, and an image
// without pixels gives 0 as well.
float MaxAlpha(const Image& img)
{
    float m = 0;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            m = std::max(m, img.At(x, y).a);
    return m;
}

TEST(CityMaker, EveryKindDrawsItsPieceAndItsGhost)
{
    const std::vector<std::string> kinds = { "house", "terrace", "hall", "chapel", "tower", "windmill", "sails",
        "bridge", "fountain", "market", "tent", "crane", "wagon", "lamp", "glow", "trees", "harbour",
        "observatory", "greenhouse", "gate", "keep", "balloon", "mast", "watertower", "forge", "lanterntree",
        "garden", "land", "mountains", "moon" };
    // All kinds go into one recipe and one bake. Each Make yields two files: k.png for the
    // finished piece and k_0.png for its ghost. Land and mountains get a wide canvas of 1366 by
    // 400, the others 120 by 140.
    std::string recipe;
    for (const std::string& k : kinds) {
        bool scenery = k == "land" || k == "mountains";
        recipe += "<Make maker=\"city\" kind=\"" + k + "\" file=\"" + k + ".png\" before=\"" + k + "_0.png\" w=\""
            + (scenery ? "1366" : "120") + "\" h=\"" + (scenery ? "400" : "140") + "\"/>\n";
    }
    CityBake b;
    std::vector<std::string> errors;
    ASSERT_TRUE(b.Bake(recipe, &errors)) << Joined(errors);

    for (const std::string& k : kinds) {
        Image after, before;
        ASSERT_TRUE(b.Read(k + ".png", &after)) << k;
        ASSERT_TRUE(b.Read(k + "_0.png", &before)) << k;
        EXPECT_EQ(before.Width(), after.Width()) << k;
        EXPECT_EQ(before.Height(), after.Height()) << k;
        // A glow is soft by nature, so it passes with a peak alpha above 0.3 where the other kinds
        // need more than 0.6.
        EXPECT_GT(MaxAlpha(after), k == "glow" ? 0.3f : 0.6f) << k << " draws nothing";
        // The ghost lies only on the piece's solid part, and fainter.
        int ghost = 0;
        for (int y = 0; y < after.Height(); ++y)
            for (int x = 0; x < after.Width(); ++x)
                if (before.At(x, y).a > 0) {
                    ++ghost;
                    // 0.6 as the ghost reads it, give or take the 8-bit rounding.
                    EXPECT_GE(after.At(x, y).a, 0.59f) << k << " at " << x << ", " << y;
                    // Where there is a ghost, it has to stay below 0.8 alpha, so that it cannot be
                    // mistaken for the finished piece.
                    EXPECT_LT(before.At(x, y).a, 0.8f) << k << " at " << x << ", " << y;
                }
        // A glow need not reach the 0.6 from which a ghost is drawn, so it may have no ghost at
        // all. For the others more than 20 pixels are required, because an empty ghost would pass
        // the checks above without testing anything.
        if (k != "glow") {
            EXPECT_GT(ghost, 20) << k;
        }
    }
}

TEST(CityMaker, RefusesWhatItCannotDraw)
{
    struct Case {
        const char* recipe;
        const char* why;
    };
    // Each recipe has one thing wrong: an unknown or missing kind, a size of 0 or far too large,
    // or an option that does not fit, such as a clock on a house or a dome on a tower. The second
    // text is a word the error must contain.
    const Case cases[] = {
        { R"(<Make maker="city" kind="castle" file="a.png" w="10" h="10"/>)", "unknown kind" },
        { R"(<Make maker="city" kind="house" file="a.png" w="0" h="10"/>)", "size" },
        { R"(<Make maker="city" kind="house" file="a.png" w="10" h="100000"/>)", "size" },
        { R"(<Make maker="city" kind="house" file="a.png" w="60" h="60" clock="1"/>)", "clock" },
        { R"(<Make maker="city" kind="tower" file="a.png" w="60" h="60" top="dome"/>)", "top" },
        { R"(<Make maker="city" file="a.png" w="60" h="60"/>)", "kind" },
    };
    for (const Case& c : cases) {
        // A new folder for each recipe keeps the errors and outputs of the cases apart.
        CityBake b;
        std::vector<std::string> errors;
        EXPECT_FALSE(b.Bake(c.recipe, &errors)) << c.recipe;
        EXPECT_NE(Joined(errors).find(c.why), std::string::npos) << c.recipe << "\n" << Joined(errors);
    }
}

} // namespace
