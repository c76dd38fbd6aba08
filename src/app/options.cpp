#include "app/options.h"

#include <charconv>
#include <cmath>

namespace app {

const char* usageText() {
    return R"(Usage: playdesk [options]

A pretend computer for small children. With no options it opens a window and starts the game.

Options:
  --help               show this text and exit
  --list-scenes        print the build list (index and name of every scene) and exit
  --headless           run with no window and no sound device, on a fixed clock, drawing offscreen
  --scene NAME|INDEX   start in this scene of the build list instead of the start scene
  --seconds S          stop after S seconds of game time (headless default: 10)
  --frames N           stop after N frames
  --fps N              frames per second of the fixed clock of headless runs (default 60)
  --seed N             seed of the random numbers, for a run that repeats exactly
                       (default: a new seed from the system at every start)
  --lang en|es|pt      the device's language
  --size WxH           screen size in pixels (default 1280x720)
  --data-dir DIR       folder for preferences, the log and downloaded files
  --resources DIR      folder of the game's resources (default: "resources" beside the program)
  --input FILE         scripted input, JSON lines, each with a time in seconds and one event:
                         {"t":0.5,"touch":{"id":0,"phase":"began","x":0.5,"y":0.5}}
                           phase: began, moved, stationary, ended, cancelled;
                           x, y: screen fractions 0..1 from the top left
                         {"t":1.0,"key":"a"}     a key press by name
                         {"t":2.0,"back":true}   the device's back key
                         {"t":2.5,"mouse":{"phase":"down","x":0.5,"y":0.5}}  down, up, move
  --trace FILE         write a trace, JSON lines with the time and one record: scenes loaded
                       (name, index), log lines (level, text), preferences written (key, value),
                       clips played, URLs opened, ad and analytics calls
  --screenshot T:FILE  save the frame drawn at time T seconds as PNG (repeatable)
  --still T            at time T seconds, stop every animation and sound, for measuring what a
                       screen with nothing moving costs

Keys: F11 toggles full screen; Escape is the device's back key.
Exit codes: 0 success, 1 start-up failure, 2 bad options.
)";
}

namespace {

bool toLong(const std::string& s, long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool toDouble(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    o.engine.headless = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--list-scenes") {
            o.listScenes = true;
        } else if (a == "--headless") {
            o.engine.headless = true;
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
            if (o.scene.empty()) { error = "--scene needs a name or an index"; return std::nullopt; }
        } else if (a == "--seconds") {
            if (!value(v)) return std::nullopt;
            if (!toDouble(v, o.seconds) || o.seconds < 0) { error = "--seconds needs a number >= 0, not '" + v + "'"; return std::nullopt; }
        } else if (a == "--still") {
            if (!value(v)) return std::nullopt;
            if (!toDouble(v, o.stillAt) || o.stillAt < 0) { error = "--still needs a number >= 0, not '" + v + "'"; return std::nullopt; }
        } else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            if (!toLong(v, o.frames) || o.frames < 0) { error = "--frames needs a whole number >= 0, not '" + v + "'"; return std::nullopt; }
        } else if (a == "--fps") {
            if (!value(v)) return std::nullopt;
            long fps = 0;
            if (!toLong(v, fps) || fps < 1 || fps > 1000) { error = "--fps needs a whole number from 1 to 1000, not '" + v + "'"; return std::nullopt; }
            o.engine.fps = int(fps);
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            long seed = 0;
            if (!toLong(v, seed) || seed < 0 || seed > 0xffffffffL) { error = "--seed needs a whole number >= 0, not '" + v + "'"; return std::nullopt; }
            o.engine.seed = uint32_t(seed);
        } else if (a == "--lang") {
            if (!value(v)) return std::nullopt;
            if (v != "en" && v != "es" && v != "pt") { error = "--lang must be en, es or pt, not '" + v + "'"; return std::nullopt; }
            o.engine.lang = v;
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            size_t x = v.find('x');
            long w = 0, h = 0;
            if (x == std::string::npos || !toLong(v.substr(0, x), w) || !toLong(v.substr(x + 1), h) || w < 16 || h < 16 ||
                w > 8192 || h > 8192) {
                error = "--size needs WxH with sides from 16 to 8192, not '" + v + "'";
                return std::nullopt;
            }
            o.engine.width = int(w);
            o.engine.height = int(h);
        } else if (a == "--data-dir") {
            if (!value(o.engine.dataDir)) return std::nullopt;
        } else if (a == "--resources") {
            if (!value(o.engine.resourcesDir)) return std::nullopt;
        } else if (a == "--input") {
            if (!value(o.inputPath)) return std::nullopt;
        } else if (a == "--trace") {
            if (!value(o.engine.tracePath)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(v)) return std::nullopt;
            size_t c = v.find(':');
            Screenshot s;
            if (c == std::string::npos || !toDouble(v.substr(0, c), s.time) || s.time < 0 || c + 1 >= v.size()) {
                error = "--screenshot needs T:FILE, not '" + v + "'";
                return std::nullopt;
            }
            s.path = v.substr(c + 1);
            o.screenshots.push_back(s);
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace app
