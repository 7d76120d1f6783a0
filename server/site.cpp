/*
 * Loads a static site folder into memory once and serves it from a map keyed by URL path. The load
 * walks the folder, skips hidden entries and anything that resolves outside it, and attaches each
 * file's fresh precompressed copies; MIME types, packings and header rules come from the embedded
 * JSON that rules() parses. The mount step gives the request handler its own copy of the map. That
 * handler picks an encoding the client accepts, sets the ETag and cache headers, and answers 304
 * on a matching tag.
 */
#include "site.h"

#include "site-headers.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The largest site the server keeps in memory.
constexpr uintmax_t maxSiteBytes = 256u << 20;

// Parsed on first use and kept; a function-local static is initialized once even with concurrent
// callers.
const json& rules() {
    static const json parsed = json::parse(siteHeadersJson);
    return parsed;
}

// Whether the Accept-Encoding header takes `coding` (and not with q=0).
bool accepts(const std::string& header, std::string_view coding) {
    std::istringstream items(header);
    for (std::string item; std::getline(items, item, ',');) {
        item.erase(0, item.find_first_not_of(' '));
        const auto semicolon = item.find(';');
        std::string name = item.substr(0, semicolon);
        name.erase(name.find_last_not_of(' ') + 1);
        if (name != coding) continue;
        if (semicolon == std::string::npos) return true;
        std::string q = item.substr(semicolon + 1);
        q.erase(0, q.find_first_not_of(' '));
        // A quality of zero in any spelling refuses the coding: q=0 and q=0.000 return false,
        // while q=0.5 returns true.
        return !(q.rfind("q=0", 0) == 0 && q.find_first_not_of("0.", 3) == std::string::npos);
    }
    return false;
}

std::shared_ptr<const std::string> slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("site: cannot read " + file.string());
    return std::make_shared<const std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string base36(uint64_t v) {
    std::string s;
    // The do-while writes at least one digit, so zero gives "0"; 1000 gives "rs" (27 * 36 + 28).
    do s.insert(s.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[v % 36]);
    while (v /= 36);
    return s;
}

// The file's modification time in whole milliseconds, as Node gives it.
uint64_t mtimeMs(const fs::path& file) {
    struct stat st{};
    if (stat(file.c_str(), &st) != 0) return 0;
    return uint64_t(st.st_mtim.tv_sec) * 1000 + uint64_t(st.st_mtim.tv_nsec) / 1000000;
}

// Whether `file`, with every link resolved, lies inside `base`.
bool inside(const fs::path& base, const fs::path& file) {
    std::error_code error;
    const fs::path real = fs::canonical(file, error);
    if (error) return false;
    // This compares path components, not characters, so /srv/site2/x is not inside /srv/site; base
    // must already be canonical for the comparison to line up.
    const auto [end, _] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
    return end == base.end() && fs::is_regular_file(real);
}

}  // namespace

Site Site::load(const std::string& root) {
    if (!fs::is_directory(root)) throw std::runtime_error("site: no folder " + root);
    const fs::path base = fs::canonical(root);
    const json& r = rules();
    Site site;
    uintmax_t total = 0;
    for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path file = it->path();
        const std::string name = file.filename().string();
        // Hidden files and folders are not the site's.
        if (name.starts_with(".")) {
            // Skips the hidden folder's whole subtree.
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        bool isPacked = false;
        for (const auto& p : r["packings"]) isPacked = isPacked || file.extension() == p["suffix"].get<std::string>();
        // Files ending in a packing suffix are served only as alternates of their original, never
        // on their own path.
        if (isPacked || it->is_directory()) continue;
        if (!inside(base, file)) {
            std::cerr << "snowtrek-server: site: " << file.string() << " leads out of the site's folder: not served\n";
            continue;
        }
        SiteFile f;
        f.type = r["types"].value(file.extension().string(), r["otherType"].get<std::string>());
        f.bytes = slurp(file);
        const uint64_t time = mtimeMs(file);
        // The tag changes when either the size or the modification time does.
        f.tag = base36(f.bytes->size()) + "-" + base36(time);
        total += f.bytes->size();
        for (const auto& p : r["packings"]) {
            const fs::path packed = file.string() + p["suffix"].get<std::string>();
            // A packed copy older than its original is stale, and one that
            // leads out of the folder is not the site's.
            if (!fs::exists(packed) || mtimeMs(packed) < time || !inside(base, packed)) continue;
            f.packed.push_back({p["encoding"], slurp(packed)});
            total += f.packed.back().bytes->size();
        }
        // Checked after each file and its packed copies, so the load stops as soon as the sum
        // passes 256 MiB.
        if (total > maxSiteBytes) throw std::runtime_error("site: " + root + " holds more than the server keeps in memory");
        // Keys are slash-rooted and use forward slashes on every platform, e.g. /js/app.js.
        site.files["/" + fs::relative(file, base).generic_string()] = std::move(f);
    }
    return site;
}

void Site::mount(httplib::Server& http) const {
    // A copy owned by the handler, so serving does not depend on this Site outliving mount.
    auto files = std::make_shared<const std::map<std::string, SiteFile>>(this->files);
    http.Get(".*", [files](const httplib::Request& req, httplib::Response& res) {
        if (req.path.find('\0') != std::string::npos || req.path.find('\\') != std::string::npos) {
            res.status = 400;
            return;
        }
        // A path ending in a slash means that folder's index.html.
        const std::string path = req.path.ends_with("/") ? req.path + "index.html" : req.path;
        const auto found = files->find(path);
        if (found == files->end()) {
            res.status = 404;
            return;
        }
        const SiteFile& f = found->second;
        const json& r = rules();
        // The page asks for the table only where this says a leaderboard
        // answers beside it; a plain host lacks it, and is never asked.
        res.set_header("X-Snowtrek-Leaderboard", "api/");
        const std::string acceptEncoding = req.get_header_value("Accept-Encoding");
        const SiteFile::Packed* sent = nullptr;
        for (const auto& p : f.packed)
            if (!sent && accepts(acceptEncoding, p.encoding)) sent = &p;
        // The encoding is part of the tag, so a compressed body and the identity one never share
        // an ETag.
        const std::string tag = "\"" + f.tag + "-" + (sent ? sent->encoding : std::string("id")) + "\"";
        for (const auto& [header, value] : r["headers"].items()) res.set_header(header, value.get<std::string>());
        res.set_header("Cache-Control", r[req.has_param("v") ? "cacheVersioned" : "cacheOther"].get<std::string>());
        res.set_header("ETag", tag);
        if (sent) res.set_header("Content-Encoding", sent->encoding);
        // Only an exact match counts: a list of tags or a weak tag in If-None-Match gets the full
        // body. The headers are set first, so a 304 carries them too.
        if (req.get_header_value("If-None-Match") == tag) {
            res.status = 304;
            return;
        }
        // Sent through a provider of known length, which cpp-httplib passes
        // on as it is rather than compressing it a second time.
        const auto body = sent ? sent->bytes : f.bytes;
        // The lambda holds the shared bytes, so they stay alive until the response is written.
        res.set_content_provider(body->size(), f.type, [body](size_t offset, size_t length, httplib::DataSink& sink) {
            sink.write(body->data() + offset, length);
            return true;
        });
    });
}
