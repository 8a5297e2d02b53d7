#include "engine/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <functional>
#include <mutex>

#include "engine/CurlCommon.h"

namespace Engine {

struct WebRequest::Transfer {
    static size_t OnWrite(char* ptr, size_t size, size_t nmemb, void* user);
    static size_t OnHeader(char* ptr, size_t size, size_t nmemb, void* user);
    static void Complete(WebRequest* r, CURLcode code);
};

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

struct Pump {
    CURLM* multi = nullptr;
    std::vector<WebRequest*> active;                      // sent and not finished
    std::vector<std::shared_ptr<WebRequest>> pinned;      // kept alive while callbacks run
    std::vector<std::shared_ptr<WebRequest>> pendingAdd;  // sent from inside a callback
    bool performing = false;

    Pump() {
        CurlCommon::GlobalInit();
        multi = curl_multi_init();
    }
    ~Pump() {
        // Requests that outlive the pump (static owners) must not touch it afterwards.
        if (multi) curl_multi_cleanup(multi);
        multi = nullptr;
    }
};

Pump& ThePump() {
    static Pump p;
    return p;
}

}  // namespace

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
    ThePump();  // the pump must outlive every request
}

WebRequest::~WebRequest() {
    // Drops a running transfer without Finish, so the handler gets no further call.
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
    // Any ending counts as 1, a failed or aborted one too; until then an unannounced length reads
    // as 0.
    if (done_) return 1.0f;
    if (expected_ == 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(downloaded_) / static_cast<double>(expected_)));
}

void WebRequest::Send() {
    if (sent_) throw ArgumentError("web request sent twice: " + url_);
    sent_ = true;
    auto& pump = ThePump();
    route_ = std::make_unique<CurlCommon::Route>(url_);
    forcedResolveFailure_ = route_->unresolvable();
    std::function<void(const WebRequest&)> observer;
    {
        auto& o = TheSendObserver();
        std::lock_guard lock(o.mutex);
        observer = o.observer;
    }
    if (observer) observer(*this);
    if (forcedResolveFailure_) {
        // Fails in the next pump, as a real resolver failure would.
        pump.active.push_back(this);
        return;
    }

    CURL* e = curl_easy_init();
    easy_ = e;
    curl_easy_setopt(e, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, this);
    CurlCommon::ConfigureEasy(e, errorBuffer_);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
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
    } else {
        if (method_ != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method_.c_str());
    }
    if (method_ == "POST" || !upload_.empty()) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, upload_.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(upload_.size()));
    }

    auto* list = CurlCommon::RequestHeaderList(requestHeaders_);
    headerList_ = list;
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);
    route_->Apply(e);

    pump.active.push_back(this);
    if (pump.performing) pump.pendingAdd.push_back(shared_from_this());
    else curl_multi_add_handle(pump.multi, e);
}

void WebRequest::Abort() {
    if (!sent_ || done_) return;
    abortRequested_ = true;
    // Inside the pump the transfer cannot be removed; the pump ends it right after.
    if (ThePump().performing) return;
    Detach();
    Finish(Result::ConnectionError, "Request aborted");
}

void WebRequest::Detach() {
    auto& pump = ThePump();
    if (easy_) {
        if (pump.multi) curl_multi_remove_handle(pump.multi, static_cast<CURL*>(easy_));
        curl_easy_cleanup(static_cast<CURL*>(easy_));
        easy_ = nullptr;
    }
    if (headerList_) {
        curl_slist_free_all(static_cast<curl_slist*>(headerList_));
        headerList_ = nullptr;
    }
    route_.reset();
    auto it = std::find(pump.active.begin(), pump.active.end(), this);
    if (it != pump.active.end()) pump.active.erase(it);
}

void WebRequest::AnnounceLength() {
    if (lengthAnnounced_) return;
    lengthAnnounced_ = true;
    if (easy_) {
        curl_off_t length = -1;
        curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        expected_ = length > 0 ? static_cast<uint64_t>(length) : 0;
        long code = 0;
        curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &code);
        if (code) status_ = code;
    }
    if (handler_) handler_->ReceiveContentLength(expected_);
}

