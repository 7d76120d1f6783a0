// The HTTP of `snowtrek.exe --submit` on Windows: the system's WinHTTP, its URL
// parser and its transfer (Windows's proxy settings and certificate store),
// and the shell's escaping of the name (URL_ESCAPE_URI_COMPONENT: Windows 8 on).
#include "launcher/submit.h"

#include <windows.h>
#include <shlwapi.h>
#include <winhttp.h>

#include <algorithm>

namespace {

// Two passes: the first asks for the length in UTF-16 units, the second converts; empty input
// gives an empty string.
std::wstring wide(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

// Mirror of wide: it measures the UTF-8 length first, then converts into a buffer of that size.
std::string narrow(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// WinHTTP's words for its error `code`, else the system's, else the number.
std::string why(DWORD code) {
    // WinHTTP's own error codes are looked up in winhttp.dll's message table first; codes it lacks
    // fall back to the system's table.
    wchar_t text[512];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                             GetModuleHandleW(L"winhttp.dll"), code, 0, text, DWORD(std::size(text)), nullptr);
    if (n == 0)
        n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                           DWORD(std::size(text)), nullptr);
    while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' ' || text[n - 1] == L'.')) n--;
    return n > 0 ? narrow({text, n}) : "WinHTTP error " + std::to_string(code);
}

// Closes its handle when it leaves scope. postRun declares session, connection and request in that
// order, so they close in the reverse order.
struct Handle {
    HINTERNET h;
    ~Handle() {
        if (h) WinHttpCloseHandle(h);
    }
};

// The parts of `url` WinHTTP reads; false when it is no URL it takes.
struct Parts {
    URL_COMPONENTS c{};
    bool crack(const std::wstring& url) {
        c.dwStructSize = sizeof c;
        // Lengths of -1 with null pointers make WinHttpCrackUrl point into `url` rather than copy,
        // so the wstring passed to crack must outlive any use of the accessors.
        c.dwSchemeLength = c.dwHostNameLength = c.dwUrlPathLength = c.dwExtraInfoLength = DWORD(-1);
        return !url.empty() && WinHttpCrackUrl(url.c_str(), DWORD(url.size()), 0, &c);
    }
    std::wstring scheme() const { return {c.lpszScheme, c.dwSchemeLength}; }
    std::wstring host() const { return {c.lpszHostName, c.dwHostNameLength}; }
    std::wstring path() const { return {c.lpszUrlPath, c.dwUrlPathLength}; }
    std::wstring query() const { return {c.lpszExtraInfo, c.dwExtraInfoLength}; }
};

}  // namespace

UrlParts splitUrl(const std::string& text) {
    const std::wstring url = wide(text);
    Parts parts;
    // An empty URL is refused before the call, with "empty" as its reason.
    if (!parts.crack(url)) return {"", "", url.empty() ? "empty" : why(GetLastError())};
    std::string scheme = narrow(parts.scheme());
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    return {scheme, narrow(parts.host()), ""};
}

HttpAnswer postRun(const std::string& base, const std::string& name, const std::string& replay) {
    HttpAnswer answer;
    const std::wstring url = wide(base);
    Parts parts;
    if (!parts.crack(url)) return {0, "", "", why(GetLastError())};
    // <base>/api/runs?name=NAME, the name escaped as UTF-8; the base's own path kept.
    const std::wstring wideName = wide(name);
    // Each UTF-16 unit becomes at most 3 UTF-8 bytes, each written as "%XX": 9 characters, plus
    // the terminator. A surrogate pair needs 12 characters out of the 18 it is given.
    std::wstring escaped(wideName.size() * 9 + 1, L'\0');
    // This holds the capacity on entry and the escaped length on return, which the resize after
    // the call uses.
    DWORD escapedLength = DWORD(escaped.size());
    if (UrlEscapeW(wideName.c_str(), escaped.data(), &escapedLength, URL_ESCAPE_URI_COMPONENT) != S_OK)
        return {0, "", "", "cannot escape the name"};
    escaped.resize(escapedLength);
    std::wstring path = parts.path();
    while (!path.empty() && path.back() == L'/') path.pop_back();
    std::wstring query = parts.query();
    const std::wstring target = path + L"/api/runs" + (query.empty() ? L"?" : query + L"&") + L"name=" + escaped;

    const Handle session{WinHttpOpen(L"snowtrek", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                     WINHTTP_NO_PROXY_BYPASS, 0)};
    if (!session.h) return {0, "", "", why(GetLastError())};
    // A server verifies the run before it answers: seconds, under load more.
    WinHttpSetTimeouts(session.h, 15000, 15000, 30000, 120000);
    // nPort is the URL's port, or its scheme's default. A failed connect leaves `connection.h`
    // null, so no request is opened and GetLastError still holds the connect's error for the check
    // below.
    const Handle connection{WinHttpConnect(session.h, parts.host().c_str(), parts.c.nPort, 0)};
    const bool secure = parts.c.nScheme == INTERNET_SCHEME_HTTPS;
    const Handle request{connection.h ? WinHttpOpenRequest(connection.h, L"POST", target.c_str(), nullptr,
                                                           WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                           secure ? WINHTTP_FLAG_SECURE : 0)
                                      : nullptr};
    if (!request.h) return {0, "", "", why(GetLastError())};
    // Redirects are turned off, as the header promises.
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(request.h, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);
    const wchar_t* type = L"Content-Type: application/octet-stream";
    // A header length of -1 means it ends at its terminator; the replay is passed as the whole
    // body, with its size given as both the optional and the total length.
    if (!WinHttpSendRequest(request.h, type, DWORD(-1), const_cast<char*>(replay.data()), DWORD(replay.size()),
                            DWORD(replay.size()), 0) ||
        !WinHttpReceiveResponse(request.h, nullptr))
        return {0, "", "", why(GetLastError())};

    DWORD status = 0, size = sizeof status;
    WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                        &status, &size, WINHTTP_NO_HEADER_INDEX);
    answer.status = long(status);
    // `size` is in bytes on both sides, so it is divided by sizeof(wchar_t) to get characters; a
    // value that does not fit makes the query fail and leaves retryAfter empty.
    wchar_t retry[64];
    size = sizeof retry;
    if (WinHttpQueryHeaders(request.h, WINHTTP_QUERY_RETRY_AFTER, WINHTTP_HEADER_NAME_BY_INDEX, retry, &size,
                            WINHTTP_NO_HEADER_INDEX))
        answer.retryAfter = narrow({retry, size / sizeof(wchar_t)});
    char chunk[4096];
    DWORD got = 0;
    do {
        if (!WinHttpReadData(request.h, chunk, sizeof chunk, &got)) return {0, "", "", why(GetLastError())};
        // The limit is checked before each append, so a body of exactly largestAnswer bytes is
        // still kept.
        if (answer.body.size() + got > largestAnswer)
            return {0, "", "", "its answer is longer than " + std::to_string(largestAnswer) + " bytes"};
        answer.body.append(chunk, got);
    } while (got > 0);
    return answer;
}
