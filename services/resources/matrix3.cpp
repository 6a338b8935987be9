/*
 * 2-D affine transforms as 3 by 3 row-vector matrices.
 */
#include "services/resources/matrix3.h"

#include <cmath>

// Points are row vectors, so the translation sits in the third row and Multiply(a, b) gives the
// transform that applies a first, then b.
CMatrix3::CMatrix3() { SetIdentity(); }

void CMatrix3::Multiply(const CMatrix3& a, const CMatrix3& b, CMatrix3& result)
{
    // The product is built in a local array so that result may be the same object as a or b.
    float r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            result.m[i][j] = r[i][j];
}

void CMatrix3::SetIdentity()
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = i == j ? 1.0f : 0.0f;
}

void CMatrix3::SetScale(float sx, float sy)
{
    SetIdentity();
    m[0][0] = sx;
    m[1][1] = sy;
}

void CMatrix3::SetTranslation(float tx, float ty)
{
    SetIdentity();
    m[2][0] = tx;
    m[2][1] = ty;
}

void CMatrix3::SetRotationAbout(float angle, float cx, float cy)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    // T(-c) * R * T(c), written out.
    SetIdentity();
    m[0][0] = c;
    m[0][1] = s;
    m[1][0] = -s;
    m[1][1] = c;
    // This translation keeps (cx, cy) fixed: a quarter turn about (10, 0) has c = 0 and s = 1,
    // giving (10, -10), and Transform maps (10, 0) to itself.
    m[2][0] = -cx * c + cy * s + cx;
    m[2][1] = -cx * s - cy * c + cy;
}

void CMatrix3::Transform(float x, float y, float* outX, float* outY) const
{
    *outX = x * m[0][0] + y * m[1][0] + m[2][0];
    *outY = x * m[0][1] + y * m[1][1] + m[2][1];
}
