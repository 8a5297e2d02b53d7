#pragma once
// An HTTP request that blocks the calling thread until it has ended, over libcurl's easy interface:
// for worker threads only (the frame loop has WebRequest). It follows the same loopback hook as
// WebRequest (LoopbackHook) and reports connection failures with the same texts. Redirects are not
// followed, as with WebRequest.
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

class HttpClient {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    // Why no complete answer arrived. An answer with an error status is no failure: see `status`.
    enum class Failure {
        None,
        NameResolution,    // the host name did not resolve
        ConnectFailure,    // nobody accepted the connection
        Timeout,           // the connect or the read-write time-out passed
        ConnectionClosed,  // the peer closed before the whole answer (a body shorter than announced)
        Stopped,           // a handler answered false
        Canceled,          // the stop token was stopped (the job running the request was cancelled)
        Other,
    };
    static std::string_view FailureName(Failure failure);

    struct Response {
        Failure failure = Failure::None;
        std::string error;       // empty without a failure; for people
        long status = 0;         // 0 while no answer arrived
        std::string statusLine;  // "HTTP/1.1 206 Partial Content"
        Headers headers;         // of the final answer, in arrival order
        int64_t contentLength = -1;  // as announced (before any decoding); -1 when none
        std::string body;        // the decoded body, kept only when Send has no body handler

        bool failed() const { return failure != Failure::None; }
        // The reason phrase of the status line, "Partial Content".
        std::string reason() const;
        // An error status (400 and above) for people, as WebRequest words it: "HTTP/1.1 404 Not Found".
        std::string protocolError() const;
        // A header by name (case-insensitive), empty when absent.
        std::string GetHeader(std::string_view name) const;
    };

    // Once the head of the final answer is in, before any body byte; answer false to stop.
    using HeadHandler = std::function<bool(const Response& head)>;
    // Each block of the body as it arrives, decoded; answer false to stop.
    using BodyHandler = std::function<bool(const char* data, size_t length)>;

    static HttpClient Get(std::string url);
    // `body` goes as is; no content type is sent unless set as a header.
    static HttpClient Post(std::string url, std::string body);

    const std::string& url() const { return url_; }
    const std::string& method() const { return method_; }

    // Sent in the order set; setting a name again replaces its value. Names must be tokens and
    // values must not hold line breaks (ArgumentError).
    void SetRequestHeader(std::string_view name, std::string_view value);
    void SetUserAgent(std::string userAgent) { userAgent_ = std::move(userAgent); }
    // Asks for the bytes from `from` to the end ("Range: bytes=from-").
    void SetRange(uint64_t from) { rangeFrom_ = from; }
    // In milliseconds; 0 or below: none. The connect time-out bounds opening the connection; the
    // read-write time-out bounds every wait for the peer once connected, the answer's head included.
    void SetConnectTimeout(int milliseconds) { connectTimeoutMs_ = milliseconds; }
    void SetReadWriteTimeout(int milliseconds) { readWriteTimeoutMs_ = milliseconds; }
    // Accepts gzip and deflate answers and decodes them before the body handler sees them.
    void SetAcceptEncodings(bool accept) { acceptEncodings_ = accept; }
    // Stopping the token ends a run at once, whatever it waits for (connecting, a silent or a
    // trickling peer), with Failure::Canceled; a run on a stopped token sends nothing.
    void SetStopToken(std::stop_token stop) { stop_ = std::move(stop); }

    // Runs the request to its end on this thread. Can run again; each run is a new request.
    Response Send(const BodyHandler& body = {}, const HeadHandler& head = {}) const;

private:
    HttpClient(std::string url, std::string method) : url_(std::move(url)), method_(std::move(method)) {}

    std::string url_;
    std::string method_;
    std::string upload_;
    Headers requestHeaders_;
    std::string userAgent_;
    std::optional<uint64_t> rangeFrom_;
    int connectTimeoutMs_ = 0;
    int readWriteTimeoutMs_ = 0;
    bool acceptEncodings_ = false;
    std::stop_token stop_;
};

}  // namespace Engine
