// The storage engines directly, on the engine SNOWTREK_SERVER_ENGINE names: the
// schema made and migrated by the server, and refused when it is newer.
#include "harness.h"
#include "schema.h"
#include "store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <future>

namespace {

// Only the hash, score and rules vary. The hash is what makes a run a duplicate, and the replay
// text names the hash, so a fetched replay shows which run it belongs to.
NewRun runOf(const std::string& hash, int32_t score, uint16_t rules = 1) {
    return NewRun{"n", hash, score, 1, 100, "2026-12-24T18:00:00Z", "replay of " + hash, rules};
}

// Takes the first value the query returns as a 64-bit integer. `at(0)` throws if no row comes
// back, and `stoll` throws if the value is not a number.
int64_t scalar(const std::string& database, const std::string& query) { return std::stoll(column(database, query).at(0)); }

TEST(Store, MakesItsSchemaOnceAndKeepsTheRunsAcrossOpens) {
    TempDir dir;
    const std::string database = testDatabase("schema", dir.path);
    {
        Store store = Store::open(database);
        EXPECT_TRUE(store.add(runOf("a", 500)).stored);
        EXPECT_FALSE(store.add(runOf("a", 500)).stored);
    }
    Store again = Store::open(database);
    const int64_t steps = int64_t(std::size(schemaSteps));
    // With the count equal to the highest version, there is one row per schema step, numbered from
    // 1. Reopening the database added no second set of rows.
    EXPECT_EQ(scalar(database, "SELECT COUNT(*) FROM schema_version"), steps);
    EXPECT_EQ(scalar(database, "SELECT MAX(version) FROM schema_version"), steps);
    const auto top = again.table({1, 0, 10}).runs;
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(*again.replay(top[0].id), "replay of a");
    const Receipt second = again.add(runOf("b", 900));
    // The 900 goes above the 500 stored before the reopen, and the earlier run's rank moves from 1
    // to 2.
    EXPECT_EQ(second.run.rank, 1);
    EXPECT_EQ(again.run(top[0].id)->rank, 2);
}

TEST(Store, RefusesADatabaseNewerThanItself) {
    TempDir dir;
    const std::string database = testDatabase("newer", dir.path);
    { Store store = Store::open(database); }
    // Version 99 is above any step this server has, so the next open must throw with the "newer"
    // message.
    sql(database, "INSERT INTO schema_version (version) VALUES (99)");
    try {
        Store::open(database);
        FAIL() << "opened a database of schema version 99";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("newer than this server's"), std::string::npos) << e.what();
    }
}

TEST(Store, ADatabaseOfTheFirstSchemaKeepsItsRunsAsRulesOneAndNoDays) {
    TempDir dir;
    const std::string database = testDatabase("first", dir.path);
    // `rfind` from position 0 only tests whether the setting begins with "sqlite:".
    const bool sqlite = database.rfind("sqlite:", 0) == 0;
    sql(database, "CREATE TABLE schema_version (version INTEGER NOT NULL)");
    sql(database, "INSERT INTO schema_version (version) VALUES (1)");
    // Builds the first schema step by hand with each engine's own key and byte types, as a
    // database made before any migration would be.
    sql(database, schemaStep(schemaSteps[0], sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "BIGSERIAL PRIMARY KEY",
                             sqlite ? "BLOB" : "BYTEA"));
    // The row names no rules or day columns; opening the store must migrate it so it reads back as
    // rules 1 and no day.
    sql(database, "INSERT INTO runs (inputs_hash, name, score, misses, ticks, submitted_at, replay)"
                  " VALUES ('old', 'Ivy', 700, 2, 900, '2026-12-01T10:00:00Z', 'x')");
    Store store = Store::open(database);
    const auto top = store.table({1, 0, 10}).runs;
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].name, "Ivy");
    EXPECT_EQ(top[0].rules, 1);
    EXPECT_EQ(top[0].day, 0u);  // no day's run
    // The migrated run claims no day, so a query for a day holds none.
    EXPECT_EQ(store.table({1, 20804, 10}).count, 0);
    // After migration, a new 800 still ranks above the old 700.
    EXPECT_EQ(store.add(runOf("new", 800)).run.rank, 1);
}

TEST(Store, RanksTheRunsOfOneRulesVersionAndKeepsTheOthers) {
    TempDir dir;
    const std::string database = testDatabase("rules", dir.path);
    Store store = Store::open(database);
    const Receipt older = store.add(runOf("older", 900, 2));
    store.add(runOf("a", 500));
    store.add(runOf("b", 300));
    const auto top = store.table({1, 0, 10}).runs;
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].score, 500);
    // Only the 500 of rules 1 is ahead of the 400, so the rank is 2.
    EXPECT_EQ(store.add(runOf("c", 400)).run.rank, 2);  // the 900 of other rules does not count
    const auto run = store.run(older.run.id);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->rules, 2);
    // The rules-2 run ranks first among the rules-2 runs alone.
    EXPECT_EQ(run->rank, 1);  // among its own version's runs
    EXPECT_EQ(*store.replay(older.run.id), "replay of older");
    EXPECT_EQ(store.table({2, 0, 10}).runs.size(), 1u);
}

