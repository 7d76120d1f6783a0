// snowtrek-server with the stand-in verifier: the HTTP tests' server. Its clock
// is the system's, unless SNOWTREK_FAKE_CLOCK names a file: then it is the
// seconds since 1970-01-01 UTC written there, read afresh at each look, so a
// test can set the time between two requests.
#include "fake_verifier.h"
#include "server.h"

#include <cstdlib>
#include <fstream>

namespace {

int64_t fakeClock() {
    const char* file = std::getenv("SNOWTREK_FAKE_CLOCK");
    int64_t seconds = 0;
    if (file && std::ifstream(file) >> seconds) return seconds;
    return systemClock();
}

}  // namespace

int main(int argc, char** argv) { return serverMain(argc, argv, fakeVerify, fakeClock); }
