/*
 * Renders a sound by turning its layers one after another into mono voices and adding them, scaled
 * and panned, to an interleaved mix that is clamped once at the end. A layer's kind picks the
 * generator, and its parameters stay text until a generator asks for them with a fallback. Tone,
 * noise and note voices share one envelope, while the babbled syllables shape their own.
 * Randomness comes from a generator seeded per layer, so the same description gives the same
 * samples on each run.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The fallback stands in for a missing key alone; a value that is present but not a number makes
// std::stod throw std::invalid_argument.
double Layer_Number(const std::map<std::string, std::string>& p, const std::string& key, double fallback)
{
    auto it = p.find(key);
    return it == p.end() ? fallback : std::stod(it->second);
}

// A small deterministic generator, so that every build writes the same files.
struct Noise {
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1) {}
    double Next()
    {
        // Unsigned overflow serves as the modulus of 2^32. The top 24 bits divided by 2^23, less
        // 1, give a value from -1 up to but not including 1.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 8388608.0 - 1.0;
    }
    uint32_t state;
};

// The phase counts cycles, not radians, and its whole part is dropped. A shape name that is not
// matched here falls through to the sine.
double Wave(const std::string& shape, double phase)
{
    const double t = phase - std::floor(phase);
    if (shape == "square")
        return t < 0.5 ? 1.0 : -1.0;
    if (shape == "saw")
        return 2.0 * t - 1.0;
    if (shape == "triangle")
        return 1.0 - 4.0 * std::fabs(t - 0.5);
    return std::sin(2.0 * kPi * t);
}

// Attack ramp, exponential decay, and a short fade at the end so that no event clicks.
double Envelope(const Layer& layer, double t, double length)
{
    const double attack = layer.Number("attack", 0.002);
    const double decay = layer.Number("decay", 0.0);
    // Capped at half the length, so that a very short event still has room to rise. With a release
    // of 0 the fade below is not reached, as t is already less than length.
    const double release = std::min(layer.Number("release", 0.005), length / 2);
    if (t < 0 || t >= length)
        return 0.0;
    double e = attack > 0 && t < attack ? t / attack : 1.0;
    // decay is a time constant: after that many seconds the level is down to about 37%.
    if (decay > 0)
        e *= std::exp(-t / decay);
    // For a length of 0.1 and a release of 0.005, t = 0.0975 gives a factor of 0.5.
    if (t > length - release)
        e *= (length - t) / release;
    return e;
}

double NoteFrequency(const std::string& note)
{
    // A letter's position is its semitone above C, with blanks where the sharps lie: C is 0, E 4,
    // F 5, B 11.
    static const std::string kNames = "C D EF G A B";
    if (note.size() < 2)
        throw std::runtime_error("bad note " + note);
    const size_t index = kNames.find(note[0]);
    // A blank would be found in the table, so it has to be refused separately.
    if (index == std::string::npos || note[0] == ' ')
        throw std::runtime_error("bad note " + note);
    size_t pos = 1;
    int semitone = static_cast<int>(index);
    if (note[pos] == '#') {
        ++semitone;
        ++pos;
    }
    const int octave = std::stoi(note.substr(pos));
    // MIDI numbering, with A4 at 69 and 440 Hz. A#4 gives 12 * 5 + 10 = 70, about 466.2 Hz.
    const int midi = 12 * (octave + 1) + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Empty pieces are dropped, so "C4,,E4" gives two notes. With no comma left, start moves past
    // the end and the loop stops.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const size_t end = comma == std::string::npos ? text.size() : comma;
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// A mono voice of one layer, frames long.
using Voice = std::vector<double>;

Voice Tone(const Layer& layer, int rate, double length)
{
    Voice out(static_cast<size_t>(length * rate));
    const double from = layer.Number("freq", 440), to = layer.Number("to", from);
    const double vibrato = layer.Number("vibrato", 0), depth = layer.Number("depth", 0.01);
    const std::string shape = layer.Text("shape", "sine");
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double f = from + (to - from) * t / length;
        // Adding up the phase step by step keeps the wave unbroken while the frequency glides or
        // wobbles. depth is a fraction of the frequency: 0.01 at 440 Hz swings by 4.4 Hz. A
        // vibrato of 0 leaves the sine at 0 and the pitch steady.
        phase += f * (1.0 + depth * std::sin(2 * kPi * vibrato * t)) / rate;
        out[i] = Wave(shape, phase) * Envelope(layer, t, length);
    }
    return out;
}

Voice NoiseVoice(const Layer& layer, int rate, double length)
{
    Voice out(static_cast<size_t>(length * rate));
    Noise noise(static_cast<uint32_t>(layer.Number("seed", 1)));
    const double cutoff = layer.Number("lowpass", 0);
    // Coefficient of a one-pole low-pass: 1000 Hz at a rate of 22050 gives about 0.25, so each
    // sample moves a quarter of the way to the new noise value. Without a cutoff k is 1 and the
    // noise passes unchanged.
    const double k = cutoff > 0 ? 1.0 - std::exp(-2 * kPi * cutoff / rate) : 1.0;
    double state = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        state += k * (noise.Next() - state);
        out[i] = state * Envelope(layer, static_cast<double>(i) / rate, length);
    }
    return out;
}

Voice Notes(const Layer& layer, int rate, double length)
{
    Voice out(static_cast<size_t>(length * rate), 0.0);
    const std::vector<std::string> notes = Split(layer.Text("notes", ""));
    const double beat = layer.Number("beat", 0.25);
    const double hold = layer.Number("hold", beat);
    const std::string shape = layer.Text("shape", "sine");
    if (notes.empty() || beat <= 0)
        return out;
    // Only whole beats are played: a length of 1.1 with a beat of 0.25 gives 4. The note list
    // starts over when it is shorter than that.
    const size_t beats = static_cast<size_t>(length / beat);
    for (size_t b = 0; b < beats; ++b) {
        const std::string& note = notes[b % notes.size()];
        if (note == "-")
            continue;
        const double f = NoteFrequency(note);
        const size_t first = static_cast<size_t>(b * beat * rate);
        // A note that would ring past the end of the voice is cut there.
        const size_t count = std::min(static_cast<size_t>(hold * rate), out.size() - first);
        for (size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / rate;
            // Added rather than assigned, because a hold longer than the beat makes neighbouring
            // notes overlap. The envelope runs over the hold, counted from the note's own start.
            out[first + i] += Wave(shape, f * t) * Envelope(layer, t, hold);
        }
    }
    return out;
}

// Vowel-like syllables: a pulse train at a gliding pitch through two resonators (formants) per syllable.
Voice Babble(const Layer& layer, int rate, double length)
{
    static const double kFormants[][2] = {{730, 1090}, {530, 1840}, {270, 2290}, {570, 840}, {300, 870}, {660, 1720}};
    Voice out(static_cast<size_t>(length * rate), 0.0);
    // Vowel, start pitch, end pitch and duration are drawn from this one generator in that order;
    // an extra or moved draw would change the syllables that follow for a given seed.
    Noise noise(static_cast<uint32_t>(layer.Number("seed", 1)));
    const int syllables = std::max(1, static_cast<int>(layer.Number("syllables", 4)));
    const double pitch = layer.Number("pitch", 140);
    const double slot = length / syllables;
    for (int s = 0; s < syllables; ++s) {
        // Next() + 1 lies in [0, 2), so the product lies in [0, 6) and picks one of the six rows.
        const auto& f = kFormants[static_cast<size_t>((noise.Next() + 1) * 3) % 6];
        const double p0 = pitch * (1.0 + 0.15 * noise.Next()), p1 = pitch * (1.0 + 0.15 * noise.Next());
        // Between 60% and 85% of the slot, which leaves a pause before the next syllable.
        const double dur = slot * (0.6 + 0.25 * (noise.Next() + 1) / 2);
        const size_t first = static_cast<size_t>(s * slot * rate);
        const size_t count = std::min(static_cast<size_t>(dur * rate), out.size() - first);
        double phase = 0, y1[2] = {0, 0}, y2[2] = {0, 0};
        for (size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / rate;
            phase += (p0 + (p1 - p0) * t / dur) / rate;
            const double source = Wave("saw", phase);
            double sum = 0;
            for (int k = 0; k < 2; ++k) {
                // r is the pole radius: below 1 the ringing dies away, and closer to 1 it gets
                // longer and the resonance sharper. w turns the formant frequency into an angle
                // per sample.
                const double r = 0.97, w = 2 * kPi * f[k] / rate;
                // y1 and y2 hold the previous output and the one before it, so y2 has to be
                // updated first. They restart at zero with each syllable.
                const double y = (1 - r) * source + 2 * r * std::cos(w) * y1[k] - r * r * y2[k];
                y2[k] = y1[k];
                y1[k] = y;
                sum += y * (k == 0 ? 1.0 : 0.6);
            }
            // Half a sine arch takes the syllable from silence and back. The layer's attack, decay
            // and release are not read here.
            const double envelope = std::sin(kPi * t / dur);
            out[first + i] = sum * 4.0 * envelope;
        }
    }
    return out;
}

}  // namespace

double Layer::Number(const std::string& key, double fallback) const { return Layer_Number(params, key, fallback); }

std::string Layer::Text(const std::string& key, const std::string& fallback) const
{
    auto it = params.find(key);
    return it == params.end() ? fallback : it->second;
}

std::vector<float> Render(const SoundDescription& sound)
{
    const size_t frames = static_cast<size_t>(sound.seconds * sound.rate);
    std::vector<double> mix(frames * sound.channels, 0.0);
    for (const Layer& layer : sound.layers) {
        const double start = layer.Number("start", 0);
        // A layer cannot outlast the sound: with 2 seconds in total and a start of 1.5, at most
        // 0.5 remains. One that starts at or after the end is skipped before its kind is looked
        // at.
        const double length = std::min(layer.Number("length", sound.seconds - start), sound.seconds - start);
        if (length <= 0)
            continue;
        Voice voice;
        if (layer.kind == "tone")
            voice = Tone(layer, sound.rate, length);
        else if (layer.kind == "noise")
            voice = NoiseVoice(layer, sound.rate, length);
        else if (layer.kind == "notes")
            voice = Notes(layer, sound.rate, length);
        else if (layer.kind == "babble")
            voice = Babble(layer, sound.rate, length);
        else
            throw std::runtime_error("unknown layer " + layer.kind);
        const double amp = layer.Number("amp", 0.5), pan = layer.Number("pan", 0);
        // Panning lowers the far side and leaves the near side at full level: 0.5 gives 0.5 left
        // and 1 right, -1 gives 1 and 0. Mono ignores pan. The array has room for two channels at
        // most.
        const double gains[2] = {sound.channels == 2 ? std::min(1.0, 1.0 - pan) : 1.0, std::min(1.0, 1.0 + pan)};
        const size_t first = static_cast<size_t>(start * sound.rate);
        for (size_t i = 0; i < voice.size() && first + i < frames; ++i)
            for (int c = 0; c < sound.channels; ++c)
                mix[(first + i) * sound.channels + c] += voice[i] * amp * gains[c];
    }
    std::vector<float> out(mix.size());
    // Clamping waits until the layers are summed, so that peaks of opposite sign can still cancel.
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = static_cast<float>(std::clamp(mix[i], -1.0, 1.0));
    return out;
}
