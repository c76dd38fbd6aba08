#include "engine/input/script.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace eng {

namespace {

// The forms of a line, for the messages about a line that is not one of them.
constexpr const char* kAnyForm =
    R"({"t":SECONDS, and one of "touch":{...}, "key":"NAME", "back":true, "mouse":{...}})";
constexpr const char* kTouchForm = R"({"t":SECONDS,"touch":{"id":0,"phase":"began","x":0.5,"y":0.5}})";
constexpr const char* kKeyForm = R"({"t":SECONDS,"key":"a"})";
constexpr const char* kBackForm = R"({"t":SECONDS,"back":true})";
constexpr const char* kMouseForm = R"({"t":SECONDS,"mouse":{"phase":"down","x":0.5,"y":0.5}})";
// A number of a line within [lo, hi], read without converting an out-of-range value (undefined
// behaviour) first; a missing one is `fallback`.
double numberIn(const nlohmann::json& j, const char* key, double fallback, double lo, double hi, const char* what) {
    if (!j.contains(key)) return fallback;
    const auto& v = j[key];
    if (!v.is_number()) throw std::runtime_error(std::string(what) + " is not a number");
    double d = v.get<double>();
    if (!(d >= lo && d <= hi)) throw std::runtime_error(std::string(what) + " " + v.dump() + " is out of range");
    return d;
}

}  // namespace

bool InputScript::parse(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    events_.clear();
    while (std::getline(in, line)) {
        ++n;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const char* form = kAnyForm;
        try {
            auto j = nlohmann::json::parse(line);
            if (!j.is_object()) throw std::runtime_error(std::string("expected ") + kAnyForm);
            if (j.contains("touch")) form = kTouchForm;
            else if (j.contains("key")) form = kKeyForm;
            else if (j.contains("back")) form = kBackForm;
            else if (j.contains("mouse")) form = kMouseForm;
            ScriptEvent e;
            e.t = j.at("t").get<double>();
            if (e.t < 0) throw std::runtime_error("negative time");
            if (j.contains("touch")) {
                auto& t = j["touch"];
                e.kind = ScriptEvent::Touch;
                double id = numberIn(t, "id", 0, 0, 31, "finger id");
                if (id != double(int(id))) throw std::runtime_error("finger id is not a whole number");
                e.id = int(id);
                e.phase = t.at("phase").get<std::string>();
                static const char* phases[] = {"began", "moved", "stationary", "ended", "cancelled"};
                if (std::none_of(std::begin(phases), std::end(phases), [&](const char* p) { return e.phase == p; }))
                    throw std::runtime_error("unknown touch phase '" + e.phase + "'");
                e.x = float(numberIn(t, "x", 0, -1e6, 1e6, "x"));
                e.y = float(numberIn(t, "y", 0, -1e6, 1e6, "y"));
            } else if (j.contains("key")) {
                e.kind = ScriptEvent::Key;
                e.key = j["key"].get<std::string>();
                if (e.key.empty()) throw std::runtime_error("empty key name");
            } else if (j.contains("back")) {
                e.kind = ScriptEvent::Back;
            } else if (j.contains("mouse")) {
                auto& m = j["mouse"];
                e.kind = ScriptEvent::Mouse;
                e.phase = m.at("phase").get<std::string>();
                if (e.phase != "down" && e.phase != "up" && e.phase != "move")
                    throw std::runtime_error("unknown mouse phase '" + e.phase + "'");
                e.x = float(numberIn(m, "x", 0, -1e6, 1e6, "x"));
                e.y = float(numberIn(m, "y", 0, -1e6, 1e6, "y"));
            } else {
                throw std::runtime_error("no event (touch, key, back or mouse)");
            }
            events_.push_back(e);
        } catch (const nlohmann::json::parse_error&) {
            error = "line " + std::to_string(n) + ": not JSON; expected " + kAnyForm;
            return false;
        } catch (const nlohmann::json::exception&) {
            // A missing field or one of the wrong type: the library's own words help nobody.
            error = "line " + std::to_string(n) + ": expected " + form;
            return false;
        } catch (const std::exception& ex) {
            error = "line " + std::to_string(n) + ": " + ex.what();
            return false;
        }
    }
    std::stable_sort(events_.begin(), events_.end(), [](auto& a, auto& b) { return a.t < b.t; });
    next_ = 0;
    return true;
}

bool InputScript::load(const std::string& path, std::string& error) {
    std::ifstream f(path);
    if (!f) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    if (!parse(ss.str(), error)) {
        error = path + ", " + error;
        return false;
    }
    return true;
}

void InputScript::attach(Engine& engine, Input& input) {
    input.addFeeder([this, &engine, &input] {
        double now = engine.time().unscaledTime;
        float w = float(engine.screenWidth()), h = float(engine.screenHeight());
        while (next_ < events_.size() && events_[next_].t <= now + 1e-6) {
            const ScriptEvent& e = events_[next_++];
            Vec2 pos{e.x * w, (1.0f - e.y) * h};
            switch (e.kind) {
                case ScriptEvent::Touch:
                    if (e.phase == "began") input.touchDown(1000 + e.id, pos, e.id);
                    else if (e.phase == "moved") input.touchMove(1000 + e.id, pos);
                    else if (e.phase == "ended") input.touchUp(1000 + e.id, pos);
                    else if (e.phase == "cancelled") input.touchCancel(1000 + e.id);
                    break;
                case ScriptEvent::Key: input.keyTap(e.key); break;
                case ScriptEvent::Back: input.back(); break;
                case ScriptEvent::Mouse:
                    if (e.phase == "move") input.mouseMove(pos);
                    else input.mouseButton(0, e.phase == "down", pos);
                    break;
            }
        }
    });
}

}  // namespace eng
