// The server's own handling of connections, around cpp-httplib's parsing.
//
// Debian's cpp-httplib (0.11.4, built into libcpp-httplib.so, so none of its
// CPPHTTPLIB_* limits can be changed by us) gives each accepted connection to
// a thread of its task queue, which then waits for the request on it: idle
// connections hold the threads while the next ones line up without limit, and
// the request line and the headers are read with no bound on their count or
// size. So the server takes each accepted socket from it
// (process_and_close_socket, which cpp-httplib lets a subclass replace) and:
//
// - keeps it in a waiting room, watched by one epoll thread, until the head
//   of its request (request line and headers, up to the blank line) has come
//   whole, peeked at without being read; a head over maxHeadBytes or
//   maxHeadLines is answered 431, one not whole within read_timeout is closed;
// - holds at most `waiting` sockets there: a new one past that closes the one
//   that has waited longest, with a 503, so an idle flood costs a file
//   descriptor each and never delays a client that sends its request;
// - then hands it to one of `connections` threads, which lets cpp-httplib
//   parse and answer that one request, the whole of it within read_timeout,
//   and puts a kept-alive connection back into the waiting room.
#pragma once
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

// The largest request head the server reads, and its most lines.
constexpr size_t maxHeadBytes = 16 * 1024;
constexpr size_t maxHeadLines = 64;

struct LimitedServer : httplib::Server {
    using Clock = std::chrono::steady_clock;

    LimitedServer(uint32_t threads, uint32_t waiting, std::chrono::seconds timeout);
    ~LimitedServer() override;

    // After listen_after_bind() returns: answers the requests in hand, closes
    // the waiting connections and joins the threads.
    void drain();
    size_t waitingNow();

private:
    bool process_and_close_socket(int sock) override;

    uint32_t capacity;
    std::chrono::seconds timeout;
    int epoll = -1;
    int wake[2] = {-1, -1};  // a pipe that wakes the epoll thread to stop

    std::mutex mutex;
    std::condition_variable ready;
    struct Waiting {
        Clock::time_point deadline;
        uint64_t order;
    };
    std::unordered_map<int, Waiting> room;  // sockets whose head has not come whole
    std::deque<std::pair<uint64_t, int>> arrival;  // (order, socket), oldest first; stale entries skipped
    uint64_t arrivals = 0;
    std::deque<int> heads;  // sockets whose head is whole, for the threads
    bool stopping = false;
    std::thread watcher;
    std::vector<std::thread> servers;

    void wait(int sock, std::chrono::seconds within);
    void watch();
    void serve();
    void sweep(Clock::time_point now);
    // Peeks at what has come on `sock`: 0 while its head is still coming, else
    // the status to refuse it with (431), or -1 to close it, or 200 when whole.
    int head(int sock);
};
