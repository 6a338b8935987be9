#ifndef EFFECTS_EMISSION_LOCAL_H
#define EFFECTS_EMISSION_LOCAL_H
/*
 * The number of particles one frame emits, shared by the particle and the
 * beam systems. Internal to effects/.
 */
#include <cmath>

// The whole particles of needed (rate times time plus the carried residue),
// at most limit; *residue gets the fraction, which is all that carries over.
// needed comes from a description, so it may be huge (a rate near INT_MAX,
// a tiny time divider) or NaN: it is held here, before it becomes a count,
// and what the pool cannot take is dropped rather than owed, so that an
// emitter never stays dead under a residue of billions.
inline int EmissionCount(float needed, int limit, float* residue)
{
    if (!std::isfinite(needed)) {
        *residue = 0.0f;
        return 0;
    }
    float whole = std::trunc(needed);
    *residue = needed - whole;
    if (whole <= 0.0f)
        return 0;
    if (whole >= float(limit))
        return limit;
    return int(whole);
}

#endif
