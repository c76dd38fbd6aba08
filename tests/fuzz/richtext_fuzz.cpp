// Rich text of any content splits into runs, lays out and renders; never a crash. The first byte
// picks the label's box and style, the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/text.h"
#include "fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzzing::require;
    if (size == 0) return 0;
    const uint8_t shape = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    auto runs = eng::richtext::parse(text);
    size_t total = 0;
    for (auto& r : runs) {
        require(!r.text.empty());
        require(r.size == 0 || (r.size > 0 && r.size < 2000));
        total += r.text.size();
    }
    require(total <= text.size());
    require(eng::richtext::plain(text).size() == total);
    // Without rich text the text is shown as it is.
    auto flat = eng::richtext::parse(text, false);
    require(text.empty() ? flat.empty() : flat.size() == 1 && flat[0].text == text);
    eng::Color c;
    eng::richtext::parseColor(text, c);

    // Layout and drawing of a short text, as a label would show it.
    if (text.size() > 400) return 0;
    eng::Engine& e = fuzzing::engine();
    auto& ts = e.system<eng::TextSystem>();
    eng::TextStyle style;
    style.fontSize = float(8 + (shape & 0x1f) * 2);
    style.wrap = shape & 0x20;
    style.bestFit = shape & 0x40;
    style.truncate = shape & 0x80;
    style.fontStyle = eng::FontStyle(shape % 4);
    style.alignment = eng::TextAnchor(shape % 9);
    eng::Vec2 box{float((shape * 7) % 300), float((shape * 13) % 120)};
    eng::Vec2 measured = ts.measure(text, style, box.x);
    require(measured.x >= 0 && measured.y >= 0);
    ts.render(text, style, box, (shape & 3) == 3 ? 2.0f : 1.0f);
    // A frame now and then lets the cache of rendered labels drop old entries.
    e.stepFrames(1);
    return 0;
}
