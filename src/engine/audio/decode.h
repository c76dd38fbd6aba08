#pragma once
// Reading sound files: headers alone (format, rate, length) and whole decodes to 16-bit samples.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace eng::audio {

// Decoded interleaved 16-bit samples, mono or stereo.
struct Pcm {
    std::vector<int16_t> data;
    int channels = 1;
    int rate = 0;
    int64_t frames() const { return channels > 0 ? int64_t(data.size()) / channels : 0; }
    size_t bytes() const { return data.size() * sizeof(int16_t); }
};

enum class Format { Ogg, Wav };

// What a header tells without decoding.
struct ClipInfo {
    Format format = Format::Wav;
    int channels = 0;
    int rate = 0;
    int64_t frames = 0;  // per channel
    // WAV only: where the samples are.
    int64_t dataOffset = 0;
    int64_t dataBytes = 0;
    double seconds() const { return rate > 0 ? double(frames) / rate : 0; }
};

// The format from the first bytes ("OggS", "RIFF....WAVE"), or nothing.
std::optional<Format> sniff(std::span<const uint8_t> head);

// Headers only; on failure returns nothing and says why in `error`. A file of one stream that
// starts at sample 0 is read from its first and last pages alone (the identification header and
// the end position, both checksummed); any other goes through the decoder's own opening.
std::optional<ClipInfo> probeOgg(std::span<const uint8_t> bytes, std::string& error);
// Always through the decoder's opening (every header checked).
std::optional<ClipInfo> probeOggFully(std::span<const uint8_t> bytes, std::string& error);
// Walks the chunks with seeks, so a long file is not read.
std::optional<ClipInfo> probeWav(SDL_RWops* rw, std::string& error);

// Whole decodes. A broken stream part-way keeps what came before it (and says so in `error`).
std::shared_ptr<Pcm> decodeOgg(std::span<const uint8_t> bytes, std::string& error);
std::shared_ptr<Pcm> decodeWav(SDL_RWops* rw, const ClipInfo& info, std::string& error);

// A 16-bit PCM WAV file image (captures, tests).
std::vector<uint8_t> encodeWav(std::span<const int16_t> interleaved, int channels, int rate);

}  // namespace eng::audio
