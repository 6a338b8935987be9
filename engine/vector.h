/*
 * Adds, scales, measures and turns pairs of floats. The plain operators return new vectors, while
 * the compound ones, Normalize and Rotate change the object and return it for chaining. Normalize
 * relies on InvSqrt, so its lengths come out only close to 1.
 */
#ifndef ENGINE_VECTOR_H
#define ENGINE_VECTOR_H
/*
 * The engine's 2-D vector and its helpers (used by the particle code).
 */
#include <cmath>
#include <cstdint>
#include <cstring>

// The fast inverse square root: one Newton step from a bit-level guess.
inline float InvSqrt(float x)
{
    uint32_t i;
    std::memcpy(&i, &x, sizeof(i));
    // Halving the bits roughly halves the exponent, and subtracting negates it. For x = 4 the
    // guess is about 0.483, which the step below improves to 0.499.
    i = 0x5F3759DFu - (i >> 1);
    float y;
    std::memcpy(&y, &i, sizeof(y));
    return y * (1.5f - x * 0.4999f * y * y);
}

struct engineVector {
    float x, y;

    engineVector(float _x = 0, float _y = 0) : x(_x), y(_y) {}

    engineVector operator-() const { return engineVector(-x, -y); }
    engineVector operator-(const engineVector& v) const { return engineVector(x - v.x, y - v.y); }
    engineVector operator+(const engineVector& v) const { return engineVector(x + v.x, y + v.y); }
    engineVector& operator-=(const engineVector& v) { x -= v.x; y -= v.y; return *this; }
    engineVector& operator+=(const engineVector& v) { x += v.x; y += v.y; return *this; }
    // Compares exactly, without a tolerance for rounding.
    bool operator==(const engineVector& v) const { return x == v.x && y == v.y; }
    bool operator!=(const engineVector& v) const { return !(*this == v); }
    engineVector operator/(float s) const { return engineVector(x / s, y / s); }
    engineVector operator*(float s) const { return engineVector(x * s, y * s); }
    engineVector& operator*=(float s) { x *= s; y *= s; return *this; }

    float Dot(const engineVector& v) const { return x * v.x + y * v.y; }
    float Length() const { return std::sqrt(Dot(*this)); }
    // The angle of the vector (atan2), or with another vector the angle between them.
    float Angle(const engineVector* v = nullptr) const
    {
        if (v) {
            // Works on copies, so neither vector is changed.
            engineVector s = *this, t = *v;
            s.Normalize();
            t.Normalize();
            return std::acos(s.Dot(t));
        }
        return std::atan2(y, x);
    }
    engineVector& Normalize()
    {
        // A zero vector stays zero, because InvSqrt(0) is large but finite.
        float rc = InvSqrt(Dot(*this));
        x *= rc;
        y *= rc;
        return *this;
    }
    engineVector& Rotate(float a)
    {
        // The new y still needs the old x, so the new x waits in v.
        float v = x * std::cos(a) - y * std::sin(a);
        y = x * std::sin(a) + y * std::cos(a);
        x = v;
        return *this;
    }
};

inline engineVector operator*(float s, const engineVector& v)
{
    return v * s;
}

#endif
