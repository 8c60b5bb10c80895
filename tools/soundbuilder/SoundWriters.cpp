/*
 * Turns interleaved float samples into a finished sound file, either as a WAVE built whole in
 * memory and written with one call, or as an Ogg Vorbis stream encoded in blocks and written page
 * by page. Both paths open their output through one helper, which reports a failed open and hands
 * back a handle that closes itself. The Ogg path closes its file and decodes it again before it
 * reports success, so a true result there also means that the frame and channel counts came back
 * as they went in.
 */
#include "SoundWriters.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// unique_ptr skips its deleter for a null pointer, so a failed open leaves the caller nothing to
// clean up.
File Open(const std::string& path)
{
    File file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file)
        std::fprintf(stderr, "soundbuilder: cannot write %s\n", path.c_str());
    return file;
}

// Writes the lowest byte first whatever the host's byte order: 0x01020304 goes out as 04 03 02 01.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// The tag must have at least four characters; its terminator is not copied.
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// Decodes the written file again: it must give back every frame that went in.
bool CheckOgg(const std::string& path, long frames, int channels)
{
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) < 0) {
        std::fprintf(stderr, "soundbuilder: %s does not decode\n", path.c_str());
        return false;
    }
    // Link -1 asks for the total over the whole file. The channel count has to be read before
    // ov_clear, which frees the info it sits in.
    const ogg_int64_t decoded = ov_pcm_total(&vf, -1);
    const int decodedChannels = ov_info(&vf, -1)->channels;
    ov_clear(&vf);
    if (decoded != frames || decodedChannels != channels) {
        std::fprintf(stderr, "soundbuilder: %s decodes to %lld frames of %d channels, not %ld of %d\n", path.c_str(),
                     static_cast<long long>(decoded), decodedChannels, frames, channels);
        return false;
    }
    return true;
}

}  // namespace

bool WriteWave(const std::string& path, const std::vector<float>& samples, int rate, int channels, int bits)
{
    const uint32_t bytesPerSample = bits / 8;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size()) * bytesPerSample;
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // The RIFF size counts what follows this field: the WAVE tag, the format chunk, the data
    // header, the data and its padding. Three mono 8-bit samples give 4 + 8 + 16 + 8 + 3 + 1 = 40,
    // in a file of 48 bytes.
    Put32(out, 4 + 8 + 16 + 8 + dataBytes + (dataBytes & 1));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * channels * bytesPerSample);
    Put16(out, channels * bytesPerSample);
    Put16(out, bits);
    PutTag(out, "data");
    // The padding byte is left out of this size, though the RIFF size above includes it.
    Put32(out, dataBytes);
    for (float s : samples) {
        // 8-bit WAVE is unsigned with silence at 128, so -1 becomes 1 and 1 becomes 255. 16-bit is
        // signed and runs from -32767 to 32767. Both scales rely on samples within [-1, 1].
        if (bits == 8)
            out.push_back(static_cast<uint8_t>(std::lround(s * 127.0f) + 128));
        else
            Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767.0f))));
    }
    if (dataBytes & 1)
        out.push_back(0);  // chunks are padded to an even size
    File file = Open(path);
    return file && std::fwrite(out.data(), 1, out.size(), file.get()) == out.size();
}

bool WriteOgg(const std::string& path, const std::vector<float>& samples, int rate, int channels, double quality)
{
    File file = Open(path);
    if (!file)
        return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, static_cast<float>(quality)) != 0) {
        std::fprintf(stderr, "soundbuilder: the encoder refuses %d channels at %d Hz\n", channels, rate);
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "soundbuilder");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    bool ok = true;
    // After the first short write ok stays false and later pages are skipped, while encoding runs
    // on to the shared clean-up below.
    auto write = [&](const ogg_page& page) {
        ok = ok && std::fwrite(page.header, 1, page.header_len, file.get()) == static_cast<size_t>(page.header_len);
        ok = ok && std::fwrite(page.body, 1, page.body_len, file.get()) == static_cast<size_t>(page.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing pushes the three header packets out even on a part-filled page, because Vorbis
    // audio has to begin on a fresh page.
    while (ogg_stream_flush(&stream, &page))
        write(page);

    const size_t frames = samples.size() / channels;
    const size_t chunk = 1024;
    // 2500 frames go in as 1024, 1024, 452 and then 0. The pass with 0 still drains the encoder
    // before the loop ends.
    for (size_t done = 0;;) {
        const size_t n = std::min(chunk, frames - done);
        if (n > 0) {
            // The encoder wants one array per channel, so the interleaved samples are taken apart
            // here.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(done + i) * channels + c];
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));  // 0 marks the end of the stream
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                // A page comes out once it is full enough; what is left waits for the flush after
                // the loop.
                while (ogg_stream_pageout(&stream, &page))
                    write(page);
            }
        }
        if (n == 0)
            break;
        done += n;
    }
    while (ogg_stream_flush(&stream, &page))
        write(page);
    // The block and the encoder state go before the info they were set up from.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // Closing first puts the buffered tail on disk; the check opens the file by its path and would
    // otherwise miss it.
    file.reset();
    return ok && CheckOgg(path, static_cast<long>(frames), channels);
}
