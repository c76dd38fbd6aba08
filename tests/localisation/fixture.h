#pragma once
// Small resource folders written by the tests themselves, for broken and missing files.
#include <filesystem>
#include <fstream>
#include <string>

#include "support/headless.h"

namespace fixture {

inline void write(const std::string& root, const std::string& rel, const std::string& content) {
    std::filesystem::path p = std::filesystem::path(root) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

inline const char* kTexts = R"(<?xml version="1.0" encoding="utf-8"?>
<languages>
  <language name="English"><hello>Hello</hello><two>One\nTwo</two><only_en>x</only_en></language>
  <language name="Spanish"><hello>Hola</hello><two>Uno\nDos</two></language>
  <comment>not a language</comment>
  <language name="Portuguese"><hello>Olá</hello><two>Um\nDois</two></language>
</languages>)";

// A short mono 16-bit WAV file of silence.
inline void writeWav(const std::string& root, const std::string& rel, int frames = 800, int rate = 8000) {
    std::string d;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) d += char((v >> (8 * i)) & 0xFF); };
    auto u16 = [&](uint16_t v) { d += char(v & 0xFF); d += char(v >> 8); };
    uint32_t bytes = uint32_t(frames) * 2;
    d += "RIFF"; u32(36 + bytes); d += "WAVE";
    d += "fmt "; u32(16); u16(1); u16(1); u32(uint32_t(rate)); u32(uint32_t(rate) * 2); u16(2); u16(16);
    d += "data"; u32(bytes); d.append(bytes, '\0');
    write(root, rel, d);
}

}  // namespace fixture
