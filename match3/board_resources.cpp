/*
 * What the board loads once per screen (CM3::Start): every picture of the
 * items and cells, the numbered series (coin spin frames, toggle pictures,
 * debris pieces), the scenes, fonts, particle, beam and lightning
 * descriptions. Everything comes from the resource cache and stays the
 * cache's; a missing picture, scene or font is null and draws nothing,
 * while a missing particle description opens the cache's message box.
 *
 * The families reach their pictures by name (CM3::pictures[M3T_...]);
 * which family uses which picture is the family's business.
 */
#include <cmath>
#include <cstdio>
#include <memory>

#include "effects/lightning.h"
#include "match3/board_local.h"
#include "services/resources/resource_cache.h"
#include "services/resources/texture.h"

// Turns tables of file names into the pictures, scenes and effect data that the board draws with.
// LoadResources walks the tables and stores each result under the index of its name, so the order
// here must follow the M3T_ constants, and that of the scene names the M3SC_ constants; a line
// moved on its own would swap pictures without any error. Textures go through Fetch, numbered
// debris files through LoadDebrisSeries, which also works out where each piece starts. The flag
// resourcesLoaded is set last.
const char* const M3_PICTURE_NAMES[M3T_COUNT] = {
    "graph\\i\\iFace_arrow_bottom.png",
    "graph\\m3\\Ball.png",
    "graph\\m3\\Bomb1-1.png",
    "graph\\m3\\Bomb1-2.png",
    "graph\\m3\\Bomb2-1.png",
    "graph\\m3\\Bomb2-2.png",
    "graph\\m3\\BombButton1.png",
    "graph\\m3\\BombButton2.png",
    "graph\\m3\\BombShadow.png",
    "graph\\m3\\Button1.png",
    "graph\\m3\\Button2.png",
    "graph\\m3\\Cannon.png",
    "graph\\m3\\Chain.png",
    "graph\\m3\\DisableFire.png",
    "graph\\m3\\FIG_spec_COINSHAPE.png",
    "graph\\m3\\FIG_spec_COIN_LOCK.png",
    "graph\\m3\\FIG_spec_CoinDusty.png",
    "graph\\m3\\FIG_spec_KEY_01.png",
    "graph\\m3\\FIG_spec_TREE_BLOCK_01.png",
    "graph\\m3\\FIG_spec_TREE_BLOCK_02.png",
    "graph\\m3\\FIG_spec_TREE_BLOCK_03.png",
    "graph\\m3\\MovingObject.png",
    "graph\\m3\\bomb_button_tile.png",
    "graph\\m3\\fig_dynamite.png",
    "graph\\m3\\fig_spec_BARREL_01.png",
    "graph\\m3\\fig_spec_BARREL_02.png",
    "graph\\m3\\fig_spec_BARREL_03.png",
    "graph\\m3\\fig_spec_ICE.png",
    "graph\\m3\\fig_spec_TORCH.png",
    "graph\\m3\\hint_arrow_a.png",
    "graph\\m3\\hint_arrow_l.png",
    "graph\\m3\\hint_arrow_s.png",
    "graph\\m3\\powerup_removeable_hin_lightningt.png",
    "graph\\m3\\trunk_tile.png",
    "graph\\m3\\Bonus\\FIG_bonus_DICE.png",
    "graph\\m3\\Bonus\\powerup_dyna_box.png",
    "graph\\m3\\Bonus\\powerup_dynamite.png",
    "graph\\m3\\Bonus\\powerup_recoverable.png",
    "graph\\m3\\Bonus\\powerup_rocket.png",
    "graph\\m3\\Bonus\\powerup_star.png",
    "graph\\m3\\Bonus\\powerup_staticbomb.png",
    "graph\\m3\\Coin\\Frozen.png",
    "graph\\m3\\Coin\\Left.png",
    "graph\\m3\\Coin\\Right.png",
    "graph\\m3\\Coin\\Stoned.png",
    "graph\\m3\\Coin\\TrunkBlockingCoin.png",
    "graph\\m3\\Coin\\WithBug.png",
    "graph\\m3\\IceBomb\\IceBombCenter.png",
    "graph\\m3\\IceBomb\\SnowBottom.png",
    "graph\\m3\\IceBomb\\SnowLeft.png",
    "graph\\m3\\IceBomb\\SnowRight.png",
    "graph\\m3\\IceBomb\\SnowTop.png",
    "graph\\m3\\Stone\\FIG_spec_WALL_01.png",
    "graph\\m3\\Stone\\FIG_spec_WALL_02.png",
    "graph\\m3\\Stone\\FIG_spec_WALL_03.png",
    "graph\\m3\\Stone\\FIG_spec_WALL_bomb_01.png",
    "graph\\m3\\Stone\\FIG_spec_WALL_bomb_02.png",
    "graph\\m3\\Stone\\FIG_spec_WALL_bomb_03.png",
    "graph\\m3\\Stone\\Shadow.png",
    "graph\\m3\\Trunk\\Trunk.png",
    "graph\\m3\\Trunk\\TrunkCap.png",
    "graph\\m3\\Trunk\\TrunkHing.png",
    "graph\\m3\\Trunk\\TrunkLock.png",
    "graph\\m3\\border\\iFace_mainTile_Cannon.png",
    "graph\\m3\\border\\tile_blue.png",
    "graph\\m3\\border\\tile_green.png",
    "graph\\m3\\border\\tile_red.png",
    "graph\\m3\\border\\tile_yellow.png",
    "graph\\m3\\border\\white_square.png",
    "graph\\m3\\bottle\\bottle.png",
    "graph\\m3\\bottle\\front.png",
    "graph\\m3\\bottle\\kaplja_texture.png",
    "graph\\m3\\bottle\\liquid.png",
    "graph\\m3\\sfx\\sfx1_candle_fire.png",
    "graph\\m3\\sfx\\sfx_amulet.png",
    "graph\\m3\\sfx\\sfx_arrow.png",
    "graph\\m3\\sfx\\sfx_book_pages.png",
    "graph\\m3\\sfx\\sfx_cup_front.png",
    "graph\\m3\\sfx\\sfx_cup_liquid.png",
    "graph\\m3\\sfx\\sfx_cup_liquidglow.png",
    "graph\\m3\\sfx\\sfx_cup_rear.png",
    "graph\\m3\\sfx\\sfx_lightning_base.png",
    "graph\\m3\\sfx\\sfx_lightning_glow.png",
    "graph\\m3\\sfx\\sfx_mice.png",
    "graph\\m3\\sfx\\sfx_rune_glow.png",
    "graph\\m3\\sfx\\sfx_skull.png",
    "graph\\m3\\sfx\\sfx_skulljaw.png",
    "graph\\m3\\sfx\\sfx_vial_liquid.png",
    "graph\\m3\\shield\\hub.png",
    "graph\\m3\\shield\\top.png",
    "graph\\m3\\stump\\stump_bottom.png",
    "graph\\m3\\stump\\stump_glass.png",
    "graph\\m3\\stump\\stump_top.png",
    "graph\\m3\\zhuk\\monster_dark_bg.png",
    "graph\\scene_tex\\waterdrop_texture.png",
};

