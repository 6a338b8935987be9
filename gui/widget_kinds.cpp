/*
 * Turns window-file elements into working controls: the factory picks a class by element name,
 * ReadAttributes fetches fonts and pictures from the shared g_resourceCache, and a false result
 * means something required was absent. Layout then derives screen-pixel values from the numbers
 * read, so it has to run after ReadAttributes and before the hit tests and drawing that use those
 * values. Mouse and key handlers change the state, Update advances the timed parts by dt, and
 * Render draws the current state through g_engine. User actions leave through owner->SendCommand,
 * which is skipped when a widget has no owner.
 */
#include "gui/widget_kinds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <tinyxml.h>

#include "gui/draw.h"
#include "services/resources/font.h"
#include "services/resources/resource_cache.h"
#include "services/resources/texture.h"
#include "services/resources/xml_helper.h"

namespace {

// Maps an alignment word to the code Place expects: 0 for the near edge, 1 for the centre, 2 for
// the far edge. The comparison is exact, so "Left", or "top" on a horizontal attribute, falls back
// to def just as a missing attribute does.
int ReadAlign(const TiXmlElement* e, const char* name, bool vertical, int def)
{
    const char* v = e->Attribute(name);
    if (!v)
        return def;
    if (std::strcmp(v, vertical ? "top" : "left") == 0)
        return 0;
    if (std::strcmp(v, "center") == 0)
        return 1;
    if (std::strcmp(v, vertical ? "bottom" : "right") == 0)
        return 2;
    return def;
}

// A base-16 attribute; with wholeValue, only when nothing follows the digits.
bool ReadHex(const TiXmlElement* e, const char* name, bool wholeValue, uint32_t* out)
{
    return XmlReadHex(e, name, out, wholeValue ? XML_WHOLE : XML_LEADING);
}

// A missing attribute arrives here as a null name and gives a null texture, so each ReadAttributes
// decides for itself whether that is fatal.
CTexture* Picture(const char* name)
{
    if (!name || !g_resourceCache)
        return nullptr;
    return g_resourceCache->GetTexture(name, false);
}

CFont* Font(const char* name)
{
    if (!name || !g_resourceCache)
        return nullptr;
    return g_resourceCache->GetFont(name);
}

// A whole integer in virtual pixels; anything else fails the widget.
bool Required(const TiXmlElement* e, const char* name, int* out)
{
    return XmlRequireInt(e, name, out, -XML_COORD_LIMIT, XML_COORD_LIMIT);
}

// An optional one, def when absent or refused.
int Pixels(const TiXmlElement* e, const char* name, int def)
{
    return XmlIntOr(e, name, def, -XML_COORD_LIMIT, XML_COORD_LIMIT);
}

// Where a text of width w (height h) goes in [lo, hi) by an alignment.
double Place(int align, double lo, double hi, double size)
{
    // With lo 100, hi 200 and size 40, the results are 130 for centre, 160 for the far edge and
    // 100 otherwise. A text larger than the range overhangs both ends equally when centred.
    switch (align) {
    case 1: return (lo + hi) * 0.5 - size * 0.5;
    case 2: return hi - size;
    default: return lo;
    }
}

uint32_t WithAlpha(uint32_t color, int alpha)
{
    // Clamping first matters because a value outside 0..255 would be cut to its low byte by the
    // shift: 256 would turn opaque into invisible.
    alpha = std::clamp(alpha, 0, 255);
    return (color & 0x00FFFFFFu) | (uint32_t(alpha) << 24);
}

} // namespace

// The names are tested one after another and the first match is allocated with new. A null name
// gives null like an unknown one, so callers have to check the result.
CWidget* CreateWidgetOfKind(const char* name, CWidgetWnd* owner)
{
    if (!name)
        return nullptr;
    if (std::strcmp(name, "button") == 0)
        return new CButtonWidget(owner);
    if (std::strcmp(name, "edit") == 0)
        return new CEditBoxWidget(owner);
    if (std::strcmp(name, "list") == 0)
        return new CSelectionListWidget(owner);
    if (std::strcmp(name, "label") == 0)
        return new CLabelWidget(owner);
    if (std::strcmp(name, "image") == 0)
        return new CImageWidget(owner);
    if (std::strcmp(name, "slider") == 0)
        return new CSliderWidget(owner);
    if (std::strcmp(name, "checkbox") == 0)
        return new CCheckBoxWidget(owner);
    return nullptr;
}

