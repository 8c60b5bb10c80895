// Spoken voice clips: a line of text spoken by the espeak-ng text-to-speech program into a WAVE file,
// read back, brought to the clip's rate, trimmed of its silent ends and levelled to a peak.
#pragma once

#include <string>
#include <vector>

struct SpeechRequest {
    std::string text;
    std::string voice = "en-gb+m3";  // espeak-ng voice and variant
    int speed = 150;                 // words per minute
    int pitch = 35;                  // 0 to 99
    int rate = 22050;                // of the samples handed back
    double peak = 0.8;               // the loudest sample after levelling
};

// Mono samples in [-1, 1]; false with a message on stderr when the program is missing or fails.
bool Speak(const SpeechRequest& request, std::vector<float>* samples);
// The mono 16-bit PCM samples of a WAVE file's bytes as floats, with its rate; false for anything else.
bool ReadWaveMono16(const std::string& bytes, std::vector<float>* samples, int* rate);
// Drops the quiet ends (below threshold), resamples linearly to the rate and scales to the peak; a short
// fade at both ends keeps the clip from clicking.
std::vector<float> Level(const std::vector<float>& samples, int fromRate, int toRate, double peak, double threshold);
