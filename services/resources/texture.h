#ifndef SERVICES_RESOURCES_TEXTURE_H
#define SERVICES_RESOURCES_TEXTURE_H
/*
 * Drawable pictures and scene players.
 *
 * CTexture is a whole engine texture or a named region of a texture-pack
 * atlas, drawn as one engine quad. The resource cache makes and owns every
 * CTexture; callers keep the pointer and give it back only through
 * CResourceCache::ReleaseTexture, never delete it.
 *
 * A missing picture is a null CTexture*. The static forms of the drawing
 * calls take the picture first and do nothing for null, so a missing
 * picture simply does not appear:
 *     CTexture::Render(m_picture, x, y, alpha, 1.0, 0.0, false);
 *
 * Positions and sizes are in virtual-screen pixels (1366 by 768), angles in
 * radians (a positive angle turns clockwise on screen), alpha 0 to 1.
 * Main thread only.
 */
#include <cstdint>

#include "engine/engine.h"

class CMatrix3;
class CScene2D;

class CTexture {
public:
    // A whole-texture picture over the handle: coordinates cover the
    // image's own part of the (possibly padded) texture, position -1, size
    // the image's own size, no hot spot. The handle stays the caller's.
    explicit CTexture(HTEXTURE handle);
    // A region (x, y, w, h) of an atlas whose padded texture is atlasW by
    // atlasH; the atlas handle is not owned.
    CTexture(HTEXTURE atlas, int x, int y, int w, int h, int atlasW, int atlasH);

    // Draws the picture with its top-left corner at (x, y) (for a picture
    // with a hot spot: where that corner lies before turning), scaled and
    // turned (about the hot spot, else about the centre). Alpha 0 or a
    // picture of zero size draws nothing; alpha is clamped to 0..1. Additive
    // adds the picture to the screen instead of blending it. An unturned
    // picture without a hot spot is clipped to the screen's 0..1366.
    void Render(double x, double y, double alpha, double scale, double angle, bool additive) const;
    // Draws the rectangle (0, 0)..(width, height) with each corner mapped by m.
    void RenderQuad(const CMatrix3& m, double alpha, bool additive) const;
    // Draws the part left..right of the width and top..bottom of the height
    // (fractions 0 to 1), unscaled, alpha-blended, with its top-left at
    // (x + width * left, y + height * top).
    void RenderPart(double x, double y, double alpha, double left, double right, double top, double bottom) const;

    // Null-safe forms of the above.
    static void Render(const CTexture* t, double x, double y, double alpha, double scale, double angle, bool additive);
    static void RenderQuad(const CTexture* t, const CMatrix3& m, double alpha, bool additive);
    static void RenderPart(const CTexture* t, double x, double y, double alpha, double left, double right, double top,
                           double bottom);

    // The size in pixels; either pointer may be null.
    void GetSize(double* w, double* h) const;
    // The point (fractions of the size; 0.5, 0.5 is the centre) that the
    // picture turns about from now on.
    void SetHotSpot(double fx, double fy);
    // Sets the pixels of [x0, x1) by [y0, y1) to transparent black, cut to
    // the texture's own size, in the texture's pixel coordinates. Nothing
    // happens when the texture cannot be locked.
    void ClearRect(int x0, int y0, int x1, int y1);

    bool region = false;      // a texture-pack region: the handle belongs to the atlas
    double x = -1.0;          // the region's position in the atlas; -1 for a whole texture
    double y = -1.0;
    double width = 0.0;       // size in pixels
    double height = 0.0;
    float tx0 = 0.0f, ty0 = 0.0f, tx1 = 1.0f, ty1 = 1.0f;
    HTEXTURE texture = 0;
    bool hasHotSpot = false;
    float hotX = 0.0f, hotY = 0.0f;
};

// The alpha byte of a vertex colour: alpha clamped to 0..1 (NaN as 0), then
// (int)(alpha * 255 + 0.5).
uint32_t AlphaToByte(double alpha);

// Plays the frames of a cached scene at a frame rate. The scene stays the
// cache's: give it back with CResourceCache::ReleaseScene when done.
class CSceneAnimation {
public:
    // fps 0 (or less) stands still; otherwise one frame lasts 1 / fps
    // seconds. Restarts at frame 0 and turns looping on.
    void SetFps(double fps);
    void SetLoop(bool loop);
    // Advances by dt seconds: as many frames as have passed; at the end a
    // looping animation starts over, another stops on its last frame.
    void Update(double dt);
    // Draws the current frame (nothing for alpha 0 or no scene).
    void Render(double alpha, double x, double y, double angle, double scale) const;

    CScene2D* scene = nullptr; // not owned
    int frame = 0;
    double elapsed = 0.0;
    bool loop = true;
    double frameDuration = 1.0 / 30.0;
    uint8_t mirror = 0;
};

#endif