bool IsImageWidget(const CWidget* w)
{
    // The test is by run-time type, so classes derived from CImageWidget count too, and a null
    // pointer gives false.
    return dynamic_cast<const CImageWidget*>(w) != nullptr;
}

// ---------------------------------------------------------------------------
// Button

bool CButtonWidget::ReadAttributes(const TiXmlElement* e)
{
    normal = Picture(e->Attribute("normal"));
    light = Picture(e->Attribute("light"));
    press = Picture(e->Attribute("press"));
    // All three pictures are needed because each transition in Render blends two of them.
    if (!normal || !light || !press)
        return false;
    // If either dimension is 0, both are replaced by the picture's: w 50 and h 0 with an 80 by 30
    // picture gives 80 by 30, and the 50 is lost.
    if (w == 0 || h == 0) {
        double pw, ph;
        normal->GetSize(&pw, &ph);
        w = int(pw);
        h = int(ph);
    }
    return true;
}

// Takes the pointer as the handlers receive it and converts it to screen pixels, the units of
// left, top, right and bottom. The right and bottom edges are outside, so two touching buttons
// never both claim a point.
bool CButtonWidget::Inside(double px, double py) const
{
    double sx = ScreenX(px), sy = ScreenY(py);
    return left <= sx && sx < right && top <= sy && sy < bottom;
}

void CButtonWidget::Go(int next, bool reversed)
{
    if (reversed)
        timer = timer >= kTransition ? 0 : kTransition - timer;
    else
        timer = 0;
    state = next;
}

// Hover only drives the lighting states. During a press, leaving the button does not cancel it,
// and Releasing ignores the pointer until it has ended in Normal, after which the next move inside
// lights the button again.
void CButtonWidget::OnMouseMove(double px, double py)
{
    bool in = Inside(px, py);
    switch (state) {
    case Normal: if (in) Go(LightingUp, false); break;
    case LightingUp: if (!in) Go(Dimming, true); break;
    case Lit: if (!in) Go(Dimming, false); break;
    case Pressing:
    case Pressed: if (!in) releasePending = true; break;
    case Dimming: if (in) Go(LightingUp, true); break;
    default: break;
    }
}

// A press sets releasePending at once, without waiting for the mouse button to come up, so Update
// can complete it by itself as soon as Pressing has run out.
void CButtonWidget::OnMouseDown(double px, double py)
{
    bool in = Inside(px, py);
    switch (state) {
    case Normal:
    case Lit:
        if (in) {
            Go(Pressing, false);
            releasePending = true;
        }
        break;
    case LightingUp:
        if (in) {
            Go(Pressing, false);
            releasePending = true;
        } else {
            Go(Dimming, true);
        }
        break;
    case Pressing:
    case Pressed: releasePending = true; break;
    case Releasing:
        if (in) {
            // A press during the release animation takes over from the mirrored time: 0.06 s into
            // Releasing, Pressing starts at 0.12 s and has 0.06 s left to run.
            Go(Pressing, true);
            releasePending = true;
        }
        break;
    case Dimming:
        if (in) {
            Go(Pressing, false);
            releasePending = true;
        }
        break;
    default: break;
    }
}

// Mainly catches a pointer that ended up outside without a move being seen, and starts the dimming
// then. It does not send the command; Update does.
void CButtonWidget::OnMouseUp(double px, double py)
{
    bool in = Inside(px, py);
    switch (state) {
    case LightingUp: if (!in) Go(Dimming, true); break;
    case Lit: if (!in) Go(Dimming, false); break;
    case Pressing:
    case Pressed: releasePending = true; break;
    case Dimming:
        releasePending = true;
        if (in)
            Go(LightingUp, true);
        break;
    default: break;
    }
}

