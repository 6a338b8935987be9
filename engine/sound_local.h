#ifndef ENGINE_SOUND_LOCAL_H
#define ENGINE_SOUND_LOCAL_H
/*
 * The engine's own sound layer keeps no state: no sound library is bound.
 */

struct EngineSound {
};

#endif
