#include <gtest/gtest.h>

#include "computer/computer_layout.h"
#include "computer_fixture.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"

using computertest::WordsScene;

// On every screen shape the camera fitting allows, the letter keys are at least a tenth of the
// visible height and lie inside the 5 % margins, and taps on them still land.
TEST(ComputerLayout, KeysAreBigAndClearOfTheEdgesOnEveryScreenShape) {
    struct Case {
        int w, h;
        int perRow;
    } cases[] = {{1280, 720, 13}, {1280, 800, 13}, {2400, 1080, 13}, {1440, 960, 9}, {1024, 768, 9}, {2048, 1536, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        WordsScene s(Model::MultilanguageManager::ENG, "en", 60, c.w, c.h);
        s.h.frames(2);
        eng::Rect view = eng::Camera::main(s.h.engine())->visibleWorldRect();
        eng::Rect safe{view.x + view.w * 0.05f, view.y + view.h * 0.05f, view.w * 0.9f, view.h * 0.9f};
        float firstRowY = s.ui->ABCKeys[0]->position().y;
        int inFirstRow = 0;
        for (auto& key : s.ui->ABCKeys) {
            eng::Bounds b = key->get<eng::SpriteRenderer>()->bounds();
            EXPECT_GE(b.size().y, view.h * 0.0999f) << key->name;
            EXPECT_TRUE(safe.contains(b.min.xy()) && safe.contains(b.max.xy())) << key->name;
            if (std::abs(key->position().y - firstRowY) < 1e-3f) ++inFirstRow;
        }
        EXPECT_EQ(inFirstRow, c.perRow);
        // The device frame's top stays inside the margins too.
        eng::Bounds d = s.ui->devices[0]->get<eng::SpriteRenderer>()->bounds();
        EXPECT_LE(d.max.y, safe.yMax() + 1e-3f);
        // A tap on the blinking key's place types it.
        s.h.seconds(2.5);
        ComputerKey* k = s.ui->ABCKeys[size_t(s.game->keyActualLetterGameWords)]->get<ComputerKey>();
        s.h.input().touchDown(900, k->screenPoint(), 0);
        s.h.frames(1);
        s.h.input().touchUp(900, k->screenPoint());
        s.h.seconds(0.2);
        EXPECT_EQ(s.game->indexActualLetterGameWords, 1);
    }
}
