#include "engine/core/prefs.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"

namespace eng {

namespace fs = std::filesystem;
using nlohmann::json;

Prefs::~Prefs() { save(); }

void Prefs::open(const std::string& path) {
    path_ = path;
    values_.clear();
    dirty_ = false;
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    std::map<std::string, Value> read;
    if (parse(ss.str(), read, error)) {
        values_ = std::move(read);
        return;
    }
    std::string aside = path + ".corrupt";
    fs::rename(path, aside, ec);
    log_.warning("Preferences file " + path + " is unreadable (" + error + "); starting with no stored values, kept as " + aside);
}

bool Prefs::parse(const std::string& text, std::map<std::string, Value>& out, std::string& error) {
    try {
        json doc = json::parse(text);
        if (!doc.is_object()) throw std::runtime_error("not an object");
        std::map<std::string, Value> read;
        for (auto& [key, entry] : doc.items()) {
            if (!entry.is_object()) throw std::runtime_error("entry " + key + " is not an object");
            const std::string& type = entry.at("type").get_ref<const std::string&>();
            const json& v = entry.at("value");
            if (type == "int") read[key] = v.get<int>();
            else if (type == "float") read[key] = v.get<float>();
            else if (type == "string") read[key] = v.get<std::string>();
            else throw std::runtime_error("unknown type '" + type + "' for key " + key);
        }
        out = std::move(read);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

int Prefs::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<int>(it->second)) return fallback;
    return std::get<int>(it->second);
}

float Prefs::getFloat(const std::string& key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<float>(it->second)) return fallback;
    return std::get<float>(it->second);
}

std::string Prefs::getString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end() || !std::holds_alternative<std::string>(it->second)) return fallback;
    return std::get<std::string>(it->second);
}

void Prefs::set(const std::string& key, Value v) {
    values_[key] = v;
    dirty_ = true;
    if (listener_) listener_(key, v);
}

void Prefs::remove(const std::string& key) {
    if (values_.erase(key)) dirty_ = true;
}

void Prefs::clearAll() {
    values_.clear();
    dirty_ = true;
}

bool Prefs::save() {
    if (!dirty_ || path_.empty()) return true;
    json doc = json::object();
    for (auto& [key, v] : values_) {
        if (auto* i = std::get_if<int>(&v)) doc[key] = {{"type", "int"}, {"value", *i}};
        else if (auto* f = std::get_if<float>(&v)) doc[key] = {{"type", "float"}, {"value", *f}};
        else doc[key] = {{"type", "string"}, {"value", std::get<std::string>(v)}};
    }
    // Write beside, then rename over: a crash mid-write leaves the old file whole.
    std::string tmp = path_ + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << doc.dump(1);
        out.flush();
        if (!out) {
            log_.error("Could not write preferences to " + tmp);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path_, ec);
    if (ec) {
        log_.error("Could not replace preferences file " + path_ + ": " + ec.message());
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace eng
