#include "connections.h"

#include <nlohmann/json.hpp>

#include <netdb.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

using Clock = LimitedServer::Clock;

int millisecondsUntil(Clock::time_point t) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
    return int(std::clamp<int64_t>(left, 0, 1 << 30));
}

// One request's socket as cpp-httplib reads and writes it: each read waits at
// most until the request's deadline (so a client that trickles a byte now and
// then still loses the connection once read_timeout has passed since the head
// came), each write at most `timeout`.
struct RequestStream final : httplib::Stream {
    int sock;
    Clock::time_point deadline;
    std::chrono::seconds timeout;

    RequestStream(int sock, std::chrono::seconds timeout)
        : sock(sock), deadline(Clock::now() + timeout), timeout(timeout) {}

    bool waitFor(short events, int ms) const {
        pollfd p{sock, events, 0};
        return ::poll(&p, 1, ms) > 0;
    }
    bool is_readable() const override { return waitFor(POLLIN, millisecondsUntil(deadline)); }
    bool is_writable() const override { return waitFor(POLLOUT, int(timeout.count() * 1000)); }
    // cpp-httplib reads a head a byte at a time: what has come is taken at
    // once, and only an empty socket is waited on.
    ssize_t read(char* ptr, size_t size) override {
        const ssize_t n = ::recv(sock, ptr, size, MSG_DONTWAIT);
        if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return n;
        return is_readable() ? ::recv(sock, ptr, size, MSG_DONTWAIT) : -1;
    }
    ssize_t write(const char* ptr, size_t size) override {
        return is_writable() ? ::send(sock, ptr, size, MSG_NOSIGNAL) : -1;
    }
    static void address(const sockaddr_storage& a, socklen_t n, std::string& ip, int& port) {
        char host[NI_MAXHOST], service[NI_MAXSERV];
        if (getnameinfo(reinterpret_cast<const sockaddr*>(&a), n, host, sizeof host, service, sizeof service,
                        NI_NUMERICHOST | NI_NUMERICSERV) != 0)
            return;
        ip = host;
        port = std::atoi(service);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage a{};
        socklen_t n = sizeof a;
        if (getpeername(sock, reinterpret_cast<sockaddr*>(&a), &n) == 0) address(a, n, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage a{};
        socklen_t n = sizeof a;
        if (getsockname(sock, reinterpret_cast<sockaddr*>(&a), &n) == 0) address(a, n, ip, port);
    }
    int socket() const override { return sock; }
};

// cpp-httplib's accept loop hands each socket to its task queue; this one
// passes it straight on to process_and_close_socket, which only puts it in
// the waiting room.
struct Handover final : httplib::TaskQueue {
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

// Closes a connection with a FIN, not a reset: what the client sent and the
// server never read (at most a head) is read and dropped first.
void closeQuietly(int sock) {
    char sink[maxHeadBytes];
    for (int i = 0; i < 4 && ::recv(sock, sink, sizeof sink, MSG_DONTWAIT) > 0; i++) {
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
}

// Answers a request the server refuses before cpp-httplib sees it, and closes
// the connection. The socket is fresh or idle, so the few bytes go at once.
void refuseAndClose(int sock, int status, const char* reason, const std::string& why, int retryAfter = 0) {
    const std::string body = nlohmann::json{{"error", why}}.dump();
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: application/json\r\n";
    if (retryAfter > 0) text += "Retry-After: " + std::to_string(retryAfter) + "\r\n";
    text += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    ::send(sock, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    closeQuietly(sock);
}

// Closes a connection whose request may have left bytes unread (a body
// refused by its head): the answer is sent, then what the client still sends
// is read and dropped for a moment, so that closing does not reset the
// connection before the client has read the answer.
void closeAfterAnswer(int sock) {
    ::shutdown(sock, SHUT_WR);
    constexpr size_t lingerBytes = 1 << 20;
    const auto until = Clock::now() + std::chrono::seconds(1);
    char sink[16384];
    for (size_t dropped = 0; dropped < lingerBytes;) {
        pollfd p{sock, POLLIN, 0};
        if (::poll(&p, 1, millisecondsUntil(until)) <= 0) break;
        const ssize_t n = ::recv(sock, sink, sizeof sink, 0);
        if (n <= 0) break;
        dropped += size_t(n);
    }
    ::close(sock);
}

void setLowWater(int sock, int bytes) { setsockopt(sock, SOL_SOCKET, SO_RCVLOWAT, &bytes, sizeof bytes); }

}  // namespace

LimitedServer::LimitedServer(uint32_t threads, uint32_t waiting, std::chrono::seconds timeout)
    : capacity(waiting), timeout(timeout) {
    new_task_queue = [] { return new Handover; };
    epoll = epoll_create1(EPOLL_CLOEXEC);
    if (epoll < 0 || pipe(wake) != 0) throw std::runtime_error("cannot make the waiting room's epoll");
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = wake[0];
    epoll_ctl(epoll, EPOLL_CTL_ADD, wake[0], &e);
    watcher = std::thread([this] { watch(); });
    for (uint32_t i = 0; i < threads; i++) servers.emplace_back([this] { serve(); });
}

LimitedServer::~LimitedServer() {
    drain();
    ::close(epoll);
    ::close(wake[0]);
    ::close(wake[1]);
}

void LimitedServer::drain() {
    {
        std::lock_guard lock(mutex);
        if (stopping) return;
        stopping = true;
    }
    const char byte = 0;
    if (::write(wake[1], &byte, 1) != 1) {
    }
    watcher.join();
    ready.notify_all();
    for (auto& t : servers) t.join();
    for (const auto& [sock, _] : room) ::close(sock);
    room.clear();
}

size_t LimitedServer::waitingNow() {
    std::lock_guard lock(mutex);
    return room.size();
}

bool LimitedServer::process_and_close_socket(int sock) {
    wait(sock, timeout);
    return true;
}

void LimitedServer::wait(int sock, std::chrono::seconds within) {
    std::lock_guard lock(mutex);
    if (stopping) {
        ::close(sock);
        return;
    }
    // Room for it: the connection that has waited longest goes.
    while (room.size() >= capacity && !arrival.empty()) {
        const auto [order, oldest] = arrival.front();
        arrival.pop_front();
        const auto it = room.find(oldest);
        if (it == room.end() || it->second.order != order) continue;
        epoll_ctl(epoll, EPOLL_CTL_DEL, oldest, nullptr);
        room.erase(it);
        refuseAndClose(oldest, 503, "Service Unavailable", "too many connections are waiting", 2);
    }
    const uint64_t order = arrivals++;
    room[sock] = Waiting{Clock::now() + within, order};
    arrival.emplace_back(order, sock);
    epoll_event e{};
    e.events = EPOLLIN | EPOLLRDHUP;
    e.data.fd = sock;
    epoll_ctl(epoll, EPOLL_CTL_ADD, sock, &e);
}

int LimitedServer::head(int sock) {
    char buf[maxHeadBytes];
    const ssize_t n = ::recv(sock, buf, sizeof buf, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0) return -1;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
    const std::string_view seen(buf, size_t(n));
    const auto end = seen.find("\r\n\r\n");
    const std::string_view lines = seen.substr(0, end);
    if (size_t(std::count(lines.begin(), lines.end(), '\n')) + 1 > maxHeadLines) return 431;
    if (end != seen.npos) return 200;
    if (seen.size() >= maxHeadBytes) return 431;
    // Not whole yet: wake again only when more than this has come.
    setLowWater(sock, int(n) + 1);
    return 0;
}

void LimitedServer::sweep(Clock::time_point now) {
    for (auto it = room.begin(); it != room.end();) {
        if (it->second.deadline > now) {
            ++it;
            continue;
        }
        epoll_ctl(epoll, EPOLL_CTL_DEL, it->first, nullptr);
        closeQuietly(it->first);
        it = room.erase(it);
    }
    std::erase_if(arrival, [&](const auto& a) {
        const auto it = room.find(a.second);
        return it == room.end() || it->second.order != a.first;
    });
}

void LimitedServer::watch() {
    epoll_event events[64];
    auto lastSweep = Clock::now();
    for (;;) {
        const int n = epoll_wait(epoll, events, 64, 100);
        std::lock_guard lock(mutex);
        for (int i = 0; i < n; i++) {
            const int sock = events[i].data.fd;
            if (sock == wake[0]) return;
            if (!room.count(sock)) continue;
            const int verdict = head(sock);
            if (verdict == 0) continue;
            epoll_ctl(epoll, EPOLL_CTL_DEL, sock, nullptr);
            room.erase(sock);
            if (verdict < 0) {
                ::close(sock);
            } else if (verdict == 431) {
                refuseAndClose(sock, 431, "Request Header Fields Too Large",
                               "the request's head is over " + std::to_string(maxHeadBytes) + " bytes or " +
                                   std::to_string(maxHeadLines) + " lines");
            } else if (heads.size() >= capacity) {
                refuseAndClose(sock, 503, "Service Unavailable", "too many requests are waiting", 2);
            } else {
                setLowWater(sock, 1);
                heads.push_back(sock);
                ready.notify_one();
            }
        }
        const auto now = Clock::now();
        if (now - lastSweep > std::chrono::milliseconds(100)) {
            sweep(now);
            lastSweep = now;
        }
    }
}

void LimitedServer::serve() {
    for (;;) {
        int sock;
        {
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return stopping || !heads.empty(); });
            if (heads.empty()) return;
            sock = heads.front();
            heads.pop_front();
        }
        // Only a GET or HEAD keeps its connection: any other request may have
        // left a body the server refused unread.
        char method[5] = {};
        ::recv(sock, method, sizeof method, MSG_PEEK | MSG_DONTWAIT);
        const std::string_view m(method, sizeof method);
        const bool keep = m.substr(0, 4) == "GET " || m == "HEAD ";
        RequestStream stream(sock, timeout);
        bool closed = false;
        const bool ok = process_request(stream, !keep, closed, nullptr);
        if (ok && keep && !closed) {
            wait(sock, timeout);
        } else {
            closeAfterAnswer(sock);
        }
    }
}
