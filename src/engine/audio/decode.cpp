/*
 * Recognises Ogg Vorbis and WAV data, reads format and length from the headers, decodes to
 * interleaved 16-bit samples, and packs samples into a WAV image. Ogg is handled in memory through
 * libvorbisfile, WAV through an SDL stream. A caller sniffs the first bytes, probes for a ClipInfo
 * and decodes later; decodeWav relies on the data offset and frame count that probeWav found.
 * Failures come back as text in the error argument, and a decoder may return samples together with
 * an error when part of the data was readable.
 */
#include "engine/audio/decode.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace eng::audio {

namespace {

// Both limits are themselves accepted, by the Ogg and the WAV checks alike.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Putting the value together byte by byte works on any host byte order and at unaligned addresses.
// The casts come before the shifts because a top byte of 128 or more would not fit a signed int.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

// libvorbisfile reads from memory through these.
struct MemoryStream {
    // Borrowed: the caller's bytes must outlive the decoder that reads them.
    const uint8_t* data;
    size_t size;
    // Never beyond size; memRead subtracts the two without a check, and memSeek refuses targets
    // outside the data.
    size_t pos = 0;
};

size_t memRead(void* out, size_t size, size_t count, void* src) {
    auto* m = static_cast<MemoryStream*>(src);
    // Avoids the division by zero below.
    if (size == 0) return 0;
    size_t want = size * count;
    size_t left = m->size - m->pos;
    // Hands out whole items, as fread does: with items of 4 bytes, 20 wanted and 10 left, it
    // copies 8 and returns 2.
    size_t n = std::min(want, left) / size * size;
    std::memcpy(out, m->data + m->pos, n);
    m->pos += n;
    return n / size;
}

int memSeek(void* src, ogg_int64_t offset, int whence) {
    auto* m = static_cast<MemoryStream*>(src);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(m->pos) : ogg_int64_t(m->size);
    ogg_int64_t to = base + offset;
    // The position just past the last byte is valid, since the library seeks to the end to learn
    // the length.
    if (to < 0 || to > ogg_int64_t(m->size)) return -1;
    m->pos = size_t(to);
    return 0;
}

long memTell(void* src) { return long(static_cast<MemoryStream*>(src)->pos); }

// The null entry is the close callback: ov_clear then frees the decoder's state and leaves the
// bytes to their owner.
const ov_callbacks kMemoryCallbacks = {memRead, memSeek, nullptr, memTell};

const char* vorbisError(int code) {
    switch (code) {
        case OV_EREAD: return "read error";
        case OV_ENOTVORBIS: return "not Vorbis data";
        case OV_EVERSION: return "unsupported Vorbis version";
        case OV_EBADHEADER: return "bad Vorbis header";
        case OV_EFAULT: return "decoder fault";
        case OV_EBADLINK: return "broken stream link";
        default: return "undecodable Ogg data";
    }
}

// Opens a Vorbis stream on memory; checks it is something we play.
bool openOgg(MemoryStream& m, OggVorbis_File& vf, std::string& error) {
    // When opening fails the library has already released its state, so this path returns without
    // ov_clear. After a successful open, the rejections below must call it.
    int rc = ov_open_callbacks(&m, &vf, nullptr, 0, kMemoryCallbacks);
    if (rc != 0) {
        error = vorbisError(rc);
        return false;
    }
    vorbis_info* vi = ov_info(&vf, 0);
    if (!vi || vi->channels < 1 || vi->channels > 2) {
        error = vi ? std::to_string(vi->channels) + " channels (only mono and stereo play)" : "no stream info";
        ov_clear(&vf);
        return false;
    }
    if (vi->rate < kMinRate || vi->rate > kMaxRate) {
        error = "sample rate " + std::to_string(vi->rate) + " out of range";
        ov_clear(&vf);
        return false;
    }
    return true;
}

}  // namespace

std::optional<Format> sniff(std::span<const uint8_t> h) {
    if (h.size() >= 4 && std::memcmp(h.data(), "OggS", 4) == 0) return Format::Ogg;
    // Bytes 4 to 7 hold the RIFF size and are not compared. The length test comes first, so short
    // input is not read past its end.
    if (h.size() >= 12 && std::memcmp(h.data(), "RIFF", 4) == 0 && std::memcmp(h.data() + 8, "WAVE", 4) == 0)
        return Format::Wav;
    return std::nullopt;
}

