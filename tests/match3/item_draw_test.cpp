// What the board items of the blocks, guns, veils, keys, drops, stumps,
// switches and chests draw, and on which layers.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "match3/board_local.h"
#include "match3/items/bottle.h"
#include "match3/items/cannon.h"
#include "match3/items/trunk.h"
#include "services/resources/texture.h"
#include "support/gfx_test_support.h"
#include "support/m3_harness.h"

namespace {

// Every picture the families draw, as a solid square of its own.
void WriteItemPictures(M3Harness& h)
{
    // Each picture becomes an opaque white 32 by 32 square. A family added to the table below
    // needs its picture in this list as well.
    const int pictures[] = { M3T_BARREL_1, M3T_BARREL_2, M3T_BARREL_3, M3T_SHIELD_HUB, M3T_SHIELD_TOP,
                             M3T_BOTTLE, M3T_BOTTLE_FRONT, M3T_BOTTLE_LIQUID, M3T_CANNON, M3T_BALL,
                             M3T_STONE_WALL_1, M3T_STONE_WALL_2, M3T_STONE_WALL_3, M3T_STONE_WALL_BOMB_1,
                             M3T_STONE_WALL_BOMB_2, M3T_STONE_WALL_BOMB_3, M3T_STONE_SHADOW, M3T_STUMP_BOTTOM,
                             M3T_STUMP_GLASS, M3T_STUMP_TOP, M3T_COIN_LOCK, M3T_KEY, M3T_TREE_BLOCK_1,
                             M3T_TREE_BLOCK_2, M3T_TREE_BLOCK_3, M3T_TORCH, M3T_MOVING_OBJECT, M3T_TRUNK,
                             M3T_TRUNK_CAP, M3T_TRUNK_HING, M3T_TRUNK_LOCK, M3T_TRUNK_TILE, M3T_WATERDROP,
                             M3T_KAPLJA_TEXTURE };
    for (int p : pictures)
        h.WriteFile(M3_PICTURE_NAMES[p], MakePngArgb(32, 32, std::vector<uint32_t>(32 * 32, 0xFFFFFFFFu)));
    // Toggle kinds are numbered from 1 in the file names, so the loop runs up to and including
    // M3_TOGGLE_KINDS.
    for (int k = 1; k <= M3_TOGGLE_KINDS; ++k) {
        h.WriteFile("graph\\m3\\ToggleButton" + std::to_string(k) + ".png",
                    MakePngArgb(32, 32, std::vector<uint32_t>(32 * 32, 0xFFFFFFFFu)));
        h.WriteFile("graph\\m3\\border\\toggle_activation_cell" + std::to_string(k) + ".png",
                    MakePngArgb(32, 32, std::vector<uint32_t>(32 * 32, 0xFFFFFFFFu)));
    }
}

// The quads of a picture that one drawing call makes, in a scene of its own.
std::vector<DrawnQuad> Drawn(M3Harness& h, const CTexture* picture, const std::function<void()>& draw)
{
    // The scene is opened and closed around this one call, and the quads are read after it ends.
    // LayersDrawing leans on this: quads left over from an earlier layer would make the later
    // layers seem to draw the picture too.
    g_engine->Gfx_BeginScene();
    draw();
    g_engine->Gfx_EndScene();
    return h.gui.QuadsWithTexture(picture->texture);
}

// The layers in which an item draws a picture.
std::set<int> LayersDrawing(M3Harness& h, CM3Item* it, const CTexture* picture)
{
    // Layers 0 to 37 are tried one by one, each in a scene of its own, so Render runs 38 times per
    // call. A picture drawn on layer 38 or above would go unnoticed.
    std::set<int> layers;
    for (int layer = 0; layer < 38; ++layer)
        if (!Drawn(h, picture, [&] { it->Render(layer); }).empty())
            layers.insert(layer);
    return layers;
}

} // namespace

