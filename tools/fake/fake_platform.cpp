#include "fake_platform.h"

std::deque<InputEvent>& FakePlatform::events() {
    thread_local std::deque<InputEvent> list;
    return list;
}
std::vector<int>& FakePlatform::positions() {
    thread_local std::vector<int> list;
    return list;
}
std::vector<std::string>& FakePlatform::calls() {
    thread_local std::vector<std::string> list;
    return list;
}
std::vector<std::string>& FakePlatform::statuses() {
    thread_local std::vector<std::string> list;
    return list;
}
std::vector<std::pair<std::string, std::vector<uint8_t>>>& FakePlatform::runsKept() {
    thread_local std::vector<std::pair<std::string, std::vector<uint8_t>>> list;
    return list;
}
