#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "fixture.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_text.h"

using Model::MultilanguageManager;
using Model::MultilanguageText;

namespace {

struct Labels {
    testkit::TempDir dir;
    std::unique_ptr<testkit::Headless> h;
    eng::Object* canvas = nullptr;
    Labels() {
        fixture::write(dir.path(), "Game/multilanguage-text.xml", fixture::kTexts);
        boot();
    }
    void boot() {
        h = std::make_unique<testkit::Headless>(testkit::HeadlessOptions{.resourcesDir = dir.path(), .dataDir = dir.path()});
        MultilanguageManager::Init(h->engine());
        canvas = h->engine().create("Canvas");
        canvas->add<eng::Canvas>();
    }
    MultilanguageText* label(const std::string& id, const std::string& sceneText = "scene text") {
        eng::Object* o = h->engine().create("Label " + id, canvas);
        o->add<eng::Text>()->setText(sceneText);
        auto* mt = o->add<MultilanguageText>();
        mt->nameID = id;
        return mt;
    }
};

}  // namespace

TEST(MultilanguageText, ShowsTheTextWithLineBreaksAndFollowsLanguageChanges) {
    Labels l;
    auto* two = l.label("two");
    auto* hello = l.label("hello");
    l.h->frames(1);
    EXPECT_EQ(two->text->text(), "One\nTwo");
    EXPECT_EQ(hello->shownText(), "Hello");
    EXPECT_EQ(MultilanguageManager::instance->getText("two"), "One\\nTwo");
    ASSERT_EQ(MultilanguageManager::instance->multilanguageTexts.size(), 2u);
    MultilanguageManager::instance->changeLanguage(MultilanguageManager::SPA);
    EXPECT_EQ(two->shownText(), "Uno\nDos");
    EXPECT_EQ(hello->shownText(), "Hola");
    MultilanguageManager::instance->changeLanguage(MultilanguageManager::POR);
    EXPECT_EQ(hello->shownText(), "Olá");
}

TEST(MultilanguageText, LanguageChosenBeforeARestartIsShownAfterIt) {
    Labels l;
    l.h->frames(1);
    MultilanguageManager::instance->changeLanguage(1);
    l.h->frames(1);
    l.h.reset();
    l.boot();
    auto* hello = l.label("hello");
    l.h->frames(1);
    EXPECT_EQ(hello->shownText(), "Hola");
}

TEST(MultilanguageText, WorldSpaceLabel) {
    Labels l;
    eng::Object* o = l.h->engine().create("Sign");
    o->add<eng::TextLabel>();
    auto* mt = o->add<MultilanguageText>();
    mt->nameID = "hello";
    l.h->frames(1);
    EXPECT_FALSE(mt->text);
    ASSERT_TRUE(mt->worldText);
    EXPECT_EQ(mt->worldText->text(), "Hello");
}

TEST(MultilanguageText, MissingIdKeepsTheSceneTextAndIsNotRegistered) {
    Labels l;
    auto* odd = l.label("only_en");
    auto* missing = l.label("nowhere", "kept");
    l.h->frames(1);
    EXPECT_EQ(missing->shownText(), "kept");
    EXPECT_TRUE(l.h->log().contains("nowhere", eng::LogLevel::Error)) << l.h->errors();
    EXPECT_EQ(MultilanguageManager::instance->multilanguageTexts.size(), 1u);
    // A language without the id: that label is logged and keeps its text, the others change.
    auto* hello = l.label("hello");
    l.h->frames(1);
    MultilanguageManager::instance->changeLanguage(1);
    EXPECT_EQ(odd->shownText(), "x");
    EXPECT_EQ(hello->shownText(), "Hola");
    EXPECT_TRUE(l.h->log().contains("only_en", eng::LogLevel::Error));
}

TEST(MultilanguageText, DestroyedLabelUnregisters) {
    Labels l;
    auto* a = l.label("hello");
    auto* b = l.label("two");
    l.h->frames(1);
    l.h->engine().destroy(&a->object());
    l.h->frames(1);
    ASSERT_EQ(MultilanguageManager::instance->multilanguageTexts.size(), 1u);
    EXPECT_EQ(MultilanguageManager::instance->multilanguageTexts[0].get(), b);
    MultilanguageManager::instance->changeLanguage(1);
    EXPECT_EQ(b->shownText(), "Uno\nDos");
}

TEST(MultilanguageText, LabelWithoutAManagerSaysSo) {
    testkit::Headless h;
    eng::Object* o = h.engine().create("Label");
    o->add<eng::Text>()->setText("as placed");
    auto* mt = o->add<MultilanguageText>();
    mt->nameID = "hello";
    h.frames(2);
    EXPECT_EQ(mt->shownText(), "as placed");
    EXPECT_TRUE(h.log().contains("no MultilanguageManager", eng::LogLevel::Error));
}
