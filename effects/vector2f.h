#ifndef EFFECTS_VECTOR2F_H
#define EFFECTS_VECTOR2F_H

// A 2-D point or vector of the effects, in virtual pixels.
struct vector2f {
    float x, y;
};

#endif
