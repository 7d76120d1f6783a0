// snowtrek.exe's own start. On Linux the snowtrek command finds the game's data,
// checks it and then becomes the game; a Windows player starts the .exe itself,
// so the same work is done here, in the game's process, before the game's own
// main (src/main.cpp, compiled for this program as gameMain):
// - data\ is found beside the .exe, whatever folder the game is started from;
// - every data file is checked, with the Linux launcher's words when one is missing;
// - a Windows program has no console, so when start-up fails, everything it
//   wrote to stderr is shown in a message box as well;
// - what the SDL 2 backend does differently here: the best score is kept in
//   %APPDATA%, and the picture is drawn at the screen's own pixels;
// - `snowtrek.exe --submit` sends a run to a leaderboard (src/launcher/submit.h)
//   and starts no game.
#include "backend/desktop.h"
#include "datafiles.h"
#include "launcher/submit.h"

#include <SDL.h>
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int gameMain(int argc, char** argv);

namespace {

// stderr goes to a temporary file of the game's own (deleted by Windows once
// closed) for the whole run, and is handed on to the real stderr (when there is
// one: started from Explorer there is not) at the end, so that a failed
// start-up's words can be shown in the box as well.
struct HeldMessages {
    int realStderr = -1;
    int file = -1;
};
HeldMessages held;

void holdMessages() {
    wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
    if (!GetTempPathW(MAX_PATH + 1, folder) || !GetTempFileNameW(folder, L"snt", 0, name)) return;
    held.file = _wopen(name, _O_RDWR | _O_BINARY | _O_TRUNC | _O_TEMPORARY | _O_NOINHERIT);
    if (held.file < 0) return;
    std::fflush(stderr);
    held.realStderr = _dup(2);
    _dup2(held.file, 2);
}

// stderr back as it was, with everything written to it meanwhile; what was
// written, for the box.
std::string releaseMessages() {
    std::string text;
    if (held.file < 0) return text;
    std::fflush(stderr);
    _lseek(held.file, 0, SEEK_SET);
    char chunk[512];
    for (int n; (n = _read(held.file, chunk, sizeof chunk)) > 0;) text.append(chunk, size_t(n));
    if (held.realStderr >= 0) {
        _write(held.realStderr, text.data(), unsigned(text.size()));
        _dup2(held.realStderr, 2);
        _close(held.realStderr);
    } else {
        _close(2);
    }
    _close(held.file);
    held.file = -1;
    return text;
}

bool gameReturned = false;
std::string dataFolder;

// The game ends through exit() only when its start-up fails: an orderly quit
// returns from its main.
void showWhyStartFailed() {
    if (gameReturned) return;
    std::string why = releaseMessages();
    // A picture or model that cannot be read or has the wrong size ends the
    // game without a word of its own.
    if (why.empty()) why = "snowtrek: a data file in " + dataFolder + " is damaged\n";
    if (why.back() == '\n') why.pop_back();
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "SNOWTREK", why.c_str(), nullptr);
}

[[noreturn]] void fail(const std::string& line) {
    std::fprintf(stderr, "snowtrek: %s\n", line.c_str());
    std::exit(1);
}

std::string utf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Makes the .exe's own folder the working directory, in wide characters so that
// a folder named in any script is reached; its name in UTF-8 for messages.
std::string enterOwnFolder() {
    std::wstring path(MAX_PATH, L'\0');
    DWORD length;
    while ((length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()))) == path.size())
        path.resize(path.size() * 2);
    if (length == 0) fail("cannot tell where the game is");
    path.resize(path.find_last_of(L'\\') + 1);
    if (_wchdir(path.c_str()) != 0) fail("cannot enter " + utf8(path));
    return utf8(path);
}

// %APPDATA%\SNOWTREK\best-score, where a Windows program keeps what belongs
// to its player; empty when there is no such place. The variable is read in the
// same code page the C library opens files in, so a folder name outside ASCII
// still reaches the same folder.
std::string bestScoreFile() {
    const char* appData = std::getenv("APPDATA");
    return appData && *appData ? std::string(appData) + "\\SNOWTREK\\best-score" : "";
}

// `snowtrek.exe --submit RUN NAME [URL]` from a command prompt. A Windows
// program has no console of its own, so it writes to the prompt's; the name
// goes to the server in UTF-8, from the command line in wide characters (the
// paths stay in the code page the C library opens files in).
int submitFromCommandLine(int argc, char** argv) {
    if (!GetStdHandle(STD_OUTPUT_HANDLE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    int count = 0;
    wchar_t** wideArgs = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wideArgs && count == argc && argc > 3) args[1] = utf8(wideArgs[3]);
    LocalFree(wideArgs);
    return submitCommand(args, bestScoreFile());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--submit") == 0) return submitFromCommandLine(argc, argv);
    holdMessages();
    std::atexit(showWhyStartFailed);
    dataFolder = enterOwnFolder() + "data";

    for (const DataFile& file : dataFiles) {
        struct _stat st;
        const std::string name = std::string(file.name).substr(std::string("data/").size());
        const std::string path = "data\\" + name;
        if (_stat(path.c_str(), &st) != 0 || !(st.st_mode & _S_IFREG) || _access(path.c_str(), 4) != 0)
            fail("missing data file " + name + " (looked in " + dataFolder + ")");
    }
    keepBestScoreAt(bestScoreFile(), "APPDATA is not set");
    // Drawn at the screen's own pixels, so that Windows does not stretch the
    // crisp picture again, blurred, on a screen set to more than 100 %.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");

    const int status = gameMain(argc, argv);
    gameReturned = true;
    releaseMessages();
    return status;
}