// Whole sets are compared at the end, so a family fails when it misses a layer and also when it
// draws on one too many. Each case loads a fresh board with the item at (1, 1), among pieces laid
// out so that no three alike start in line.
TEST(M3ItemDraw, EachFamilyDrawsItsPictureOnItsLayers)
{
    struct Case {
        const char* what;
        std::string attrs; // of cell (1, 1)
        int picture;
        std::set<int> layers;
    } cases[] = {
        { "a barrel", "Box=\"6\"", M3T_BARREL_1, { 22, 27 } },
        { "a shielded barrel's plate", "Box=\"2\"", M3T_SHIELD_TOP, { 22, 27 } },
        { "a ground stone", "Stone=\"1\"", M3T_STONE_SHADOW, { 20 } },
        { "a leaf", "Bricks=\"1\"", -1, { 14 } },
        { "a key", "Key=\"1\"", M3T_KEY, { 17 } },
        { "a torch", "FireSource=\"1\"", M3T_TORCH, { 12, 27 } },
        { "an iron box", "MovingObject=\"1\"", M3T_MOVING_OBJECT, { 22, 27 } },
        { "a drop without its scene", "Kaplja=\"1\"", M3T_WATERDROP, { 17, 27 } },
        { "a stump", "Stump=\"2\" NeededItem=\"1\" Count=\"3\"", M3T_STUMP_BOTTOM, { 3, 27 } },
        { "a chest", "Trunk=\"1\" Param=\"Coin=1 x=0 y=0\"", M3T_TRUNK, { 14, 27 } },
        { "a bottle", "Bottle=\"1\"", M3T_BOTTLE, { 14, 27 } },
    };
    for (const Case& k : cases) {
        M3Harness h;
        WriteItemPictures(h);
        M3Level level;
        level.rows = { "1212", "2X21", "1212", "2121" };
        level.legend = { { 'X', k.attrs } };
        h.Load(level);
        CM3* b = h.board.get();
        // No frozen coin holds the level's end back here: keep the torches.
        b->endState = 2;
        h.Step(80); // past the items' appearing
        CM3Item* it = b->CellAt(1, 1)->item.get();
        ASSERT_NE(it, nullptr) << k.what;
        int picture = k.picture;
        if (picture < 0)
            picture = M3T_TREE_BLOCK_1; // any of the three
        std::set<int> layers;
        // A leaf may show any of three pictures, so for it p runs over M3T_TREE_BLOCK_1 and the
        // two constants after it, and the layers found are merged. This needs the three constants
        // to follow one another. The other cases make a single pass.
        for (int p = picture; p < picture + (k.picture < 0 ? 3 : 1); ++p) {
            const CTexture* t = b->pictures[p];
            ASSERT_NE(t, nullptr) << k.what;
            for (int layer : LayersDrawing(h, it, t))
                layers.insert(layer);
        }
        EXPECT_EQ(layers, k.layers) << k.what;
    }
}

TEST(M3ItemDraw, TheBallFliesOnItsOwnLayerAndTheGunPointsDownItsLine)
{
    M3Harness h;
    WriteItemPictures(h);
    M3Level level;
    level.rows = { "1GM2S", "21212" };
    level.legend = { { 'G', "Cannon=\"2\"" }, { 'M', "Cannon=\"1\"" }, { 'S', "Stone=\"1\"" } };
    h.Load(level);
    CM3* b = h.board.get();
    h.Step(80);
    auto* gun = static_cast<CM3CannonItem*>(b->CellAt(1, 0)->item.get());
    std::set<int> gunLayers = LayersDrawing(h, gun, b->pictures[M3T_CANNON]);
    EXPECT_EQ(gunLayers, std::set<int>({ 16, 27 }));
    EXPECT_TRUE(LayersDrawing(h, b->CellAt(2, 0)->item.get(), b->pictures[M3T_CANNON]).empty())
        << "the muzzle draws nothing of its own";
    EXPECT_TRUE(LayersDrawing(h, gun, b->pictures[M3T_BALL]).empty()) << "no ball at rest";
    CM3HitMask mask;
    mask.Set(0, 0);
    // The only hit is on (0, 0), the cell just left of the gun, and that is enough to fire it.
    b->ApplyHitsCannon(mask);
    ASSERT_TRUE(gun->shotFlying);
    EXPECT_EQ(LayersDrawing(h, gun, b->pictures[M3T_BALL]), std::set<int>({ 33 }));

    // The gun lies over its two cells, pointing right (mirrored).
    gun->shotFlying = 0;
    // Layer 16 is one of the two layers found above. A single quad there means the gun is one
    // picture across both cells, not one per cell.
    std::vector<DrawnQuad> quads = Drawn(h, b->pictures[M3T_CANNON], [&] { gun->Render(16); });
    ASSERT_EQ(quads.size(), 1u);
    const DrawnQuad& q = quads[0];
    double gx, gy;
    b->GetCellPosition(1, 0, &gx, &gy);
    // gx and gy are the gun cell's top left corner. Two cells side by side are 2 * CellW wide, so
    // their middle is at gx + CellW; the gun is one row high, hence half of CellH downwards.
    EXPECT_NEAR((q.left + q.right) / 2, gx + b->CellW, 1.0) << "centred between the gun and its muzzle";
    EXPECT_NEAR((q.top + q.bottom) / 2, gy + b->CellH / 2, 1.0);
}
