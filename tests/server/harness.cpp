/*
 * Provides what the server tests run against: temporary folders, the server as a forked child
 * process, a private PostgreSQL cluster, and direct SQL access to whichever engine a test uses.
 * ServerProcess::start execs the server, reads the first line it writes to standard output, and
 * takes the port from that line's URL. PostgresCluster drives initdb and pg_ctl through the shell,
 * and runs them as nobody when the tests run as root. sharedCluster keeps one cluster per test
 * program in a function-local static, starts it on first use and removes it at exit. testDatabase
 * turns a test name into either an SQLite file setting or a fresh database in that cluster, which
 * sql and column then reach without the server.
 */
#include "harness.h"

#include <pqxx/pqxx>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

int run(const std::string& command) {
    // std::system returns a wait status; a command ended by a signal yields -1 rather than an exit
    // code.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A port nobody listens on now, from the kernel.
int freePort() {
    // The address is zero-initialised, so sin_port is 0 and bind lets the kernel choose a port,
    // which getsockname then reads back.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

// PostgreSQL refuses to run as root; the tests then run it as nobody.
std::string asPostgresUser(const std::string& command) {
    if (geteuid() != 0) return command;
    return "runuser -u nobody -- " + command;
}

std::string postgresBin() {
    // Versions are tried newest first, so 17 wins when 16 is also installed; the trailing slash
    // lets callers append the program name.
    for (const char* v : {"17", "16", "15", "14", "13"})
        if (fs::exists(std::string("/usr/lib/postgresql/") + v + "/bin/pg_ctl")) return std::string("/usr/lib/postgresql/") + v + "/bin/";
    throw std::runtime_error("no PostgreSQL server: scripts/deps.sh server installs it");
}

}  // namespace

TempDir::TempDir() {
    const fs::path base = fs::path(SNOWTREK_BINARY_DIR) / "tmp";
    fs::create_directories(base);
    std::string pattern = (base / "server-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, which is why it gets the string's own buffer.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(path, ignored);
}

void ServerProcess::start() {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    pid = fork();
    if (pid == 0) {
        // In the child, standard output goes into the pipe the parent reads the port from;
        // standard error is appended to log when one is set.
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        if (!log.empty()) {
            const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(err, 2);
        }
        // putenv keeps the pointer it is given; the strings stay alive because execv follows at
        // once.
        for (auto& e : environment) putenv(e.data());
        // The current port (0 by default) is passed; settings come after the fixed arguments.
        std::vector<std::string> args{binary, "listen=127.0.0.1", "port=" + std::to_string(port)};
        args.insert(args.end(), settings.begin(), settings.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // Reached only when execv fails; _exit keeps the child from running the test program's
        // destructors.
        _exit(127);
    }
    // Closing the parent's write end lets read return 0 once the child exits without writing a
    // line.
    close(out[1]);
    // The server's first line names its port; wait for it, 30 s at most.
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        // The 100 ms poll lets the loop check the deadline even while the child stays silent.
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, size_t(n));
    }
    close(out[0]);
    const auto at = line.find("http://127.0.0.1:");
    if (at == std::string::npos) {
        // The child is stopped before throwing, so a failed start leaves no process behind.
        stop();
        throw std::runtime_error("the server did not start: " + line);
    }
    port = std::stoi(line.substr(at + 17));
}

void ServerProcess::stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    // 200 checks 100 ms apart give the process 20 s to exit; pid = -1 makes later stop or
    // destructor calls do nothing.
    for (int i = 0; i < 200; i++) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill9();
}

void ServerProcess::kill9() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    // The blocking waitpid reaps the killed child so no zombie is left.
    waitpid(pid, nullptr, 0);
    pid = -1;
}

