#ifndef BENCH_SUPPORT_DRAW_TAP_H
#define BENCH_SUPPORT_DRAW_TAP_H
/*
 * The draw tap: a graphics system that wraps the platform's own and hands
 * the engine devices that pass every call straight through to the real
 * device, writing down on the way what a frame asked for: each draw with
 * its vertices (indices resolved), textures, render and stage states,
 * transforms, viewport and target, each clear, each switch of the target.
 * Present closes the frame.
 *
 * Resources are the real device's own (nothing is wrapped); the tap reads
 * a draw's vertices and indices back with read-only locks. Its own time
 * is counted, so that a benchmark can take it off the engine's.
 */
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/gfx_device.h"
#include "platform/headless/recording_device.h"

struct TapCommand {
    enum Kind { Target, Clear, Draw } kind = Draw;
    uint32_t target = 0;    // Target: the render-target texture's handle, 0 for the back buffer
    uint32_t clearFlags = 0; // Clear: GFXCLEAR_*, colour, depth, the viewport cleared
    uint32_t clearColour = 0;
    float clearZ = 1;
    GfxViewport viewport;
    RecordedDraw draw {};    // Draw
};

struct DrawTap {
    // Writes frames down while true; passes calls through only while false.
    bool recording = true;
    // The frame being drawn, and the one presented last.
    std::vector<TapCommand> frame;
    std::vector<TapCommand> lastFrame;
    // Milliseconds the tap spent writing the last presented frame down.
    double lastRecordMs = 0;
    double recordMs = 0;
    // The handles of the textures made as render targets.
    std::unordered_set<uint32_t> renderTargets;
    // The live device (null before it is made).
    GfxDevice* device = nullptr;
    // Runs after each Present that succeeded.
    std::function<void()> onPresent;
};

// The wrapping system; the real one is kept and freed with it.
std::unique_ptr<GfxSystem> DrawTap_Wrap(std::unique_ptr<GfxSystem> real, DrawTap* tap);

#endif
