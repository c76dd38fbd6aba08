/*
 * Checks a best score kept in the preferences: building a record stores 0 if its key is absent and
 * otherwise reads the value, and updateRecord() writes only a higher score. A listener counts the
 * writes, which exposes needless ones.
 */
#include <gtest/gtest.h>

#include "shell/helpers/storage.h"
#include "support/headless.h"

using Helpers::StorageRecord;

TEST(StorageRecord, WritesAtOnceAndNeverShrinks) {
    testkit::Headless h;
    eng::Prefs& prefs = h.engine().prefs();
    int writes = 0;
    prefs.setWriteListener([&](const std::string&, const eng::Prefs::Value&) { ++writes; });

    StorageRecord rec(prefs, "GAME_SPACE_SEARCH");
    EXPECT_EQ(writes, 1);
    ASSERT_TRUE(prefs.has("GAME_SPACE_SEARCH"));
    EXPECT_EQ(prefs.getFloat("GAME_SPACE_SEARCH", -1), 0.0f);
    EXPECT_EQ(rec.record, 0.0f);

    // Equal is not higher, so nothing is written.
    EXPECT_EQ(rec.updateRecord(0), 0.0f);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(rec.updateRecord(12.5f), 12.5f);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(prefs.getFloat("GAME_SPACE_SEARCH"), 12.5f);
    // A lower score returns the standing record.
    EXPECT_EQ(rec.updateRecord(7), 12.5f);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(prefs.getFloat("GAME_SPACE_SEARCH"), 12.5f);
}

TEST(StorageRecord, SharedByKeyAndKeptAcrossRestarts) {
    testkit::Headless h;
    {
        StorageRecord a(h.engine().prefs());
        EXPECT_EQ(a.key, "record");
        a.updateRecord(3);
    }
    h.restart();
    int writes = 0;
    // Set before b is built, so that a write from its constructor would be counted.
    h.engine().prefs().setWriteListener([&](const std::string&, const eng::Prefs::Value&) { ++writes; });
    StorageRecord b(h.engine().prefs(), StorageRecord::DEFAULT_KEY);
    EXPECT_EQ(b.record, 3.0f);
    EXPECT_EQ(writes, 0);  // an existing record is read, not rewritten
}
