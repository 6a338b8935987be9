/*
 * Drawing the level: a dimmed screen, then 38 numbered layers, then the
 * hint scheduler's highlights. Each layer either draws a board-wide list
 * (9 the border, 27/32/34 the removal list, 30 the debris, 36 the flying
 * bonuses and objects) or visits every cell, column by column, which draws
 * its own share of that layer and asks its items to draw theirs
 * (CM3Item::Render with the layer number). Items and effects thus stack in
 * a fixed order without sorting; a family decides on which layers it
 * draws.
 *
 * Alphas: a follows the intro (0 to 1), the panel's slide (the player hid
 * the board) and the final fly-away; a2 is a, except that a restarted
 * level keeps its tiles and walls in place while its pieces fly in.
 */
#include <algorithm>
#include <cmath>

#include "effects/beam_particle_system.h"
#include "effects/particle_system.h"
#include "gui/draw.h"
#include "match3/board_local.h"
#include "match3/hints/hint_scheduler.h"
#include "match3/items/bonus.h"
#include "match3/items/bonus_flight.h"
#include "match3/items/debris.h"
#include "services/resources/texture.h"

namespace {

// Layers run from 0 to 37, and 37 is an item layer; a new top layer needs a higher count or it is
// never reached.
constexpr int kLayers = 38;
constexpr double kHalfPi = 1.5707963705062866;

// The layers in which the current and the incoming item draw themselves.
bool IsItemLayer(int layer)
{
    // RenderLayer returns early for these numbers, so a case for one of them in its switch would
    // never run. Nor may CM3::Render claim one for a board-wide list, or the items would lose that
    // layer.
    switch (layer) {
    case 4: case 10: case 12: case 13: case 14: case 15: case 16: case 17: case 18:
    case 20: case 21: case 22: case 24: case 33: case 37:
        return true;
    default:
        return false;
    }
}

// An empty slot means no effect is playing and draws nothing.
void RenderParticles(const std::unique_ptr<CParticleSystem>& ps, double alpha)
{
    if (ps)
        ps->Render(float(alpha));
}

// Gives the wall or its shadow, which are drawn on separate layers; a kind outside the three gives
// null.
const CTexture* WallPicture(const CM3& b, int kind, bool shadow)
{
    switch (kind) {
    case M3_WALL_PLAIN: return b.fixedPictures[shadow ? M3PIC_WALL_SHADOW : M3PIC_WALL];
    case M3_WALL_STONES: return b.fixedPictures[shadow ? M3PIC_STONES_SHADOW : M3PIC_STONES];
    case M3_WALL_BOARDS: return b.fixedPictures[shadow ? M3PIC_BOARDS_SHADOW : M3PIC_BOARDS];
    default: return nullptr;
    }
}

// Tile values run from 1 to 4. Layer 1 tests that range before it asks for the picture.
const CTexture* TilePicture(const CM3& b, int value)
{
    switch (value) {
    case 1: return b.pictures[M3T_TILE_YELLOW];
    case 2: return b.pictures[M3T_TILE_GREEN];
    case 3: return b.pictures[M3T_TILE_RED];
    case 4: return b.pictures[M3T_TILE_BLUE];
    default: return nullptr;
    }
}

const CTexture* BombButtonPicture(const CM3& b, int kind)
{
    switch (kind) {
    case 1: return b.pictures[M3T_BUTTON1];
    case 2: return b.pictures[M3T_BUTTON2];
    case 3: return b.pictures[M3T_ICE_BOMB_CENTER];
    default: return nullptr;
    }
}

// The alphas of this frame (see the top of the file).
void ComputeLayerAlphas(CM3& b, double* dim)
{
    // The panel and the fly-away multiply: a panelSlideClock of 0.5 with a flyAwayClock of 0.2
    // gives 0.5 * 0.8 = 0.4.
    double factor = 1.0;
    if (b.panelSlide != 0)
        factor *= b.panelSlideClock;
    if (b.flyAway && !b.flyAwayRestart)
        factor *= 1.0 - b.flyAwayClock;
    // The clock may lie outside 0 to 1, so it is clamped before it serves as an alpha.
    double introAlpha = b.intro ? std::clamp(b.introClock, 0.0, 1.0) : 1.0;
    // Both alphas are stored on the board, where RenderLayer and RenderChain read them, so they
    // must be set before any layer is drawn.
    b.layerAlpha = std::clamp(introAlpha * factor, 0.0, 1.0);
    // In a restarted level with introClock at 0.5 and a factor of 1, layerAlpha is 0.5 but this
    // one is 1.
    b.layerAlpha2 = b.restarted ? std::clamp(factor, 0.0, 1.0) : b.layerAlpha;
    *dim = std::clamp((b.restarted ? 1.0 : introAlpha) * factor, 0.0, 1.0);
}

} // namespace

