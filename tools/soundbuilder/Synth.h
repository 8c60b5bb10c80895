// Classes: SoundDescription, Layer.
// Synthesis of one sound from its description: layers of tones, noise, note sequences and babbled
// syllables, each with an envelope, mixed into interleaved float samples in [-1, 1].
#pragma once

#include <map>
#include <string>
#include <vector>

struct Layer {
    std::string kind;                           // tone, noise, notes, babble
    std::map<std::string, std::string> params;  // key=value as written

    double Number(const std::string& key, double fallback) const;
    std::string Text(const std::string& key, const std::string& fallback) const;
};

struct SoundDescription {
    std::string path;  // relative to the game tree; ".wav" or ".ogg"
    int rate = 22050;
    int channels = 1;
    int bits = 16;
    double seconds = 1.0;
    double quality = 0.2;
    std::vector<Layer> layers;
    std::string speech;  // the words of a spoken clip ("voice" lines); its header keys are in speaker
    Layer speaker;
};

// Interleaved samples, rate × seconds frames; throws std::runtime_error on an unknown layer or note.
std::vector<float> Render(const SoundDescription& sound);
