// snowtrek: the command a player starts. The game itself reads no arguments but
// the replay ones and loads data/ from its working directory; this launcher
// finds the installed game and its data beside itself, checks the data, picks
// the window scale, starts a machine without a sound device on SDL's dummy one
// (quietly: the game alone would fall to its silent driver after the sound
// libraries' complaints), and then becomes the game, which hands back its own
// exit status. --submit sends a run to a leaderboard instead (submit.h).
#include "backend/desktop.h"
#include "datafiles.h"
#include "launcher/submit.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* usageLine =
    "usage: snowtrek [--scale N] [--watch FILE|best|last] [--help] [--version]\n"
    "       snowtrek [--scale N] --daily | --race best|last|daily|FILE...\n"
    "       snowtrek --verify FILE|best|last...\n"
    "       snowtrek --submit best|last|FILE NAME [URL]";
constexpr int defaultScale = 3, largestScale = 6;

// Ends the launcher with `status` after one line on stderr (and the usage line
// when the command line was at fault).
[[noreturn]] void fail(int status, const std::string& line) {
    std::fprintf(stderr, "snowtrek: %s\n", line.c_str());
    if (status == 2) std::fprintf(stderr, "%s\n", usageLine);
    std::exit(status);
}

// The folder this program lives in, links resolved, so that a tree unpacked or
// moved anywhere still finds its own game and data.
fs::path ownFolder() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) fail(1, "cannot tell where the launcher is: " + error.message());
    return self.parent_path();
}

void printHelp(const std::string& dataDir) {
    std::printf("%s\n\n", usageLine);
    std::printf(
        "SNOWTREK: Santa has fallen asleep in his sleigh and the presents are falling.\n"
        "Ski along the slope and catch them.\n\n"
        "  --scale N        show the 320 x 240 window N times as large, 1 to %d\n"
        "                   (default %d, or SDL12COMPAT_WINDOW_SCALING when set)\n"
        "  --watch FILE     play a recorded run in the window; best and last name\n"
        "                   the kept runs. P or Space pauses, Right steps one tick\n"
        "                   while paused, Up and Down play at 1x, 2x or 4x,\n"
        "                   Escape leaves\n"
        "  --daily          play today's run: every game of the day starts the same\n"
        "                   way for every player (the presents fall at the same\n"
        "                   places), from 00:00 UTC; the title says the date, and\n"
        "                   the day's best run is kept as daily.snowtrek-replay\n"
        "  --race RUN...    race up to four runs (best, last, daily or replay files):\n"
        "                   you start where the first one started, each ghost skis\n"
        "                   its run beside you, faint, and the title shows its\n"
        "                   score and how far you are ahead of it\n"
        "  --verify FILE... play recorded runs headless as fast as the machine goes:\n"
        "                   per file its score, misses, ticks and OK, or what is\n"
        "                   wrong; the status is 1 when any fails\n"
        "  --submit RUN NAME [URL]\n"
        "                   send a run (best, last, daily or a replay file) under\n"
        "                   NAME to the leaderboard at URL, else at $%s, else\n"
        "                   at the one named by a line `%s = URL` in the\n"
        "                   settings file beside the best score; prints the\n"
        "                   receipt or why it was refused. HTTPS only, but to\n"
        "                   this computer\n"
        "  --help           show this help and quit\n"
        "  --version        show the version and quit\n\n"
        "Keys:\n"
        "  Left, Right           steer\n"
        "  Return, Space or B    start, next screen, play again after game over\n"
        "  P                     pause and go on; the title says when the game is paused\n"
        "  + and -               music on and off\n"
        "  Escape                quit (releasing Backspace quits too)\n\n"
        "Gamepad:\n"
        "  d-pad or left stick   steer\n"
        "  A, B or Start         start, next screen, play again\n"
        "  shoulders             music on (right) and off (left)\n"
        "  Back                  quit\n\n"
        "The game pauses by itself when its window loses the keyboard or is\n"
        "minimised, and waits there until you press P.\n\n"
        "Your best score is kept between games and shown in the window's title:\n"
        "  $XDG_DATA_HOME/snowtrek/best-score (~/.local/share/snowtrek/best-score)\n"
        "Every run is recorded; the last one and the best one are kept beside it,\n"
        "last.snowtrek-replay and best.snowtrek-replay (and the day's best run,\n"
        "daily.snowtrek-replay), to watch, race or send; the\n"
        "settings file, settings, is read from there too.\n\n"
        "Without a usable sound device the game plays silently.\n\n"
        "Data: %s\n",
        largestScale, defaultScale, serverVariable, serverSetting, dataDir.c_str());
}

// The scale from --scale: a whole number from 1 to largestScale.
int parseScale(const char* text) {
    char* end = nullptr;
    errno = 0;
    const long n = text && *text ? std::strtol(text, &end, 10) : 0;
    if (!text || !*text || *end || errno || n < 1 || n > largestScale)
        fail(2, "--scale wants a whole number from 1 to " + std::to_string(largestScale) +
                    (text ? std::string(", not '") + text + "'" : std::string()));
    return int(n);
}

