#include "analytics/usage_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "analytics/tarvelo_analytics.h"
#include "support/headless.h"

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kToday = 20447;  // a local day number (2025-12-25)

struct Record {
    testkit::Headless h;
    int64_t clock = kToday * kDay + 15 * 3600;  // 15:00 local
    explicit Record(int64_t offset = 0) {
        UsageRecord& r = record();
        r.setClock([this] { return clock; });
        r.setUtcOffset(offset);
    }
    UsageRecord& record() { return UsageRecord::get(h.engine()); }
    std::string file() const { return h.dataDir() + "/" + UsageRecord::FILE_NAME; }
    void write(const std::string& text) { std::ofstream(file(), std::ios::binary) << text; }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::ifstream in(file());
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

std::string plain(const std::string& game, int64_t end, int seconds) {
    return nlohmann::json{{"game", game}, {"end", end}, {"seconds", seconds}}.dump();
}
std::string line(const std::string& game, int64_t end, int seconds) { return plain(game, end, seconds) + "\n"; }

}  // namespace

TEST(UsageRecord, AVisitOverMidnightCountsOnBothDays) {
    struct Case {
        int64_t offset;  // the device's distance from UTC
    } cases[] = {{0}, {-3 * 3600}, {2 * 3600}};
    for (Case c : cases) {
        SCOPED_TRACE(c.offset);
        Record r(c.offset);
        // Ten minutes past local midnight, after twenty minutes of play.
        int64_t end = kToday * kDay - c.offset + 600;
        r.write(line("Words", end, 1200) + line("Words", kToday * kDay - c.offset + 3600, 300));
        EXPECT_EQ(r.record().secondsByGame(kToday - 1)["Words"], 600);
        EXPECT_EQ(r.record().secondsByGame(kToday)["Words"], 900);
        EXPECT_EQ(r.record().dayOf(end), kToday);
        EXPECT_EQ(r.record().dayOf(end - 1200), kToday - 1);
    }
}

TEST(UsageRecord, ACutLineIsSkippedWithALogLineAndTheRestIsKept) {
    Record r;
    r.write(line("Words", kToday * kDay + 100, 60) + "{\"game\":\"Pend" + "\n" + line("Pendulum", kToday * kDay + 900, 120) +
            line("Clock", kToday * kDay + 950, -5) + "[]\n");
    ASSERT_EQ(r.record().entries().size(), 2u);
    EXPECT_EQ(r.record().entries()[1].game, "Pendulum");
    EXPECT_TRUE(r.h.log().contains("Usage record: line 2 is not a whole record; skipped", eng::LogLevel::Warning));
    EXPECT_TRUE(r.h.log().contains("Usage record: line 4 is not a whole record; skipped", eng::LogLevel::Warning));
    // The broken lines are gone from the file, the good ones kept in order.
    EXPECT_EQ(r.lines(), (std::vector<std::string>{plain("Words", kToday * kDay + 100, 60),
                                                   plain("Pendulum", kToday * kDay + 900, 120)}));
    EXPECT_EQ(r.h.errors(), "");
}

TEST(UsageRecord, FortyDaysOfLinesKeepTheLastThirty) {
    Record r;
    std::string text;
    for (int d = 39; d >= 0; --d) text += line("Words", (kToday - d) * kDay + 12 * 3600, 60);
    r.write(text);
    const auto& kept = r.record().entries();
    ASSERT_EQ(kept.size(), size_t(UsageRecord::KEEP_DAYS));
    EXPECT_EQ(r.record().dayOf(kept.front().end), kToday - (UsageRecord::KEEP_DAYS - 1));
    EXPECT_EQ(r.lines().size(), size_t(UsageRecord::KEEP_DAYS));
    EXPECT_FALSE(std::filesystem::exists(r.file() + ".tmp"));
    // A new visit is appended after the kept ones.
    r.record().add("Clock", 90);
    EXPECT_EQ(r.lines().size(), size_t(UsageRecord::KEEP_DAYS) + 1);
}

TEST(UsageRecord, AClockSetBackNeverMakesADayNegative) {
    Record r;
    r.record().add("Words", 600);
    EXPECT_EQ(r.record().secondsOn(kToday), 600);
    // The device's clock goes back two hours, then more play.
    r.clock -= 2 * 3600;
    r.record().add("Words", 300);
    EXPECT_EQ(r.record().secondsOn(kToday), 900);
    // Back a whole day: yesterday holds only what ended then; today's lines stay today's.
    r.clock -= kDay;
    EXPECT_EQ(r.record().today(), kToday - 1);
    EXPECT_GE(r.record().secondsOn(r.record().today()), 0);
    EXPECT_EQ(r.record().secondsOn(kToday), 900);
}

TEST(UsageRecord, LeavingAMinigameWritesItsVisitAndTheRecordSurvivesARestart) {
    Record r;
    TarveloAnalytics::Init(r.h.engine());
    r.h.frames(1);
    TarveloAnalytics::instance->SetPlayingGame("Pendulum", float(r.h.engine().time().time));
    r.h.seconds(20);
    EXPECT_NEAR(TarveloAnalytics::instance->currentGameSeconds(), 20.3f, 0.05f);
    int s = TarveloAnalytics::instance->SavePlayedTime();
    EXPECT_EQ(TarveloAnalytics::instance->currentGameSeconds(), 0.0f);
    // A second save without a new game records nothing more.
    TarveloAnalytics::instance->SavePlayedTime();
    r.h.restart();
    UsageRecord& again = UsageRecord::get(r.h.engine());
    again.setClock([&] { return r.clock; });
    again.setUtcOffset(0);
    ASSERT_EQ(again.entries().size(), 1u);
    EXPECT_EQ(again.entries()[0].game, "Pendulum");
    EXPECT_EQ(again.entries()[0].seconds, s);
    EXPECT_EQ(again.entries()[0].end, r.clock);
}

TEST(UsageRecord, QuittingInsideAMinigameStillRecordsItsTime) {
    Record r;
    TarveloAnalytics::Init(r.h.engine());
    r.h.frames(1);
    TarveloAnalytics::instance->SetPlayingGame("Clock", float(r.h.engine().time().time));
    r.h.seconds(12);
    r.h.restart();
    UsageRecord& again = UsageRecord::get(r.h.engine());
    again.setClock([&] { return r.clock; });
    again.setUtcOffset(0);
    ASSERT_EQ(again.entries().size(), 1u);
    EXPECT_EQ(again.entries()[0].game, "Clock");
    EXPECT_EQ(again.entries()[0].seconds, 12);
}
