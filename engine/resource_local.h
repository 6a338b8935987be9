#ifndef ENGINE_RESOURCE_LOCAL_H
#define ENGINE_RESOURCE_LOCAL_H
/*
 * Resource-file state of the engine.
 */

struct EngineResources {
    char pathBuffer[260] = {};
    char iniBuffer[256] = {};   // Engine::Ini_GetString's result
};

#endif
