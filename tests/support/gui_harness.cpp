/*
 * Sets up the game's global singletons around a headless engine and drives its loop a bounded
 * number of frames at a time. Before a frame the idle hook moves the clock and runs the actions
 * due; Frame then counts it, and Render draws it, gathers its texts and decides whether the loop
 * ends. Tests read the results between runs. The engine's callbacks are static, so they find the
 * harness through one global pointer, which allows a single harness at a time.
 */
#include "support/gui_harness.h"

#include <algorithm>
#include <cassert>

#include "gui/cursor.h"
#include "gui/pictures_set.h"
#include "gui/render_list.h"
#include "gui/widget.h"
#include "platform/headless/recording_device.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "services/media/sound_manager.h"
#include "services/persistence/profiles.h"
#include "services/persistence/settings.h"
#include "services/resources/font.h"
#include "services/resources/resource_cache.h"
#include "shell/app.h"
#include "shell/entry.h"

namespace {
GuiHarness* g_harness = nullptr;
}

GuiHarness::GuiHarness(HeadlessOptions options)
    : env(options)
{
    assert(!g_harness);
    g_harness = this;
    // May yield null: the singletons are still built, but the run functions then return without
    // running a frame.
    engine = env.StartEngine();
    renderList = std::make_unique<CRenderList>();
    g_renderList = renderList.get();
    widgets = std::make_unique<CWidgetManager>();
    g_widgetManager = widgets.get();
    updaters = std::make_unique<CUpdaterList>();
    g_updaters = updaters.get();
    cache = std::make_unique<CResourceCache>();
    g_resourceCache = cache.get();
    settings = std::make_unique<CSettings>();
    g_settings = settings.get();
    if (engine) {
        // The path and the stored choices, but the window the engine started in.
        settings->Init();
        // Init may have loaded a stored fullscreen choice, so it is overridden after the load.
        settings->Fullscreen = false;
        engine->System_SetStateBool(ENGINE_WINDOWED, true);
    }
    profiles = std::make_unique<CProfiles>();
    g_profiles = profiles.get();
    profiles->Load();
    cursor = std::make_unique<CCursor>();
    g_cursor = cursor.get();
    cursor->Init();
    sound = std::make_unique<CSoundManager>();
    g_soundManager = sound.get();
    sound->Init();
    app = std::make_unique<CBrackwynApp>();
    app->state = APP_STATE_GAME;
    g_app = app.get();
    g_fontDrawObserver = OnText;

    env.Windows().idleHook = [this] {
        env.Clock().Advance(frameMs);
        // Frame has not yet counted the coming frame, hence the + 1.
        int next = m_frame + 1;
        auto range = m_actions.equal_range(next);
        // The due actions are copied out and erased before any runs, so an action can call At
        // without disturbing the range being walked. Those for the same frame run in the order
        // they were added.
        std::vector<std::function<void()>> due;
        for (auto it = range.first; it != range.second; ++it)
            due.push_back(it->second);
        m_actions.erase(range.first, range.second);
        for (auto& a : due)
            a();
    };
    if (engine) {
        engine->System_SetStateFunc(ENGINE_FRAMEFUNC, Frame);
        engine->System_SetStateFunc(ENGINE_RENDERFUNC, Render);
        engine->System_SetStateBool(ENGINE_DONTSUSPEND, true);
    }
}

GuiHarness::~GuiHarness()
{
    g_fontDrawObserver = nullptr;
    if (widgets)
        widgets->Clear();
    // The global stays set until the widgets are gone, because a widget's destructor may still use
    // it to leave the main window.
    widgets.reset();
    g_widgetManager = nullptr;
    // As the game tears down: after the windows, before the lists and the cache.
    g_app = nullptr;
    app.reset();
    g_cursor = nullptr;
    cursor.reset();
    g_profiles = nullptr;
    profiles.reset();
    if (sound)
        sound->Shutdown();
    g_soundManager = nullptr;
    sound.reset();
    updaters.reset();
    g_updaters = nullptr;
    renderList.reset();
    g_renderList = nullptr;
    cache.reset();
    g_resourceCache = nullptr;
    // Settings go last of the singletons; env, the first member declared, is destroyed only after
    // this body and so outlives them all.
    g_settings = nullptr;
    settings.reset();
    g_harness = nullptr;
}

