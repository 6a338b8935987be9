#ifndef ENGINE_INPUT_LOCAL_H
#define ENGINE_INPUT_LOCAL_H
/*
 * Input state of the engine.
 */

struct EngineInput {
};

#endif