// Whether SDL, as the game's music library will reach it, can open a sound
// device: its audio subsystem starts and a device opens in the format the music
// is mixed in. Tried in a child with its output thrown away, since the sound
// libraries report a missing device on stderr at length, and bounded in time in
// case a sound server hangs.
bool soundDeviceUsable() {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return true;  // cannot tell: leave it to the game
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1), dup2(null, 2);
        alarm(5);
        bool opened = false;
        if (SDL_Init(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec want{};
            want.freq = 44100;
            want.format = AUDIO_S16SYS;
            want.channels = 2;
            want.samples = 1024;
            want.callback = [](void*, Uint8* stream, int len) { std::memset(stream, 0, size_t(len)); };
            opened = SDL_OpenAudio(&want, nullptr) == 0;
            if (opened) SDL_CloseAudio();
            SDL_Quit();
        }
        _exit(opened ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A replay named on the command line, as the game will find it from its own
// folder: the kept runs by name, any other file by its whole path.
std::string replayArgument(const std::string& name) {
    std::error_code error;
    if ((name == "best" || name == "last" || name == "daily") && !fs::exists(name, error)) return name;
    return fs::absolute(name, error).lexically_normal().string();
}

}  // namespace

int main(int argc, char** argv) {
    int scale = 0;  // 0: not given
    bool help = false, version = false;
    std::vector<std::string> replayArgs;  // --watch FILE or --verify FILE..., passed on to the game
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") help = true;
        else if (arg == "--version") version = true;
        else if (arg == "--scale") scale = parseScale(i + 1 < argc ? argv[++i] : nullptr);
        else if (arg.rfind("--scale=", 0) == 0) scale = parseScale(argv[i] + 8);
        else if (arg == "--watch" && replayArgs.empty()) {
            if (i + 1 >= argc) fail(2, "--watch wants a replay file, best or last");
            replayArgs = {arg, replayArgument(argv[++i])};
        } else if (arg == "--verify" && replayArgs.empty()) {
            replayArgs = {arg};
            for (i++; i < argc; i++) replayArgs.push_back(replayArgument(argv[i]));
            if (replayArgs.size() == 1) fail(2, "--verify wants replay files");
        } else if (arg == "--submit" && replayArgs.empty()) {
            replayArgs.assign(argv + i, argv + argc);  // its own arguments, checked by submitCommand
            break;
        } else if (arg == "--daily" && replayArgs.empty()) {
            replayArgs = {arg};
            if (i + 1 < argc && argv[i + 1][0] != '-') replayArgs.push_back(argv[++i]);  // a date, for trying another day
        } else if (arg == "--race" && replayArgs.empty()) {
            replayArgs = {arg};
            for (i++; i < argc; i++) replayArgs.push_back(replayArgument(argv[i]));
            if (replayArgs.size() == 1) fail(2, "--race wants replay files, best, last or daily");
            if (replayArgs.size() > 5) fail(2, "--race races at most four runs");
        } else if (arg == "--watch" || arg == "--verify" || arg == "--submit" || arg == "--daily" || arg == "--race")
            fail(2, "--watch, --verify, --submit, --daily and --race go alone");
        else if (arg[0] == '-') fail(2, "unknown option '" + arg + "'");
        else fail(2, "unexpected argument '" + arg + "'");
    }
    if (version) {
        std::printf("snowtrek %s\n", SNOWTREK_VERSION);
        return 0;
    }

    if (!help && !replayArgs.empty() && replayArgs[0] == "--submit")
        return submitCommand({replayArgs.begin() + 1, replayArgs.end()}, desktopBestFile());

    const fs::path here = ownFolder();
    const std::string game = (here / SNOWTREK_GAME_FROM_LAUNCHER / "snowtrek").lexically_normal();
    const std::string share = (here / SNOWTREK_SHARE_FROM_LAUNCHER).lexically_normal();
    const std::string dataDir = share + "/data";
    if (help) {
        printHelp(dataDir);
        return 0;
    }

    for (const DataFile& file : dataFiles) {
        struct stat st;
        const std::string path = share + "/" + file.name;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(path.c_str(), R_OK) != 0)
            fail(1, "missing data file " + fs::path(file.name).filename().string() + " (looked in " + dataDir + ")");
    }
    if (access(game.c_str(), X_OK) != 0) fail(1, "missing the game program (looked for " + game + ")");

    // A 320 x 240 game is tiny on a desktop: scale the window with crisp pixels
    // unless the player has chosen otherwise; pads go through SDL's game
    // controller mapping.
    if (scale) setenv("SDL12COMPAT_WINDOW_SCALING", std::to_string(scale).c_str(), 1);
    else setenv("SDL12COMPAT_WINDOW_SCALING", std::to_string(defaultScale).c_str(), 0);
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
    setenv("SDL12COMPAT_USE_GAME_CONTROLLERS", "1", 0);

    // Without a device the game would say so after ALSA's own lines; SDL's
    // dummy device takes the music instead and the game plays silently.
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const bool verifying = !replayArgs.empty() && replayArgs[0] == "--verify";
    if (!verifying && !(driver && std::strcmp(driver, "dummy") == 0) && !soundDeviceUsable()) {
        std::fprintf(stderr, "snowtrek: no usable sound device, playing without sound\n");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    if (chdir(share.c_str()) != 0) fail(1, "cannot enter " + share + ": " + std::strerror(errno));
    std::vector<char*> gameArgv = {const_cast<char*>(game.c_str())};
    for (std::string& arg : replayArgs) gameArgv.push_back(arg.data());
    gameArgv.push_back(nullptr);
    execv(game.c_str(), gameArgv.data());
    fail(1, "cannot start " + game + ": " + std::strerror(errno));
}
