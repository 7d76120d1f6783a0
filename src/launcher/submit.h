// `snowtrek --submit best|last|FILE NAME [URL]`: a run the game kept, or any
// replay file, sent to a leaderboard server (docs/leaderboard.md), whose
// receipt or reason is printed. The rules are here (submit.cpp); the HTTP is
// each system's own library: libcurl on Linux (submit_curl.cpp), WinHTTP on
// Windows (submit_winhttp.cpp).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

constexpr const char* submitUsage = "snowtrek --submit best|last|FILE NAME [URL]";
// Where the server's URL is looked for when the command gives none.
constexpr const char* serverVariable = "SNOWTREK_SERVER";
constexpr const char* serverSetting = "server";

// The arguments after --submit. `bestFile` is where this edition keeps the best
// score: the kept runs and the settings file lie beside it. Returns the exit
// status: 0 with the receipt on stdout, 1 with the reason on stderr (refused,
// no answer, no such file), 2 for a command line at fault (with the usage line).
int submitCommand(const std::vector<std::string>& args, const std::string& bestFile);

// ---- what each system's HTTP library does for it ----

// A URL's scheme and host as the library reads them (the host as written, an
// IPv6 address with or without its brackets), or why it is no URL.
struct UrlParts {
    std::string scheme, host, trouble;
};
UrlParts splitUrl(const std::string& url);

// The longest answer read from a server; a receipt is a few hundred bytes.
constexpr size_t largestAnswer = 64 * 1024;

// The server's answer to POST <url>/api/runs?name=NAME with the replay as the
// body: its status, body and Retry-After, or `trouble` when there was no answer
// (no connection, a timeout, an answer longer than largestAnswer). Never
// follows a redirect.
struct HttpAnswer {
    long status = 0;
    std::string body, retryAfter, trouble;
};
HttpAnswer postRun(const std::string& url, const std::string& name, const std::string& replay);
