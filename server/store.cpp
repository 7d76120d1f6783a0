/*
 * Picks the engine from the database setting and funnels stores into group commits. The first
 * caller to find no commit under way takes every waiting run as one batch, commits it outside the
 * lock, and hands each caller its receipt through a promise.
 */
#include "store.h"

Store Store::open(const std::string& database) {
    const auto starts = [&](std::string_view prefix) { return database.rfind(prefix, 0) == 0; };
    // "sqlite:" is seven characters, so sqlite:runs.db opens runs.db; a PostgreSQL URL is passed
    // on whole.
    if (starts("sqlite:")) return Store{std::make_unique<SqliteStore>(database.substr(7))};
    if (starts("postgresql://") || starts("postgres://")) return Store{std::make_unique<PostgresStore>(database)};
    throw std::runtime_error("database: \"" + database + "\" is neither sqlite:PATH nor postgresql://...");
}

Receipt Store::add(const NewRun& run) {
    std::unique_lock lock(group->mutex);
    group->line.push_back(GroupCommit::Pending{run, {}});
    // The future is taken under the lock, before a committer can move the entry away.
    std::future<Receipt> mine = group->line.back().receipt.get_future();
    // The first to find no commit under way commits, for as long as runs keep
    // coming; the others wait for their receipts.
    if (!group->committing) {
        group->committing = true;
        while (!group->line.empty()) {
            std::vector<GroupCommit::Pending> batch;
            batch.swap(group->line);
            // Unlocked while committing, so new runs can queue for the next batch.
            lock.unlock();
            std::vector<NewRun> runs;
            for (auto& p : batch) runs.push_back(std::move(p.run));
            try {
                const std::vector<Receipt> receipts = with([&](auto& s) { return s.addAll(runs); });
                for (size_t i = 0; i < batch.size(); i++) batch[i].receipt.set_value(receipts[i]);
            } catch (...) {
                // A failed commit fails every run in its batch with the same error.
                for (auto& p : batch) p.receipt.set_exception(std::current_exception());
            }
            lock.lock();
        }
        group->committing = false;
    }
    lock.unlock();
    return mine.get();
}
