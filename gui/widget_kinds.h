#ifndef GUI_WIDGET_KINDS_H
#define GUI_WIDGET_KINDS_H
/*
 * The widget kinds of the window files: "button", "edit", "list", "label",
 * "image", "slider" and "checkbox". Each reads its own attributes after the
 * common ones, lays out its quads from its screen rectangle, draws itself
 * and reports what the user did with CWidgetWnd::SendCommand (command = the
 * widget id).
 */
#include <string>
#include <vector>

#include "engine/engine.h"
#include "gui/widget.h"

class CTexture;
class CFont;

// A new widget of the kind named by a window-file element, or null for an
// unknown name (compared exactly).
CWidget* CreateWidgetOfKind(const char* elementName, CWidgetWnd* owner);
// Image widgets may share ids with anything.
bool IsImageWidget(const CWidget* w);

// Sends (id, 1) when a press completes, 0.18 s after it began, wherever the
// pointer is released.
class CButtonWidget : public CWidget {
public:
    using CWidget::CWidget;
    enum State { Normal, LightingUp, Lit, Pressing, Pressed, Releasing, Dimming };
    static constexpr double kTransition = 0.18;

    bool ReadAttributes(const TiXmlElement* e) override;
    void OnMouseDown(double x, double y) override;
    void OnMouseUp(double x, double y) override;
    void OnMouseMove(double x, double y) override;
    void Update(float dt, bool active) override;
    void Render() override;
    void Layout() override;

    double timer = 0;
    engineQuad quad {};
    int state = Normal;
    CTexture* normal = nullptr;
    CTexture* press = nullptr;
    CTexture* light = nullptr;
    bool releasePending = false;

private:
    bool Inside(double x, double y) const;
    void Go(int next, bool reversed);
};

// Player-name typing: at most 12 characters; sends (id, 1) after every change.
class CEditBoxWidget : public CWidget {
public:
    using CWidget::CWidget;
    static constexpr size_t kMaxLength = 12;

    bool ReadAttributes(const TiXmlElement* e) override;
    void OnKeyDown(int key, int chr) override;
    void Update(float dt, bool active) override;
    void Render() override;

    int halign = 1, valign = 1;
    uint32_t cursorColor[4] = { 0xFF0000, 0xFF0000, 0xFF00FF, 0xFF00FF };
    double cursorPhase = 0;
    uint32_t fontColor = 0xFFFFFFFF;
    CFont* font = nullptr;
    engineQuad cursorQuad {};
    std::string text;
};

// A scrolling list of texts; sends (id, 1) when a press or a scroll moves
// the selection and (id, 2) on a double click on an item.
class CSelectionListWidget : public CWidget {
public:
    using CWidget::CWidget;
    static constexpr double kScrollTime = 0.25;

    bool ReadAttributes(const TiXmlElement* e) override;
    void OnMouseWheel(int steps) override;
    void OnDoubleClick(double x, double y) override;
    void OnMouseDown(double x, double y) override;
    void Update(float dt, bool active) override;
    void Render() override;
    void Layout() override;

    int halign = 1;
    int thumbW = 0, thumbH = 0, thumbX = 0, thumbY1 = 0, thumbY2 = 0;
    int sThumbW = 0, sThumbH = 0, sThumbX = 0, sThumbY1 = 0, sThumbY2 = 0;
    int markerX1 = 0, markerX2 = 0, markerY1 = 0, markerY2 = 0;
    int sMarkerX1 = 0, sMarkerX2 = 0, sMarkerY1 = 0, sMarkerY2 = 0;
    int selected = 0;
    int first = 0;
    int visibleRows = 1;
    int step = 0;
    std::vector<std::string> items;
    double scrollTimer = 0;
    int scrollDirection = 0;
    uint32_t fontColor = 0xFFFFFFFF;
    CFont* font = nullptr;
    CTexture* thumb = nullptr;
    CTexture* marker = nullptr;

private:
    void Press(double x, double y, int argument);
};

class CLabelWidget : public CWidget {
public:
    using CWidget::CWidget;
    bool ReadAttributes(const TiXmlElement* e) override;
    void Render() override;

    int halign = 0, valign = 1;
    uint32_t fontColor = 0xFFFFFFFF;
    double scale = 1.0;
    CFont* font = nullptr;
    std::string text;
};

class CImageWidget : public CWidget {
public:
    using CWidget::CWidget;
    bool ReadAttributes(const TiXmlElement* e) override;
    void Render() override;
    void Layout() override;

    engineQuad quad {};
    CTexture* picture = nullptr;
    uint32_t color = 0xFFFFFFFF;
};

// A horizontal slider with a value of 0..1; sends (id, 1) whenever it changes.
class CSliderWidget : public CWidget {
public:
    using CWidget::CWidget;
    bool ReadAttributes(const TiXmlElement* e) override;
    void OnMouseDown(double x, double y) override;
    void OnMouseUp(double x, double y) override;
    void OnMouseMove(double x, double y) override;
    void Render() override;
    void Layout() override;

    bool dragging = false;
    int sideMargin = 0;
    int knobW = 0, knobH = 0;
    double value = 0.5;
    int sMargin = 0, sKnobW = 0, sKnobH = 0;
    CTexture* knob = nullptr;
    CTexture* bar = nullptr;

private:
    double ValueAt(double screenX) const;
};

// Drawn only while checked; a press in its press rectangle toggles it and sends (id, 1).
class CCheckBoxWidget : public CWidget {
public:
    using CWidget::CWidget;
    bool ReadAttributes(const TiXmlElement* e) override;
    void OnMouseDown(double x, double y) override;
    void Render() override;
    void Layout() override;

    int pressX = 0, pressY = 0, pressW = 0, pressH = 0;
    double sPressX = 0, sPressY = 0, sPressW = 0, sPressH = 0;
    engineQuad quad {};
    bool checked = true;
    CTexture* picture = nullptr;
};

#endif
