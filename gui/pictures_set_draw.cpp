/*
 * Picture sets: drawing.
 *
 * Elements are drawn in list order. Each element's place is its position
 * plus, in this order, its animator's oscillation or sweep, its parents'
 * positions and its slide offset, plus the set origin; its alpha is the
 * set alpha times its own. Only Texture pictures are skipped when they lie
 * off the virtual screen. Texts are laid out at drawing time in fixed
 * buffers on the stack, so drawing allocates nothing.
 */
#include "gui/pictures_set.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "effects/beam_particle_system.h"
#include "effects/particle_system.h"
#include "engine/engine.h"
#include "gui/draw.h"
#include "gui/pictures_set_local.h"
#include "services/media/video_clip.h"
#include "services/resources/font.h"
#include "services/resources/texture.h"

using namespace pictures_set_local;

namespace {

// How far the slide has come at clock t: 0 at time1, 1 from time2 on.
double ShiftFraction(double t, double time1, double time2)
{
    // Equal times make the slide a step instead of a division by zero.
    if (time2 == time1)
        return t >= time1 ? 1.0 : 0.0;
    return std::clamp((t - time1) / (time2 - time1), 0.0, 1.0);
}

// Moves (x, y) so that a picture of w by h scaled by s keeps its centre.
void CentreScaled(const CTexture* picture, const CPictureElement& e, double* x, double* y)
{
    if (!picture || !e.scaleFromCenter || e.scale == 1.0)
        return;
    double w = 0, h = 0;
    picture->GetSize(&w, &h);
    *x += (w - w * e.scale) / 2.0;
    *y += (h - h * e.scale) / 2.0;
}

void DrawShade(double alpha)
{
    uint32_t a = AlphaToByte(alpha);
    if (a != 0)
        DrawFilledRect(0, 0, kScreenW, kScreenH, a << 24);
}

// One coordinate of a text: left of the box, right-aligned in it, or
// centred between its two edges.
double PlaceText(double from, double to, double size, double scale)
{
    bool haveFrom = from >= kNotGiven, haveTo = to >= kNotGiven;
    if (!haveTo)
        return haveFrom ? from : 0.0;
    if (!haveFrom)
        return to - size;
    double centred = (from + to) / 2.0 - size / 2.0;
    return scale == 1.0 ? std::floor(centred) : centred;
}

} // namespace

void CPicturesSet::Render()
{
    for (size_t i = 0; i < m_elements.size(); ++i)
        DrawElement(m_elements[i]);
    if (m_afterRender)
        m_afterRender();
}

