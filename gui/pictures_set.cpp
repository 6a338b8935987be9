/*
 * Picture sets: construction, the element operations, the per-frame update
 * and the pointer.
 *
 * The owner may delete a set from inside CMessage::OnMessage, and may add
 * or remove elements there. Every report therefore goes through Report,
 * which tells the caller whether the set still exists (a LiveGuard on the
 * caller's stack is marked by the destructor), and the element walks index
 * the list afresh after each report instead of holding references into it.
 *
 * The set's alpha and every element's alpha follow their animators: after
 * each animator update its value is copied into the alpha, which is what
 * an animator target would do, without keeping a pointer into the element
 * list, which moves when elements are added.
 */
#include "gui/pictures_set.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/beam_particle_system.h"
#include "effects/particle_system.h"
#include "engine/engine.h"
#include "gui/pictures_set_local.h"
#include "services/resources/font.h"
#include "services/resources/resource_cache.h"
#include "services/resources/texture.h"
#include "services/resources/xml_helper.h"

using namespace pictures_set_local;

// The constructor appends and the destructor erases. IsTopmost reads the list from the back, so a
// set made later comes before one made earlier.
std::vector<CPicturesSet*> g_picturesSets;
// DeleteSpecial deletes nothing while this is below 1.
int g_liveSkyCount = 0;
LayoutCellRectFunc g_layoutCellRect = nullptr;

namespace {

// The hit rectangle of a clickable element: a corner not given (negative)
// is the element's position, and the far corner not given is that corner
// plus the picture's size.
void SetHitRect(CPictureElement& e, double x, double y, const CTexture* picture, int left, int top, int right,
                int bottom)
{
    // One negative value replaces both: left 50 with top -1 still takes the element's x and y.
    if (left < 0 || top < 0) {
        left = XmlToInt(x);
        top = XmlToInt(y);
    }
    // Measured from the hit corner, which need not be the element's position: left 100 and a
    // picture 64 wide give right 164. Without a picture the rectangle shrinks to a single point.
    if (right < 0 || bottom < 0) {
        double pw = 0, ph = 0;
        if (picture)
            picture->GetSize(&pw, &ph);
        right = XmlToInt(left + pw);
        bottom = XmlToInt(top + ph);
    }
    e.hitLeft = left;
    e.hitTop = top;
    e.hitRight = right;
    e.hitBottom = bottom;
}

// Ids of the elements Clear (true) keeps.
const int kFirstKeptId = 33333;
// Inclusive, so the range covers five ids.
const int kLastKeptId = 33337;

// The kinds that Press looks at; the others are passed over there.
bool IsClickable(int kind)
{
    return kind == PE_BUTTON || kind == PE_TOUCH || kind == PE_CHECKBOX || kind == PE_SLIDER;
}

// All four edges count as inside. The point must be relative to the set's origin, as the hit
// rectangle is.
bool InRect(const CPictureElement& e, double px, double py)
{
    return e.hitLeft <= px && px <= e.hitRight && e.hitTop <= py && py <= e.hitBottom;
}

void DeleteSpecial(CPictureElement& e)
{
    // Only night skies live in Special elements; the count guards against
    // deleting one the count says is already gone.
    if (g_liveSkyCount >= 1)
        delete e.Special();
}

// ownsObject gives up both the scene and its player, while ownsPlayer frees the player alone and
// leaves the scene to its holder. The scene is released first because it is reached through the
// player.
void ReleaseScenePlayer(CPictureElement& e)
{
    CSceneAnimation* player = e.Scene();
    if (!player)
        return;
    if (e.ownsObject && g_resourceCache)
        g_resourceCache->ReleaseScene(player->scene);
    if (e.ownsObject || e.ownsPlayer)
        delete player;
}

// Frees what the element owns, and what the set made for it whatever the
// owner mark says (video clip, frame sequence, scene player). The text
// buffer goes with the element itself.
void FreeElement(CPictureElement& e)
{
    // The clip was started on this element's picture, so it goes before the picture is released.
    DeleteVideo(e.videoClip);
    e.videoClip = nullptr;
    switch (e.kind) {
    case PE_TEXTURE:
        if (e.ownsObject)
            ReleasePicture(e.Picture());
        break;
    case PE_SCN:
        ReleaseScenePlayer(e);
        break;
    case PE_PS:
        if (e.ownsObject)
            delete e.Particles();
        break;
    case PE_PSB:
        if (e.ownsObject)
            delete e.BeamParticles();
        break;
    case PE_BUTTON:
        if (e.ownsObject) {
            ReleasePicture(e.Picture());
            ReleasePicture(e.picture2);
            ReleasePicture(e.glowPicture);
            ReleasePicture(e.picture3);
        }
        break;
    case PE_CHECKBOX:
        if (e.ownsObject) {
            ReleasePicture(e.Picture());
            ReleasePicture(e.picture2);
        }
        break;
    case PE_SLIDER:
        if (e.ownsObject) {
            ReleasePicture(e.Picture());
            ReleasePicture(e.picture3);
        }
        break;
    case PE_SEQUENCE:
        // The owner mark decides about the frames only; the sequence structure itself is deleted
        // either way.
        if (CFrameSequence* seq = e.Sequence()) {
            if (e.ownsObject)
                for (CTexture* frame : seq->frames)
                    ReleasePicture(frame);
            delete seq;
        }
        break;
    case PE_SPECIAL:
        if (e.ownsObject)
            DeleteSpecial(e);
        break;
    default:
        break;
    }
    // With the pointers null, a second call on the same element finds nothing to free.
    e.object = nullptr;
    e.picture2 = e.glowPicture = e.picture3 = nullptr;
}

} // namespace

