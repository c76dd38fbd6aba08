#pragma once
// Acceptance of downloaded pictures: a whole, decodable PNG within size and dimension bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct ImageLimits {
    size_t maxBytes = 1u << 20;
    int maxWidth = 1024;
    int maxHeight = 1024;
};

struct ImageCheck {
    bool ok = false;
    int width = 0, height = 0;
    std::string reason;  // why it was refused
};

// Reads the header first so that an oversized picture is refused before it is decoded,
// then decodes the whole file.
ImageCheck checkPng(const std::vector<uint8_t>& bytes, const ImageLimits& limits = {});
// The same checks without the decoding: the size in bytes and pixels the header claims, and every
// chunk inside the file. For pictures that are decoded next anyway.
ImageCheck checkPngHeader(const std::vector<uint8_t>& bytes, const ImageLimits& limits = {});
bool looksLikePng(const std::vector<uint8_t>& bytes);

}  // namespace eng
