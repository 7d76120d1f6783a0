// `snowtrek --submit` where the build has no HTTP library (the ARM Linux builds,
// whose sysroots hold no libcurl): the run is sent from a computer instead.
#include "launcher/submit.h"

#include "backend/desktop.h"

#include <cstdio>

int submitCommand(const std::vector<std::string>& args, const std::string& bestFile) {
    const std::string run = args.empty() ? "best" : args[0];
    const std::string file = run == "best" || run == "last" ? keptRunFile(bestFile, run.c_str()) : run;
    std::fprintf(stderr,
                 "snowtrek: this build sends no runs: copy %s to a computer and send it from there with\n"
                 "  %s\n",
                 file.empty() ? run.c_str() : file.c_str(), submitUsage);
    return 1;
}
