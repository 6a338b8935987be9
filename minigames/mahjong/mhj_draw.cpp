// The mahjong screen's drawing: the tiles, layer by layer, and the hint arrows.
#include <cmath>

#include "minigames/mahjong/mhj_local.h"
#include "services/resources/texture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

void CMhj::Render()
{
    // The layout draws the tiles through its after-render callback, over
    // its own pictures and under the dialogs; drawing them here as well
    // would put every tile on the screen twice.
}

void CMhj::RenderCallback()
{
    if (g_mhjGame)
        g_mhjGame->RenderTiles();
}

void CMhj::RenderTiles()
{
    // Each layer from its upper right corner towards its lower left, so a
    // tile's face covers the sides of its neighbours above and to the right.
    const int diagonals = (maxX - minX) + (maxY - minY);
    for (int layer = 0; layer <= maxLayer && layer < MHJ_LAYERS; ++layer)
        for (int d = 0; d <= diagonals; ++d)
            for (int x = minX; x <= maxX; ++x) {
                int y = d - (maxX - x) + minY;
                if (y < minY || y > maxY)
                    continue;
                if (const CMhjTile* t = At(x, y, layer))
                    RenderTile(*t);
            }
    // Tiles off the grid lie in the slot: a tile leaving it with its partner,
    // then the held tile on top.
    for (const auto& t : tiles)
        if (t->layer == MHJ_LAYER_HELD && t.get() != held)
            RenderTile(*t);
    if (held)
        RenderTile(*held);
    RenderArrows();
}

void CMhj::RenderTile(const CMhjTile& tile)
{
    if (tile.state == MHJ_TILE_REMOVED)
        return;
    const Pictures& p = *m_pictures;
    double alpha = &tile == peekTile ? 1.0 - 0.7 * peekFade : 1.0;
    if (closing)
        alpha = closeFade;
    else if (restarting)
        alpha = restartFade;

    double x = tile.screenX, y = tile.screenY;
    double angle = 0, effectScale = 1.0;
    if (dropping && tile.layer != MHJ_LAYER_HELD) {
        if (dropClock < tile.dropStart)
            return;
        if (dropClock < tile.dropEnd) {
            double p1 = 1.0 - (dropClock - tile.dropStart) / (tile.dropEnd - tile.dropStart);
            double p2 = p1 * p1;
            double a = std::atan2(tile.screenY - 384, tile.screenX - 683);
            x += 400 * p2 * std::cos(a);
            y += 400 * p2 * std::sin(a);
            angle = tile.layer % 2 == 0 ? -0.5 * p2 : 0.5 * p2;
            alpha *= (1 - p1) * 0.5 + 0.5;
            effectScale = p2 + 0.5;
        }
    }
    if (tile.removing) {
        alpha *= 1 - tile.removeTime;
        x += tile.slideDir * tile.removeTime * 10;
    } else if (tile.shaking) {
        x += std::sin(tile.shakeTime * 20 * kPi) * tile.shakeTime * 2;
    }

    CTexture::Render(p.body, x, y, alpha, 0.5, angle, false);
    if (tile.kind >= 0 && tile.kind < MHJ_KINDS)
        CTexture::Render(p.symbols[tile.kind], x, y, alpha, 0.5, angle, false);
    CTexture::Render(p.gloss, x, y, alpha, 0.5, angle, false);
    CTexture::Render(p.topEffect, x, y, alpha, effectScale, angle, false);
    if (tile.layer < maxLayer) {
        int depth = maxLayer - tile.layer;
        if (depth >= 0 && depth < MHJ_LAYERS)
            CTexture::Render(p.shade, x, y, layerShade[depth] * alpha * shadeFade, effectScale, angle, false);
    }
    if (&tile == selected || tile.removing)
        CTexture::Render(p.selection, tile.screenX, tile.screenY, tile.removing ? 1 - tile.removeTime : alpha, 1.0,
            0, false);
}

void CMhj::RenderArrows()
{
    if (arrowState == 0)
        return;
    const double alpha = arrowState == 1 || arrowState == 3 ? arrowFade : 1.0;
    const double s = std::sin(arrowClock * 6) * 15;
    CTexture* arrow = m_pictures->arrow;
    if (hintPairA && hintPairB) {
        CTexture::Render(arrow, hintPairA->screenX + 27, hintPairA->screenY - 70 + s, alpha, 1.0, 0, false);
        CTexture::Render(arrow, hintPairB->screenX + 27, hintPairB->screenY - 70 + s, alpha, 1.0, 0, false);
    } else if (hintTile) {
        CTexture::Render(arrow, hintTile->screenX + 27, hintTile->screenY - 70 + s, alpha, 1.0, 0, false);
        CTexture::Render(arrow, 1262, 133 + s, alpha, 1.0, 0, false);
    }
}
