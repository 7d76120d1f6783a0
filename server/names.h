// What a player's name on the table may be.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

constexpr size_t maxNameLength = 16;  // characters, not bytes

// Why `name` cannot stand on the table, or empty when it can: it must be valid
// UTF-8, of 1 to 16 characters, none of them a control character (nor one of
// the marks that reverse the direction of the text around them).
std::string nameProblem(std::string_view name);