const char* const M3_SCENE_NAMES[M3SC_COUNT] = {
    "Hints\\arrow_mouse_RIGHT_LEFT.scn",
    "Hints\\arrow_mouse_RIGHT_LEFT_PRESSED.scn",
    "Hints\\arrow_mouse_UP_DOWN.scn",
    "Hints\\arrow_mouse_UP_DOWN_PRESSED.scn",
    "graph\\m3\\drop_idle.scn",
    "graph\\m3\\zhuk\\fig_spec_BUG_anim_idle_02.scn",
};

// The result dialog tests each hook before calling it. Without countStagesToNextElement its
// next-element text stays blank; without findElementForLevel the city element is 0 and the
// player's coins are not reset after a win.
CM3CityHooks g_m3CityHooks;

namespace {

// A debris series: the pattern of its piece pictures under
// "graph\m3\item_eff\" and the area its pieces are spread over, relative to
// the effect's origin (a cell's top-left corner, or a wall's).
struct DebrisSeries {
    // Index into CM3::debrisPieces. The series carries its own index, so the rows of the table may
    // stand in any order, but two rows with the same index would leave only the later one's
    // pieces.
    int list;
    // Becomes part of a printf format, so it must take exactly one int and hold no other percent
    // sign.
    const char* pattern;
    double left, top, width, height;
};

// Wall series use a strip 12 wide laid across the wall's line, from -6 to 6, while the others
// cover a whole 64 by 64 cell. A zero before %d is a fixed character, not padding: piece 10 of
// such a series would be looked up as 010.
const DebrisSeries kDebrisSeries[] = {
    { M3DEBRIS_CHAIN, "chain\\%d.png", 0, 0, 64, 64 },
    { M3DEBRIS_ICE, "FIG_spec_ICE_01_0%d.png", 0, 0, 64, 64 },
    { M3DEBRIS_BOARDS_HOR, "walls\\boards\\hor\\%d.png", 0, -6, 64, 12 },
    { M3DEBRIS_BOARDS_VER, "walls\\boards\\ver\\%d.png", -6, 0, 12, 64 },
    { M3DEBRIS_STONES_HOR, "walls\\stones\\hor\\%d.png", 0, -6, 64, 12 },
    { M3DEBRIS_STONES_VER, "walls\\stones\\ver\\%d.png", -6, 0, 12, 64 },
    { M3DEBRIS_BOX, "FIG_spec_BOX_ver_0%d.png", 0, 0, 64, 64 },
    { M3DEBRIS_BOTTLE, "bottle\\%d.png", 0, 0, 64, 64 },
    { M3DEBRIS_LEAF, "tree\\p%d.png", 0, 0, 64, 64 },
    { M3DEBRIS_STONE_GROUND, "stone\\ground\\p%d.png", 0, 0, 64, 64 },
    { M3DEBRIS_STONE_DROPPING, "stone\\dropping\\piece%d.png", 0, 0, 64, 64 },
    { M3DEBRIS_STONED_COIN, "stoned_coin\\p%d.png", 0, 0, 64, 64 },
    { M3DEBRIS_COIN_LOCK, "FIG_spec_COIN_LOCK_0%d.png", 0, 0, 64, 64 },
    { M3DEBRIS_ORANGE_BOMB, "OrangeBomb%d.png", 0, 0, 64, 64 },
    { M3DEBRIS_BLUE_BOMB, "BlueBomb%d.png", 0, 0, 64, 64 },
    { M3DEBRIS_COIN_LEAF_1, "coin_leaf\\1\\piece%d.png", 0, 0, 64, 64 },
    { M3DEBRIS_COIN_LEAF_2, "coin_leaf\\2\\piece%d.png", 0, 0, 64, 64 },
    { M3DEBRIS_COIN_LEAF_3, "coin_leaf\\3\\piece%d.png", 0, 0, 64, 64 },
};

// The most pieces a series keeps: an effect uses at most ten.
constexpr int kMaxDebrisPieces = 16;

CTexture* Fetch(const char* name)
{
    return g_resourceCache ? g_resourceCache->GetTexture(name, false) : nullptr;
}

// Pieces 0 (when present) or 1, 2, ... until the first missing one; each
// placed on a grid over the series' area, centred in its grid cell.
void LoadDebrisSeries(const DebrisSeries& s, std::vector<CDebrisPiece>& out)
{
    // Cleared before anything is looked up, so a repeated load does not append the pieces twice
    // and a series without files ends up empty.
    out.clear();
    std::vector<CTexture*> found;
    // One number more than the limit is tried because piece 0 may be missing: the series is then 1
    // to 16, otherwise 0 to 15.
    for (int i = 0; i < kMaxDebrisPieces + 1 && int(found.size()) < kMaxDebrisPieces; ++i) {
        char name[200];
        // The path is built in two passes. This one puts the pattern in place of %s and leaves its
        // %d untouched, giving for chains a name ending in "chain\%d.png"; the next one fills in
        // the number, so i = 3 asks for "chain\3.png".
        std::snprintf(name, sizeof name, "graph\\m3\\item_eff\\%s", s.pattern);
        char path[260];
        std::snprintf(path, sizeof path, name, i);
        CTexture* t = Fetch(path);
        if (!t) {
            // Only number 0 may be absent. A gap at any later number ends the series, and files
            // numbered after it are not loaded.
            if (i == 0)
                continue;
            break;
        }
        found.push_back(t);
    }
    // Also keeps the grid below from dividing by zero columns.
    if (found.empty())
        return;
    int n = int(found.size());
    // A row of pieces for a thin area, a near-square grid otherwise.
    int columns = s.height < 20 ? n : (s.width < 20 ? 1 : int(std::ceil(std::sqrt(double(n)))));
    // Division rounded up, so that a partly filled last row counts. Five pieces in a square cell
    // give 3 columns and (5 + 2) / 3 = 2 rows; in an upright strip they give 1 column and 5 rows.
    int rows = (n + columns - 1) / columns;
    for (int i = 0; i < n; ++i) {
        double w = 0, h = 0;
        found[size_t(i)]->GetSize(&w, &h);
        // The column is i % columns and the row the whole-number quotient i / columns; adding 0.5
        // picks the middle of the grid cell. Piece 4 of five in a 64 by 64 area is in column 1,
        // row 1, so its centre is 64 * 1.5 / 3 = 32 across and 64 * 1.5 / 2 = 48 down.
        double cx = s.left + s.width * ((i % columns) + 0.5) / columns;
        double cy = s.top + s.height * ((i / columns) + 0.5) / rows;
        CDebrisPiece p;
        p.picture = found[size_t(i)];
        // Moves from the centre to the picture's top-left corner: a 20 by 10 picture centred at
        // 32, 48 starts at 22, 43. Rounding to nearest matters for the negative offsets of wall
        // strips, which a plain cast would pull towards zero.
        p.x = int(std::lround(cx - w / 2));
        p.y = int(std::lround(cy - h / 2));
        out.push_back(p);
    }
}

} // namespace