namespace pictures_set_local {

// Passes over null pointers and pictures with region set, so callers can hand in each picture slot
// without checking it first.
void ReleasePicture(CTexture* picture)
{
    if (picture && !picture->region && g_resourceCache)
        g_resourceCache->ReleaseTexture(picture);
}

// Copies at most capacity - 1 bytes and always ends a usable buffer with a zero: length 10 into
// capacity 8 keeps 7 characters. Null text gives an empty string. Otherwise length must not go
// beyond the readable text.
void CopyBounded(char* buffer, size_t capacity, const char* text, size_t length)
{
    if (!buffer || capacity == 0)
        return;
    size_t n = text ? length : 0;
    if (n > capacity - 1)
        n = capacity - 1;
    // Null text leaves n at 0, and memcpy must not be given a null source even for no bytes.
    if (n)
        std::memcpy(buffer, text, n);
    buffer[n] = 0;
}

// The characters live in their own heap block, so e.text stays valid when the element is moved
// inside the growing list. The capacity must be above 0. The reset frees the previous block before
// the copy, so text must not point into it.
void GiveOwnText(CPictureElement& e, const char* text, size_t length, size_t capacity)
{
    e.ownedText.reset(new char[capacity]);
    e.textBuffer = e.ownedText.get();
    e.textCapacity = capacity;
    CopyBounded(e.textBuffer, capacity, text, length);
    e.text = e.textBuffer;
}

} // namespace pictures_set_local

// ---------------------------------------------------------------------------
// Helpers of the public interface

int CountTextLines(const char* text)
{
    // A trailing line break counts as starting another line: "a" is 1, "a\nb" is 2 and "a\n" is
    // also 2. Null and empty text are 0.
    if (!text || !*text)
        return 0;
    int n = 1;
    for (const char* p = text; *p; ++p)
        if (*p == '\n')
            ++n;
    return n;
}

// Accepts one number or two joined by a minus sign, with blanks around the sign: "5" gives 5 and
// 5, "3 - 7" gives 3 and 7, "-2--1" gives -2 and -1. The order of the two is not checked, so "7-3"
// passes. On failure neither output is written.
bool ParseIntRange(const char* text, int* first, int* last)
{
    if (!text)
        return false;
    char* end = nullptr;
    long a = std::strtol(text, &end, 10);
    if (end == text)
        return false;
    const char* p = end;
    while (*p == ' ' || *p == '\t')
        ++p;
    long b = a;
    if (*p == '-') {
        const char* q = p + 1;
        b = std::strtol(q, &end, 10);
        if (end == q)
            return false;
        p = end;
        while (*p == ' ' || *p == '\t')
            ++p;
    }
    // Anything left after the numbers rejects the text. The limits keep the conversion to int
    // exact, and since strtol stops at the ends of long on overflow, a huge number is rejected
    // here too.
    if (*p != 0 || a < -1000000 || a > 1000000 || b < -1000000 || b > 1000000)
        return false;
    if (first)
        *first = int(a);
    if (last)
        *last = int(b);
    return true;
}

// The object pointer has no type of its own; kind is what says which cast is right. This accessor
// and the ones after it return null for a foreign kind, so callers use them as a test as well.
// Whoever stores an object must store the type that belongs to the kind.
CTexture* CPictureElement::Picture() const
{
    bool pictureKind = kind == PE_TEXTURE || kind == PE_BUTTON || kind == PE_CHECKBOX || kind == PE_SLIDER;
    return pictureKind ? static_cast<CTexture*>(object) : nullptr;
}

CFont* CPictureElement::Font() const
{
    return kind == PE_TEXT ? static_cast<CFont*>(object) : nullptr;
}

CSceneAnimation* CPictureElement::Scene() const
{
    return kind == PE_SCN ? static_cast<CSceneAnimation*>(object) : nullptr;
}

CParticleSystem* CPictureElement::Particles() const
{
    return kind == PE_PS ? static_cast<CParticleSystem*>(object) : nullptr;
}

CBeamParticleSystem* CPictureElement::BeamParticles() const
{
    return kind == PE_PSB ? static_cast<CBeamParticleSystem*>(object) : nullptr;
}

CFrameSequence* CPictureElement::Sequence() const
{
    return kind == PE_SEQUENCE ? static_cast<CFrameSequence*>(object) : nullptr;
}

CSpecialPicturesSet* CPictureElement::Special() const
{
    return kind == PE_SPECIAL ? static_cast<CSpecialPicturesSet*>(object) : nullptr;
}

// ---------------------------------------------------------------------------
// Life

CPicturesSet::LiveGuard::LiveGuard(CPicturesSet* s)
    : set(s), previous(s->m_guards)
{
    // Guards form a chain through the stack, newest first. They must be destroyed in reverse order
    // of creation, which local variables do by themselves.
    s->m_guards = this;
}

CPicturesSet::LiveGuard::~LiveGuard()
{
    // Once the set is deleted its m_guards is gone as well, so the chain must not be touched.
    if (!deleted)
        set->m_guards = previous;
}

CPicturesSet::CPicturesSet(CMessage* owner, int widgetZ)
    : m_owner(owner)
{
    notOwnedByWindow = true;
    // A widgetZ of 0 stands for 100.
    z = widgetZ ? widgetZ : 100;
    g_picturesSets.push_back(this);
    owner = nullptr;
    // Without a main window the set is still listed in g_picturesSets, but it is not added to a
    // window.
    if (g_widgetManager && g_widgetManager->MainWindow())
        g_widgetManager->MainWindow()->AddWidget(this);
}

