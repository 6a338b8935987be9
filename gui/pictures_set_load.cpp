/*
 * Picture sets: reading layout files.
 *
 * A layout file holds top-level "ElementsList" elements (others are
 * skipped), each with one child per layout element. Every attribute is
 * optional unless the element needs it; an element whose required
 * attribute or resource is missing is skipped alone, and the rest of the
 * file still loads. The attributes shared by several kinds are read in
 * groups, always in the same order, through the same setters that code
 * uses: like those, they act on every element with the element's id.
 */
#include "gui/pictures_set.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "effects/beam_particle_system.h"
#include "effects/particle_system.h"
#include "engine/engine.h"
#include "gui/pictures_set_local.h"
#include "services/resources/font.h"
#include "services/resources/resource_cache.h"
#include "services/resources/string_table.h"
#include "services/resources/texture.h"
#include "services/resources/xml_helper.h"

using namespace pictures_set_local;

namespace {

// Attribute groups, applied in this order.
enum LayoutGroup : unsigned {
    G_ALPHA = 1u << 0,      // "alpha"
    G_PARENT = 1u << 1,     // "rel_id"
    G_OSCILLATE = 1u << 2,  // "period_x", "period_y", "a_x", "a_y"
    G_RANGE = 1u << 3,      // "min_x", "min_y", "max_x", "max_y" with the periods
    G_OWN = 1u << 4,        // "autoremove"
    G_SCALE = 1u << 5,      // "scale"
    G_MULTIPLY = 1u << 6,   // "alpha_multiplier"
    G_ADDITIVE = 1u << 7,   // "additive"
    G_ANGLE = 1u << 8,      // "angle" in degrees
    G_ROTATE = 1u << 9,     // "rotating": period
    G_FLASH = 1u << 10,     // "flash": period
    G_SHIFT = 1u << 11,     // "shift_x", "shift_y", "shift_time1", "shift_time2"
    G_ACTIVE = 1u << 12,    // "active"
};

// This is pi rounded to single precision, so an angle differs from the exact one from about the
// eighth digit on: 180 degrees becomes 3.14159274.
const double kPi = 3.1415927410125732;

// Bounds of the layout's numbers beside the coordinates.
constexpr double kMaxFactor = 1000.0;
constexpr double kMaxSeconds = 1.0e6;
constexpr double kMinSeconds = 0.001;
// The most elements one file adds, and the most effects (particles, beams,
// scenes: each holds its own buffers of a hundred kilobytes or more) among
// them; the game's layouts have a few dozen. The rest are skipped with a
// log line, so that a file of thousands of records costs no more than that.
constexpr int kMaxFileElements = 2000;
constexpr int kMaxFileEffects = 64;

// The names here have to match those LoadElement dispatches on; an effect kind added there but not
// here would escape the limit on effects.
bool IsEffectElement(const char* name)
{
    return !std::strcmp(name, "Ps") || !std::strcmp(name, "Psb") || !std::strcmp(name, "Scn");
}

// The format must take exactly one string. A null name is logged as empty text, because passing
// null to %s is undefined.
void Log(const char* format, const char* name)
{
    if (g_engine)
        g_engine->System_Log(format, name ? name : "");
}

// The numbers of a layout, each read with the range its use can take; a
// refused value takes the attribute's default (one log line).

// Ids, layers, counts and flags.
int Int(const TiXmlElement* e, const char* name, int def)
{
    return XmlIntOr(e, name, def);
}

// Positions, sizes and offsets in virtual pixels.
double Pos(const TiXmlElement* e, const char* name, double def)
{
    return XmlDoubleOr(e, name, def, -XML_COORD_LIMIT, XML_COORD_LIMIT);
}

int IntPos(const TiXmlElement* e, const char* name, int def)
{
    return XmlIntOr(e, name, def, -XML_COORD_LIMIT, XML_COORD_LIMIT);
}

// Alpha, scale and multiplier factors.
double Factor(const TiXmlElement* e, const char* name, double def)
{
    return XmlDoubleOr(e, name, def, -kMaxFactor, kMaxFactor);
}

// Plain numbers: angles in degrees, frame rates.
double Num(const TiXmlElement* e, const char* name, double def)
{
    return XmlDoubleOr(e, name, def);
}

// Periods and durations in seconds. The animations divide by them: one
// shorter than a millisecond (but not 0, which means none) would turn
// positions infinite, so it counts as none.
double Seconds(const TiXmlElement* e, const char* name, double def)
{
    double v = XmlDoubleOr(e, name, def, -kMaxSeconds, kMaxSeconds);
    // The magnitude is compared, so 0.0005 and -0.0005 both become 0 while 0.001 stays. Callers
    // test the result against 0 to decide whether to start an animation.
    if (v != 0 && std::fabs(v) < kMinSeconds) {
        XmlLogRefusal(e, name, "shorter than a millisecond, taken as 0");
        return 0;
    }
    return v;
}

// Null stands for a missing attribute, no cache or a failed load alike; the callers decide whether
// the element can do without the picture.
CTexture* Picture(const char* name)
{
    if (!name || !g_resourceCache)
        return nullptr;
    return g_resourceCache->GetTexture(name, false);
}

// The hit rectangle of a Button, Checkbox or Touch from the file: with a
// width and a height, from (tx1, ty1), or from (x, y) when either is
// negative; otherwise tx1..ty2 as they stand (the add operation completes
// negative values).
void ReadHitRect(const TiXmlElement* e, int x, int y, int* l, int* t, int* r, int* b)
{
    *l = IntPos(e, "tx1", -1);
    *t = IntPos(e, "ty1", -1);
    *r = IntPos(e, "tx2", -1);
    *b = IntPos(e, "ty2", -1);
    // A size of -1 means the attribute was not given.
    int width = IntPos(e, "width", -1);
    int height = IntPos(e, "height", -1);
    // Both sizes must be positive: a width without a height is ignored and tx2 and ty2 stand. When
    // both are given they replace tx2 and ty2.
    if (width > 0 && height > 0) {
        // One negative corner value replaces both, so a tx1 without a ty1 is dropped. With x =
        // 100, width = 50 and no tx1, the rectangle runs from 100 to 150.
        if (*l < 0 || *t < 0) {
            *l = x;
            *t = y;
        }
        *r = *l + width;
        *b = *t + height;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Frame sequences

bool IsFramePatternValid(const char* pattern)
{
    // The pattern comes from a layout file and is used as a printf format with a single int
    // argument, so anything that would read another type, or more arguments, has to be refused
    // here.
    if (!pattern)
        return false;
    int conversions = 0;
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        // A doubled percent sign prints a literal one and takes no argument.
        if (*p == '%')
            continue;
        // strchr also finds the terminating zero, so without the test of *p the loop would run
        // past the end of the pattern.
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        // Only plain width digits are accepted. A star, a precision or a length modifier falls
        // through to the next test and is refused, as each would change the arguments printf
        // expects or the form checked here.
        while (*p >= '0' && *p <= '9')
            ++p;
        // The test of *p refuses a pattern that ends inside a conversion, such as "img%"; strchr
        // would otherwise accept the terminating zero.
        if (!*p || !std::strchr("diuoxX", *p))
            return false;
        ++conversions;
    }
    // "img%03d.png" counts one conversion and passes; "img.png" counts none and "%d_%d" two, and
    // both are refused.
    return conversions == 1;
}

// Collects pictures by number until the first gap. The result tells only whether the pattern could
// be used: a pattern that matches no picture still returns true with no frames, and CurrentFrame
// then returns null.
bool CFrameSequence::Load(const char* pattern)
{
    // The state is reset before the pattern is checked, so a refused load leaves an empty sequence
    // instead of the previous one.
    frames.clear();
    frameCount = 0;
    currentFrame = 0;
    elapsed = 0;
    if (!IsFramePatternValid(pattern) || !g_resourceCache)
        return false;
    for (int i = 0; i < 1000; ++i) {
        char name[512];
        // The pattern was checked to take exactly one int.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        int n = std::snprintf(name, sizeof name, pattern, i);
#pragma GCC diagnostic pop
        // snprintf returns the length the full name would need, so a name that does not fit the
        // buffer counts as a missing frame instead of being looked up cut short.
        CTexture* frame = (n > 0 && size_t(n) < sizeof name) ? g_resourceCache->GetTexture(name, false) : nullptr;
        if (frame) {
            // Number 0 may be missing, so that sequences numbered from 1 load too; the list index
            // is then one less than the number in the name.
            frames.push_back(frame);
        } else if (i > 0) {
            break;
        }
    }
    frameCount = int(frames.size());
    return true;
}

CTexture* CFrameSequence::CurrentFrame() const
{
    // Covers an empty sequence as well as an index out of range. DrawElement hands the null on to
    // CentreScaled, which accepts it.
    if (currentFrame < 0 || currentFrame >= int(frames.size()))
        return nullptr;
    return frames[size_t(currentFrame)];
}

// ---------------------------------------------------------------------------
// The file

bool CPicturesSet::Load(const char* file)
{
    char* text = CResourceCache::LoadTextFile(file);
    if (!text) {
        Log("Layout %s not found", file);
        return false;
    }
    TiXmlDocument doc;
    // The text is freed right after parsing while the document is still read below, so the
    // document must keep its own copies of names and values.
    bool parsed = XmlParse(doc, text, std::strlen(text), file);
    std::free(text);
    if (!parsed || !doc.FirstChildElement()) {
        Log("Layout %s does not parse", file);
        return false;
    }
    // Both counts run over the whole file and are not reset for each list, so splitting a layout
    // into several lists does not raise the limits.
    int elements = 0, effects = 0;
    bool skipped = false;
    for (const TiXmlElement* list = doc.FirstChildElement(); list; list = list->NextSiblingElement()) {
        if (std::strcmp(list->Value(), "ElementsList") != 0)
            continue;
        // The default of -1 marks a missing time. A negative value leaves the set's own time as it
        // is, while 0 is accepted and stored.
        double fadeIn = XmlDoubleOr(list, "fadein", -1.0, -kMaxSeconds, kMaxSeconds);
        double fadeOut = XmlDoubleOr(list, "fadeout", -1.0, -kMaxSeconds, kMaxSeconds);
        if (fadeIn >= 0)
            m_fadeInTime = fadeIn;
        if (fadeOut >= 0)
            m_fadeOutTime = fadeOut;
        XmlReadDouble(list, "x", &m_originX, -XML_COORD_LIMIT, XML_COORD_LIMIT);
        XmlReadDouble(list, "y", &m_originY, -XML_COORD_LIMIT, XML_COORD_LIMIT);
        for (const TiXmlElement* e = list->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const bool effect = IsEffectElement(e->Value());
            // The loop goes on after a refusal: once the effects are used up, plain elements
            // further down still load until the element limit is reached.
            if (elements >= kMaxFileElements || (effect && effects >= kMaxFileEffects)) {
                skipped = true;
                continue;
            }
            // The record is counted before it is loaded, so one with an unknown name or a missing
            // resource uses up the limit too.
            ++elements;
            effects += effect;
            LoadElement(e);
        }
    }
    // The flag gives one log line for the file, however many records were skipped.
    if (skipped)
        if (g_engine)
            g_engine->System_Log("Layout %s: elements after the %dth (effects after the %dth) skipped", file,
                                 kMaxFileElements, kMaxFileEffects);
    return true;
}

// Dispatches on the element's name; an unknown name is passed over without a log line. The add
// operations return the id the element ended up with, and the attributes are applied through that
// id, not the one in the file.
void CPicturesSet::LoadElement(const TiXmlElement* e)
{
    const char* name = e->Value();
    if (!std::strcmp(name, "Custom")) {
        const char* key = e->Attribute("key");
        const char* value = e->Attribute("value");
        if (key && value)
            m_custom.emplace(key, value);
    } else if (!std::strcmp(name, "Special")) {
        AddSpecial(Int(e, "id", 0), Pos(e, "x", 0), Pos(e, "y", 0), Int(e, "z", 0));
    } else if (!std::strcmp(name, "Ghost")) {
        double x = Pos(e, "x", 0), y = Pos(e, "y", 0);
        int id = AddGhost(Int(e, "num", 0), Int(e, "id", 0), x, y, Int(e, "z", 0));
        ApplyAttributes(e, id, G_ALPHA | G_OSCILLATE | G_RANGE, x, y);
    } else if (!std::strcmp(name, "Texture")) {
        LoadTexture(e);
    } else if (!std::strcmp(name, "Mask")) {
        // The alpha goes straight into the add operation, which is why G_ALPHA is not among the
        // groups below.
        int id = AddMask(Factor(e, "alpha", 1.0), Int(e, "id", 0), Int(e, "z", 0));
        ApplyAttributes(e, id, G_FLASH, 0, 0);
    } else if (!std::strcmp(name, "Sequence")) {
        LoadSequence(e);
    } else if (!std::strcmp(name, "Scn")) {
        LoadScene(e);
    } else if (!std::strcmp(name, "Psb")) {
        LoadBeams(e);
    } else if (!std::strcmp(name, "Ps")) {
        LoadParticles(e);
    } else if (!std::strcmp(name, "Text")) {
        LoadText(e);
    } else if (!std::strcmp(name, "Button")) {
        LoadButton(e);
    } else if (!std::strcmp(name, "Touch")) {
        LoadTouch(e);
    } else if (!std::strcmp(name, "Checkbox")) {
        LoadCheckbox(e);
    } else if (!std::strcmp(name, "Slider")) {
        LoadSlider(e);
    }
}

// Applies the requested groups through the id. Most setters are called only when the value differs
// from the neutral one, so writing the neutral value is the same as leaving the attribute out. The
// x and y are used by the range move alone. A caller that needs its own setter between two groups
// calls this twice, as LoadText and LoadButton do.
void CPicturesSet::ApplyAttributes(const TiXmlElement* e, int id, unsigned groups, double x, double y)
{
    if (groups & G_ALPHA) {
        double alpha = Factor(e, "alpha", 1.0);
        if (alpha != 1.0)
            SetAlpha(id, alpha);
    }
    if (groups & G_PARENT) {
        // 0 means no parent here, as it does in DrawElement.
        int parent = Int(e, "rel_id", 0);
        if (parent != 0)
            SetParent(id, parent);
    }
    // Read once for both groups below, so a period that is too short is logged once instead of
    // twice.
    double periodX = Seconds(e, "period_x", 0), periodY = Seconds(e, "period_y", 0);
    if (groups & G_OSCILLATE) {
        double ax = Pos(e, "a_x", 0), ay = Pos(e, "a_y", 0);
        // An axis moves only with both a period and an amplitude, and one such axis is enough to
        // start. With period_x = 2 and a_x = 0 and nothing for y, no oscillation starts.
        if ((periodX != 0 && ax != 0) || (periodY != 0 && ay != 0))
            StartOscillation(id, periodX, ax, periodY, ay);
    }
    if (groups & G_RANGE) {
        double minX = Pos(e, "min_x", 0), minY = Pos(e, "min_y", 0);
        double maxX = Pos(e, "max_x", 0), maxY = Pos(e, "max_y", 0);
        if ((periodX != 0 && minX != 0) || (periodY != 0 && minY != 0))
            StartRangeMove(id, periodX, minX, maxX, periodY, minY, maxY, x, y);
    }
    if ((groups & G_OWN) && Int(e, "autoremove", 0) != 0)
        SetAutoRemove(id);
    if (groups & G_SCALE) {
        double scale = Factor(e, "scale", 1.0);
        if (scale != 1.0)
            SetScale(id, scale);
    }
    if (groups & G_MULTIPLY) {
        double m = Factor(e, "alpha_multiplier", 1.0);
        if (m != 1.0)
            SetAlphaMultiplier(id, m);
    }
    if ((groups & G_ADDITIVE) && Int(e, "additive", 0) != 0)
        SetAdditive(id, true);
    if (groups & G_ANGLE) {
        double degrees = Num(e, "angle", 0);
        // The file gives degrees and the element's value holds radians: 90 becomes about 1.5708.
        // DrawElement adds the animator's rotation to it.
        if (degrees != 0)
            SetValue(id, degrees * kPi / 180.0);
    }
    if (groups & G_ROTATE) {
        double period = Seconds(e, "rotating", 0);
        if (period != 0)
            StartRotation(id, period);
    }
    if (groups & G_FLASH) {
        double period = Seconds(e, "flash", 0);
        if (period != 0)
            StartFlash(id, period, 0.0, 1.0);
    }
    // This setter is called even with zeros; DrawElement ignores a slide whose two offsets are 0.
    // Otherwise the offset shrinks by the square of the remaining time: with shift_x = 200 and
    // times 1 and 3, it is 200 at time 1, 50 at time 2 and 0 at time 3.
    if (groups & G_SHIFT)
        SetShift(id, Pos(e, "shift_x", 0), Pos(e, "shift_y", 0), Seconds(e, "shift_time1", 0), Seconds(e, "shift_time2", 0));
    // Elements are active unless the file says 0.
    if ((groups & G_ACTIVE) && Int(e, "active", 1) == 0)
        SetActive(id, false);
}

// ---------------------------------------------------------------------------
// Element kinds

void CPicturesSet::LoadTexture(const TiXmlElement* e)
{
    // A missing picture does not end the method: AddPicture is given the null, and the steps that
    // would cut holes check for it.
    CTexture* picture = Picture(e->Attribute("fname"));
    double x = Pos(e, "x", 0), y = Pos(e, "y", 0);
    int id = AddPicture(picture, Int(e, "id", 0), x, y, Int(e, "z", 0));
    ApplyAttributes(e, id,
                    G_ALPHA | G_PARENT | G_OSCILLATE | G_RANGE | G_OWN | G_SCALE | G_MULTIPLY | G_ADDITIVE | G_ANGLE
                        | G_ROTATE | G_FLASH | G_SHIFT,
                    x, y);
    const TiXmlElement* exclude = e->FirstChildElement("Exclude");
    if (exclude && picture) {
        // The holes go into a copy of the set's own: the cache shares the
        // picture with every other user of the name, who must see it whole.
        // Without a copy the picture stays whole here too.
        CTexture* copy = g_resourceCache ? g_resourceCache->CopyTexture(picture) : nullptr;
        // The element just added is taken from the end of the list, so nothing may be appended or
        // reordered between AddPicture and this line.
        CPictureElement& el = m_elements.back();
        if (copy) {
            // The element's hold on the shared picture has to be given up before its pointer is
            // overwritten, and only if it had one. The copy then belongs to the element.
            if (el.ownsObject)
                ReleasePicture(picture);
            el.object = copy;
            el.ownsObject = true;
        }
        // If the copy failed this becomes null, which stops the loop below before it can cut into
        // the shared picture.
        picture = copy;
    }
    // Attached after the swap, when the element already holds its final picture.
    if (const char* video = e->Attribute("video"))
        AttachVideo(id, video, Int(e, "duration", 0));
    for (; exclude && picture; exclude = exclude->NextSiblingElement("Exclude"))
        ApplyExclude(exclude, picture);
}

// Clears one rectangle of the picture, given either as a range of layout cells or in pixels. The
// coordinates are the picture's own: the element's position and scale play no part. The picture
// must belong to the caller's element alone, because its pixels are changed.
void CPicturesSet::ApplyExclude(const TiXmlElement* e, CTexture* picture)
{
    if (!picture)
        return;
    int left, top, right, bottom;
    const char* cx = e->Attribute("cx");
    const char* cy = e->Attribute("cy");
    // When both cell ranges are present, the pixel attributes are not read at all, apart from
    // "space".
    if (cx && cy) {
        int x0, x1, y0, y1;
        double l0, t0, w0, h0, l1, t1, w1, h1;
        // The order matters: the ranges must parse before their values are used, and the function
        // pointer is tested before it is called. Any failure drops this hole only.
        if (!ParseIntRange(cx, &x0, &x1) || !ParseIntRange(cy, &y0, &y1) || !g_layoutCellRect
            || !g_layoutCellRect(x0, y0, &l0, &t0, &w0, &h0) || !g_layoutCellRect(x1, y1, &l1, &t1, &w1, &h1))
            return;
        // The hole spans from the first cell's top left to the last cell's bottom right. Each edge
        // moves on by one pixel and the cast drops the fraction: a left edge of 100.6 gives 101,
        // and a last cell at 150.4 with width 50 gives 201.
        left = int(l0 + 1.0);
        top = int(t0 + 1.0);
        right = int(l1 + w1 + 1.0);
        bottom = int(t1 + h1 + 1.0);
    } else {
        // "x" wins, and "x1" is asked only when it is missing or negative; the vertical pair works
        // the same way.
        left = IntPos(e, "x", -1);
        if (left < 0)
            left = IntPos(e, "x1", -1);
        top = IntPos(e, "y", -1);
        if (top < 0)
            top = IntPos(e, "y1", -1);
        right = IntPos(e, "x2", -1);
        int width = IntPos(e, "width", 0);
        // An explicit far edge wins over a size. With x = 10, width = 30 and no x2, the right edge
        // is 40.
        if (right < 0 && width > 0)
            right = left + width;
        bottom = IntPos(e, "y2", -1);
        int height = IntPos(e, "height", 0);
        if (bottom < 0 && height > 0)
            bottom = top + height;
    }
    // Rejects a hole whose left or top was not given. This runs before "space" is added, so a hole
    // touching the screen's edge is accepted and only its widening is cut off.
    if (left < 0 || top < 0 || right > int(kScreenW) || bottom > int(kScreenH))
        return;
    int space = IntPos(e, "space", 0);
    // A left edge of 5 with a space of 10 becomes 0, not -5. A negative space shrinks the hole.
    left = std::clamp(left - space, 0, int(kScreenW));
    right = std::clamp(right + space, 0, int(kScreenW));
    top = std::clamp(top - space, 0, int(kScreenH));
    bottom = std::clamp(bottom + space, 0, int(kScreenH));
    // The picture may be smaller than the screen: its pixels end where it does.
    double pw = 0, ph = 0;
    picture->GetSize(&pw, &ph);
    right = std::min(right, int(pw));
    bottom = std::min(bottom, int(ph));
    // A rectangle that came out empty, for instance one wholly outside a small picture, is
    // dropped.
    if (left < right && top < bottom)
        picture->ClearRect(left, top, right, bottom);
}

void CPicturesSet::LoadSequence(const TiXmlElement* e)
{
    const char* pattern = e->Attribute("fname");
    if (!pattern)
        return;
    // The unique_ptr frees the sequence if the pattern is refused below.
    auto sequence = std::make_unique<CFrameSequence>();
    if (!sequence->Load(pattern)) {
        Log("Sequence pattern %s refused", pattern);
        return;
    }
    double x = Pos(e, "x", 0), y = Pos(e, "y", 0);
    // Ownership passes to the set with AddSequence; the raw pointer is kept only to set the frame
    // time afterwards.
    CFrameSequence* seq = sequence.release();
    int id = AddSequence(seq, Int(e, "id", 0), x, y, Int(e, "z", 0));
    double fps = Num(e, "fps", 0);
    // A missing or zero rate keeps the sequence's own frame time and avoids a division by zero. A
    // rate of 25 gives 0.04 seconds a frame.
    if (fps != 0)
        seq->frameTime = 1.0 / fps;
    // G_ADDITIVE and G_MULTIPLY are not asked for: DrawElement draws sequence frames without
    // blending additively and without the multiplier.
    ApplyAttributes(e, id, G_ALPHA | G_PARENT | G_OSCILLATE | G_OWN | G_SCALE | G_ANGLE | G_ROTATE | G_FLASH | G_SHIFT,
                    x, y);
}

void CPicturesSet::LoadScene(const TiXmlElement* e)
{
    const char* name = e->Attribute("fname");
    CScene2D* scene = (name && g_resourceCache) ? g_resourceCache->GetScene(name) : nullptr;
    if (!scene)
        return;
    // Made only once the scene is known to exist, so the early return above has nothing to free.
    auto* player = new CSceneAnimation();
    player->scene = scene;
    double x = Pos(e, "x", 683.0), y = Pos(e, "y", 384.0);
    int id = AddScene(player, Int(e, "id", 0), x, y, Int(e, "z", 0));
    // The player was created here, so the element is marked as its owner. As in LoadTexture, the
    // last element must still be the one just added.
    m_elements.back().ownsPlayer = true;
    double fps = Num(e, "fps", 0);
    if (fps != 0)
        player->SetFps(fps);
    // Scenes loop unless the file says 0.
    player->SetLoop(Int(e, "loop", 1) != 0);
    ApplyAttributes(e, id,
                    G_ALPHA | G_PARENT | G_OSCILLATE | G_OWN | G_SCALE | G_ANGLE | G_ROTATE | G_FLASH | G_SHIFT
                        | G_ACTIVE,
                    x, y);
}

void CPicturesSet::LoadBeams(const TiXmlElement* e)
{
    const char* name = e->Attribute("fname");
    CBeamParticleDesc* desc = (name && g_resourceCache) ? g_resourceCache->GetBeamParticleDesc(name) : nullptr;
    if (!desc)
        return;
    double x = Pos(e, "x", 0), y = Pos(e, "y", 0);
    auto* system = new CBeamParticleSystem();
    system->SetDesc(desc);
    // A starting point only: DrawElement sets it again at each drawing, with the parent, the
    // animation, the slide and the set's origin included.
    system->pointX = float(x);
    system->pointY = float(y);
    // Fires at the position from the file, without the set's origin or a parent's position.
    if (Int(e, "fire", 0) != 0)
        system->FireAt(float(x), float(y));
    int id = AddBeamParticles(system, Int(e, "id", 0), x, y, Int(e, "z", 0));
    ApplyAttributes(e, id, G_ALPHA | G_PARENT | G_OSCILLATE | G_SHIFT, x, y);
}

void CPicturesSet::LoadParticles(const TiXmlElement* e)
{
    const char* name = e->Attribute("fname");
    CParticleDesc* desc = (name && g_resourceCache) ? g_resourceCache->GetParticleDesc(name) : nullptr;
    if (!desc)
        return;
    double x = 0, y = 0;
    bool given = XmlReadDouble(e, "x", &x, -XML_COORD_LIMIT, XML_COORD_LIMIT);
    // The read stands before "|| given" so that it runs even when x was found; the other way
    // round, short-circuiting would skip y.
    given = XmlReadDouble(e, "y", &y, -XML_COORD_LIMIT, XML_COORD_LIMIT) || given;
    auto* system = new CParticleSystem();
    system->SetDesc(desc);
    float px, py;
    // The description's own position is used only when the file gives neither coordinate. An x
    // alone leaves y at 0.
    if (!given && system->GetDescPosition(&px, &py)) {
        x = px;
        y = py;
    }
    // Moved before firing, so the effect starts from its place and not from wherever a new system
    // stands.
    system->MoveTo(float(x), float(y), true);
    if (Int(e, "fire", 0) != 0)
        system->Fire();
    int id = AddParticles(system, Int(e, "id", 0), x, y, Int(e, "z", 0));
    ApplyAttributes(e, id, G_ALPHA | G_PARENT | G_OSCILLATE | G_RANGE | G_SHIFT, x, y);
}

void CPicturesSet::LoadText(const TiXmlElement* e)
{
    const char* fontName = e->Attribute("font");
    CFont* font = (fontName && g_resourceCache) ? g_resourceCache->GetFont(fontName) : nullptr;
    if (!font)
        return;
    int id = Int(e, "id", 0);
    int z = Int(e, "z", 0);
    double x = Pos(e, "x", kUnset);
    // The value of "x" serves as the default of "x1", so "x1" wins when both are present; y works
    // the same way. With neither, kUnset stays and DrawText treats that edge as not given.
    x = Pos(e, "x1", x);
    double y = Pos(e, "y", kUnset);
    y = Pos(e, "y1", y);
    double x2 = Pos(e, "x2", kUnset), y2 = Pos(e, "y2", kUnset);
    double scale = Factor(e, "scale", 1.0);
    int line = Int(e, "line", 0);
    const char* key = XmlAttrText(e, "txt", "");

    const char* text = key;
    double tableScale = 0;
    int tableLineSpace = 0;
    // On success this changes the text pointer and may supply a scale and line spacing, which then
    // take precedence over the attributes.
    bool translated = g_strings && g_strings->Translate(&text, &tableScale, &tableLineSpace);
    if (translated) {
        if (tableScale > 0)
            scale = tableScale;
    } else {
        int dx = 0, dy = 0;
        const char* png = g_strings ? g_strings->GetPicture(key, &dx, &dy) : nullptr;
        CTexture* picture = (png && *png) ? Picture(png) : nullptr;
        // Without a translation the key itself is shown.
        text = key;
        if (picture) {
            // The text is shown as a picture, placed in the text's box.
            x += dx;
            y += dy;
            id = AddPicture(picture, id, x, y, z);
            double w = 0, h = 0;
            picture->GetSize(&w, &h);
            // With both edges the picture is centred between them: x = 100, x2 = 300 and a width
            // of 50 give 175. With the right edge alone it is right-aligned, and the table's
            // offset is added again because x was unset.
            if (x2 > 0)
                x = x > kNotGiven ? (x2 - x) * 0.5 + x - w * 0.5 : x2 - w + dx;
            if (y2 > 0)
                y = y > kNotGiven ? (y2 - y) * 0.5 + y - h * 0.5 : y2 - h + dy;
            SetElementPosition(id, x, y, -2, -2);
            // Null skips both text branches below, while the attributes at the end still reach the
            // picture through its id.
            text = nullptr;
        }
    }

    if (text && line > 0) {
        // Lines of at most "line" characters, each an element of its own.
        size_t length = std::strlen(text);
        size_t start = 0;
        double lineY = int(y);
        double lineStep = XmlToInt(font->maxGlyphHeight * scale);
        bool first = true;
        while (start < length) {
            // Lengths count bytes, not letters. With a limit of 8, "hello big world" is cut into
            // "hello", "big" and "world"; with 9, the character after "hello big" is a space, so
            // that line is kept whole.
            size_t end = start + size_t(line);
            size_t cut;
            if (end >= length || text[end] == ' ') {
                cut = std::min(end, length);
            } else {
                cut = end;
                // Searches back for the last space. Stopping above start keeps the cut beyond it,
                // so each round makes progress; a word longer than the limit is split at the
                // limit.
                for (size_t p = end - 1; p > start; --p)
                    if (text[p] == ' ') {
                        cut = p;
                        break;
                    }
            }
            CPictureElement& el = Append(PE_TEXT, id, int(x), lineY, z);
            el.object = font;
            // For texts, w and h hold the right and bottom edges of the box, not its size;
            // DrawText reads them that way.
            el.w = x2;
            el.h = y2;
            GiveOwnText(el, text + start, cut - start, PICTURES_SET_TEXT_SIZE);
            el.ownsObject = true;
            if (first) {
                // The later lines are appended with the first one's id, so the setters below reach
                // the whole group.
                id = el.id;
                first = false;
            }
            lineY += lineStep;
            start = cut;
            // Drops the one space at the break; any further spaces begin the next line.
            if (start < length && text[start] == ' ')
                ++start;
        }
        if (first)
            return; // an empty text adds nothing
        SetAutoRemove(id);
    } else if (text) {
        CPictureElement& el = Append(PE_TEXT, id, x, y, z);
        el.object = font;
        el.w = x2;
        el.h = y2;
        GiveOwnText(el, text, std::strlen(text), PICTURES_SET_TEXT_SIZE);
        el.ownsObject = true;
        id = el.id;
        if (Int(e, "wrap", 0) != 0)
            SetWrap(id, true);
        int width = IntPos(e, "width", 0);
        if (width != 0)
            SetTextWidth(id, width);
        int lineSpace = IntPos(e, "line_space", 0);
        // The table's spacing replaces the attribute when it is not 0.
        if (translated && tableLineSpace != 0)
            lineSpace = tableLineSpace;
        if (lineSpace != 0)
            SetLineSpace(id, lineSpace);
    }

    // The groups are split so that the scale is set between them from the local value, which the
    // string table may have replaced; G_SCALE would read the file's attribute again.
    ApplyAttributes(e, id, G_ALPHA | G_PARENT | G_OSCILLATE, x, y);
    if (scale != 1.0)
        SetScale(id, scale);
    ApplyAttributes(e, id, G_ADDITIVE | G_FLASH | G_SHIFT, x, y);
}

void CPicturesSet::LoadButton(const TiXmlElement* e)
{
    CTexture* normal = Picture(e->Attribute("fname"));
    // Only the normal picture is required; the glow, the title and the disabled picture may be
    // null.
    if (!normal)
        return;
    double x = Pos(e, "x", 0), y = Pos(e, "y", 0);
    int z = Int(e, "z", 0);
    CTexture* glow = Picture(e->Attribute("glow"));
    CTexture* title = Picture(e->Attribute("title"));
    double titleX = 0, titleY = 0;
    if (title) {
        titleX = Pos(e, "title_x", 0);
        titleY = Pos(e, "title_y", 0);
    }
    CTexture* disabled = Picture(e->Attribute("fname_d"));
    int l, t, r, b;
    ReadHitRect(e, int(x), int(y), &l, &t, &r, &b);
    int id = AddButton(x, y, normal, Int(e, "id", 0), glow, title, titleX, titleY, disabled, l, t, r, b, z);
    ApplyAttributes(e, id,
                    G_ALPHA | G_PARENT | G_OSCILLATE | G_OWN | G_SCALE | G_ADDITIVE | G_ANGLE | G_ROTATE | G_FLASH
                        | G_ACTIVE,
                    x, y);
    // Despite its name the attribute is a period in seconds, so a larger number means a slower
    // glow.
    double glowPeriod = Seconds(e, "glow_speed", 0);
    if (glowPeriod != 0)
        SetGlowSpeed(id, glowPeriod);
    ApplyAttributes(e, id, G_SHIFT, x, y);
}

void CPicturesSet::LoadTouch(const TiXmlElement* e)
{
    int l, t, r, b;
    // The position defaults to -1, not 0, so an area without one passes negative values on to
    // AddTouchArea for completion.
    ReadHitRect(e, IntPos(e, "x", -1), IntPos(e, "y", -1), &l, &t, &r, &b);
    int id = AddTouchArea(Int(e, "id", 0), l, t, r, b);
    ApplyAttributes(e, id, G_PARENT, 0, 0);
}

void CPicturesSet::LoadCheckbox(const TiXmlElement* e)
{
    CTexture* on = Picture(e->Attribute("fname"));
    if (!on)
        return;
    double x = Pos(e, "x", 0), y = Pos(e, "y", 0);
    int z = Int(e, "z", 0);
    CTexture* off = Picture(e->Attribute("fname_off"));
    int l, t, r, b;
    ReadHitRect(e, int(x), int(y), &l, &t, &r, &b);
    int id = AddCheckbox(x, y, on, Int(e, "id", 0), off, l, t, r, b, z);
    ApplyAttributes(e, id,
                    G_ALPHA | G_PARENT | G_OSCILLATE | G_OWN | G_SCALE | G_ADDITIVE | G_ANGLE | G_ROTATE | G_FLASH
                        | G_ACTIVE,
                    x, y);
    // A checkbox starts checked unless the file says 0.
    if (Int(e, "checked", 1) == 0)
        SetChecked(id, false);
}

void CPicturesSet::LoadSlider(const TiXmlElement* e)
{
    CTexture* bar = Picture(e->Attribute("bar"));
    if (!bar)
        return;
    CTexture* knob = Picture(e->Attribute("slider"));
    if (!knob) {
        // The bar was already obtained, and with no element to hold it, it has to be released
        // here.
        ReleasePicture(bar);
        return;
    }
    double x = Pos(e, "x", 0), y = Pos(e, "y", 0);
    // DrawElement moves the knob between the side margins: on a bar 200 wide with margins of 10, a
    // value of 0.5 puts it at 10 + 180 * 0.5 = 100, plus the slider offset.
    int id = AddSlider(x, y, bar, Pos(e, "slider_offset_x", 0), Pos(e, "slider_offset_y", 0), knob,
                       XmlToInt(Pos(e, "sidemarginw", 0)), Int(e, "id", 0), Int(e, "z", 0));
    // Scale, angle and oscillation are not asked for, because DrawElement draws a slider without
    // them.
    ApplyAttributes(e, id, G_ALPHA | G_PARENT | G_OWN | G_ACTIVE, x, y);
}