void CButtonWidget::Update(float dt, bool active)
{
    // An inactive button may not stay lit or held down, so those two resting states are sent back
    // towards Normal. Transitions already under way still run to their end.
    if (!active) {
        if (state == Lit)
            Go(Dimming, false);
        else if (state == Pressed)
            Go(Releasing, false);
    }
    switch (state) {
    case LightingUp:
    case Pressing:
    case Releasing:
    case Dimming:
        timer += dt;
        if (timer >= kTransition) {
            // Indexed by State, so its order has to follow the enum: LightingUp ends in Lit,
            // Pressing in Pressed, Releasing and Dimming in Normal. Resting states map to
            // themselves.
            static const int next[] = { Normal, Lit, Lit, Pressed, Pressed, Normal, Normal };
            state = next[state];
            timer = 0;
        }
        break;
    default: break;
    }
    // This runs after the table step, so a press that has just reached Pressed is released in the
    // same call. The state is settled before the command goes out, and an inactive button finishes
    // its animation without sending anything.
    if (state == Pressed && releasePending) {
        state = Releasing;
        timer = 0;
        releasePending = false;
        if (active && owner)
            owner->SendCommand(id, 1); // may delete this widget's window later, never now
    }
}

void CButtonWidget::Layout()
{
    FillQuad(quad, left, top, right, bottom, normal);
}

void CButtonWidget::Render()
{
    if (!g_engine)
        return;
    CTexture* single = nullptr;
    CTexture* from = nullptr;
    CTexture* to = nullptr;
    // Resting states draw one picture, transitions name a pair to blend. Releasing fades straight
    // to normal, not to light, to agree with the Normal state that follows it.
    switch (state) {
    case Normal: single = normal; break;
    case Lit: single = light; break;
    case Pressed: single = press; break;
    case LightingUp: from = normal; to = light; break;
    case Pressing: from = light; to = press; break;
    case Releasing: from = press; to = normal; break;
    case Dimming: from = light; to = normal; break;
    default: break;
    }
    if (single) {
        FillQuad(quad, left, top, right, bottom, single);
        g_engine->Gfx_RenderQuad(&quad);
        return;
    }
    if (!from || !to)
        return;
    // The progress of the transition as 0..255, rounded: 0.045 s of 0.18 s gives 64. The cap
    // covers a timer at or past the end.
    int m = std::min(255, int(timer / kTransition * 255 + 0.5));
    engineQuad2 q {};
    const float xs[4] = { float(left), float(right), float(right), float(left) };
    const float ys[4] = { float(top), float(top), float(bottom), float(bottom) };
    const float a0[4] = { from->tx0, from->tx1, from->tx1, from->tx0 };
    const float b0[4] = { from->ty0, from->ty0, from->ty1, from->ty1 };
    const float a1[4] = { to->tx0, to->tx1, to->tx1, to->tx0 };
    const float b1[4] = { to->ty0, to->ty0, to->ty1, to->ty1 };
    // Both pictures share the corner positions but keep their own texture coordinates. The corners
    // run top left, top right, bottom right, bottom left, and the mix travels in the vertex alpha.
    for (int i = 0; i < 4; ++i) {
        q.v[i].x = xs[i];
        q.v[i].y = ys[i];
        q.v[i].z = 0;
        q.v[i].col = WithAlpha(0xFFFFFFFF, m);
        q.v[i].tx0 = a0[i];
        q.v[i].ty0 = b0[i];
        q.v[i].tx1 = a1[i];
        q.v[i].ty1 = b1[i];
    }
    q.tex0 = from->texture;
    q.tex1 = to->texture;
    q.blend = BLEND_DEFAULT;
    g_engine->Gfx_RenderQuad2(&q);
}

// ---------------------------------------------------------------------------
// Edit box

bool CEditBoxWidget::ReadAttributes(const TiXmlElement* e)
{
    font = Font(e->Attribute("font"));
    if (!font)
        return false;
    halign = ReadAlign(e, "halign", false, 1);
    valign = ReadAlign(e, "valign", true, 1);
    ReadHex(e, "fontcolor", false, &fontColor);
    static const char* names[4] = { "cursorrgb1", "cursorrgb2", "cursorrgb3", "cursorrgb4" };
    // A colour given for one corner also fills the corners after it, until a later attribute
    // overrides them. With only cursorrgb1 and cursorrgb3 present, the corners become 1, 1, 3, 3.
    for (int k = 0; k < 4; ++k) {
        uint32_t c;
        if (ReadHex(e, names[k], false, &c))
            for (int j = k; j < 4; ++j)
                cursorColor[j] = c;
    }
    return true;
}

