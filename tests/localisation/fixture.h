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

}  // namespace fixture
