// The real game started on a spoilt copy of data/, one file and one fault per
// case, each in a child process of its own: it must end with status 1 and exactly
// the output that fault calls for, or, where the spoilt file still holds what the
// game needs, start and quit normally. Never a crash, a hang or a sanitizer report.
#include "datafiles.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The pictures with a size check, in the order the game loads them: the
// table's entries with a length, by their names in data/.
std::vector<std::string> checkedPictures() {
    std::vector<std::string> names;
    for (const DataFile& f : dataFiles)
        if (f.size) names.push_back(fs::path(f.name).filename().string());
    return names;
}
const std::vector<std::string> checked = checkedPictures();

std::string dataPath(const std::string& name) { return "data/" + name; }

Bytes readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFF;
    for (size_t i = 0; i < n; i++) {
        c ^= p[i];
        for (int k = 0; k < 8; k++) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

void putBigEndian(Bytes& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

// A well-formed picture of w x h, padded with a private ancillary chunk (which
// every decoder skips) to exactly `length` bytes when that is given.
Bytes otherPicture(int w, int h, size_t length) {
    // Stripes: small enough compressed to fit inside the smallest file it replaces.
    std::vector<uint16_t> pixels(size_t(w) * h);
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = (i / w) & 1 ? 0xF81F : 0x07E0;
    Bytes png = readBytes(fixtures::writePicture("other.png", w, h, pixels));
    if (length == 0) return png;
    if (png.size() + 12 > length) std::abort();  // the fixture would not fit
    Bytes chunk;
    putBigEndian(chunk, uint32_t(length - png.size() - 12));
    for (char c : std::string("snPd")) chunk.push_back(uint8_t(c));
    chunk.resize(chunk.size() + length - png.size() - 12, 0x55);
    putBigEndian(chunk, crc32(chunk.data() + 4, chunk.size() - 4));
    png.insert(png.end() - 12, chunk.begin(), chunk.end());  // before IEND
    return png;
}

// One way to spoil a file: what becomes of its bytes (nullopt: the file goes).
struct Fault {
    const char* name;
    std::function<std::optional<Bytes>(const std::string& file, Bytes)> apply;
};

// The dimensions of a picture that fits where the file goes but not its use:
// horizon layers too narrow, a texture too small, a glyph sheet short of cells,
// and sprite strips narrower than their frames.
std::pair<int, int> otherSize(const std::string& file) {
    if (file.find("horizon") != std::string::npos) return {256, 64};
    if (file == "gp2xtex.png") return {128, 128};
    if (file == "font.png") return {56, 27};
    return {2, 2};
}

const Fault missing{"Missing", [](const std::string&, Bytes) -> std::optional<Bytes> { return std::nullopt; }};
const Fault empty{"Empty", [](const std::string&, Bytes) -> std::optional<Bytes> { return Bytes{}; }};
const Fault longer{"OneByteLonger", [](const std::string&, Bytes b) -> std::optional<Bytes> {
                       b.push_back('\n');
                       return b;
                   }};
const Fault shorter{"OneByteShorter", [](const std::string&, Bytes b) -> std::optional<Bytes> {
                        b.pop_back();
                        return b;
                    }};
// Eight bytes inverted halfway through: in a picture, its compressed pixels.
const Fault middleInverted{"MiddleInverted", [](const std::string&, Bytes b) -> std::optional<Bytes> {
                               for (size_t i = b.size() / 2; i < b.size() / 2 + 8; i++) b[i] ^= 0xFF;
                               return b;
                           }};
const Fault headerChecksum{"HeaderChecksumWrong", [](const std::string&, Bytes b) -> std::optional<Bytes> {
                               b[29] ^= 0xFF;  // the first byte of IHDR's CRC
                               return b;
                           }};
const Fault otherPictureLength{"OtherPicture", [](const std::string& file, Bytes) -> std::optional<Bytes> {
                                   const auto [w, h] = otherSize(file);
                                   return otherPicture(w, h, 0);
                               }};
const Fault otherPictureSameLength{"OtherPictureSameLength",
                                   [](const std::string& file, Bytes b) -> std::optional<Bytes> {
                                       const auto [w, h] = otherSize(file);
                                       return otherPicture(w, h, b.size());
                                   }};

// Same-length edits of the model's text and the module's bytes.
Fault replaceFirst(const char* name, const std::string& from, const std::string& to) {
    return {name, [from, to](const std::string&, Bytes b) -> std::optional<Bytes> {
                std::string text(b.begin(), b.end());
                const size_t at = text.find(from);
                if (at == std::string::npos || from.size() != to.size()) std::abort();
                text.replace(at, from.size(), to);
                return Bytes(text.begin(), text.end());
            }};
}
const Fault lastBytesInverted{"LastBytesInverted", [](const std::string&, Bytes b) -> std::optional<Bytes> {
                                  for (size_t i = b.size() - 8; i < b.size(); i++) b[i] ^= 0xFF;
                                  return b;
                              }};
const Fault otherModel{"OtherModel", [](const std::string&, Bytes) -> std::optional<Bytes> {
                           return readBytes("tests/fuzz/ase-corpus/small-tetrahedron.ase");
                       }};

struct Case {
    std::string file;  // under data/
    Fault fault;
    bool runs;         // the game starts and quits normally
    std::string err;   // standard error, exactly, or a pattern ending in '*' (sameOutput)
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.file << " " << c.fault.name; }

// A want ending in '*' stands for the decoder's own lines: warnings, maybe, and
// last the error that stopped it, which begins as want does.
bool sameOutput(const std::string& got, const std::string& want) {
    if (want.empty() || want.back() != '*') return got == want;
    if (got.empty() || got.back() != '\n') return false;
    const std::string library = want.substr(0, want.find(' ') + 1);
    size_t line = 0, last = 0;
    for (size_t end; (end = got.find('\n', line)) != std::string::npos; line = end + 1) {
        if (got.compare(line, library.size(), library) != 0) return false;
        last = line;
    }
    return got.compare(last, want.size() - 1, want, 0, want.size() - 1) == 0;
}

std::vector<Case> cases() {
    std::vector<Case> all;
    const std::string libpng = "libpng error: *";  // its words depend on where the damage lands
    for (const std::string& file : checked) {
        const bool horizon = file.find("horizon") != std::string::npos, texture = file == "gp2xtex.png";
        std::string refusal;  // what a same-length picture of the wrong shape gets
        if (horizon) refusal = "data/" + file + ": horizon layer is 256x64, needs 512 wide and at least 64 rows\n";
        if (texture) refusal = "data/" + file + ": texture is 128 x 128, expected 256 x 256\n";
        for (const Fault& f : {missing, empty, longer, shorter, otherPictureLength})
            all.push_back({file, f, false, ""});
        all.push_back({file, middleInverted, false, libpng});
        all.push_back({file, headerChecksum, false, "libpng error: IHDR: CRC error\n"});
        // A sprite strip smaller than its frames is harmless: its frames are empty.
        all.push_back({file, otherPictureSameLength, !horizon && !texture, refusal});
    }
    // The glyph sheet has no size check: bytes after its end are never read.
    const std::string sheetRefusal = "data/font.png: glyph sheet is 56x27, needs at least 128x54\n";
    all.push_back({"font.png", missing, false, ""});
    all.push_back({"font.png", empty, false, ""});
    all.push_back({"font.png", longer, true, ""});
    all.push_back({"font.png", shorter, true, ""});
    all.push_back({"font.png", middleInverted, false, libpng});
    all.push_back({"font.png", headerChecksum, false, "libpng error: IHDR: CRC error\n"});
    all.push_back({"font.png", otherPictureLength, false, sheetRefusal});
    all.push_back({"font.png", otherPictureSameLength, false, sheetRefusal});
    // The model is text: a blank more or less changes no record.
    all.push_back({"gp2x.ase", missing, false, ""});
    all.push_back({"gp2x.ase", empty, false, "data/gp2x.ase: 0 vertex records, expected 28\n"});
    all.push_back({"gp2x.ase", longer, true, ""});
    all.push_back({"gp2x.ase", shorter, true, ""});
    all.push_back({"gp2x.ase", replaceFirst("KeywordMisspelt", "*MESH_FACE ", "*MESH_FACX "), false,
                   "data/gp2x.ase: 51 face records, expected 52\n"});
    all.push_back({"gp2x.ase", replaceFirst("CornerPastTheEnd", "A:    0 B:", "A: 9999 B:"), false,
                   "data/gp2x.ase: face 0 corner A is vertex 9999, expected below 28\n"});
    all.push_back({"gp2x.ase", otherModel, false, "data/gp2x.ase: 4 vertex records, expected 28\n"});
    // The module: libmikmod's verdict. Its sample data ends the file; one byte
    // short or spoilt there still loads and only sounds different.
    const std::string noModule = "Could not load module, reason: ";
    all.push_back({"snowtrek.it", missing, false, noModule + "Could not open requested file\n"});
    all.push_back({"snowtrek.it", empty, false, noModule + "Module format not recognized\n"});
    all.push_back({"snowtrek.it", longer, true, ""});
    all.push_back({"snowtrek.it", shorter, true, ""});
    all.push_back({"snowtrek.it", replaceFirst("SignatureSpoilt", "IMPM", "IMPX"), false,
                   noModule + "Module format not recognized\n"});
    all.push_back({"snowtrek.it", lastBytesInverted, true, ""});
    return all;
}

struct GameRun {
    int status = -1;   // exit status, or -1 when killed by a signal
    int signal = 0;
    bool hung = false;
    std::string out, err;
};

// Starts the game in dir; a game expected to run gets SIGTERM (its quit) after a
// while, and anything still alive at the deadline is killed as hung.

// Whether the program has a handler of its own for SIGTERM, as SDL installs when
// it starts: from then on SIGTERM is a quit event, not death. A user-mode
// emulator catches every signal itself and hides the program's handlers, so
// under one a fixed time stands in for the sign.
bool catchesTerm(pid_t pid, std::chrono::steady_clock::duration running) {
    if (std::getenv("SNOWTREK_EMULATOR")) return running > std::chrono::milliseconds(2500);
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

GameRun runGame(const fs::path& dir, bool quitAfterStart) {
    const fs::path out = dir / "stdout", err = dir / "stderr";
    const std::vector<std::string> game = fixtures::ownProgram(SNOWTREK_BINARY_DIR "/snowtrek");
    std::vector<char*> argv;
    for (const std::string& word : game) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
        dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    using namespace std::chrono;
    const auto start = steady_clock::now();
    bool termSent = false;
    GameRun run;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        const auto elapsed = steady_clock::now() - start;
        if (quitAfterStart && !termSent && catchesTerm(pid, elapsed)) {
            kill(pid, SIGTERM);
            termSent = true;
        }
        if (elapsed > seconds(60)) {
            run.hung = true;
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    const Bytes o = readBytes(out), e = readBytes(err);
    run.out.assign(o.begin(), o.end());
    run.err.assign(e.begin(), e.end());
    return run;
}

struct BadData : ::testing::TestWithParam<Case> {};

TEST_P(BadData, EndsWithTheOutputItsFaultCallsFor) {
    const Case& c = GetParam();
    const fs::path dir = fs::path(fixtures::tempDir()) / (c.file + "-" + c.fault.name);
    fs::create_directories(dir);
    fs::copy("data", dir / "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const std::optional<Bytes> spoilt = c.fault.apply(c.file, readBytes(dir / "data" / c.file));
    if (spoilt)
        writeBytes(dir / "data" / c.file, *spoilt);
    else
        fs::remove(dir / "data" / c.file);

    // One size line per checked picture loaded up to this one; a picture missing
    // at the check has none. The model and the module come after all of them.
    std::string out;
    for (const std::string& file : checked) {
        if (file == c.file && !c.runs) {
            if (spoilt) out += dataPath(file) + " " + std::to_string(spoilt->size()) + "\n";
            break;
        }
        out += dataPath(file) + " " + std::to_string(fs::file_size(dir / "data" / file)) + "\n";
    }
    if (c.file == "font.png" && !c.runs) out.clear();

    const GameRun run = runGame(dir, c.runs);
    ASSERT_FALSE(run.hung) << "still running after a minute";
    EXPECT_EQ(run.signal, 0) << "killed by signal " << run.signal << "\n" << run.err;
    EXPECT_EQ(run.status, c.runs ? 0 : 1);
    EXPECT_EQ(run.out, out);
    EXPECT_TRUE(sameOutput(run.err, c.err)) << "stderr:\n" << run.err << "expected:\n" << c.err;
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(EveryFileAndFault, BadData, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.file + "_" + info.param.fault.name;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

}  // namespace
