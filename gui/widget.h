#ifndef GUI_WIDGET_H
#define GUI_WIDGET_H
/*
 * Widgets and widget windows.
 *
 * Everything that takes input or is drawn through the render list is a
 * widget of the one main widget window. The widget manager holds that
 * window, hands it the input events the settings did not take, updates its
 * widgets once a frame, replaces it when the program switches screens and
 * deletes retired windows at the end of the frame. Windows come from window
 * files (XML root "window"); widgets come from the file's child elements or
 * are made in code and added. Main thread only.
 *
 * Rectangles are kept in back-buffer pixels, made from virtual-screen pixels
 * with GetScreenScale; at the game's 1366 by 768 the two coincide. A
 * widget's screen rectangle includes its window's origin; pointer positions
 * reach the widget relative to the window, so a widget adds the window's
 * origin back before it compares them with its rectangle (ScreenX/ScreenY).
 */
#include <vector>

#include "gui/render_list.h"

class TiXmlElement;
class CWidgetWnd;
struct engineInputEvent;

enum {
    CMD_SCREEN_DONE = 100,
    CMD_OK = 1000,     // Enter
    CMD_CANCEL = 1001, // Escape
};

class CWidget {
public:
    // owner: the window that holds the widget; by default the manager's
    // current main window (null when there is none).
    CWidget();
    explicit CWidget(CWidgetWnd* owner);

    virtual void OnMouseWheel(int steps);
    virtual void OnKeyDown(int key, int chr);
    // Pointer positions are back-buffer pixels relative to the window.
    virtual void OnDoubleClick(double x, double y);
    virtual void OnMouseDown(double x, double y);
    virtual void OnRightMouseDown(double x, double y);
    virtual void OnMouseUp(double x, double y);
    virtual void OnMouseMove(double x, double y);
    // dt in seconds; active while no modal window is open (always here).
    virtual void Update(float dt, bool active);
    virtual void Render() = 0;
    // Called after the screen rectangle was recomputed.
    virtual void Layout();
    virtual ~CWidget();

    // "x", "y", "id" (required), "w", "h" (default 0), "z" (default 100).
    bool ReadCommonAttributes(const TiXmlElement* e);
    // A window-relative pointer position in the coordinates of the rectangle.
    double ScreenX(double windowX) const;
    double ScreenY(double windowY) const;
    // The kind's own attributes; false fails the window file.
    virtual bool ReadAttributes(const TiXmlElement* e);

    CWidgetWnd* owner = nullptr;
    bool disabled = false; // no input, no updates; still drawn
    bool hidden = false;   // not drawn; still gets input and updates
    int id = 0;
    int z = 100;
    int x = 0, y = 0, w = 0, h = 0; // virtual pixels, relative to the window
    double left = 0, top = 0, right = 0, bottom = 0; // back-buffer pixels
    bool notOwnedByWindow = false; // the window drops it instead of deleting it
};

class CGUICommandSink {
public:
    // command: a widget id, CMD_OK or CMD_CANCEL.
    virtual void OnCommand(int windowId, int command, int argument, CWidgetWnd* window) = 0;

protected:
    ~CGUICommandSink() = default;
};

class CWidgetWnd {
public:
    CWidgetWnd();
    virtual ~CWidgetWnd();
    CWidgetWnd(const CWidgetWnd&) = delete;
    CWidgetWnd& operator=(const CWidgetWnd&) = delete;

    // Clears the window and loads a window file. False when the file is
    // missing, does not parse, lacks the root or a required attribute, or a
    // widget fails its reading or repeats an id (images may share ids);
    // the widgets read before the failure stay, without drawing entries.
    bool Load(const char* file);
    // Calls the sink's OnCommand (window id, command, argument, this); nothing without a sink.
    void SendCommand(int command, int argument);
    // The first widget with the id, or null.
    CWidget* FindWidget(int id) const;
    void ProcessEvent(const engineInputEvent& ev);
    void LayoutWidgets();
    void UpdateWidgets(float dt, bool active);
    // Deletes (last first) the widgets the window owns, drops the others
    // (their owner becomes null) and removes the window's render-list entries.
    void ClearWidgets();

    // Adds a widget made in code; it must carry its z already.
    void AddWidget(CWidget* widget);
    // Removes the widget's first occurrence and its drawing entry. Safe
    // during a pass over the widgets: no other widget is skipped.
    void RemoveWidget(CWidget* widget);

    // The renderable of the window's drawing entries.
    virtual CRenderable* Renderable() = 0;

    CGUICommandSink* sink = nullptr;
    int windowId = 0;
    double left = 0, top = 0, right = 0, bottom = 0;   // screen rectangle, back-buffer pixels
    double vLeft = 0, vRight = 0, vTop = 0, vBottom = 0; // virtual rectangle, as read
    double morphTime = 0.5;

    size_t WidgetCount() const;
    // The widgets in list order (removed ones left out).
    std::vector<CWidget*> Widgets() const;

private:
    bool CreateWidgets(const TiXmlElement* root);
    void ComputeScreenRect();
    void Compact();

    std::vector<CWidget*> m_widgets; // null marks a widget removed during a pass
    int m_passDepth = 0;
    bool m_needsCompact = false;
};

class CWidgetMainWnd : public CRenderable, public CWidgetWnd {
public:
    ~CWidgetMainWnd() override;

    // Draws one widget (param) when this is the manager's current main
    // window and the widget is not hidden.
    void Render(int layer, void* param) override;
    CRenderable* Renderable() override { return this; }
};

class CWidgetManager {
public:
    CWidgetManager();
    ~CWidgetManager();

    // Retires the main window and makes a new one from the file; the sink
    // is set when the load succeeds. The new window stays the main window
    // even when the load fails. Stores false through switchNeeded (no timed
    // switch exists). Returns the load's result.
    bool SetMainDialog(const char* file, CGUICommandSink* sink, bool* switchNeeded);
    // Moves the main window to the retired list; no main window is left.
    void RetireMainWindow();
    // Makes window (already built) the main window; the manager owns it.
    void SetMainWindow(CWidgetMainWnd* window);
    CWidgetMainWnd* MainWindow() const { return m_main; }

    // True when the event went to a window.
    bool OnInputEvent(const engineInputEvent& ev);
    void Update(float dt);
    // End of frame: deletes the retired windows.
    void DeleteRetiredWindows();
    // After a video-mode change: lays the main window out again.
    void OnScreenResized();
    // Closes every window (at exit).
    void Clear();
    bool IsRetired(const CWidgetMainWnd* w) const;

private:
    CWidgetMainWnd* m_main = nullptr;
    std::vector<CWidgetMainWnd*> m_retired;
};

extern CWidgetManager* g_widgetManager;

#endif
