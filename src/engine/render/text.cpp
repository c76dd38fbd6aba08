/*
 * Turns strings with optional tags into textures and draws them as world labels. richtext::parse
 * splits text into styled runs; layoutText breaks these into lines of segments measured in pixels;
 * render chooses the size, blends the segments' glyphs into one RGBA buffer and caches the result
 * under a key made of the text and its settings. TextLabel::draw asks render for the picture and
 * puts it on a quad. Font choices are remembered, failures included. Layouts hold plain pointers
 * to the cached fonts, so those are closed only in phase and the destructor, never while a layout
 * is in use.
 */
#include "engine/render/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/render/renderer.h"

namespace eng {

// ---- rich text ----

namespace richtext {

namespace {

// Returns -1 for anything but a hex digit, which makes parseColor refuse the whole string.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The cast matters: tolower is undefined for the negative values that bytes above 127 can have as
// char.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

enum class Kind { Color, Bold, Italic, Size };

// A tag that was opened and not closed yet. The colour is read only for Kind::Color and the size
// only for Kind::Size; other kinds carry fillers there.
struct Open {
    Kind kind;
    Color color;
    float size;
};

}  // namespace

// Returns false and leaves out untouched when the string is no colour. One pair of matching quotes
// is dropped first, and the length test keeps a lone quote from counting as both ends.
bool parseColor(std::string_view s, Color& out) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
    if (!s.empty() && s[0] == '#') {
        std::string_view h = s.substr(1);
        std::vector<int> d;
        for (char c : h) {
            int v = hexDigit(c);
            if (v < 0) return false;
            d.push_back(v);
        }
        if (d.size() == 3 || d.size() == 4) {
            // A short digit stands for itself doubled: F gives 15 * 17 = 255 and 8 gives 136, the
            // same as 88.
            out = Color(float(d[0] * 17) / 255.0f, float(d[1] * 17) / 255.0f, float(d[2] * 17) / 255.0f,
                        d.size() == 4 ? float(d[3] * 17) / 255.0f : 1.0f);
            return true;
        }
        if (d.size() == 6 || d.size() == 8) {
            // Two digits make a byte, so 8 and 0 give 8 * 16 + 0 = 128. Without a fourth pair the
            // colour is opaque.
            auto byteAt = [&](int i) { return uint8_t(d[size_t(i)] * 16 + d[size_t(i) + 1]); };
            out = Color::rgba8(byteAt(0), byteAt(2), byteAt(4), d.size() == 8 ? byteAt(6) : 255);
            return true;
        }
        return false;
    }
    static const std::pair<const char*, Color> names[] = {
        {"red", Color(1, 0, 0)},          {"green", Color::rgba8(0, 128, 0)}, {"blue", Color(0, 0, 1)},
        {"white", Color(1, 1, 1)},        {"black", Color(0, 0, 0)},          {"yellow", Color::rgba8(255, 235, 4)},
        {"orange", Color::rgba8(255, 165, 0)}, {"purple", Color::rgba8(128, 0, 128)}, {"cyan", Color(0, 1, 1)},
        {"magenta", Color(1, 0, 1)},      {"grey", Color::rgba8(128, 128, 128)}, {"gray", Color::rgba8(128, 128, 128)},
        {"lime", Color(0, 1, 0)},         {"brown", Color::rgba8(165, 42, 42)},
    };
    // The table is in lower case, so Red and RED find red too.
    std::string l = lower(s);
    for (auto& [n, c] : names)
        if (l == n) {
            out = c;
            return true;
        }
    return false;
}

// A tag that is understood disappears and restyles what follows; an unknown, malformed or
// unfinished one stays in the text as typed. The runs come out in text order, none is empty, and
// neighbours always differ in style. Empty text gives no runs.
std::vector<TextRun> parse(std::string_view text, bool rich) {
    std::vector<TextRun> runs;
    TextRun cur;
    std::vector<Open> stack;
    // Replays the open tags from oldest to newest, so the innermost colour or size wins. Closing a
    // blue tag inside a red one therefore brings red back without storing earlier styles.
    auto styleFromStack = [&] {
        TextRun r;
        for (auto& o : stack) {
            if (o.kind == Kind::Color) r.color = o.color, r.hasColor = true;
            if (o.kind == Kind::Bold) r.bold = true;
            if (o.kind == Kind::Italic) r.italic = true;
            if (o.kind == Kind::Size) r.size = o.size;
        }
        return r;
    };
    // Joining with the last run keeps a tag pair around nothing from splitting text: a<b></b>c
    // ends as the single run "ac".
    auto flush = [&] {
        if (cur.text.empty()) return;
        if (!runs.empty()) {
            TextRun& last = runs.back();
            if (last.color == cur.color && last.hasColor == cur.hasColor && last.bold == cur.bold &&
                last.italic == cur.italic && last.size == cur.size) {
                last.text += cur.text;
                cur.text.clear();
                return;
            }
        }
        runs.push_back(cur);
        cur.text.clear();
    };
    auto restyle = [&] {
        // Must come before the style changes, while cur still has the one its text was read under.
        flush();
        TextRun s = styleFromStack();
        s.text.clear();
        cur = s;
    };
    if (!rich) {
        cur.text = std::string(text);
        flush();
        return runs;
    }
    size_t i = 0;
    while (i < text.size()) {
        char ch = text[i];
        if (ch == '<') {
            // Stops at a second '<' as well, so in "3 < 4 <b>x</b>" the first '<' stays a plain
            // character and the bold tag is still found.
            size_t j = i + 1;
            while (j < text.size() && text[j] != '>' && text[j] != '<') ++j;
            if (j < text.size() && text[j] == '>') {
                std::string_view tag = text.substr(i + 1, j - i - 1);
                bool handled = false;
                if (!tag.empty() && tag[0] == '/') {
                    std::string name = lower(tag.substr(1));
                    Kind k;
                    bool known = true;
                    if (name == "color") k = Kind::Color;
                    else if (name == "b") k = Kind::Bold;
                    else if (name == "i") k = Kind::Italic;
                    else if (name == "size") k = Kind::Size;
                    else known = false;
                    // Closes the newest open tag of this kind even when others were opened after
                    // it, so overlapping pairs such as <b><i></b></i> work. With none open the
                    // closing tag stays visible as text.
                    if (known)
                        for (size_t s = stack.size(); s-- > 0;)
                            if (stack[s].kind == k) {
                                stack.erase(stack.begin() + long(s));
                                handled = true;
                                break;
                            }
                } else {
                    size_t eq = tag.find('=');
                    std::string name = lower(tag.substr(0, eq));
                    std::string_view value = eq == std::string_view::npos ? std::string_view{} : tag.substr(eq + 1);
                    // Bold and italic take no value: <b=1> is left as text.
                    if ((name == "b" || name == "i") && eq == std::string_view::npos) {
                        stack.push_back({name == "b" ? Kind::Bold : Kind::Italic, {}, 0});
                        handled = true;
                    } else if (name == "color" && eq != std::string_view::npos) {
                        Color c;
                        if (parseColor(value, c)) {
                            stack.push_back({Kind::Color, c, 0});
                            handled = true;
                        }
                    } else if (name == "size" && eq != std::string_view::npos) {
                        std::string_view v = value;
                        // Both 24 and 24px are accepted.
                        if (v.size() > 2 && v.substr(v.size() - 2) == "px") v = v.substr(0, v.size() - 2);
                        float sz = 0;
                        auto r = std::from_chars(v.data(), v.data() + v.size(), sz);
                        // The whole value must be a number above 0 and below 2000, so 12pt and -3
                        // leave the tag in the text.
                        if (r.ec == std::errc() && r.ptr == v.data() + v.size() && sz > 0 && sz < 2000) {
                            stack.push_back({Kind::Size, {}, sz});
                            handled = true;
                        }
                    }
                }
                if (handled) {
                    restyle();
                    i = j + 1;
                    continue;
                }
            }
        }
        cur.text += ch;
        ++i;
    }
    flush();
    return runs;
}

std::string plain(std::string_view text, bool rich) {
    std::string out;
    for (auto& r : parse(text, rich)) out += r.text;
    return out;
}

}  // namespace richtext