CPicturesSet::~CPicturesSet()
{
    // Several calls can be on the stack at once, for example a Press whose report led to an
    // Update; each of them has its own guard and must learn that the set is gone.
    for (LiveGuard* g = m_guards; g; g = g->previous)
        g->deleted = true;
    Clear(false);
    auto it = std::find(g_picturesSets.begin(), g_picturesSets.end(), this);
    if (it != g_picturesSets.end())
        g_picturesSets.erase(it);
    // The set leaves the window that holds it (the current one, or one
    // retired this frame); a window cleared before the set has dropped it
    // already and set its owner to null.
    if (owner)
        owner->RemoveWidget(this);
}

bool CPicturesSet::TakesInput() const
{
    // Without a widget manager sets are driven by hand, all alike.
    if (!g_widgetManager)
        return true;
    // The null test matters when there is no main window: a set without a window would otherwise
    // compare equal to it.
    return owner != nullptr && owner == g_widgetManager->MainWindow();
}

// Creation order decides here, not z: the newest set that takes input wins, and Press and
// OnMouseMove do nothing on the others.
bool CPicturesSet::IsTopmost() const
{
    // A set made while no main window existed, or one whose window has been
    // replaced, gets no input: it must not keep the sets below it from theirs.
    for (auto it = g_picturesSets.rbegin(); it != g_picturesSets.rend(); ++it)
        if ((*it)->TakesInput())
            return *it == this;
    return false;
}

// The guard must have been made by the caller before its walk began. On false the caller has to
// return at once without touching a member. Without an owner nothing is sent and the result is
// true.
bool CPicturesSet::Report(int code, LiveGuard& guard)
{
    if (m_owner)
        m_owner->OnMessage(code, this);
    return !guard.deleted;
}

// ---------------------------------------------------------------------------
// Adding elements

int CPicturesSet::TakeId(int id)
{
    // An id of 0 asks for an automatic one, handed out counting down. Given ids are not checked
    // for duplicates; ForEach then acts on each match and FindElement returns the first.
    return id != 0 ? id : m_nextAutoId--;
}

// A z that is not 0 becomes the default for what follows: adding with 5 and then with 0 puts both
// elements at 5.
int CPicturesSet::TakeZ(int z)
{
    if (z != 0)
        m_defaultZ = z;
    return m_defaultZ;
}

// The returned reference holds only until the list changes, because another push_back may move the
// elements. The Add methods finish with it before they return.
CPictureElement& CPicturesSet::Append(int kind, int id, double x, double y, int z)
{
    CPictureElement e;
    e.kind = kind;
    e.id = TakeId(id);
    e.z = TakeZ(z);
    e.x = x;
    e.y = y;
    m_elements.push_back(std::move(e));
    return m_elements.back();
}

// The picture stays the caller's and must outlive the element, unless SetAutoRemove hands it over.
int CPicturesSet::AddPicture(CTexture* picture, int id, double x, double y, int z)
{
    CPictureElement& e = Append(PE_TEXTURE, id, x, y, z);
    e.object = picture;
    return e.id;
}

int CPicturesSet::AddScene(CSceneAnimation* scene, int id, double x, double y, int z)
{
    CPictureElement& e = Append(PE_SCN, id, x, y, z);
    e.object = scene;
    return e.id;
}

int CPicturesSet::AddParticles(CParticleSystem* system, int id, double x, double y, int z)
{
    CPictureElement& e = Append(PE_PS, id, x, y, z);
    e.object = system;
    // The set deletes the system in FreeElement, so it must come from new and belong to one
    // element.
    e.ownsObject = true;
    return e.id;
}

int CPicturesSet::AddBeamParticles(CBeamParticleSystem* system, int id, double x, double y, int z)
{
    CPictureElement& e = Append(PE_PSB, id, x, y, z);
    e.object = system;
    e.ownsObject = true;
    return e.id;
}

int CPicturesSet::AddText(CFont* font, const char* text, int id, double x, double y, double x2, double y2, int z)
{
    CPictureElement& e = Append(PE_TEXT, id, x, y, z);
    e.object = font;
    // Only the pointer is kept, so the characters must stay in place as long as the element shows
    // them.
    e.text = text;
    e.w = x2;
    e.h = y2;
    return e.id;
}

int CPicturesSet::AddTextCopy(CFont* font, const char* text, int id, double x, double y, double x2, double y2,
                              int z)
{
    CPictureElement& e = Append(PE_TEXT, id, x, y, z);
    e.object = font;
    e.w = x2;
    e.h = y2;
    // The buffer has a fixed size whatever the first text needs, which lets SetText write a longer
    // one later. Text that does not fit is cut.
    GiveOwnText(e, text, text ? std::strlen(text) : 0, PICTURES_SET_TEXT_COPY_SIZE);
    e.ownsObject = true;
    return e.id;
}

int CPicturesSet::AddMask(double alpha, int id, int z)
{
    CPictureElement& e = Append(PE_MASK, id, 0, 0, z);
    e.alpha = alpha;
    // Update copies the animator's value into alpha, so a mask of 0.5 would lose its level at the
    // first update if only alpha were set.
    e.animator.SetValue(alpha);
    return e.id;
}

int CPicturesSet::AddButton(double x, double y, CTexture* normal, int id, CTexture* glow, CTexture* title,
                            double titleX, double titleY, CTexture* disabled, int left, int top, int right,
                            int bottom, int z)
{
    CPictureElement& e = Append(PE_BUTTON, id, x, y, z);
    // FreeElement releases all four pictures when the element owns them, so a picture shared with
    // another element needs its own reference in the cache.
    e.object = normal;
    e.glowPicture = glow;
    e.picture3 = title;
    e.picture2 = disabled;
    // For a button w and h hold the title's position. Both coordinates must be nonzero to count:
    // titleX 0 with titleY 20 puts the title at the button's own x and y.
    if (titleX != 0 && titleY != 0) {
        e.w = titleX;
        e.h = titleY;
    } else {
        e.w = x;
        e.h = y;
    }
    SetHitRect(e, x, y, normal, left, top, right, bottom);
    // Glow per second: Update takes half a second from none to full.
    e.glowSpeed = 2.0;
    e.clickSound = ClickSample();
    return e.id;
}