// Prefers the character delivered with the key and falls back to the key code when that character
// is not acceptable. The owner gets a command only when the text really changed.
void CEditBoxWidget::OnKeyDown(int key, int chr)
{
    static const char signs[] = "-!$ @&*+.";
    // The test for c > 0 is needed because strchr also finds the terminating zero, which would
    // make "no character" look allowed. The upper limit keeps the argument within what isalnum
    // accepts and the text pure ASCII.
    auto allowed = [](int c) { return c > 0 && c < 128 && (std::isalnum(c) || std::strchr(signs, c)); };
    int c = chr;
    if (!allowed(c)) {
        c = 0;
        if (key >= 'A' && key <= 'Z') {
            c = key - 'A' + 'a';
            // Letter key codes are capitals, so they are lowered unless key 16 is held.
            if (g_engine && g_engine->Input_GetKeyState(16))
                c = key;
        } else if (key == 189) {
            c = '-';
        } else if (key == 190) {
            c = '.';
        }
    }
    // Both keys erase the last character and return before anything can be typed. Since the text
    // is ASCII, removing one char removes one whole character; on an empty text nothing happens
    // and no command is sent.
    if (key == 8 || key == 46) {
        if (!text.empty()) {
            text.pop_back();
            if (owner)
                owner->SendCommand(id, 1);
        }
        return;
    }
    // A space is refused as the first character, so a text never begins with one through typing.
    // At kMaxLength further characters are dropped silently.
    if (!allowed(c) || text.size() >= kMaxLength || (c == ' ' && text.empty()))
        return;
    text += char(c);
    if (owner)
        owner->SendCommand(id, 1);
}

void CEditBoxWidget::Update(float dt, bool active)
{
    if (!active)
        return;
    // The phase runs from 0 to 1 once a second and stands still while the box is inactive, which
    // freezes the cursor at its current brightness.
    cursorPhase += dt;
    if (cursorPhase >= 1.0)
        cursorPhase = 0;
}

void CEditBoxWidget::Render()
{
    if (!font || !g_engine)
        return;
    // The measured width serves twice: to align the text and to put the cursor directly behind its
    // last character.
    double tw = font->GetTextWidth(text.c_str(), 1.0);
    double lh = font->GetLineHeight(1.0);
    double tx = Place(halign, left, right, tw);
    double ty = Place(valign, top, bottom, lh);
    font->Render(tx, ty, text.c_str(), fontColor, 1.0, -1);

    // The cursor fades in over the first half of the phase and out over the second: phase 0.25
    // gives alpha 128, 0.5 gives 255 and 0.75 gives 127.
    int a = cursorPhase <= 0.5 ? int(std::lround(cursorPhase * 2 * 255)) : 255 - int(std::lround((cursorPhase - 0.5) * 2 * 255));
    a = std::clamp(a, 0, 255);
    double cx = tx + tw;
    FillQuad(cursorQuad, cx, top, cx + 3, top + lh, nullptr);
    // The cursor colours get their alpha here, so the top byte read from the file or set by
    // default has no effect.
    for (int i = 0; i < 4; ++i)
        cursorQuad.v[i].col = WithAlpha(cursorColor[i], a);
    g_engine->Gfx_RenderQuad(&cursorQuad);
}

// ---------------------------------------------------------------------------
// Selection list

bool CSelectionListWidget::ReadAttributes(const TiXmlElement* e)
{
    font = Font(e->Attribute("font"));
    thumb = Picture(e->Attribute("btntex"));
    marker = Picture(e->Attribute("markertex"));
    if (!font || !thumb || !marker)
        return false;
    halign = ReadAlign(e, "halign", false, 1);
    // These five place the scroll thumb and have no fallback: one missing or malformed number
    // refuses the whole list. The marker margins below are optional and default to 0.
    if (!Required(e, "btn_y1", &thumbY1) || !Required(e, "btn_y2", &thumbY2) || !Required(e, "btn_x", &thumbX)
        || !Required(e, "btn_w", &thumbW) || !Required(e, "btn_h", &thumbH))
        return false;
    markerX1 = Pixels(e, "marker_x1", 0);
    markerX2 = Pixels(e, "marker_x2", 0);
    markerY1 = Pixels(e, "marker_y1", 0);
    markerY2 = Pixels(e, "marker_y2", 0);
    // The default row height is the font's line height, so the font has to be loaded before this
    // line.
    step = Pixels(e, "step", XmlToInt(font->GetLineHeight(1.0)));
    ReadHex(e, "fontcolor", false, &fontColor);
    return true;
}

