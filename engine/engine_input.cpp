/*
 * Input: the key table, the event queue and the mouse.
 */
#include "engine/engine_local.h"
#include "engine/input_local.h"

void Engine_Impl::InputConstruct() { input = std::make_unique<EngineInput>(); }
void Engine_Impl::InputDestruct() { input.reset(); }
void Engine_Impl::InitInput() {}
void Engine_Impl::ClearInputQueue() {}
void Engine_Impl::UpdateMouseOver() {}
void Engine_Impl::InputMessage(const PlatformMessage&) {}

void Engine_Impl::Input_GetMousePos(float* x, float* y) { *x = *y = 0; }
void Engine_Impl::Input_SetMousePos(float, float) {}
int Engine_Impl::Input_GetMouseWheel() { return 0; }
bool Engine_Impl::Input_IsMouseOver() { return false; }
bool Engine_Impl::Input_KeyDown(int) { return false; }
bool Engine_Impl::Input_KeyUp(int) { return false; }
bool Engine_Impl::Input_GetKeyState(int) { return false; }
const char* Engine_Impl::Input_GetKeyName(int) { return "?"; }
int Engine_Impl::Input_GetKey() { return 0; }
int Engine_Impl::Input_GetChar() { return 0; }
bool Engine_Impl::Input_GetEvent(engineInputEvent*) { return false; }
