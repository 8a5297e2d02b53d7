#include "engine/web/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>

#include "engine/core/Guard.h"
#include "engine/core/Runtime.h"
#include "engine/web/CurlCommon.h"
#include "engine/web/NetworkThread.h"
#include "engine/web/WebTransfer.h"

namespace Engine {

namespace {

// What tests see of every request as it is sent (WebRequest::TestHook::ObserveSend).
struct SendObserver {
    std::mutex mutex;
    std::function<void(const WebRequest&)> observer;
};

SendObserver& TheSendObserver() {
    static SendObserver o;
    return o;
}

// The main thread's side of all requests.
struct Pump {
    std::vector<WebRequest*> active;                  // sent and not finished
    std::vector<std::shared_ptr<WebRequest>> pinned;  // kept alive while handlers run
    WebTransfer::Event event;                         // reused for every delivery
    size_t budgetBytes = WebRequest::kDefaultBudgetBytes;
    double budgetSeconds = WebRequest::kDefaultBudgetSeconds;
    size_t nextFirst = 0;  // who goes first, in turn, so one large body cannot starve the others
    bool delivering = false;

    Pump() { NetworkThread::Shared(); }  // started first, so it is stopped last
};

Pump& ThePump() {
    static Pump p;
    return p;
}

// What one PumpAll may still hand over.
struct Budget {
    size_t bytes = 0;
    std::chrono::steady_clock::time_point deadline;
    size_t limit = 0;
    bool Spent() const { return bytes > 0 && (bytes >= limit || std::chrono::steady_clock::now() >= deadline); }
    // The largest block still allowed.
    size_t Room() const { return bytes >= limit ? 0 : limit - bytes; }
};

}  // namespace

struct WebRequest::Delivery {
    static void Run(WebRequest& r, Budget& budget);
    // Hands over the next slice of the block in hand.
    static void Slice(WebRequest& r, const std::shared_ptr<WebTransfer>& t, Budget& budget);
    static void End(WebRequest& r, TransferEnd& end);
    static std::string ProtocolErrorText(const WebRequest& r) {
        return CurlCommon::ProtocolErrorText(r.status_, r.statusLine_);
    }
};

std::shared_ptr<WebRequest> WebRequest::Create(std::string url, std::string method) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), std::move(method)));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body) {
    auto r = Create(std::move(url), "POST");
    r->SetUploadData(std::move(body));
    return r;
}

WebRequest::WebRequest(std::string url, std::string method)
    : Object(url), url_(std::move(url)), method_(std::move(method)) {
    ThePump();  // the pump and the network thread must outlive every request
}

WebRequest::~WebRequest() {
    Detach();
    MarkDestroyed();
}

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
    CurlCommon::CheckRequestHeader(name, value);
    if (sent_) throw ArgumentError("request headers cannot change once the request is sent");
    CurlCommon::SetHeader(requestHeaders_, name, value);
}

std::string WebRequest::GetRequestHeader(std::string_view name) const {
    return CurlCommon::FindHeader(requestHeaders_, name);
}

std::string WebRequest::GetResponseHeader(std::string_view name) const {
    return CurlCommon::FindHeader(responseHeaders_, name);
}

float WebRequest::downloadProgress() const {
    if (done_) return 1.0f;
    if (expected_ == 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(downloaded_) / static_cast<double>(expected_)));
}

void WebRequest::Send() {
    if (sent_) throw ArgumentError("web request sent twice: " + url_);
    sent_ = true;
    auto& pump = ThePump();
    auto route = std::make_unique<CurlCommon::Route>(url_);
    forcedResolveFailure_ = route->unresolvable();
    std::function<void(const WebRequest&)> observer;
    {
        auto& o = TheSendObserver();
        std::lock_guard lock(o.mutex);
        observer = o.observer;
    }
    if (observer) observer(*this);
    pump.active.push_back(this);
    // A forced resolve failure ends in the next pump, as a real resolver failure would.
    if (forcedResolveFailure_) return;

    CURL* e = curl_easy_init();
    curl_easy_setopt(e, CURLOPT_URL, url_.c_str());
    if (timeoutSeconds_ > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds_));
    if (redirectLimit_ > 0) {
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(redirectLimit_));
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    }
    if (method_ == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (method_ == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (method_ != "POST") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method_.c_str());
    }
    if (method_ == "POST" || !upload_.empty()) {
        // The transfer keeps its own copy: the request may be released while the body is sent.
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(upload_.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, upload_.data());
    }
    curl_slist* list = CurlCommon::RequestHeaderList(requestHeaders_);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);
    route->Apply(e);
    transfer_ = std::make_shared<WebTransfer>(e, list, std::move(route), redirectLimit_ > 0);
    NetworkThread::Shared().Start(transfer_);
}

void WebRequest::Abort() {
    if (!sent_ || done_) return;
    Detach();
    Finish(Result::ConnectionError, "Request aborted");
}

void WebRequest::Detach() {
    if (transfer_) {
        transfer_->Cancel();
        NetworkThread::Shared().Cancel(std::move(transfer_));  // leaves transfer_ empty
    }
    auto& active = ThePump().active;
    auto it = std::find(active.begin(), active.end(), this);
    if (it != active.end()) active.erase(it);
}

void WebRequest::AnnounceLength() {
    if (lengthAnnounced_) return;
    lengthAnnounced_ = true;
    if (handler_) Guard([&] { handler_->ReceiveContentLength(expected_); });
}

