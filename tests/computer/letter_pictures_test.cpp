#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <string>

// Every letter picture stands out on the pretend computer's pale screen: its visible pixels are,
// on average, far enough in colour from the screen's.
TEST(LetterPictures, EveryLetterPictureStandsOutOnTheScreen) {
    const SDL_Color screen{0xF4, 0xF8, 0xFF, 0xFF};
    for (const char* lang : {"ENG", "SPA", "POR"}) {
        for (char c = 'A'; c <= 'Z'; ++c) {
            std::string path = PLAYDESK_RESOURCES_DIR;
            path += "/Pictures/Words/";
            path += lang;
            path += '/';
            path += c;
            path += ".png";
            SDL_Surface* loaded = IMG_Load(path.c_str());
            ASSERT_NE(loaded, nullptr) << path;
            SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
            ASSERT_NE(s, nullptr);
            double sum = 0;
            long n = 0;
            for (int y = 0; y < s->h; ++y) {
                auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
                for (int x = 0; x < s->w; ++x) {
                    const Uint8* p = row + x * 4;
                    if (p[3] < 128) continue;
                    double dr = p[0] - screen.r, dg = p[1] - screen.g, db = p[2] - screen.b;
                    sum += std::sqrt(dr * dr + dg * dg + db * db);
                    ++n;
                }
            }
            SDL_FreeSurface(s);
            ASSERT_GT(n, 0) << path << " shows nothing";
            EXPECT_GE(sum / double(n), 70.0) << lang << " " << c << " is pale on the screen";
        }
    }
}
