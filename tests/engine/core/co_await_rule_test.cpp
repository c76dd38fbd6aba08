// The rule for what goes inside a co_await (see routine.h): no lambda that captures by copy, no
// braces and no ?: in the operand. g++ 12 destroys such temporaries twice; this keeps them out of src/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The source with comments and the insides of string and character literals made spaces (newlines
// kept, so that offsets still give lines).
std::string blanked(std::string_view s) {
    std::string out(s);
    size_t i = 0, n = s.size();
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < n; ++k)
            if (out[k] != '\n') out[k] = ' ';
    };
    while (i < n) {
        char c = s[i];
        if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            size_t e = s.find('\n', i);
            if (e == std::string_view::npos) e = n;
            blank(i, e);
            i = e;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            size_t e = s.find("*/", i + 2);
            e = e == std::string_view::npos ? n : e + 2;
            blank(i, e);
            i = e;
        } else if (c == 'R' && i + 1 < n && s[i + 1] == '"' && (i == 0 || !identChar(s[i - 1]) || s[i - 1] == '8' ||
                                                               s[i - 1] == 'L' || s[i - 1] == 'u' || s[i - 1] == 'U')) {
            size_t open = s.find('(', i + 2);
            if (open == std::string_view::npos) break;
            std::string close = ")" + std::string(s.substr(i + 2, open - i - 2)) + "\"";
            size_t e = s.find(close, open);
            e = e == std::string_view::npos ? n : e + close.size();
            blank(i + 2, e - 1);
            i = e;
        } else if (c == '"' || (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(s[i - 1])) &&
                                               i + 1 < n && std::isxdigit(static_cast<unsigned char>(s[i + 1]))))) {
            // A ' between two digits is a digit separator, not a character literal.
            size_t k = i + 1;
            while (k < n && s[k] != c && s[k] != '\n') k += s[k] == '\\' ? 2 : 1;
            blank(i + 1, k);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// The index just past the group that opens at `at` ('(', '[', '{' or '<'), or npos.
size_t pastGroup(const std::string& t, size_t at) {
    const char open = t[at];
    const char close = open == '(' ? ')' : open == '[' ? ']' : open == '{' ? '}' : '>';
    int depth = 0;
    for (size_t i = at; i < t.size(); ++i) {
        if (t[i] == open) ++depth;
        else if (t[i] == close && --depth == 0) return i + 1;
    }
    return std::string::npos;
}

size_t skipSpaces(const std::string& t, size_t i) {
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    return i;
}

// Why the lambda capture list (the text between its brackets) copies something, or "".
std::string copiedCapture(const std::string& list) {
    std::stringstream ss(list);
    std::string item;
    while (std::getline(ss, item, ',')) {
        size_t a = item.find_first_not_of(" \t\n");
        if (a == std::string::npos) continue;
        size_t b = item.find_last_not_of(" \t\n");
        std::string c = item.substr(a, b - a + 1);
        if (c[0] == '&' || c == "this") continue;
        return "a lambda capturing by copy ([" + list + "])";
    }
    return "";
}

// What breaks the rule in the co_await operand that starts at `from`, or "".
std::string operandFault(const std::string& t, size_t from) {
    int depth = 0;
    for (size_t i = from; i < t.size(); ++i) {
        char c = t[i];
        if (c == ';' && depth == 0) return "";
        if (c == ')' || c == ']' || c == '}') {
            if (depth-- == 0) return "";
            continue;
        }
        if (c == '(') {
            ++depth;
        } else if (c == '?') {
            return "a conditional (?:)";
        } else if (c == '{') {
            return "braces";
        } else if (c == '[') {
            size_t p = i;
            while (p > from && std::isspace(static_cast<unsigned char>(t[p - 1]))) --p;
            char before = p > from ? t[p - 1] : ' ';
            if (identChar(before) || before == ')' || before == ']') {  // a subscript
                ++depth;
                continue;
            }
            size_t end = pastGroup(t, i);
            if (end == std::string::npos) return "";
            if (std::string why = copiedCapture(t.substr(i + 1, end - i - 2)); !why.empty()) return why;
            // Past the lambda's template and call parameters and specifiers, then its body.
            size_t k = skipSpaces(t, end);
            if (k < t.size() && t[k] == '<') k = skipSpaces(t, pastGroup(t, k));
            if (k < t.size() && t[k] == '(') k = pastGroup(t, k);
            while (k < t.size() && t[k] != '{' && t[k] != ';') ++k;
            if (k >= t.size() || t[k] != '{') return "";
            i = pastGroup(t, k) - 1;
        }
    }
    return "";
}

// "line: why" for every co_await of the source that breaks the rule.
std::vector<std::string> coAwaitFaults(std::string_view source) {
    std::string t = blanked(source);
    std::vector<std::string> out;
    const std::string word = "co_await";
    for (size_t at = t.find(word); at != std::string::npos; at = t.find(word, at + word.size())) {
        if ((at > 0 && identChar(t[at - 1])) || (at + word.size() < t.size() && identChar(t[at + word.size()])))
            continue;
        std::string why = operandFault(t, at + word.size());
        if (why.empty()) continue;
        int line = 1 + int(std::count(t.begin(), t.begin() + long(at), '\n'));
        out.push_back(std::to_string(line) + ": " + why);
    }
    return out;
}

}  // namespace

