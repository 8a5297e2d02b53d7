#include "engine/web/HttpClient.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stop_token>

#include "engine/web/CurlCommon.h"
#include "engine/web/WebRequest.h"

namespace Engine {

namespace {

using Clock = std::chrono::steady_clock;

// The state of one run, reached from libcurl's callbacks.
struct Transfer {
    CURL* easy = nullptr;
    HttpClient::Response response;
    const HttpClient::BodyHandler* body = nullptr;
    const HttpClient::HeadHandler* head = nullptr;
    const std::stop_token* stop = nullptr;
    int readWriteTimeoutMs = 0;
    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastDown = 0, lastUp = 0;
    bool headDone = false;
    bool stopped = false;
    bool timedOut = false;
    bool canceled = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

void Touch(Transfer& t) { t.lastActivity = Clock::now(); }

int64_t ContentLength(const HttpClient::Headers& headers) {
    const std::string value = CurlCommon::FindHeader(headers, "Content-Length");
    if (value.empty()) return -1;
    try {
        const long long n = std::stoll(value);
        return n >= 0 ? n : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

size_t OnHeader(char* ptr, size_t size, size_t nmemb, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * nmemb;
    Touch(t);
    auto& r = t.response;
    if (!CurlCommon::ReadHeaderLine(std::string_view(ptr, n), r.status, r.statusLine, r.headers)) return n;
    if (r.status < 200) return n;  // the end of an interim head such as 100-continue
    t.headDone = true;
    r.contentLength = ContentLength(r.headers);
    if (*t.head && !(*t.head)(r)) {
        t.stopped = true;
        return 0;
    }
    return n;
}

size_t OnWrite(char* ptr, size_t size, size_t nmemb, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * nmemb;
    Touch(t);
    if (!*t.body) {
        t.response.body.append(ptr, n);
        return n;
    }
    if (!(*t.body)(ptr, n)) {
        t.stopped = true;
        return 0;
    }
    return n;
}

// libcurl calls this often while data flows and about once a second while it waits, which is the
// resolution of the read-write time-out.
int OnProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto& t = *static_cast<Transfer*>(user);
    if (t.stop->stop_requested()) {
        t.canceled = true;
        return 1;
    }
    curl_off_t connectedAt = 0;
    curl_easy_getinfo(t.easy, CURLINFO_CONNECT_TIME_T, &connectedAt);
    if (dlnow != t.lastDown || ulnow != t.lastUp || connectedAt == 0) {
        // Moving data, or still connecting (the connect time-out's part): not idle.
        t.lastDown = dlnow;
        t.lastUp = ulnow;
        Touch(t);
        return 0;
    }
    if (t.readWriteTimeoutMs > 0 && Clock::now() - t.lastActivity > std::chrono::milliseconds(t.readWriteTimeoutMs)) {
        t.timedOut = true;
        return 1;
    }
    return 0;
}

HttpClient::Response CanceledResponse() {
    HttpClient::Response r;
    r.failure = HttpClient::Failure::Canceled;
    r.error = "Request canceled";
    return r;
}

// libcurl's blocking loop, but with a wait that can be woken: stopping the token wakes it from the
// cancelling thread, so a cancel never waits for a silent peer or the next progress call.
CURLcode Perform(CURL* easy, Transfer& t) {
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), &curl_multi_cleanup);
    if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
    CURLcode result = CURLE_OK;
    auto fail = [&](CURLMcode mc) {
        std::snprintf(t.errorBuffer, sizeof t.errorBuffer, "%s", curl_multi_strerror(mc));
        result = CURLE_RECV_ERROR;
    };
    {
        // Destroyed before the handle goes: no wake-up can reach a cleaned-up handle.
        std::stop_callback wake(*t.stop, [m = multi.get()] { curl_multi_wakeup(m); });
        for (;;) {
            if (t.stop->stop_requested()) {
                t.canceled = true;
                break;
            }
            int running = 0;
            if (const CURLMcode mc = curl_multi_perform(multi.get(), &running); mc != CURLM_OK) {
                fail(mc);
                break;
            }
            if (running == 0) {
                int left = 0;
                while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
                    if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) result = msg->data.result;
                break;
            }
            // At most a second between looks, as libcurl's own loop: the read-write time-out and
            // the progress callback keep their pace.
            if (const CURLMcode mc = curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr); mc != CURLM_OK) {
                fail(mc);
                break;
            }
        }
    }
    curl_multi_remove_handle(multi.get(), easy);
    return result;
}

