/*
 * Defines the fake platform's recorded lists and their lock as function-local statics, each built
 * on its first call and then shared by every caller in the process.
 */
#include "fake_platform.h"

std::deque<InputEvent>& FakePlatform::events() {
    static std::deque<InputEvent> list;
    return list;
}
std::vector<int>& FakePlatform::positions() {
    static std::vector<int> list;
    return list;
}
std::vector<std::string>& FakePlatform::calls() {
    static std::vector<std::string> list;
    return list;
}
std::vector<std::string>& FakePlatform::statuses() {
    static std::vector<std::string> list;
    return list;
}
std::vector<std::pair<std::string, std::vector<uint8_t>>>& FakePlatform::runsKept() {
    static std::vector<std::pair<std::string, std::vector<uint8_t>>> list;
    return list;
}
// log holds this lock while it adds to any of the lists above, and keptRun holds it while it
// searches runsKept.
std::mutex& FakePlatform::logLock() {
    static std::mutex lock;
    return lock;
}
