// GCC 12's static C++ runtime was built against a newer glibc than the 2.31
// the ARM Linux builds link against (cmake/arm-linux-sdl2.cmake), and asks it
// for two things 2.31 has not got, which the programs therefore carry:
// - __libc_single_threaded (glibc 2.32), whether the process is single-threaded:
//   0, "there may be other threads", keeps the runtime's reference counts
//   atomic, as they are wherever threads run;
// - arc4random (glibc 2.36), std::random_device's source on ARM: the kernel's
//   random bytes, as glibc's own reads them.
#include <cstdint>
#include <cstdlib>
#include <sys/random.h>

extern "C" {
char __libc_single_threaded = 0;

uint32_t arc4random() {
    uint32_t value;
    for (size_t got = 0; got < sizeof value;) {
        const ssize_t n = getrandom(reinterpret_cast<char*>(&value) + got, sizeof value - got, 0);
        if (n > 0) got += size_t(n);
        else if (n < 0) std::abort();  // only an interrupted call returns early; an error is a broken kernel
    }
    return value;
}
}