namespace {

// The Ogg page checksum takes the highest bit first, starts at zero and has no final inversion, so
// a common zlib-style CRC-32 would not match it.
uint32_t oggCrc(const uint8_t* p, size_t n) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            // Works out the remainder of one byte value, so that the loop below can take a whole
            // byte per step.
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        // The checksum field itself counts as zeros.
        uint8_t b = (i >= 22 && i < 26) ? 0 : p[i];
        crc = (crc << 8) ^ table[((crc >> 24) ^ b) & 0xff];
    }
    return crc;
}

struct OggPage {
    size_t size = 0;     // header and body
    // Counted from the start of the page, not of the file.
    size_t body = 0;     // where the body starts
    int64_t granule = -1;
    uint32_t serial = 0;
    uint8_t type = 0;
};

// The page at `at`, if a whole one with a sound checksum is there.
std::optional<OggPage> pageAt(std::span<const uint8_t> b, size_t at) {
    // The fixed part of a page header is 27 bytes, and byte 4 is the format version, which must be
    // 0.
    if (b.size() < at + 27 || std::memcmp(b.data() + at, "OggS", 4) != 0 || b[at + 4] != 0) return std::nullopt;
    const uint8_t* p = b.data() + at;
    size_t segments = p[26], body = 0;
    if (b.size() < at + 27 + segments) return std::nullopt;
    // The body length is the sum of the segment table. A page with one segment of 30 bytes has its
    // body at 28 and a size of 58.
    for (size_t i = 0; i < segments; ++i) body += p[27 + i];
    OggPage page;
    page.body = 27 + segments;
    page.size = page.body + body;
    if (b.size() < at + page.size) return std::nullopt;
    // The marker can also turn up by chance inside audio data; the checksum tells a real page from
    // such a match.
    if (oggCrc(p, page.size) != le32(p + 22)) return std::nullopt;
    uint64_t g = 0;
    // Goes from the highest byte down, as the field is stored lowest byte first.
    for (int i = 7; i >= 0; --i) g = (g << 8) | p[6 + i];
    page.granule = int64_t(g);
    page.serial = le32(p + 14);
    page.type = p[5];
    return page;
}

