/*
 * Turns the --submit arguments into one upload and one printed line. The server's URL comes from
 * the command, else the environment variable, else a `server =` line in the settings file beside
 * the best-score file, and it is refused unless it is HTTPS or plain HTTP to a loopback host. The
 * run is a kept run named by keyword, or a file, read whole within Replay::largestFile and handed
 * to the system's postRun. readAnswer turns the server's JSON into a receipt or a reason, and
 * failures go through refuse, whose status submitCommand returns as the exit status.
 */
#include "launcher/submit.h"

#include "backend/desktop.h"
#include "replay/file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// The longest settings file read; it holds a line or two.
constexpr size_t largestSettings = 64 * 1024;

// An outcome and its one line: status 0 carries a receipt for stdout, 1 a refusal, and 2 a command
// line at fault.
struct Refusal {
    int status;
    std::string line;
};

// Prints the line to stderr with the program's prefix, adds the usage line only for status 2, and
// hands the status back so callers can return it directly.
int refuse(const Refusal& r) {
    std::fprintf(stderr, "snowtrek: %s\n", r.line.c_str());
    if (r.status == 2) std::fprintf(stderr, "usage: %s\n", submitUsage);
    return r.status;
}

// At most `largest` bytes of `file`; false with the reason when it cannot be
// read or is longer.
bool readAtMost(const fs::path& file, size_t largest, std::string& bytes, std::string& trouble) {
    // The function's result is `trouble.empty()`, so callers must pass an empty `trouble`;
    // submitCommand's second call relies on the first having left it empty.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::error_code error;
        // The exact words "no such file" are matched by submitCommand to say that no kept run
        // exists yet, so they must not change.
        trouble = fs::exists(file, error) ? "cannot be read" : "no such file";
        return false;
    }
    // One byte beyond the limit is asked for, so a file that is too long shows up as a short count
    // of largest + 1. With largest 65536, reading 65537 bytes means the file is refused, while
    // exactly 65536 is accepted.
    bytes.resize(largest + 1);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    if (in.bad()) trouble = "cannot be read";
    else if (bytes.size() > largest) trouble = "is larger than " + std::to_string(largest) + " bytes";
    return trouble.empty();
}

// Strips spaces, tabs and CRs at both ends, so CRLF settings files read like LF ones; for example
// "  a b \r" becomes "a b", and all-blank text becomes "".
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The server's URL from the settings file, `server = URL` on a line of its own
// (`#` starts a comment): empty when there is no such file or line.
std::string serverFromSettings(const std::string& file, std::string& trouble) {
    std::error_code error;
    // A missing or unnamed settings file is not trouble: it returns "" with `trouble` untouched,
    // so the caller reports "no server" instead.
    if (file.empty() || !fs::exists(fs::path(file), error)) return "";
    std::string text;
    if (!readAtMost(fs::path(file), largestSettings, text, trouble)) {
        trouble = "settings " + file + ": " + trouble;
        return "";
    }
    std::string url;
    size_t start = 0;
    // `number` counts lines from 1 for the error message; `start` moves past each '\n'.
    for (int number = 1; start < text.size(); number++) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // The line is cut at its first '#' when that comes before the newline. A '#' on a later
        // line is found too, but min keeps `end`.
        const std::string line = trimmed(text.substr(start, std::min(end, text.find('#', start)) - start));
        start = end + 1;
        if (line.empty()) continue;
        const size_t equals = line.find('=');
        const std::string key = trimmed(line.substr(0, equals));
        // Any non-blank line other than `server = ...` makes the whole file refused; when several
        // server lines appear, the last one wins.
        if (equals == std::string::npos || key != serverSetting) {
            trouble = "settings " + file + " line " + std::to_string(number) + ": not `" + serverSetting + " = URL`";
            return "";
        }
        url = trimmed(line.substr(equals + 1));
    }
    return url;
}

