#include <gtest/gtest.h>

#include "fixture.h"
#include "localisation/multilanguage_manager.h"

using Model::MultilanguageManager;

namespace {

struct Texts {
    testkit::TempDir dir;
    Texts(const std::string& xml = fixture::kTexts) { fixture::write(dir.path(), "Game/multilanguage-text.xml", xml); }
    testkit::HeadlessOptions options(const std::string& lang = "en") { return {.lang = lang, .resourcesDir = dir.path()}; }
};

}  // namespace

TEST(MultilanguageManager, FirstLaunchFollowsTheDevice) {
    struct Case {
        const char* device;
        int lang;
    } cases[] = {{"es", MultilanguageManager::SPA}, {"pt", MultilanguageManager::POR},
                 {"fr", MultilanguageManager::ENG}, {"en", MultilanguageManager::ENG}};
    Texts texts;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        testkit::Headless h(texts.options(c.device));
        EXPECT_FALSE(h.engine().prefs().has("LENGUAGE"));
        MultilanguageManager::Init(h.engine());
        ASSERT_TRUE(MultilanguageManager::instance);
        EXPECT_EQ(MultilanguageManager::instance->LANG, c.lang);
        EXPECT_EQ(MultilanguageManager::instance->language(), c.lang);
        EXPECT_EQ(h.engine().prefs().getInt("LENGUAGE", -1), c.lang);
    }
}

TEST(MultilanguageManager, ListGivenToInitCanSelectPortuguese) {
    Texts texts;
    testkit::Headless h(texts.options("pt"));
    MultilanguageManager::Init(h.engine(), std::vector<std::string>{"en", "es", "pt"});
    EXPECT_EQ(MultilanguageManager::instance->LANG, MultilanguageManager::POR);
}

TEST(MultilanguageManager, StoredLanguageWins) {
    Texts texts;
    testkit::Headless h(texts.options("es"));
    h.engine().prefs().setInt("LENGUAGE", 2);
    MultilanguageManager::Init(h.engine());
    EXPECT_EQ(MultilanguageManager::instance->LANG, 2);
    EXPECT_EQ(MultilanguageManager::instance->getText("hello"), "Olá");
}

TEST(MultilanguageManager, CorruptStoredLanguageIsLoggedAndChosenAgain) {
    Texts texts;
    for (bool asText : {false, true}) {
        testkit::Headless h(texts.options("es"));
        if (asText) h.engine().prefs().setString("LENGUAGE", "es");
        else h.engine().prefs().setInt("LENGUAGE", 7);
        MultilanguageManager::Init(h.engine());
        EXPECT_EQ(MultilanguageManager::instance->LANG, 1);
        EXPECT_EQ(h.engine().prefs().getInt("LENGUAGE", -1), 1);
        EXPECT_TRUE(h.log().contains("LENGUAGE", eng::LogLevel::Warning));
    }
}

TEST(MultilanguageManager, SecondInitChangesNothing) {
    Texts texts;
    testkit::Headless h(texts.options("en"));
    MultilanguageManager::Init(h.engine());
    MultilanguageManager* first = MultilanguageManager::instance.get();
    int objects = h.engine().liveObjectCount();
    MultilanguageManager::Init(h.engine(), std::vector<std::string>{"fr", "en"});
    EXPECT_EQ(MultilanguageManager::instance.get(), first);
    EXPECT_EQ(first->langs, MultilanguageManager::DEFAULT_LANGS);
    EXPECT_EQ(first->LANG, 0);
    EXPECT_EQ(h.engine().liveObjectCount(), objects);
}

TEST(MultilanguageManager, SurvivesSceneChangesAndALaterCopyGoes) {
    Texts texts;
    testkit::Headless h(texts.options("en"));
    h.engine().setBuildList({{"A", [](eng::Engine&) {}},
                             {"B", [](eng::Engine& e) { e.create("late")->add<MultilanguageManager>(); }}});
    h.engine().loadSceneNow(0);
    MultilanguageManager::Init(h.engine());
    MultilanguageManager* first = MultilanguageManager::instance.get();
    EXPECT_EQ(first->object().name, "[MultilanguageText]");
    h.engine().loadScene(1);
    h.frames(2);
    EXPECT_EQ(MultilanguageManager::instance.get(), first);
    EXPECT_EQ(h.engine().find("late"), nullptr);
    EXPECT_EQ(h.engine().findComponents<MultilanguageManager>().size(), 1u);
}

