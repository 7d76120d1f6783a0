// The stand-in verifier of the HTTP tests and what writes its runs.
#pragma once
#include "verdict.h"

#include <cstdint>
#include <string>

uint32_t fakeCheck(std::string_view inputs);
// A well-formed run of `inputs` that plays to `score`.
std::string fakeRun(const std::string& inputs, int32_t score, uint32_t ticks = 1200, int busyMs = 0);
// The same run as a day's run of `day`.
std::string onDay(std::string run, uint32_t day);
Verdict fakeVerify(std::string_view file, const Budget& budget);
