// Broken resource files the game ships with or finds: pictures and fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <SDL_image.h>

#include "engine/render/renderer.h"
#include "engine/render/text.h"
#include "engine/render/texture.h"
#include "support/headless.h"

namespace {

using namespace eng;
namespace fs = std::filesystem;

void writeBytes(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A PNG signature and a header chunk claiming 100000 x 100000 pixels, then a tiny data chunk and the end.
std::string hugePngHeader() {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    s += be32(13) + "IHDR" + be32(100000) + be32(100000) + std::string("\x08\x06\x00\x00\x00", 5) + be32(0);
    s += be32(2) + "IDAT" + std::string("\x78\x9c", 2) + be32(0);
    s += be32(0) + "IEND" + be32(0xAE426082);
    return s;
}

TEST(ResourcePicture, AHugeHeaderIsRefusedBeforeDecoding) {
    testkit::TempDir dir;
    writeBytes(dir.path() + "/Pictures/huge.png", hugePngHeader());
    testkit::Headless h({.resourcesDir = dir.path()});
    EXPECT_EQ(Texture::load(h.engine(), "Pictures/huge"), nullptr);
    EXPECT_TRUE(h.log().contains("100000x100000", LogLevel::Warning)) << h.errors();
    // Asked for again (the next visit of its scene), and a missing one twice: one line each.
    EXPECT_EQ(Texture::load(h.engine(), "Pictures/huge"), nullptr);
    EXPECT_EQ(Texture::load(h.engine(), "Pictures/none"), nullptr);
    EXPECT_EQ(Texture::load(h.engine(), "Pictures/none"), nullptr);
    EXPECT_EQ(h.log().count(LogLevel::Warning), 2);
}

// A whole 4 x 4 PNG whose pixel data is garbage: its header and chunks pass the check at load.
std::string pngWithBrokenData() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, 0xff0000ffu);
    std::vector<uint8_t> buf(4096);
    SDL_RWops* mem = SDL_RWFromMem(buf.data(), int(buf.size()));
    IMG_SavePNG_RW(s, mem, 0);
    size_t size = size_t(SDL_RWtell(mem));
    SDL_RWclose(mem);
    SDL_FreeSurface(s);
    std::string png(reinterpret_cast<const char*>(buf.data()), size);
    size_t idat = png.find("IDAT");
    for (size_t i = idat + 4; i < idat + 14 && i < png.size(); ++i) png[i] = char(0x5a);
    return png;
}

// A picture whose header is sound but whose pixels cannot be decoded loads (it is decoded only when
// first drawn), then draws as clear pixels of its size, with one warning and no error.
TEST(ResourcePicture, BrokenPixelsDrawClearWithOneWarning) {
    testkit::TempDir dir;
    writeBytes(dir.path() + "/Pictures/broken.png", pngWithBrokenData());
    testkit::Headless h({.resourcesDir = dir.path()});
    auto t = Texture::load(h.engine(), "Pictures/broken");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 4);
    EXPECT_FALSE(t->decoded());
    EXPECT_EQ(h.log().count(LogLevel::Warning), 0);
    EXPECT_EQ(t->getPixel(1, 1).a, 0.0f);
    EXPECT_EQ(t->rgba().size(), size_t(4 * 4 * 4));
    EXPECT_EQ(t->getPixel(2, 2).a, 0.0f);
    EXPECT_EQ(h.log().count(LogLevel::Warning), 1) << h.errors();
    EXPECT_TRUE(h.log().contains("Pictures/broken", LogLevel::Warning));
    EXPECT_EQ(h.log().count(LogLevel::Error), 0) << h.errors();
}

bool drawsSomething(const RenderedText* r) {
    if (!r || !r->texture) return false;
    for (int y = 0; y < r->texture->height(); ++y)
        for (int x = 0; x < r->texture->width(); ++x)
            if (r->texture->getPixel(x, y).a > 0.5f) return true;
    return false;
}

// A key's letter is drawn whatever happened to the bundled font; each fault is logged once.
TEST(ResourceFont, AMissingOrBrokenFontStillDrawsAndIsLoggedOnce) {
    struct Case {
        const char* name;
        const char* font;          // resource path the label asks for
        const char* file;          // written into the resources ("" for none)
        const char* bytes;
        const char* says;
    } cases[] = {
        {"missing", "Fonts/Andika-Regular", "", "", "missing from the resources"},
        {"broken", "Fonts/Andika-Regular", "Fonts/Andika-Regular.ttf", "not a font at all", "cannot be used"},
        {"cut", "Fonts/Andika-Regular", "Fonts/Andika-Regular.ttf", "\x00\x01\x00\x00\x00\x10", "cannot be used"},
        {"broken, no system copy", "Fonts/Nowhere-Regular", "Fonts/Nowhere-Regular.ttf", "garbage", "cannot be used"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TempDir dir;
        fs::create_directories(dir.path() + "/Fonts");
        if (*c.file) writeBytes(dir.path() + "/" + c.file, c.bytes);
        testkit::Headless h({.resourcesDir = dir.path()});
        auto& text = h.engine().system<TextSystem>();
        TextStyle style;
        style.font = c.font;
        for (float size : {40.0f, 41.0f, 60.0f}) {
            style.fontSize = size;
            auto r = text.render("a", style, {0, 0}, 1);
            EXPECT_TRUE(drawsSomething(r.get())) << size;
        }
        EXPECT_EQ(h.log().count(LogLevel::Warning), 1) << h.errors();
        EXPECT_TRUE(h.log().contains(c.says, LogLevel::Warning));
        EXPECT_EQ(h.log().count(LogLevel::Error), 0) << h.errors();
    }
}

}  // namespace
