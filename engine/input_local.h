#ifndef ENGINE_INPUT_LOCAL_H
#define ENGINE_INPUT_LOCAL_H
/*
 * Input state of the engine: the frame's keys, the queued events and the mouse.
 */
#include <cstdint>
#include <deque>

#include "engine/engine.h"

// Bits of a key-table entry.
enum : uint8_t {
    INPUT_KEY_WENTDOWN = 1, // the key or button went down this frame
    INPUT_KEY_WENTUP = 2,   // it went up this frame
};

struct EngineInput {
    int lastKey = 0;        // the frame's last key or button down
    int lastChar = 0;       // and its character
    int wheel = 0;          // wheel steps summed over the frame
    float mouseX = 0;       // back-buffer pixels of the client area, clamped to the screen
    float mouseY = 0;
    bool mouseOver = false;
    bool captured = false;  // a button is down and the window holds the mouse
    uint8_t keys[256] = {}; // INPUT_KEY_* bits by virtual-key code
    std::deque<engineInputEvent> queue; // oldest first
};

#endif
