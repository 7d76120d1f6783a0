#include "site.h"

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The site's kinds of file; anything else is sent as bytes.
constexpr std::pair<const char*, const char*> contentTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript"},
    {".wasm", "application/wasm"},
    {".json", "application/json"},
    {".webmanifest", "application/manifest+json"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".css", "text/css"},
    {".txt", "text/plain; charset=utf-8"},
};

const char* contentType(const fs::path& file) {
    for (const auto& [ext, type] : contentTypes)
        if (file.extension() == ext) return type;
    return "application/octet-stream";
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
        return !(q.rfind("q=0", 0) == 0 && q.find_first_not_of("0.", 3) == std::string::npos);
    }
    return false;
}

std::shared_ptr<std::string> slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    return std::make_shared<std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

void Site::mount(httplib::Server& http) const {
    const fs::path base = fs::weakly_canonical(root);
    http.Get(".*", [base](const httplib::Request& req, httplib::Response& res) {
        // Only paths that stay inside the site's folder.
        std::error_code error;
        fs::path file = fs::weakly_canonical(base / fs::path(req.path).relative_path(), error);
        const auto [end, _] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
        if (error || end != base.end()) {
            res.status = 404;
            return;
        }
        if (fs::is_directory(file)) file /= "index.html";
        if (!fs::is_regular_file(file)) {
            res.status = 404;
            return;
        }
        // The page asks for the table only where this says a leaderboard
        // answers beside it; a plain host lacks it, and is never asked.
        res.set_header("X-Snowtrek-Leaderboard", "api/");
        const std::string type = contentType(file);
        const std::string acceptEncoding = req.get_header_value("Accept-Encoding");
        for (const auto& [coding, ext] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
            const fs::path packed = file.string() + ext;
            if (!fs::is_regular_file(packed)) continue;
            res.set_header("Vary", "Accept-Encoding");
            if (!accepts(acceptEncoding, coding)) continue;
            const auto body = slurp(packed);
            if (!body) continue;
            // Sent through a provider of known length, which cpp-httplib
            // passes on as it is rather than compressing it a second time.
            res.set_header("Content-Encoding", coding);
            res.set_content_provider(body->size(), type, [body](size_t offset, size_t length, httplib::DataSink& sink) {
                sink.write(body->data() + offset, length);
                return true;
            });
            return;
        }
        const auto body = slurp(file);
        if (!body) {
            res.status = 404;
            return;
        }
        res.set_content(*body, type);
    });
}