// Can run again: pictures and debris are fetched anew, while scenes already held are kept.
void CM3::LoadResources()
{
    for (int i = 0; i < M3T_COUNT; ++i)
        pictures[i] = Fetch(M3_PICTURE_NAMES[i]);
    // A second pointer to a picture from the table, so it has to be set after the loop above.
    zhukShadow = pictures[M3T_ZHUK_SHADOW];
    counterField = Fetch("graph\\i\\iface_m3_field_smallest.png");

    char name[260];
    for (int i = 0; i < M3_COIN_FRAMES; ++i) {
        // Frames are numbered from 00 with two digits: frame 7 is "07.png".
        std::snprintf(name, sizeof name, "graph\\m3\\Coin\\%02d.png", i);
        coinFrames[i] = Fetch(name);
    }
    // Toggle kinds count from 1 and are used directly as indices, so the three arrays need
    // M3_TOGGLE_KINDS + 1 entries; entry 0 is not set here.
    for (int k = 1; k <= M3_TOGGLE_KINDS; ++k) {
        std::snprintf(name, sizeof name, "graph\\m3\\ToggleButton%d.png", k);
        toggleButtonPictures[k] = Fetch(name);
        std::snprintf(name, sizeof name, "graph\\m3\\ToggleButtonBlocker%d.png", k);
        toggleBlockerPictures[k] = Fetch(name);
        std::snprintf(name, sizeof name, "graph\\m3\\border\\toggle_activation_cell%d.png", k);
        toggleActivationPictures[k] = Fetch(name);
    }
    for (const DebrisSeries& s : kDebrisSeries)
        LoadDebrisSeries(s, debrisPieces[s.list]);

    // Fetch checks for a missing cache itself, but these calls use the pointer directly.
    if (g_resourceCache) {
        for (int i = 0; i < M3SC_COUNT; ++i)
            if (!scenes[i])
                scenes[i] = g_resourceCache->GetScene(M3_SCENE_NAMES[i]);
        for (int i = 0; i < 3; ++i)
            ZhukScene(i);
        smallFont = g_resourceCache->GetFont("FONT_text");
        nameFont = g_resourceCache->GetFont("username");
        counterFont = g_resourceCache->GetFont("FONT_match3");
        for (int i = 0; i < M3_SALUTES; ++i) {
            // File numbers start at 1 and array indices at 0, so saluteDescs[0] comes from
            // "level_complete_salut1.psi".
            std::snprintf(name, sizeof name, "particles\\level_complete_salut%d.psi", i + 1);
            saluteDescs[i] = g_resourceCache->GetParticleDesc(name);
        }
    }
    LoadEffectDescs();

    // The reader lives only until the end of this method, so its parameters are copied into an
    // object the board owns. If the file fails to load, the pointer is reset and no earlier
    // parameters linger.
    CLightningEffect reader;
    if (reader.Load("particles\\red.lfx")) {
        lightningParams = std::make_unique<CLightningParams>();
        *lightningParams = reader.params;
    } else {
        lightningParams.reset();
    }
    // Says that loading has run, not that everything was found: it is set even when pictures are
    // null or the lightning file failed.
    resourcesLoaded = true;
}
