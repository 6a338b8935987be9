/*
 * Widget windows and the widget manager.
 *
 * The widget list of a window may change while the window walks it: a
 * handler can delete a picture set (which removes itself from the window)
 * or add a new one. Removal during a walk only blanks the slot, and the
 * list is compacted when the outermost walk is over, so no other widget is
 * skipped; the walk reads the list's length anew after every call, so
 * widgets added meanwhile are still reached.
 */
#include "gui/widget.h"

#include <algorithm>
#include <cmath>

#include <tinyxml.h>

#include "engine/engine.h"
#include "gui/widget_kinds.h"
#include "services/resources/xml_helper.h"

CWidgetManager* g_widgetManager = nullptr;

// ---------------------------------------------------------------------------
// CWidget

CWidget::CWidget()
    : owner(g_widgetManager ? g_widgetManager->MainWindow() : nullptr)
{
}

CWidget::CWidget(CWidgetWnd* o)
    : owner(o)
{
}

CWidget::~CWidget() = default;

void CWidget::OnMouseWheel(int) {}
void CWidget::OnKeyDown(int, int) {}
void CWidget::OnDoubleClick(double, double) {}
void CWidget::OnMouseDown(double, double) {}
void CWidget::OnRightMouseDown(double, double) {}
void CWidget::OnMouseUp(double, double) {}
void CWidget::OnMouseMove(double, double) {}
void CWidget::Update(float, bool) {}
void CWidget::Layout() {}

bool CWidget::ReadAttributes(const TiXmlElement*)
{
    return true;
}

bool CWidget::ReadCommonAttributes(const TiXmlElement* e)
{
    // Whole integers only ("12abc" is refused); positions and sizes within
    // XML_COORD_LIMIT, so that a right edge (x + w), scaled, stays an int.
    if (!XmlRequireInt(e, "x", &x, -XML_COORD_LIMIT, XML_COORD_LIMIT)
        || !XmlRequireInt(e, "y", &y, -XML_COORD_LIMIT, XML_COORD_LIMIT) || !XmlRequireInt(e, "id", &id))
        return false;
    w = XmlIntOr(e, "w", 0, -XML_COORD_LIMIT, XML_COORD_LIMIT);
    h = XmlIntOr(e, "h", 0, -XML_COORD_LIMIT, XML_COORD_LIMIT);
    z = XmlIntOr(e, "z", 100);
    return true;
}

double CWidget::ScreenX(double windowX) const
{
    return windowX + (owner ? owner->left : 0);
}

double CWidget::ScreenY(double windowY) const
{
    return windowY + (owner ? owner->top : 0);
}

// ---------------------------------------------------------------------------
// CWidgetWnd

CWidgetWnd::CWidgetWnd() = default;

CWidgetWnd::~CWidgetWnd()
{
    // A window still holding widgets deletes the ones it owns; the same
    // care as in ClearWidgets about who is alive when.
    std::vector<CWidget*> owned;
    for (CWidget* w : m_widgets) {
        if (w && !w->notOwnedByWindow)
            owned.push_back(w);
        else if (w && w->owner == this)
            w->owner = nullptr;
    }
    m_widgets.clear();
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        delete *it;
}

void CWidgetWnd::ComputeScreenRect()
{
    double sx, sy;
    GetScreenScale(&sx, &sy);
    left = std::floor(vLeft * sx);
    right = std::floor(vRight * sx);
    top = std::floor(vTop * sy);
    bottom = std::floor(vBottom * sy);
}

bool CWidgetWnd::Load(const char* file)
{
    ClearWidgets();
    sink = nullptr;

    TiXmlDocument doc;
    if (!XmlLoad(doc, file))
        return false;
    const TiXmlElement* root = doc.FirstChildElement("window");
    if (!root)
        return false;
    int w, h;
    if (!XmlRequireInt(root, "w", &w, -XML_COORD_LIMIT, XML_COORD_LIMIT)
        || !XmlRequireInt(root, "h", &h, -XML_COORD_LIMIT, XML_COORD_LIMIT) || !XmlRequireInt(root, "id", &windowId))
        return false;
    int x = XmlIntOr(root, "x", 0, -XML_COORD_LIMIT, XML_COORD_LIMIT);
    int y = XmlIntOr(root, "y", 0, -XML_COORD_LIMIT, XML_COORD_LIMIT);
    vLeft = x;
    vTop = y;
    vRight = double(x) + w;
    vBottom = double(y) + h;
    ComputeScreenRect();
    morphTime = XmlDoubleOr(root, "morphtime", 0.5, 0.0, 1.0e6);

    if (!CreateWidgets(root))
        return false;

    CRenderable* r = Renderable();
    for (CWidget* wd : m_widgets)
        if (wd && g_renderList)
            g_renderList->Add(r, wd->z, wd);
    return true;
}