void CSelectionListWidget::Layout()
{
    double sx, sy;
    GetScreenScale(&sx, &sy);
    sThumbW = int(thumbW * sx);
    sThumbH = int(thumbH * sy);
    sThumbX = int(thumbX * sx);
    sThumbY1 = int(thumbY1 * sy);
    sThumbY2 = int(thumbY2 * sy);
    sMarkerX1 = int(markerX1 * sx);
    sMarkerX2 = int(markerX2 * sx);
    sMarkerY1 = int(markerY1 * sy);
    sMarkerY2 = int(markerY2 * sy);
    // A step of 0 gives no rows rather than a division by zero.
    int rows = step > 0 ? int((bottom - top) / step) : 0;
    // Two rows are kept free, one above and one below the items, where rows appear while
    // scrolling. A height of 200 with step 30 holds 6 rows and shows 4; fewer than 3 rows still
    // show 1.
    visibleRows = rows >= 3 ? rows - 2 : 1;
}

// Shared by single and double clicks, which differ only in the argument sent. Presses are ignored
// while the list is moving, since the rows are then not where first says, and for a step of 0,
// which would divide by zero below.
void CSelectionListWidget::Press(double px, double py, int argument)
{
    if (scrollDirection != 0 || step <= 0)
        return;
    double sx = ScreenX(px), sy = ScreenY(py);
    if (!(left <= sx && sx < right && top <= sy && sy < bottom))
        return;
    // Row 0 is the free row at the top, so items start at row 1. With step 30, a press 75 pixels
    // below the top is row 2 and selects item first + 1. The command is sent even if that item was
    // already selected.
    int row = int(sy - top) / step;
    if (row >= 1 && row <= visibleRows && first + row - 1 < int(items.size())) {
        selected = first + row - 1;
        if (owner)
            owner->SendCommand(id, argument);
    }
}

void CSelectionListWidget::OnMouseDown(double x, double y)
{
    Press(x, y, 1);
}

void CSelectionListWidget::OnDoubleClick(double x, double y)
{
    Press(x, y, 2);
}

// Starts a scroll of one row, however many steps are passed; Update finishes it and only then
// changes first. Turns of the wheel during a running scroll are dropped.
void CSelectionListWidget::OnMouseWheel(int steps)
{
    if (scrollDirection != 0)
        return;
    int amount = -steps;
    int before = selected;
    int count = int(items.size());
    if (amount < 0 && first > 0) {
        scrollDirection = -1;
        scrollTimer = 0;
        // An item about to leave the window hands the selection to its neighbour. With first 3, 4
        // visible rows and item 6 selected, scrolling up leads to items 2..5, so the selection
        // moves to 5.
        if (selected == first + visibleRows - 1)
            --selected;
    } else if (amount > 0 && first + visibleRows < count) {
        scrollDirection = 1;
        scrollTimer = 0;
        if (selected == first)
            ++selected;
    } else {
        return;
    }
    // The inner max keeps the upper bound from falling below the lower one when the list is empty,
    // which clamp does not permit.
    selected = std::clamp(selected, 0, std::max(0, count - 1));
    if (selected != before && owner)
        owner->SendCommand(id, 1);
}

void CSelectionListWidget::Update(float dt, bool active)
{
    if (!active || scrollDirection == 0)
        return;
    // An inactive list keeps its half-finished scroll and resumes it later. Once the time is up,
    // the direction returns to 0, which lets presses and the wheel through again.
    scrollTimer += dt;
    if (scrollTimer >= kScrollTime) {
        first += scrollDirection;
        scrollDirection = 0;
        scrollTimer = 0;
    }
}

