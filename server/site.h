// The page beside the API, from one origin (make serve): the files of a built
// site as they were when the server started. Each path is resolved once, at
// start, to a file inside the site's folder (a link that leads out of it is
// left out), and its bytes are kept with its .br and .gz copies; a request
// only looks its path up. Types, encodings and headers come from
// scripts/site-headers.json, which scripts/web-server.js reads too.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

struct SiteFile {
    std::string type;
    std::string tag;  // the ETag's start: the original's size and time
    std::shared_ptr<const std::string> bytes;
    struct Packed {
        std::string encoding;  // br, gzip
        std::shared_ptr<const std::string> bytes;
    };
    std::vector<Packed> packed;  // in the order of preference
};

struct Site {
    std::map<std::string, SiteFile> files;  // by URL path: /index.html, /game.js

    // Every file in the folder `root`, or throws naming what it cannot read.
    static Site load(const std::string& root);
    // Serves GET and HEAD of every path the API does not answer.
    void mount(httplib::Server& http) const;
};
