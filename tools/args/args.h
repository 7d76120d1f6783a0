// The tools' command lines: --help (or -h) answers with the usage on stdout and
// status 0; an option the tool does not know, or too few or too many arguments,
// gets the usage on stderr and status 2. Everything else is the tool's own.
#pragma once
#include <cstdio>
#include <cstring>

// Returns -1 when the tool may go on with its arguments, otherwise the status to
// exit with. `usage` is what follows the program's name on the usage line.
inline int checkArguments(int argc, char** argv, int least, int most, const char* usage) {
    for (int i = 1; i < argc; i++)
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::printf("usage: %s %s\n", argv[0], usage);
            return 0;
        }
    for (int i = 1; i < argc; i++)
        if (argv[i][0] == '-' && argv[i][1]) {
            std::fprintf(stderr, "%s: unknown option %s\nusage: %s %s\n", argv[0], argv[i], argv[0], usage);
            return 2;
        }
    if (argc - 1 < least || argc - 1 > most) {
        std::fprintf(stderr, "usage: %s %s\n", argv[0], usage);
        return 2;
    }
    return -1;
}