void CPicturesSet::DrawElement(CPictureElement& e)
{
    double dx = 0, dy = 0, turn = 0;
    e.animator.GetOscillationOffset(&dx, &dy);
    e.animator.GetRotation(&turn);
    if (e.parentId != 0) {
        double px = 0, py = 0;
        if (GetPosition(e.parentId, &px, &py)) {
            dx += px;
            dy += py;
        }
    }
    if (e.shiftX != 0 || e.shiftY != 0) {
        double f = ShiftFraction(m_shift.time, e.shiftTime1, e.shiftTime2);
        double g = (1.0 - f) * (1.0 - f);
        dx += e.shiftX * g;
        dy += e.shiftY * g;
    }
    const double A = m_alpha;
    const double a = e.alpha;
    double x = e.x + dx + m_originX;
    double y = e.y + dy + m_originY;
    const double angle = e.value + turn;

    switch (e.kind) {
    case PE_TEXTURE: {
        CTexture* picture = e.Picture();
        if (!picture)
            break;
        if (e.visiblePart) {
            std::unique_lock<PlatformMutex> frameLock;
            if (e.videoClip)
                frameLock = std::unique_lock<PlatformMutex>(Video_FrameLock());
            picture->RenderPart(x, y, A * a, e.partXFrom, e.partXTo, e.partYFrom, e.partYTo);
            break;
        }
        CentreScaled(picture, e, &x, &y);
        double w = 0, h = 0;
        picture->GetSize(&w, &h);
        if (x + w * e.scale < 0 || x >= kScreenW || y + h * e.scale < 0 || y >= kScreenH)
            break;
        // A video's frame copy never runs while its picture is drawn.
        std::unique_lock<PlatformMutex> frameLock;
        if (e.videoClip)
            frameLock = std::unique_lock<PlatformMutex>(Video_FrameLock());
        picture->Render(x, y, A * a * e.alphaMultiplier, e.scale, angle, e.additive);
        int pulses = e.animator.GetPulseCount();
        if (pulses > 0) {
            double level = e.animator.GetPulseLevel();
            for (int i = 0; i < pulses; ++i)
                picture->Render(x, y, A * level, e.scale, angle, true);
        }
        break;
    }
    case PE_SCN:
        if (e.active && e.Scene())
            e.Scene()->Render(A * a, x, y, angle, e.scale);
        break;
    case PE_PS:
        if (CParticleSystem* ps = e.Particles()) {
            ps->MoveTo(float(x), float(y), true);
            ps->Render(A * a);
        }
        break;
    case PE_PSB:
        if (CBeamParticleSystem* bs = e.BeamParticles()) {
            bs->pointX = float(x);
            bs->pointY = float(y);
            bs->Render(A * a);
        }
        break;
    case PE_TEXT:
        DrawText(e, dx, dy);
        break;
    case PE_MASK:
        DrawShade(A * a);
        break;
    case PE_BUTTON: {
        if (!e.active && e.picture2) {
            e.picture2->Render(x, y, A * a, e.scale, angle, e.additive);
        } else if (CTexture* normal = e.Picture()) {
            CentreScaled(normal, e, &x, &y);
            normal->Render(x, y, A * a, e.scale, angle, e.additive);
            if (e.active && e.glowPicture && e.glow != 0)
                e.glowPicture->Render(x, y, A * a * e.glow, e.scale, angle, e.additive);
        }
        CTexture::Render(e.picture3, e.w + dx + m_originX, e.h + dy + m_originY, A * a, e.scale, angle, e.additive);
        break;
    }
    case PE_CHECKBOX:
        CTexture::Render(e.checked ? e.Picture() : e.picture2, x, y, A * a, e.scale, angle, e.additive);
        break;
    case PE_SLIDER: {
        CTexture* bar = e.Picture();
        double barW = 0, barH = 0;
        if (bar)
            bar->GetSize(&barW, &barH);
        CTexture::RenderPart(bar, e.x + m_originX, e.y + m_originY, A * a, 0.0, e.value, 0.0, 1.0);
        double m = e.sideMargin;
        CTexture::Render(e.picture3, e.x + m + (barW - 2.0 * m) * e.value + e.w + m_originX,
                         e.y + e.h + m_originY, A * A, 1.0, 0.0, false);
        break;
    }
    case PE_SEQUENCE:
        if (CFrameSequence* seq = e.Sequence()) {
            CTexture* frame = seq->CurrentFrame();
            CentreScaled(frame, e, &x, &y);
            CTexture::Render(frame, x, y, A * a, e.scale, angle, false);
        }
        break;
    case PE_SPECIAL:
        if (CSpecialPicturesSet* special = e.Special())
            special->Render(x, y, A * a, e.scale, e.value);
        break;
    default:
        break;
    }
}

void CPicturesSet::DrawText(const CPictureElement& e, double dx, double dy) const
{
    const CFont* font = e.Font();
    if (!font || !e.text || !*e.text)
        return;
    const double s = e.scale;
    const double alpha = m_alpha * e.alpha;
    const int blend = e.additive ? 0 : -1;
    const double left = e.x, top = e.y, right = e.w, bottom = e.h;

    // Wrapping and splitting work on a copy; the element's text stays.
    char copy[PICTURES_SET_TEXT_SIZE];
    size_t length = std::strlen(e.text);
    bool copied = false;
    auto takeCopy = [&] {
        CopyBounded(copy, sizeof copy, e.text, length);
        copied = true;
    };
    if (e.wrap) {
        takeCopy();
        double width = 0;
        if (e.textWidth != 0)
            width = e.textWidth;
        else if (left >= kNotGiven && right >= kNotGiven)
            width = right - left;
        font->WrapText(copy, s, width);
    }
    const char* text = copied ? copy : e.text;
    int lines = CountTextLines(text);
    if (lines == 1) {
        double x0 = PlaceText(left, right, font->GetTextWidth(text, s), s);
        double y0 = PlaceText(top, bottom, font->GetLineHeight(s), s);
        font->RenderAlpha(x0 + dx + m_originX, y0 + dy + m_originY, text, alpha, s, blend);
        return;
    }

    if (!copied)
        takeCopy();
    lines = CountTextLines(copy);
    const double glyphH = font->maxGlyphHeight, marginH = font->marginH;
    double blockH = (glyphH * lines + marginH * (lines - 1)) * s + e.lineSpace * (lines - 1);
    double lineY = PlaceText(top, bottom, blockH, s);
    double step = (glyphH + marginH) * s + e.lineSpace;
    char* line = copy;
    while (line) {
        char* next = std::strchr(line, '\n');
        if (next)
            *next++ = 0;
        double x0 = PlaceText(left, right, font->GetTextWidth(line, s), s);
        font->RenderAlpha(x0 + dx + m_originX, lineY + dy + m_originY, line, alpha, s, blend);
        lineY += step;
        line = next;
    }
}