void CM3::Render()
{
    double dim = 1.0;
    ComputeLayerAlphas(*this, &dim);
    // Black at up to 40 per cent: dim 1 gives 0.4 * 255 = 102 and dim 0.5 gives 51. The shift
    // leaves the colour bits at zero.
    uint32_t shade = uint32_t(std::lround(dim * 0.4 * 255)) & 0xFFu;
    DrawFilledRect(0, 0, 1366, 768, shade << 24);
    // Without a level only the shade and the hints are drawn; the cells and lists are not touched.
    if (!levelLoaded) {
        if (hints)
            hints->Render();
        return;
    }

    // Every cell finishes one layer before the next begins, so a picture that reaches into a
    // neighbouring cell is not covered by that neighbour's lower layers.
    for (int layer = 0; layer < kLayers; ++layer) {
        switch (layer) {
        // RenderBorder applies the intro, the fade and the fly-away itself, so only the panel's
        // slide is passed in.
        case 9:
            // The frame goes with the board when the player hides it.
            RenderBorder(panelSlide != 0 ? std::clamp(panelSlideClock, 0.0, 1.0) : 1.0);
            break;
        case 27:
        case 32:
        case 34:
            for (const auto& it : removing) {
                if (!it)
                    continue;
                // A bonus is drawn on all three of these layers but is told 27 each time. Other
                // items are told the real number and are left out of 34.
                if (it->type == M3_ITEM_BONUS)
                    it->Render(27);
                else if (layer != 34)
                    it->Render(layer);
            }
            break;
        case 30:
            for (const auto& d : debris)
                d->Render();
            break;
        case 36:
            RenderFlyingBonuses(false);
            RenderFlyingObjects();
            break;
        default:
            // A null slot in cells is skipped.
            for (int x = 0; x < M3_COLUMNS; ++x)
                for (int y = 0; y < M3_ROWS; ++y)
                    if (CM3Cell* c = cells[M3_Index(x, y)].get())
                        c->RenderLayer(layer);
            break;
        }
    }
    // Drawn last, so the highlights lie over all the layers.
    if (hints)
        hints->Render();
}

void CM3::RenderFlyingBonuses(bool sparkPass)
{
    for (const auto& f : flyingBonuses)
        if (f)
            f->Render(sparkPass);
}