// ---- layout and rendering ----

Vec2 alignOffset(TextAnchor a, Vec2 box, Vec2 size) {
    // The anchor's value is read as row * 3 + column with the top row first: 5 is the middle row,
    // right column. The result places the block's bottom-left corner with y upwards, which is why
    // the top row gets box.y - size.y. A block larger than its box gets negative offsets and
    // spills over the sides it is not aligned to.
    int col = int(a) % 3, row = int(a) / 3;
    float x = col == 0 ? 0 : (col == 1 ? (box.x - size.x) * 0.5f : box.x - size.x);
    float y = row == 0 ? box.y - size.y : (row == 1 ? (box.y - size.y) * 0.5f : 0);
    return {x, y};
}

// The result of one layoutText call, in pixels at the scale it was given. The fonts belong to
// fonts_, so a layout is used up within the call that made it and not kept across frames.
struct TextSystem::Layout {
    // Text of one run in one font, drawn in one go. run is an index into the list passed to
    // layoutText, and x counts from the left end of the line.
    struct Seg {
        int run;
        std::string text;
        float x, w;
        TTF_Font* font;
    };
    struct Line {
        std::vector<Seg> segs;
        float width = 0, height = 0, ascent = 0;
    };
    std::vector<Line> lines;
    float width = 0, height = 0;
    // False when the label's own font could not be opened; there are no lines then.
    bool ok = true;
    // Set when a single word exceeds the wrap width. Words are not split, so best fit takes this
    // as a size that does not fit.
    bool wordTooWide = false;
};

TextSystem::TextSystem(Engine& engine) : engine_(engine) {
    // When this fails, font and render return null instead of calling into the library.
    ttf_ = TTF_Init() == 0;
    if (!ttf_) engine_.log().error(std::string("Cannot start the font library: ") + TTF_GetError());
}