HttpClient::Failure Classify(CURLcode code) {
    using F = HttpClient::Failure;
    switch (code) {
        case CURLE_OK: return F::None;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return F::NameResolution;
        case CURLE_COULDNT_CONNECT: return F::ConnectFailure;
        case CURLE_OPERATION_TIMEDOUT: return F::Timeout;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING: return F::ConnectionClosed;
        default: return F::Other;
    }
}

}  // namespace

std::string_view HttpClient::FailureName(Failure failure) {
    switch (failure) {
        case Failure::None: return "None";
        case Failure::NameResolution: return "NameResolutionFailure";
        case Failure::ConnectFailure: return "ConnectFailure";
        case Failure::Timeout: return "Timeout";
        case Failure::ConnectionClosed: return "ConnectionClosed";
        case Failure::Stopped: return "Stopped";
        case Failure::Canceled: return "RequestCanceled";
        case Failure::Other: break;
    }
    return "UnknownError";
}

std::string HttpClient::Response::reason() const {
    // "HTTP/1.1 206 Partial Content": what follows the code.
    const auto code = statusLine.find(' ');
    if (code == std::string::npos) return {};
    const auto text = statusLine.find(' ', code + 1);
    return text == std::string::npos ? std::string() : statusLine.substr(text + 1);
}

std::string HttpClient::Response::protocolError() const {
    return CurlCommon::ProtocolErrorText(status, statusLine);
}

std::string HttpClient::Response::GetHeader(std::string_view name) const {
    return CurlCommon::FindHeader(headers, name);
}

HttpClient HttpClient::Get(std::string url) { return HttpClient(std::move(url), "GET"); }

HttpClient HttpClient::Post(std::string url, std::string body) {
    HttpClient c(std::move(url), "POST");
    c.upload_ = std::move(body);
    return c;
}

void HttpClient::SetRequestHeader(std::string_view name, std::string_view value) {
    CurlCommon::CheckRequestHeader(name, value);
    CurlCommon::SetHeader(requestHeaders_, name, value);
}

HttpClient::Response HttpClient::Send(const BodyHandler& body, const HeadHandler& head) const {
    if (stop_.stop_requested()) return CanceledResponse();
    CurlCommon::GlobalInit();
    CurlCommon::Route route(url_);
    if (route.unresolvable()) {
        Response r;
        r.failure = Failure::NameResolution;
        r.error = std::string(WebRequest::kCannotResolve);
        return r;
    }

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(CurlCommon::RequestHeaderList(requestHeaders_),
                                                                        &curl_slist_free_all);
    Transfer t;
    t.easy = easy.get();
    t.body = &body;
    t.head = &head;
    t.stop = &stop_;
    t.readWriteTimeoutMs = readWriteTimeoutMs_;

    CURL* e = easy.get();
    CurlCommon::ConfigureEasy(e, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    route.Apply(e);
    if (method_ == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, upload_.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(upload_.size()));
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    if (!userAgent_.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, userAgent_.c_str());
    const std::string range = rangeFrom_ ? std::to_string(*rangeFrom_) + "-" : std::string();
    if (rangeFrom_) curl_easy_setopt(e, CURLOPT_RANGE, range.c_str());
    if (acceptEncodings_) curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    if (connectTimeoutMs_ > 0) curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeoutMs_));
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = Perform(e, t);
    Response& r = t.response;
    if (t.canceled) {
        r = CanceledResponse();
    } else if (t.timedOut) {
        r.failure = Failure::Timeout;
        r.error = CurlCommon::ConnectionErrorText(CURLE_OPERATION_TIMEDOUT, nullptr);
    } else if (t.stopped) {
        r.failure = Failure::Stopped;
        r.error = "Request stopped by its handler";
    } else if (code != CURLE_OK) {
        r.failure = Classify(code);
        r.error = CurlCommon::ConnectionErrorText(code, t.errorBuffer);
    }
    return std::move(r);
}

}  // namespace Engine
