#include "tables.h"

#include "game/daily.h"

#include <algorithm>

namespace {

using Args = TableReader::Args;

// The runs a table is made of, and the parameters that say which.
struct Scope {
    std::string where;  // a condition on runs
    Args args;
    bool daily;
};

// Only the best run of its name that day: no run of the name before it, which
// runs_by_day_name answers in one step. (Written as "its id is the id of the
// name's first run", PostgreSQL took it for a rare run and read the whole day
// where the first 100 entries would do.)
constexpr const char* nameBest =
    " AND NOT EXISTS (SELECT 1 FROM runs o WHERE o.rules = runs.rules AND o.day = runs.day AND o.name = runs.name"
    " AND o.score >= runs.score AND (o.score > runs.score OR o.id < runs.id))";

Scope scopeOf(uint16_t rules, uint32_t day) {
    if (day == 0) return {"rules = ?", {rules}, false};
    return {"rules = ? AND day = ?" + std::string(nameBest), {rules, day}, true};
}

Args operator+(Args a, const Args& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string select(const Scope& s, const std::string& more) {
    return std::string("SELECT ") + rowColumns + " FROM runs WHERE " + s.where + more;
}

// A day's table has an entry per name: its count is the day's names, which
// runs_by_day_name holds in order, without the table.
int64_t countOf(const TableReader& db, uint16_t rules, uint32_t day) {
    if (day == 0) return db.number("SELECT COUNT(*) FROM runs WHERE rules = ?", {rules});
    return db.number(dailyCountSql(), {rules, day});
}

// The entries before (score, id): every run before it on the all-time table;
// on a day's, the names with a run before it (for the name's own best, none of
// its own runs is).
int64_t before(const TableReader& db, uint16_t rules, uint32_t day, int32_t score, int64_t id) {
    const Args at{score, score, id};
    const std::string beats = " AND score >= ? AND (score > ? OR id < ?)";
    if (day == 0) return db.number("SELECT COUNT(*) FROM runs WHERE rules = ?" + beats, Args{rules} + at);
    return db.number("SELECT COUNT(DISTINCT name) FROM runs WHERE rules = ? AND day = ?" + beats, Args{rules, day} + at);
}

// Table order: higher score first, then the one stored first.
bool ahead(const RunRow& a, const RunRow& b) { return a.score != b.score ? a.score > b.score : a.id < b.id; }

// The best run of `run`'s name on its day.
RunRow bestOfDay(const TableReader& db, const RunRow& run) {
    const auto best = db.rows(std::string("SELECT ") + rowColumns +
                                  " FROM runs WHERE rules = ? AND day = ? AND name = (SELECT name FROM runs WHERE id = ?)"
                                  " ORDER BY score DESC, id LIMIT 1",
                              {run.rules, run.day, run.id});
    return best.empty() ? run : best[0];
}

}  // namespace

Table readTable(const TableReader& db, const TableQuery& q) {
    const Scope s = scopeOf(q.rules, q.day);
    Table t;
    t.count = countOf(db, q.rules, q.day);
    if (q.around == 0) {
        t.runs = db.rows(select(s, " ORDER BY score DESC, id LIMIT ?"), s.args + Args{q.n});
        for (size_t i = 0; i < t.runs.size(); i++) t.runs[i].rank = int64_t(i + 1);
        return t;
    }

    const auto found = db.rows(std::string("SELECT ") + rowColumns + " FROM runs WHERE id = ?", {q.around});
    if (found.empty()) return {Table::noSuchRun, {}, t.count};
    RunRow at = found[0];
    if (at.rules != q.rules || (s.daily && (at.day != q.day || bestOfDay(db, at).id != at.id)))
        return {Table::notRanked, {}, t.count};
    at.rank = before(db, q.rules, q.day, at.score, at.id) + 1;

    // The n entries on each side: those of its score beside it, then those of
    // the scores next to it, each read in index order from the run outwards.
    const Args n{q.n};
    std::vector<RunRow> above = db.rows(select(s, " AND score = ? AND id < ? ORDER BY id DESC LIMIT ?"),
                                        s.args + Args{at.score, at.id} + n);
    for (RunRow& r : db.rows(select(s, " AND score > ? ORDER BY score, id DESC LIMIT ?"), s.args + Args{at.score} + n))
        above.push_back(std::move(r));
    std::vector<RunRow> below = db.rows(select(s, " AND score = ? AND id > ? ORDER BY id LIMIT ?"),
                                        s.args + Args{at.score, at.id} + n);
    for (RunRow& r : db.rows(select(s, " AND score < ? ORDER BY score DESC, id LIMIT ?"), s.args + Args{at.score} + n))
        below.push_back(std::move(r));
    std::sort(above.begin(), above.end(), ahead);
    std::sort(below.begin(), below.end(), ahead);
    if (above.size() > size_t(q.n)) above.erase(above.begin(), above.end() - q.n);
    if (below.size() > size_t(q.n)) below.resize(size_t(q.n));

    t.runs = std::move(above);
    t.runs.push_back(at);
    t.runs.insert(t.runs.end(), below.begin(), below.end());
    const int64_t first = at.rank - int64_t(t.runs.size() - below.size() - 1);
    for (size_t i = 0; i < t.runs.size(); i++) t.runs[i].rank = first + int64_t(i);
    return t;
}

void placeRun(const TableReader& db, RunRow& run, TableCounts& counts) {
    const auto count = [&](uint32_t day) {
        const auto key = std::make_pair(run.rules, day);
        const auto known = counts.find(key);
        return known != counts.end() ? known->second : counts[key] = countOf(db, run.rules, day);
    };
    run.rank = before(db, run.rules, 0, run.score, run.id) + 1;
    run.of = count(0);
    if (run.day == 0) return;
    const RunRow best = bestOfDay(db, run);
    run.dailyBest = best.id;
    run.dailyRank = before(db, run.rules, run.day, best.score, best.id) + 1;
    run.dailyOf = count(run.day);
}

std::string dayShown(uint32_t day) {
    const std::string name = dayName(day);
    return dayNamed(name) == day ? name : "day " + std::to_string(day);
}

std::string dailyTopSql() { return select(scopeOf(1, 1), " ORDER BY score DESC, id LIMIT ?"); }

std::string dailyCountSql() { return "SELECT COUNT(*) FROM (SELECT DISTINCT name FROM runs WHERE rules = ? AND day = ?) names"; }

std::string numbered(const std::string& sql) {
    std::string out;
    int n = 0;
    for (char c : sql) out += c == '?' ? "$" + std::to_string(++n) : std::string(1, c);
    return out;
}
