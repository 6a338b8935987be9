#ifndef TESTS_SUPPORT_GUI_HARNESS_H
#define TESTS_SUPPORT_GUI_HARNESS_H
/*
 * A headless engine that runs the game's real frames for GUI, shell and
 * game tests.
 *
 * The engine starts on the headless platform with the recording graphics
 * device; every singleton the game's frame needs exists as in the game:
 * render list, widget manager, updater list, resource cache, settings (a
 * window, as the engine was started), profiles (read from the per-user
 * folder, the stage list from the program folder), cursor, sound manager
 * (on the memory sound device) and an application object already in the
 * game state, whose step therefore does nothing. Each frame takes a fixed
 * time (frameMs); actions scheduled for a frame run before that frame's
 * messages are taken, so they can push input (Windows().Click(...)) or
 * change anything. The frame and the drawing are the game's own FrameFunc
 * and RenderFunc. Afterwards a test reads what the last frame drew.
 */
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "support/test_support.h"

class CBrackwynApp;
class CCursor;
class CFont;
class CProfiles;
class CRenderList;
class CSettings;
class CSoundManager;
class CUpdaterList;
class CWidgetManager;
class CResourceCache;

// One quad the last frame drew (two triangles of an engine quad batch).
struct DrawnQuad {
    HTEXTURE texture = 0;         // stage 0
    HTEXTURE texture1 = 0;        // stage 1 (a two-texture quad), else 0
    float left = 0, top = 0, right = 0, bottom = 0;
    uint32_t colour[4] = {};      // top-left, top-right, bottom-right, bottom-left
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0; // texture coordinates of the top-left and bottom-right
    int Alpha() const { return int(colour[0] >> 24); }
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
};

// One text a font drew in the last frame.
struct DrawnText {
    const CFont* font = nullptr;
    double x = 0, y = 0;
    std::string text;
    uint32_t colour = 0;
    double scale = 1.0;
    int Alpha() const { return int(colour >> 24); }
};

class GuiHarness {
public:
    explicit GuiHarness(HeadlessOptions options = HeadlessOptions());
    ~GuiHarness();
    GuiHarness(const GuiHarness&) = delete;
    GuiHarness& operator=(const GuiHarness&) = delete;

    HeadlessWindowSystem& Windows() { return env.Windows(); }
    TempDir& Program() { return env.programDir; }

    // Runs n frames of frameMs each.
    void RunFrames(int n);
    // Runs frames until pred is true after a frame, at most maxFrames; true when it became true.
    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 1000);
    // Runs action before the messages of frame number frame (1 = the next frame run).
    void At(int frame, std::function<void()> action);
    int FramesRun() const { return m_frame; }
    float FrameSeconds() const { return float(frameMs) / 1000.0f; }

    // What the last frame drew.
    std::vector<DrawnQuad> Quads() const;
    std::vector<DrawnQuad> QuadsWithTexture(HTEXTURE texture) const;
    const std::vector<DrawnText>& Texts() const { return m_texts; }
    // The first text of the last frame that contains the substring, or null.
    const DrawnText* FindText(const std::string& substring) const;

    HeadlessEnv env;
    Engine* engine = nullptr;
    uint32_t frameMs = 16;
    std::unique_ptr<CRenderList> renderList;
    std::unique_ptr<CUpdaterList> updaters;
    std::unique_ptr<CWidgetManager> widgets;
    std::unique_ptr<CResourceCache> cache;
    std::unique_ptr<CSettings> settings;
    std::unique_ptr<CProfiles> profiles;
    std::unique_ptr<CCursor> cursor;
    std::unique_ptr<CSoundManager> sound;
    std::unique_ptr<CBrackwynApp> app;

private:
    static bool Frame();
    static bool Render();
    static void OnText(const CFont* font, double x, double y, const char* text, uint32_t colour, double scale);

    int m_frame = 0;
    int m_stopAt = 0;
    std::function<bool()> m_until;
    std::multimap<int, std::function<void()>> m_actions;
    std::vector<DrawnText> m_texts;
    std::vector<DrawnText> m_collecting;
};

#endif
