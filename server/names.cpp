#include "names.h"

#include <cstdint>

namespace {

// Decodes one UTF-8 character at s[i], advancing i; false when the bytes are no
// valid UTF-8 (overlong forms and surrogates included).
bool nextCodePoint(std::string_view s, size_t& i, uint32_t& cp) {
    const auto byte = [&](size_t k) { return uint8_t(s[k]); };
    const uint8_t b0 = byte(i);
    int extra;
    uint32_t min;
    if (b0 < 0x80) { cp = b0; extra = 0; min = 0; }
    else if ((b0 & 0xE0) == 0xC0) { cp = b0 & 0x1F; extra = 1; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { cp = b0 & 0x0F; extra = 2; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { cp = b0 & 0x07; extra = 3; min = 0x10000; }
    else return false;
    if (i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; k++) {
        if ((byte(i + k) & 0xC0) != 0x80) return false;
        cp = cp << 6 | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp >= min && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

bool isControl(uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0)      // C0, DEL, C1
           || (cp >= 0x202A && cp <= 0x202E)            // embeddings and overrides
           || (cp >= 0x2066 && cp <= 0x2069)            // isolates
           || cp == 0x2028 || cp == 0x2029;             // line and paragraph separators
}

}  // namespace

std::string nameProblem(std::string_view name) {
    if (name.empty()) return "the name is empty";
    size_t count = 0;
    for (size_t i = 0; i < name.size();) {
        uint32_t cp;
        if (!nextCodePoint(name, i, cp)) return "the name is not valid UTF-8";
        if (isControl(cp)) return "the name holds a control character";
        if (++count > maxNameLength) return "the name is longer than " + std::to_string(maxNameLength) + " characters";
    }
    return {};
}
