#pragma once
// Rich text: parsing of colour, bold, italic and size tags; layout with line breaks, wrapping,
// alignment and best fit; rendering with SDL2_ttf (the Andika font) into cached textures; and a text
// label placed in the world.
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/renderable.h"
#include "engine/render/texture.h"

namespace eng {

struct TextRun {
    std::string text;
    Color color;
    bool hasColor = false;
    bool bold = false;
    bool italic = false;
    float size = 0;  // pixels; 0: the label's size
    bool operator==(const TextRun&) const = default;
};

namespace richtext {
// Splits marked-up text into runs. Tags: <color=#RRGGBB>, <color=#RRGGBBAA>, <color=name> (red, green,
// blue, white, black, yellow, orange, purple, cyan, magenta, grey), <b>, <i>, <size=N>, each closed by
// its </...>. Tags nest; an unknown or malformed tag, or a closing tag with nothing open, stays as
// text; a tag left open runs to the end. With `rich` false the whole text is one run.
std::vector<TextRun> parse(std::string_view text, bool rich = true);
// The text without its tags.
std::string plain(std::string_view text, bool rich = true);
// "#RGB", "#RRGGBB", "#RRGGBBAA" or a colour name.
bool parseColor(std::string_view s, Color& out);
}  // namespace richtext

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                        LowerCenter, LowerRight };
enum class FontStyle { Normal, Bold, Italic, BoldItalic };

struct TextStyle {
    std::string font = "Fonts/Andika-Regular";  // resource path (.ttf)
    float fontSize = 32;                       // pixels
    FontStyle fontStyle = FontStyle::Normal;
    Color color = Color::white();
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;          // wrap at the box width
    bool truncate = false;     // drop lines below the box
    bool bestFit = false;      // largest size from maxSize down to minSize that fits the box
    int minSize = 10, maxSize = 300;
    float lineSpacing = 1;
    float letterSpacing = 0;   // extra space after each character, in fractions of the font size
    bool richText = true;
    bool operator==(const TextStyle&) const = default;
};

// One rendered label: a texture and where it sits in the box (box units, origin bottom-left of the
// box). `baked` textures carry their colours (draw with white and the label's alpha); the others are
// white text to be tinted with the label's colour.
struct RenderedText {
    TexturePtr texture;
    Rect rect;
    float fontSizeUsed = 0;
    bool baked = false;
    Vec2 textSize;  // size of the laid-out text in box units
    int lines = 0;
};

// Fonts and the cache of rendered labels (entries unused for a while are dropped).
class TextSystem : public Subsystem {
public:
    explicit TextSystem(Engine& engine);
    ~TextSystem() override;

    // Lays out and renders `text` in a box of `box` units (0 width: no wrapping; 0 height: no limit),
    // with `pixelScale` texture pixels per unit. Null texture for empty text or a missing font.
    std::shared_ptr<const RenderedText> render(const std::string& text, const TextStyle& style, Vec2 box,
                                               float pixelScale);
    // Size in box units the text would take (for layout and best fit).
    Vec2 measure(const std::string& text, const TextStyle& style, float boxWidth, float* usedSize = nullptr);

    void phase(Phase p) override;
    int cachedCount() const { return int(cache_.size()); }
    // Fonts open now (one per file, size and style in use lately).
    int openFontCount() const { return int(fonts_.size()); }

    // The font file used for a resource path: the resource, else the system's Andika, else null.
    std::string fontFile(const std::string& resourcePath, FontStyle style);

private:
    struct Layout;
    TTF_Font* font(const std::string& resourcePath, int px, bool bold, bool italic);
    // The files to try for a resource path, best first: the bundled font, then the system's copy; a
    // missing bundled font is logged once.
    std::vector<std::string> fontCandidates(const std::string& resourcePath, FontStyle style);
    // The first font of the system that draws, for when the game's own fails; "" when none does.
    const std::string& anySystemFont();
    // Opens a file at a size and checks that it draws a letter; a broken file is logged once.
    TTF_Font* openDrawable(const std::string& file, int px);
    void layoutText(const std::vector<TextRun>& runs, const TextStyle& style, float size, float boxWidth,
                    float scale, Layout& out);
    Engine& engine_;
    bool ttf_ = false;
    using FontKey = std::tuple<std::string, int, int>;
    // Fonts kept open at once (closed least recently used first, at the end of a frame).
    static constexpr size_t kOpenFonts = 12;
    std::map<FontKey, TTF_Font*> fonts_;
    std::map<FontKey, int64_t> fontUse_;  // frame of last use
    std::map<std::pair<std::string, int>, std::string> files_;
    std::map<std::string, std::string> chosen_;  // resource path and style -> the file that drew
    std::set<std::string> brokenFiles_, warnedMissing_;
    std::optional<std::string> anySystemFont_;
    struct Entry {
        std::shared_ptr<const RenderedText> value;
        int64_t lastUsed = 0;
    };
    std::unordered_map<std::string, Entry> cache_;
    bool warnedFont_ = false;
};

// Offset of the text's rectangle inside a box for an alignment (box units).
Vec2 alignOffset(TextAnchor a, Vec2 box, Vec2 textSize);

// Text in the world, outside any canvas, with the same rich text. Size in pixels at 100 pixels per
// unit: a 50 px label is half a unit high before the object's scale.
class TextLabel : public Copyable<TextLabel, Renderable> {
public:
    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t); }
    TextStyle& style() { return style_; }
    const TextStyle& style() const { return style_; }
    Color color() const { return style_.color; }
    void setColor(Color c) { style_.color = c; }
    float fontSize() const { return style_.fontSize; }
    void setFontSize(float s) { style_.fontSize = s; }
    TextAnchor alignment() const { return style_.alignment; }
    void setAlignment(TextAnchor a) { style_.alignment = a; }
    // Box in world units around the object's position, centred on its pivot (0 width: no wrap).
    Vec2 boxSize() const { return box_; }
    void setBoxSize(Vec2 s) { box_ = s; }
    Vec2 pivot() const { return pivot_; }
    void setPivot(Vec2 p) { pivot_ = p; }

    Bounds bounds() const override;
    void draw(DrawContext& ctx) override;

private:
    std::string text_;
    TextStyle style_{.fontSize = 50, .alignment = TextAnchor::MiddleCenter};
    Vec2 box_{0, 0};
    Vec2 pivot_{0.5f, 0.5f};
    std::shared_ptr<const RenderedText> rendered_;
};

}  // namespace eng
