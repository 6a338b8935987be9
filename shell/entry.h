#ifndef SHELL_ENTRY_H
#define SHELL_ENTRY_H

struct Platform;

// The program: start-up, the frame loop and tear-down on the given platform,
// which becomes g_platform for the run. Returns the process exit code.
int GameMain(Platform* platform);

#endif
