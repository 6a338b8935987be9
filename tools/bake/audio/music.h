#ifndef TOOLS_BAKE_AUDIO_MUSIC_H
#define TOOLS_BAKE_AUDIO_MUSIC_H
/*
 * A small composer for the demo music: a chord progression played by a pad,
 * a bass, an arpeggio and a lead melody drawn from a seeded walk over the
 * key's scale, with soft percussion, then reverb. The same style always
 * gives the same samples.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "tools/bake/audio/synth.h"

namespace bake {

struct MusicStyle {
    int rate = 44100;
    float bpm = 80;
    int beatsPerBar = 4;
    // One chord per bar, repeated to fill the form: "Am", "F", "C", "G7",
    // "Dm7", "Esus4", "Bbmaj7", "Cadd9", "Bdim".
    std::vector<std::string> progression{"C", "Am", "F", "G"};
    // Sections by letter; each letter is phraseBars bars of its own melody
    // (a repeated letter repeats its melody with small changes).
    std::string form = "AABA";
    int phraseBars = 4;
    uint32_t seed = 1;
    std::string lead = "bell";   // bell, pluck, flute, none
    std::string pad = "warm";    // warm, glass, none
    std::string arp = "up";      // up, updown, broken, none
    bool bass = true;
    std::string drums = "none";  // none, soft, shaker
    float reverb = 0.35f;
    float tail = 2.0f;           // seconds of ring-out after the last bar
};

// Parses a chord symbol into its root (MIDI pitch class) and intervals in
// semitones above it; false for text that is not a chord.
bool ParseChord(const std::string& symbol, int* root, std::vector<int>* intervals);

// Composes the piece as 16-bit-ready stereo float samples peaking at 0.89.
// An empty progression or form gives an empty sound.
Sound ComposeMusic(const MusicStyle& style);

} // namespace bake

#endif
