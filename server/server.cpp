#include "server.h"

#include "api.h"
#include "connections.h"
#include "site.h"
#include "submit.h"

#include <httplib.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/socket.h>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

constexpr const char* usage =
    "usage: snowtrek-server [--config FILE] [key=value ...]   serve the leaderboard\n"
    "       snowtrek-server submit FILE NAME [URL]            submit a kept run\n"
    "Settings (docs/leaderboard.md): listen, port (0: any free port), database\n"
    "(sqlite:PATH or postgresql://...), site, workers, queue, connections, waiting,\n"
    "rate_per_minute, burst, trusted_proxy, read_timeout, cpu_seconds, max_ticks.\n";

int serve(const Config& config, Verifier verify, UnixClock clock) {
    Store store = Store::open(config.database);
    Budget budget;
    budget.cpuSeconds = config.cpuSeconds;
    if (config.maxTicks) budget.maxTicks = config.maxTicks;
    VerifyPool pool(verify, budget, config.workers, config.queue);
    RateLimit rateLimit{config.ratePerMinute, config.burst};
    Api api{config, store, pool, rateLimit, clock};

    // Idle connections wait in a room of their own, not on a serving thread
    // (connections.h); a request, once its head has come, has read_timeout to
    // come whole.
    LimitedServer http(config.connections, config.waiting, std::chrono::seconds(config.readTimeout));
    api.mount(http);
    if (!config.site.empty()) Site::load(config.site).mount(http);  // after the API, which it must not shadow

    // cpp-httplib listens with a backlog of 5 connections; more clients than
    // that connecting at once would see their SYNs dropped and wait a second
    // to try again. Listening again on the bound socket makes the line longer.
    int listener = -1;
    http.set_socket_options([&listener](int fd) {
        httplib::default_socket_options(fd);
        listener = fd;
    });
    int port = config.port;
    if (port == 0) port = http.bind_to_any_port(config.listen);
    else if (!http.bind_to_port(config.listen, port)) port = -1;
    if (port < 0) throw std::runtime_error("cannot listen on " + config.listen + ":" + std::to_string(config.port));
    if (listener >= 0) ::listen(listener, SOMAXCONN);
    // The line a test or a script waits for: the server takes requests from now.
    std::cout << "snowtrek-server: listening on http://" << config.listen << ":" << port << "/ (" << store.name()
              << ", " << pool.workerCount() << " verifying threads)" << std::endl;

    // SIGTERM and SIGINT stop the server in order: no new connections, the
    // requests in hand answered, the runs in line verified and stored.
    std::thread signals([&http] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        int sig = 0;
        sigwait(&set, &sig);
        http.stop();
    });
    const bool ok = http.listen_after_bind();
    if (http.is_running()) http.stop();
    http.drain();
    // Wake the signal thread if it still waits, so that it can be joined.
    pthread_kill(signals.native_handle(), SIGTERM);
    signals.join();
    std::cout << "snowtrek-server: stopped" << std::endl;
    return ok ? 0 : 1;
}

}  // namespace

int serverMain(int argc, char** argv, Verifier verify, UnixClock clock) {
    // Every thread inherits this mask, so the signals reach only sigwait.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // Each waiting connection holds a file descriptor: take all the system allows.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << usage;
        return 0;
    }
    if (!args.empty() && args[0] == "submit") return submitRun(std::vector<std::string>(args.begin() + 1, args.end()));

    std::string text;
    std::vector<std::string> overrides;
    for (size_t i = 0; i < args.size(); i++) {
        if (args[i] == "--config" && i + 1 < args.size()) {
            std::ifstream file(args[++i]);
            if (!file) {
                std::cerr << "snowtrek-server: cannot read " << args[i] << '\n';
                return 2;
            }
            std::ostringstream all;
            all << file.rdbuf();
            text = all.str();
        } else if (args[i].find('=') != std::string::npos) {
            overrides.push_back(args[i]);
        } else {
            std::cerr << usage;
            return 2;
        }
    }
    try {
        return serve(parseConfig(text, overrides), verify, clock);
    } catch (const std::exception& e) {
        std::cerr << "snowtrek-server: " << e.what() << '\n';
        return 1;
    }
}