void CSelectionListWidget::Render()
{
    if (!font || !g_engine || step <= 0)
        return;
    const int count = int(items.size());
    const double lh1 = font->GetLineHeight(1.0);
    // The factor 4 is 1 / kScrollTime and has to change with it. With step 30 and 0.1 s elapsed
    // the rows have moved 12 whole pixels, upwards when the scroll direction is positive.
    const int offset = scrollDirection ? int(step * scrollTimer * 4) : 0;
    const double shift = scrollDirection > 0 ? -offset : offset;
    const int fontAlpha = int(fontColor >> 24);

    int lo = 0, hi = visibleRows - 1; // visible item slots, 0 = the first visible item
    if (scrollDirection > 0)
        hi += 1; // the row that enters at the bottom
    if (scrollDirection < 0)
        lo -= 1; // the row that enters at the top

    // Slot i is drawn one row lower than its number because of the free top row, so the entering
    // slots -1 and visibleRows fall exactly on the free rows. Slots without an item are skipped,
    // which also covers short and empty lists.
    for (int i = lo; i <= hi; ++i) {
        int item = first + i;
        if (item < 0 || item >= count)
            continue;
        double rowTop = top + (i + 1) * step + shift;
        int alpha = fontAlpha;
        double t4 = scrollTimer * 4;
        bool leaving = (scrollDirection > 0 && i == 0) || (scrollDirection < 0 && i == visibleRows - 1);
        bool entering = (scrollDirection > 0 && i == visibleRows) || (scrollDirection < 0 && i == -1);
        // The leaving row fades out as the entering one fades in, both scaled by the font colour's
        // own alpha, so a translucent font stays translucent.
        if (leaving)
            alpha = int(std::lround(fontAlpha * (1 - t4)));
        else if (entering)
            alpha = int(std::lround(fontAlpha * t4));

        // The marker goes first so that the text lies on top of it. It moves with its row and is
        // widened on each side by the scaled margins.
        if (item == selected && marker) {
            engineQuad q {};
            FillQuad(q, left - sMarkerX1, rowTop - sMarkerY1, right + sMarkerX2, rowTop + step + sMarkerY2, marker);
            g_engine->Gfx_RenderQuad(&q);
        }

        const char* text = items[size_t(item)].c_str();
        double scale = 1.0;
        double width = font->GetTextWidth(text, scale);
        // Only centred texts are shrunk to fit, by 5 percent at a time. The limit of 64 tries ends
        // at a scale of about 0.04 and stops the loop for a width that can never fit.
        if (halign == 1) {
            for (int k = 0; k < 64 && width > right - left; ++k) {
                scale *= 0.95;
                width = font->GetTextWidth(text, scale);
            }
        }
        double tx = Place(halign, left, right, width);
        // A shrunken text is centred in the height of a full-size line, so it does not stick to
        // the top of its row.
        double ty = rowTop + (lh1 - font->GetLineHeight(scale)) * 0.5;
        font->Render(tx, ty, text, WithAlpha(fontColor, alpha), scale, -1);
    }

    if (thumb) {
        double f = 0;
        int span = count - visibleRows;
        // The thumb position includes the unfinished part of a scroll, so it glides with the rows.
        // With 10 items, 4 visible and first 3, f is 3 / 6 = 0.5. When everything fits, it stays
        // at 0.
        if (span > 0)
            f = (first + scrollDirection * scrollTimer * 4) / double(span);
        f = std::clamp(f, 0.0, 1.0);
        double ty = top + sThumbY1 + (sThumbY2 - sThumbY1) * f;
        double tx = left + sThumbX;
        engineQuad q {};
        FillQuad(q, tx, ty, tx + sThumbW, ty + sThumbH, thumb);
        g_engine->Gfx_RenderQuad(&q);
    }
}

// ---------------------------------------------------------------------------
// Label

bool CLabelWidget::ReadAttributes(const TiXmlElement* e)
{
    font = Font(e->Attribute("font"));
    const char* t = e->Attribute("text");
    // A label without a text attribute is refused, but an empty one is accepted, for instance to
    // be filled in later.
    if (!font || !t)
        return false;
    text = t;
    ReadHex(e, "fontcolor", false, &fontColor);
    halign = ReadAlign(e, "halign", false, 0);
    valign = ReadAlign(e, "valign", true, 1);
    return true;
}

void CLabelWidget::Render()
{
    if (!font)
        return;
    double tx = Place(halign, left, right, font->GetTextWidth(text.c_str(), scale));
    double ty = Place(valign, top, bottom, font->GetLineHeight(scale));
    // At full size the text is put on whole pixels; a scaled text keeps its fractional position.
    if (scale == 1.0) {
        tx = std::floor(tx);
        ty = std::floor(ty);
    }
    font->Render(tx, ty, text.c_str(), fontColor, scale, -1);
}

