// soundbuilder DESCRIPTIONS GAME_DIR: renders every sound of the description file into the game tree.
//
// Description file: "#" at the start of a word starts a comment. A line "sound PATH key=value ..." starts a sound (keys
// rate, channels, bits, seconds, quality); each following indented line "KIND key=value ..." adds a layer to it (kinds
// tone, noise, notes, babble; see Synth.cpp for their keys). PATH ends in ".wav" or ".ogg".
// A line "voice PATH key=value ... | WORDS" is a spoken Ogg clip: espeak-ng speaks the words (keys voice, speed,
// pitch, peak, rate, quality) and the clip is as long as the speech. Without espeak-ng the clip is babbled,
// with a warning, so that the tree is complete all the same.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "SoundWriters.h"
#include "Speech.h"
#include "Synth.h"

namespace {

std::map<std::string, std::string> Params(std::istringstream& words)
{
    std::map<std::string, std::string> params;
    std::string word;
    while (words >> word) {
        const size_t eq = word.find('=');
        if (eq == std::string::npos)
            throw std::runtime_error("expected key=value, got " + word);
        params[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return params;
}

std::vector<SoundDescription> Parse(std::istream& in)
{
    std::vector<SoundDescription> sounds;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // "#" starts a comment at the start of a word; inside a word it is a sharp (F#4).
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                line.erase(i);
                break;
            }
        }
        std::string speech;
        const size_t bar = line.find(" | ");
        if (bar != std::string::npos) {
            speech = line.substr(bar + 3);
            line.erase(bar);
        }
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind))
            continue;
        try {
            if (kind == "voice") {
                SoundDescription sound;
                words >> sound.path;
                sound.speaker = Layer{"voice", Params(words)};
                sound.speech = speech;
                sound.rate = static_cast<int>(sound.speaker.Number("rate", 22050));
                sound.quality = sound.speaker.Number("quality", 0.3);
                if (speech.empty())
                    throw std::runtime_error("a voice line needs \" | WORDS\"");
                sounds.push_back(sound);
            } else if (kind == "sound") {
                SoundDescription sound;
                words >> sound.path;
                Layer header{"sound", Params(words)};
                sound.rate = static_cast<int>(header.Number("rate", 22050));
                sound.channels = static_cast<int>(header.Number("channels", 1));
                sound.bits = static_cast<int>(header.Number("bits", 16));
                sound.seconds = header.Number("seconds", 1);
                sound.quality = header.Number("quality", 0.2);
                sounds.push_back(sound);
            } else if (sounds.empty()) {
                throw std::runtime_error("layer before the first sound");
            } else {
                sounds.back().layers.push_back(Layer{kind, Params(words)});
            }
        } catch (const std::exception& e) {
            throw std::runtime_error("line " + std::to_string(number) + ": " + e.what());
        }
    }
    return sounds;
}

// The spoken samples of a voice line, or babble of about its length when espeak-ng cannot speak.
std::vector<float> Spoken(const SoundDescription& sound)
{
    SpeechRequest request;
    request.text = sound.speech;
    request.voice = sound.speaker.Text("voice", request.voice);
    request.speed = static_cast<int>(sound.speaker.Number("speed", request.speed));
    request.pitch = static_cast<int>(sound.speaker.Number("pitch", request.pitch));
    request.peak = sound.speaker.Number("peak", request.peak);
    request.rate = sound.rate;
    std::vector<float> samples;
    if (Speak(request, &samples))
        return samples;
    std::fprintf(stderr, "soundbuilder: warning: %s is babbled instead of spoken\n", sound.path.c_str());
    const long words = std::count(sound.speech.begin(), sound.speech.end(), ' ') + 1;
    SoundDescription babble = sound;
    babble.seconds = 0.3 * static_cast<double>(words);
    babble.layers = {Layer{"babble", {{"syllables", std::to_string(words * 2)}, {"pitch", "120"}, {"amp", "0.6"}}}};
    return Render(babble);
}

bool Build(const SoundDescription& sound, const std::filesystem::path& root)
{
    const std::filesystem::path target = root / sound.path;
    std::filesystem::create_directories(target.parent_path());
    const std::vector<float> samples = sound.speech.empty() ? Render(sound) : Spoken(sound);
    if (target.extension() == ".wav")
        return WriteWave(target.string(), samples, sound.rate, sound.channels, sound.bits);
    if (target.extension() == ".ogg")
        return WriteOgg(target.string(), samples, sound.rate, sound.channels, sound.quality);
    std::fprintf(stderr, "soundbuilder: %s is neither .wav nor .ogg\n", sound.path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: soundbuilder DESCRIPTIONS GAME_DIR\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "soundbuilder: cannot read %s\n", argv[1]);
        return 1;
    }
    try {
        for (const SoundDescription& sound : Parse(in))
            if (!Build(sound, argv[2]))
                return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soundbuilder: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
