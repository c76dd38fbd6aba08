#include <gtest/gtest.h>

#include "fixture.h"
#include "localisation/multilanguage_manager.h"
#include "localisation/multilanguage_strings.h"

using Model::MultilanguageManager;
using Model::MultilanguageStrings;

namespace {

const char* kStrings = R"({
  "name": "t",
  "unknown": 5,
  "laguages": [
    {"language": "English", "stringsGroups": [
      {"nameID": "numbers", "strings": ["one", "two"]},
      {"nameID": "Numbers", "strings": ["ONE"]},
      {"nameID": "numbers", "strings": ["second group"]}]},
    {"language": "Spanish", "stringsGroups": [
      {"nameID": "numbers", "strings": ["uno", "dos"]},
      {"nameID": "Numbers", "strings": ["UNO"]},
      {"nameID": "numbers", "strings": ["segundo"]}]},
    {"language": "Portuguese", "stringsGroups": [
      {"nameID": "numbers", "strings": ["um", "dois"]},
      {"nameID": "Numbers", "strings": ["UM"]},
      {"nameID": "numbers", "strings": ["segundo"]}]}
  ]})";

struct Fixture {
    testkit::TempDir dir;
    std::unique_ptr<testkit::Headless> h;
    explicit Fixture(const char* strings = kStrings) {
        fixture::write(dir.path(), "Game/multilanguage-text.xml", fixture::kTexts);
        if (strings) fixture::write(dir.path(), "Game/multilanguage-strings.json", strings);
        h = std::make_unique<testkit::Headless>(testkit::HeadlessOptions{.resourcesDir = dir.path()});
        MultilanguageManager::Init(h->engine());
    }
};

}  // namespace

TEST(MultilanguageStrings, LookupFollowsALanguageChangeWithoutReloading) {
    Fixture f;
    MultilanguageStrings::Init(f.h->engine());
    ASSERT_TRUE(MultilanguageStrings::instance);
    MultilanguageStrings* table = MultilanguageStrings::instance.get();
    EXPECT_EQ(table->getText("numbers", 1), "two");
    MultilanguageManager::instance->changeLanguage(1);
    EXPECT_EQ(table->getText("numbers", 1), "dos");
    ASSERT_NE(table->textData, nullptr);
    EXPECT_EQ(table->textData->language, "Spanish");
    MultilanguageManager::instance->changeLanguage(2);
    MultilanguageStrings::Init(f.h->engine());  // a second Init keeps the same table
    EXPECT_EQ(MultilanguageStrings::instance.get(), table);
    EXPECT_EQ(table->getText("numbers", 0), "um");
}

TEST(MultilanguageStrings, FirstOfTwoGroupsWithOneNameAndCaseMatters) {
    Fixture f;
    MultilanguageStrings::Init(f.h->engine());
    auto& t = *MultilanguageStrings::instance;
    EXPECT_EQ(t.hashNames, (std::vector<std::string>{"numbers", "Numbers", "numbers"}));
    EXPECT_EQ(t.getGroupID("numbers"), 0);
    EXPECT_EQ(t.getGroupID("Numbers"), 1);
    EXPECT_EQ(t.getGroupID("NUMBERS"), -1);
    EXPECT_EQ(t.getText("numbers", 0), "one");
    EXPECT_EQ(t.getText("Numbers", 0), "ONE");
}

TEST(MultilanguageStrings, MissingGroupOrPositionThrows) {
    Fixture f;
    MultilanguageStrings::Init(f.h->engine());
    auto& t = *MultilanguageStrings::instance;
    EXPECT_THROW(t.getText("sentences", 0), std::out_of_range);
    EXPECT_THROW(t.getText("numbers", 2), std::out_of_range);
    EXPECT_THROW(t.getText("numbers", -1), std::out_of_range);
}

TEST(MultilanguageStrings, MissingOrBrokenFileIsLoggedAndTheNextInitTriesAgain) {
    struct Case {
        const char* content;  // null: no file
    } cases[] = {{nullptr}, {"{ broken"}, {"[1, 2]"}, {R"({"laguages": []})"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(no file)");
        Fixture f(c.content);
        MultilanguageStrings::Init(f.h->engine());
        EXPECT_FALSE(MultilanguageStrings::instance);
        EXPECT_EQ(f.h->log().count(eng::LogLevel::Error), 1) << f.h->errors();
        f.h->frames(2);
        fixture::write(f.dir.path(), "Game/multilanguage-strings.json", kStrings);
        MultilanguageStrings::Init(f.h->engine());
        ASSERT_TRUE(MultilanguageStrings::instance);
        EXPECT_EQ(MultilanguageStrings::instance->getText("numbers", 0), "one");
    }
}

TEST(MultilanguageStrings, MistypedEntriesReadAsEmpty) {
    Fixture f(R"({"laguages": [{"stringsGroups": [{"nameID": 3, "strings": ["a", 2, "c"]}, 7, {"nameID": "x"}]}]})");
    MultilanguageStrings::Init(f.h->engine());
    ASSERT_TRUE(MultilanguageStrings::instance);
    auto& t = *MultilanguageStrings::instance;
    EXPECT_EQ(t.hashNames, (std::vector<std::string>{"", "", "x"}));
    EXPECT_EQ(t.getText("", 1), "");
    EXPECT_THROW(t.getText("x", 0), std::out_of_range);
}

TEST(MultilanguageStrings, ShippedTableHoldsEveryGroupTheGamesRead) {
    testkit::Headless h;
    MultilanguageManager::Init(h.engine());
    MultilanguageStrings::Init(h.engine());
    ASSERT_TRUE(MultilanguageStrings::instance);
    auto& t = *MultilanguageStrings::instance;
    struct Need {
        const char* group;
        int count;
    } needs[] = {{"wordsABC", 26}, {"sentences", 10}, {"optionsGameCompleteSentences", 10}, {"numbers", 9}};
    for (int lang = 0; lang < 3; ++lang) {
        MultilanguageManager::instance->LANG = lang;
        for (const auto& n : needs) {
            SCOPED_TRACE(::testing::Message() << n.group << " in language " << lang);
            EXPECT_NO_THROW(t.getText(n.group, n.count - 1));
        }
        for (int k = 0; k < 10; ++k) {
            std::string s = t.getText("sentences", k);
            EXPECT_EQ(std::count(s.begin(), s.end(), '['), 1) << s;
            EXPECT_EQ(std::count(s.begin(), s.end(), ']'), 1) << s;
        }
    }
}
