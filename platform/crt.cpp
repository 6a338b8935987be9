#include "platform/crt.h"

namespace {
uint32_t g_crtState = 1;
}

void crt_srand(unsigned int seed)
{
    g_crtState = seed;
}

int crt_rand()
{
    g_crtState = g_crtState * 214013u + 2531011u;
    return int((g_crtState >> 16) & 0x7FFF);
}

size_t crt_random_index(size_t i)
{
    // A value r is built from as many 15-bit draws as it takes to cover
    // 0 .. i; r is drawn again when it falls in the uneven top slice.
    const size_t range = i + 1;
    for (;;) {
        uint64_t r = 0;
        uint64_t m = 0;
        do {
            r = (r << 15) | uint64_t(crt_rand());
            m = (m << 15) | 0x7FFF;
        } while (m < i);
        if (r / range < m / range || m % range == i)
            return size_t(r % range);
    }
}
