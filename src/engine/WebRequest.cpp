#include "engine/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <set>

namespace Engine {

struct WebRequest::Transfer {
    static size_t OnWrite(char* ptr, size_t size, size_t nmemb, void* user);
    static size_t OnHeader(char* ptr, size_t size, size_t nmemb, void* user);
    static void Complete(WebRequest* r, CURLcode code);
};

namespace {

constexpr long kReceiveBufferSize = 1 << 20;

struct Hooks {
    std::mutex mutex;
    std::map<std::string, uint16_t> mapped;
    std::set<std::string> unresolvable;
    std::function<void(const WebRequest&)> observer;
};

Hooks& TheHooks() {
    static Hooks h;
    return h;
}

struct Pump {
    CURLM* multi = nullptr;
    std::vector<WebRequest*> active;                      // sent and not finished
    std::vector<std::shared_ptr<WebRequest>> pinned;      // kept alive while callbacks run
    std::vector<std::shared_ptr<WebRequest>> pendingAdd;  // sent from inside a callback
    bool performing = false;

    Pump() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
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

std::string ToLower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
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
    Detach();
    MarkDestroyed();
}

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
    if (!IsToken(name)) throw ArgumentError("invalid request header name: " + std::string(name));
    if (value.find_first_of("\r\n") != std::string_view::npos)
        throw ArgumentError("invalid value for request header " + std::string(name));
    if (sent_) throw ArgumentError("request headers cannot change once the request is sent");
    for (auto& [k, v] : requestHeaders_)
        if (EqualsNoCase(k, name)) {
            v = std::string(value);
            return;
        }
    requestHeaders_.emplace_back(std::string(name), std::string(value));
}

std::string WebRequest::GetRequestHeader(std::string_view name) const {
    for (auto& [k, v] : requestHeaders_)
        if (EqualsNoCase(k, name)) return v;
    return {};
}

std::string WebRequest::GetResponseHeader(std::string_view name) const {
    for (auto& [k, v] : responseHeaders_)
        if (EqualsNoCase(k, name)) return v;
    return {};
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
    const std::string host = HostOf(url_);
    uint16_t mappedPort = 0;
    std::function<void(const WebRequest&)> observer;
    {
        auto& hooks = TheHooks();
        std::lock_guard lock(hooks.mutex);
        if (hooks.unresolvable.count(host)) forcedResolveFailure_ = true;
        auto it = hooks.mapped.find(host);
        if (it != hooks.mapped.end()) mappedPort = it->second;
        observer = hooks.observer;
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
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    if (timeoutSeconds_ > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds_));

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

    curl_slist* list = nullptr;
    bool hasContentType = false;
    for (auto& [k, v] : requestHeaders_) {
        if (EqualsNoCase(k, "Content-Type")) hasContentType = true;
        // "Name;" is how an empty value is sent; "Name:" would drop the header.
        std::string line = v.empty() ? k + ";" : k + ": " + v;
        list = curl_slist_append(list, line.c_str());
    }
    // No content type unless the caller set one, and no waiting for 100-continue on big bodies.
    if (!hasContentType) list = curl_slist_append(list, "Content-Type:");
    list = curl_slist_append(list, "Expect:");
    headerList_ = list;
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);

    if (mappedPort) {
        std::string to = host + "::127.0.0.1:" + std::to_string(mappedPort);
        connectTo_ = curl_slist_append(nullptr, to.c_str());
        curl_easy_setopt(e, CURLOPT_CONNECT_TO, static_cast<curl_slist*>(connectTo_));
        curl_easy_setopt(e, CURLOPT_PROXY, "");
    }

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
    if (connectTo_) {
        curl_slist_free_all(static_cast<curl_slist*>(connectTo_));
        connectTo_ = nullptr;
    }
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
    std::string_view line(ptr, n);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response (after 100-continue, say): forget the headers of the one before.
        r->responseHeaders_.clear();
        r->statusLine_ = std::string(Trim(line));
        auto sp = line.find(' ');
        if (sp != std::string_view::npos) {
            long code = 0;
            for (size_t i = sp + 1; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i)
                code = code * 10 + (line[i] - '0');
            r->status_ = code;
        }
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        r->responseHeaders_.emplace_back(std::string(Trim(line.substr(0, colon))),
                                         std::string(Trim(line.substr(colon + 1))));
    }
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
    r->Finish(Result::ConnectionError, ConnectionErrorText(code, detail.c_str()));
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

void WebRequest::TestHook::MapHost(const std::string& host, uint16_t port) {
    auto& h = TheHooks();
    std::lock_guard lock(h.mutex);
    h.mapped[ToLower(host)] = port;
}

void WebRequest::TestHook::FailResolve(const std::string& host) {
    auto& h = TheHooks();
    std::lock_guard lock(h.mutex);
    h.unresolvable.insert(ToLower(host));
}

void WebRequest::TestHook::Reset() {
    auto& h = TheHooks();
    std::lock_guard lock(h.mutex);
    h.mapped.clear();
    h.unresolvable.clear();
    h.observer = nullptr;
}

void WebRequest::TestHook::ObserveSend(std::function<void(const WebRequest&)> observer) {
    auto& h = TheHooks();
    std::lock_guard lock(h.mutex);
    h.observer = std::move(observer);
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

}  // namespace Engine