TEST(CoAwaitRule, FindsWhatG12DestroysTwice) {
    struct Case {
        const char* source;
        const char* fault;  // "" when the code keeps the rule
    };
    const Case cases[] = {
        {"co_await eng::until([b] { return !b || b->CanTouch; });", "1: a lambda capturing by copy ([b])"},
        {"co_await eng::until([=] { return ready; });", "1: a lambda capturing by copy ([=])"},
        {"co_await eng::until([&, r] { return r.done(); });", "1: a lambda capturing by copy ([&, r])"},
        {"co_await eng::seconds(play(voice([s = name](auto& v) { return v.get(s); })));",
         "1: a lambda capturing by copy ([s = name])"},
        {"co_await eng::seconds(playAudioClip(gameUI ? gameUI->successSound : nullptr));", "1: a conditional (?:)"},
        {"co_await eng::seconds(length(Clip{a, b}));", "1: braces"},
        {"co_await eng::seconds(length({a, b}));", "1: braces"},
        {"int a;\n  while (x)\n    co_await eng::seconds(f(x) +\n        (ok ? 1 : 2));", "3: a conditional (?:)"},
        {"co_await eng::seconds(playAudioClip(instruction(SoundsLangManager::AUDIO_INST_CORRECT)) + PAUSE);", ""},
        {"co_await eng::until([&] { return flag ? a : Vec2{1, 2}.x > 0; });", ""},
        {"co_await eng::until([this] { return ready(); });", ""},
        {"co_await eng::until([&done, this]() -> bool { return done; });", ""},
        {"co_await eng::seconds(times[i] * 2);", ""},
        {"co_await eng::seconds(wait);  // a ? b : c {}", ""},
        {"/* co_await eng::until([b] {}); */ co_await eng::nextFrame();", ""},
        {"auto p = [r] { return r.ok(); };\nco_await eng::until(p);", ""},
        {"log(\"co_await eng::until([b] { return b ? 1 : 2; })\"); co_await eng::nextFrame();", ""},
        {"const char* x = R\"(co_await f(a ? b : c);)\"; co_await eng::seconds(1'000);", ""},
        {"float w = ok ? a : b;\nco_await eng::seconds(w);", ""},
        {"if (x) { co_await eng::nextFrame(); } int y = ok ? 1 : 2;", ""},
        {"my_co_await(a ? b : c);", ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> found = coAwaitFaults(c.source);
        std::string got = found.empty() ? "" : found[0];
        EXPECT_EQ(got, c.fault) << c.source;
        EXPECT_LE(found.size(), 1u) << c.source;
    }
}

TEST(CoAwaitRule, SourcesKeepIt) {
    namespace fs = std::filesystem;
    const fs::path src = fs::path(PLAYDESK_SOURCE_DIR) / "src";
    ASSERT_TRUE(fs::is_directory(src)) << src;
    std::vector<std::string> faults;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find("co_await") == std::string::npos) continue;
        ++files;
        for (const std::string& f : coAwaitFaults(text.str()))
            faults.push_back(fs::relative(entry.path(), src.parent_path()).string() + ":" + f);
    }
    EXPECT_GT(files, 0) << "no routine found under " << src;
    std::string list;
    for (const std::string& f : faults) list += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << "g++ 12 destroys temporaries made like this inside a co_await twice; "
                                   "make them a local before it (see src/engine/core/routine.h):"
                                << list;
}
