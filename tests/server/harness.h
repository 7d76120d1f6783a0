// What the server tests run against: the real server process on 127.0.0.1 in
// a temporary folder, and, for the PostgreSQL engine, a PostgreSQL server the
// tests start themselves and stop again.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

// A fresh folder under the build folder's tmp/, removed by the destructor.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// One server process. start() returns once it listens (it picks a free port
// itself and says which); the destructor stops it.
struct ServerProcess {
    std::string binary;
    std::vector<std::string> settings;  // key=value
    std::vector<std::string> environment;  // NAME=value, beside the tests' own
    pid_t pid = -1;
    int port = 0;
    std::string log;  // its standard error goes here

    ServerProcess() = default;
    ServerProcess(ServerProcess&& other) noexcept
        : binary(other.binary), settings(other.settings), environment(other.environment), pid(other.pid), port(other.port),
          log(other.log) {
        other.pid = -1;
    }
    void start();
    void stop();  // SIGTERM, then waits (SIGKILL after 20 s)
    void kill9();
    ~ServerProcess() { stop(); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
};

// A PostgreSQL cluster of its own: initdb in a temporary folder, served on a
// free port of 127.0.0.1. As root, it runs as the unprivileged user nobody,
// since PostgreSQL refuses to run as root.
struct PostgresCluster {
    std::string dir;
    int port = 0;

    void start();   // initdb on first use, then pg_ctl start
    void stop();    // pg_ctl stop -m fast
    void remove();
    // A new, empty database; its URL.
    std::string freshDatabase(const std::string& name);
    std::string url(const std::string& database) const;
};

// Which engine the tests run on: SNOWTREK_SERVER_ENGINE=sqlite (the default) or postgresql.
bool onPostgres();

// The database setting for a test named `name`: an SQLite file in `dir`, or a
// fresh database in the shared cluster (started once per test program).
std::string testDatabase(const std::string& name, const std::string& dir);

// The PostgreSQL cluster testDatabase started (for tests that stop it and
// start it again).
PostgresCluster& sharedCluster();

// Runs `statements` on the database behind a store's setting, outside the
// server; throws std::runtime_error when it fails.
void sql(const std::string& database, const std::string& statements);
// The first column of every row `query` answers there, as text.
std::vector<std::string> column(const std::string& database, const std::string& query);

// The path of the server built with the stand-in verifier.
std::string fakeServerBinary();

// A raw TCP connection to 127.0.0.1:port, for requests sent a part at a time or
// not at all; reads on it give up after 15 s. -1 when it cannot connect.
int connectTo(int port);
