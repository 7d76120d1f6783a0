/*
 * Checks and maps a player's name with ICU. The UTF-8 text becomes UTF-16, its spaces become
 * U+0020, and the whole is NFKC-normalized. One pass over the normalized code points refuses any
 * disallowed one, drops leading and repeated spaces, and counts characters, runs of marks and
 * whether any is visible. The result goes back to UTF-8. Each refusal returns a Name with empty
 * text and a one-line problem, so callers test the problem alone.
 */
#include "names.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <vector>

namespace {

// A name's bytes beyond this cannot come to 16 characters after the mapping:
// no need to hand ICU more.
constexpr size_t maxNameBytes = 256;

Name refusedName(std::string why) { return Name{{}, std::move(why)}; }

// Why the code point `c` cannot stand in a name, or nullptr.
const char* disallowed(UChar32 c) {
    const int8_t type = u_charType(c);
    if (type == U_CONTROL_CHAR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR ||
        u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL))
        return "the name holds a control character";
    if (u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT)) return "the name holds a noncharacter";
    if (type == U_UNASSIGNED) return "the name holds an unassigned code point";
    if (type == U_PRIVATE_USE_CHAR) return "the name holds a private-use character";
    if (u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return "the name holds an invisible character";
    return nullptr;
}

bool isMark(UChar32 c) {
    const int8_t type = u_charType(c);
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

bool isVisible(UChar32 c) { return !u_isUWhiteSpace(c) && !isMark(c) && u_isgraph(c); }

}  // namespace

Name enforceName(std::string_view given) {
    if (given.empty()) return refusedName("the name is empty");
    const std::string tooLong = "the name is longer than " + std::to_string(maxNameLength) + " characters";
    // This is checked before conversion, so ICU never sees more than 256 bytes; the character
    // limit is checked later, on the normalized text.
    if (given.size() > maxNameBytes) return refusedName(tooLong);

    UErrorCode status = U_ZERO_ERROR;
    // Each UTF-8 byte yields at most one UTF-16 unit, so 256 units suffice; the extra one leaves
    // room for a terminator.
    std::vector<UChar> text(maxNameBytes + 1);
    int32_t length = 0;
    u_strFromUTF8(text.data(), int32_t(text.size()), &length, given.data(), int32_t(given.size()), &status);
    if (U_FAILURE(status)) return refusedName("the name is not valid UTF-8");
    text.resize(size_t(length));

    // Every space is U+0020, then NFKC (which takes full- and half-width
    // forms to their usual ones).
    for (UChar& u : text)
        if (u_charType(u) == U_SPACE_SEPARATOR) u = u' ';
    const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
    std::vector<UChar> normal(text.size() * 18 + 1);  // NFKC's longest expansion of one unit is 18
    length = unorm2_normalize(nfkc, text.data(), int32_t(text.size()), normal.data(), int32_t(normal.size()), &status);
    // ICU functions return at once on a status that has already failed, so a failure to get the
    // NFKC instance also lands here.
    if (U_FAILURE(status)) return refusedName("the name could not be normalized");

    // Trimmed, runs of spaces made one, each character checked.
    std::u16string name;
    size_t characters = 0, marks = 0;
    bool visible = false;
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(normal.data(), i, length, c);
        if (const char* why = disallowed(c)) return refusedName(why);
        // A space at the start, or after another space, is dropped without counting; a name of
        // only spaces ends empty and is refused as invisible.
        if (c == u' ' && (name.empty() || name.back() == u' ')) continue;
        // This counts consecutive marks only: a base character resets it, so a base with five
        // marks is refused at the fifth.
        marks = isMark(c) ? marks + 1 : 0;
        if (marks > maxMarksInARow) return refusedName("the name piles more than " + std::to_string(maxMarksInARow) + " marks on one character");
        visible = visible || isVisible(c);
        UChar units[2];
        int32_t n = 0;
        U16_APPEND_UNSAFE(units, n, c);
        name.append(units, units + n);
        characters++;
    }
    // Runs were collapsed, so at most one trailing space remains.
    if (!name.empty() && name.back() == u' ') {
        name.pop_back();
        characters--;
    }
    if (!visible) return refusedName("the name has no visible character");
    if (characters > maxNameLength) return refusedName(tooLong);

    // A UTF-16 unit takes at most three UTF-8 bytes, and a surrogate pair's two units take four,
    // so three per unit is room enough.
    std::string out(name.size() * 3, '\0');
    u_strToUTF8(out.data(), int32_t(out.size()), &length, reinterpret_cast<const UChar*>(name.data()),
                int32_t(name.size()), &status);
    if (U_FAILURE(status)) return refusedName("the name could not be normalized");
    out.resize(size_t(length));
    return Name{out, {}};
}
