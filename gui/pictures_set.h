#ifndef GUI_PICTURES_SET_H
#define GUI_PICTURES_SET_H
/*
 * Picture sets: the layouts of every dialog, hint, help page and panel.
 *
 * A CPicturesSet is an ordered list of elements (pictures, texts, buttons,
 * check boxes, sliders, scenes, particle systems, frame sequences and
 * code-driven objects), read from a layout file (XML root "ElementsList")
 * and completed in code. It is a widget of the main widget window: it fades
 * in and out as a whole, slides its elements in and out, reports clicks on
 * its buttons and its own fading to one owner through CMessage::OnMessage,
 * and draws its elements in list order.
 *
 * Elements are addressed by int id. Every operation that takes an id acts
 * on every element with that id, in list order; lookups give the first.
 * An id no element has changes nothing, and a query then gives the neutral
 * value (0, false, null).
 *
 * Positions are virtual-screen pixels (1366 by 768) relative to the set's
 * origin, times seconds, angles radians, alphas 0..1.
 *
 * Ownership: a set is made with new by its owner and deleted by it,
 * normally when the owner receives MSG_CLOSED. Pictures come from the
 * resource cache and go back to it only when the element owns them
 * (SetAutoRemove, layout "autoremove"); particle systems added to a set
 * belong to it; texts the set copied belong to it; every other object
 * stays its creator's unless marked owned.
 *
 * Main thread only.
 */
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/element_animator.h"
#include "gui/message.h"
#include "gui/widget.h"

class CBeamParticleSystem;
class CFont;
class CParticleSystem;
class CSceneAnimation;
class CSoundSample;
class CTexture;
class CVideoClip;
class TiXmlElement;

// Element kinds, with the layout element that makes each.
enum PictureElementKind {
    PE_TEXTURE = 1,   // "Texture": a picture
    PE_SCN = 2,       // "Scn": a 2-D scene player
    PE_PS = 3,        // "Ps": a particle system
    PE_PSB = 4,       // "Psb": a beam particle system
    PE_TEXT = 5,      // "Text": a font and a text
    PE_MASK = 6,      // "Mask": a black shade over the whole screen
    PE_BUTTON = 7,    // "Button": clickable picture
    PE_TOUCH = 8,     // "Touch": invisible clickable area
    PE_CHECKBOX = 9,  // "Checkbox": toggles on a click
    PE_SLIDER = 10,   // "Slider": a bar with a knob that drags
    PE_SEQUENCE = 11, // "Sequence": frame sequence
    PE_GHOST = 12,    // "Ghost": a numbered placeholder, never drawn
    PE_SPECIAL = 13,  // "Special": a code-driven object
};

// Size of the text buffers a set makes for layout texts and of AddTextCopy's.
enum {
    PICTURES_SET_TEXT_SIZE = 1000,
    PICTURES_SET_TEXT_COPY_SIZE = 5000,
};

// A code-driven object placed in a Special element (the night sky is one).
class CSpecialPicturesSet {
public:
    // Called when the element is drawn: its position, the set alpha times the
    // element alpha, the element's scale and value.
    virtual void Render(double x, double y, double alpha, double scale, double value) = 0;
    // Called once per set update, dt in seconds.
    virtual void Update(double dt) = 0;
    virtual ~CSpecialPicturesSet() = default;
};

// The number of live night skies: raised by the sky's constructor, lowered
// by its destructor. A set deletes the owned object of a Special element
// only while it is at least 1.
extern int g_liveSkyCount;

// The pictures of a Sequence element, shown one after another.
class CFrameSequence {
public:
    // Loads frames for i = 0 .. 999 from the pattern formatted with i
    // (CResourceCache::GetTexture, no mipmaps); a missing frame 0 is skipped,
    // the first missing frame after it ends the list. The pattern comes from
    // a data file, so it must hold exactly one integer conversion (d, i, u,
    // o, x or X, with flags and a width; "%%" allowed): otherwise false and
    // nothing is loaded.
    bool Load(const char* pattern);
    // The current frame, null when there is none.
    CTexture* CurrentFrame() const;

