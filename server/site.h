// The page beside the API, from one origin (make serve): the files of a built
// site, each sent as the .br or .gz copy the site's build made of it when the
// browser takes that encoding, else as it is.
#pragma once
#include <string>

namespace httplib {
class Server;
}

struct Site {
    std::string root;  // the site's folder

    // Serves GET and HEAD of every path the API does not answer.
    void mount(httplib::Server& http) const;
};
