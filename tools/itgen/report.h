// The listening report of `itgen --analyse`.
#pragma once

// Renders both sections of the module at `path` through libmikmod, whole and
// part by part, and prints what it measures; 0, or 1 with a message on
// standard error if the module cannot be read or played.
int analyse(const char* path);
