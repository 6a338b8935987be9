/*
 * The debris effect: up to ten picture pieces flying apart from a point
 * under gravity, each fading out between 0.2 and 0.6 s after the start.
 */
#include "match3/items/debris.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "services/resources/texture.h"

// Sets up one burst, which Update then moves and Render draws until Update sets finished. The list
// is read only here; afterwards both work from the pieces array, which keeps the texture pointers.
// Copying stops at the first entry without a picture. A null or empty list leaves count at 0, so
// the first Update ends the effect.
void CDebrisEffect::Init(double x, double y, const std::vector<CDebrisPiece>* pieceList)
{
    finished = false;
    gravity = 500.0;
    time = 0;
    list = pieceList;
    count = 0;
    const CM3* b = g_m3Board;
    double cx = x + (b ? b->CellW / 2 : 32), cy = y + (b ? b->CellH / 2 : 32);
    if (!list)
        return;
    for (const CDebrisPiece& entry : *list) {
        if (!entry.picture || count >= kMaxPieces)
            break;
        Piece& p = pieces[count++];
        p = Piece();
        p.picture = entry.picture;
        p.x = x + entry.x;
        p.y = y + entry.y;
        p.spin = g_engine->Random_Float(5.0f, 7.0f);
        if (g_engine->Random_Int(0, 1) == 1)
            p.spin = -p.spin;
        double w = 0, h = 0;
        p.picture->GetSize(&w, &h);
        // The piece heads from the cell's centre through its own picture's centre; one level with
        // the centre and to its right gets angle 0 and flies right.
        p.direction = std::atan2(p.y + h / 2 - cy, p.x + w / 2 - cx);
        p.speed = g_engine->Random_Float(100.0f, 150.0f);
        p.vx = std::cos(p.direction) * p.speed;
        p.vy = std::sin(p.direction) * p.speed;
        p.drift = g_engine->Random_Float(80.0f, 100.0f);
        p.driftX = std::cos(p.direction) * p.drift;
        p.driftY = std::sin(p.direction) * p.drift;
        // The start lies in 0.2 to 0.4 s, so the end lies in 0.4 to 0.6 s.
        p.fadeStart = g_engine->Random_Float(0.0f, 0.2f) + 0.2;
        p.fadeEnd = p.fadeStart + 0.2;
    }
}

void CDebrisEffect::Update(double dt)
{
    time += dt;
    double last = 0;
    for (int i = 0; i < count; ++i) {
        Piece& p = pieces[i];
        p.x += p.vx * dt;
        p.vx += p.driftX * dt;
        p.y += p.vy * dt;
        p.vy += (p.driftY + gravity) * dt;
        p.rotation += p.spin * dt;
        last = std::max(last, p.fadeEnd);
    }
    // Every piece has faded out by then; nothing more is drawn.
    if (time >= last)
        finished = true;
}

void CDebrisEffect::Render() const
{
    for (int i = 0; i < count; ++i) {
        const Piece& p = pieces[i];
        double a = 1.0;
        // With a fade from 0.3 to 0.5 s, time 0.4 gives alpha 0.5. The lower bound keeps faded
        // pieces at 0 while slower ones still show.
        if (time > p.fadeStart)
            a = std::max(0.0, 1 - (time - p.fadeStart) / (p.fadeEnd - p.fadeStart));
        CTexture::Render(p.picture, p.x, p.y, a, 1.0, p.rotation, false);
    }
}
