#ifndef PLATFORM_MATRIX_H
#define PLATFORM_MATRIX_H
/*
 * 4x4 single-precision matrices for row vectors: a point p is transformed as
 * p x M, so in a product A x B the transform A applies first, and a
 * translation sits in the fourth row. m[r][c] is the element of row r + 1 and
 * column c + 1 (m[3][0] is "m41").
 */
#include <cmath>

struct GfxMatrix {
    float m[4][4];
};

inline GfxMatrix MatrixIdentity()
{
    GfxMatrix r {};
    r.m[0][0] = r.m[1][1] = r.m[2][2] = r.m[3][3] = 1.0f;
    return r;
}

inline GfxMatrix MatrixScaling(float sx, float sy, float sz)
{
    GfxMatrix r {};
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    r.m[3][3] = 1.0f;
    return r;
}

inline GfxMatrix MatrixTranslation(float x, float y, float z)
{
    GfxMatrix r = MatrixIdentity();
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

// Rotation about the y axis by angle radians: x towards -z for a positive angle.
inline GfxMatrix MatrixRotationY(float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    GfxMatrix r = MatrixIdentity();
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

// Rotation about the z axis by angle radians: x towards y for a positive angle.
inline GfxMatrix MatrixRotationZ(float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    GfxMatrix r = MatrixIdentity();
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

// a x b: a applies first.
inline GfxMatrix MatrixMultiply(const GfxMatrix& a, const GfxMatrix& b)
{
    GfxMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// The left-handed off-centre orthographic projection: x from left to right
// and y from bottom to top map to -1 .. 1, z from zn to zf to 0 .. 1.
inline GfxMatrix MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zn, float zf)
{
    GfxMatrix r {};
    r.m[0][0] = 2.0f / (right - left);
    r.m[1][1] = 2.0f / (top - bottom);
    r.m[2][2] = 1.0f / (zf - zn);
    r.m[3][0] = (left + right) / (left - right);
    r.m[3][1] = (top + bottom) / (bottom - top);
    r.m[3][2] = zn / (zn - zf);
    r.m[3][3] = 1.0f;
    return r;
}

// The point (x, y, z, 1) transformed by m; w is returned in *w when not null.
inline void MatrixTransformPoint(const GfxMatrix& m, float x, float y, float z, float out[3], float* w = nullptr)
{
    float v[4];
    for (int j = 0; j < 4; ++j)
        v[j] = x * m.m[0][j] + y * m.m[1][j] + z * m.m[2][j] + m.m[3][j];
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
    if (w)
        *w = v[3];
}

#endif
