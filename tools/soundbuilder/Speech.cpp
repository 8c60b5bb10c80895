/*
 * Gets a spoken clip by running espeak-ng as a child process that writes a temporary WAVE file,
 * then parsing that file's bytes and conditioning the samples. The data passes from the program
 * through the chunk reader, which accepts mono 16-bit PCM alone, to the levelling step, which
 * trims, resamples, scales and fades. The temporary file is read and removed before the outcome is
 * judged, so a failed run leaves through the same clean-up. An empty result from levelling counts
 * as failure.
 */
#include "Speech.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

// POSIX leaves it to the program to declare this variable; it passes our environment on to the
// child.
extern char** environ;

namespace {

constexpr double kFadeSeconds = 0.01;
// A fraction of full scale: in 16-bit terms, magnitudes of 328 and up count as sound.
constexpr double kQuiet = 0.01;

// The caller makes sure that four bytes exist at this offset. The cast to uint8_t stops a negative
// char from spreading its sign over the higher bytes.
uint32_t Get32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
    return v;
}

uint16_t Get16(const std::string& s, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}

// Runs the program with its arguments and waits for it: true when it ran and exited with 0.
bool Run(const std::vector<std::string>& arguments)
{
    // The pointers borrow the strings in arguments, which outlive the spawn, and the list has to
    // end in a null.
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    // The program is looked up in PATH and no shell is involved, so quotes or spaces in the spoken
    // text need no escaping.
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool ReadWaveMono16(const std::string& bytes, std::vector<float>* samples, int* rate)
{
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return false;
    bool haveFormat = false;
    // Requiring eight bytes for a chunk header also keeps the subtraction in the size limit from
    // wrapping below zero.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        // A writer that streams leaves the sizes open: a chunk never reaches past the bytes present.
        const size_t size = std::min<size_t>(Get32(bytes, at + 4), bytes.size() - at - 8);
        const size_t body = at + 8;
        // Offsets in the format body: 0 is the coding (1 for PCM), 2 the channels, 4 the rate, 14
        // the bits per sample. A data chunk that comes before a valid format is passed over.
        if (id == "fmt " && size >= 16) {
            if (Get16(bytes, body) != 1 || Get16(bytes, body + 2) != 1 || Get16(bytes, body + 14) != 16)
                return false;
            *rate = static_cast<int>(Get32(bytes, body + 4));
            haveFormat = *rate > 0;
        } else if (id == "data" && haveFormat) {
            samples->clear();
            // An odd last byte is dropped. Dividing by 32768 maps -32768 to exactly -1 and 32767
            // to just under 1.
            for (size_t i = 0; i + 1 < size; i += 2)
                samples->push_back(static_cast<int16_t>(Get16(bytes, body + i)) / 32768.0f);
            return true;
        }
        // Chunks start at even offsets: a body of 5 bytes moves on by 8 + 5 + 1 = 14.
        at = body + size + (size & 1);
    }
    return false;
}

std::vector<float> Level(const std::vector<float>& samples, int fromRate, int toRate, double peak, double threshold)
{
    auto loud = [threshold](float v) { return std::fabs(v) >= threshold; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    if (first == samples.end() || fromRate <= 0 || toRate <= 0)
        return {};
    // base() of the reverse iterator points one past the last loud sample, which makes a half-open
    // range. It holds at least one sample, since first was found.
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    const std::vector<float> kept(first, last);
    const size_t frames = static_cast<size_t>(kept.size() * static_cast<double>(toRate) / fromRate);
    std::vector<float> out(frames);
    float loudest = 0.0f;
    for (size_t i = 0; i < frames; ++i) {
        // Position of this output sample in the input: going from 22050 to 44100 Hz, output 3
        // falls at 1.5, halfway between inputs 1 and 2. The limits on k and k1 repeat the last
        // sample at the end.
        const double x = static_cast<double>(i) * fromRate / toRate;
        const size_t k = std::min(static_cast<size_t>(x), kept.size() - 1);
        const size_t k1 = std::min(k + 1, kept.size() - 1);
        out[i] = static_cast<float>(kept[k] + (kept[k1] - kept[k]) * (x - k));
        loudest = std::max(loudest, std::fabs(out[i]));
    }
    // At 22050 Hz this is 220 samples. Half the clip is the limit, so the two ramps do not
    // overlap.
    const size_t fade = std::min(static_cast<size_t>(kFadeSeconds * toRate), frames / 2);
    for (size_t i = 0; i < frames; ++i) {
        // The loudest value is taken after resampling, which can step over an input peak. Output 0
        // equals the first loud input, so with a positive threshold this never divides by zero.
        double gain = peak / loudest;
        if (i < fade)
            gain *= static_cast<double>(i) / fade;
        if (frames - 1 - i < fade)
            gain *= static_cast<double>(frames - 1 - i) / fade;
        out[i] = static_cast<float>(out[i] * gain);
    }
    return out;
}

bool Speak(const SpeechRequest& request, std::vector<float>* samples)
{
    std::error_code error;
    // The process id in the name keeps builds that run side by side from sharing a file.
    const std::filesystem::path wave =
        std::filesystem::temp_directory_path(error) / ("soundbuilder-" + std::to_string(getpid()) + "-speech.wav");
    const bool spoken = Run({"espeak-ng", "-v", request.voice, "-s", std::to_string(request.speed), "-p",
                             std::to_string(request.pitch), "-w", wave.string(), request.text});
    // If the program wrote nothing, bytes stays empty and the WAVE reader refuses it.
    std::ifstream in(wave, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(wave, error);
    std::vector<float> raw;
    int rate = 0;
    if (!spoken || !ReadWaveMono16(bytes, &raw, &rate)) {
        std::fprintf(stderr, "soundbuilder: espeak-ng did not speak \"%s\" (is it installed? see setup.sh)\n",
                     request.text.c_str());
        return false;
    }
    *samples = Level(raw, rate, request.rate, request.peak, kQuiet);
    return !samples->empty();
}