TEST(MultilanguageManager, GetTextKeepsBackslashN) {
    Texts texts;
    testkit::Headless h(texts.options("en"));
    MultilanguageManager::Init(h.engine());
    EXPECT_EQ(MultilanguageManager::instance->getText("two"), "One\\nTwo");
    EXPECT_THROW(MultilanguageManager::instance->getText("missing"), std::out_of_range);
    EXPECT_THROW(MultilanguageManager::instance->getText("Hello"), std::out_of_range);  // ids are case-sensitive
}

TEST(MultilanguageManager, ChangeLanguageIsStoredAndSurvivesARestart) {
    Texts texts;
    testkit::Headless h(texts.options("en"));
    MultilanguageManager::Init(h.engine());
    MultilanguageManager::instance->changeLanguage(1);
    EXPECT_EQ(MultilanguageManager::instance->getText("hello"), "Hola");
    EXPECT_THROW(MultilanguageManager::instance->getText("only_en"), std::out_of_range);
    h.frames(1);
    h.restart();
    EXPECT_FALSE(MultilanguageManager::instance);
    MultilanguageManager::Init(h.engine());
    ASSERT_TRUE(MultilanguageManager::instance);
    EXPECT_EQ(MultilanguageManager::instance->LANG, 1);
}

TEST(MultilanguageManager, ChangeLanguageRefusesAnUnknownId) {
    Texts texts;
    testkit::Headless h(texts.options("en"));
    MultilanguageManager::Init(h.engine());
    MultilanguageManager::instance->changeLanguage(3);
    EXPECT_EQ(MultilanguageManager::instance->LANG, 0);
    EXPECT_EQ(h.engine().prefs().getInt("LENGUAGE", -1), 0);
    EXPECT_EQ(h.log().count(eng::LogLevel::Error), 1);
}

TEST(MultilanguageManager, DuplicateIdIsLoggedAndTheRestStillLoads) {
    Texts texts(R"(<languages><language><a>1</a><a>2</a><b>3</b></language><language><a>4</a></language></languages>)");
    testkit::Headless h(texts.options("en"));
    MultilanguageManager::Init(h.engine());
    auto& m = *MultilanguageManager::instance;
    EXPECT_EQ(m.getText("a"), "1");
    EXPECT_EQ(m.getText("b"), "3");
    ASSERT_EQ(m.data.size(), 2u);
    EXPECT_TRUE(h.log().contains("\"a\" twice", eng::LogLevel::Error)) << h.errors();
}

TEST(MultilanguageManager, ModelFileWhenTheGameFileIsMissing) {
    testkit::TempDir dir;
    fixture::write(dir.path(), "Model/multilanguage-text.xml",
                   "<languages><language><hello>From model</hello></language></languages>");
    testkit::Headless h({.resourcesDir = dir.path()});
    MultilanguageManager::Init(h.engine());
    EXPECT_EQ(MultilanguageManager::instance->getText("hello"), "From model");
    EXPECT_EQ(h.log().count(eng::LogLevel::Warning), 0);
}

TEST(MultilanguageManager, MissingOrBrokenTextsAreLoggedAndTheAppGoesOn) {
    for (const char* content : {"", "<languages><language><a>1</a>", "<other/>"}) {
        SCOPED_TRACE(content);
        testkit::TempDir dir;
        if (*content) fixture::write(dir.path(), "Game/multilanguage-text.xml", content);
        testkit::Headless h({.resourcesDir = dir.path()});
        MultilanguageManager::Init(h.engine());
        ASSERT_TRUE(MultilanguageManager::instance);
        EXPECT_TRUE(MultilanguageManager::instance->data.empty());
        EXPECT_GE(h.log().count(eng::LogLevel::Error), 1);
        EXPECT_THROW(MultilanguageManager::instance->getText("a"), std::out_of_range);
        h.frames(3);
    }
}

TEST(MultilanguageManager, ShippedTextsHoldTheIdsTheAppAsksFor) {
    testkit::Headless h;
    MultilanguageManager::Init(h.engine());
    auto& m = *MultilanguageManager::instance;
    ASSERT_EQ(m.data.size(), 3u);
    for (int lang = 0; lang < 3; ++lang) {
        m.LANG = lang;
        EXPECT_NO_THROW(m.getText("instruction_score"));
        EXPECT_NO_THROW(m.getText("instruction_record"));
        EXPECT_EQ(m.data[size_t(lang)].size(), m.data[0].size()) << "language " << lang;
    }
    EXPECT_EQ(h.log().count(eng::LogLevel::Error), 0) << h.errors();
}
