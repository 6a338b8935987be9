/*
 * quillmoor6: the game on the SDL platform.
 */
#include <cstdio>

#include "platform/platform.h"
#include "shell/entry.h"

int main()
{
    std::unique_ptr<Platform> platform = Platform_Create("sdl");
    if (!platform) {
        std::fprintf(stderr, "Cannot initialize system\n");
        return 1;
    }
    return GameMain(platform.get());
}
