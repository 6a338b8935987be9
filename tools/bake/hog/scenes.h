#ifndef TOOLS_BAKE_HOG_SCENES_H
#define TOOLS_BAKE_HOG_SCENES_H
/*
 * The backgrounds of the picture games, painted in code: busy rooms and
 * streets full of things that are not the ones a player looks for.
 */
#include <cstdint>
#include <string>

#include "tools/bake/draw/image.h"

namespace bake::hog {

// A seeded generator for the scenes' scatter (the same seed, the same picture).
class Dice {
public:
    explicit Dice(uint32_t seed) : m_state(seed * 2654435761u + 12345u) {}
    // 0 .. 1.
    float Unit();
    // lo .. hi.
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
    int Int(int lo, int hi) { return lo + int(Unit() * float(hi - lo + 1) * 0.9999f); }

private:
    uint32_t m_state;
};

// The hidden-object scenes' backgrounds, 1366 by 768 ("study", "harbour");
// false for a theme there is none of. With frontOnly, only what stands in
// front of the hiding places is drawn (on a clear canvas): the maker cuts
// it out of the objects' pictures so that they lie behind it.
bool DrawHogScene(const std::string& theme, Image& img, uint32_t seed, bool frontOnly = false);

// The find-the-difference pictures ("garden", "village"), 683 by 690. The
// variant's bits switch the picture's differences on; false for an unknown
// theme. DifferenceCount tells how many bits a theme has.
bool DrawFtdScene(const std::string& theme, Image& img, uint32_t variant);
int FtdDifferenceCount(const std::string& theme);

} // namespace bake::hog

#endif