bool CWidgetWnd::CreateWidgets(const TiXmlElement* root)
{
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        CWidget* wd = CreateWidgetOfKind(e->Value(), this);
        if (!wd)
            continue;
        bool ok = wd->ReadCommonAttributes(e) && wd->ReadAttributes(e);
        if (ok && !IsImageWidget(wd)) {
            for (CWidget* other : m_widgets)
                if (other && other->id == wd->id && !IsImageWidget(other))
                    ok = false;
        }
        if (!ok) {
            delete wd;
            return false;
        }
        m_widgets.push_back(wd);
    }
    LayoutWidgets();
    return true;
}

void CWidgetWnd::LayoutWidgets()
{
    double sx, sy;
    GetScreenScale(&sx, &sy);
    ComputeScreenRect();
    ++m_passDepth;
    for (size_t i = 0; i < m_widgets.size(); ++i) {
        CWidget* wd = m_widgets[i];
        if (!wd)
            continue;
        wd->left = std::floor(wd->x * sx) + left;
        wd->top = std::floor(wd->y * sy) + top;
        wd->right = std::floor(wd->w * sx + (wd->left - left)) + left;
        wd->bottom = std::floor(wd->h * sy + (wd->top - top)) + top;
        wd->Layout();
    }
    if (--m_passDepth == 0)
        Compact();
}

void CWidgetWnd::AddWidget(CWidget* widget)
{
    if (!widget)
        return;
    widget->owner = this;
    m_widgets.push_back(widget);
    LayoutWidgets();
    if (g_renderList)
        g_renderList->Add(Renderable(), widget->z, widget);
}

void CWidgetWnd::RemoveWidget(CWidget* widget)
{
    auto it = std::find(m_widgets.begin(), m_widgets.end(), widget);
    if (it == m_widgets.end() || !widget)
        return;
    // By the widget itself, not by its z: z is a public field that may have
    // changed since the widget was added.
    if (g_renderList)
        g_renderList->RemoveParam(Renderable(), widget);
    if (m_passDepth > 0) {
        *it = nullptr;
        m_needsCompact = true;
    } else {
        m_widgets.erase(it);
    }
}

void CWidgetWnd::Compact()
{
    if (!m_needsCompact)
        return;
    m_widgets.erase(std::remove(m_widgets.begin(), m_widgets.end(), nullptr), m_widgets.end());
    m_needsCompact = false;
}

void CWidgetWnd::SendCommand(int command, int argument)
{
    if (sink)
        sink->OnCommand(windowId, command, argument, this);
}

CWidget* CWidgetWnd::FindWidget(int id) const
{
    for (CWidget* w : m_widgets)
        if (w && w->id == id)
            return w;
    return nullptr;
}

size_t CWidgetWnd::WidgetCount() const
{
    return size_t(std::count_if(m_widgets.begin(), m_widgets.end(), [](CWidget* w) { return w != nullptr; }));
}

std::vector<CWidget*> CWidgetWnd::Widgets() const
{
    std::vector<CWidget*> out;
    for (CWidget* w : m_widgets)
        if (w)
            out.push_back(w);
    return out;
}

void CWidgetWnd::ProcessEvent(const engineInputEvent& ev)
{
    enum Call { None, Down, Double, Up, Move, RightDown, Key, Wheel } call = None;
    float px = ev.x, py = ev.y;

    if (ev.key == 2) {
        // Only the right button's press is used; its release is dropped.
        if (ev.type != INPUT_MBUTTONDOWN)
            return;
        call = RightDown;
    } else if (ev.type == INPUT_MBUTTONDOWN) {
        call = (ev.flags & 64) ? Double : Down;
    } else if (ev.type == INPUT_MBUTTONUP) {
        call = Up;
    } else if (ev.type == INPUT_MOUSEMOVE) {
        call = Move;
    } else if (ev.type == INPUT_KEYDOWN) {
        call = Key;
    } else if (ev.type == INPUT_MOUSEWHEEL) {
        call = Wheel;
    } else {
        return;
    }

    double wx = 0, wy = 0;
    if (call == Down || call == Double || call == Up || call == Move || call == RightDown) {
        ScalePointToScreen(&px, &py);
        wx = px - left;
        wy = py - top;
    }
    if (call == Key) {
        if (ev.key == 13)
            SendCommand(CMD_OK, 0);
        else if (ev.key == 27)
            SendCommand(CMD_CANCEL, 0);
    }

    ++m_passDepth;
    for (size_t i = 0; i < m_widgets.size(); ++i) {
        CWidget* wd = m_widgets[i];
        if (!wd || wd->disabled)
            continue;
        switch (call) {
        case Down: wd->OnMouseDown(wx, wy); break;
        case Double: wd->OnDoubleClick(wx, wy); break;
        case Up: wd->OnMouseUp(wx, wy); break;
        case Move: wd->OnMouseMove(wx, wy); break;
        case RightDown: wd->OnRightMouseDown(wx, wy); break;
        case Key: wd->OnKeyDown(ev.key, ev.chr); break;
        case Wheel: wd->OnMouseWheel(ev.wheel); break;
        case None: break;
        }
    }
    if (--m_passDepth == 0)
        Compact();
}