TextSystem::~TextSystem() {
    cache_.clear();
    // Fonts have to be closed before TTF_Quit. Entries for fonts that failed to open are null.
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (ttf_) TTF_Quit();
}

void TextSystem::phase(Phase p) {
    if (p != Phase::FrameEnd) return;
    int64_t now = engine_.time().frameCount;
    // Cleans up once in 60 frames. Pictures not asked for in more than 600 frames leave the cache;
    // a label that still holds one keeps it alive through its shared pointer.
    if (now % 60 != 0) return;
    std::erase_if(cache_, [&](auto& kv) { return now - kv.second.lastUsed > 600; });
    // Each open size holds its own face and glyphs (best fit alone tries a handful of sizes per
    // label): only the most recently used stay open. Never during a render, which holds fonts.
    if (fonts_.size() <= kOpenFonts) return;
    // Ordered by the frame of last use, oldest first. Null entries are left out: they only record
    // a failure and hold no face open.
    std::vector<std::pair<int64_t, FontKey>> open;
    for (auto& [key, f] : fonts_)
        if (f) open.push_back({fontUse_[key], key});
    if (open.size() <= kOpenFonts) return;
    std::sort(open.begin(), open.end());
    // Stops while kOpenFonts remain: with three more than that open, the three used longest ago
    // are closed. fonts_ and fontUse_ lose the entry together, and a later call to font opens it
    // again.
    for (size_t i = 0; i + kOpenFonts < open.size(); ++i) {
        TTF_CloseFont(fonts_[open[i].second]);
        fonts_.erase(open[i].second);
        fontUse_.erase(open[i].second);
    }
}

// Finds the file for a font and style, in the resources first and then among the system's fonts.
// Each answer is kept in files_, the empty string for "none" included, so a path and style are
// searched for once.
std::string TextSystem::fontFile(const std::string& resourcePath, FontStyle style) {
    auto key = std::make_pair(resourcePath, int(style));
    if (auto it = files_.find(key); it != files_.end()) return it->second;
    std::string path = resourcePath;
    const char* suffix = style == FontStyle::Bold ? "Bold" : style == FontStyle::Italic ? "Italic"
                         : style == FontStyle::BoldItalic ? "BoldItalic" : "Regular";
    if (style != FontStyle::Normal) {
        // A style's file is expected to be named like the regular one, so Foo-Regular becomes
        // Foo-Bold. A path without that word has no styled files, and font makes the style from
        // the regular face.
        size_t at = path.rfind("Regular");
        if (at == std::string::npos) {
            files_[key] = "";
            return "";
        }
        path.replace(at, 7, suffix);
    }
    std::string file;
    if (auto f = engine_.resources().find(path, {".ttf", ".otf"})) file = *f;
    if (file.empty()) {
        // The system's copy of the font.
        size_t slash = path.rfind('/');
        std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
        std::string sys = "/usr/share/fonts/truetype/andika/" + base + ".ttf";
        // Opening the file serves as the test that it exists.
        if (SDL_RWops* rw = SDL_RWFromFile(sys.c_str(), "rb")) {
            SDL_RWclose(rw);
            file = sys;
        }
    }
    files_[key] = file;
    return file;
}

std::vector<std::string> TextSystem::fontCandidates(const std::string& resourcePath, FontStyle style) {
    std::vector<std::string> out;
    std::string first = fontFile(resourcePath, style);
    if (!first.empty()) out.push_back(first);
    if (style != FontStyle::Normal) return out;  // a missing style is made from the regular font
    // rfind at position 0 tests whether the path starts with the resource root. A font found
    // elsewhere still works but is warned about, once for each path because insert reports only
    // the first time.
    bool bundled = !first.empty() && first.rfind(engine_.resources().root(), 0) == 0;
    if (!bundled && warnedMissing_.insert(resourcePath).second)
        engine_.log().warning("Font " + resourcePath + " is missing from the resources in " + engine_.resources().root() +
                              "; " + (first.empty() ? std::string("using any font of the system") : "using " + first));
    if (bundled) {
        // The system's copy, for a bundled file that turns out broken.
        size_t slash = resourcePath.rfind('/');
        std::string sys = "/usr/share/fonts/truetype/andika/" + resourcePath.substr(slash == std::string::npos ? 0 : slash + 1) + ".ttf";
        // With an error code, exists returns false on failure instead of throwing.
        std::error_code ec;
        if (std::filesystem::exists(sys, ec)) out.push_back(sys);
    }
    return out;
}

