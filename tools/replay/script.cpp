/*
 * Parses a script into events sorted by slot, then drives one session through the slots. In each
 * slot, that slot's events update the held keys and buttons, queue input events, add stall time or
 * name shots and contrasts. Then a pass runs at the slot's start time, the record line is built,
 * the caller's callback runs, and a second pass runs 25 ms later. The held input lives in
 * playScript's own locals, so each call has its own.
 */
#include "script.h"

#include "fake_platform.h"
#include "replay/keep.h"
#include "game/loop.h"
#include "game/music.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

// "end" has no branch in playScript; it only sets where the timeline stops.
static bool knownVerb(const std::string& verb) {
    for (const char* v : {"hold", "release", "press", "focus", "stall", "quit", "shot", "contrast", "end"})
        if (verb == v) return true;
    return false;
}

bool parseScript(const char* path, std::vector<ScriptEvent>& events) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open\n", path);
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        lineNo++;
        // Skipped lines still count, so the line numbers in messages match the file.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        ScriptEvent e;
        if (!(words >> e.slot >> e.verb)) {
            std::fprintf(stderr, "%s:%d: expected '<slot> <verb> ...'\n", path, lineNo);
            return false;
        }
        for (std::string w; words >> w;) e.args.push_back(w);
        for (const std::string& a : e.args)
            if ((e.verb == "hold" || e.verb == "release") && inputByName(a) < 0) {
                std::fprintf(stderr, "%s:%d: unknown input '%s'\n", path, lineNo, a.c_str());
                return false;
            }
        if (!knownVerb(e.verb)) {
            std::fprintf(stderr, "%s:%d: unknown verb '%s'\n", path, lineNo, e.verb.c_str());
            return false;
        }
        // strtoul gives 0 both for "0" and for text that is not a number, so both are rejected.
        if (e.verb == "stall" && (e.args.size() != 1 || std::strtoul(e.args[0].c_str(), nullptr, 10) == 0)) {
            std::fprintf(stderr, "%s:%d: stall wants a number of milliseconds\n", path, lineNo);
            return false;
        }
        events.push_back(e);
    }
    // A stable sort keeps file order within a slot: "5 hold b" followed by "5 release b" leaves B
    // released.
    std::stable_sort(events.begin(), events.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.slot < b.slot; });
    return true;
}

uint64_t frameHash(const uint16_t* pixels, int count) {
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < count; i++) {
        // Each 16-bit pixel is fed as two bytes, low byte first, so the hash does not depend on
        // the machine's byte order. The constants are the 64-bit FNV offset basis and prime.
        h = (h ^ (pixels[i] & 0xFF)) * 1099511628211ull;
        h = (h ^ (pixels[i] >> 8)) * 1099511628211ull;
    }
    return h;
}

std::string slotLine(uint32_t slot, const Session& g, const Screen& target) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "%u %016llx tick %u screen %d paused %d score %d misses %d gameOver %d catchCredit %d "
                  "spawnCountdown %u playerX %d presents %zu",
                  slot, static_cast<unsigned long long>(frameHash(target.pixels, target.pixelCount)), g.tickCount,
                  g.screenState, int(g.paused), g.score, g.misses, int(g.gameOver), g.catchCredit,
                  unsigned(g.spawnCountdown), g.playerX, g.presents.size());
    return line;
}

void playScript(const std::vector<ScriptEvent>& events, Session& session, Screen& target,
                const std::function<void(const Slot&)>& after) {
    platform.musicSetPosition(titleSongPosition);

    // What this game's player holds: its own, so that games on several threads
    // each have theirs.
    uint8_t keys[keyCount] = {};
    uint32_t buttons = 0;
    std::vector<InputEvent> queued;

    uint32_t endSlot = 0;
    // One past the last event's slot, but an end event counts its own slot: "40 end" with no later
    // events plays slots 0..39. An event at slot 45 would still extend the run to slot 45.
    for (const ScriptEvent& e : events) endSlot = std::max(endSlot, e.slot + (e.verb == "end" ? 0 : 1));
    size_t next = 0;
    uint32_t stalled = 0;  // ms the machine has lost so far
    // Each pass applies the held state and the queued events once, keeps any run that just ended,
    // then empties the queue.
    auto pass = [&](uint32_t now) {
        framePass(session, target, now);
        applyInput(session, askedBy(keys, buttons), queued);
        keepEndedRun(session);
        queued.clear();
    };
    for (uint32_t slot = 0; slot < endSlot && !session.quitRequested; slot++) {
        Slot s{slot, "", {}, {}};
        // The events are sorted, so the index only moves forward and each event is applied in
        // exactly one slot.
        for (; next < events.size() && events[next].slot <= slot; next++) {
            const ScriptEvent& e = events[next];
            if (e.verb == "hold" || e.verb == "release") {
                for (const std::string& a : e.args) {
                    const int input = inputByName(a);
                    const bool held = e.verb == "hold";
                    // Return is a keyboard key; every other input is a bit in buttons at the
                    // input's index.
                    if (input == returnKeyInput)
                        keys[keyReturn] = held;
                    else
                        buttons = held ? buttons | uint32_t(1) << input : buttons & ~(uint32_t(1) << input);
                }
            } else if (e.verb == "press") {
                queued.push_back({InputEvent::keyDown, uint16_t(keyP)});
            } else if (e.verb == "focus") {
                queued.push_back({InputEvent::focusLost, 0});
            } else if (e.verb == "quit") {
                queued.push_back({InputEvent::quit, 0});
            } else if (e.verb == "stall") {
                // Stalls add up: every later pass time shifts by the running total.
                stalled += uint32_t(std::strtoul(e.args[0].c_str(), nullptr, 10));
            } else if (e.verb == "shot") {
                s.shots.insert(s.shots.end(), e.args.begin(), e.args.end());
            } else if (e.verb == "contrast") {
                s.contrasts.insert(s.contrasts.end(), e.args.begin(), e.args.end());
            }
        }
        // For slot 3 after a 100 ms stall, the passes run at 251 and 275.
        pass(slot * 50 + 1 + stalled);
        s.line = slotLine(slot, session, target);
        // The callback runs between the two passes, so shots and contrasts see the frame of the
        // first pass.
        after(s);
        pass(slot * 50 + 25 + stalled);
    }
}