bool GuiHarness::Frame()
{
    GuiHarness* h = g_harness;
    // Counted before the game's step, so code running inside the first frame sees 1.
    h->m_frame++;
    return FrameFunc();
}

bool GuiHarness::Render()
{
    GuiHarness* h = g_harness;
    h->m_collecting.clear();
    RenderFunc();
    // Published before the stop test, so a RunUntil condition can already search this frame's
    // texts.
    h->m_texts = h->m_collecting;
    // The loop ends once the frame is drawn, so the last frame can be read.
    if (h->m_frame >= h->m_stopAt || (h->m_until && h->m_until()))
        g_platform->windows->PostQuit(0);
    return false;
}

void GuiHarness::OnText(const CFont* font, double x, double y, const char* text, uint32_t colour, double scale)
{
    if (g_harness)
        g_harness->m_collecting.push_back(DrawnText { font, x, y, text ? text : "", colour, scale });
}

void GuiHarness::RunFrames(int n)
{
    if (!engine || n <= 0)
        return;
    // m_frame counts across runs: after 10 frames, RunFrames(5) stops at 15.
    m_stopAt = m_frame + n;
    m_until = nullptr;
    engine->System_Start();
}

bool GuiHarness::RunUntil(const std::function<bool()>& pred, int maxFrames)
{
    if (!engine)
        return false;
    m_stopAt = m_frame + maxFrames;
    m_until = pred;
    engine->System_Start();
    m_until = nullptr;
    // Asked once more because the loop may have ended on the frame limit without asking. The
    // condition must therefore bear repeated calls; one that is true from the start still costs a
    // frame.
    return pred();
}

void GuiHarness::At(int frame, std::function<void()> action)
{
    // Stored as an absolute number: At(3) after frame 10 means frame 13. frame must be at least 1,
    // and an action not reached in this run waits for a later one.
    m_actions.emplace(m_frame + frame, std::move(action));
}

std::vector<DrawnQuad> GuiHarness::Quads() const
{
    std::vector<DrawnQuad> out;
    RecordingDevice* dev = Recording_Device();
    if (!dev)
        return out;
    for (const RecordedDraw& d : dev->lastFrame) {
        if (d.primitiveType != GFXPT_TRIANGLELIST)
            continue;
        // The engine draws quads as (n, n+1, n+2) and (n+2, n+3, n).
        for (size_t i = 0; i + 5 < d.vertices.size(); i += 6) {
            // Six vertices make a quad; index 3 repeats corner 2 and index 5 repeats corner 0, so
            // the fourth corner is at 4.
            const RecordedVertex* v[4] = { &d.vertices[i], &d.vertices[i + 1], &d.vertices[i + 2], &d.vertices[i + 4] };
            DrawnQuad q;
            q.texture = d.texture[0];
            q.texture1 = d.texture[1];
            // The edges are the bounding box, so they hold for flipped or rotated quads too, while
            // colours and texture coordinates keep the vertex order.
            q.left = std::min({ v[0]->x, v[1]->x, v[2]->x, v[3]->x });
            q.right = std::max({ v[0]->x, v[1]->x, v[2]->x, v[3]->x });
            q.top = std::min({ v[0]->y, v[1]->y, v[2]->y, v[3]->y });
            q.bottom = std::max({ v[0]->y, v[1]->y, v[2]->y, v[3]->y });
            for (int k = 0; k < 4; ++k)
                q.colour[k] = v[k]->col;
            q.u0 = v[0]->u0;
            q.v0 = v[0]->v0;
            q.u1 = v[2]->u0;
            q.v1 = v[2]->v0;
            out.push_back(q);
        }
    }
    return out;
}

std::vector<DrawnQuad> GuiHarness::QuadsWithTexture(HTEXTURE texture) const
{
    std::vector<DrawnQuad> all = Quads();
    std::vector<DrawnQuad> out;
    for (const DrawnQuad& q : all)
        if (q.texture == texture)
            out.push_back(q);
    return out;
}

// The pointer leads into m_texts and is good only until the next frame is drawn. An empty
// substring matches the first text.
const DrawnText* GuiHarness::FindText(const std::string& substring) const
{
    for (const DrawnText& t : m_texts)
        if (t.text.find(substring) != std::string::npos)
            return &t;
    return nullptr;
}
