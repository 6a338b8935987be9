/*
 * Composes a piece of music from a style description and renders it into a stereo sound. Chord
 * symbols become pitch classes and intervals, the first chord fixes the key, and a seeded
 * generator writes one melody for each section letter. The lead is mixed in section by section,
 * then pad, bass, arpeggio and drums bar by bar, all adding into the same Sound. Reverb, level and
 * edge fades run on the finished mix, so they must stay last. Random choices derive from the
 * style's seed, so changing the number or order of draws changes the tune.
 */
#include "tools/bake/audio/music.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace bake {

namespace {

// A small generator kept local so that a seed gives the same sequence with any standard library.
// It relies on unsigned 32-bit wraparound.
struct Rng {
    uint32_t state;
    // The multiplication spreads neighbouring seeds far apart, and the added constant gives seed 0
    // a non-zero start.
    explicit Rng(uint32_t seed) : state(seed * 2654435761u + 0x6D2B79F5u) {}
    uint32_t Next()
    {
        // mulberry32
        uint32_t z = (state += 0x6D2B79F5u);
        z = (z ^ (z >> 15)) * (z | 1u);
        z ^= z + (z ^ (z >> 7)) * (z | 61u);
        return z ^ (z >> 14);
    }
    // Both ends are included: Range(-2, 2) takes the remainder by 5, giving 0 to 4, and shifts it
    // to -2 to 2. hi must not be below lo.
    int Range(int lo, int hi) { return lo + int(Next() % uint32_t(hi - lo + 1)); }
    // Uses 24 bits, which a float holds exactly, so the result can be 0 but never rounds up to 1.
    float Unit() { return float(Next() & 0xFFFFFF) / float(0x1000000); }
};

// A root as a pitch class and its tones as semitones above that root. Octaves carry no meaning
// here; Tones and Has both work modulo 12.
struct Chord {
    int root = 0;
    std::vector<int> intervals;

    // Chord tones as MIDI notes in the octave from base upwards.
    std::vector<int> Tones(int base) const
    {
        std::vector<int> t;
        for (int i : intervals) {
            // The double modulo is needed because the C++ remainder of a negative number is
            // negative. Root 9 with intervals 0, 3, 7 and base 52 gives 57, 60 and 52, sorted to
            // 52, 57, 60. A ninth (14) folds into the same octave.
            int n = base + ((root + i - base) % 12 + 12) % 12;
            t.push_back(n);
        }
        std::sort(t.begin(), t.end());
        return t;
    }
    bool Has(int midi) const
    {
        for (int i : intervals)
            if (((midi - root - i) % 12 + 12) % 12 == 0)
                return true;
        return false;
    }
};

// One melody note: start and length in eighths from the phrase start.
struct MelodyNote {
    int start, length, midi;
};

// Note lengths in eighths, ended by 0. Each row adds up to 8, a bar of four beats; MakePhrase cuts
// rows down for shorter bars.
const int kRhythms[][8] = {
    {2, 2, 2, 2, 0},
    {3, 1, 2, 2, 0},
    {4, 2, 2, 0},
    {2, 1, 1, 4, 0},
    {6, 2, 0},
    {1, 1, 2, 2, 2, 0},
    {2, 2, 4, 0},
    {3, 3, 2, 0},
};

// Notes of the key from lo to hi in rising order, so that one index step in the melody is one
// scale step.
std::vector<int> ScaleNotes(int tonic, bool minor, int lo, int hi)
{
    static const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
    static const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
    const int* steps = minor ? kMinor : kMajor;
    std::vector<int> out;
    for (int n = lo; n <= hi; ++n)
        for (int k = 0; k < 7; ++k)
            if (((n - tonic - steps[k]) % 12 + 12) % 12 == 0)
                out.push_back(n);
    return out;
}

// On a tie the lower note wins. An empty scale gives index 0, which is not a valid element.
size_t NearestIndex(const std::vector<int>& scale, int midi)
{
    size_t best = 0;
    for (size_t i = 0; i < scale.size(); ++i)
        if (std::abs(scale[i] - midi) < std::abs(scale[best] - midi))
            best = i;
    return best;
}

// Walks the scale at random, at most two steps per note before corrections, over the chords that
// sound under the phrase. With resolve set, the closing note is pulled down to the tonic.
std::vector<MelodyNote> MakePhrase(const std::vector<Chord>& chords, size_t firstBar, int bars, int eighthsPerBar,
    const std::vector<int>& scale, int tonic, uint32_t seed, bool resolve)
{
    Rng rng(seed);
    std::vector<MelodyNote> notes;
    // Starts near the tonic in the octave from 72 to 83; tonic 9 gives 81.
    size_t idx = NearestIndex(scale, 72 + ((tonic - 72) % 12 + 12) % 12);
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& chord = chords[(firstBar + size_t(bar)) % chords.size()];
        const int* rhythm = kRhythms[rng.Range(0, int(std::size(kRhythms)) - 1)];
        bool last = bar == bars - 1;
        int pos = 0;
        for (int k = 0; rhythm[k] && pos < eighthsPerBar; ++k) {
            // A bar of 6 eighths turns the row 2, 2, 4 into 2, 2, 2, so no note crosses the bar
            // line.
            int len = std::min(rhythm[k], eighthsPerBar - pos);
            if (last && k > 0) {
                // The phrase ends on one long note.
                len = eighthsPerBar - pos;
            }
            int step = rng.Range(-2, 2);
            // Half of the repeated notes are turned into a step up or down, which keeps the line
            // moving.
            if (step == 0 && rng.Unit() < 0.5f)
                step = rng.Unit() < 0.5f ? -1 : 1;
            long next = long(idx) + step;
            // Leaves two scale notes free at either end for the corrections below. The scale must
            // hold at least five notes, or the clamp bounds would cross.
            next = std::clamp(next, 2L, long(scale.size()) - 3);
            idx = size_t(next);
            bool strong = pos == 0 || pos == eighthsPerBar / 2;
            if (strong || last) {
                // Strong beats land on a chord tone.
                for (int d = 0; d < 3 && !chord.Has(scale[idx]); ++d) {
                    if (idx + 1 < scale.size() && chord.Has(scale[idx + 1]))
                        ++idx;
                    else if (idx > 0)
                        --idx;
                }
            }
            // Runs after the chord correction and overrides it. With tonic 9, a note at 79 walks
            // down the scale to 69.
            if (last && k > 0 && resolve) {
                while (idx > 0 && ((scale[idx] - tonic) % 12 + 12) % 12 != 0)
                    --idx;
            }
            // The draw stands first in the condition so that it is used up for every note, strong
            // or not; moving it would shift all later choices. The scale position keeps its step
            // even when the note is silent.
            if (rng.Unit() < 0.12f && !strong && !last) {
                pos += len; // a rest
                continue;
            }
            notes.push_back(MelodyNote{bar * eighthsPerBar + pos, len, scale[idx]});
            pos += len;
            if (last && k > 0)
                break;
        }
    }
    return notes;
}