// ---------------------------------------------------------------------------
// Image

bool CImageWidget::ReadAttributes(const TiXmlElement* e)
{
    picture = Picture(e->Attribute("tex"));
    // A missing picture is no error here, unlike in the button and the check box: the quad is then
    // filled without a texture. As in the button, one zero dimension replaces both.
    if (picture && (w == 0 || h == 0)) {
        double pw, ph;
        picture->GetSize(&pw, &ph);
        w = int(pw);
        h = int(ph);
    }
    // Each a byte: a wider value would spill into its neighbour's channel.
    int r = XmlIntOr(e, "r", 255, 0, 255), g = XmlIntOr(e, "g", 255, 0, 255), b = XmlIntOr(e, "b", 255, 0, 255),
        a = XmlIntOr(e, "a", 255, 0, 255);
    // The channels are packed as alpha, red, green, blue from the top byte down: a 128, r 255, g
    // 0, b 0 gives 0x80FF0000.
    color = (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
    // Read last, so a well-formed "color" takes precedence over the four separate channels.
    ReadHex(e, "color", true, &color);
    return true;
}

void CImageWidget::Layout()
{
    FillQuad(quad, left, top, right, bottom, picture, color);
}

void CImageWidget::Render()
{
    if (!g_engine)
        return;
    // Filled again on each draw, so a change of picture, colour or rectangle shows without another
    // Layout.
    FillQuad(quad, left, top, right, bottom, picture, color);
    g_engine->Gfx_RenderQuad(&quad);
}

// ---------------------------------------------------------------------------
// Slider

bool CSliderWidget::ReadAttributes(const TiXmlElement* e)
{
    knob = Picture(e->Attribute("btntex"));
    bar = Picture(e->Attribute("bartex"));
    // The knob and its size are required, while the bar may be missing; Render then leaves it out.
    if (!knob || !Required(e, "btnw", &knobW) || !Required(e, "btnh", &knobH))
        return false;
    sideMargin = Pixels(e, "sidemarginw", 0);
    return true;
}

void CSliderWidget::Layout()
{
    double sx, sy;
    GetScreenScale(&sx, &sy);
    double range = right - left;
    sMargin = int(sideMargin * sx);
    // Limits the margins so that the knob keeps at least about half of the width to travel: at a
    // range of 200, a margin of 60 becomes 50.
    if (2 * sMargin >= range / 2)
        sMargin = int(range / 4);
    sKnobW = int(knobW * sx);
    // The knob may take up at most a fifth of the width, 40 pixels at a range of 200.
    if (sKnobW > range * 0.2)
        sKnobW = int(range * 0.2);
    sKnobH = int(knobH * sy);
}

double CSliderWidget::ValueAt(double sx) const
{
    double span = (right - left) - 2 * sMargin;
    // An empty range keeps the value rather than dividing by zero.
    if (span <= 0)
        return value;
    // Inverse of the knob position in Render. With range 200 and margin 20, a point 100 pixels
    // from the left gives 80 / 160 = 0.5; points over the margins give 0 or 1.
    return std::clamp((sx - left - sMargin) / span, 0.0, 1.0);
}

// A press on the knob only starts a drag and leaves the value alone. A press elsewhere in the
// rectangle jumps to that value and reports it, but does not start a drag.
void CSliderWidget::OnMouseDown(double px, double py)
{
    dragging = false;
    double sx = ScreenX(px), sy = ScreenY(py);
    double range = right - left;
    // This has to stay the same formula as the centre in Render, or the knob could not be grabbed
    // where it is seen.
    double centre = std::floor(left + sMargin + value * (range - 2 * sMargin));
    double kl = centre - sKnobW / 2.0;
    double kt = (top + bottom) / 2.0 - sKnobH / 2.0;
    if (sx >= kl && sx < kl + sKnobW && sy >= kt && sy < kt + sKnobH) {
        dragging = true;
        return;
    }
    if (left <= sx && sx < right && top <= sy && sy < bottom) {
        value = ValueAt(sx);
        if (owner)
            owner->SendCommand(id, 1);
    }
}

void CSliderWidget::OnMouseMove(double px, double py)
{
    if (!dragging)
        return;
    double sx = ScreenX(px), sy = ScreenY(py);
    // A drag tolerates the pointer straying 100 pixels sideways and 50 up or down. Beyond that it
    // ends with the last value kept, and coming back does not resume it.
    if (sx >= left - 100 && sx < right + 100 && sy >= top - 50 && sy < bottom + 50) {
        value = ValueAt(sx);
        if (owner)
            owner->SendCommand(id, 1);
    } else {
        dragging = false;
    }
}

void CSliderWidget::OnMouseUp(double, double)
{
    dragging = false;
}

void CSliderWidget::Render()
{
    if (!g_engine)
        return;
    double range = right - left;
    // The bar ends at the value's share of the full width, while the knob travels between the
    // margins, so with a margin the two line up exactly only at 0.5.
    double barRight = std::floor(left + range * value);
    if (bar && barRight > left) {
        engineQuad q {};
        FillQuad(q, left, top, barRight, bottom, bar);
        // The picture is cut off at the same share as the quad instead of being squeezed into it:
        // with tx from 0 to 0.8 and value 0.5, the right edge reads at 0.4. Corners 1 and 2 are
        // the right-hand ones.
        float u1 = bar->tx0 + (bar->tx1 - bar->tx0) * float(value);
        q.v[1].tx = u1;
        q.v[2].tx = u1;
        g_engine->Gfx_RenderQuad(&q);
    }
    if (knob) {
        double centre = std::floor(left + sMargin + value * (range - 2 * sMargin));
        double kx = centre - sKnobW / 2.0;
        double ky = std::floor((top + bottom) / 2.0 - sKnobH / 2.0 + 2);
        engineQuad q {};
        FillQuad(q, kx, ky, kx + sKnobW, ky + sKnobH + 2, knob);
        g_engine->Gfx_RenderQuad(&q);
    }
}

// ---------------------------------------------------------------------------
// Check box

bool CCheckBoxWidget::ReadAttributes(const TiXmlElement* e)
{
    picture = Picture(e->Attribute("tex"));
    if (!picture)
        return false;
    double pw, ph;
    picture->GetSize(&pw, &ph);
    // Each dimension is filled in separately here, so a given width survives a missing height.
    if (w == 0)
        w = int(pw);
    if (h == 0)
        h = int(ph);
    // The press rectangle defaults to the widget's own, so w and h have to be settled before these
    // lines. An explicit 0 for its width or height means the picture's size.
    pressX = Pixels(e, "pressx", x);
    pressY = Pixels(e, "pressy", y);
    pressW = Pixels(e, "pressw", w);
    pressH = Pixels(e, "pressh", h);
    if (pressW == 0)
        pressW = int(pw);
    if (pressH == 0)
        pressH = int(ph);
    return true;
}

void CCheckBoxWidget::Layout()
{
    double sx, sy;
    GetScreenScale(&sx, &sy);
    sPressX = std::floor(pressX * sx);
    sPressY = std::floor(pressY * sy);
    sPressW = std::floor(pressW * sx);
    sPressH = std::floor(pressH * sy);
    if (!picture)
        return;
    double pw, ph;
    picture->GetSize(&pw, &ph);
    pw *= sx;
    ph *= sy;
    // The scaled picture is centred in the widget, not stretched to it, and its edges are rounded
    // to the nearest pixel: 30 wide between 100 and 140 covers 105 to 135.
    double l = std::floor((left + right) / 2 - pw / 2 + 0.5);
    double t = std::floor((top + bottom) / 2 - ph / 2 + 0.5);
    double r = std::floor((left + right) / 2 + pw / 2 + 0.5);
    double b = std::floor((top + bottom) / 2 + ph / 2 + 0.5);
    FillQuad(quad, l, t, r, b, picture);
}

void CCheckBoxWidget::OnMouseDown(double px, double py)
{
    if (px >= sPressX && px < sPressX + sPressW && py >= sPressY && py < sPressY + sPressH) {
        checked = !checked;
        if (owner)
            owner->SendCommand(id, 1);
    }
}

void CCheckBoxWidget::Render()
{
    if (checked && picture && g_engine)
        g_engine->Gfx_RenderQuad(&quad);
}