const std::string& TextSystem::anySystemFont() {
    if (!anySystemFont_) {
        // Set to an empty string before the search, so that a machine without a usable font is not
        // searched again at each request.
        anySystemFont_ = std::string();
        static const char* roots[] = {"/usr/share/fonts", "/usr/local/share/fonts", "/System/Library/Fonts",
                                      "C:/Windows/Fonts"};
        std::vector<std::string> found;
        for (const char* root : roots) {
            // A root that is missing or cannot be read sets ec, which ends its loop without an
            // exception.
            std::error_code ec;
            for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
                std::string ext = it->path().extension().string();
                if (ext == ".ttf" || ext == ".otf") found.push_back(it->path().string());
            }
        }
        // Plain sans faces first: they draw every letter of the three languages.
        std::stable_sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
            auto rank = [](const std::string& f) {
                if (f.find("DejaVuSans.ttf") != std::string::npos) return 0;
                if (f.find("Sans") != std::string::npos && f.find("Regular") != std::string::npos) return 1;
                if (f.find("Regular") != std::string::npos) return 2;
                return 3;
            };
            return rank(a) < rank(b);
        });
        for (auto& f : found) {
            if (brokenFiles_.count(f)) continue;
            // Opened at size 24 only to see that it draws. The probe is closed at once, and font
            // opens the file again at the size it needs.
            if (TTF_Font* probe = openDrawable(f, 24)) {
                TTF_CloseFont(probe);
                *anySystemFont_ = f;
                break;
            }
        }
    }
    return *anySystemFont_;
}

// Returns an open font that the caller has to close or keep, or null. A file that fails goes into
// brokenFiles_, which the searches consult before trying a file, and is logged only the first
// time.
TTF_Font* TextSystem::openDrawable(const std::string& file, int px) {
    TTF_Font* f = TTF_OpenFont(file.c_str(), px);
    std::string why = f ? "" : std::string(TTF_GetError());
    if (f) {
        // A font that opens may still draw nothing (a cut or forged file): it must draw a letter.
        SDL_Color white{255, 255, 255, 255};
        SDL_Surface* g = TTF_GlyphIsProvided(f, 'a') ? TTF_RenderGlyph_Blended(f, 'a', white) : nullptr;
        if (!g || g->w <= 0 || g->h <= 0) {
            why = "it draws no letters";
            TTF_CloseFont(f);
            f = nullptr;
        }
        if (g) SDL_FreeSurface(g);
    }
    if (!f && brokenFiles_.insert(file).second)
        engine_.log().warning("Font file " + file + " cannot be used (" + why + "); another font is used");
    return f;
}

// The returned font stays owned by fonts_, so callers must not close it. Null is stored like any
// other result, and a font that cannot be had is not looked for again at the same size and style.
TTF_Font* TextSystem::font(const std::string& resourcePath, int px, bool bold, bool italic) {
    if (!ttf_) return nullptr;
    px = std::clamp(px, 1, 512);
    FontStyle st = bold && italic ? FontStyle::BoldItalic : bold ? FontStyle::Bold : italic ? FontStyle::Italic : FontStyle::Normal;
    auto key = std::make_tuple(resourcePath, px, int(st));
    // Noted before the lookup so that cached fonts count as used too; phase decides by this which
    // ones to close.
    fontUse_[key] = engine_.time().frameCount;
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    // The file that drew before is used again, so that a broken one is not tried at every size.
    auto openStyle = [&](FontStyle style) -> TTF_Font* {
        std::string ck = resourcePath + '\x1f' + std::to_string(int(style));
        if (auto c = chosen_.find(ck); c != chosen_.end())
            return c->second.empty() ? nullptr : TTF_OpenFont(c->second.c_str(), px);
        auto candidates = fontCandidates(resourcePath, style);
        for (size_t i = 0; i <= candidates.size(); ++i) {
            // Any font of the system is looked for only when the better ones failed.
            if (i == candidates.size()) {
                if (style != FontStyle::Normal || anySystemFont().empty()) break;
                candidates.push_back(anySystemFont());
            }
            const std::string& file = candidates[i];
            if (brokenFiles_.count(file)) continue;
            if (TTF_Font* f = openDrawable(file, px)) {
                chosen_[ck] = file;
                return f;
            }
        }
        chosen_[ck] = "";
        return nullptr;
    };
    // Style bits the library is to draw by itself. They stay 0 when a real bold or italic file was
    // opened, which would otherwise be thickened or slanted twice.
    int synth = 0;
    TTF_Font* f = openStyle(st);
    if (!f && st != FontStyle::Normal) {
        // No file of this style: the regular font, made bold or slanted.
        f = openStyle(FontStyle::Normal);
        synth = (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0);
    }
    if (f) {
        TTF_SetFontStyle(f, synth);
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    } else if (!warnedFont_) {
        // One error is logged in all, whichever font or size fails first.
        warnedFont_ = true;
        engine_.log().error("No font draws text for " + resourcePath + ": the bundled font and every font of the system failed");
    }
    fonts_[key] = f;
    return f;
}

