// Writers for the two sound formats the game reads: RIFF WAVE (PCM, 8 or 16 bits) and Ogg Vorbis.
#pragma once

#include <string>
#include <vector>

// samples: interleaved floats in [-1, 1]. Both return false with a message on stderr when writing fails.
bool WriteWave(const std::string& path, const std::vector<float>& samples, int rate, int channels, int bits);
bool WriteOgg(const std::string& path, const std::vector<float>& samples, int rate, int channels, double quality);
