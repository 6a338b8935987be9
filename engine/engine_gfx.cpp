/*
 * Graphics: the device, display modes, widescreen fitting, drawing,
 * textures and render targets.
 */
#include "engine/engine_local.h"
#include "engine/gfx_local.h"

void Engine_Impl::GfxConstruct() { gfx = std::make_unique<EngineGfx>(); }
void Engine_Impl::GfxDestruct() { gfx.reset(); }
bool Engine_Impl::GfxInit() { return true; }
bool Engine_Impl::RestoreGraphics() { return false; }
void Engine_Impl::ReleaseGraphics() {}
void Engine_Impl::OnResize(int, int) {}
bool Engine_Impl::GfxDeviceExists() const { return false; }
bool Engine_Impl::GfxSceneActive() const { return false; }
void Engine_Impl::GfxApplyTextureFilter() {}
void Engine_Impl::GfxApplyPresentation(int) {}
void Engine_Impl::AdjustWindow() {}

void Engine_Impl::System_Snapshot(const char*) {}
bool Engine_Impl::Gfx_BeginScene(HTARGET) { return false; }
void Engine_Impl::Gfx_EndScene() {}
int Engine_Impl::Gfx_GetWideScreenBorder() { return 0; }
void Engine_Impl::Gfx_Clear(uint32_t) {}
void Engine_Impl::Gfx_RenderLine(float, float, float, float, uint32_t, float) {}
void Engine_Impl::Gfx_RenderTriple(const engineTriple*) {}
void Engine_Impl::Gfx_RenderQuad(const engineQuad*) {}
engineVertex* Engine_Impl::Gfx_StartBatch(int, HTEXTURE, int, int*) { return nullptr; }
void Engine_Impl::Gfx_FinishBatch(int) {}
void Engine_Impl::Gfx_SetClipping(int, int, int, int) {}
void Engine_Impl::Gfx_SetTransform(float, float, float, float, float, float, float) {}
HTARGET Engine_Impl::Target_Create(int, int, bool) { return 0; }
void Engine_Impl::Target_Free(HTARGET) {}
HTEXTURE Engine_Impl::Target_GetTexture(HTARGET) { return 0; }
HTEXTURE Engine_Impl::Texture_Create(int, int) { return 0; }
HTEXTURE Engine_Impl::Texture_Load(const char*, uint32_t, bool) { return 0; }
void Engine_Impl::Texture_Free(HTEXTURE) {}
int Engine_Impl::Texture_GetWidth(HTEXTURE, bool) { return 0; }
int Engine_Impl::Texture_GetHeight(HTEXTURE, bool) { return 0; }
uint32_t* Engine_Impl::Texture_Lock(HTEXTURE, bool, int, int, int, int) { return nullptr; }
void Engine_Impl::Texture_Unlock(HTEXTURE) {}
bool Engine_Impl::Gfx_GetDevice(GfxDevice**, GfxVertexBuffer**) { return false; }
void Engine_Impl::Gfx_RestoreRenderState() {}
void Engine_Impl::Gfx_RenderQuad2(const engineQuad2*) {}
bool Engine_Impl::ResetDevice() { return false; }
bool Engine_Impl::Gfx_CheckWideScreenMode(int, int) { return false; }
void Engine_Impl::Gfx_ScalePointToScreen(float*, float*) {}

void GetScreenScale(double* sx, double* sy)
{
    *sx = 1.0;
    *sy = 1.0;
}

void ScalePointToScreen(float* x, float* y)
{
    if (g_engine)
        g_engine->Gfx_ScalePointToScreen(x, y);
}
