#ifndef SERVICES_RESOURCES_MATRIX3_H
#define SERVICES_RESOURCES_MATRIX3_H
/*
 * A 3 by 3 float matrix for 2-D affine transforms.
 *
 * Row vectors: a point (x, y) maps to (x, y, 1) times the matrix, so the
 * translation sits in the third row and A times B applies A first, then B.
 */

class CMatrix3 {
public:
    // The identity.
    CMatrix3();

    // result = a times b. result may be a or b.
    static void Multiply(const CMatrix3& a, const CMatrix3& b, CMatrix3& result);

    // Each setter replaces the whole matrix.
    void SetIdentity();
    void SetScale(float sx, float sy);
    void SetTranslation(float tx, float ty);
    // Translation by (-cx, -cy), the rotation (cos, sin in the first row,
    // -sin, cos in the second), then translation by (cx, cy). Radians; with
    // the screen's y axis pointing down a positive angle turns clockwise.
    void SetRotationAbout(float angle, float cx, float cy);

    // The image of the point (x, y).
    void Transform(float x, float y, float* outX, float* outY) const;

    // Nine floats, row by row.
    float m[3][3];
};

#endif