bool isLoopback(std::string host) {
    // Brackets are stripped only when something lies between them, so "[::1]" becomes "::1" but
    // "[]" stays as it is.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // Lowercases ASCII only, so "LOCALHOST" matches.
    std::transform(host.begin(), host.end(), host.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    return host == "127.0.0.1" || host == "::1" || host == "localhost";
}

// Whether a run may go to `url`: HTTPS, or plain HTTP to this computer only,
// where nobody between could read or change it.
std::string urlTrouble(const std::string& url) {
    // Returns "" when the URL may be used; otherwise the reason, which the caller extends with
    // where the URL came from.
    const UrlParts parts = splitUrl(url);
    if (!parts.trouble.empty()) return "'" + url + "' is no server's URL: " + parts.trouble;
    if (parts.scheme == "https") return "";
    if (parts.scheme != "http") return "'" + url + "' is no server's URL: it is neither https:// nor http://";
    if (isLoopback(parts.host)) return "";
    return url + " is plain HTTP: runs go over HTTPS to any server but this computer's (127.0.0.1, localhost, ::1)";
}

// "Retry-After: 37" as "; try again in 37 s", an HTTP date as it is.
std::string waitText(const std::string& retryAfter) {
    if (retryAfter.empty()) return "";
    // Digits only means a delay in seconds ("37" gives "; try again in 37 s"); anything else, such
    // as an HTTP date, is shown after "after".
    const bool seconds = retryAfter.find_first_not_of("0123456789") == std::string::npos;
    return "; try again " + (seconds ? "in " + retryAfter + " s" : "after " + retryAfter);
}

// The receipt as one line, or the reason it is none.
Refusal readAnswer(const HttpAnswer& answer) {
    // Parsing without exceptions turns a body that is not JSON into a non-object value, which
    // falls through to the message at the end.
    const nlohmann::json body = nlohmann::json::parse(answer.body, nullptr, false);
    const bool received = answer.status == 200 || answer.status == 201;
    try {
        if (!received) {
            // An "error" that is not a string throws, which is caught and reported as "no reason
            // it can read".
            const std::string why = body.is_object() && body.contains("error") ? body["error"].get<std::string>()
                                                                             : "no reason given";
            return {1, "the server refused the run (" + std::to_string(answer.status) + "): " + why +
                           waitText(answer.retryAfter)};
        }
        if (body.is_object()) {
            // at() throws when id, name, score or rank is missing or of the wrong type, so a
            // partial receipt becomes "no receipt"; "stored" counts as true when absent.
            const std::string line =
                "run " + std::to_string(body.at("id").get<int64_t>()) + ": " + body.at("name").get<std::string>() +
                ", score " + std::to_string(body.at("score").get<int64_t>()) + ", rank " +
                std::to_string(body.at("rank").get<int64_t>()) +
                (body.value("stored", true) ? "" : " (sent before: already on the table)");
            return {0, line};
        }
    } catch (const nlohmann::json::exception&) {
    }
    return {1, "the server's answer (" + std::to_string(answer.status) + ") is " +
                   (received ? "no receipt" : "no reason it can read")};
}

}  // namespace

int submitCommand(const std::vector<std::string>& args, const std::string& bestFile) {
    // One to three arguments after the run are not accepted: exactly a run and a name, plus an
    // optional URL.
    if (args.size() < 2 || args.size() > 3)
        return refuse({2, "--submit wants a run (best, last, daily or a file), a name and at most a server's URL"});
    const std::string& run = args[0];
    const std::string& name = args[1];

    // The server: the command's, the environment's, the settings file's.
    std::string url, from, trouble;
    const char* variable = std::getenv(serverVariable);
    const std::string settings = bestFile.empty() ? "" : (fs::path(bestFile).parent_path() / "settings").string();
    if (args.size() == 3) url = args[2];
    else if (variable && *variable) url = variable, from = std::string(" (from ") + serverVariable + ")";
    else if (url = serverFromSettings(settings, trouble); !url.empty()) from = " (from " + settings + ")";
    if (!trouble.empty()) return refuse({1, trouble});
    if (url.empty())
        return refuse({2, std::string("no server to send to: give its URL, set ") + serverVariable + ", or put `" +
                              serverSetting + " = URL` in " + (settings.empty() ? "the settings file" : settings)});
    // `from` names the variable or settings file the rejected URL came from.
    if (const std::string why = urlTrouble(url); !why.empty()) return refuse({1, why + from});

    // The run: a kept one by name (unless a file of that name is here), or a file.
    std::string file = run;
    std::error_code error;
    // A file in the working directory named "best", "last" or "daily" is sent as that file, not as
    // the kept run.
    if ((run == "best" || run == "last" || run == "daily") && !fs::exists(fs::path(run), error)) {
        file = keptRunFile(bestFile, run.c_str());
        if (file.empty()) return refuse({1, "no place where runs are kept, so no " + run + " run"});
    }
    std::string replay;
    if (!readAtMost(fs::path(file), Replay::largestFile, replay, trouble))
        return refuse({1, file + ": " + (trouble == "no such file" && file != run ? "no " + run + " run kept yet" : trouble)});

    const HttpAnswer answer = postRun(url, name, replay);
    // `trouble` means no HTTP answer at all, such as no connection or an answer too long; any
    // status code is left to readAnswer.
    if (!answer.trouble.empty()) return refuse({1, "no answer from " + url + from + ": " + answer.trouble});
    const Refusal result = readAnswer(answer);
    if (result.status != 0) return refuse(result);
    std::printf("%s\n", result.line.c_str());
    return 0;
}
