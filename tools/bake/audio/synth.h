#ifndef TOOLS_BAKE_AUDIO_SYNTH_H
#define TOOLS_BAKE_AUDIO_SYNTH_H
/*
 * Sound synthesis for the content baker: tones, plucked strings, bells and
 * filtered noise with envelopes, mixed into a float buffer, then shaped by
 * echo, reverb and level. Times are seconds, frequencies Hz, levels linear
 * (1.0 is full scale). Noise is seeded; nothing reads a clock, so the same
 * recipe gives the same samples on every run.
 */
#include <cstdint>
#include <string>
#include <vector>

namespace bake {

// Interleaved float PCM, one or two channels.
class Sound {
public:
    Sound() = default;
    Sound(int rate, int channels, double seconds);

    int Rate() const { return m_rate; }
    int Channels() const { return m_channels; }
    int64_t Frames() const { return m_channels ? int64_t(m_data.size()) / m_channels : 0; }
    double Seconds() const { return m_rate ? double(Frames()) / m_rate : 0.0; }

    // Adds one frame's worth: left and right (a mono sound takes their mean).
    // Frames outside the buffer are ignored.
    void Mix(int64_t frame, float left, float right);
    float Sample(int64_t frame, int channel) const { return m_data[size_t(frame * m_channels + channel)]; }
    float& Sample(int64_t frame, int channel) { return m_data[size_t(frame * m_channels + channel)]; }

    std::vector<float>& Data() { return m_data; }
    const std::vector<float>& Data() const { return m_data; }

private:
    int m_rate = 0;
    int m_channels = 0;
    std::vector<float> m_data;
};

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// Attack, decay to the sustain level, hold, release after the note's length.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.1f;
    float sustain = 0.7f;
    float release = 0.1f;

    // Level at time t of a note that lasts length seconds before its release.
    float At(float t, float length) const;
    // Time until the note is silent.
    float Total(float length) const { return length + release; }
};

struct Tone {
    Wave wave = Wave::Sine;
    float freq = 440;
    float freqEnd = 0;        // glides to this frequency over the note; 0 for none
    float amp = 0.5f;
    float pan = 0;            // -1 left .. 1 right
    Envelope env;
    float vibratoRate = 0;    // Hz
    float vibratoDepth = 0;   // semitones
    float detune = 0;         // a second oscillator this many cents away; 0 for none
    float brightness = 1;     // 0..1: a one-pole low-pass over the oscillator
};

// Adds a tone that starts at start seconds and lasts length before its release.
void AddTone(Sound& s, double start, float length, const Tone& tone, uint32_t seed = 1);

// Noise through a resonant filter whose cutoff glides from cutoff to cutoffEnd.
struct NoiseBurst {
    enum class Filter { Low, High, Band };
    Filter filter = Filter::Low;
    float cutoff = 2000;
    float cutoffEnd = 0;      // 0 keeps cutoff
    float resonance = 0.7f;   // 0.5 .. 10
    float amp = 0.5f;
    float pan = 0;
    Envelope env;
};
void AddNoise(Sound& s, double start, float length, const NoiseBurst& burst, uint32_t seed);

// A plucked string (Karplus-Strong): brightness 0..1, decay in seconds to silence.
void AddPluck(Sound& s, double start, float freq, float decay, float amp, float pan, float brightness, uint32_t seed);

// A bell of two-operator FM: ratio of modulator to carrier, index of
// modulation at the strike, decay in seconds.
void AddBell(Sound& s, double start, float freq, float decay, float amp, float pan, float ratio = 3.5f, float index = 2.5f);

// Feedback echo; mix 0..1.
void Echo(Sound& s, float delay, float feedback, float mix);
// A small room: combs and all-passes; size 0..1, mix 0..1.
void Reverb(Sound& s, float size, float mix);
// One-pole low-pass over the whole buffer.
void LowPass(Sound& s, float cutoff);
// Linear fades at both ends.
void FadeEdges(Sound& s, float in, float out);
// Scales the buffer so that its largest sample is peak (a silent buffer stays silent).
void Normalize(Sound& s, float peak);

// "A4", "C#3", "Bb2", "G" (octave 4) to Hz; 0 when the text is not a note.
float NoteFrequency(const std::string& name);
// Semitone number of a note name (C = 0 .. B = 11) or -1.
int NotePitchClass(const std::string& name);
// Hz of MIDI note n (69 = A4 = 440 Hz).
float MidiFrequency(float n);

} // namespace bake

#endif