    std::vector<CTexture*> frames; // the cache's pictures
    int currentFrame = 0;
    int frameCount = 0;
    double elapsed = 0;       // seconds into the current frame
    double frameTime = 0.05;  // seconds per frame; 0 stands still
};

// True when pattern holds exactly one integer conversion and nothing else
// but plain characters and "%%".
bool IsFramePatternValid(const char* pattern);

// One element of a set. Held by value in the set's list; pointers to it
// stay valid only until the list changes.
struct CPictureElement {
    int reserved = 0;
    int parentId = 0;         // 0: none; else placed relative to that element
    bool active = true;       // inactive clickable kinds take no input; inactive Scn stands
    bool checked = false;
    double x = 0, y = 0;
    // Text: the box's right and bottom (below -10000: not given);
    // Button: the title position; Slider: the knob offset.
    double w = 0, h = 0;
    double value = 0;         // Slider: position 0..1; else rotation in radians
    int kind = 0;             // PictureElementKind
    const char* text = nullptr; // Text: what is drawn
    bool wrap = false;
    int textWidth = 0;
    int lineSpace = 0;
    int id = 0;
    int number = 0;           // Ghost number
    int z = 0;                // orders the list only through SortByZ
    // Texture, Button, Checkbox, Slider: CTexture (normal, on, bar); Text:
    // CFont; Scn: CSceneAnimation; Ps: CParticleSystem; Psb:
    // CBeamParticleSystem; Sequence: CFrameSequence; Special:
    // CSpecialPicturesSet; null for the others.
    void* object = nullptr;
    double alpha = 1.0;
    bool ownsObject = false;
    bool additive = false;
    double scale = 1.0;
    bool scaleFromCenter = false;
    double alphaMultiplier = 1.0;
    bool visiblePart = false;
    double partXFrom = 0, partXTo = 1, partYFrom = 0, partYTo = 1;
    int hitLeft = 0, hitTop = 0, hitRight = 0, hitBottom = 0; // inclusive, set coordinates
    CTexture* picture2 = nullptr;    // Button: disabled picture; Checkbox: off-picture
    CTexture* glowPicture = nullptr; // Button
    CTexture* picture3 = nullptr;    // Button: title picture; Slider: knob
    double glow = 0;                 // Button, Touch: 0..1
    int sideMargin = 0;              // Slider
    bool hovered = false;
    double glowSpeed = 0;            // per second
    double shiftX = 0, shiftY = 0, shiftTime1 = 0, shiftTime2 = 0;
    CElementAnimator animator;       // its value becomes alpha every update
    CSoundSample* clickSound = nullptr;
    CVideoClip* videoClip = nullptr; // the set's; stopped and deleted with the element

    // The text buffer SetText writes into: the set's own or one given with
    // SetTextBuffer; null when there is none.
    char* textBuffer = nullptr;
    size_t textCapacity = 0;         // bytes of textBuffer, 0 when unknown
    std::unique_ptr<char[]> ownedText;
    // The set made this scene player and deletes it even when the element
    // does not own its object.
    bool ownsPlayer = false;

    CTexture* Picture() const;
    CFont* Font() const;
    CSceneAnimation* Scene() const;
    CParticleSystem* Particles() const;
    CBeamParticleSystem* BeamParticles() const;
    CFrameSequence* Sequence() const;
    CSpecialPicturesSet* Special() const;
};

class CPicturesSet : public CWidget {
public:
    // owner receives clicks and fading (may be null); z is the widget z,
    // 0 meaning 100. The set is added to the manager's current main window
    // (when there is one; a set made without one takes no input) and
    // becomes the newest entry of g_picturesSets.
    // It starts invisible (alpha 0): call FadeIn.
    CPicturesSet(CMessage* owner, int z);
    // Clears the set, leaves g_picturesSets and its window.
    ~CPicturesSet() override;
    CPicturesSet(const CPicturesSet&) = delete;
    CPicturesSet& operator=(const CPicturesSet&) = delete;

    // Reads a layout file and adds its elements to the set. False when the
    // file cannot be read, does not parse or holds no element at all; true
    // otherwise, also when elements were skipped.
    bool Load(const char* file);

