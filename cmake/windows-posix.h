// Forced into every file of the Windows build (cmake/windows.cmake): the POSIX
// calls the tools and tests use that mingw lacks, in its own terms. An empty
// value removes a variable there, as unsetenv does.
#pragma once
#ifdef __cplusplus
#include <cstdio>
#include <cstdlib>

inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name)) return 0;
    return _putenv_s(name, value);
}
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }

// For reading only: the bytes go to a temporary file read from its start.
inline FILE* fmemopen(void* buffer, size_t size, const char*) {
    FILE* f = std::tmpfile();
    if (f && (std::fwrite(buffer, 1, size, f) != size || std::fseek(f, 0, SEEK_SET) != 0)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}
#endif
