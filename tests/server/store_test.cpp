// The storage engines directly, on the engine SNOWTREK_SERVER_ENGINE names: the
// schema made and migrated by the server, and refused when it is newer.
#include "harness.h"
#include "store.h"

#include <gtest/gtest.h>
#include <pqxx/pqxx>
#include <sqlite3.h>

namespace {

NewRun runOf(const std::string& hash, int32_t score) {
    return NewRun{"n", hash, score, 1, 100, "2026-12-24T18:00:00Z", "replay of " + hash};
}

// Runs one statement on the database behind a store's setting, outside the server.
void sql(const std::string& database, const std::string& statement) {
    if (database.rfind("sqlite:", 0) == 0) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database.substr(7).c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    } else {
        pqxx::connection c(database);
        pqxx::nontransaction(c).exec(statement);
    }
}

int64_t scalar(const std::string& database, const std::string& query) {
    if (database.rfind("sqlite:", 0) == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(database.substr(7).c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, query.c_str(), -1, &s, nullptr);
        sqlite3_step(s);
        const int64_t v = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        sqlite3_close(db);
        return v;
    }
    pqxx::connection c(database);
    return pqxx::nontransaction(c).exec1(query)[0].as<int64_t>();
}

TEST(Store, MakesItsSchemaOnceAndKeepsTheRunsAcrossOpens) {
    TempDir dir;
    const std::string database = testDatabase("schema", dir.path);
    {
        Store store = Store::open(database);
        EXPECT_TRUE(store.add(runOf("a", 500)).stored);
        EXPECT_FALSE(store.add(runOf("a", 500)).stored);
    }
    Store again = Store::open(database);
    EXPECT_EQ(scalar(database, "SELECT COUNT(*) FROM schema_version"), 1);
    EXPECT_EQ(scalar(database, "SELECT MAX(version) FROM schema_version"), 1);
    const auto top = again.top(10);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(*again.replay(top[0].id), "replay of a");
    const Receipt second = again.add(runOf("b", 900));
    EXPECT_EQ(second.run.rank, 1);
    EXPECT_EQ(again.run(top[0].id)->rank, 2);
}

TEST(Store, RefusesADatabaseNewerThanItself) {
    TempDir dir;
    const std::string database = testDatabase("newer", dir.path);
    { Store store = Store::open(database); }
    sql(database, "INSERT INTO schema_version (version) VALUES (99)");
    try {
        Store::open(database);
        FAIL() << "opened a database of schema version 99";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("newer than this server's"), std::string::npos) << e.what();
    }
}

TEST(Store, RefusesADatabaseSettingItDoesNotKnow) {
    for (const char* setting : {"mysql://x", "snowtrek.db", ""}) {
        SCOPED_TRACE(setting);
        EXPECT_THROW(Store::open(setting), std::runtime_error);
    }
}

}  // namespace
