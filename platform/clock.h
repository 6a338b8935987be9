#ifndef PLATFORM_CLOCK_H
#define PLATFORM_CLOCK_H
#include <cstdint>

// The millisecond clock and sleeping.
class PlatformClock {
public:
    virtual ~PlatformClock() = default;
    // Milliseconds since an arbitrary start; a 32-bit counter that wraps.
    virtual uint32_t Milliseconds() = 0;
    virtual void Sleep(uint32_t ms) = 0;
};

#endif