// Draws this cell's share of one layer. Here a is for what comes and goes with the pieces, while
// a2 is for the ground and the walls, which stay put in a restarted level.
void CM3Cell::RenderLayer(int layer)
{
    CM3* b = g_m3Board;
    if (!b)
        return;
    const double a = b->layerAlpha, a2 = b->layerAlpha2;
    const double px = sx, py = sy;

    if (IsItemLayer(layer)) {
        // The resident item is notified just before it draws layer 14; an incoming item gets no
        // such call.
        if (layer == 14 && item)
            item->OnNotify(14);
        if (item)
            item->Render(layer);
        // Comes second, so an arriving item lies over the one still in the cell.
        if (incoming)
            incoming->Render(layer);
        return;
    }

    switch (layer) {
    case 0:
        CTexture::Render(b->fixedPictures[M3PIC_TILES_BACK], px - 1, py - 1, a2, 0.5, 0, false);
        break;
    case 1: {
        // The parity of x + y makes a chequerboard: cell (3, 4) takes set 1 and (3, 5) set 0. The
        // selection frame on layer 8 uses the same sum.
        const CTexture* tilePic = b->pictureSets[(x + y) % 2].tile;
        CTexture::Render(tilePic, px + 1, py + 1, a2, 0.5, 0, false);
        if (hitGlow > 0)
            CTexture::Render(tilePic, px + 1, py + 1, hitGlow * a2, 0.5, 0, true);
        if (bombButton && (bombButtonKind == 1 || bombButtonKind == 2)) {
            const CTexture* pic = BombButtonPicture(*b, bombButtonKind);
            // A pressed button follows its own fade, which Update runs down to 0 before it removes
            // the button.
            CTexture::Render(pic, px, py, bombButtonPressed ? bombButtonFade : a, 1.0, 0, false);
            if (b->bombHighlightKind == bombButtonKind && b->bombGlow > 0)
                CTexture::Render(pic, px, py, b->bombGlow * a * 0.3, 1.0, 0, true);
        }
        // A cleared tile has tile at 0 but is drawn until tileAlpha has run out. At full pulse and
        // a tileAlpha of 0.5 the result is (1 - 0.5) * 0.5 = 0.25 of a.
        if ((tile || tileAlpha > 0) && tileValue >= 1 && tileValue <= 4)
            CTexture::Render(TilePicture(*b, tileValue), px - 1, py - 1, (1 - tilePulse * 0.5) * tileAlpha * a, 0.5,
                             0, false);
        if (attr.DisableItemGeneration)
            CTexture::Render(b->fixedPictures[M3PIC_DISABLE_GENERATION], px + 1, py + 1, a, 0.5, 0, false);
        break;
    }
    case 2:
        if (cannonFuse) {
            // The tile gives way as the fuse value grows: 0.25 leaves it at 0.75. The flash over
            // it fades by the same factor.
            CTexture::Render(b->pictures[M3T_CANNON_TILE], px, py, (1 - fuseValue) * a, 0.5, 0, false);
            if (fuseFlash > 0)
                CTexture::Render(b->pictures[M3T_WHITE_SQUARE], px, py, (1 - fuseValue) * fuseFlash, 0.5, 0, true);
        }
        break;
    case 3:
        // The stump is the one family drawn here, below the item layers. The type test also
        // ensures that item is not null.
        if (CM3Cell::GetItemType(this) == M3_ITEM_STUMP)
            item->Render(3);
        break;
    case 5:
        if (attr.DisableFire && !cannonFuse)
            CTexture::Render(b->pictures[M3T_DISABLE_FIRE], px - 11, py - 10, a, 1.0, 0, false);
        break;
    case 6:
        if (attr.DisableFire && !cannonFuse)
            for (const auto& ps : disableFireSystems)
                RenderParticles(ps, a);
        break;
    case 7:
        if (bombButton && !cannonFuse) {
            if (bombButtonKind == 3) {
                CTexture::Render(b->pictures[M3T_ICE_BOMB_CENTER], px, py, a, 1.0, 0, false);
                // Snow spills 64 pixels, one cell, onto each of the four neighbours, but only
                // where a cell exists, so none lands in a hole of the board.
                if (b->HasCell(x, y - 1))
                    CTexture::Render(b->pictures[M3T_SNOW_TOP], px, py - 64, a, 1.0, 0, false);
                if (b->HasCell(x - 1, y))
                    CTexture::Render(b->pictures[M3T_SNOW_LEFT], px - 64, py, a, 1.0, 0, false);
                if (b->HasCell(x + 1, y))
                    CTexture::Render(b->pictures[M3T_SNOW_RIGHT], px + 64, py, a, 1.0, 0, false);
                if (b->HasCell(x, y + 1))
                    CTexture::Render(b->pictures[M3T_SNOW_BOTTOM], px, py + 64, a, 1.0, 0, false);
            }
            const CTexture* pic = BombButtonPicture(*b, bombButtonKind);
            CTexture::Render(pic, px, py, bombButtonPressed ? bombButtonFade : a, 1.0, 0, false);
            if (b->bombHighlightKind == bombButtonKind && b->bombGlow > 0)
                CTexture::Render(pic, px, py, b->bombGlow * a * 0.3, 1.0, 0, true);
            for (const auto& ps : bombButtonSystems)
                RenderParticles(ps, a);
            for (const auto& ps : bombButtonPressedPair)
                RenderParticles(ps, a);
        }
        break;
    case 8:
        if (b->selection && b->selX == x && b->selY == y) {
            double sa = a;
            // The frame is weaker over a bonus, at half, and over a button, at a fifth. A bonus
            // standing on a button counts as a bonus.
            if (CM3Cell::GetItemType(this) == M3_ITEM_BONUS)
                sa = a * 0.5;
            else if (bombButton)
                sa = a * 0.2;
            CTexture::Render(b->pictureSets[(x + y) % 2].selected, px - 2, py - 2, sa, 1.0, 0, false);
        }
        break;
    case 11:
        for (const auto& ps : fireSystems)
            RenderParticles(ps, a);
        break;
    case 19:
        // A chain belongs to the item and not to the cell, so an arriving item brings its own.
        RenderChain(item.get());
        RenderChain(incoming.get());
        break;
    case 23: {
        // Shadows come three layers before their walls, with the ice of layer 25 in between, and
        // lie 5 pixels right of and below the boards and stones. The bottom wall is the right
        // wall's picture given a quarter turn.
        if (int kind = GetBottomWallKind())
            CTexture::Render(WallPicture(*b, kind, true), px + 16, py + 14, GetBottomWallFade() * a2, 0.5, kHalfPi,
                             false);
        if (int kind = GetRightWallKind())
            CTexture::Render(WallPicture(*b, kind, true), px + 45, py - 19, GetRightWallFade() * a2, 0.5, 0, false);
        break;
    }
    case 25:
        if (ice) {
            double ia = a;
            // Unless the fly-away is a restart, a already holds this factor, so the ice fades
            // faster than the rest: a flyAwayClock of 0.5 leaves 0.25. In a restart this is the
            // only fly-away fade it gets.
            if (b->flyAway)
                ia *= 1 - b->flyAwayClock;
            CTexture::Render(b->pictures[M3T_ICE], px - 2, py - 2, ia, 0.5, 0, false);
        } else if (frozen) {
            // Matches Update, which starts the forming effect once freezeClock passes 1: at 1.25
            // the ice is half visible and from 1.5 on it is full.
            double ia = std::clamp((freezeClock - 1) * 2, 0.0, 1.0);
            CTexture::Render(b->pictures[M3T_ICE], px - 2, py - 2, ia, 0.5, 0, false);
        }
        RenderParticles(iceSystem, a);
        break;
    case 26: {
        if (int kind = GetBottomWallKind()) {
            // The plain wall's picture needs a small shift of its own to sit on the edge.
            double dx = kind == M3_WALL_PLAIN ? -3 : 0, dy = kind == M3_WALL_PLAIN ? -2 : 0;
            CTexture::Render(WallPicture(*b, kind, false), px + 11 + dx, py + 9 + dy, GetBottomWallFade() * a2, 0.5,
                             kHalfPi, false);
        }
        if (int kind = GetRightWallKind()) {
            double dx = kind == M3_WALL_PLAIN ? -2 : 0, dy = kind == M3_WALL_PLAIN ? 2 : 0;
            CTexture::Render(WallPicture(*b, kind, false), px + 40 + dx, py - 24 + dy, GetRightWallFade() * a2, 0.5,
                             0, false);
        }
        break;
    }
    case 29:
        RenderZhuk(a);
        break;
    case 31:
        if (blastTarget)
            for (const auto& ps : explosion)
                RenderParticles(ps, a);
        if (cannonFuse)
            for (const auto& ps : fuseSystems)
                RenderParticles(ps, a);
        break;
    case 35:
        // A beam takes over the whole layer: effects, fog veils and the toggle's blocker are not
        // drawn while it exists.
        if (beamSystem) {
            beamSystem->Render(float(ownFade * a));
            break;
        }
        RenderParticles(effectSystem, a);
        RenderParticles(tileSystem, a);
        RenderParticles(freezeEffect, a);
        // The veils over a cell: fog, and black fog at its present darkness.
        RenderParticles(fogSystem, a);
        RenderParticles(blackFogSystem, a * std::clamp(double(blackFogAlpha), 0.0, 1.0));
        // Kinds count from 1 up to and including M3_TOGGLE_KINDS, and the kind is used directly as
        // the index, so the range is tested first.
        if (toggleBlocked && toggleButtonKind >= 1 && toggleButtonKind <= M3_TOGGLE_KINDS) {
            const CTexture* pic = b->toggleBlockerPictures[toggleButtonKind];
            CTexture::Render(pic, px - 0.5, py - 0.5, toggleFade * a, 0.5, 0, false);
            if (toggleGlow > 0)
                CTexture::Render(pic, px - 0.5, py - 0.5, toggleGlow * a, 0.5, 0, true);
        }
        break;
    // Layer 28 ends up here and draws nothing.
    default:
        break;
    }
}

