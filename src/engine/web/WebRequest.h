#pragma once
// An HTTP request whose bytes move on the engine's network thread while its download handler and
// its completion are seen on the main thread only: PumpAll, once a frame, hands each request what
// arrived, in order (head, data, end), within a per-frame budget, so a large body never stalls a
// frame. Owners hold the request through a shared_ptr; releasing the last one releases the request
// (a transfer still running is dropped).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Waitable.h"
#include "engine/web/LoopbackHook.h"
#include "engine/web/WebDownloadHandler.h"

namespace Engine {

class WebTransfer;

class WebRequest : public Object, public Waitable, public std::enable_shared_from_this<WebRequest> {
    ENGINE_TYPE_NAME("Engine.WebRequest")

public:
    enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

    static constexpr int kDefaultTimeoutSeconds = 0;  // no time-out unless one is set

    static std::shared_ptr<WebRequest> Create(std::string url, std::string method = "GET");
    static std::shared_ptr<WebRequest> Get(std::string url) { return Create(std::move(url), "GET"); }
    static std::shared_ptr<WebRequest> Head(std::string url) { return Create(std::move(url), "HEAD"); }
    // A POST whose body is `body` as is; no content type is set unless the caller sets one.
    static std::shared_ptr<WebRequest> Post(std::string url, std::string body);

    ~WebRequest() override;

    const std::string& url() const { return url_; }
    const std::string& method() const { return method_; }

    // Request headers, sent in the order set; setting a name again replaces its value. Names must be
    // tokens and values must not hold line breaks (ArgumentError), so no header can smuggle another.
    void SetRequestHeader(std::string_view name, std::string_view value);
    std::string GetRequestHeader(std::string_view name) const;
    // Whole-request time-out in seconds; 0 or below: none.
    void SetTimeout(int seconds) { timeoutSeconds_ = seconds; }
    int timeout() const { return timeoutSeconds_; }
    // Redirects followed (over http and https only); 0, the default: a redirect is the answer.
    void SetRedirectLimit(int count) { redirectLimit_ = count; }
    int redirectLimit() const { return redirectLimit_; }
    void SetUploadData(std::string body) { upload_ = std::move(body); }
    const std::string& uploadData() const { return upload_; }
    // Without a handler the body is discarded.
    void SetDownloadHandler(std::shared_ptr<DownloadHandler> handler) { handler_ = std::move(handler); }
    const std::shared_ptr<DownloadHandler>& downloadHandler() const { return handler_; }

    // Starts the transfer on the network thread; PumpAll delivers it. Sending twice is an ArgumentError.
    void Send();
    // Stops a running transfer: it ends as a connection error "Request aborted". Harmless when the
    // request has ended or was never sent.
    void Abort();

    bool IsDone() const override { return done_; }
    bool isDone() const { return done_; }
    Result result() const { return result_; }
    // Empty on success; otherwise what went wrong, for people.
    const std::string& error() const { return error_; }
    // The status of the last response, 0 while none has arrived.
    long responseCode() const { return status_; }
    // Response header by name (case-insensitive), empty when absent.
    std::string GetResponseHeader(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& responseHeaders() const { return responseHeaders_; }
    uint64_t downloadedBytes() const { return downloaded_; }
    float downloadProgress() const;

    // Hands every running request what its transfer received, oldest first, and finishes those
    // whose transfer ended, until the budget of this call is spent (what is left waits for the next
    // call). The runtime calls it once a frame before the components' Update.
    static void PumpAll();
    // The budget of one PumpAll: bytes handed to handlers and time spent in them. At least one
    // block is handed over per call, so a transfer always moves.
    static void SetDeliveryBudget(size_t bytes, double seconds);
    static constexpr size_t kDefaultBudgetBytes = 32u << 20;
    static constexpr double kDefaultBudgetSeconds = 0.010;
    // Requests sent and not yet finished.
    static size_t ActiveCount();

    // The loopback hook for tests, the same one the blocking HttpClient follows, plus a look at every
    // request as it is sent, on the sending thread: what was asked of the transfer.
    struct TestHook : LoopbackHook {
        static void ObserveSend(std::function<void(const WebRequest&)> observer);
        // Clears the mapped and unresolvable hosts and the observer.
        static void Reset();
    };

    // The error text of a failed name resolution.
    static constexpr std::string_view kCannotResolve = "Cannot resolve destination host";

    // What PumpAll does to one request; not for general use.
    struct Delivery;

private:
    WebRequest(std::string url, std::string method);
    void Finish(Result result, std::string error);
    void AnnounceLength();
    void Detach();

    std::string url_;
    std::string method_;
    std::vector<std::pair<std::string, std::string>> requestHeaders_;
    std::string upload_;
    std::shared_ptr<DownloadHandler> handler_;
    int timeoutSeconds_ = kDefaultTimeoutSeconds;
    int redirectLimit_ = 0;

    std::shared_ptr<WebTransfer> transfer_;  // while the transfer runs
    bool sent_ = false;
    bool done_ = false;
    bool lengthAnnounced_ = false;
    bool forcedResolveFailure_ = false;
    Result result_ = Result::InProgress;
    std::string error_;
    long status_ = 0;
    std::string statusLine_;
    std::vector<std::pair<std::string, std::string>> responseHeaders_;
    uint64_t downloaded_ = 0;
    uint64_t expected_ = 0;
};

}  // namespace Engine
