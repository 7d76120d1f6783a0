// The HTTP of `snowtrek --submit` on Linux: libcurl, its URL parser and its
// transfer. Proxies named in the environment are used as curl uses them;
// certificates are checked against the system's.
#include "launcher/submit.h"

#include <curl/curl.h>

#include <memory>

namespace {

struct UrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlFree>;

std::string part(CURLU* url, CURLUPart which) {
    char* text = nullptr;
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK) return "";
    std::string out = text;
    curl_free(text);
    return out;
}

// Keeps the body as it comes, up to largestAnswer: a longer one ends the transfer.
size_t keepBody(char* data, size_t size, size_t count, void* body) {
    std::string& kept = *static_cast<std::string*>(body);
    if (kept.size() + size * count > largestAnswer) return 0;
    kept.append(data, count * size);
    return count * size;
}

}  // namespace

UrlParts splitUrl(const std::string& text) {
    const Url url(curl_url());
    if (!url) return {"", "", "out of memory"};
    if (const CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0); code != CURLUE_OK)
        return {"", "", curl_url_strerror(code)};
    return {part(url.get(), CURLUPART_SCHEME), part(url.get(), CURLUPART_HOST), ""};
}

HttpAnswer postRun(const std::string& base, const std::string& name, const std::string& replay) {
    HttpAnswer answer;
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return {0, "", "", "libcurl cannot start"};
    // <base>/api/runs?name=NAME, the name encoded by curl; the base's own path kept.
    const Url url(curl_url());
    std::string path;
    if (url && curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) == CURLUE_OK) {
        path = part(url.get(), CURLUPART_PATH);
        while (!path.empty() && path.back() == '/') path.pop_back();
    }
    const std::string query = "name=" + name;
    if (!url || curl_url_set(url.get(), CURLUPART_PATH, (path + "/api/runs").c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_QUERY, query.c_str(), CURLU_URLENCODE | CURLU_APPENDQUERY) != CURLUE_OK)
        return {0, "", "", "cannot make the request's URL"};

    CURL* curl = curl_easy_init();
    if (!curl) return {0, "", "", "libcurl cannot start"};
    char why[CURL_ERROR_SIZE] = "";
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
    headers = curl_slist_append(headers, "Expect:");  // the body at once: it is small
    curl_easy_setopt(curl, CURLOPT_CURLU, url.get());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, replay.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(replay.size()));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "snowtrek/" SNOWTREK_VERSION);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, why);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A server verifies the run before it answers: seconds, under load more.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    const CURLcode result = curl_easy_perform(curl);
    if (result == CURLE_WRITE_ERROR)
        answer.trouble = "its answer is longer than " + std::to_string(largestAnswer) + " bytes";
    else if (result != CURLE_OK)
        answer.trouble = *why ? why : curl_easy_strerror(result);
    else {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
        curl_header* retry = nullptr;
        if (curl_easy_header(curl, "Retry-After", 0, CURLH_HEADER, -1, &retry) == CURLHE_OK)
            answer.retryAfter = retry->value;
    }
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    return answer;
}
