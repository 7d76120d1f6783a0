#include "verdict.h"

// The game cannot yet play a replay file again; until it can, this server
// refuses every run rather than rank one it has not played.
Verdict verifyRun(std::string_view, const Budget&) {
    Verdict v;
    v.reason = "this server cannot play runs again yet";
    return v;
}