void CWidgetWnd::UpdateWidgets(float dt, bool active)
{
    ++m_passDepth;
    for (size_t i = 0; i < m_widgets.size(); ++i) {
        CWidget* wd = m_widgets[i];
        if (wd && !wd->disabled)
            wd->Update(dt, active);
    }
    if (--m_passDepth == 0)
        Compact();
}

void CWidgetWnd::ClearWidgets()
{
    // Take the list first, so a destructor that removes itself from this
    // window finds nothing to change under the walk.
    std::vector<CWidget*> widgets;
    widgets.swap(m_widgets);
    m_needsCompact = false;
    if (g_renderList)
        g_renderList->RemoveObject(Renderable());
    // Which widgets to delete is settled while all of them are alive: a
    // widget's destructor may delete a widget it made that the window does
    // not own (a screen and its layout).
    // A widget the window only dropped no longer has a window: it must not
    // reach back into this one.
    std::vector<CWidget*> owned;
    for (CWidget* w : widgets) {
        if (w && !w->notOwnedByWindow)
            owned.push_back(w);
        else if (w && w->owner == this)
            w->owner = nullptr;
    }
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        delete *it;
}

// ---------------------------------------------------------------------------
// CWidgetMainWnd

CWidgetMainWnd::~CWidgetMainWnd()
{
    ClearWidgets();
}

void CWidgetMainWnd::Render(int, void* param)
{
    CWidget* wd = static_cast<CWidget*>(param);
    if (!wd || wd->hidden || !g_widgetManager || g_widgetManager->MainWindow() != this)
        return;
    wd->Render();
}

// ---------------------------------------------------------------------------
// CWidgetManager

CWidgetManager::CWidgetManager() = default;

CWidgetManager::~CWidgetManager()
{
    Clear();
}

bool CWidgetManager::SetMainDialog(const char* file, CGUICommandSink* sink, bool* switchNeeded)
{
    if (switchNeeded)
        *switchNeeded = false;
    RetireMainWindow();
    m_main = new CWidgetMainWnd();
    bool ok = m_main->Load(file);
    if (ok)
        m_main->sink = sink;
    return ok;
}

void CWidgetManager::RetireMainWindow()
{
    if (m_main)
        m_retired.push_back(m_main);
    m_main = nullptr;
}

void CWidgetManager::SetMainWindow(CWidgetMainWnd* window)
{
    RetireMainWindow();
    m_main = window;
}

bool CWidgetManager::IsRetired(const CWidgetMainWnd* w) const
{
    return std::find(m_retired.begin(), m_retired.end(), w) != m_retired.end();
}

bool CWidgetManager::OnInputEvent(const engineInputEvent& ev)
{
    if (!m_main)
        return false;
    m_main->ProcessEvent(ev);
    return true;
}

void CWidgetManager::Update(float dt)
{
    if (m_main)
        m_main->UpdateWidgets(dt, true);
}

void CWidgetManager::DeleteRetiredWindows()
{
    std::vector<CWidgetMainWnd*> retired;
    retired.swap(m_retired);
    for (CWidgetMainWnd* w : retired) {
        w->ClearWidgets();
        delete w;
    }
}

void CWidgetManager::OnScreenResized()
{
    if (m_main)
        m_main->LayoutWidgets();
}

void CWidgetManager::Clear()
{
    DeleteRetiredWindows();
    if (m_main) {
        CWidgetMainWnd* w = m_main;
        w->ClearWidgets();
        m_main = nullptr;
        delete w;
    }
}
