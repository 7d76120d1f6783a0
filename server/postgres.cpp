#include "postgres.h"

#include "schema.h"
#include "tables.h"

#include <pqxx/pqxx>

struct PostgresConnection {
    pqxx::connection c;
    explicit PostgresConnection(const std::string& url) : c(url) {}
};

namespace {

// Any number: the key of the lock that lets one server at a time migrate.
constexpr int64_t migrationLock = 0x534e4f57;

RunRow readRow(const pqxx::row& r) {
    RunRow row;
    row.id = r[0].as<int64_t>();
    row.name = r[1].as<std::string>();
    row.score = r[2].as<int32_t>();
    row.misses = r[3].as<int32_t>();
    row.ticks = uint32_t(r[4].as<int64_t>());
    row.date = r[5].as<std::string>();
    row.rules = uint16_t(r[6].as<int32_t>());
    row.day = uint32_t(r[7].as<int64_t>());
    return row;
}

// The tables' queries in this transaction.
TableReader readerOf(pqxx::transaction_base& w) {
    return {[&w](const std::string& sql, const TableReader::Args& args) {
                std::vector<RunRow> rows;
                for (const auto& r : w.exec_params(numbered(sql), pqxx::prepare::make_dynamic_params(args)))
                    rows.push_back(readRow(r));
                return rows;
            },
            [&w](const std::string& sql, const TableReader::Args& args) {
                return w.exec_params1(numbered(sql), pqxx::prepare::make_dynamic_params(args))[0].as<int64_t>();
            }};
}

// A table or a run is read in one snapshot, so that its rows, ranks and
// counts agree while other runs come in.
using Snapshot = pqxx::transaction<pqxx::repeatable_read, pqxx::read_only>;

std::unique_ptr<PostgresConnection> connect(const std::string& url) {
    auto c = std::make_unique<PostgresConnection>(url);
    // No statement may hold a request for long: a stuck database answers 503.
    // And none is worth compiling: PostgreSQL's JIT, on by default for
    // statements its planner thinks costly (a day's table on a large table),
    // spent more than 100 ms compiling what runs in a few.
    pqxx::nontransaction(c->c).exec("SET statement_timeout = '10s'; SET jit = off");
    return c;
}

}  // namespace

PostgresStore::PostgresStore(const std::string& url) : url(url) {
    try {
        migrate();
    } catch (const StoreDown& e) {
        throw std::runtime_error(e.what());
    }
}

PostgresStore::~PostgresStore() = default;

template <typename F>
auto PostgresStore::withConnection(F work) {
    std::unique_ptr<PostgresConnection> c;
    {
        std::lock_guard lock(mutex);
        if (!idle.empty()) {
            c = std::move(idle.back());
            idle.pop_back();
        }
    }
    try {
        if (!c) c = connect(url);
        auto result = work(c->c);
        std::lock_guard lock(mutex);
        idle.push_back(std::move(c));
        return result;
    } catch (const pqxx::broken_connection& e) {
        // The connection is broken: it goes, and the next request makes a new one.
        throw StoreDown(std::string("postgresql: ") + e.what());
    } catch (const pqxx::transaction_rollback& e) {
        // A deadlock or serialization failure with another server: try again.
        throw StoreDown(std::string("postgresql: ") + e.what());
    } catch (const pqxx::sql_error& e) {
        // A statement cancelled (its timeout) or the server shutting down
        // (class 57), a connection fault (08): try again. Anything else means
        // the database answers, but not as it should (its table gone, no right
        // to write), and trying again will not help.
        const std::string state = e.sqlstate();
        if (state.rfind("57", 0) == 0 || state.rfind("08", 0) == 0) throw StoreDown(std::string("postgresql: ") + e.what());
        throw StoreFault(std::string("postgresql: ") + e.what());
    } catch (const pqxx::failure& e) {
        throw StoreDown(std::string("postgresql: ") + e.what());
    }
}

void PostgresStore::migrate() {
    withConnection([](pqxx::connection& c) {
        pqxx::work w(c);
        // Servers starting together take turns; the second finds the work done.
        w.exec_params("SELECT pg_advisory_xact_lock($1)", migrationLock);
        w.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        const int64_t have = w.exec1("SELECT COALESCE(MAX(version), 0) FROM schema_version")[0].as<int64_t>();
        const int64_t known = int64_t(std::size(schemaSteps));
        if (have > known) throw std::runtime_error("the database's schema (version " + std::to_string(have) +
                                                   ") is newer than this server's (" + std::to_string(known) + ")");
        for (int64_t v = have; v < known; v++) {
            w.exec(schemaStep(schemaSteps[v], "BIGSERIAL PRIMARY KEY", "BYTEA"));
            w.exec_params("INSERT INTO schema_version (version) VALUES ($1)", v + 1);
        }
        w.commit();
        return 0;
    });
}

std::vector<Receipt> PostgresStore::addAll(const std::vector<NewRun>& runs) {
    return withConnection([&](pqxx::connection& c) {
        pqxx::work w(c);
        std::vector<Receipt> receipts(runs.size());
        // Two servers may take the same run at once: the unique hash lets one
        // insert it, and the other waits for that and then finds it.
        for (size_t i = 0; i < runs.size(); i++) {
            const NewRun& run = runs[i];
            const auto inserted = w.exec_params(
                "INSERT INTO runs (inputs_hash, name, score, misses, ticks, submitted_at, replay, rules, day)"
                " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT (inputs_hash) DO NOTHING RETURNING id",
                run.inputsHash, run.name, run.score, run.misses, int64_t(run.ticks), run.date,
                pqxx::binarystring(run.replay), int32_t(run.rules), int64_t(run.day));
            receipts[i].stored = inserted.size() == 1;
        }
        const TableReader tables = readerOf(w);
        TableCounts counts;
        for (size_t i = 0; i < runs.size(); i++) {
            receipts[i].run = readRow(w.exec_params1(std::string("SELECT ") + rowColumns + " FROM runs WHERE inputs_hash = $1",
                                                     runs[i].inputsHash));
            placeRun(tables, receipts[i].run, counts);
        }
        w.commit();
        return receipts;
    });
}

Table PostgresStore::table(const TableQuery& query) {
    return withConnection([&](pqxx::connection& c) {
        Snapshot w(c);
        return readTable(readerOf(w), query);
    });
}

std::optional<RunRow> PostgresStore::run(int64_t id) {
    return withConnection([&](pqxx::connection& c) -> std::optional<RunRow> {
        Snapshot w(c);
        const auto r = w.exec_params(std::string("SELECT ") + rowColumns + " FROM runs WHERE id = $1", id);
        if (r.empty()) return std::nullopt;
        RunRow row = readRow(r[0]);
        TableCounts counts;
        placeRun(readerOf(w), row, counts);
        return row;
    });
}

std::optional<std::string> PostgresStore::replay(int64_t id) {
    return withConnection([&](pqxx::connection& c) -> std::optional<std::string> {
        pqxx::read_transaction w(c);
        const auto r = w.exec_params("SELECT replay FROM runs WHERE id = $1", id);
        if (r.empty()) return std::nullopt;
        return pqxx::binarystring(r[0][0]).str();
    });
}

void PostgresStore::ping() {
    withConnection([](pqxx::connection& c) {
        // A read of the table: a database whose table has gone is not well.
        pqxx::nontransaction(c).exec("SELECT id FROM runs ORDER BY id DESC LIMIT 1");
        return 0;
    });
}
