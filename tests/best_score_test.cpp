// The desktop's best-score file and window title: the file's round trip, what a
// damaged or unwritable one does (one line on stderr, the game plays on, the old
// file stays), games ending at once, and where the file lives.
#include "backend/desktop.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fixtures::tempDir;

// A fresh folder per test, with the score file's path in it (not yet made).
struct BestFile : ::testing::Test {
    fs::path folder;
    std::string file;
    void SetUp() override {
        // Each test gets a folder named after itself, so no test sees another's file. The earlier
        // contents are removed so that leftovers from a previous run cannot pass as a written
        // score.
        folder = fs::path(tempDir()) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        // The score sits two levels down, and the "snowtrek" folder does not exist yet, so the
        // first write must make it.
        file = (folder / "snowtrek" / "best-score").string();
    }
    void plant(const std::string& bytes) {
        // The file is written in binary so bytes such as "\r\n" or an embedded zero land
        // unchanged. Parent folders are made first because SetUp leaves them absent.
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::string contents() const {
        // A file that does not exist reads as an empty string here.
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Only the score file itself: no temporary file left behind.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::path(file).parent_path()))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(BestFile, RoundTripKeepsOnlyAHigherScore) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(readBestFile(file), 0) << "no file yet";
    EXPECT_TRUE(writeBestFile(file, 1600)) << "the folders are made on the way";
    EXPECT_EQ(readBestFile(file), 1600);
    EXPECT_TRUE(writeBestFile(file, 1200));
    EXPECT_EQ(readBestFile(file), 1600) << "a lower score never replaces a higher one";
    // This is the largest int32_t value, so the top of the range must survive the round trip.
    EXPECT_TRUE(writeBestFile(file, 2147483647));
    EXPECT_EQ(readBestFile(file), 2147483647);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The stored form is the decimal digits followed by a single newline.
    EXPECT_EQ(contents(), "2147483647\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"best-score"});
}

TEST_F(BestFile, ADamagedFileCountsAsZeroWithOneLineAndIsReplacedByTheNextBest) {
    // The zero byte is built with an explicit length of 6 because the literal would stop at it.
    // Splitting "16\0" from "00\n" keeps the escape from swallowing the zeros as octal digits.
    // "2147483648" is one past the int32_t maximum.
    const std::string cases[] = {
        "",           "abc\n",        "12a\n",       "-5\n",       "+5\n",           " 1600\n", "1600\n\n",
        "1600\r\n",   "1e3\n",        "2147483648\n", "99999999999\n", std::string("16\0" "00\n", 6),
        std::string(33, '1'), std::string(4096, '7'),
    };
    for (const std::string& bytes : cases) {
        // Calling SetUp again wipes the folder, so each damaged form starts alone.
        SetUp();
        plant(bytes);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(readBestFile(file), 0) << '"' << bytes << '"';
        const std::string said = ::testing::internal::GetCapturedStderr();
        // Exactly one newline means one line, and it must name the file.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(file), std::string::npos) << said;

        ::testing::internal::CaptureStderr();
        // A damaged file counts as zero, so 300 replaces even "1600\r\n" (300 > 0), and it does so
        // silently.
        EXPECT_TRUE(writeBestFile(file, 300));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(contents(), "300\n");
    }
}

TEST_F(BestFile, AFolderInPlaceOfTheFileCannotBeReadOrReplaced) {
    // A folder at the file's own path means the read yields 0 and the write fails. Each call adds
    // one line, two in all, and the folder is left standing.
    fs::create_directories(file);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(readBestFile(file), 0);
    EXPECT_FALSE(writeBestFile(file, 500));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(BestFile, AFolderThatCannotBeMadeLosesNothingElse) {
    // A plain file where the folder should be.
    fs::create_directories(folder);
    // A plain file named "snowtrek" blocks making the folder, so the write fails with "cannot make
    // its folder". Nothing is created, so a later read still gives 0.
    std::ofstream(folder / "snowtrek") << "not a folder";
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(writeBestFile(file, 500));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot make its folder"), std::string::npos) << said;
    EXPECT_EQ(readBestFile(file), 0);
}

#ifndef _WIN32
// In a forked child, as the game runs it: Linux only (Windows has no fork).
TEST_F(BestFile, AReadOnlyFolderKeepsTheOldScore) {
    plant("700\n");
    // Everyone may look in, nobody may write (the owner included).
    constexpr fs::perms look = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    // The temp root and the test folder keep owner write so they can still be cleaned. Only the
    // score's own folder loses write.
    for (const fs::path& p : {fs::path(tempDir()), folder}) fs::permissions(p, look | fs::perms::owner_write);
    fs::permissions(fs::path(file).parent_path(), look);
    // Root writes anywhere: the attempt runs as nobody in a child of its own.
    const fixtures::ChildResult child = fixtures::runChild([&] {
        // Stderr goes onto stdout so child.out holds both the error line and the printed verdict,
        // two lines in all.
        dup2(STDOUT_FILENO, STDERR_FILENO);
        // A root process would pass the permission check, so it switches to the given ids first.
        // If either call fails it exits with 3, which the status check then catches.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        std::printf("%s\n", writeBestFile(file, 900) ? "written" : "refused");
    });
    // Write is restored before the checks so later runs can remove the folder.
    fs::permissions(fs::path(file).parent_path(), fs::perms::owner_all);
    EXPECT_EQ(child.status, 0);
    EXPECT_NE(child.out.find("cannot write"), std::string::npos) << child.out;
    EXPECT_NE(child.out.find("refused"), std::string::npos) << child.out;
    EXPECT_EQ(std::count(child.out.begin(), child.out.end(), '\n'), 2) << child.out;
    // The refused write leaves the old score and no second entry.
    EXPECT_EQ(contents(), "700\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"best-score"});
}
#endif

TEST_F(BestFile, GamesEndingAtOnceLeaveOneWholeFile) {
    // The starting 100 is below every score the threads write, so any write may replace it.
    writeBestFile(file, 100);
    std::vector<std::thread> games;
    for (int32_t g = 1; g <= 8; g++)
        games.emplace_back([&, g] {
            // Scores are round*1000 + g*100, ranging from 1100 (round 1, g 1) to 25800 (round 25,
            // g 8). A kept value that is at least 1100 and a multiple of 100 therefore came whole
            // from a single write.
            for (int32_t round = 1; round <= 25; round++) writeBestFile(file, round * 1000 + g * 100);
        });
    for (std::thread& t : games) t.join();
    const std::string kept = contents();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), '\n');
    const int32_t score = readBestFile(file);
    EXPECT_GE(score, 1100) << "one of the games' scores";
    EXPECT_EQ(score % 100, 0) << "one of the games' scores";
    EXPECT_EQ(kept, std::to_string(score) + "\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"best-score"});
}

// Runs are kept beside the score the same way, but replace whatever was there.
TEST_F(BestFile, ARunIsKeptBesideTheScoreWhole) {
    // A run file takes the given name plus ".snowtrek-replay" in the score's folder. An empty
    // score path gives an empty run path.
    const std::string run = keptRunFile(file, "last");
    EXPECT_EQ(run, (folder / "snowtrek" / "last.snowtrek-replay").string());
    EXPECT_EQ(keptRunFile("", "best"), "") << "no place for the score, none for runs";
    // An explicit length keeps the bytes from the embedded zero onward.
    const std::string bytes("SNOWRUN\x1a\0\x01 and more", 20);
    ASSERT_TRUE(writeFileWhole(run, bytes, "last run"));
    // The shorter second write must leave exactly 9 bytes, so the old file is replaced, not
    // overwritten in place.
    ASSERT_TRUE(writeFileWhole(run, bytes.substr(0, 9), "last run"));
    std::ifstream in(run, std::ios::binary);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), bytes.substr(0, 9));
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"last.snowtrek-replay"});
    ::testing::internal::CaptureStderr();
    // A path inside a regular file cannot be made. The error line begins with "snowtrek: " and the
    // label passed in.
    EXPECT_FALSE(writeFileWhole((fs::path(run) / "inside").string(), bytes, "last run"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("snowtrek: last run ", 0), 0u);
}

