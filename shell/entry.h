#ifndef SHELL_ENTRY_H
#define SHELL_ENTRY_H

struct Platform;

class Engine;

// The program: start-up, the frame loop and tear-down on the given platform,
// which becomes g_platform for the run. Returns the process exit code: 0
// after a run, 1 when the start failed (no engine, no "data.bin", the system
// could not start). create makes the engine; tests pass one that fails.
int GameMain(Platform* platform, Engine* (*create)(int version) = nullptr);

// The engine's frame and render callbacks: one frame of the game (input to
// the settings and the widgets, the updaters, the widget windows, the
// application step, cursor, sound, end-of-frame steps, video mode, play
// time) and its drawing. Both need every singleton of the start-up; tests
// drive them through the GUI harness. Always false.
bool FrameFunc();
bool RenderFunc();

#endif
