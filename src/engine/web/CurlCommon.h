#pragma once
// What the engine's HTTP clients over libcurl do the same way: the loopback hook's routing, request
// header checks and lists, response head parsing and the texts of connection failures.
#include <curl/curl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine::CurlCommon {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Once per process, before the first handle.
void GlobalInit();

// Options every transfer takes: no signals, the error buffer (CURL_ERROR_SIZE bytes), a 1 MiB
// receive buffer, verified TLS, http and https only.
void ConfigureEasy(CURL* easy, char* errorBuffer);

// The loopback hook's decision for one URL, taken when the request starts. Owns the connect-to
// list that a handle it was applied to points at, so it must outlive the transfer.
class Route {
public:
    explicit Route(const std::string& url);
    ~Route();
    Route(const Route&) = delete;
    Route& operator=(const Route&) = delete;

    bool unresolvable() const { return unresolvable_; }
    // Points the handle at the mapped loopback port without a proxy; nothing for unmapped hosts.
    void Apply(CURL* easy);

private:
    std::string host_;
    uint16_t port_ = 0;
    bool unresolvable_ = false;
    curl_slist* connectTo_ = nullptr;
};

bool EqualsNoCase(std::string_view a, std::string_view b);
// The value of the first header named `name` (case-insensitive), empty when absent.
std::string FindHeader(const Headers& headers, std::string_view name);

// Names must be tokens and values must not hold line breaks (ArgumentError), so no header can
// smuggle another.
void CheckRequestHeader(std::string_view name, std::string_view value);
// Sets `name` in the ordered list, replacing the value of an equal name.
void SetHeader(Headers& headers, std::string_view name, std::string_view value);
// The list a handle sends: the headers in order, no content type unless one is set, and no waiting
// for 100-continue on big bodies. The caller frees it with curl_slist_free_all.
curl_slist* RequestHeaderList(const Headers& headers);

// One line from the header callback into the response head being read. A status line starts a new
// head (after 100-continue, say) and forgets the headers before it. True for the blank line that
// ends a head.
bool ReadHeaderLine(std::string_view line, long& status, std::string& statusLine, Headers& headers);

// For people: an answer with an error status, as its status line ("HTTP/1.1 404 Not Found"), or
// "HTTP/1.1 " and the status when no line was read.
std::string ProtocolErrorText(long status, const std::string& statusLine);

// For people: what a failed transfer ran into; a failed name resolution reads
// WebRequest::kCannotResolve.
std::string ConnectionErrorText(CURLcode code, const char* detail);

}  // namespace Engine::CurlCommon
