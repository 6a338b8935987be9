/*
 * LeakSanitizer reports leaks of the OpenGL drivers that SDL loads and
 * unloads again; once a driver is unloaded its frames cannot be named, so
 * the suppressions cannot match them. Keeping the drivers loaded for the
 * whole test run lets the suppressions file silence exactly those libraries.
 */
#include <dlfcn.h>

namespace {

struct KeepGlDrivers {
    KeepGlDrivers()
    {
        const char* libs[] = {
            "libEGL.so.1",
            "libEGL_mesa.so.0",
            "libGL.so.1",
            "libGLX_mesa.so.0",
            "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
        };
        for (const char* lib : libs)
            dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
    }
} g_keepGlDrivers;

} // namespace