void WebRequest::Finish(Result result, std::string error) {
    done_ = true;
    result_ = result;
    error_ = std::move(error);
    if (result == Result::Success && handler_) handler_->CompleteContent();
}

size_t WebRequest::Transfer::OnWrite(char* ptr, size_t size, size_t nmemb, void* user) {
    auto* r = static_cast<WebRequest*>(user);
    const size_t n = size * nmemb;
    if (r->abortRequested_) return 0;
    r->AnnounceLength();
    r->downloaded_ += n;
    if (r->handler_ && !r->handler_->ReceiveData(reinterpret_cast<const uint8_t*>(ptr), n)) {
        r->refused_ = true;
        return 0;
    }
    return r->abortRequested_ ? 0 : n;
}

size_t WebRequest::Transfer::OnHeader(char* ptr, size_t size, size_t nmemb, void* user) {
    auto* r = static_cast<WebRequest*>(user);
    const size_t n = size * nmemb;
    CurlCommon::ReadHeaderLine(std::string_view(ptr, n), r->status_, r->statusLine_, r->responseHeaders_);
    return n;
}

void WebRequest::Transfer::Complete(WebRequest* r, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(r->easy_), CURLINFO_RESPONSE_CODE, &status);
    if (status) r->status_ = status;
    std::string detail = r->errorBuffer_;
    const bool responded = r->status_ > 0;
    if (responded && !r->abortRequested_) r->AnnounceLength();
    r->Detach();

    if (r->abortRequested_) return r->Finish(Result::ConnectionError, "Request aborted");
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && r->refused_)) {
        if (r->status_ >= 400)
            return r->Finish(Result::ProtocolError, r->statusLine_.empty() ? "HTTP/1.1 " + std::to_string(r->status_)
                                                                            : r->statusLine_);
        if (r->refused_)
            return r->Finish(Result::DataProcessingError, "Data Processing Error, see Download Handler error");
        return r->Finish(Result::Success, {});
    }
    r->Finish(Result::ConnectionError, CurlCommon::ConnectionErrorText(code, detail.c_str()));
}

void WebRequest::PumpAll() {
    auto& pump = ThePump();
    if (pump.active.empty() || pump.performing) return;
    pump.pinned.clear();
    for (auto* r : pump.active) pump.pinned.push_back(r->shared_from_this());

    // Forced name-resolution failures of the test hook end here, as a resolver failure would.
    for (auto& r : pump.pinned)
        if (r->forcedResolveFailure_ && !r->done_) {
            r->Detach();
            r->Finish(Result::ConnectionError, std::string(kCannotResolve));
        }

    int running = 0;
    pump.performing = true;
    curl_multi_perform(pump.multi, &running);
    pump.performing = false;

    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(pump.multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        WebRequest* r = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
        CURLcode code = msg->data.result;
        if (r && !r->done_) Transfer::Complete(r, code);
    }

    // Aborts asked for from inside a callback.
    for (auto& r : pump.pinned)
        if (r->abortRequested_ && !r->done_) {
            r->Detach();
            r->Finish(Result::ConnectionError, "Request aborted");
        }
    for (auto& r : pump.pendingAdd)
        if (r->easy_ && !r->done_) curl_multi_add_handle(pump.multi, static_cast<CURL*>(r->easy_));
    pump.pendingAdd.clear();
    pump.pinned.clear();  // may release requests whose owners let go meanwhile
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
    // Kept in full while only the reservation is capped: 3 GiB announced reserves 64 MiB, yet
    // progress still measures against 3 GiB.
    expected_ = length;
    // Trust the announced length only so far: a bogus header must not reserve gigabytes.
    constexpr uint64_t kMaxReserve = 64ull << 20;
    data_.reserve(static_cast<size_t>(std::min(length, kMaxReserve)));
}

float DownloadHandlerBuffer::GetProgress() const {
    if (expected_ == 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(data_.size()) / static_cast<double>(expected_)));
}

}  // namespace Engine
