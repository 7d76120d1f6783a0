// The server's settings: one `key = value` a line in /etc/snowtrek-server.conf
// (or the file given with --config), each of which the command line may
// override as key=value. Every default is here and nowhere else; each
// number's range is beside its key in config.cpp.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Config {
    std::string listen = "127.0.0.1";
    uint16_t port = 8080;
    // sqlite:PATH (one file, the default) or a PostgreSQL URL, postgresql://...
    std::string database = "sqlite:snowtrek.db";
    std::string site;          // a folder served at / beside the API; empty: none
    uint32_t workers = 0;      // verifying threads; 0: one per CPU
    // Runs waiting for a worker before 503. Short, so that a run's receipt
    // waits for at most a few runs before it (queue / workers runs' CPU time)
    // and a client that finds the line full hears so at once.
    uint32_t queue = 16;
    uint32_t connections = 64; // HTTP requests served at once
    // Connections accepted and waiting for their request's head; past this
    // the one that has waited longest is answered 503 and closed.
    uint32_t waiting = 1024;
    double ratePerMinute = 10; // submissions one address may make ...
    double burst = 5;          // ... and how many it may save up
    // The address of a trusted reverse proxy: a request from it is counted
    // against the last address of its X-Forwarded-For. Empty: none trusted.
    std::string trustedProxy;
    uint32_t readTimeout = 5;  // seconds a connection may stay silent mid-request
    double cpuSeconds = 5;     // CPU time one verification may take
    uint32_t maxTicks = 0;     // longest run in ticks; 0: two hours of play
};

// The settings of `lines` (the text of a configuration file), then `overrides`
// (key=value each). Throws std::runtime_error naming the line at fault.
Config parseConfig(const std::string& lines, const std::vector<std::string>& overrides);
