#ifndef PLATFORM_CRT_H
#define PLATFORM_CRT_H
/*
 * The game's second random generator, the one the Windows C runtime gives
 * through srand and rand: state = state * 214013 + 2531011, result
 * (state >> 16) & 0x7FFF, first state 1. Seeded solitaire deals depend on
 * this exact sequence, so glibc's rand must never stand in for it.
 * Main thread only.
 */
#include <cstddef>
#include <cstdint>
#include <utility>

enum { CRT_RAND_MAX = 0x7FFF };

void crt_srand(unsigned int seed);
int crt_rand();

// A uniform index in 0 .. i drawn from crt_rand the way the standard
// library's random shuffle of the Windows runtime draws it.
size_t crt_random_index(size_t i);

// std::random_shuffle over crt_rand: for i = 1 .. n-1, swap element i with a
// uniform j in 0 .. i.
template <typename It>
void crt_random_shuffle(It first, It last)
{
    size_t n = size_t(last - first);
    for (size_t i = 1; i < n; ++i) {
        size_t j = crt_random_index(i);
        using std::swap;
        swap(first[i], first[j]);
    }
}

#endif
