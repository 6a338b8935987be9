#ifndef ENGINE_GFX_LOCAL_H
#define ENGINE_GFX_LOCAL_H
/*
 * Graphics state of the engine.
 */

struct EngineGfx {
};

#endif