// Takes the rectangle as given, without the fallback for negative corners that SetHitRect has, and
// uses the current default z without changing it.
int CPicturesSet::AddTouchArea(int id, int left, int top, int right, int bottom)
{
    CPictureElement e;
    e.kind = PE_TOUCH;
    e.id = TakeId(id);
    e.z = m_defaultZ;
    e.hitLeft = left;
    e.hitTop = top;
    e.hitRight = right;
    e.hitBottom = bottom;
    e.glowSpeed = 2.0;
    e.clickSound = ClickSample();
    m_elements.push_back(std::move(e));
    return m_elements.back().id;
}

int CPicturesSet::AddCheckbox(double x, double y, CTexture* on, int id, CTexture* off, int left, int top,
                              int right, int bottom, int z)
{
    CPictureElement& e = Append(PE_CHECKBOX, id, x, y, z);
    e.object = on;
    e.picture2 = off;
    // A new checkbox starts checked; SetChecked changes that without a sound or a report.
    e.checked = true;
    SetHitRect(e, x, y, on, left, top, right, bottom);
    e.clickSound = ClickSample();
    return e.id;
}

int CPicturesSet::AddSlider(double x, double y, CTexture* bar, double knobOffsetX, double knobOffsetY,
                            CTexture* knob, int sideMargin, int id, int z)
{
    CPictureElement& e = Append(PE_SLIDER, id, x, y, z);
    e.object = bar;
    e.picture3 = knob;
    // For a slider w and h hold the knob's offset, which SliderValueFromPointer adds to the knob's
    // place on the bar.
    e.w = knobOffsetX;
    e.h = knobOffsetY;
    e.sideMargin = sideMargin;
    e.value = 0;
    double bw = 0, bh = 0;
    if (bar)
        bar->GetSize(&bw, &bh);
    // The hit area reaches 10 units beyond the bar on each side: a bar at x 100 and 200 wide is
    // hit from 90 to 310.
    e.hitLeft = XmlToInt(x - 10.0);
    e.hitTop = XmlToInt(y - 10.0);
    e.hitRight = XmlToInt(x + bw + 10.0);
    e.hitBottom = XmlToInt(y + bh + 10.0);
    return e.id;
}

int CPicturesSet::AddSequence(CFrameSequence* sequence, int id, double x, double y, int z)
{
    CPictureElement& e = Append(PE_SEQUENCE, id, x, y, z);
    // FreeElement deletes the sequence even without the owner mark, so it must come from new and
    // must not be shared between elements.
    e.object = sequence;
    return e.id;
}

int CPicturesSet::AddGhost(int number, int id, double x, double y, int z)
{
    CPictureElement& e = Append(PE_GHOST, id, x, y, z);
    e.number = number;
    return e.id;
}

int CPicturesSet::AddSpecial(int id, double x, double y, int z)
{
    // The object is supplied afterwards through SetObject or SetOwnedObject.
    return Append(PE_SPECIAL, id, x, y, z).id;
}

void CPicturesSet::AttachVideo(int id, const char* file, int duration)
{
    ForEach(id, [&](CPictureElement& e) {
        CTexture* picture = e.Picture();
        if (!picture)
            return;
        // The old clip ends before a new one starts on the same picture. Elements without a
        // picture are left as they are.
        DeleteVideo(e.videoClip);
        e.videoClip = StartVideo(picture, file, duration);
    });
}

// ---------------------------------------------------------------------------
// Whole set

void CPicturesSet::FadeIn(double time)
{
    // A negative time selects the set's own time, which may itself be 0 and then takes the
    // immediate path below.
    if (time < 0)
        time = m_fadeInTime;
    if (time == 0) {
        // A fade of no length also ends a fade-out that may be running.
        m_animator.StartFadeIn(0.0);
        // Alpha is right at once, without waiting for an update. MSG_SHOWN still comes from the
        // next Update, which compares with the alpha it last saw.
        m_animator.SetValue(1.0);
        m_alpha = 1.0;
        m_closeDue = false;
        return;
    }
    m_animator.StartFadeIn(time);
    // Withdraws a close that FadeOut asked for; an Update that still finds alpha 0 would otherwise
    // report MSG_CLOSED.
    m_closeDue = false;
}

void CPicturesSet::FadeOut(double time)
{
    // A set that is asked to fade out before it ever showed (alpha still 0)
    // reports its closing all the same: its owner waits for that report.
    m_closeDue = true;
    if (time < 0)
        time = m_fadeOutTime;
    if (time == 0) {
        m_animator.StartFadeOut(0.0);
        // The set is invisible at once, but MSG_CLOSED waits for the next Update, so the owner
        // cannot delete the set inside this call.
        m_animator.SetValue(0.0);
        m_alpha = 0.0;
        return;
    }
    m_animator.StartFadeOut(time);
}

// The shift clock is not reset, so a slide turned round halfway goes on from where it is. A time
// of 0 or less keeps the previous duration.
void CPicturesSet::ShiftIn(double time)
{
    if (time > 0)
        m_shift.duration = time;
    m_shift.running = true;
    m_shift.slidingOut = false;
}

