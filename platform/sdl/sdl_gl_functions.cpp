/*
 * Looks the OpenGL functions up through SDL.
 */
#include "platform/sdl/sdl_gl_functions.h"

#include <SDL.h>

#include <cstring>

// Stops at the first name without an address: earlier members stay set and later ones untouched,
// so the table is usable only after true.
bool GlFunctions::Load(const char** missing)
{
// Clear becomes the literal "glClear", so *missing stays valid after the return.
#define SDLGL_LOAD(type, name)                                                  \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));           \
    if (!name) {                                                                \
        if (missing)                                                            \
            *missing = "gl" #name;                                              \
        return false;                                                           \
    }
    SDLGL_FUNCTIONS(SDLGL_LOAD)
#undef SDLGL_LOAD
    return true;
}

bool GlFunctions::HasExtension(const char* name) const
{
    GLint count = 0;
    // A core profile has no single extension string, hence the count and indexed reads.
    GetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* ext = reinterpret_cast<const char*>(GetStringi(GL_EXTENSIONS, GLuint(i)));
        // Whole names are compared; a shared prefix does not match.
        if (ext && std::strcmp(ext, name) == 0)
            return true;
    }
    return false;
}
