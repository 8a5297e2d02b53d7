#include "engine/web/CurlCommon.h"

#include <cctype>
#include <mutex>

#include "engine/core/Object.h"
#include "engine/web/LoopbackHook.h"
#include "engine/web/WebRequest.h"

namespace Engine {

namespace {

std::string ToLower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool IsToken(std::string_view name) {
    if (name.empty()) return false;
    for (unsigned char c : name) {
        if (c <= 32 || c >= 127) return false;
        if (std::string_view("()<>@,;:\\\"/[]?={}").find(static_cast<char>(c)) != std::string_view::npos) return false;
    }
    return true;
}

std::string HostOf(const std::string& url) {
    std::string host;
    CURLU* u = curl_url();
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* h = nullptr;
        if (curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK && h) {
            host = ToLower(h);
            curl_free(h);
        }
    }
    curl_url_cleanup(u);
    return host;
}

}  // namespace

namespace CurlCommon {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void ConfigureEasy(CURL* e, char* errorBuffer) {
    constexpr long kReceiveBufferSize = 1 << 20;
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
}

Route::Route(const std::string& url) : host_(HostOf(url)) {
    const auto target = LoopbackHook::Lookup(host_);
    unresolvable_ = target.unresolvable;
    port_ = target.port;
}

Route::~Route() {
    if (connectTo_) curl_slist_free_all(connectTo_);
}

void Route::Apply(CURL* e) {
    if (!port_) return;
    if (!connectTo_) connectTo_ = curl_slist_append(nullptr, (host_ + "::127.0.0.1:" + std::to_string(port_)).c_str());
    curl_easy_setopt(e, CURLOPT_CONNECT_TO, connectTo_);
    curl_easy_setopt(e, CURLOPT_PROXY, "");
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string FindHeader(const Headers& headers, std::string_view name) {
    for (auto& [k, v] : headers)
        if (EqualsNoCase(k, name)) return v;
    return {};
}

void CheckRequestHeader(std::string_view name, std::string_view value) {
    if (!IsToken(name)) throw ArgumentError("invalid request header name: " + std::string(name));
    if (value.find_first_of("\r\n") != std::string_view::npos)
        throw ArgumentError("invalid value for request header " + std::string(name));
}

void SetHeader(Headers& headers, std::string_view name, std::string_view value) {
    for (auto& [k, v] : headers)
        if (EqualsNoCase(k, name)) {
            v = std::string(value);
            return;
        }
    headers.emplace_back(std::string(name), std::string(value));
}

curl_slist* RequestHeaderList(const Headers& headers) {
    curl_slist* list = nullptr;
    bool hasContentType = false;
    for (auto& [k, v] : headers) {
        if (EqualsNoCase(k, "Content-Type")) hasContentType = true;
        // "Name;" is how an empty value is sent; "Name:" would drop the header.
        std::string line = v.empty() ? k + ";" : k + ": " + v;
        list = curl_slist_append(list, line.c_str());
    }
    if (!hasContentType) list = curl_slist_append(list, "Content-Type:");
    return curl_slist_append(list, "Expect:");
}

bool ReadHeaderLine(std::string_view line, long& status, std::string& statusLine, Headers& headers) {
    if (line.rfind("HTTP/", 0) == 0) {
        headers.clear();
        statusLine = std::string(Trim(line));
        auto sp = line.find(' ');
        if (sp != std::string_view::npos) {
            long code = 0;
            for (size_t i = sp + 1; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i)
                code = code * 10 + (line[i] - '0');
            status = code;
        }
        return false;
    }
    if (auto colon = line.find(':'); colon != std::string_view::npos) {
        headers.emplace_back(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
        return false;
    }
    return Trim(line).empty();
}

std::string ProtocolErrorText(long status, const std::string& statusLine) {
    return statusLine.empty() ? "HTTP/1.1 " + std::to_string(status) : statusLine;
}

std::string ConnectionErrorText(CURLcode code, const char* detail) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return std::string(WebRequest::kCannotResolve);
        case CURLE_COULDNT_CONNECT: return "Cannot connect to destination host";
        case CURLE_OPERATION_TIMEDOUT: return "Request timeout";
        case CURLE_PEER_FAILED_VERIFICATION: return "Unable to complete SSL connection: peer certificate not trusted";
        default: break;
    }
    if (detail && *detail) return detail;
    return curl_easy_strerror(code);
}

}  // namespace CurlCommon

}  // namespace Engine