// Runs the same clock back to 0: turned round at 0.6 seconds, the way out takes 0.6 seconds.
void CPicturesSet::ShiftOut()
{
    m_shift.running = true;
    m_shift.slidingOut = true;
}

// Jumps to an end without sliding. The duration has to be set before the clock, since shifted in
// means that the clock equals the duration.
void CPicturesSet::SetShiftState(bool shiftedIn, double time)
{
    if (time > 0)
        m_shift.duration = time;
    m_shift.running = false;
    m_shift.slidingOut = false;
    m_shift.time = shiftedIn ? m_shift.duration : 0.0;
}

// Element positions and hit rectangles are relative to this origin, so moving the set leaves them
// unchanged.
void CPicturesSet::SetPosition(double x, double y)
{
    m_originX = x;
    m_originY = y;
}

// Equal z values keep their present order. Neither Append nor SetZ sorts, so this has to be called
// after them. Sorting moves elements, and a pointer from FindElement may afterwards refer to
// another one.
void CPicturesSet::SortByZ()
{
    std::stable_sort(m_elements.begin(), m_elements.end(),
                     [](const CPictureElement& a, const CPictureElement& b) { return a.z < b.z; });
}

void CPicturesSet::Clear(bool keepGhosts)
{
    if (!keepGhosts) {
        for (CPictureElement& e : m_elements)
            FreeElement(e);
        m_elements.clear();
        return;
    }
    // Elements that stay keep their objects: freeing those would leave them
    // drawing freed pictures.
    if (g_engine)
        g_engine->System_Log("before clear except ghosts:%d", int(m_elements.size()));
    // Kept elements move over in their old order, with their objects and text buffers.
    std::vector<CPictureElement> kept;
    for (CPictureElement& e : m_elements) {
        if (e.id >= kFirstKeptId && e.id <= kLastKeptId) {
            kept.push_back(std::move(e));
        } else {
            FreeElement(e);
        }
    }
    m_elements.swap(kept);
    if (g_engine)
        g_engine->System_Log("after clear except ghosts:%d", int(m_elements.size()));
}

// An unknown key gives 0, which cannot be told from a stored zero.
double CPicturesSet::GetCustomValue(const char* key) const
{
    if (!key)
        return 0.0;
    auto it = m_custom.find(key);
    if (it == m_custom.end())
        return 0.0;
    return XmlStrToDouble(it->second.c_str(), nullptr);
}

void CPicturesSet::SetAfterRenderCallback(void (*callback)())
{
    m_afterRender = callback;
}

// ---------------------------------------------------------------------------
// Element operations

template <class F>
void CPicturesSet::ForEach(int id, F&& f)
{
    // Acts on each element with the id, not just the first. The function passed in must not add or
    // remove elements, since that would break the running loop.
    for (CPictureElement& e : m_elements)
        if (e.id == id)
            f(e);
}

// The pointer is good only until elements are added, removed or sorted.
CPictureElement* CPicturesSet::FindElement(int id)
{
    for (CPictureElement& e : m_elements)
        if (e.id == id)
            return &e;
    return nullptr;
}

const CPictureElement* CPicturesSet::FindElement(int id) const
{
    for (const CPictureElement& e : m_elements)
        if (e.id == id)
            return &e;
    return nullptr;
}

void* CPicturesSet::GetElementObject(int id)
{
    CPictureElement* e = FindElement(id);
    if (!e)
        return nullptr;
    // A touch area has no object, so the element itself is returned; that pointer goes stale when
    // the list changes.
    return e->kind == PE_TOUCH ? static_cast<void*>(e) : e->object;
}

// Adds up the positions along the parents: a child at (10, 5) under a parent at (100, 50) gives
// (110, 55). The outputs are written only when the element exists.
bool CPicturesSet::ChainPosition(int id, double* x, double* y, size_t depth) const
{
    const CPictureElement* e = FindElement(id);
    if (!e)
        return false;
    double px = e->x, py = e->y;
    // A chain longer than the list loops back on itself: it ends there.
    if (e->parentId != 0 && depth < m_elements.size()) {
        double qx = 0, qy = 0;
        // A parent id that matches no element adds nothing, and the element counts as standing
        // alone.
        if (ChainPosition(e->parentId, &qx, &qy, depth + 1)) {
            px += qx;
            py += qy;
        }
    }
    *x = px;
    *y = py;
    return true;
}

// An id of 0 asks for the set's origin. For an element the result is relative to that origin and
// does not include it. Either output may be null.
bool CPicturesSet::GetPosition(int id, double* x, double* y) const
{
    double px = 0, py = 0;
    if (id == 0) {
        px = m_originX;
        py = m_originY;
    } else if (!ChainPosition(id, &px, &py, 0)) {
        return false;
    }
    if (x)
        *x = px;
    if (y)
        *y = py;
    return true;
}

void CPicturesSet::SetElementPosition(int id, double x, double y, double w, double h)
{
    ForEach(id, [&](CPictureElement& e) {
        double dx = x - e.x, dy = y - e.y;
        e.x = x;
        e.y = y;
        // A button's hit rectangle and its title position in w and h are not relative to x and y,
        // so they move by the same amount: from x 100 to 130, a title at 110 goes to 140.
        if (e.kind == PE_BUTTON) {
            e.hitLeft = XmlToInt(e.hitLeft + dx);
            e.hitRight = XmlToInt(e.hitRight + dx);
            e.hitTop = XmlToInt(e.hitTop + dy);
            e.hitBottom = XmlToInt(e.hitBottom + dy);
            e.w += dx;
            e.h += dy;
        }
        // Negative values keep the present ones. This comes after the button's own shift, so a
        // given w or h replaces the shifted title position.
        if (w >= 0)
            e.w = w;
        if (h >= 0)
            e.h = h;
    });
}

