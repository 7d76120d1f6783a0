// What a player's name on the table may be: the nickname rules of RFC 8266
// (PRECIS), through ICU.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

constexpr size_t maxNameLength = 16;  // characters after the rules' mapping, not bytes
// The most combining marks one character may carry: enough for any script's
// accents, too few to pile marks up and over the rows around it.
constexpr size_t maxMarksInARow = 4;

struct Name {
    std::string text;     // the name as it is stored and shown, when it may be
    std::string problem;  // why it may not, in one line; empty when it may
};

// The name `given` maps to: every space to U+0020, full- and half-width forms
// to their usual ones and the whole to NFKC, spaces trimmed at both ends and
// runs of them made one. It must be valid UTF-8 and come to 1 to 16
// characters, at least one of them visible (a letter, digit, punctuation or
// symbol), with no control or direction-control character, nothing invisible
// (default-ignorable), unassigned, private-use or a noncharacter.
Name enforceName(std::string_view given);
