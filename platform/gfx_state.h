#ifndef PLATFORM_GFX_STATE_H
#define PLATFORM_GFX_STATE_H
/*
 * The state every graphics device keeps: render states, texture-stage
 * states and transforms, with the defaults a new or reset device starts
 * from. Shared by the backends; not for the engine.
 */
#include <cstring>

#include "platform/gfx_device.h"

struct GfxStateBlock {
    uint32_t renderStates[GFX_RENDERSTATE_COUNT];
    uint32_t stageStates[GFX_STAGE_COUNT][GFX_STAGESTATE_COUNT];
    GfxMatrix world, view, projection;

    // The states of a device just made or reset; depth testing is on when
    // the device has an automatic depth buffer.
    void SetDefaults(bool autoDepth)
    {
        std::memset(renderStates, 0, sizeof(renderStates));
        std::memset(stageStates, 0, sizeof(stageStates));
        renderStates[GFXRS_ZENABLE] = autoDepth ? 1 : 0;
        renderStates[GFXRS_ZWRITEENABLE] = 1;
        renderStates[GFXRS_ALPHATESTENABLE] = 0;
        renderStates[GFXRS_SRCBLEND] = GFXBLEND_ONE;
        renderStates[GFXRS_DESTBLEND] = GFXBLEND_ZERO;
        renderStates[GFXRS_CULLMODE] = GFXCULL_CCW;
        renderStates[GFXRS_ZFUNC] = GFXCMP_LESSEQUAL;
        renderStates[GFXRS_ALPHAREF] = 0;
        renderStates[GFXRS_ALPHAFUNC] = GFXCMP_ALWAYS;
        renderStates[GFXRS_ALPHABLENDENABLE] = 0;
        renderStates[GFXRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
        renderStates[GFXRS_CLIPPING] = 1;
        renderStates[GFXRS_LIGHTING] = 1;
        for (int s = 0; s < GFX_STAGE_COUNT; ++s) {
            uint32_t* t = stageStates[s];
            t[GFXTSS_COLOROP] = s == 0 ? GFXTOP_MODULATE : GFXTOP_DISABLE;
            t[GFXTSS_COLORARG1] = GFXTA_TEXTURE;
            t[GFXTSS_COLORARG2] = GFXTA_CURRENT;
            t[GFXTSS_ALPHAOP] = s == 0 ? GFXTOP_SELECTARG1 : GFXTOP_DISABLE;
            t[GFXTSS_ALPHAARG1] = GFXTA_TEXTURE;
            t[GFXTSS_ALPHAARG2] = GFXTA_CURRENT;
            t[GFXTSS_TEXCOORDINDEX] = uint32_t(s);
            t[GFXTSS_ADDRESSU] = GFXTADDRESS_WRAP;
            t[GFXTSS_ADDRESSV] = GFXTADDRESS_WRAP;
            t[GFXTSS_MAGFILTER] = GFXTEXF_POINT;
            t[GFXTSS_MINFILTER] = GFXTEXF_POINT;
            t[GFXTSS_MIPFILTER] = GFXTEXF_NONE;
            t[GFXTSS_MAXANISOTROPY] = 1;
        }
        world = view = projection = MatrixIdentity();
    }

    static bool ValidRenderState(int state) { return state > 0 && state < GFX_RENDERSTATE_COUNT; }
    static bool ValidStageState(int stage, int type)
    {
        return stage >= 0 && stage < GFX_STAGE_COUNT && type > 0 && type < GFX_STAGESTATE_COUNT;
    }
    GfxMatrix* Transform(int id)
    {
        switch (id) {
        case GFXTS_WORLD: return &world;
        case GFXTS_VIEW: return &view;
        case GFXTS_PROJECTION: return &projection;
        default: return nullptr;
        }
    }
};

#endif