void CPicturesSet::SetAlpha(int id, double alpha)
{
    ForEach(id, [&](CPictureElement& e) {
        e.alpha = alpha;
        // Without this the next Update would bring the old alpha back. A fade in progress is not
        // stopped: it works from its own clock and overwrites the value.
        e.animator.SetValue(alpha);
    });
}

double CPicturesSet::GetAlpha(int id) const
{
    const CPictureElement* e = FindElement(id);
    return e ? e->alpha : 0.0;
}

void CPicturesSet::SetAlphaMultiplier(int id, double multiplier)
{
    ForEach(id, [&](CPictureElement& e) { e.alphaMultiplier = multiplier; });
}

void CPicturesSet::SetAdditive(int id, bool additive)
{
    ForEach(id, [&](CPictureElement& e) { e.additive = additive; });
}

void CPicturesSet::SetScale(int id, double scale)
{
    ForEach(id, [&](CPictureElement& e) { e.scale = scale; });
}

void CPicturesSet::SetScaleFromCenter(int id, bool fromCenter)
{
    ForEach(id, [&](CPictureElement& e) { e.scaleFromCenter = fromCenter; });
}

void CPicturesSet::SetValue(int id, double value)
{
    ForEach(id, [&](CPictureElement& e) { e.value = value; });
}

double CPicturesSet::GetValue(int id) const
{
    const CPictureElement* e = FindElement(id);
    return e ? e->value : 0.0;
}

void CPicturesSet::SetActive(int id, bool active)
{
    ForEach(id, [&](CPictureElement& e) { e.active = active; });
}

void CPicturesSet::SetChecked(int id, bool checked)
{
    ForEach(id, [&](CPictureElement& e) { e.checked = checked; });
}

bool CPicturesSet::IsChecked(int id) const
{
    const CPictureElement* e = FindElement(id);
    return e && e->checked;
}

void CPicturesSet::SetZ(int id, int z)
{
    ForEach(id, [&](CPictureElement& e) { e.z = z; });
}

void CPicturesSet::SetParent(int id, int parentId)
{
    ForEach(id, [&](CPictureElement& e) { e.parentId = parentId; });
}

void CPicturesSet::SetVisiblePart(int id, double xFrom, double xTo, double yFrom, double yTo)
{
    ForEach(id, [&](CPictureElement& e) {
        e.visiblePart = true;
        e.partXFrom = xFrom;
        e.partXTo = xTo;
        e.partYFrom = yFrom;
        e.partYTo = yTo;
    });
}

void CPicturesSet::SetGlowSpeed(int id, double period)
{
    // The period is the number of seconds from no glow to full: 0.25 gives 4 per second. A period
    // of 0 freezes the glow.
    ForEach(id, [&](CPictureElement& e) { e.glowSpeed = period != 0 ? 1.0 / period : 0.0; });
}

void CPicturesSet::SetShift(int id, double shiftX, double shiftY, double time1, double time2)
{
    ForEach(id, [&](CPictureElement& e) {
        e.shiftX = shiftX;
        e.shiftY = shiftY;
        e.shiftTime1 = time1;
        e.shiftTime2 = time2;
    });
}

void CPicturesSet::SetClickSound(int id, CSoundSample* sample)
{
    ForEach(id, [&](CPictureElement& e) { e.clickSound = sample; });
}

// The previous object is not freed and the owner mark is unchanged, so an element that already
// owned its object will own the new one as well.
void CPicturesSet::SetObject(int id, void* object)
{
    ForEach(id, [&](CPictureElement& e) { e.object = object; });
}

// Converting to the base class first gives the address that Special() expects when it casts back;
// a derived pointer turned straight into void* could differ.
void CPicturesSet::SetObject(int id, CSpecialPicturesSet* object)
{
    SetObject(id, static_cast<void*>(object));
}

// The id should match a single element, because each match would take ownership of the same
// object.
void CPicturesSet::SetOwnedObject(int id, void* object)
{
    ForEach(id, [&](CPictureElement& e) {
        e.object = object;
        e.ownsObject = true;
    });
}

void CPicturesSet::SetOwnedObject(int id, CSpecialPicturesSet* object)
{
    SetOwnedObject(id, static_cast<void*>(object));
}

// Hands over the object the element already has; FreeElement then releases it in the way that fits
// its kind.
void CPicturesSet::SetAutoRemove(int id)
{
    ForEach(id, [&](CPictureElement& e) { e.ownsObject = true; });
}

void CPicturesSet::SetText(int id, const char* text)
{
    ForEach(id, [&](CPictureElement& e) {
        // An element without a writable buffer keeps its text. Longer text is cut to the buffer,
        // and the source must not lie inside that buffer, because memcpy does not allow overlap.
        if (e.textBuffer && e.textCapacity > 0) {
            CopyBounded(e.textBuffer, e.textCapacity, text, text ? std::strlen(text) : 0);
            e.text = e.textBuffer;
        }
    });
}

void CPicturesSet::SetTextBuffer(int id, char* buffer, size_t capacity)
{
    ForEach(id, [&](CPictureElement& e) {
        // The element's own copy is freed and the caller's buffer used in its place. The caller
        // keeps it alive, and it must already hold a terminated string, since nothing is written
        // here. With a null buffer the capacity is 0 and SetText then does nothing.
        e.ownedText.reset();
        e.ownsObject = false;
        e.textBuffer = buffer;
        e.textCapacity = buffer ? capacity : 0;
        e.text = buffer;
    });
}

const char* CPicturesSet::GetText(int id) const
{
    const CPictureElement* e = FindElement(id);
    return e ? e->text : nullptr;
}

