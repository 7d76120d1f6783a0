/*
 * The desktop editions' shared helpers turn a StatusShown into the window's title and read and
 * write the best-score file and the kept replay files. A score is read by strictly parsing a short
 * text file. Every write goes to a uniquely named temporary file, is forced to disk, and is then
 * renamed over the target, so a reader sees either the old file or the new one whole. Kept runs
 * sit in the same folder as the best-score file, so their paths come from its path, and an empty
 * best-score path means nothing is read or kept.
 */
#include "backend/desktop.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

namespace fs = std::filesystem;

static std::string scoreText(int32_t score) {
    char text[16];
    // Pads to six digits, so 1600 becomes "001600"; 16 chars hold any int32 with its sign.
    std::snprintf(text, sizeof text, "%06d", int(score));
    return text;
}

// "+300 on the ghost", "-200 on the ghost", "level with the ghost"
static std::string gapText(int32_t gap) {
    if (gap == 0) return "level with the ghost";
    // Only a positive gap needs a "+" added, since std::to_string already writes the minus: 300
    // gives "+300", -200 gives "-200".
    return (gap > 0 ? "+" : "") + std::to_string(gap) + " on the ghost";
}

std::string windowTitle(const StatusShown& s) {
    std::string title = "SNOWTREK";
    if (!s.day.empty()) title += ": Today's run, " + s.day;
    if (!s.ghosts.empty()) {
        // With no day, " race: " follows "SNOWTREK" directly; with a day, ", race: " continues the
        // day's text.
        title += (s.day.empty() ? " race: " : ", race: ") + scoreText(s.score);
        for (const GhostShown& g : s.ghosts)
            title += " | " + g.name + " " + scoreText(g.score) + ", " + gapText(s.score - g.score) +
                     (g.running ? "" : ", ended");
    }
    // A best of 0 or below shows nothing, so "paused" may stand alone in the brackets.
    std::string inside = s.best > 0 ? "best " + scoreText(s.best) : "";
    if (s.paused) inside += inside.empty() ? "paused" : ", paused";
    return inside.empty() ? title : title + " (" + inside + ")";
}

// A score file holds one number and a line end; anything longer is not ours.
constexpr size_t largestFile = 32;

static void complain(const std::string& file, const std::string& trouble, const char* what = "best score") {
    std::fprintf(stderr, "snowtrek: %s %s: %s\n", what, file.c_str(), trouble.c_str());
}

// The score in `file`, 0 when there is none yet; false with the reason when the
// file is there but cannot be used.
static bool loadScore(const std::string& file, int32_t& score, std::string& trouble) {
    score = 0;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        // A missing file is not an error: it simply means no score has been kept yet, so the score
        // is 0.
        if (errno == ENOENT) return true;
        trouble = std::strerror(errno);
        return false;
    }
    // One byte more than largestFile is read, so an overlong file shows up as length >
    // largestFile.
    char text[largestFile + 1];
    const size_t length = std::fread(text, 1, sizeof text, f);
    const bool readFailed = std::ferror(f);
    // errno is saved here, before fclose can change it.
    const int readError = errno;
    std::fclose(f);
    if (readFailed) {
        trouble = std::strerror(readError);
        return false;
    }
    if (length > largestFile) {
        trouble = "too large to be a score";
        return false;
    }
    size_t digits = 0;
    int64_t value = 0;
    // At most 10 digits are taken, so value cannot overflow int64; "9999999999" parses and is then
    // refused by the INT32_MAX check.
    while (digits < length && text[digits] >= '0' && text[digits] <= '9' && digits < 10)
        value = value * 10 + (text[digits++] - '0');
    // Accepts "1600" or "1600\n" only; "1600\r\n", leading spaces and an 11th digit all leave
    // lineEnd false.
    const bool lineEnd = length == digits || (length == digits + 1 && text[digits] == '\n');
    if (digits == 0 || !lineEnd || value > INT32_MAX) {
        trouble = "does not hold a score";
        return false;
    }
    score = int32_t(value);
    return true;
}

