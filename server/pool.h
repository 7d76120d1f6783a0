// The verifying threads and the line of runs waiting for them. The line is
// bounded: a run that finds it full is turned away at once (the client hears
// 503 and when to try again), so a flood of submissions costs the server a
// fixed amount of memory and never stalls the requests already in the line.
#pragma once
#include "verdict.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct VerifyPool {
    VerifyPool(Verifier verify, Budget budget, uint32_t workers, uint32_t capacity);
    ~VerifyPool();  // lets the waiting runs finish, then joins the threads
    VerifyPool(const VerifyPool&) = delete;
    VerifyPool& operator=(const VerifyPool&) = delete;

    // The verdict to come, or nothing when the line is full.
    std::optional<std::future<Verdict>> submit(std::string file);
    uint32_t workerCount() const { return uint32_t(threads.size()); }

private:
    struct Job {
        std::string file;
        std::promise<Verdict> verdict;
    };
    Verifier verify;
    Budget budget;
    uint32_t capacity;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Job> line;
    bool stopping = false;
    std::vector<std::thread> threads;

    void work();
};