void WebRequest::Finish(Result result, std::string error) {
    done_ = true;
    result_ = result;
    error_ = std::move(error);
    if (result == Result::Success && handler_) Guard([&] { handler_->CompleteContent(); });
}

void WebRequest::Delivery::Run(WebRequest& r, Budget& budget) {
    if (r.forcedResolveFailure_) {
        r.Detach();
        return r.Finish(Result::ConnectionError, std::string(kCannotResolve));
    }
    const std::shared_ptr<WebTransfer> t = r.transfer_;
    if (!t) return;
    auto& ev = ThePump().event;
    while (!r.done_ && !budget.Spent()) {
        if (t->handing.bytes) {
            Slice(r, t, budget);
            continue;
        }
        if (!t->Next(ev)) break;
        switch (ev.kind) {
            case WebTransfer::Event::Kind::Head:
                if (ev.head.status) r.status_ = ev.head.status;
                r.statusLine_ = std::move(ev.head.statusLine);
                r.responseHeaders_ = std::move(ev.head.headers);
                r.expected_ = ev.head.contentLength;
                break;
            case WebTransfer::Event::Kind::Data:
                t->handing = std::move(ev.chunk);
                t->handed = 0;
                break;
            case WebTransfer::Event::Kind::End: End(r, ev.end); break;
            case WebTransfer::Event::Kind::None: break;
        }
    }
}

void WebRequest::Delivery::Slice(WebRequest& r, const std::shared_ptr<WebTransfer>& t, Budget& budget) {
    // Blocks go out in slices, so the time budget is overrun by one slice at most.
    constexpr size_t kSlice = 256u << 10;
    const size_t n = std::min({t->handing.size - t->handed, kSlice, budget.bytes == 0 ? SIZE_MAX : budget.Room()});
    const uint8_t* data = t->handing.bytes.get() + t->handed;
    r.AnnounceLength();
    bool accepted = !r.done_;
    if (accepted) {
        r.downloaded_ += n;
        // A handler that throws is logged and counts as one that refused the data.
        if (r.handler_) {
            accepted = false;
            Guard([&] { accepted = r.handler_->ReceiveData(data, n); });
        }
    }
    budget.bytes += n;
    t->handed += n;
    const bool whole = t->handed == t->handing.size;
    const bool resume = whole && t->Release(t->handing);
    if (r.done_) return;  // aborted from a handler step
    if (!accepted) {
        r.Detach();
        // An error status wins over the refusal: callers need the status.
        if (r.status_ >= 400) return r.Finish(Result::ProtocolError, ProtocolErrorText(r));
        return r.Finish(Result::DataProcessingError, "Data Processing Error, see Download Handler error");
    }
    if (resume) NetworkThread::Shared().Resume(t);
}

void WebRequest::Delivery::End(WebRequest& r, TransferEnd& end) {
    if (r.status_ > 0) r.AnnounceLength();
    if (r.done_) return;
    r.Detach();
    if (end.code != CURLE_OK) return r.Finish(Result::ConnectionError, CurlCommon::ConnectionErrorText(end.code, end.detail.c_str()));
    if (r.status_ >= 400) return r.Finish(Result::ProtocolError, ProtocolErrorText(r));
    r.Finish(Result::Success, {});
}

void WebRequest::PumpAll() {
    auto& pump = ThePump();
    if (pump.active.empty() || pump.delivering) return;
    pump.delivering = true;
    const size_t n = pump.active.size();
    const size_t first = pump.nextFirst++ % n;
    for (size_t i = 0; i < n; ++i) pump.pinned.push_back(pump.active[(first + i) % n]->shared_from_this());
    Budget budget;
    budget.limit = pump.budgetBytes;
    budget.deadline = std::chrono::steady_clock::now() +
                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(pump.budgetSeconds));
    for (auto& r : pump.pinned)
        if (!r->done_) Delivery::Run(*r, budget);
    pump.delivering = false;
    pump.pinned.clear();  // may release requests whose owners let go meanwhile
}

void WebRequest::SetDeliveryBudget(size_t bytes, double seconds) {
    auto& pump = ThePump();
    pump.budgetBytes = bytes;
    pump.budgetSeconds = seconds;
}

size_t WebRequest::ActiveCount() { return ThePump().active.size(); }

void WebRequest::TestHook::Reset() {
    LoopbackHook::Reset();
    ObserveSend(nullptr);
}

void WebRequest::TestHook::ObserveSend(std::function<void(const WebRequest&)> observer) {
    auto& o = TheSendObserver();
    std::lock_guard lock(o.mutex);
    o.observer = std::move(observer);
}

bool DownloadHandlerBuffer::ReceiveData(const uint8_t* data, size_t length) {
    data_.append(reinterpret_cast<const char*>(data), length);
    return true;
}

void DownloadHandlerBuffer::ReceiveContentLength(uint64_t length) {
    expected_ = length;
    // Trust the announced length only so far: a bogus header must not reserve gigabytes.
    constexpr uint64_t kMaxReserve = 64ull << 20;
    data_.reserve(static_cast<size_t>(std::min(length, kMaxReserve)));
}

float DownloadHandlerBuffer::GetProgress() const {
    if (expected_ == 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(data_.size()) / static_cast<double>(expected_)));
}

namespace {
// Every frame hands the requests what the network thread has for them, ahead of the frame pumps.
const bool registered = [] {
    Runtime::SetNetworkPump(&WebRequest::PumpAll);
    return true;
}();
}  // namespace

}  // namespace Engine