int32_t readBestFile(const std::string& file) {
    int32_t score;
    std::string trouble;
    if (loadScore(file, score, trouble)) return score;
    complain(file, trouble + "; counting from 0");
    return 0;
}

// Written out and on the disk before it is renamed into place, so that even a
// crash of the machine leaves the old score or the new one.
static bool writeWhole(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // fflush moves the bytes into the OS, and fsync/_commit puts them on the disk before the
    // rename.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
#ifdef _WIN32
    ok = ok && _commit(fileno(f)) == 0;
#else
    ok = ok && fsync(fileno(f)) == 0;
#endif
    // fclose runs even after a failed write, so the handle is never leaked.
    return std::fclose(f) == 0 && ok;
}

bool writeFileWhole(const std::string& file, const std::string& bytes, const char* what) {
    const fs::path path(file);
    std::error_code error;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), error);
    if (error) {
        complain(file, "cannot make its folder: " + error.message(), what);
        return false;
    }
    // A name of this writer's own, so two games ending at once never share one.
    static std::atomic<unsigned> writes;
    // The temporary sits in the same folder, e.g. "best-score.1234.0.new", so the rename stays
    // within one filesystem.
    const std::string temporary = file + "." + std::to_string(getpid()) + "." + std::to_string(writes++) + ".new";
    if (!writeWhole(temporary, bytes)) {
        // errno is saved before fs::remove can change it.
        const int writeError = errno;
        fs::remove(temporary, error);
        complain(file, std::string("cannot write: ") + std::strerror(writeError), what);
        return false;
    }
    fs::rename(temporary, path, error);
    if (error) {
        complain(file, "cannot replace: " + error.message(), what);
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

bool writeBestFile(const std::string& file, int32_t best) {
    int32_t kept;
    std::string trouble;
    // An unreadable or garbled kept score counts as lower and gets overwritten; an equal score is
    // not rewritten.
    if (loadScore(file, kept, trouble) && kept >= best) return true;
    return writeFileWhole(file, std::to_string(best) + "\n", "best score");
}

int32_t bestScoreIn(const std::string& file) { return file.empty() ? 0 : readBestFile(file); }

void keepBestScoreIn(const std::string& file, int32_t best, const char* noPlace) {
    if (file.empty())
        std::fprintf(stderr, "snowtrek: no place to keep the best score (%s)\n", noPlace);
    else
        writeBestFile(file, best);
}

std::string desktopBestFile() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, and HOME is used instead.
    if (data && data[0] == '/') return std::string(data) + "/snowtrek/best-score";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/snowtrek/best-score";
    return "";
}

std::string keptRunFile(const std::string& bestFile, const char* which) {
    // With "/h/.local/share/snowtrek/best-score" and "last", this gives
    // "/h/.local/share/snowtrek/last.snowtrek-replay".
    return bestFile.empty() ? "" : fs::path(bestFile).replace_filename(std::string(which) + ".snowtrek-replay").string();
}

std::vector<uint8_t> keptRunBeside(const std::string& bestFile, const char* which, size_t largest) {
    const std::string file = keptRunFile(bestFile, which);
    std::FILE* f = file.empty() ? nullptr : std::fopen(file.c_str(), "rb");
    if (!f) return {};
    // Room for one byte past largest, so a larger file reads largest + 1 bytes and is then
    // cleared.
    std::vector<uint8_t> bytes(largest + 1);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    if (bytes.size() > largest) bytes.clear();
    return bytes;
}

void keepRunBeside(const std::string& bestFile, const char* which, const std::vector<uint8_t>& replay) {
    const std::string file = keptRunFile(bestFile, which);
    if (file.empty()) return;  // the best score has said there is no place
    writeFileWhole(file, std::string(replay.begin(), replay.end()), (std::string(which) + " run").c_str());
}
