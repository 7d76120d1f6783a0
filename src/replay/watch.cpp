/*
 * Plays a replay in the game's window. watchReplay resolves and reads the file, starts a session
 * with recording off and begins playback, then hands pass to runMainLoop. Each pass drains input
 * into handle, advances speed ticks every tickMs unless paused, redraws, and tells the backend the
 * title when it changes. Everything shares one static Viewer reached through the global pointer,
 * because pass and the leave test take no arguments. Once ended, advance does nothing, so the last
 * frame stays on screen until leaving.
 */
#include "replay/watch.h"

#include "game/controls.h"
#include "game/frame.h"
#include "game/loop.h"
#include "game/music.h"
#include "game/platform.h"
#include "game/tick.h"
#include "replay/link.h"
#include "replay/playback.h"
#include "replay/verify.h"

#include <cstdio>

namespace {

struct Viewer {
    std::string file;
    Replay run;
    ReplayPlayback playback;
    Session session;  // its world is the run's; nothing of it is recorded
    // Up doubles the speed up to a cap of 4 and Down halves it down to 1, so the only values are
    // 1, 2 and 4.
    int speed = 1;  // ticks per 50 ms
    bool held = false, ended = false, leaving = false, failed = false;
    uint32_t nextTime = 0;
    std::string shownTitle, trouble;
};

Viewer* viewer;

void handle(Viewer& v, const InputEvent& e) {
    // Backspace leaves on release rather than press.
    if (e.type == InputEvent::quit || (e.type == InputEvent::keyUp && e.key == keyBackspace)) v.leaving = true;
    // Losing focus pauses the replay, and nothing here resumes it on regaining focus.
    if (e.type == InputEvent::focusLost) v.held = true;
    if (e.type != InputEvent::keyDown) return;
    switch (e.key) {
    case keyEscape: v.leaving = true; break;
    case keyP:
    case keySpace: v.held = !v.held; break;
    case keyUp: v.speed = v.speed < 4 ? v.speed * 2 : 4; break;
    case keyDown: v.speed = v.speed > 1 ? v.speed / 2 : 1; break;
    default: break;
    }
}

// One tick of the run and its checks; at the end, the ending's.
void advance(Viewer& v) {
    if (v.ended) return;
    platform.musicUpdate();
    // Once the ticks run out, finish checks the recorded ending, and only if no step failed.
    if (!v.playback.done() && !v.playback.step(v.session)) v.failed = true;
    if (!v.failed && v.playback.done() && !v.playback.finish(v.session)) v.failed = true;
    if (v.failed) std::fprintf(stderr, "snowtrek: %s: %s\n", v.file.c_str(), v.playback.trouble.c_str());
    if (v.failed) v.trouble = v.playback.trouble;
    v.ended = v.failed || v.playback.done();
}

void pass() {
    Viewer& v = *viewer;
    platform.pumpEvents();
    InputEvent e;
    bool step = false;
    while (platform.pollEvent(&e)) {
        // A step is decided before handle sees the event, using held as it stands at that point.
        step = step || (e.type == InputEvent::keyDown && e.key == keyRight && v.held);
        handle(v, e);
    }
    if (step) advance(v);
    const uint32_t now = platform.getTicks();
    const bool due = now >= v.nextTime;
    if (due) {
        // The next time counts from now rather than adding to the old deadline, so a late pass
        // never runs extra ticks to catch up.
        v.nextTime = now + tickMs;
        for (int i = 0; i < v.speed && !v.held; i++) advance(v);
    }
    if (due || step) {
        composeFrame(v.session, *screen);
        screen->update();
    } else {
        // With nothing to draw, the short delay keeps the loop from spinning.
        platform.delay(1);
    }
    const std::string title = replayTitle(v.speed, v.held, v.ended);
    // The backend is told only when the title changes, and it also receives the failure text.
    if (title != v.shownTitle) backendShowReplay({title, v.speed, v.held, v.ended, v.trouble});
    v.shownTitle = title;
}

}  // namespace

std::string replayTitle(int speed, bool paused, bool ended) {
    if (ended) return "SNOWTREK replay, ended";
    return "SNOWTREK replay, " + std::to_string(speed) + "x" + (paused ? ", paused" : "");
}

int watchReplay(const std::string& file) {
    // The viewer is static so that it outlives this call for the loop's callbacks.
    static Viewer v;
    viewer = &v;
    v.file = replayFileNamed(file);
    std::string trouble = readReplayOrLinkFile(v.file, v.run);
    if (!trouble.empty()) {
        std::fprintf(stderr, "snowtrek: %s: %s\n", v.file.c_str(), trouble.c_str());
        backendShowReplay({replayTitle(1, false, true), 1, false, true, trouble});
        return 1;
    }
    v.session.recording.on = false;  // watching is not playing
    startUp(v.session);
    musicJumpToPlay();
    if (!v.playback.begin(v.session, v.run)) {
        std::fprintf(stderr, "snowtrek: %s: %s\n", v.file.c_str(), v.playback.trouble.c_str());
        backendShowReplay({replayTitle(1, false, true), 1, false, true, v.playback.trouble});
        return 1;
    }
    // Leaving keeps nothing: no score, no run, only the pad and the music closed.
    runMainLoop(pass, [] { return viewer->leaving; }, shutDown);
    // Only advance sets failed, so leaving early returns 0.
    return v.failed ? 1 : 0;
}
