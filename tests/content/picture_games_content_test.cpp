// The demo content of the picture games, played by the game's own screens:
// every hidden-object level of the campaign holds enough objects, each lies
// in the visible part of its scene, shows enough of itself to be found and
// is found by a press on it; every find-the-difference picture's
// differences lie apart inside their half and show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content/content_baked.h"
#include "content/content_engine.h"
#include "effects/effects_loaders.h"
#include "gui/pictures_set.h"
#include "minigames/hog_ftd/ftd.h"
#include "minigames/hog_ftd/hog.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "services/resources/resource_cache.h"
#include "services/resources/resource_loaders.h"
#include "services/resources/texture.h"
#include "support/test_support.h"
#include "tools/bake/atlas/png_image.h"

namespace {

// The scene is covered right of this by the panel of objects.
constexpr int kPanelLeft = 1190;

// Sets up what the games reach through globals: engine, cache, sound manager and profiles with the
// campaign loaded. A test asks Stages for the level numbers of its game, starts the game on each,
// reads the placed objects from it and calls RealTexels for a picture whose shape it has to know.
class PictureGamesContent : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!BakedContent::Baked())
            GTEST_SKIP() << "the build baked no content (Q6_CONTENT=OFF)";
        std::string why;
        ASSERT_TRUE(content.Open(&why)) << why;
        // The engine holds the files, so it comes before everything that loads.
        engine = std::make_unique<ContentEngine>(content);
        Effects_InstallResourceLoaders();
        cache = std::make_unique<CResourceCache>();
        g_resourceCache = cache.get();
        g_soundManager = &sound;
        g_profiles = &profiles;
        profiles.LoadStageList();
        profiles.AddProfile("Tester", 0);
        profiles.SetActiveProfile(0);
    }
    void TearDown() override
    {
        // The cache goes while the engine that made its textures is still alive; the games are
        // locals of the tests and are gone by now.
        cache.reset();
        g_resourceCache = nullptr;
        // Undoes Effects_InstallResourceLoaders, so that the next test starts with the default
        // loaders.
        g_resourceLoaders = CResourceLoaders();
        g_soundManager = nullptr;
        g_profiles = nullptr;
        engine.reset();
    }

    // The numbers of the campaign's stages of a kind.
    std::vector<int> Stages(EStageKind kind) const
    {
        std::vector<int> numbers;
        // Stages are numbered from 1 to the count inclusive, and a number with no entry is passed
        // over.
        for (int s = 1; s <= profiles.GetStageCount(); ++s)
            if (const CStageEntry* e = profiles.GetStage(s); e && e->kind == kind)
                numbers.push_back(e->number);
        return numbers;
    }

    // Gives the loaded texture of the picture its real texels from the pack.
    const BakeImage* RealTexels(const CTexture* picture)
    {
        auto& t = engine->textures.at(picture->texture);
        const std::vector<uint8_t>* bytes = content.Packed(t.name);
        if (!bytes)
            return nullptr;
        // Each image has its own allocation, so a returned pointer stays valid as the vector
        // grows; the images live until the fixture goes.
        images.push_back(std::make_unique<BakeImage>());
        std::string why;
        if (!BakeDecodePng(bytes->data(), bytes->size(), images.back().get(), &why))
            return nullptr;
        const BakeImage& img = *images.back();
        std::fill(t.pixels.begin(), t.pixels.end(), 0u);
        // Rows are texW apart, not the picture's width: in a texture 64 wide, texel (3, 2) is at 2
        // * 64 + 3 = 131. Texels outside the picture stay transparent, and what does not fit is
        // cut off.
        for (int y = 0; y < img.height && y < t.texH; ++y)
            for (int x = 0; x < img.width && x < t.texW; ++x)
                t.pixels[size_t(y) * size_t(t.texW) + size_t(x)] = img.At(x, y);
        return &img;
    }

    // Alpha is the top byte; a texel counts as opaque from 128 up, so 0x80000000 counts and
    // 0x7FFFFFFF does not.
    static int OpaqueCount(const BakeImage& img)
    {
        int n = 0;
        for (uint32_t p : img.pixels)
            n += (p >> 24) >= 128;
        return n;
    }

    BakedContent content;
    HeadlessEnv env;
    std::unique_ptr<ContentEngine> engine;
    std::unique_ptr<CResourceCache> cache;
    CSoundManager sound;
    CProfiles profiles;
    std::vector<std::unique_ptr<BakeImage>> images;
};

struct NullOwner : CMessage {
    void OnMessage(int, CPicturesSet*) override {}
};

