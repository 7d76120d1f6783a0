#include "config.h"

#include <charconv>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

std::string trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == s.npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

template <typename T>
void number(const std::string& value, T& out) {
    T v{};
    const auto [end, err] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (err != std::errc() || end != value.data() + value.size())
        throw std::runtime_error("not a number: \"" + value + "\"");
    out = v;
}

// Every key and where its value goes: the one list of settings.
using Setter = std::function<void(Config&, const std::string&)>;
const std::map<std::string, Setter>& setters() {
    static const std::map<std::string, Setter> table = {
        {"listen", [](Config& c, const std::string& v) { c.listen = v; }},
        {"port", [](Config& c, const std::string& v) { number(v, c.port); }},
        {"database", [](Config& c, const std::string& v) { c.database = v; }},
        {"site", [](Config& c, const std::string& v) { c.site = v; }},
        {"workers", [](Config& c, const std::string& v) { number(v, c.workers); }},
        {"queue", [](Config& c, const std::string& v) { number(v, c.queue); }},
        {"connections", [](Config& c, const std::string& v) { number(v, c.connections); }},
        {"rate_per_minute", [](Config& c, const std::string& v) { number(v, c.ratePerMinute); }},
        {"burst", [](Config& c, const std::string& v) { number(v, c.burst); }},
        {"trusted_proxy", [](Config& c, const std::string& v) { c.trustedProxy = v; }},
        {"read_timeout", [](Config& c, const std::string& v) { number(v, c.readTimeout); }},
        {"cpu_seconds", [](Config& c, const std::string& v) { number(v, c.cpuSeconds); }},
        {"max_ticks", [](Config& c, const std::string& v) { number(v, c.maxTicks); }},
    };
    return table;
}

void apply(Config& config, std::string_view line, const std::string& where) {
    const auto eq = line.find('=');
    if (eq == line.npos) throw std::runtime_error(where + ": expected key = value");
    const std::string key = trim(line.substr(0, eq));
    const auto setter = setters().find(key);
    if (setter == setters().end()) throw std::runtime_error(where + ": unknown setting \"" + key + "\"");
    try {
        setter->second(config, trim(line.substr(eq + 1)));
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(where + ": " + key + ": " + e.what());
    }
}

}  // namespace

Config parseConfig(const std::string& lines, const std::vector<std::string>& overrides) {
    Config config;
    std::istringstream in(lines);
    std::string line;
    for (int n = 1; std::getline(in, line); n++) {
        const std::string text = trim(line);
        if (text.empty() || text[0] == '#') continue;
        apply(config, text, "line " + std::to_string(n));
    }
    for (const auto& o : overrides) apply(config, o, "\"" + o + "\"");
    if (config.ratePerMinute <= 0 || config.burst < 1) throw std::runtime_error("rate_per_minute must be above 0 and burst at least 1");
    if (config.queue == 0 || config.connections == 0) throw std::runtime_error("queue and connections must be at least 1");
    return config;
}