    // Adding elements from code. Each returns the element's id: an id of 0
    // takes the next automatic id (-1, -2, ...). A z of 0 takes the set's
    // default z; another z becomes the new default. The element goes to the
    // end of the list.
    int AddPicture(CTexture* picture, int id, double x, double y, int z);
    // The player stays the caller's unless marked owned.
    int AddScene(CSceneAnimation* scene, int id, double x, double y, int z);
    // The set owns the system.
    int AddParticles(CParticleSystem* system, int id, double x, double y, int z);
    int AddBeamParticles(CBeamParticleSystem* system, int id, double x, double y, int z);
    // The text is neither copied nor owned and must outlive the element.
    // x2, y2: the box's right and bottom, below -10000 for none.
    int AddText(CFont* font, const char* text, int id, double x, double y, double x2, double y2, int z);
    // The set copies the text into a buffer of its own (at most 4,999 characters).
    int AddTextCopy(CFont* font, const char* text, int id, double x, double y, double x2, double y2, int z);
    int AddMask(double alpha, int id, int z);
    // The title sits at (titleX, titleY) when both are non-zero, else at
    // (x, y). A negative left or top takes (x, y), a negative right or
    // bottom the normal picture's far corner.
    int AddButton(double x, double y, CTexture* normal, int id, CTexture* glow, CTexture* title, double titleX,
                  double titleY, CTexture* disabled, int left, int top, int right, int bottom, int z);
    // At the default z, which it does not change.
    int AddTouchArea(int id, int left, int top, int right, int bottom);
    // Checked at the start; the hit rectangle is completed as AddButton's.
    int AddCheckbox(double x, double y, CTexture* on, int id, CTexture* off, int left, int top, int right,
                    int bottom, int z);
    // Value 0; the hit rectangle is the bar's grown by 10 pixels on every side.
    int AddSlider(double x, double y, CTexture* bar, double knobOffsetX, double knobOffsetY, CTexture* knob,
                  int sideMargin, int id, int z);
    // The set deletes the sequence with the element, whoever owns its frames.
    int AddSequence(CFrameSequence* sequence, int id, double x, double y, int z);
    int AddGhost(int number, int id, double x, double y, int z);
    // Without object until SetObject or SetOwnedObject.
    int AddSpecial(int id, double x, double y, int z);
    // Every element with the id plays the video file into its picture's
    // texture (duration: seconds before it loops, 0 for none). Elements
    // without a picture are skipped.
    void AttachVideo(int id, const char* file, int duration);

    // Whole set.
    // time < 0: the set's fade time; 0: at once (the message follows on the
    // next update); else a fade over time seconds from the current alpha.
    void FadeIn(double time);
    void FadeOut(double time);
    // Runs the slide clock forwards (elements slide in); time > 0 replaces
    // its duration.
    void ShiftIn(double time);
    // Runs the slide clock back to 0 (elements slide out).
    void ShiftOut();
    // Stops the slide clock at its end (shiftedIn) or at 0; time > 0
    // replaces the duration.
    void SetShiftState(bool shiftedIn, double time);
    // The origin added to every element position.
    void SetPosition(double x, double y);
    // Orders the elements by ascending z (equal z keep their order).
    void SortByZ();
    // Gives back what the elements own and removes them; with keepGhosts,
    // elements with an id in 33333..33337 stay, with their objects.
    void Clear(bool keepGhosts);
    // The "Custom" value of the key as a number; 0 when absent.
    double GetCustomValue(const char* key) const;
    // Called after every drawing of the set; null for none.
    void SetAfterRenderCallback(void (*callback)());

