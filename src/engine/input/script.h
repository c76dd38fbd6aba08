#pragma once
// Scripted input for automation runs: JSON lines, each with a time in seconds and one event.
//   {"t":0.5,"touch":{"id":0,"phase":"began","x":0.5,"y":0.5}}   x, y: screen fractions from the top left
//   {"t":1.0,"key":"a"}    {"t":2.0,"back":true}    {"t":3,"mouse":{"phase":"down","x":0.2,"y":0.3}}
#include <string>
#include <vector>

#include "engine/input/input.h"

namespace eng {

struct ScriptEvent {
    double t = 0;
    enum Kind { Touch, Key, Back, Mouse } kind = Touch;
    int id = 0;
    std::string phase;  // touch: began/moved/stationary/ended/cancelled; mouse: down/up/move
    float x = 0, y = 0;
    std::string key;
};

class InputScript {
public:
    // Parses the text; on a bad line returns false with a message naming it.
    bool parse(const std::string& text, std::string& error);
    bool load(const std::string& path, std::string& error);
    // Feeds the events that are due into `input` from the start of each frame.
    void attach(Engine& engine, Input& input);
    const std::vector<ScriptEvent>& events() const { return events_; }

private:
    std::vector<ScriptEvent> events_;
    size_t next_ = 0;
};

}  // namespace eng
