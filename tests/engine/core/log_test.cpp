#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/headless.h"

using namespace eng;

TEST(Log, TextThatIsNotUtf8ReachesTheTraceAndTheLogFileAsReplacementCharacters) {
    testkit::TempDir dir;
    // A corrupt preferences file whose parse error quotes its bad bytes.
    { std::ofstream(dir.path() + "/prefs.json") << "\xff\xfe{"; }
    const std::string trace = dir.path() + "/trace.jsonl";
    {
        EngineConfig c;
        c.echoLog = false;
        c.dataDir = dir.path();
        c.tracePath = trace;
        Engine e(c);
        e.log().warning(std::string("cut \xe2\x82 and overlong \xc0\xaf and fine \xc3\xb1"));
        e.stepFrames(1);
    }
    std::istringstream lines(testkit::readFile(trace));
    std::string line;
    int logs = 0;
    bool replaced = false;
    while (std::getline(lines, line)) {
        auto j = nlohmann::json::parse(line);  // every line is whole JSON
        if (j.value("kind", "") != "log") continue;
        ++logs;
        replaced |= j["text"].get<std::string>().find("\xef\xbf\xbd") != std::string::npos;
    }
    EXPECT_GE(logs, 2);
    EXPECT_TRUE(replaced);
    std::string file = testkit::readFile(dir.path() + "/playdesk.log");
    EXPECT_NE(file.find("cut \xef\xbf\xbd and overlong \xef\xbf\xbd\xef\xbf\xbd and fine \xc3\xb1"), std::string::npos) << file;
    EXPECT_EQ(validUtf8(file), file);
}

TEST(Log, ValidUtf8KeepsEveryValidSequence) {
    const char* good[] = {"", "plain", "ñandú ç", "\xe2\x82\xac", "\xf0\x9f\x90\xb9", "\xef\xbf\xbd"};
    for (const char* g : good) EXPECT_EQ(validUtf8(g), g);
    struct Case {
        const char* in;
        const char* out;
    } bad[] = {{"\xff", "\xef\xbf\xbd"},
               {"a\xc3", "a\xef\xbf\xbd"},
               {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
               {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"}};  // past U+10FFFF
    for (auto& c : bad) EXPECT_EQ(validUtf8(c.in), c.out) << c.in;
}