// The usual file (one stream, starting at sample 0, as our encoder writes them) read from its first
// and last pages, without setting up a decoder; nothing when the file is anything else.
std::optional<ClipInfo> quickOggInfo(std::span<const uint8_t> b) {
    auto first = pageAt(b, 0);
    // The first page holds the identification header alone, and the second page starts afresh.
    if (!first || first->type != 0x02 || first->size - first->body != 30) return std::nullopt;
    // The page starts at offset 0, so its body offset serves as a file offset too.
    const uint8_t* id = b.data() + first->body;
    // Checks the packet type, the codec name, version 0 and the closing framing bit.
    if (id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0 || le32(id + 7) != 0 || (id[29] & 1) == 0)
        return std::nullopt;
    if (first->granule != 0) return std::nullopt;
    ClipInfo info;
    info.format = Format::Ogg;
    info.channels = id[11];
    // A rate too large for an int turns negative here and fails the range check below.
    info.rate = int(le32(id + 12));
    if (info.channels < 1 || info.channels > 2 || info.rate < kMinRate || info.rate > kMaxRate) return std::nullopt;
    // The last page: the stream's end, whose position is the sample count.
    size_t from = b.size() >= 27 ? b.size() - 27 : 0;
    // A page is at most 27 + 255 + 255 * 255 = 65307 bytes, so this window always covers the start
    // of the last one. For a file of 100000 bytes the search runs from 99973 down to 34437.
    const size_t lowest = b.size() > 65536 + 27 ? b.size() - 65536 - 27 : 0;
    // The decrement happens inside the test, so offset 0 is still tried and the unsigned counter
    // is not used after wrapping.
    for (size_t at = from + 1; at-- > lowest;) {
        if (b[at] != 'O') continue;
        auto last = pageAt(b, at);
        // A page that ends before the file does is not the last one, so the search goes on.
        if (!last || at + last->size != b.size()) continue;
        // A different serial number means several streams, and a missing end flag a cut file; both
        // are left to the full probe.
        if (last->serial != first->serial || (last->type & 0x04) == 0 || last->granule <= 0) return std::nullopt;
        info.frames = last->granule;
        return info;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ClipInfo> probeOgg(std::span<const uint8_t> bytes, std::string& error) {
    // A miss here is no failure and sets no error; the full probe then decides and words the
    // message.
    if (auto quick = quickOggInfo(bytes)) return quick;
    return probeOggFully(bytes, error);
}

std::optional<ClipInfo> probeOggFully(std::span<const uint8_t> bytes, std::string& error) {
    MemoryStream m{bytes.data(), bytes.size()};
    OggVorbis_File vf;
    if (!openOgg(m, vf, error)) return std::nullopt;
    vorbis_info* vi = ov_info(&vf, 0);
    ClipInfo info;
    info.format = Format::Ogg;
    info.channels = vi->channels;
    info.rate = int(vi->rate);
    // The total comes from the last page's granule position: no audio is decoded.
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    // The library reports a negative value when it cannot tell the total; the clip then counts as
    // empty.
    info.frames = total > 0 ? int64_t(total) : 0;
    // The stream info belongs to the decoder, so it has to be read before this.
    ov_clear(&vf);
    return info;
}

// Decodes the whole stream, taking channel count and rate from its first link. Samples decoded
// before an error are kept and returned with it.
std::shared_ptr<Pcm> decodeOgg(std::span<const uint8_t> bytes, std::string& error) {
    MemoryStream m{bytes.data(), bytes.size()};
    OggVorbis_File vf;
    if (!openOgg(m, vf, error)) return nullptr;
    auto pcm = std::make_shared<Pcm>();
    vorbis_info* vi = ov_info(&vf, 0);
    pcm->channels = vi->channels;
    pcm->rate = int(vi->rate);
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    // Saves regrowing the buffer; the loop below does not depend on the total being right.
    if (total > 0) pcm->data.reserve(size_t(total) * size_t(pcm->channels));
    // Samples are asked for in the host's byte order, so they can be copied as they are.
    const int bigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
    char buf[8192];
    int link = 0;
    while (true) {
        // Asks for signed 16-bit samples. The result is a count of bytes, often less than the
        // buffer holds, and 0 at the end.
        long got = ov_read(&vf, buf, sizeof buf, bigEndian, 2, 1, &link);
        if (got == 0) break;
        if (got == OV_HOLE) continue;  // a gap in the data; decoding goes on
        if (got < 0) {
            error = vorbisError(int(got));
            break;
        }
        vorbis_info* li = ov_info(&vf, link);
        // Mixing channel counts in one buffer would break the interleaving, so decoding stops with
        // what it has.
        if (!li || li->channels != pcm->channels) {
            error = "a chained stream changes its channel count";
            break;
        }
        // For example, 4096 bytes are 2048 values, or 1024 stereo frames.
        size_t n = size_t(got) / sizeof(int16_t);
        size_t at = pcm->data.size();
        pcm->data.resize(at + n);
        std::memcpy(pcm->data.data() + at, buf, n * sizeof(int16_t));
    }
    ov_clear(&vf);
    // A valid stream without audio gives an empty Pcm; null is for an error that left nothing to
    // play.
    if (pcm->data.empty() && !error.empty()) return nullptr;
    return pcm;
}

// Expects the stream at its start. Walks the chunks until format and data are both found, in
// either order, and skips the others.
std::optional<ClipInfo> probeWav(SDL_RWops* rw, std::string& error) {
    uint8_t head[12];
    if (SDL_RWread(rw, head, 1, 12) != 12 || !sniff(head)) {
        error = "not a RIFF/WAVE file";
        return std::nullopt;
    }
    const Sint64 fileSize = SDL_RWsize(rw);
    bool haveFmt = false, haveData = false;
    int tag = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    ClipInfo info;
    while (!(haveFmt && haveData)) {
        uint8_t ch[8];
        if (SDL_RWread(rw, ch, 1, 8) != 8) break;
        uint32_t size = le32(ch + 4);
        Sint64 body = SDL_RWtell(rw);
        if (std::memcmp(ch, "fmt ", 4) == 0) {
            uint8_t f[40] = {};
            // Takes at most 40 bytes of the chunk. The seek at the end of the loop counts from the
            // chunk's body, so it does not matter how much was read.
            size_t want = std::min<size_t>(size, sizeof f);
            if (want < 16 || SDL_RWread(rw, f, 1, want) != want) {
                error = "short format chunk";
                return std::nullopt;
            }
            tag = le16(f);
            channels = le16(f + 2);
            rate = le32(f + 4);
            bits = le16(f + 14);
            // In the extensible layout the sub-format identifier starts at byte 24, and its first
            // two bytes are the plain format tag.
            if (tag == 0xFFFE && want >= 26) tag = le16(f + 24);  // extensible: the sub-format's tag
            haveFmt = true;
        } else if (std::memcmp(ch, "data", 4) == 0) {
            info.dataOffset = body;
            info.dataBytes = size;
            // A streamed file may say "as long as it gets": the file's end bounds it.
            if (fileSize > 0) info.dataBytes = std::clamp<int64_t>(fileSize - body, 0, int64_t(size));
            haveData = true;
        }
        if (haveFmt && haveData) break;
        // Chunks are padded to an even length, so one of 5 bytes takes up 6. The sum is done in 64
        // bits because a size near the 32-bit limit would wrap.
        if (SDL_RWseek(rw, body + Sint64(size) + Sint64(size & 1), RW_SEEK_SET) < 0) break;
    }
    if (!haveFmt || !haveData) {
        error = haveFmt ? "no data chunk" : "no format chunk";
        return std::nullopt;
    }
    if (tag != 1 || bits != 16) {
        error = "only 16-bit PCM WAV plays (format " + std::to_string(tag) + ", " + std::to_string(bits) + " bits)";
        return std::nullopt;
    }
    if (channels < 1 || channels > 2) {
        error = std::to_string(channels) + " channels (only mono and stereo play)";
        return std::nullopt;
    }
    if (rate < uint32_t(kMinRate) || rate > uint32_t(kMaxRate)) {
        error = "sample rate " + std::to_string(rate) + " out of range";
        return std::nullopt;
    }
    info.format = Format::Wav;
    info.channels = channels;
    info.rate = int(rate);
    // Rounds down to whole frames: 1001 bytes of stereo give 250. The channel check above has
    // already ruled out a zero divisor.
    info.frames = info.dataBytes / (2 * channels);
    return info;
}

// Needs the info that probeWav made for the same file, as nothing is parsed again here.
std::shared_ptr<Pcm> decodeWav(SDL_RWops* rw, const ClipInfo& info, std::string& error) {
    if (SDL_RWseek(rw, info.dataOffset, RW_SEEK_SET) < 0) {
        error = "cannot seek to the samples";
        return nullptr;
    }
    auto pcm = std::make_shared<Pcm>();
    pcm->channels = info.channels;
    pcm->rate = info.rate;
    size_t count = size_t(info.frames) * size_t(info.channels);
    pcm->data.resize(count);
    // The result counts samples, not bytes.
    size_t got = SDL_RWread(rw, pcm->data.data(), sizeof(int16_t), count);
    if (got < count) {
        error = "file shorter than its header says";
        // Keeps whole frames: 7 stereo samples read become 6. They are returned along with the
        // error.
        pcm->data.resize(got - got % size_t(info.channels));
    }
    // WAV samples are stored low byte first, so a big-endian host swaps them.
    if (SDL_BYTEORDER == SDL_BIG_ENDIAN)
        for (auto& s : pcm->data) s = int16_t(SDL_SwapLE16(uint16_t(s)));
    return pcm;
}

std::vector<uint8_t> encodeWav(std::span<const int16_t> samples, int channels, int rate) {
    // The header takes 44 bytes and the samples follow it directly.
    std::vector<uint8_t> out(44 + samples.size() * 2);
    auto put16 = [&](size_t at, uint32_t v) {
        out[at] = uint8_t(v);
        out[at + 1] = uint8_t(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::memcpy(out.data(), "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
    put32(4, 36 + dataBytes);
    std::memcpy(out.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, uint32_t(channels));
    put32(24, uint32_t(rate));
    // Bytes per second, then bytes per frame: 48000 Hz stereo gives 192000 and 4.
    put32(28, uint32_t(rate * channels * 2));
    put16(32, uint32_t(channels * 2));
    put16(34, 16);
    std::memcpy(out.data() + 36, "data", 4);
    put32(40, dataBytes);
    // The unsigned cast keeps the bit pattern of negative samples: -2 is written as FE FF.
    for (size_t i = 0; i < samples.size(); ++i) put16(44 + i * 2, uint16_t(samples[i]));
    return out;
}

}  // namespace eng::audio