// Renders one melody note with the chosen instrument, each with its own level scaling. A kind not
// listed here adds nothing.
void PlayLead(Sound& s, const std::string& kind, double t, double len, int midi, float amp, uint32_t seed)
{
    float f = MidiFrequency(float(midi));
    if (kind == "bell") {
        // The minimum length lets short notes ring: an eighth of 0.25 s still gets 1.2 s. The
        // second, fainter bell sounds an octave higher.
        AddBell(s, t, f, float(std::max(len * 2.0, 1.2)), amp * 0.55f, 0.15f, 3.5f, 1.6f);
        AddBell(s, t, f * 2.0f, float(std::max(len, 0.6)), amp * 0.12f, 0.15f, 1.0f, 0.5f);
    } else if (kind == "pluck") {
        AddPluck(s, t, f, float(std::max(len * 1.5, 0.8)), amp * 0.8f, 0.2f, 0.6f, seed);
    } else if (kind == "flute") {
        Tone tone;
        tone.wave = Wave::Triangle;
        tone.freq = f;
        tone.amp = amp * 0.5f;
        tone.pan = 0.1f;
        tone.env = Envelope{0.06f, 0.1f, 0.8f, 0.25f};
        tone.vibratoRate = 5.0f;
        tone.vibratoDepth = 0.12f;
        tone.brightness = 0.3f;
        // Slightly shorter than the written length, to separate repeated notes.
        AddTone(s, t, float(len * 0.92), tone, seed);
    }
}

} // namespace

