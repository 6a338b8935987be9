#ifndef EFFECTS_COLOUR_LOCAL_H
#define EFFECTS_COLOUR_LOCAL_H
/*
 * Packing colour channels of the effects into vertex colours. Internal to
 * effects/.
 */
#include <cstdint>

// A channel already scaled to 0..255, truncated to a byte. Values outside
// (and NaN) are clamped, so a drifting colour never spills into the
// neighbouring channels of the packed colour.
inline uint32_t ChannelByte(double scaled)
{
    if (!(scaled > 0.0))
        return 0;
    if (scaled >= 255.0)
        return 255;
    return uint32_t(scaled);
}

#endif
