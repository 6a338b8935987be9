/*
 * Renders notes and noise sample by sample into a Sound's interleaved float buffer, then shapes
 * that buffer in place. The Add functions turn a start time and a length into a run of frames,
 * compute one mono value per frame, and spread it with the PanGains factors through Sound::Mix.
 * Mix adds to what is there, so voices may overlap and come in any order. Echo, Reverb, LowPass,
 * FadeEdges and Normalize rewrite the finished mix, so they belong after the last Add call. Random
 * values come from an Rng local to each call. The note-name functions at the end share one parser.
 */
#include "tools/bake/audio/synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace bake {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A small seeded generator (xorshift32); never zero.
struct Rng {
    uint32_t state;
    // Xorshift maps zero to zero, so a zero seed would repeat the same output forever; a fixed
    // nonzero state replaces it.
    explicit Rng(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Uniform in -1..1.
    float Signed() { return float(Next() & 0xFFFFFF) / float(0x7FFFFF) - 1.0f; }
};

// Band-limited step correction for the square and saw oscillators.
double PolyBlep(double t, double dt)
{
    // t is the phase in 0..1 and dt the phase step per sample. One step after the wrap the
    // correction climbs from -1 to 0, one step before it from 0 to 1, and elsewhere it is zero.
    // With dt = 0.1 and t = 0.05, t becomes 0.5 and the result is 0.5 + 0.5 - 0.25 - 1 = -0.25.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

struct Oscillator {
    double phase = 0;

    float Next(Wave w, double freq, int rate, Rng& rng)
    {
        double dt = freq / rate;
        // Half a cycle per sample is the highest pitch the rate can carry. The cap also keeps the
        // two PolyBlep zones apart and lets the single subtraction below bring phase back under 1.
        if (dt > 0.5)
            dt = 0.5;
        double v = 0;
        switch (w) {
        case Wave::Sine:
            v = std::sin(kTwoPi * phase);
            break;
        case Wave::Triangle:
            // Phase 0 gives -1, 0.25 gives 0 and 0.5 gives the peak of 1.
            v = 1.0 - 4.0 * std::fabs(phase - 0.5);
            break;
        case Wave::Square:
            v = phase < 0.5 ? 1.0 : -1.0;
            // The square rises at phase 0, so its correction is added there. It falls at phase
            // 0.5, so the next line shifts the phase by half a cycle and subtracts. The saw falls
            // at the wrap and subtracts too.
            v += PolyBlep(phase, dt);
            v -= PolyBlep(std::fmod(phase + 0.5, 1.0), dt);
            v *= 0.7;
            break;
        case Wave::Saw:
            v = 2.0 * phase - 1.0;
            v -= PolyBlep(phase, dt);
            v *= 0.7;
            break;
        case Wave::Noise:
            v = rng.Signed();
            break;
        }
        phase += dt;
        if (phase >= 1.0)
            phase -= 1.0;
        return float(v);
    }
};

// Equal-power panning, 1.0 on both sides in the middle.
void PanGains(float pan, float* l, float* r)
{
    float p = std::clamp(pan, -1.0f, 1.0f);
    // Pan -1..1 becomes an angle from zero to a quarter turn. In the middle sine and cosine are
    // both 0.7071, which the factor 1.414 lifts to 1; hard to one side gives 1.414 there and 0 on
    // the other.
    double a = (double(p) + 1.0) * kTwoPi / 8.0;
    *l = float(std::cos(a) * 1.41421356);
    *r = float(std::sin(a) * 1.41421356);
}

// The topology-preserving state-variable filter.
struct Svf {
    // The two integrator states carry the filter from one sample to the next, so one Svf serves
    // one continuous signal.
    double ic1 = 0, ic2 = 0;

    void Run(double in, double cutoff, double q, int rate, double* low, double* band, double* high)
    {
        // The tangent below grows without bound as the cutoff nears half the rate, so the cutoff
        // is held just under it.
        double fc = std::clamp(cutoff, 10.0, rate * 0.49);
        double g = std::tan(kTwoPi * 0.5 * fc / rate);
        double k = 1.0 / std::max(q, 0.1);
        double a1 = 1.0 / (1.0 + g * (g + k));
        double a2 = g * a1;
        double a3 = g * a2;
        double v3 = in - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        *low = v2;
        *band = v1;
        *high = in - k * v1 - v2;
    }
};

// One delay line with feedback, for echo and the reverb's combs.
struct Delay {
    std::vector<float> buf;
    size_t pos = 0;
    float damp = 0, store = 0;

    // At least one slot, since pos is taken modulo the buffer size.
    explicit Delay(size_t n) : buf(std::max<size_t>(n, 1), 0.0f) {}

    // Returns what was written buf.size() calls ago, without the current input, then refills the
    // slot with the input plus feedback. store is a one-pole low-pass in the loop: with damp 0
    // each repeat keeps its tone, with a higher damp each repeat is duller.
    float Comb(float in, float feedback)
    {
        float out = buf[pos];
        store = out * (1 - damp) + store * damp;
        buf[pos] = in + store * feedback;
        pos = (pos + 1) % buf.size();
        return out;
    }
    float AllPass(float in)
    {
        float b = buf[pos];
        float out = b - in;
        buf[pos] = in + b * 0.5f;
        pos = (pos + 1) % buf.size();
        return out;
    }
};

} // namespace

Sound::Sound(int rate, int channels, double seconds)
    : m_rate(std::max(rate, 1)), m_channels(std::clamp(channels, 1, 2))
{
    // A negative length gives an empty buffer. Half a second at 44100 Hz makes 22050 frames, which
    // is 44100 floats in stereo.
    int64_t frames = std::max<int64_t>(0, int64_t(std::llround(seconds * m_rate)));
    m_data.assign(size_t(frames * m_channels), 0.0f);
}

void Sound::Mix(int64_t frame, float left, float right)
{
    if (frame < 0 || frame >= Frames())
        return;
    if (m_channels == 1) {
        m_data[size_t(frame)] += 0.5f * (left + right);
    } else {
        m_data[size_t(frame * 2)] += left;
        m_data[size_t(frame * 2 + 1)] += right;
    }
}

float Envelope::At(float t, float length) const
{
    auto held = [this](float u) {
        if (u < 0)
            return 0.0f;
        if (u < attack)
            return attack > 0 ? u / attack : 1.0f;
        u -= attack;
        if (u < decay)
            return decay > 0 ? 1.0f - (1.0f - sustain) * (u / decay) : sustain;
        return sustain;
    };
    if (t < length)
        return held(t);
    // The release starts from the level reached at length, so a note cut short in its attack
    // doesn't jump. With attack 0.1 and length 0.05 it starts at 0.5, and halfway through the
    // release the level is 0.5 * 0.5 * 0.5 = 0.125.
    float level = held(length);
    float u = t - length;
    if (release <= 0 || u >= release)
        return 0.0f;
    float f = 1.0f - u / release;
    return level * f * f;
}

void AddTone(Sound& s, double start, float length, const Tone& tone, uint32_t seed)
{
    int rate = s.Rate();
    int64_t first = int64_t(std::llround(start * rate));
    int64_t count = int64_t(std::ceil(tone.env.Total(length) * rate));
    float gl, gr;
    PanGains(tone.pan, &gl, &gr);
    Oscillator a, b;
    // The second oscillator starts a quarter cycle ahead, so a detuned pair doesn't begin in step.
    b.phase = 0.25;
    Rng rng(seed);
    double lp = 0;
    double detuneRatio = std::pow(2.0, tone.detune / 1200.0);
    // The floor keeps a note of zero length from dividing by zero in the glide.
    double glideTotal = std::max(double(length), 1e-3);
    double lpAlpha = 1.0;
    if (tone.brightness < 1.0f) {
        // The cutoff follows the note's starting pitch, from 1 to 16 times tone.freq. At 440 Hz
        // and brightness 0.5 it is 440 * 8.5 = 3740 Hz. At full brightness lpAlpha stays 1 and the
        // filter passes the oscillator unchanged.
        double fc = tone.freq * (1.0 + std::max(tone.brightness, 0.0f) * 15.0);
        lpAlpha = 1.0 - std::exp(-kTwoPi * fc / rate);
    }
    for (int64_t i = 0; i < count; ++i) {
        double t = double(i) / rate;
        double f = tone.freq;
        // The glide is even in pitch, not in Hz: from 220 to 880 it passes 440 halfway. It ends at
        // length, and the release holds the final frequency.
        if (tone.freqEnd > 0)
            f = tone.freq * std::pow(double(tone.freqEnd) / tone.freq, std::min(t / glideTotal, 1.0));
        if (tone.vibratoDepth != 0)
            f *= std::pow(2.0, tone.vibratoDepth * std::sin(kTwoPi * tone.vibratoRate * t) / 12.0);
        double v = a.Next(tone.wave, f, rate, rng);
        if (tone.detune != 0)
            v = 0.5 * (v + b.Next(tone.wave, f * detuneRatio, rate, rng));
        lp += (v - lp) * lpAlpha;
        float out = float(lp) * tone.amp * tone.env.At(float(t), length);
        s.Mix(first + i, out * gl, out * gr);
    }
}

void AddNoise(Sound& s, double start, float length, const NoiseBurst& burst, uint32_t seed)
{
    int rate = s.Rate();
    int64_t first = int64_t(std::llround(start * rate));
    int64_t count = int64_t(std::ceil(burst.env.Total(length) * rate));
    float gl, gr;
    PanGains(burst.pan, &gl, &gr);
    Rng rng(seed);
    Svf svf;
    double end = burst.cutoffEnd > 0 ? burst.cutoffEnd : burst.cutoff;
    double total = std::max(double(burst.env.Total(length)), 1e-3);
    for (int64_t i = 0; i < count; ++i) {
        double t = double(i) / rate;
        // The cutoff moves by equal ratios over the whole sound, release included, whereas
        // AddTone's glide ends at length.
        double fc = burst.cutoff * std::pow(end / burst.cutoff, t / total);
        double low, band, high;
        svf.Run(rng.Signed(), fc, burst.resonance, rate, &low, &band, &high);
        double v = burst.filter == NoiseBurst::Filter::Low ? low : (burst.filter == NoiseBurst::Filter::High ? high : band);
        float out = float(v) * burst.amp * burst.env.At(float(t), length);
        s.Mix(first + i, out * gl, out * gr);
    }
}

void AddPluck(Sound& s, double start, float freq, float decay, float amp, float pan, float brightness, uint32_t seed)
{
    int rate = s.Rate();
    if (freq <= 0 || decay <= 0)
        return;
    // Averaging two neighbours delays the loop by half a sample, so the line is made that much
    // shorter than the period. At 44100 Hz and 430 Hz the period is about 102.56 samples and the
    // line holds 102.
    size_t n = size_t(std::max(2.0, std::round(rate / double(freq) - 0.5)));
    std::vector<float> line(n);
    Rng rng(seed);
    float prev = 0;
    float smooth = 1.0f - std::clamp(brightness, 0.0f, 1.0f) * 0.9f;
    for (float& v : line) {
        float x = rng.Signed();
        prev = prev * smooth + x * (1 - smooth);
        v = prev;
    }
    // The averaging in the loop doesn't reduce a constant offset, so it would outlast the string's
    // tone; taking out the mean removes it beforehand.
    float mean = 0;
    for (float v : line)
        mean += v;
    mean /= float(n);
    for (float& v : line)
        v -= mean;
    // The line goes round freq times a second, so g is applied decay * freq times and multiplies
    // up to 0.001. For 1 second at 100 Hz, g is about 0.933.
    double g = std::pow(0.001, 1.0 / (double(decay) * freq));
    float gl, gr;
    PanGains(pan, &gl, &gr);
    int64_t first = int64_t(std::llround(start * rate));
    int64_t count = int64_t(decay * rate);
    size_t pos = 0;
    for (int64_t i = 0; i < count; ++i) {
        size_t next = (pos + 1) % n;
        float out = line[pos];
        line[pos] = float(g * 0.5 * (line[pos] + line[next]));
        pos = next;
        // A short fade at the very end avoids a click.
        float tail = std::min(1.0f, float(count - i) / (0.01f * rate));
        float v = out * amp * tail * 2.0f;
        s.Mix(first + i, v * gl, v * gr);
    }
}

void AddBell(Sound& s, double start, float freq, float decay, float amp, float pan, float ratio, float index)
{
    int rate = s.Rate();
    if (freq <= 0 || decay <= 0)
        return;
    float gl, gr;
    PanGains(pan, &gl, &gr);
    int64_t first = int64_t(std::llround(start * rate));
    int64_t count = int64_t(decay * rate);
    for (int64_t i = 0; i < count; ++i) {
        double t = double(i) / rate;
        // exp(-6.9) is about 0.001, so the bell is near silence when the loop ends; the 2 ms ramp
        // softens the strike's first samples.
        double env = std::exp(-t * 6.9 / decay) * std::min(1.0, t / 0.002);
        // The modulation falls to about 5 percent of index by the end, so the bell starts bright
        // and closes nearly as a plain sine.
        double mod = index * std::exp(-t * 3.0 / decay) * std::sin(kTwoPi * freq * ratio * t);
        float v = float(std::sin(kTwoPi * freq * t + mod) * env) * amp;
        s.Mix(first + i, v * gl, v * gr);
    }
}

void Echo(Sound& s, float delay, float feedback, float mix)
{
    size_t n = size_t(std::max(1.0, double(delay) * s.Rate()));
    for (int c = 0; c < s.Channels(); ++c) {
        // Each channel gets its own line, so echoes don't cross sides. The buffer isn't
        // lengthened, and repeats that would fall past its end are lost.
        Delay d(n);
        for (int64_t i = 0; i < s.Frames(); ++i) {
            float dry = s.Sample(i, c);
            float wet = d.Comb(dry, feedback);
            s.Sample(i, c) = dry + wet * mix;
        }
    }
}

void Reverb(Sound& s, float size, float mix)
{
    static const int kCombs[4] = {1116, 1188, 1277, 1356};
    static const int kPasses[2] = {556, 441};
    double scale = s.Rate() / 44100.0;
    // Feedback runs from 0.7 to 0.98; staying below 1 is what makes the tail die away.
    float feedback = 0.7f + 0.28f * std::clamp(size, 0.0f, 1.0f);
    for (int c = 0; c < s.Channels(); ++c) {
        // The right channel's lines are 23 samples longer before scaling, so the two sides ring
        // differently.
        int spread = c * 23;
        std::vector<Delay> combs, passes;
        for (int k : kCombs) {
            combs.emplace_back(size_t((k + spread) * scale));
            combs.back().damp = 0.3f;
        }
        for (int k : kPasses)
            passes.emplace_back(size_t((k + spread) * scale));
        for (int64_t i = 0; i < s.Frames(); ++i) {
            float dry = s.Sample(i, c);
            // The input is kept small because the combs build up: at feedback 0.98 a steady signal
            // grows 50-fold in each of the four.
            float in = dry * 0.015f;
            float wet = 0;
            for (Delay& d : combs)
                wet += d.Comb(in, feedback);
            for (Delay& d : passes)
                wet = d.AllPass(wet);
            s.Sample(i, c) = dry * (1 - mix * 0.5f) + wet * mix * 3.0f;
        }
    }
}

void LowPass(Sound& s, float cutoff)
{
    double a = 1.0 - std::exp(-kTwoPi * cutoff / s.Rate());
    for (int c = 0; c < s.Channels(); ++c) {
        double y = 0;
        for (int64_t i = 0; i < s.Frames(); ++i) {
            y += (s.Sample(i, c) - y) * a;
            s.Sample(i, c) = float(y);
        }
    }
}

void FadeEdges(Sound& s, float in, float out)
{
    int64_t n = s.Frames();
    int64_t fi = int64_t(in * s.Rate()), fo = int64_t(out * s.Rate());
    for (int64_t i = 0; i < n; ++i) {
        float g = 1.0f;
        if (fi > 0 && i < fi)
            g = float(i) / float(fi);
        // The smaller gain wins where the fades overlap. With 100 frames and a 10-frame fade-out,
        // frame 90 gets 0.9 and frame 99 gets 0.
        if (fo > 0 && i >= n - fo)
            g = std::min(g, float(n - 1 - i) / float(fo));
        for (int c = 0; c < s.Channels(); ++c)
            s.Sample(i, c) *= g;
    }
}

void Normalize(Sound& s, float peak)
{
    float m = 0;
    for (float v : s.Data())
        m = std::max(m, std::fabs(v));
    if (m <= 1e-9f)
        return;
    float g = peak / m;
    for (float& v : s.Data())
        v *= g;
}

namespace {

// The letter's semitone (C = 0) plus its sharps and flats, and the length read.
bool ParseNoteName(const std::string& name, int* semitone, size_t* used)
{
    static const int kBase[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (name.empty())
        return false;
    char l = char(std::toupper(static_cast<unsigned char>(name[0])));
    if (l < 'A' || l > 'G')
        return false;
    int st = kBase[l - 'A'];
    size_t i = 1;
    // Accidentals may be stacked, and the result isn't wrapped: "Cb" gives -1. The outputs are
    // written only on success.
    while (i < name.size() && (name[i] == '#' || name[i] == 'b')) {
        st += name[i] == '#' ? 1 : -1;
        ++i;
    }
    *semitone = st;
    *used = i;
    return true;
}

} // namespace

int NotePitchClass(const std::string& name)
{
    int st;
    size_t used;
    if (!ParseNoteName(name, &st, &used))
        return -1;
    // The remainder of a negative number is negative in C++, so 12 is added first: "Cb" goes from
    // -1 to 11. Text after the note name is ignored here, so "Am" gives 9.
    return ((st % 12) + 12) % 12;
}

float MidiFrequency(float n)
{
    return float(440.0 * std::pow(2.0, (double(n) - 69.0) / 12.0));
}

float NoteFrequency(const std::string& name)
{
    int st;
    size_t i;
    if (!ParseNoteName(name, &st, &i))
        return 0;
    int octave = 4;
    if (i < name.size()) {
        // Just one digit may follow the name, so "A10" and "A-1" give 0.
        if (i + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[i])))
            return 0;
        octave = name[i] - '0';
    }
    // "A4" becomes 12 * 5 + 9 = 69, which is 440 Hz.
    return MidiFrequency(float(12 * (octave + 1) + st));
}

} // namespace bake
