/*
 * Reads the server's settings from a configuration file's text and then from command-line
 * overrides into a Config that starts from its defaults. parseConfig trims each line, skips blank
 * and '#' lines, and passes the rest to apply. apply splits at the first '=', finds the key's
 * setter in one table, and rethrows any error prefixed with where the line came from.
 */
#include "config.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

// Strips only spaces, tabs and carriage returns; an all-blank string gives an empty one.
std::string trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == s.npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

std::string shown(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// A number within [low, high]. from_chars takes "nan" and "inf" as doubles;
// neither is a setting, so a value must be finite as well as in range.
template <typename T>
void number(const std::string& value, T& out, double low, double high) {
    T v{};
    // The whole value must parse: "8080x" fails because `end` stops at 'x', and "70000" fails for
    // a uint16_t port before the range check.
    const auto [end, err] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (err != std::errc() || end != value.data() + value.size())
        throw std::runtime_error("not a number: \"" + value + "\"");
    if (!std::isfinite(double(v))) throw std::runtime_error("not a finite number: \"" + value + "\"");
    if (double(v) < low || double(v) > high)
        throw std::runtime_error("\"" + value + "\" is outside " + shown(low) + " to " + shown(high));
    out = v;
}

// Every key, where its value goes and the range it may take: the one list of settings.
using Setter = std::function<void(Config&, const std::string&)>;
const std::map<std::string, Setter>& setters() {
    // Member pointers let one lambda per kind serve every field; `ranged` deduces each field's own
    // type, so `number` parses as uint16_t, uint32_t or double.
    const auto text = [](std::string Config::*field) {
        return [field](Config& c, const std::string& v) { c.*field = v; };
    };
    const auto ranged = [](auto Config::*field, double low, double high) {
        return [field, low, high](Config& c, const std::string& v) { number(v, c.*field, low, high); };
    };
    // Static, so the table is built on the first call only.
    static const std::map<std::string, Setter> table = {
        {"listen", text(&Config::listen)},
        {"port", ranged(&Config::port, 0, 65535)},
        {"database", text(&Config::database)},
        {"site", text(&Config::site)},
        {"workers", ranged(&Config::workers, 0, 256)},
        {"queue", ranged(&Config::queue, 1, 100000)},
        {"connections", ranged(&Config::connections, 1, 4096)},
        {"waiting", ranged(&Config::waiting, 1, 100000)},
        {"rate_per_minute", ranged(&Config::ratePerMinute, 0.001, 1e9)},
        {"burst", ranged(&Config::burst, 1, 1e9)},
        {"trusted_proxy", text(&Config::trustedProxy)},
        {"read_timeout", ranged(&Config::readTimeout, 1, 3600)},
        {"cpu_seconds", ranged(&Config::cpuSeconds, 0.001, 3600)},
        {"max_ticks", ranged(&Config::maxTicks, 0, 144000)},
    };
    return table;
}

void apply(Config& config, std::string_view line, const std::string& where) {
    // Split at the first '=', so a value may itself hold '=', such as a PostgreSQL URL's query.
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
    // `n` counts skipped lines too, so a message names the file's own line.
    for (int n = 1; std::getline(in, line); n++) {
        const std::string text = trim(line);
        if (text.empty() || text[0] == '#') continue;
        apply(config, text, "line " + std::to_string(n));
    }
    // Overrides run after the file, so for a repeated key the last assignment wins.
    for (const auto& o : overrides) apply(config, o, "\"" + o + "\"");
    return config;
}