namespace {

// Width in pixels, or 0 for empty text and when measuring fails.
int utf8Width(TTF_Font* f, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

}  // namespace

// Sizes and the box come in label units, and scale turns them into pixels. The runs are walked
// once: a word is gathered until a space, tab or line break, and putWord then decides whether it
// opens a new line. Positions and heights are worked out last, when it is settled what each line
// holds.
void TextSystem::layoutText(const std::vector<TextRun>& runs, const TextStyle& style, float size, float boxWidth,
                            float scale, Layout& out) {
    out = {};
    bool bold0 = style.fontStyle == FontStyle::Bold || style.fontStyle == FontStyle::BoldItalic;
    bool italic0 = style.fontStyle == FontStyle::Italic || style.fontStyle == FontStyle::BoldItalic;
    // A size from a tag beats the size passed in, so best fit changes only the text without a size
    // tag.
    auto fontOf = [&](int run) {
        const TextRun& r = runs[size_t(run)];
        float s = r.size > 0 ? r.size : size;
        return font(style.font, int(std::lround(s * scale)), bold0 || r.bold, italic0 || r.italic);
    };
    TTF_Font* base = font(style.font, int(std::lround(size * scale)), bold0, italic0);
    if (!base) {
        out.ok = false;
        return;
    }
    // 0 stands for no wrapping.
    float wrapPx = style.wrap && boxWidth > 0 ? boxWidth * scale : 0;
    out.lines.emplace_back();
    auto endLine = [&] { out.lines.emplace_back(); };
    // Spaced letters are laid out one character per segment, each followed by its gap.
    const float gapPx = style.letterSpacing > 0 ? style.letterSpacing * size * scale : 0;
    auto lineAdd = [&](int run, const std::string& t, TTF_Font* f) {
        auto& line = out.lines.back();
        if (gapPx > 0) {
            for (size_t i = 0; i < t.size();) {
                size_t n = 1;
                unsigned char b = static_cast<unsigned char>(t[i]);
                // The lead byte tells how long a UTF-8 character is: 0xC3 starts one of two bytes.
                // Cutting in the middle would hand the font invalid text. substr stops at the end
                // if the last character is incomplete.
                if (b >= 0xF0) n = 4;
                else if (b >= 0xE0) n = 3;
                else if (b >= 0xC0) n = 2;
                std::string ch = t.substr(i, n);
                line.segs.push_back({run, ch, 0, float(utf8Width(f, ch)) + gapPx, f});
                i += n;
            }
            return;
        }
        float w = float(utf8Width(f, t));
        // Text of the same run and font is joined and measured as a whole, because kerning can
        // make a string's width differ from the sum of its parts.
        if (!line.segs.empty() && line.segs.back().run == run && line.segs.back().font == f) {
            auto& s = line.segs.back();
            s.text += t;
            s.w = float(utf8Width(f, s.text));
        } else {
            line.segs.push_back({run, t, 0, w, f});
        }
    };
    // Words span runs until a space or a line break.
    struct Piece {
        int run;
        std::string text;
    };
    std::vector<Piece> word;
    auto wordWidth = [&] {
        float w = 0;
        for (auto& p : word) {
            w += float(utf8Width(fontOf(p.run), p.text));
            // Bytes of the form 10xxxxxx continue a character, so counting the others gives one
            // gap to each character: "é" has two bytes and gets one.
            if (gapPx > 0)
                for (unsigned char b : p.text) w += (b & 0xC0) != 0x80 ? gapPx : 0;
        }
        return w;
    };
    auto lineWidth = [&] {
        float w = 0;
        for (auto& s : out.lines.back().segs) w += s.w;
        return w;
    };
    // A line holding only spaces counts as empty, so a word too wide for the box is not moved down
    // to leave a blank line above it.
    auto lineHasInk = [&] {
        for (auto& s : out.lines.back().segs)
            if (s.text.find_first_not_of(' ') != std::string::npos) return true;
        return false;
    };
    auto putWord = [&] {
        if (word.empty()) return;
        float ww = wordWidth();
        // The half pixel allows for rounding: a box of 100 pixels takes a line of 100.5 but breaks
        // one of 101.
        if (wrapPx > 0 && lineHasInk() && lineWidth() + ww > wrapPx + 0.5f) {
            // Trailing spaces do not count.
            auto& segs = out.lines.back().segs;
            while (!segs.empty()) {
                auto& t = segs.back().text;
                while (!t.empty() && t.back() == ' ') t.pop_back();
                if (t.empty()) segs.pop_back();
                else {
                    segs.back().w = float(utf8Width(segs.back().font, t));
                    break;
                }
            }
            endLine();
        }
        // The word stays whole and sticks out of the box; the flag tells best fit to try a smaller
        // size.
        if (wrapPx > 0 && ww > wrapPx + 0.5f) out.wordTooWide = true;
        for (auto& p : word) lineAdd(p.run, p.text, fontOf(p.run));
        word.clear();
    };
    for (int r = 0; r < int(runs.size()); ++r) {
        const std::string& t = runs[size_t(r)].text;
        size_t i = 0;
        while (i < t.size()) {
            char c = t[i];
            if (c == '\n' || c == '\r') {
                putWord();
                // A carriage return and line feed together make one break; either alone makes one
                // as well.
                if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
                endLine();
                ++i;
            } else if (c == ' ' || c == '\t') {
                // The word goes first, since it may move to a new line and the space has to follow
                // it there. A tab is laid out as one space.
                putWord();
                // No spaces at the start of a wrapped line.
                if (!(out.lines.size() > 1 && out.lines.back().segs.empty() && wrapPx > 0)) lineAdd(r, " ", fontOf(r));
                ++i;
            } else {
                size_t j = i;
                while (j < t.size() && t[j] != ' ' && t[j] != '\t' && t[j] != '\n' && t[j] != '\r') ++j;
                // Only gathered here, because the word may go on in the next run: un<b>do</b> has
                // to wrap as one word.
                word.push_back({r, t.substr(i, j - i)});
                i = j;
            }
        }
    }
    // The last word has no space or break after it to place it.
    putWord();
    // Metrics.
    for (auto& line : out.lines) {
        // The label's own font sets the least ascent and height, so an empty line keeps its place.
        // A larger run raises both for its whole line.
        float x = 0, asc = float(TTF_FontAscent(base)), skip = float(TTF_FontLineSkip(base));
        for (auto& s : line.segs) {
            s.x = x;
            x += s.w;
            asc = std::max(asc, float(TTF_FontAscent(s.font)));
            skip = std::max(skip, float(TTF_FontLineSkip(s.font)));
        }
        // Trailing spaces do not widen the line.
        float trailing = 0;
        for (auto it = line.segs.rbegin(); it != line.segs.rend(); ++it) {
            // Walks back over segments made of spaces alone and stops at the first one with ink,
            // counting only the spaces behind its last letter. Without this, right-aligned and
            // centred lines would sit too far left.
            size_t keep = it->text.find_last_not_of(' ');
            if (keep == std::string::npos) {
                trailing += it->w;
                continue;
            }
            if (keep + 1 < it->text.size()) trailing += float(utf8Width(it->font, it->text.substr(keep + 1)));
            break;
        }
        line.width = x - trailing;
        if (gapPx > 0 && trailing == 0 && !line.segs.empty()) line.width -= gapPx;  // no gap after the last
        line.ascent = asc;
        // With spacing 0.8 and a font line of 20, each line takes 16. Two lines make 32, and the
        // last gets back 16 * (1 / 0.8 - 1) = 4 below, so its letters are not cut off at 36.
        line.height = skip * style.lineSpacing;
        out.width = std::max(out.width, line.width);
        out.height += line.height;
    }
    // The last line needs its full font height, not the spacing below it.
    if (!out.lines.empty() && style.lineSpacing < 1) out.height += out.lines.back().height * (1 / style.lineSpacing - 1);
}

// Lays the text out at the style's fontSize and scale 1, so the result is in label units. Nothing
// is drawn or cached, and without a font the size is 0.
Vec2 TextSystem::measure(const std::string& text, const TextStyle& style, float boxWidth, float* usedSize) {
    auto runs = richtext::parse(text, style.richText);
    Layout L;
    float size = style.fontSize;
    layoutText(runs, style, size, boxWidth, 1, L);
    if (usedSize) *usedSize = size;
    return {L.width, L.height};
}

namespace {

// Straight-alpha "over" of a rendered glyph surface (ARGB8888) onto RGBA bytes.
void composite(std::vector<uint8_t>& dst, int W, int H, SDL_Surface* src, int ox, int oy) {
    // RGBA32 puts the bytes in the order R, G, B, A on every machine, which the loop below counts
    // on.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    if (!s) return;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        int dy = oy + y;
        // Pixels outside the target are skipped, such as those of text beyond the 4096-pixel limit
        // set in render.
        if (dy < 0 || dy >= H) continue;
        // Rows are stepped by pitch because a surface may pad them beyond w * 4 bytes.
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        for (int x = 0; x < s->w; ++x) {
            int dx = ox + x;
            if (dx < 0 || dx >= W) continue;
            const uint8_t* sp = row + size_t(x) * 4;
            if (sp[3] == 0) continue;
            uint8_t* dp = &dst[(size_t(dy) * size_t(W) + size_t(dx)) * 4];
            float sa = sp[3] / 255.0f, da = dp[3] / 255.0f;
            // The colours are weighted by alpha and divided by the result's alpha, so a faint edge
            // keeps its full colour and only its alpha is low.
            float oa = sa + da * (1 - sa);
            for (int c = 0; c < 3; ++c)
                dp[c] = uint8_t(std::lround((sp[c] * sa + dp[c] * da * (1 - sa)) / std::max(oa, 1e-6f)));
            dp[3] = uint8_t(std::lround(oa * 255.0f));
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
}

SDL_Color toSdl(Color c) {
    auto b = [](float v) { return uint8_t(std::lround(clamp01(v) * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

}  // namespace

// Returns null for empty text or when the font library did not start. When no font opens, the
// result exists but its texture is null, so callers test both. A box side of 0 or less sets no
// limit on that side. pixelScale is the number of pixels in a label unit and does not change the
// units of textSize and rect.
std::shared_ptr<const RenderedText> TextSystem::render(const std::string& text, const TextStyle& style, Vec2 box,
                                                         float pixelScale) {
    if (text.empty() || !ttf_) return nullptr;
    pixelScale = std::clamp(pixelScale, 0.01f, 64.0f);
    auto runs = richtext::parse(text, style.richText);
    bool baked = false;
    for (auto& r : runs) baked = baked || r.hasColor;
    // Whatever affects the pixels or the placement has to be in the key; a style field missing
    // here would let two different labels share one picture.
    std::string key = text;
    key += '\x1f' + style.font + '\x1f' + std::to_string(style.fontSize) + ',' + std::to_string(int(style.fontStyle)) + ',' +
           std::to_string(int(style.alignment)) + ',' + std::to_string(style.wrap) + std::to_string(style.truncate) +
           std::to_string(style.bestFit) + ',' + std::to_string(style.minSize) + ',' + std::to_string(style.maxSize) + ',' +
           std::to_string(style.lineSpacing) + ',' + std::to_string(style.letterSpacing) + ',' + std::to_string(style.richText) +
           ',' + std::to_string(box.x) + ',' +
           std::to_string(box.y) + ',' + std::to_string(pixelScale);
    // Without tagged colours the pixels are white and tinted when drawn, so a label that changes
    // colour keeps its entry. Alpha stays out in both cases, as it is applied at drawing.
    if (baked) {
        SDL_Color c = toSdl(style.color);
        key += ',' + std::to_string(c.r) + ',' + std::to_string(c.g) + ',' + std::to_string(c.b);
    }
    int64_t now = engine_.time().frameCount;
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.lastUsed = now;
        return it->second.value;
    }

    // Size: fixed, or the largest that fits the box.
    Layout L;
    float size = style.fontSize;
    if (style.bestFit && box.x > 0) {
        // Searches whole sizes by halving the range. From 10 to 40 with 22 as the largest that
        // fits, it tries 25, 17, 21, 23 and 22. When nothing fits, best stays at the smallest
        // size.
        int lo = std::max(1, style.minSize), hi = std::max(lo, style.maxSize), best = lo;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            layoutText(runs, style, float(mid), box.x, pixelScale, L);
            bool fits = !L.wordTooWide && L.width <= box.x * pixelScale + 0.5f &&
                        (box.y <= 0 || L.height <= box.y * pixelScale + 0.5f);
            if (fits) best = mid, lo = mid + 1;
            else hi = mid - 1;
        }
        size = float(best);
    }
    // Needed after the search too, because L holds the last size tried, which may not be the best.
    layoutText(runs, style, size, box.x, pixelScale, L);
    auto out = std::make_shared<RenderedText>();
    out->fontSizeUsed = size;
    out->baked = baked;
    if (!L.ok) {
        // Cached like a picture, so the failed layout is not repeated at each draw.
        cache_[key] = {out, now};
        return out;
    }
    if (style.truncate && box.y > 0) {
        float h = 0;
        size_t keep = 0;
        for (auto& line : L.lines) {
            // Only whole lines are kept, and the first stays even when it is taller than the box.
            if (keep > 0 && h + line.height > box.y * pixelScale + 0.5f) break;
            h += line.height;
            ++keep;
        }
        L.lines.resize(keep);
        L.height = h;
        // The widest line may be among those dropped, and the alignment below depends on the width
        // of what is left.
        L.width = 0;
        for (auto& line : L.lines) L.width = std::max(L.width, line.width);
    }
    out->lines = int(L.lines.size());
    // Two pixels more than the text make a margin of one on each side: a width of 30.2 gives 31 +
    // 2 = 33. The lines are drawn from 1, 1 to match.
    int W = std::max(1, int(std::ceil(L.width)) + 2), H = std::max(1, int(std::ceil(L.height)) + 2);
    W = std::min(W, 4096);
    H = std::min(H, 4096);
    std::vector<uint8_t> px(size_t(W) * size_t(H) * 4, 0);
    // Untagged text is white to be tinted, or baked in the label's colour beside tagged colours.
    Color plainColor = baked ? style.color.withAlpha(1) : Color::white();
    for (size_t i = 0; i < px.size(); i += 4) {
        SDL_Color c = toSdl(plainColor);
        px[i] = c.r, px[i + 1] = c.g, px[i + 2] = c.b;  // keeps edge colours right under bilinear filtering
    }
    // Lines are aligned here against the widest one; the block as a whole is aligned in the box
    // further down.
    int col = int(style.alignment) % 3;
    float y = 1;
    for (auto& line : L.lines) {
        float lx = col == 0 ? 0 : (col == 1 ? (L.width - line.width) * 0.5f : L.width - line.width);
        for (auto& s : line.segs) {
            // Spaces draw nothing, and their width is already part of the next segment's x.
            if (s.text.find_first_not_of(' ') == std::string::npos) continue;
            const TextRun& r = runs[size_t(s.run)];
            SDL_Surface* g = TTF_RenderUTF8_Blended(s.font, s.text.c_str(), toSdl(r.hasColor ? r.color : plainColor));
            if (!g) continue;
            // Puts all segments of a line on one baseline: with a line ascent of 30, a segment
            // whose font has 18 starts 12 pixels lower.
            int gy = int(std::lround(y + line.ascent - float(TTF_FontAscent(s.font))));
            composite(px, W, H, g, int(std::lround(1 + lx + s.x)), gy);
            SDL_FreeSurface(g);
        }
        y += line.height;
    }
    auto tex = Texture::fromRgba(W, H, std::move(px));
    tex->setName("text");
    out->texture = tex;
    out->textSize = {L.width / pixelScale, L.height / pixelScale};
    // Placement in the box: the block aligned inside it (the 1-pixel margin kept outside).
    Vec2 boxSize{box.x > 0 ? box.x : out->textSize.x, box.y > 0 ? box.y : out->textSize.y};
    // Counted upwards from the box's bottom-left corner. At scale 1, text 20 high in a texture of
    // 22 gets rect.y = off.y + 20 + 1 - 22 = off.y - 1, so the margin lies just outside the text.
    Vec2 off = alignOffset(style.alignment, boxSize, out->textSize);
    // The texture's top row is the top of the first line.
    out->rect = {off.x - 1 / pixelScale, off.y + out->textSize.y + 1 / pixelScale - float(H) / pixelScale,
                 float(W) / pixelScale, float(H) / pixelScale};
    cache_[key] = {out, now};
    return out;
}

// ---- world label ----

namespace {

// Rounds to the nearest quarter power of two, so a slow zoom renders the text again only at steps
// of about 19 percent and the quad is stretched in between. For 1.1, log2 is 0.1375, times 4 is
// 0.55, which rounds to 1 and gives 1.19. log2 has no finite value at 0 or below, hence the 1.
float quantise(float s) {
    if (s <= 0) return 1;
    return std::pow(2.0f, std::round(std::log2(s) * 4.0f) / 4.0f);
}

}  // namespace

Bounds TextLabel::bounds() const {
    Bounds b;
    if (text_.empty()) return b;
    Vec2 size = box_;
    // A box side that is not set takes the text's size. Before the first draw that is estimated
    // from the number of bytes: 10 letters at size 20 give 0.2 * 10 * 0.6 = 1.2 units across and
    // 0.26 high.
    if (size.x <= 0 || size.y <= 0) {
        Vec2 t = rendered_ ? rendered_->textSize / 100.0f : Vec2{style_.fontSize / 100.0f * float(text_.size()) * 0.6f,
                                                                 style_.fontSize / 100.0f * 1.3f};
        if (size.x <= 0) size.x = t.x;
        if (size.y <= 0) size.y = t.y;
    }
    Rect r{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    const Mat4& m = object().localToWorld();
    for (Vec3 p : {Vec3{r.x, r.y, 0}, Vec3{r.xMax(), r.y, 0}, Vec3{r.xMax(), r.yMax(), 0}, Vec3{r.x, r.yMax(), 0}})
        b.encapsulate(m.point(p));
    return b;
}

void TextLabel::draw(DrawContext& ctx) {
    if (text_.empty() || style_.color.a <= 0) return;
    // A world unit holds 100 label units, so 200 pixels per world unit at object scale 1 makes 2
    // pixels per label unit.
    float scale = quantise(ctx.pixelsPerUnit() * std::fabs(object().lossyScale().y) / 100.0f);
    // Kept in a member because bounds reads its size when the box leaves a side open.
    rendered_ = engine().system<TextSystem>().render(text_, style_, box_ * 100.0f, scale);
    if (!rendered_ || !rendered_->texture) return;
    Vec2 size = box_ * 100.0f;
    if (size.x <= 0) size.x = rendered_->textSize.x;
    if (size.y <= 0) size.y = rendered_->textSize.y;
    Rect r = rendered_->rect;
    // The pivot is a fraction of the box, or of the text where the box has no size, and this shift
    // puts it on the object's origin.
    float ox = -pivot_.x * size.x, oy = -pivot_.y * size.y;
    Rect w{(r.x + ox) / 100.0f, (r.y + oy) / 100.0f, r.w / 100.0f, r.h / 100.0f};
    const Mat4& m = object().localToWorld();
    Vec3 c[4] = {m.point({w.x, w.y, 0}), m.point({w.xMax(), w.y, 0}), m.point({w.xMax(), w.yMax(), 0}),
                 m.point({w.x, w.yMax(), 0})};
    // A baked picture already has its colours, so only the label's alpha is applied; tinting it
    // would colour the text twice.
    Color tint = rendered_->baked ? Color(1, 1, 1, style_.color.a) : style_.color;
    ctx.quad(rendered_->texture.get(), c, 0, 0, 1, 1, tint);
}

}  // namespace eng
