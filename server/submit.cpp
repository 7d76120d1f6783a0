/*
 * Sends one replay file to a server's /api/runs, with the player's name as a query parameter, and
 * prints the receipt or the refusal. It returns 2 for bad arguments, 1 for any failure and 0 when
 * the run is accepted.
 */
#include "submit.h"

#include "api.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <iterator>

int submitRun(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() > 3) {
        std::cerr << "usage: snowtrek-server submit FILE NAME [URL]   (URL: http://127.0.0.1:8080 unless given)\n";
        return 2;
    }
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        std::cerr << "submit: cannot read " << args[0] << '\n';
        return 1;
    }
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Checked here, so an oversized file is refused without sending a request.
    if (file.size() > maxReplayBytes) {
        std::cerr << "submit: " << args[0] << " is larger than a replay can be (" << maxReplayBytes << " bytes)\n";
        return 1;
    }
    httplib::Client client(args.size() == 3 ? args[2] : "http://127.0.0.1:8080");
    client.set_read_timeout(60, 0);
    const auto res = client.Post(httplib::append_query_params("/api/runs", {{"name", args[1]}}), file,
                                 "application/octet-stream");
    if (!res) {
        std::cerr << "submit: no answer: " << httplib::to_string(res.error()) << '\n';
        return 1;
    }
    // Parsed without exceptions: a body that is not JSON gives a discarded value, so a refusal
    // prints the raw body instead.
    const auto body = nlohmann::json::parse(res->body, nullptr, false);
    if (res->status != 200 && res->status != 201) {
        const std::string why = body.is_object() && body.contains("error") ? body["error"].get<std::string>() : res->body;
        std::cerr << "submit: refused (" << res->status << "): " << why << '\n';
        return 1;
    }
    // Missing fields print as 0; stored false marks a run whose inputs were already on the table.
    std::cout << "run " << body.value("id", 0) << ": score " << body.value("score", 0) << ", rank "
              << body.value("rank", 0) << (body.value("stored", true) ? "" : " (already on the table)") << '\n';
    return 0;
}