// Splits a symbol into root and quality: "F#m7" leaves "m7" after the letter and accidental,
// giving 0, 3, 7, 10. An unknown quality fails, and the outputs are set only on success.
bool ParseChord(const std::string& symbol, int* root, std::vector<int>* intervals)
{
    int pc = NotePitchClass(symbol);
    if (pc < 0)
        return false;
    size_t i = 1;
    while (i < symbol.size() && (symbol[i] == '#' || symbol[i] == 'b'))
        ++i;
    std::string q = symbol.substr(i);
    static const std::map<std::string, std::vector<int>> kQualities = {
        {"", {0, 4, 7}}, {"m", {0, 3, 7}}, {"7", {0, 4, 7, 10}}, {"maj7", {0, 4, 7, 11}},
        {"m7", {0, 3, 7, 10}}, {"sus2", {0, 2, 7}}, {"sus4", {0, 5, 7}}, {"dim", {0, 3, 6}},
        {"add9", {0, 4, 7, 14}}, {"madd9", {0, 3, 7, 14}}, {"6", {0, 4, 7, 9}}, {"m6", {0, 3, 7, 9}},
    };
    auto it = kQualities.find(q);
    if (it == kQualities.end())
        return false;
    *root = pc;
    *intervals = it->second;
    return true;
}

