// <Sound> and <Music>: Ogg Vorbis files synthesised in code.
#include <cmath>
#include <sstream>

#include "tools/bake/audio/music.h"
#include "tools/bake/audio/synth.h"
#include "tools/bake/audio/vorbis_writer.h"
#include "tools/bake/recipe/recipe_local.h"
#include "tools/bake/tree/content_tree.h"

namespace bake {

namespace {

// Time and pitch shifts of a <Repeat>.
struct Shift {
    // Seconds added to the start of each step inside the repeat. Nested repeats add up, since a
    // step's own start already includes this value before it is handed on.
    double time = 0;
    // Added to the pitch of each pitched step; noise and effects ignore it.
    float semitones = 0;
};

// Twelve semitones double the frequency, so 440 Hz becomes 880 at +12 and 220 at -12. A frequency
// of zero stays zero.
float Transposed(float f, const Shift& s)
{
    return f * std::pow(2.0f, s.semitones / 12.0f);
}

// A note name wins over a plain frequency. A bad note records an error and yields def, so the
// caller still gets a usable number until Finish fails the step.
float ReadPitch(Attrs& a, const char* freqName, const char* noteName, float def)
{
    if (a.Has(noteName)) {
        std::string n = a.Text(noteName);
        float f = NoteFrequency(n);
        if (f <= 0)
            a.Error(std::string("\"") + noteName + "\" is not a note: " + n);
        // Read only to mark the frequency as asked for, so that giving it beside a note is not
        // reported as an unknown attribute.
        a.Text(freqName);
        return f > 0 ? f : def;
    }
    return a.Float(freqName, def);
}

// Sustain is a level within 0..1, while the other three may be any value from zero up. An envelope
// outside the range is still returned; the recorded error makes the caller's Finish fail.
Envelope ReadEnvelope(Attrs& a, const Envelope& def)
{
    Envelope e;
    e.attack = a.Float("attack", def.attack);
    e.decay = a.Float("decay", def.decay);
    e.sustain = a.Float("sustain", def.sustain);
    e.release = a.Float("release", def.release);
    if (e.attack < 0 || e.decay < 0 || e.release < 0 || e.sustain < 0 || e.sustain > 1)
        a.Error("has an envelope outside its range");
    return e;
}

Wave ReadWave(Attrs& a)
{
    std::string w = a.Choice("wave", {"sine", "triangle", "square", "saw", "noise"}, "sine");
    if (w == "triangle")
        return Wave::Triangle;
    if (w == "square")
        return Wave::Square;
    if (w == "saw")
        return Wave::Saw;
    if (w == "noise")
        return Wave::Noise;
    return Wave::Sine;
}

// Chord passes withPitch as false and sets freq itself for each note. The pitch attributes are
// then never asked for, so writing "freq" on a Chord is an error.
Tone ReadTone(Attrs& a, const Shift& sh, bool withPitch)
{
    Tone t;
    t.wave = ReadWave(a);
    if (withPitch) {
        t.freq = Transposed(ReadPitch(a, "freq", "note", 440), sh);
        float end = ReadPitch(a, "freqEnd", "noteEnd", 0);
        // The end pitch moves by the same interval as the start, which keeps the glide's ratio in
        // every repeat. Zero stands for no end pitch given.
        t.freqEnd = end > 0 ? Transposed(end, sh) : 0;
    }
    t.amp = a.Float("amp", 0.5f);
    t.pan = a.Float("pan", 0);
    t.env = ReadEnvelope(a, Envelope{});
    t.vibratoRate = a.Float("vibratoRate", 0);
    t.vibratoDepth = a.Float("vibratoDepth", 0);
    t.detune = a.Float("detune", 0);
    t.brightness = a.Float("brightness", 1);
    return t;
}

// Declared ahead because a Repeat makes RunVoice call back into RunVoices.
bool RunVoices(const TiXmlElement* parent, Sound& s, const RecipeItem& item, std::vector<std::string>* errors, Shift sh);

// Mixes one step into s and returns false if it or a nested step failed. Sound may already have
// been added by then, so after a failure s must be dropped, as MakeSound does.
bool RunVoice(const TiXmlElement* e, Sound& s, const RecipeItem& item, std::vector<std::string>* errors, Shift sh)
{
    Attrs a(e, item.file, errors);
    const std::string& k = e->ValueStr();
    bool ok = true;
    double start = a.Num("start", 0) + sh.time;
    if (k == "Tone") {
        float length = a.Float("length", 0.1f);
        Tone t = ReadTone(a, sh, true);
        AddTone(s, start, length, t, uint32_t(a.Int("seed", 1)));
    } else if (k == "Chord") {
        float length = a.Float("length", 0.5f);
        float spread = a.Float("spread", 0);
        std::istringstream notes(a.Need("notes"));
        Tone t = ReadTone(a, sh, false);
        uint32_t seed = uint32_t(a.Int("seed", 1));
        std::string n;
        int i = 0;
        while (notes >> n) {
            float f = NoteFrequency(n);
            if (f <= 0) {
                a.Error("\"notes\" holds something that is not a note: " + n);
                break;
            }
            t.freq = Transposed(f, sh);
            // Each note starts later by spread and is shortened by as much, so all end together.
            // With length 0.5 and spread 0.05 the third note starts 0.1 s late and lasts 0.4 s.
            // The seed also moves on by one per note.
            AddTone(s, start + spread * i, length - spread * float(i), t, seed + uint32_t(i));
            ++i;
        }
    } else if (k == "Noise") {
        float length = a.Float("length", 0.1f);
        NoiseBurst b;
        std::string f = a.Choice("filter", {"low", "high", "band"}, "low");
        b.filter = f == "high" ? NoiseBurst::Filter::High : (f == "band" ? NoiseBurst::Filter::Band : NoiseBurst::Filter::Low);
        b.cutoff = a.Float("cutoff", 2000);
        b.cutoffEnd = a.Float("cutoffEnd", 0);
        b.resonance = a.Float("resonance", 0.7f);
        b.amp = a.Float("amp", 0.5f);
        b.pan = a.Float("pan", 0);
        b.env = ReadEnvelope(a, Envelope{0.002f, 0.05f, 0.5f, 0.05f});
        AddNoise(s, start, length, b, uint32_t(a.Int("seed", 1)));
    } else if (k == "Pluck") {
        float f = Transposed(ReadPitch(a, "freq", "note", 440), sh);
        // Neither Pluck nor Bell asks for "length" or the other envelope attributes, so Finish
        // rejects them here.
        AddPluck(s, start, f, a.Float("decay", 1), a.Float("amp", 0.5f), a.Float("pan", 0), a.Float("brightness", 0.5f),
            uint32_t(a.Int("seed", 1)));
    } else if (k == "Bell") {
        float f = Transposed(ReadPitch(a, "freq", "note", 880), sh);
        AddBell(s, start, f, a.Float("decay", 1.5f), a.Float("amp", 0.5f), a.Float("pan", 0), a.Float("ratio", 3.5f),
            a.Float("index", 2.5f));
    } else if (k == "Echo") {
        // The effects get the whole sound and no start time, so their place among the steps
        // matters: steps that follow are added without the effect.
        Echo(s, a.Float("delay", 0.2f), a.Float("feedback", 0.35f), a.Float("mix", 0.4f));
    } else if (k == "Reverb") {
        Reverb(s, a.Float("size", 0.5f), a.Float("mix", 0.3f));
    } else if (k == "LowPass") {
        LowPass(s, a.Float("cutoff", 4000));
    } else if (k == "Repeat") {
        int count = a.Int("count", 1);
        double dt = a.Num("dt", 0.1);
        float transpose = a.Float("transpose", 0);
        if (count < 0 || count > 1000)
            a.Error("\"count\" must lie in 0..1000");
        // Copy i is shifted by dt and transpose i times over: start 1, dt 0.1 and transpose 2 put
        // the third copy at 1.2 s, four semitones up. The second bound stops an excessive count,
        // already recorded as an error, from running on. A count of zero plays nothing.
        for (int i = 0; i < count && i <= 1000; ++i)
            ok = RunVoices(e, s, item, errors, Shift{start + dt * i, sh.semitones + transpose * float(i)}) && ok;
    } else {
        // Returns without Finish, so an unknown element gives this one error and not a further one
        // for each of its attributes.
        a.Error("is not a sound step");
        return false;
    }
    // Finish must come after every read, as it reports whatever was not asked for by then. ok
    // carries failures from nested steps.
    return a.Finish() && ok;
}

// Runs the children in document order. The call stands before "&& ok" so that later steps still
// run and report their errors after one has failed. No children means success and leaves s as it
// was.
bool RunVoices(const TiXmlElement* parent, Sound& s, const RecipeItem& item, std::vector<std::string>* errors, Shift sh)
{
    bool ok = true;
    for (const TiXmlElement* c = parent->FirstChildElement(); c; c = c->NextSiblingElement())
        ok = RunVoice(c, s, item, errors, sh) && ok;
    return ok;
}

bool Encode(const RecipeItem& item, const BakeContext& ctx, const Sound& s, float quality, std::vector<std::string>* errors)
{
    const std::string& out = item.outputs[0];
    // The ending is compared in lower case, and the length is tested first because size() - 4
    // would wrap around on a shorter name.
    std::string lower = Lower(out);
    if (lower.size() < 4 || lower.substr(lower.size() - 4) != ".ogg") {
        errors->push_back(item.file->Where(item.element) + ": a sound's name must end in .ogg: " + out);
        return false;
    }
    std::string path = ctx.OutputPath(out);
    // The folders must exist before the file is opened. The serial is taken from the game name,
    // not from the disk path.
    if (!MakeParentFolders(path) || !WriteVorbis(path, s, quality, StreamSerial(out))) {
        errors->push_back(item.file->Where(item.element) + ": cannot write " + out);
        return false;
    }
    return true;
}

} // namespace

bool MakeSound(const RecipeItem& item, const BakeContext& ctx, std::vector<std::string>* errors)
{
    Attrs a(item.element, item.file, errors);
    // The output name comes from item.outputs; "file" and "loose" are read here so that Finish
    // knows them, and a missing "file" is an error.
    a.Need("file");
    a.Bool("loose", false);
    int rate = a.Int("rate", 22050);
    int channels = a.Int("channels", 1);
    double seconds = a.Num("seconds", 0);
    float quality = a.Float("quality", 0.4f);
    float peak = a.Float("peak", 0.9f);
    float fadeIn = a.Float("fadeIn", 0), fadeOut = a.Float("fadeOut", 0.005f);
    if (rate < 8000 || rate > 48000)
        a.Error("\"rate\" must lie in 8000..48000");
    if (channels != 1 && channels != 2)
        a.Error("\"channels\" must be 1 or 2");
    // The default of 0 fails this test, which makes "seconds" a required attribute.
    if (seconds <= 0 || seconds > 600)
        a.Error("\"seconds\" must lie in 0..600");
    // Leaves before the buffer is made, so its size is bounded by the checks above: at most 48000
    // * 600 frames of two channels.
    if (!a.Finish())
        return false;
    Sound s(rate, channels, seconds);
    if (!RunVoices(item.element, s, item, errors, Shift{}))
        return false;
    // A peak of zero or less keeps the level as mixed. The level is set before the edges are
    // faded, so the fades do not affect the gain.
    if (peak > 0)
        Normalize(s, peak);
    FadeEdges(s, fadeIn, fadeOut);
    return Encode(item, ctx, s, quality, errors);
}

bool MakeMusic(const RecipeItem& item, const BakeContext& ctx, std::vector<std::string>* errors)
{
    Attrs a(item.element, item.file, errors);
    a.Need("file");
    a.Bool("loose", false);
    MusicStyle st;
    st.bpm = a.Float("bpm", st.bpm);
    st.beatsPerBar = a.Int("beats", st.beatsPerBar);
    std::istringstream prog(a.Text("progression", "C Am F G"));
    // The style may bring its own chords, and push_back would append to them.
    st.progression.clear();
    for (std::string c; prog >> c;) {
        int root;
        std::vector<int> iv;
        // Parsed only as a check; root and intervals are dropped and the style keeps the chord's
        // text. A bad chord is still stored, but Finish returns before anything is composed.
        if (!ParseChord(c, &root, &iv))
            a.Error("\"progression\" holds something that is not a chord: " + c);
        st.progression.push_back(c);
    }
    st.form = a.Text("form", st.form);
    st.phraseBars = a.Int("phrase", st.phraseBars);
    st.seed = uint32_t(a.Int("seed", 1));
    st.lead = a.Choice("lead", {"bell", "pluck", "flute", "none"}, st.lead);
    st.pad = a.Choice("pad", {"warm", "glass", "none"}, st.pad);
    st.arp = a.Choice("arp", {"up", "updown", "broken", "none"}, st.arp);
    st.bass = a.Bool("bass", st.bass);
    st.drums = a.Choice("drums", {"none", "soft", "shaker"}, st.drums);
    st.reverb = a.Float("reverb", st.reverb);
    st.tail = a.Float("tail", st.tail);
    float quality = a.Float("quality", 0.2f);
    if (st.bpm < 20 || st.bpm > 300 || st.beatsPerBar < 2 || st.beatsPerBar > 12 || st.phraseBars < 1 || st.form.empty())
        a.Error("has a tempo, metre or form outside its range");
    bool silent = a.Bool("silent", false);
    double seconds = a.Num("seconds", 0);
    // "seconds" sets the length of a silent track only. A composed one accepts the attribute and
    // takes its length from ComposeMusic.
    if (silent && (seconds <= 0 || seconds > 600))
        a.Error("a silent track needs \"seconds\" within 0..600");
    if (!a.Finish())
        return false;
    // Music always streams as 44,100 Hz stereo.
    Sound s = silent ? Sound(44100, 2, seconds) : ComposeMusic(st);
    if (s.Frames() == 0) {
        errors->push_back(item.file->Where(item.element) + ": the music came out empty");
        return false;
    }
    return Encode(item, ctx, s, quality, errors);
}

} // namespace bake
