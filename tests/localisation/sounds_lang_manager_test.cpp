#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "fixture.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/sounds_lang_manager.h"

using Model::MultilanguageManager;

namespace {

const char* kCatalogue = R"({
  "name": "voices",
  "numbers": ["n0", "n1", "n2", "n3"],
  "instructions": ["hello|hola|ola"],
  "letters": ["gone"],
  "colors": 5
})";

struct Voices {
    testkit::TempDir dir;
    std::unique_ptr<testkit::Headless> h;
    explicit Voices(const char* catalogue = kCatalogue) {
        fixture::write(dir.path(), "Game/multilanguage-text.xml", fixture::kTexts);
        if (catalogue) fixture::write(dir.path(), "Game/sounds.json", catalogue);
        for (const char* lang : {"ENG", "SPA", "POR"})
            for (const char* n : {"n0", "n1", "n2", "n3"})
                fixture::writeWav(dir.path(), std::string("Game/MultilangSounds/") + lang + "/" + n + ".wav");
        fixture::writeWav(dir.path(), "Game/MultilangSounds/ENG/hello.wav");
        fixture::writeWav(dir.path(), "Game/MultilangSounds/SPA/hola.wav");
        fixture::writeWav(dir.path(), "Game/MultilangSounds/POR/ola.wav");
        h = std::make_unique<testkit::Headless>(testkit::HeadlessOptions{.resourcesDir = dir.path()});
        MultilanguageManager::Init(h->engine());
    }
};

}  // namespace

TEST(SoundsLangManager, EntriesWithAndWithoutBar) {
    Voices v;
    SoundsLangManager::Init(v.h->engine());
    ASSERT_TRUE(SoundsLangManager::instance) << v.h->errors();
    auto& s = *SoundsLangManager::instance;
    EXPECT_EQ(s.getName(), "voices");
    const char* folders[] = {"ENG", "SPA", "POR"};
    const char* hello[] = {"hello", "hola", "ola"};
    for (int lang = 0; lang < 3; ++lang) {
        SCOPED_TRACE(lang);
        MultilanguageManager::instance->changeLanguage(lang);
        ASSERT_TRUE(s.getSoundNumbers(3));
        EXPECT_EQ(s.getSoundNumbers(3)->path(), std::string("Game/MultilangSounds/") + folders[lang] + "/n3");
        ASSERT_TRUE(s.getSoundInstructions(0));
        EXPECT_EQ(s.getSoundInstructions(0)->path(),
                  std::string("Game/MultilangSounds/") + folders[lang] + "/" + hello[lang]);
    }
}

TEST(SoundsLangManager, LanguageChangeNeedsNoReload) {
    Voices v;
    SoundsLangManager::Init(v.h->engine());
    auto& s = *SoundsLangManager::instance;
    auto english = s.getSoundNumbers(3);
    MultilanguageManager::instance->changeLanguage(2);
    auto portuguese = s.getSoundNumbers(3);
    EXPECT_NE(english, portuguese);
    EXPECT_EQ(portuguese, s.numbers[2][3]);
}

TEST(SoundsLangManager, SecondInitReloadsNothing) {
    Voices v;
    SoundsLangManager::Init(v.h->engine());
    SoundsLangManager* first = SoundsLangManager::instance.get();
    auto clip = first->getSoundNumbers(1);
    v.h->log().clear();
    SoundsLangManager::Init(v.h->engine());
    EXPECT_EQ(SoundsLangManager::instance.get(), first);
    EXPECT_EQ(first->getSoundNumbers(1), clip);
    EXPECT_TRUE(v.h->log().entries().empty());
}

TEST(SoundsLangManager, MissingFilesLeaveEmptyCellsAndBadPositionsThrow) {
    Voices v;
    SoundsLangManager::Init(v.h->engine());
    auto& s = *SoundsLangManager::instance;
    EXPECT_FALSE(s.getSoundLetters(0));                         // "gone" has no file
    EXPECT_TRUE(v.h->log().contains("gone", eng::LogLevel::Warning));
    EXPECT_THROW(s.getSoundNumbers(4), std::out_of_range);
    EXPECT_THROW(s.getSoundNumbers(-1), std::out_of_range);
    EXPECT_THROW(s.getSoundColor(0), std::out_of_range);        // mistyped list: empty
    EXPECT_THROW(s.getSoundWords(0), std::out_of_range);        // missing list: empty
    EXPECT_EQ(s.colors.size(), 3u);
}

TEST(SoundsLangManager, BarEntryWithTooFewNamesFailsTheWholeCatalogue) {
    Voices v(R"({"numbers": ["n0"], "instructions": ["hello|hola"]})");
    SoundsLangManager::Init(v.h->engine());
    EXPECT_FALSE(SoundsLangManager::instance);
    EXPECT_TRUE(v.h->log().contains("hello|hola", eng::LogLevel::Error)) << v.h->errors();
}

TEST(SoundsLangManager, MissingCatalogueIsLoggedTheAppGoesOnAndTheNextInitRetries) {
    Voices v(nullptr);
    SoundsLangManager::Init(v.h->engine());
    EXPECT_FALSE(SoundsLangManager::instance);
    EXPECT_EQ(v.h->log().count(eng::LogLevel::Error), 1);
    EXPECT_TRUE(v.h->log().contains("Game/sounds", eng::LogLevel::Error));
    v.h->frames(10);
    fixture::write(v.dir.path(), "Game/sounds.json", "{ broken");
    SoundsLangManager::Init(v.h->engine());
    EXPECT_FALSE(SoundsLangManager::instance);
    EXPECT_EQ(v.h->log().count(eng::LogLevel::Error), 2);
    fixture::write(v.dir.path(), "Game/sounds.json", kCatalogue);
    SoundsLangManager::Init(v.h->engine());
    ASSERT_TRUE(SoundsLangManager::instance);
    EXPECT_TRUE(SoundsLangManager::instance->getSoundNumbers(0));
}

TEST(SoundsLangManager, ANewEngineStartsWithoutACatalogue) {
    Voices v;
    SoundsLangManager::Init(v.h->engine());
    ASSERT_TRUE(SoundsLangManager::instance);
    v.h->restart();
    EXPECT_FALSE(SoundsLangManager::instance);
}

TEST(SoundsLangManager, ShippedCatalogueIsComplete) {
    testkit::Headless h;
    MultilanguageManager::Init(h.engine());
    SoundsLangManager::Init(h.engine());
    ASSERT_TRUE(SoundsLangManager::instance) << h.errors();
    auto& s = *SoundsLangManager::instance;
    EXPECT_GE(s.instructions[0].size(), 30u);
    const SoundsLangManager::Table* tables[] = {&s.prural, &s.sentences, &s.numbers, &s.letters,
                                                &s.colors, &s.instructions, &s.words, &s.imageWords,
                                                &s.imageColors, &s.imageSounds, &s.planets};
    for (const auto* t : tables) {
        ASSERT_EQ(t->size(), 3u);
        for (const auto& row : *t)
            for (const auto& clip : row) EXPECT_TRUE(clip);
    }
    EXPECT_EQ(h.log().count(eng::LogLevel::Warning), 0) << h.errors();
    // Only headers were read: nothing decoded until a clip plays.
    EXPECT_EQ(h.engine().system<eng::Audio>().decodedBytes(), 0u);
}