void CPicturesSet::SetWrap(int id, bool wrap)
{
    ForEach(id, [&](CPictureElement& e) { e.wrap = wrap; });
}

void CPicturesSet::SetTextWidth(int id, int width)
{
    ForEach(id, [&](CPictureElement& e) { e.textWidth = width; });
}

void CPicturesSet::SetLineSpace(int id, int lineSpace)
{
    ForEach(id, [&](CPictureElement& e) { e.lineSpace = lineSpace; });
}

void CPicturesSet::FadeInElement(int id, double time)
{
    // The time goes straight to the animator: a negative one does not select a default as in
    // FadeIn, and alpha changes only at the next Update.
    ForEach(id, [&](CPictureElement& e) { e.animator.StartFadeIn(time); });
}

void CPicturesSet::FadeOutElement(int id, double time)
{
    ForEach(id, [&](CPictureElement& e) { e.animator.StartFadeOut(time); });
}

void CPicturesSet::FadeInElementWithPulse(int id, double time, double rise, double fall, int count)
{
    ForEach(id, [&](CPictureElement& e) { e.animator.StartFadeInWithPulse(time, rise, fall, count); });
}

void CPicturesSet::FadeOutElementWithPulse(int id, double time, double rise, double fall, int count)
{
    ForEach(id, [&](CPictureElement& e) { e.animator.StartFadeOutWithPulse(time, rise, fall, count); });
}

void CPicturesSet::StartFlash(int id, double period, double low, double high)
{
    ForEach(id, [&](CPictureElement& e) { e.animator.StartFlash(period, low, high); });
}

void CPicturesSet::StopFlash(int id)
{
    ForEach(id, [&](CPictureElement& e) { e.animator.StopFlash(); });
}

void CPicturesSet::StartOscillation(int id, double periodX, double amplitudeX, double periodY, double amplitudeY)
{
    ForEach(id, [&](CPictureElement& e) { e.animator.StartOscillation(periodX, amplitudeX, periodY, amplitudeY); });
}

void CPicturesSet::StartRangeMove(int id, double periodX, double minX, double maxX, double periodY, double minY,
                                  double maxY, double currentX, double currentY)
{
    ForEach(id, [&](CPictureElement& e) {
        e.animator.StartRangeMove(periodX, minX, maxX, periodY, minY, maxY, currentX, currentY);
    });
}

void CPicturesSet::StartRotation(int id, double period)
{
    ForEach(id, [&](CPictureElement& e) { e.animator.StartRotation(period); });
}

void CPicturesSet::FireParticles(int id)
{
    ForEach(id, [&](CPictureElement& e) {
        // The accessors return null for a foreign kind, so other elements with the same id are
        // skipped.
        if (CParticleSystem* ps = e.Particles())
            ps->Fire();
        else if (CBeamParticleSystem* bs = e.BeamParticles())
            bs->Fire();
    });
}

void CPicturesSet::StopParticles(int id)
{
    ForEach(id, [&](CPictureElement& e) {
        if (CParticleSystem* ps = e.Particles())
            ps->Stop(false);
        else if (CBeamParticleSystem* bs = e.BeamParticles())
            bs->Stop(false);
    });
}

void CPicturesSet::RemoveElement(int id)
{
    for (auto it = m_elements.begin(); it != m_elements.end(); ++it) {
        if (it->id != id)
            continue;
        // Everything the element owns goes with it, not only its picture:
        // a removed sequence or button would otherwise be lost for good.
        FreeElement(*it);
        m_elements.erase(it);
        // Only the first match goes. The erase has made the iterator invalid, so the loop cannot
        // simply continue.
        return;
    }
}

// ---------------------------------------------------------------------------
// Update

void CPicturesSet::Update(float dtf, bool)
{
    double dt = dtf;
    // A special object's update or the owner's handler may delete the set while this function is
    // running.
    LiveGuard guard(this);
    m_lastDt = dt;
    m_totalTime += dt;

    for (size_t i = 0; i < m_elements.size(); ++i) {
        CPictureElement& e = m_elements[i];
        switch (e.kind) {
        case PE_TEXTURE:
            UpdateVideo(e.videoClip);
            break;
        case PE_SCN:
            // An inactive scene is not advanced and so stands still.
            if (e.active && e.Scene())
                e.Scene()->Update(dt);
            break;
        case PE_PS:
            if (e.Particles())
                e.Particles()->Update(dtf);
            break;
        case PE_PSB:
            if (e.BeamParticles())
                e.BeamParticles()->Update(dtf);
            break;
        case PE_BUTTON:
        case PE_TOUCH:
            // At speed 2 and dt 0.1 a hovered element gains 0.2 and one that is not hovered loses
            // 0.2; the clamp holds the ends.
            e.glow += (e.hovered ? dt : -dt) * e.glowSpeed;
            e.glow = std::clamp(e.glow, 0.0, 1.0);
            break;
        case PE_SEQUENCE:
            if (CFrameSequence* seq = e.Sequence()) {
                // A frame time of 0 holds the current frame.
                if (seq->frameTime != 0) {
                    seq->elapsed += dt;
                    if (seq->elapsed > seq->frameTime) {
                        seq->currentFrame = seq->frameCount > 0 ? (seq->currentFrame + 1) % seq->frameCount : 0;
                        // The remainder is carried over, so the average pace stays right: with a
                        // frame time of 0.1, 0.08 + 0.05 shows the next frame and keeps 0.03. One
                        // update moves on by one frame at most.
                        seq->elapsed -= seq->frameTime;
                    }
                }
            }
            break;
        case PE_SPECIAL:
            if (CSpecialPicturesSet* special = e.Special()) {
                special->Update(dt);
                if (guard.deleted)
                    return;
            }
            break;
        default:
            break;
        }
        // The special object may have changed the list.
        if (i >= m_elements.size())
            break;
        // Looked up again by index, because the reference taken above may point into memory the
        // list has left.
        CPictureElement& same = m_elements[i];
        same.animator.Update(dt);
        same.alpha = same.animator.Value();
    }

    m_animator.Update(dt);
    m_alpha = m_animator.Value();

    if (m_shift.running) {
        if (m_shift.slidingOut) {
            m_shift.time -= dt;
            if (m_shift.time <= 0) {
                m_shift.time = 0;
                m_shift.running = false;
            }
        } else {
            m_shift.time += dt;
            if (m_shift.time >= m_shift.duration) {
                m_shift.time = m_shift.duration;
                m_shift.running = false;
            }
        }
    }

    double before = m_reportedAlpha;
    // Stored before any report, since the set may no longer exist after one.
    m_reportedAlpha = m_alpha;
    if (!m_owner)
        return;
    // Closing is reported on the step from visible to 0, or when FadeOut asked for it. A new set
    // resting at 0 therefore stays silent.
    if ((before > 0.0 || m_closeDue) && m_alpha == 0.0) {
        m_closeDue = false;
        Report(MSG_CLOSED, guard);
        return;
    }
    // Exact comparison works because the animator ends a fade on exactly 1.0. Alpha staying at 1
    // does not report again.
    if (before < 1.0 && m_alpha == 1.0)
        Report(MSG_SHOWN, guard);
}