// Draws the chain twice, as a picture and as a glow over it, both driven by chainClock. A clock at
// or below 0 means the chain has not begun to show.
void CM3Cell::RenderChain(CM3Item* it)
{
    CM3* b = g_m3Board;
    if (!b || !it || !it->chained || it->chainClock <= 0)
        return;
    double c = it->chainClock;
    double alpha1 = std::min(c, 1.0);
    // The glow peaks at 1 and is gone at 2, while the picture stays. At 0.5 both are 0.5; at 1.5
    // the picture is 1 and the glow 0.5.
    double alpha2 = c > 1 ? 2 - c : c;
    if (b->fadeActive) {
        // The chain stays hidden until fade drops below 0.7, then comes in as it falls to 0: a
        // fade of 0.35 gives 0.35 / 0.7 = 0.5.
        double f = std::clamp((1 - b->fade - 0.3) / 0.7, 0.0, 1.0);
        alpha1 *= f;
        alpha2 *= f;
    }
    const CTexture* chain = b->pictures[M3T_CHAIN];
    // Placed by the item's position and not the cell's, so the chain moves along with its item.
    CTexture::Render(chain, it->x + 2, it->y + 2, alpha1 * b->layerAlpha, 0.5, 0, false);
    CTexture::Render(chain, it->x + 2, it->y + 2, alpha2 * b->layerAlpha, 0.5, 0, true);
}