// Runs sent together go in together, each with its own receipt.
TEST(Store, RunsThatComeTogetherAreStoredTogether) {
    TempDir dir;
    const std::string database = testDatabase("group", dir.path);
    Store store = Store::open(database);
    std::vector<std::future<Receipt>> receipts;
    for (int i = 0; i < 32; i++)
        receipts.push_back(std::async(std::launch::async, [&store, i] { return store.add(runOf("g" + std::to_string(i % 16), 100 * i)); }));
    int stored = 0;
    for (auto& r : receipts) stored += r.get().stored;
    EXPECT_EQ(stored, 16);
    EXPECT_EQ(store.table({1, 0, 100}).runs.size(), 16u);
}

// The file as the store's engine keeps it; empty on PostgreSQL.
std::string fileOf(const std::string& database) {
    // Drops the seven characters of "sqlite:" to leave the file path.
    return database.rfind("sqlite:", 0) == 0 ? database.substr(7) : std::string();
}

TEST(Store, RefusesAReadOnlyFileAtStart) {
    TempDir dir;
    const std::string database = testDatabase("readonly", dir.path);
    if (fileOf(database).empty()) GTEST_SKIP() << "SQLite only";
    { Store store = Store::open(database); }
    const std::string file = fileOf(database);
    // As root every file may be written, unless it is immutable.
    const std::string lock = geteuid() == 0 ? "chattr +i " + file : "chmod 0444 " + file;
    ASSERT_EQ(std::system(lock.c_str()), 0);
    try {
        Store::open(database);
        ADD_FAILURE() << "opened a read-only database";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
    }
    // Undoes either lock, whichever was used; the `chattr` error is silenced because it fails when
    // the file was only made read-only with `chmod`.
    std::system(("chattr -i " + file + " 2>/dev/null; chmod 0644 " + file).c_str());
}

// A file damaged while no server had it open: its header, or a page of its table.
TEST(Store, RefusesADamagedFileAtStart) {
    // Offset 0 overwrites the file's header, and 4096 lands past it, inside the stored runs. Each
    // case expects its own message.
    for (const size_t at : {size_t(0), size_t(4096)}) {
        SCOPED_TRACE(at);
        TempDir dir;
        const std::string database = testDatabase("damaged", dir.path);
        // `GTEST_SKIP` leaves the whole test, not just this pass of the loop.
        if (fileOf(database).empty()) GTEST_SKIP() << "SQLite only";
        {
            Store store = Store::open(database);
            for (int i = 0; i < 200; i++) store.add(runOf("r" + std::to_string(i), i));
        }
        {
            // The stream is closed at the end of this block, before the store opens the file
            // again.
            std::fstream file(fileOf(database), std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(std::streamoff(at));
            file << std::string(4096, 'U');
        }
        try {
            Store::open(database);
            ADD_FAILURE() << "opened a damaged database";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(at == 0 ? "not a database" : "damaged"), std::string::npos) << e.what();
        }
    }
}

// A store whose file is deleted or damaged, or whose table is dropped, while
// the server has it open: every write and every health check says so.
TEST(Store, NoticesAStoreThatIsGoneOrDamaged) {
    struct Case {
        const char* what;
        bool sqliteOnly;
        std::function<void(const std::string&)> harm;
    };
    const Case cases[] = {
        {"the file deleted", true, [](const std::string& db) {
             // Removes the database file and the write-ahead-log and shared-memory files SQLite
             // keeps beside it.
             for (const char* ext : {"", "-wal", "-shm"}) std::remove((fileOf(db) + ext).c_str());
         }},
        {"the file moved", true, [](const std::string& db) { std::rename(fileOf(db).c_str(), (fileOf(db) + ".moved").c_str()); }},
        {"the table dropped", false, [](const std::string& db) { sql(db, "DROP TABLE runs"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string database = testDatabase("gone", dir.path);
        // The two file cases need a file, so PostgreSQL runs only the dropped table.
        if (c.sqliteOnly && fileOf(database).empty()) continue;
        Store store = Store::open(database);
        store.add(runOf("before", 100));
        c.harm(database);
        // Damage found while the store is open is a `StoreFault`, apart from the `runtime_error`
        // thrown by `open`.
        EXPECT_THROW(store.ping(), StoreFault);
        EXPECT_THROW(store.add(runOf("after", 200)), StoreFault);
    }
}

TEST(Store, RefusesADatabaseSettingItDoesNotKnow) {
    // An unknown scheme, a bare file name without "sqlite:", and an empty setting must each be
    // refused.
    for (const char* setting : {"mysql://x", "snowtrek.db", ""}) {
        SCOPED_TRACE(setting);
        EXPECT_THROW(Store::open(setting), std::runtime_error);
    }
}

}  // namespace