// ---------------------------------------------------------------------------
// Pointer

bool CPicturesSet::SliderValueFromPointer(CPictureElement& e, double px, double py)
{
    double barW = 0, barH = 0;
    if (e.Picture())
        e.Picture()->GetSize(&barW, &barH);
    double margin = e.sideMargin;
    // The margins cut the usable part of the bar: with x 100, width 200 and margin 20 it runs from
    // 120 for 160 units, so a pointer at 200 gives 80 / 160 = 0.5.
    double left = e.x + margin;
    double range = barW - 2.0 * margin;
    double knobX = e.value * range + left + e.w;
    double knobY = e.y + e.h;
    double knobW = 0, knobH = 0;
    if (e.picture3)
        e.picture3->GetSize(&knobW, &knobH);
    // The knob is tested where the old value puts it, so it can be grabbed even where it sticks
    // out of the hit rectangle.
    bool onKnob = knobX < px && px < knobX + knobW && knobY < py && py < knobY + knobH;
    if (!onKnob && !InRect(e, px, py))
        return false;
    // A bar no wider than its margins has no range: the value stays.
    if (range > 0)
        e.value = std::clamp((px - left) / range, 0.0, 1.0);
    return true;
}

void CPicturesSet::Press(double wx, double wy)
{
    // A set that is fading, sliding or covered by a newer one ignores presses.
    if (m_alpha != 1.0 || m_shift.running || !IsTopmost())
        return;
    LiveGuard guard(this);
    // Set before looking for a hit, so a receiver of a report already finds the drag on;
    // OnMouseMove moves sliders while it is set.
    m_sliderDrag = true;
    double px = wx - m_originX, py = wy - m_originY;
    for (size_t i = 0; i < m_elements.size(); ++i) {
        CPictureElement& e = m_elements[i];
        if (!IsClickable(e.kind))
            continue;
        // Cleared before the active test, so an inactive button loses its highlight as well.
        if (e.kind == PE_BUTTON)
            e.hovered = false;
        if (!e.active)
            continue;
        bool hit;
        if (e.kind == PE_SLIDER) {
            hit = SliderValueFromPointer(e, px, py);
        } else {
            hit = InRect(e, px, py);
            if (hit) {
                PlayClick(e.clickSound);
                if (e.kind == PE_BUTTON)
                    e.hovered = true;
                // Toggled before the report, so the receiver reads the new state from IsChecked.
                if (e.kind == PE_CHECKBOX)
                    e.checked = !e.checked;
            }
        }
        // The walk goes on after a hit, so overlapping elements each report. After the report e
        // must not be used, because the receiver may have changed the list.
        if (hit && !Report(e.id, guard))
            return;
    }
}

void CPicturesSet::OnMouseDown(double x, double y)
{
    Press(x, y);
}

void CPicturesSet::OnDoubleClick(double x, double y)
{
    // The second click of a double click counts as a full press: a checkbox toggles again and a
    // button reports again.
    Press(x, y);
}

void CPicturesSet::OnMouseUp(double, double)
{
    // Not tied to alpha or to being topmost, so a drag also ends when the set has been covered or
    // has begun to fade.
    m_sliderDrag = false;
}

void CPicturesSet::OnMouseMove(double wx, double wy)
{
    // Unlike Press, this goes on while the set slides.
    if (m_alpha != 1.0 || !IsTopmost())
        return;
    LiveGuard guard(this);
    double px = wx - m_originX, py = wy - m_originY;
    for (size_t i = 0; i < m_elements.size(); ++i) {
        CPictureElement& e = m_elements[i];
        if (e.kind == PE_BUTTON || e.kind == PE_TOUCH) {
            // An inactive element loses its hover at the next move, and Update then lets its glow
            // die down.
            e.hovered = e.active && InRect(e, px, py);
        } else if (e.kind == PE_SLIDER && m_sliderDrag && e.active) {
            // Each move that still hits the knob or the bar's hit area reports the slider's id
            // again; the receiver reads the position with GetValue.
            if (SliderValueFromPointer(e, px, py) && !Report(e.id, guard))
                return;
        }
    }
}