    // Elements.
    CPictureElement* FindElement(int id);
    const CPictureElement* FindElement(int id) const;
    // The element record itself for a Touch element, else its object (see
    // CPictureElement::object; a Special element's is a CSpecialPicturesSet*).
    void* GetElementObject(int id);
    // id 0: the set origin. Else the element's position plus its parents'
    // (without the set origin). False when absent.
    bool GetPosition(int id, double* x, double* y) const;
    // w and h only when 0 or more; a Button's hit rectangle and title move along.
    void SetElementPosition(int id, double x, double y, double w, double h);
    // The element alpha and its animator's value.
    void SetAlpha(int id, double alpha);
    double GetAlpha(int id) const;
    void SetAlphaMultiplier(int id, double multiplier);
    void SetAdditive(int id, bool additive);
    void SetScale(int id, double scale);
    void SetScaleFromCenter(int id, bool fromCenter);
    void SetValue(int id, double value);
    double GetValue(int id) const;
    void SetActive(int id, bool active);
    void SetChecked(int id, bool checked);
    bool IsChecked(int id) const;
    void SetZ(int id, int z);
    void SetParent(int id, int parentId);
    // Only that part of the picture is drawn (fractions of its size).
    void SetVisiblePart(int id, double xFrom, double xTo, double yFrom, double yTo);
    // Glow speed 1 / period; 0 for a period of 0.
    void SetGlowSpeed(int id, double period);
    // The element starts its slide at (its place + shift) and eases into its
    // place while the slide clock runs from time1 to time2.
    void SetShift(int id, double shiftX, double shiftY, double time1, double time2);
    // May be null.
    void SetClickSound(int id, CSoundSample* sample);
    // Replaces the object; ownership unchanged. A Special element's object
    // must be passed as a CSpecialPicturesSet.
    void SetObject(int id, void* object);
    void SetObject(int id, CSpecialPicturesSet* object);
    // Replaces the object and marks it owned.
    void SetOwnedObject(int id, void* object);
    void SetOwnedObject(int id, CSpecialPicturesSet* object);
    void SetAutoRemove(int id);
    // Copies the text into the element's buffer, cut to its capacity; nothing
    // when the element has no buffer of known size.
    void SetText(int id, const char* text);
    // Points the element at the caller's buffer (not owned; capacity bytes,
    // 0 when unknown, which keeps SetText from writing into it).
    void SetTextBuffer(int id, char* buffer, size_t capacity = 0);
    const char* GetText(int id) const;
    void SetWrap(int id, bool wrap);
    void SetTextWidth(int id, int width);
    void SetLineSpace(int id, int lineSpace);
    void FadeInElement(int id, double time);
    void FadeOutElement(int id, double time);
    void FadeInElementWithPulse(int id, double time, double rise, double fall, int count);
    void FadeOutElementWithPulse(int id, double time, double rise, double fall, int count);
    void StartFlash(int id, double period, double low, double high);
    void StopFlash(int id);
    void StartOscillation(int id, double periodX, double amplitudeX, double periodY, double amplitudeY);
    void StartRangeMove(int id, double periodX, double minX, double maxX, double periodY, double minY, double maxY,
                        double currentX, double currentY);
    void StartRotation(int id, double period);
    // Ps and Psb elements: start emitting / stop emitting (live particles fly on).
    void FireParticles(int id);
    void StopParticles(int id);
    // Removes the first element with the id and frees what it owns.
    void RemoveElement(int id);

    // The widget.
    void OnDoubleClick(double x, double y) override;
    void OnMouseDown(double x, double y) override;
    void OnMouseUp(double x, double y) override;
    void OnMouseMove(double x, double y) override;
    void Update(float dt, bool active) override;
    void Render() override;

    // The whole set's alpha; clicks count only while it is exactly 1.0.
    double Alpha() const { return m_alpha; }
    double FadeInTime() const { return m_fadeInTime; }
    double FadeOutTime() const { return m_fadeOutTime; }
    // Seconds of updates since construction.
    double TotalTime() const { return m_totalTime; }
    CMessage* Owner() const { return m_owner; }
    void SetOwner(CMessage* owner) { m_owner = owner; }
    // True while the slide clock runs.
    bool IsShifting() const { return m_shift.running; }
    // FadeOut was asked for and the set has not reported its closing yet.
    bool IsClosing() const { return m_closeDue; }
    double ShiftTime() const { return m_shift.time; }
    size_t ElementCount() const { return m_elements.size(); }
    CPictureElement& ElementAt(size_t index) { return m_elements[index]; }
    const std::vector<CPictureElement>& Elements() const { return m_elements; }
    // The newest live set of the current main window (the only one that
    // takes clicks and hover). Without a widget manager every set counts.
    bool IsTopmost() const;
    // In the current main window (or no widget manager exists).
    bool TakesInput() const;