// Returns an empty Sound when a chord cannot be parsed, or when the progression, form, phrase
// length or tempo gives nothing to play.
Sound ComposeMusic(const MusicStyle& st)
{
    std::vector<Chord> chords;
    for (const std::string& sym : st.progression) {
        Chord c;
        if (!ParseChord(sym, &c.root, &c.intervals))
            return Sound();
        chords.push_back(c);
    }
    if (chords.empty() || st.form.empty() || st.phraseBars <= 0 || st.bpm <= 0)
        return Sound();

    // At 120 bpm with four beats, a beat is 0.5 s and a bar 2 s; four sections of four bars make
    // 32 s, plus the tail for ringing notes.
    const double beat = 60.0 / st.bpm;
    const double eighth = beat / 2;
    const int eighthsPerBar = st.beatsPerBar * 2;
    const int totalBars = int(st.form.size()) * st.phraseBars;
    const double barLen = beat * st.beatsPerBar;
    Sound s(st.rate, 2, totalBars * barLen + st.tail);

    int tonic = chords[0].root;
    // The first chord decides the mode: a second interval of 3 semitones means minor. Suspended
    // chords therefore count as major.
    bool minor = chords[0].intervals.size() > 1 && chords[0].intervals[1] == 3;
    std::vector<int> scale = ScaleNotes(tonic, minor, 55, 93);

    // Melodies by section letter; the last section resolves to the tonic.
    std::map<char, std::vector<MelodyNote>> phrases;
    for (size_t sec = 0; sec < st.form.size(); ++sec) {
        char letter = st.form[sec];
        bool finalSection = sec + 1 == st.form.size();
        size_t firstBar = sec * size_t(st.phraseBars);
        std::vector<MelodyNote> notes;
        // A repeated letter replays its stored notes, even over different chords. The final
        // section is composed anew so that it can resolve, but with the letter's own seed, so it
        // starts from the same random draws.
        if (phrases.count(letter) && !finalSection) {
            notes = phrases[letter];
        } else {
            notes = MakePhrase(chords, firstBar, st.phraseBars, eighthsPerBar, scale, tonic,
                st.seed * 131u + uint32_t(letter), finalSection);
            if (!phrases.count(letter))
                phrases[letter] = notes;
        }
        double secStart = double(firstBar) * barLen;
        for (const MelodyNote& n : notes)
            PlayLead(s, st.lead, secStart + n.start * eighth, n.length * eighth, n.midi, 0.32f,
                st.seed + uint32_t(sec * 97 + size_t(n.start)));
    }

    uint32_t noiseSeed = st.seed * 7919u + 17u;
    for (int bar = 0; bar < totalBars; ++bar) {
        const Chord& chord = chords[size_t(bar) % chords.size()];
        double t0 = bar * barLen;
        // Chord tones between 52 and 63, below the range where the melody starts.
        std::vector<int> tones = chord.Tones(52);

        if (st.pad != "none") {
            for (size_t k = 0; k < tones.size() && k < 4; ++k) {
                Tone pad;
                pad.freq = MidiFrequency(float(tones[k]));
                pad.amp = 0.085f;
                // Spreads the voices across the stereo field, from -0.525 for the first to 0.525
                // for a fourth.
                pad.pan = (float(k) - 1.5f) * 0.35f;
                pad.env = Envelope{float(barLen * 0.3), float(barLen * 0.3), 0.8f, float(barLen * 0.5)};
                if (st.pad == "glass") {
                    pad.wave = Wave::Sine;
                    pad.detune = 7;
                    pad.vibratoRate = 0.3f;
                    pad.vibratoDepth = 0.05f;
                } else {
                    pad.wave = Wave::Saw;
                    pad.detune = 9;
                    pad.brightness = 0.08f;
                }
                AddTone(s, t0, float(barLen * 0.95), pad, noiseSeed + uint32_t(bar * 5) + uint32_t(k));
            }
        }

        if (st.bass) {
            // Puts the root between 36 and 47, whatever the chord.
            int root = 36 + ((chord.root - 36) % 12 + 12) % 12;
            for (int b = 0; b < st.beatsPerBar; b += 2) {
                Tone bass;
                bass.wave = Wave::Triangle;
                // The first note of the bar is the root, later ones the fifth, dropped an octave
                // when it would pass 52: root 40 gives 47, root 47 gives 42 and not 54.
                bass.freq = MidiFrequency(float(b == 0 ? root : root + 7 - (root + 7 > 52 ? 12 : 0)));
                bass.amp = 0.32f;
                bass.env = Envelope{0.01f, 0.3f, 0.5f, 0.2f};
                bass.brightness = 0.2f;
                AddTone(s, t0 + b * beat, float(beat * 1.7), bass, 3);
            }
        }

        if (st.arp != "none") {
            std::vector<int> up = chord.Tones(64);
            std::vector<int> seq;
            if (st.arp == "updown") {
                seq = up;
                // Comes back down without the top and bottom notes, so neither sounds twice when
                // the pattern loops: three tones play 0, 1, 2, 1. The decrement inside the
                // condition keeps the unsigned counter from passing zero.
                for (size_t k = up.size() - 1; k-- > 1;)
                    seq.push_back(up[k]);
            } else if (st.arp == "broken") {
                for (size_t k = 0; k < up.size(); ++k)
                    seq.push_back(up[(k * 2) % up.size()]);
            } else {
                seq = up;
                // The other patterns rise and finish with the lowest tone an octave up.
                seq.push_back(up.front() + 12);
            }
            for (int e = 0; e < eighthsPerBar; ++e) {
                // The pattern starts again with each bar and repeats or is cut to fill it.
                int midi = seq[size_t(e) % seq.size()];
                float accent = (e % 2 == 0) ? 1.0f : 0.75f;
                AddPluck(s, t0 + e * eighth, MidiFrequency(float(midi)), 0.9f, 0.11f * accent,
                    (e % 2 ? 0.35f : -0.35f), 0.45f, noiseSeed + uint32_t(bar * 31 + e));
            }
        }

        if (st.drums != "none") {
            for (int e = 0; e < eighthsPerBar; ++e) {
                double t = t0 + e * eighth;
                uint32_t ns = noiseSeed + uint32_t(bar * 53 + e);
                // In a bar of eight eighths the kick falls on 0 and 4, and the snare below on 4
                // only.
                if (st.drums == "soft" && e % 4 == 0) {
                    Tone kick;
                    kick.freq = 110;
                    kick.freqEnd = 45;
                    kick.amp = 0.45f;
                    kick.env = Envelope{0.002f, 0.12f, 0.0f, 0.05f};
                    AddTone(s, t, 0.12f, kick, ns);
                }
                // Played on each eighth for any drum setting but "none", stronger on the beat;
                // "shaker" swaps its filter and envelope.
                NoiseBurst hat;
                hat.filter = NoiseBurst::Filter::High;
                hat.cutoff = 7000;
                hat.amp = (e % 2 == 0) ? 0.05f : 0.03f;
                hat.pan = 0.3f;
                hat.env = Envelope{0.001f, 0.04f, 0.0f, 0.02f};
                if (st.drums == "shaker") {
                    hat.filter = NoiseBurst::Filter::Band;
                    hat.cutoff = 5000;
                    hat.resonance = 1.2f;
                    hat.env = Envelope{0.015f, 0.06f, 0.0f, 0.03f};
                }
                AddNoise(s, t, 0.05f, hat, ns);
                if (st.drums == "soft" && e % 8 == 4) {
                    NoiseBurst snare;
                    snare.filter = NoiseBurst::Filter::Band;
                    snare.cutoff = 1800;
                    snare.resonance = 0.8f;
                    snare.amp = 0.16f;
                    snare.env = Envelope{0.002f, 0.15f, 0.0f, 0.08f};
                    // The seed differs from the hat's, so the two bursts at this moment do not
                    // share one.
                    AddNoise(s, t, 0.15f, snare, ns + 1);
                }
            }
        }
    }

    if (st.reverb > 0)
        Reverb(s, 0.8f, st.reverb);
    // Must follow the reverb, which changes the level of the mix. The fades come after it so that
    // the level change cannot disturb them, and the second fade length is kept within the tail.
    Normalize(s, 0.89f);
    FadeEdges(s, 0.02f, std::min(st.tail, 1.5f));
    return s;
}

} // namespace bake
