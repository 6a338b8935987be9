#ifndef EFFECTS_LIGHTNING_LOCAL_H
#define EFFECTS_LIGHTNING_LOCAL_H
// Helpers shared by the lightning effect and its bolts.
#include <climits>
#include <cmath>
#include <cstdint>

// trunc(v) as an int, saturating at the limits of int; NaN gives 0.
inline int LightningTrunc(double v)
{
    if (!(v == v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

// The alpha byte trunc(a * 255 + 0.5), kept within 0 .. 255.
inline uint32_t LightningAlphaByte(double a)
{
    int v = LightningTrunc(a * 255.0 + 0.5);
    return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

#endif