    // A free field: owners remember here how a dialog ended.
    int result = 0;

private:
    struct ShiftClock {
        bool running = false;
        bool slidingOut = false;
        double time = 0;
        double duration = 0;
    };
    // Marks the running calls of a set so that a handler that deletes the
    // set is noticed before anything touches it again.
    struct LiveGuard {
        explicit LiveGuard(CPicturesSet* set);
        ~LiveGuard();
        CPicturesSet* set;
        LiveGuard* previous;
        bool deleted = false;
    };

    template <class F>
    void ForEach(int id, F&& f);
    int TakeId(int id);
    int TakeZ(int z);
    CPictureElement& Append(int kind, int id, double x, double y, int z);
    // False when the set was deleted by the owner while handling the code.
    bool Report(int code, LiveGuard& guard);
    void Press(double x, double y);
    bool SliderValueFromPointer(CPictureElement& e, double px, double py);

    // Layout reading (pictures_set_load.cpp).
    void LoadElement(const TiXmlElement* e);
    void LoadTexture(const TiXmlElement* e);
    void LoadSequence(const TiXmlElement* e);
    void LoadScene(const TiXmlElement* e);
    void LoadBeams(const TiXmlElement* e);
    void LoadParticles(const TiXmlElement* e);
    void LoadText(const TiXmlElement* e);
    void LoadButton(const TiXmlElement* e);
    void LoadTouch(const TiXmlElement* e);
    void LoadCheckbox(const TiXmlElement* e);
    void LoadSlider(const TiXmlElement* e);
    void ApplyExclude(const TiXmlElement* e, CTexture* picture);
    // The attribute groups (LayoutGroup bits) in their fixed order; x, y is
    // the element's position for a range move.
    void ApplyAttributes(const TiXmlElement* e, int id, unsigned groups, double x, double y);

    // Drawing (pictures_set_draw.cpp).
    void DrawElement(CPictureElement& e);
    void DrawText(const CPictureElement& e, double dx, double dy) const;
    bool ChainPosition(int id, double* x, double* y, size_t depth) const;

    ShiftClock m_shift;
    std::vector<CPictureElement> m_elements;
    std::map<std::string, std::string> m_custom;
    int m_defaultZ = 1;
    int m_nextAutoId = -1;
    void (*m_afterRender)() = nullptr;
    bool m_sliderDrag = false;
    CElementAnimator m_animator { 0.0 };
    double m_fadeInTime = 0.5;
    double m_fadeOutTime = 0.5;
    double m_originX = 0, m_originY = 0;
    double m_alpha = 0;
    // The alpha at the end of the previous update: arrivals at 0 or 1 are
    // found against it, so a fade of time 0 still sends its message.
    double m_reportedAlpha = 0;
    // FadeOut was asked for and its MSG_CLOSED is not sent yet.
    bool m_closeDue = false;
    CMessage* m_owner = nullptr;
    double m_lastDt = 0;
    double m_totalTime = 0;
    LiveGuard* m_guards = nullptr;
};

// Every live set in order of construction; the last one of the current
// main window is the topmost.
extern std::vector<CPicturesSet*> g_picturesSets;

// 0 for an empty or null text, else 1 plus the number of line feeds.
int CountTextLines(const char* text);

// "a" or "a-b" (blanks allowed around the numbers): *first = a, *last = b
// (or a). False, with nothing written, for anything else.
bool ParseIntRange(const char* text, int* first, int* last);

// The running match-3 board's cell geometry, for layout Exclude rectangles
// given in cells: the top-left corner of cell (column, row) and the cell
// size, virtual pixels; false for a cell the board does not have. Set by
// the board while a level runs, null otherwise (such rectangles are then
// skipped).
using LayoutCellRectFunc = bool (*)(int column, int row, double* left, double* top, double* width, double* height);
extern LayoutCellRectFunc g_layoutCellRect;

#endif
