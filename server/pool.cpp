/*
 * Runs verification on a fixed set of worker threads fed from a bounded queue. Submit appends a
 * job and hands back a future; a worker takes jobs front first and fulfils each promise. The
 * destructor stops intake, lets the queue drain, then joins the threads.
 */
#include "pool.h"

#include <ctime>

// CPU time used by the calling thread alone, not wall time.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

VerifyPool::VerifyPool(Verifier verify, Budget budget, uint32_t workers, uint32_t capacity)
    : verify(verify), budget(budget), capacity(capacity) {
    // Zero asks for one thread per hardware thread, and at least one when that count is unknown.
    if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
    for (uint32_t i = 0; i < workers; i++) threads.emplace_back([this] { work(); });
}

VerifyPool::~VerifyPool() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    ready.notify_all();
    for (auto& t : threads) t.join();
}

std::optional<std::future<Verdict>> VerifyPool::submit(std::string file) {
    std::lock_guard lock(mutex);
    if (line.size() >= capacity || stopping) return std::nullopt;
    line.push_back(Job{std::move(file), {}});
    auto future = line.back().verdict.get_future();
    ready.notify_one();
    return future;
}

void VerifyPool::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return stopping || !line.empty(); });
            // A worker returns only once the queue is empty, so jobs still queued at stop are
            // verified before the thread ends.
            if (line.empty()) return;
            job = std::move(line.front());
            line.pop_front();
        }
        try {
            job.verdict.set_value(verify(job.file, budget));
        } catch (const std::exception& e) {
            // A verifier that throws has met something it did not expect: the
            // run is refused with that, and the worker goes on.
            Verdict v;
            v.reason = std::string("the run could not be played: ") + e.what();
            job.verdict.set_value(std::move(v));
        }
    }
}
