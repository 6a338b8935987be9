#ifndef ENGINE_RESOURCE_LOCAL_H
#define ENGINE_RESOURCE_LOCAL_H
/*
 * Resource-file state of the engine.
 */

struct EngineResources {
    char pathBuffer[260] = {};
};

#endif