void PostgresCluster::start() {
    const std::string bin = postgresBin();
    // Only the first start runs initdb and picks a port; a restart after stop reuses dir and port,
    // so URLs stay valid.
    if (dir.empty()) {
        // Its own folder in /tmp, which every user may enter: the build folder
        // may sit below a home that nobody cannot reach.
        std::string pattern = "/tmp/snowtrek-pg-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        dir = pattern;
        // As root, initdb runs as nobody and must be able to write into the folder.
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (!nobody || chown(dir.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
                throw std::runtime_error("cannot hand " + dir + " to nobody");
        }
        // Trust authentication with superuser snowtrek is why url() carries no password.
        if (run(asPostgresUser(bin + "initdb -A trust -U snowtrek -D " + dir + "/data >" + dir + "/initdb.log 2>&1")) != 0)
            throw std::runtime_error("initdb failed: see " + dir + "/initdb.log");
        port = freePort();
    }
    // -k puts the Unix socket in the cluster's own folder; the options travel single-quoted
    // through the shell to pg_ctl -o.
    const std::string options = "-p " + std::to_string(port) + " -k " + dir + " -c listen_addresses=127.0.0.1 -c fsync=on";
    if (run(asPostgresUser(bin + "pg_ctl -D " + dir + "/data -l " + dir + "/server.log -w -t 60 -o '" + options + "' start >/dev/null")) != 0)
        throw std::runtime_error("pg_ctl start failed: see " + dir + "/server.log");
}

void PostgresCluster::stop() {
    if (dir.empty()) return;
    run(asPostgresUser(postgresBin() + "pg_ctl -D " + dir + "/data -w -t 60 -m fast stop >/dev/null 2>&1"));
}

void PostgresCluster::remove() {
    stop();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    dir.clear();
}

std::string PostgresCluster::url(const std::string& database) const {
    return "postgresql://snowtrek@127.0.0.1:" + std::to_string(port) + "/" + database;
}

std::string PostgresCluster::freshDatabase(const std::string& name) {
    // The database is dropped and created from the postgres database, and outside a transaction
    // block, which CREATE and DROP DATABASE require.
    pqxx::connection c(url("postgres"));
    pqxx::nontransaction w(c);
    w.exec("DROP DATABASE IF EXISTS " + w.quote_name(name));
    w.exec("CREATE DATABASE " + w.quote_name(name));
    return url(name);
}

bool onPostgres() {
    const char* engine = std::getenv("SNOWTREK_SERVER_ENGINE");
    // Unset or any value other than exactly "postgresql" means SQLite.
    return engine && std::string(engine) == "postgresql";
}

namespace {
// The one cluster of a test program, stopped and removed when it ends.
struct SharedCluster {
    PostgresCluster cluster;
    ~SharedCluster() { cluster.remove(); }
};
}  // namespace

PostgresCluster& sharedCluster() {
    static SharedCluster shared;
    // After remove() clears dir, the next call starts a new cluster.
    if (shared.cluster.dir.empty()) shared.cluster.start();
    return shared.cluster;
}

std::string testDatabase(const std::string& name, const std::string& dir) {
    if (!onPostgres()) return "sqlite:" + dir + "/" + name + ".db";
    std::string db;
    // Characters other than letters and digits become '_' and letters are lowercased:
    // "Daily-Month" gives "daily_month".
    for (char c : name) db += std::isalnum(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : '_';
    return sharedCluster().freshDatabase(db);
}

namespace {

// An SQLite file's connection for the length of a call.
struct SqliteFile {
    sqlite3* db = nullptr;
    explicit SqliteFile(const std::string& database) {
        // substr(7) drops the 7-character "sqlite:" prefix.
        if (sqlite3_open(database.substr(7).c_str(), &db) != SQLITE_OK) fail();
    }
    ~SqliteFile() { sqlite3_close(db); }
    [[noreturn]] void fail() const { throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db)); }
};

bool isSqlite(const std::string& database) { return database.rfind("sqlite:", 0) == 0; }

}  // namespace

void sql(const std::string& database, const std::string& statements) {
    if (isSqlite(database)) {
        SqliteFile f(database);
        // sqlite3_exec runs every semicolon-separated statement and stops at the first error.
        if (sqlite3_exec(f.db, statements.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) f.fail();
        return;
    }
    pqxx::connection c(database);
    pqxx::nontransaction(c).exec(statements);
}

std::vector<std::string> column(const std::string& database, const std::string& query) {
    std::vector<std::string> out;
    if (isSqlite(database)) {
        SqliteFile f(database);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(f.db, query.c_str(), -1, &s, nullptr) != SQLITE_OK) f.fail();
        // EXPLAIN QUERY PLAN answers (id, parent, notused, detail): the detail is the line to read.
        const int col = sqlite3_column_count(s) == 4 && std::string(sqlite3_column_name(s, 3)) == "detail" ? 3 : 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(s, col);
            // NULL values come back as empty strings.
            out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
        sqlite3_finalize(s);
        return out;
    }
    pqxx::connection c(database);
    for (const auto& row : pqxx::nontransaction(c).exec(query)) out.push_back(row[0].c_str());
    return out;
}

std::string fakeServerBinary() { return std::string(SNOWTREK_BINARY_DIR) + "/snowtrek-server-fake"; }

int connectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    timeval t{15, 0};
    // Reads that wait 15 s then fail with EAGAIN instead of blocking the test.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    return fd;
}
