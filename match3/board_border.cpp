/*
 * The frame round the board's shape. Any of the 21 by 11 places may be a
 * hole, so the frame is worked out per cell from its eight neighbours: a
 * straight strip along every edge that faces a hole, shortened at an end
 * where the frame turns inwards (the strips of an inner corner meet there
 * instead of running into the neighbouring cell), and a corner piece at
 * every outer corner. Five pictures close the frame round any shape.
 *
 * Strips are drawn at half their pictures' size, corners at full size; a
 * strip's picture always has its top edge away from the cell. The offsets
 * fit the game's 64-pixel cells.
 */
#include <algorithm>

#include "engine/engine.h"
#include "match3/board_local.h"
#include "services/resources/texture.h"

namespace {

// Draws a picture turned by quarter turns clockwise so that it covers the
// rectangle (x, y, w, h) exactly: one quad, the picture's own texture
// rectangle, white with the alpha, alpha blending.
void DrawTurned(const CTexture* t, double x, double y, double w, double h, int quarters, uint32_t alphaByte)
{
    if (!t || !g_engine || alphaByte == 0)
        return;
    // The picture's corners (top-left, top-right, bottom-right, bottom-left)
    // in texture coordinates; turning clockwise moves them one place on.
    const float tu[4] = { t->tx0, t->tx1, t->tx1, t->tx0 };
    const float tv[4] = { t->ty0, t->ty0, t->ty1, t->ty1 };
    const double px[4] = { x, x + w, x + w, x };
    const double py[4] = { y, y, y + h, y + h };
    engineQuad q;
    q.tex = t->texture;
    q.blend = BLEND_ALPHABLEND; // colour modulated, no depth writes
    uint32_t colour = (alphaByte << 24) | 0x00FFFFFFu;
    for (int i = 0; i < 4; ++i) {
        // Screen corner i shows the picture corner that a turn of `quarters`
        // brought there.
        int src = (i - quarters + 8) % 4;
        q.v[i].x = float(px[i]);
        q.v[i].y = float(py[i]);
        q.v[i].z = 0.0f;
        q.v[i].col = colour;
        q.v[i].tx = tu[src];
        q.v[i].ty = tv[src];
    }
    g_engine->Gfx_RenderQuad(&q);
}

} // namespace

void CM3::RenderBorder(double alpha)
{
    double a = alpha;
    if (intro && !restarted)
        a = std::clamp(introClock, 0.0, 1.0);
    if (fadeActive)
        a *= fade;
    if (flyAway && !flyAwayRestart)
        a = 1.0 - flyAwayClock;
    uint32_t alphaByte = AlphaToByte(a);
    if (alphaByte == 0)
        return;

    const CTexture* straight = fixedPictures[M3PIC_STRAIGHT_BORDER];
    const CTexture* shortL = fixedPictures[M3PIC_STRAIGHT_SHORTL];
    const CTexture* shortR = fixedPictures[M3PIC_STRAIGHT_SHORTR];
    const CTexture* shortLR = fixedPictures[M3PIC_STRAIGHT_SHORTLR];
    const CTexture* corner = fixedPictures[M3PIC_BORDER_CORNER];
    const double W = CellW, H = CellH;

    // Sides in the order top, right, bottom, left: the quarter turns of the
    // strip and the neighbours (side, diagonal at the picture's left end,
    // diagonal at its right end) as offsets.
    struct Side {
        int quarters;
        int sx, sy, lx, ly, rx, ry;
    };
    static const Side kSides[4] = {
        { 0, 0, -1, -1, -1, 1, -1 }, // top: UL, UR
        { 1, 1, 0, 1, -1, 1, 1 },    // right: UR, DR
        { 2, 0, 1, 1, 1, -1, 1 },    // bottom: DR, DL
        { 3, -1, 0, -1, 1, -1, -1 }, // left: DL, UL
    };

    for (int row = 0; row < M3_ROWS; ++row) {
        for (int col = 0; col < M3_COLUMNS; ++col) {
            if (!HasCell(col, row))
                continue;
            double px, py;
            GetCellPosition(col, row, &px, &py);
            auto has = [&](int dx, int dy) { return HasCell(col + dx, row + dy); };

            for (const Side& s : kSides) {
                if (has(s.sx, s.sy))
                    continue;
                bool left = has(s.lx, s.ly), right = has(s.rx, s.ry);
                const CTexture* pic = !left && !right ? straight : left && right ? shortLR : left ? shortL : shortR;
                if (!pic)
                    continue;
                double w = 0, h = 0;
                pic->GetSize(&w, &h);
                double sw = w / 2, sh = h / 2;
                switch (s.quarters) {
                case 0: DrawTurned(pic, px - 1, py - 11, sw, sh, 0, alphaByte); break;
                case 1: DrawTurned(pic, px + W - 3, py - 1, sh, sw, 1, alphaByte); break;
                case 2: DrawTurned(pic, px - 1, py + H - 3, sw, sh, 2, alphaByte); break;
                default: DrawTurned(pic, px - 11, py - 1, sh, sw, 3, alphaByte); break;
                }
            }

            if (!corner)
                continue;
            double kw = 0, kh = 0;
            corner->GetSize(&kw, &kh);
            if (!has(-1, 0) && !has(-1, -1) && !has(0, -1))
                DrawTurned(corner, px - 15, py - 15, kw, kh, 0, alphaByte);
            if (!has(-1, 0) && !has(-1, 1) && !has(0, 1))
                DrawTurned(corner, px - 15, py + 59, kh, kw, 3, alphaByte);
            if (!has(0, -1) && !has(1, -1) && !has(1, 0))
                DrawTurned(corner, px + 59, py - 15, kh, kw, 1, alphaByte);
            if (!has(1, 0) && !has(1, 1) && !has(0, 1))
                DrawTurned(corner, px + 59, py + 59, kw, kh, 2, alphaByte);
        }
    }
}
