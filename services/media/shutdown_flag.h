#ifndef SERVICES_MEDIA_SHUTDOWN_FLAG_H
#define SERVICES_MEDIA_SHUTDOWN_FLAG_H
/*
 * The program is shutting down: set once by the start-up's tear-down,
 * before anything is deleted, and read by threads that must stop touching
 * the game's objects from then on (the video frame copy). Any thread.
 */
#include <atomic>

extern std::atomic<bool> g_shuttingDown;

#endif