// One game is played through for each level: the objects are checked and pressed in turn, so later
// ones are pressed with the earlier ones already found, and at the end each has to be counted as
// found.
TEST_F(PictureGamesContent, EveryHiddenObjectCanBeSeenAndFound)
{
    std::vector<int> levels = Stages(STAGE_HOG);
    ASSERT_GE(levels.size(), 2u) << "the campaign plays at least two hidden-object scenes";
    for (int level : levels) {
        SCOPED_TRACE("hidden-object level " + std::to_string(level));
        NullOwner owner;
        auto game = std::make_unique<CHog>();
        game->Start(&owner, level);
        // The first level's tutorial points at the fourth object.
        ASSERT_GE(game->itemCount, 4);
        EXPECT_NE(game->layout->GetElementObject(CHog::ID_BACKGROUND), nullptr);
        for (int k = 0; k < game->itemCount; ++k) {
            SCOPED_TRACE("object " + std::to_string(k));
            const CHogObject& o = game->objects[k];
            ASSERT_NE(o.open, nullptr);
            ASSERT_NE(o.hintOn, nullptr);
            EXPECT_GE(o.xh, 0);
            EXPECT_GE(o.yh, 0);
            // An object may end just where the panel begins: 1100 + 90 passes, 1100 + 91 does not.
            EXPECT_LE(o.xh + o.w, kPanelLeft) << "behind the panel";
            EXPECT_LE(o.yh + o.h, 768);
            EXPECT_GE(o.hx, kPanelLeft);
            for (int j = 0; j < k; ++j) {
                const CHogObject& p = game->objects[j];
                // Boxes are apart when one ends at or before the other's start on either axis, so
                // sharing an edge is allowed: x 100 with width 50 next to x 150. Looking back at j
                // < k covers each pair once.
                bool apart = o.xh + o.w <= p.xh || p.xh + p.w <= o.xh || o.yh + o.h <= p.yh || p.yh + p.h <= o.yh;
                EXPECT_TRUE(apart) << "overlaps object " << j;
            }
            // Comes before the press, so that a hit test that looks at the texture meets the real
            // shape.
            const BakeImage* texels = RealTexels(o.hidden);
            ASSERT_NE(texels, nullptr);
            // Enough of it shows to be seen, whatever stands before it.
            EXPECT_GE(OpaqueCount(*texels), int(0.15 * o.w * o.h)) << "too little of it shows";
            // A press on its most central opaque texel finds it.
            int bestX = -1, bestY = -1;
            // Larger than any squared distance on a 1366 by 768 screen. The middle itself may be
            // transparent, so the nearest opaque texel is looked for; on a tie the first in row
            // order stays.
            double best = 1e9;
            for (int y = 0; y < texels->height; ++y)
                for (int x = 0; x < texels->width; ++x)
                    if ((texels->At(x, y) >> 24) >= 128) {
                        double d = (x - o.w / 2) * (x - o.w / 2) + (y - o.h / 2) * (y - o.h / 2);
                        if (d < best) {
                            best = d;
                            bestX = x;
                            bestY = y;
                        }
                    }
            ASSERT_GE(bestX, 0);
            game->OnMouseDown(o.xh + bestX + 0.5, o.yh + bestY + 0.5);
            EXPECT_EQ(game->itemState[k], CHog::ITEM_FOUND);
        }
        EXPECT_EQ(game->foundCount, game->itemCount);
    }
}

TEST_F(PictureGamesContent, EveryDifferenceShowsApartInsideItsHalf)
{
    std::vector<int> levels = Stages(STAGE_FTD);
    ASSERT_GE(levels.size(), 2u) << "the campaign plays at least two find-the-difference pictures";
    for (int level : levels) {
        SCOPED_TRACE("find-the-difference level " + std::to_string(level));
        NullOwner owner;
        auto game = std::make_unique<CFtd>();
        game->Start(&owner, level);
        ASSERT_GE(game->RemainingCount(), 5);
        const CTexture* back = static_cast<const CTexture*>(game->layout->GetElementObject(CFtd::ID_BACKGROUND));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(game->layout->GetElementObject(CFtd::ID_BACKGROUND_RIGHT), back);
        double bw = 0, bh = 0;
        back->GetSize(&bw, &bh);
        EXPECT_EQ(bw, CFtd::kHalfWidth);
        for (int k = 0; k < game->itemCount; ++k) {
            SCOPED_TRACE("difference " + std::to_string(k));
            const CFtdDifference& d = game->differences[k];
            EXPECT_GE(d.xh, 0);
            EXPECT_GE(d.yh, 0);
            // Positions are relative to one half, so the bounds are the picture's own size.
            EXPECT_LE(d.xh + d.w, bw);
            EXPECT_LE(d.yh + d.h, bh);
            // Big enough to press, and something in it changes.
            EXPECT_GE(d.w, 40);
            EXPECT_GE(d.h, 40);
            const BakeImage* texels = RealTexels(d.hidden);
            ASSERT_NE(texels, nullptr);
            // A fixed count, where the hidden objects need a share of their box: 60 of at least
            // 1600 texels.
            EXPECT_GE(OpaqueCount(*texels), 60);
            for (int j = 0; j < k; ++j) {
                const CFtdDifference& e = game->differences[j];
                bool apart = d.xh + d.w <= e.xh || e.xh + e.w <= d.xh || d.yh + d.h <= e.yh || e.yh + e.h <= d.yh;
                EXPECT_TRUE(apart) << "overlaps difference " << j;
            }
        }
    }
}

} // namespace