TEST(WindowTitle, CarriesThePauseSignTheBestScoreTheDayAndTheRace) {
    // The entry whose third field is false is the one the title marks "ended".
    const std::vector<GhostShown> two = {{"best", 900, true}, {"Ivy", 1500, false}};
    // Scores are zero-padded to six digits, and longer ones stay whole (12345600). The race part
    // gives each ghost's score and the signed gap to the player: 1200 against 900 reads "+300", an
    // equal score reads "level".
    struct Case { StatusShown shown; const char* title; } cases[] = {
        {{false, 0}, "SNOWTREK"},
        {{true, 0}, "SNOWTREK (paused)"},
        {{false, 1600}, "SNOWTREK (best 001600)"},
        {{true, 1600}, "SNOWTREK (best 001600, paused)"},
        {{false, 12345600}, "SNOWTREK (best 12345600)"},
        {{false, 1600, "2026-12-17"}, "SNOWTREK: Today's run, 2026-12-17 (best 001600)"},
        {{true, 0, "", 1200, {two[0]}}, "SNOWTREK race: 001200 | best 000900, +300 on the ghost (paused)"},
        {{false, 1600, "", 1200, two},
         "SNOWTREK race: 001200 | best 000900, +300 on the ghost | Ivy 001500, -300 on the ghost, ended (best 001600)"},
        {{false, 0, "2026-12-17", 900, {two[0]}}, "SNOWTREK: Today's run, 2026-12-17, race: 000900 | best 000900, level with the ghost"},
    };
    for (const Case& c : cases) EXPECT_EQ(windowTitle(c.shown), c.title);
}

TEST(DesktopBestFile, FollowsXdgDataHomeThenHome) {
    // XDG_DATA_HOME counts only when set, non-empty and absolute; otherwise HOME/.local/share is
    // used. With no usable HOME the path is empty.
    struct Case { const char* data; const char* home; const char* file; } cases[] = {
        {"/data", "/home/p", "/data/snowtrek/best-score"},
        {nullptr, "/home/p", "/home/p/.local/share/snowtrek/best-score"},
        {"", "/home/p", "/home/p/.local/share/snowtrek/best-score"},
        {"relative/data", "/home/p", "/home/p/.local/share/snowtrek/best-score"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    // The caller's values are saved so they can be set back after the cases.
    const std::string data = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const Case& c : cases) {
        // setenv and unsetenv both return int, so the conditional is well formed and chooses which
        // call runs.
        c.data ? setenv("XDG_DATA_HOME", c.data, 1) : unsetenv("XDG_DATA_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(desktopBestFile(), c.file) << (c.data ? c.data : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
}

}  // namespace
