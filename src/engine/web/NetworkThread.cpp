#include "engine/web/NetworkThread.h"

#include <curl/curl.h>

#include <algorithm>

#include "engine/web/CurlCommon.h"
#include "engine/web/WebTransfer.h"

namespace Engine {

namespace {
CURLM* Multi(void* m) { return static_cast<CURLM*>(m); }
}  // namespace

NetworkThread::NetworkThread() {
    CurlCommon::GlobalInit();
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { Run(); });
}

NetworkThread::~NetworkThread() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    curl_multi_wakeup(Multi(multi_));
    thread_.join();
    curl_multi_cleanup(Multi(multi_));
}

NetworkThread& NetworkThread::Shared() {
    static NetworkThread thread;
    return thread;
}

void NetworkThread::Start(std::shared_ptr<WebTransfer> transfer) { Post(Op::Start, std::move(transfer)); }
void NetworkThread::Cancel(std::shared_ptr<WebTransfer> transfer) { Post(Op::Cancel, std::move(transfer)); }
void NetworkThread::Resume(std::shared_ptr<WebTransfer> transfer) { Post(Op::Resume, std::move(transfer)); }

void NetworkThread::Post(Op op, std::shared_ptr<WebTransfer> transfer) {
    {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        inbox_.push_back({op, std::move(transfer)});
    }
    curl_multi_wakeup(Multi(multi_));
}

void NetworkThread::Run() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stop_) break;
            work_.swap(inbox_);
        }
        for (auto& c : work_) Apply(c);
        work_.clear();  // keeps its storage

        int running = 0;
        curl_multi_perform(Multi(multi_), &running);
        Reap();
        // Sleeps until a socket is ready, a libcurl timer is due or a command arrives.
        curl_multi_poll(Multi(multi_), nullptr, 0, 1000, nullptr);
    }
    for (auto& t : running_) curl_multi_remove_handle(Multi(multi_), t->easy());
    running_.clear();
    std::lock_guard lock(mutex_);
    inbox_.clear();
}

void NetworkThread::Apply(Command& c) {
    WebTransfer* t = c.transfer.get();
    const bool isRunning = std::find(running_.begin(), running_.end(), c.transfer) != running_.end();
    switch (c.op) {
        case Op::Start:
            if (isRunning) return;
            curl_multi_add_handle(Multi(multi_), t->easy());
            running_.push_back(std::move(c.transfer));
            return;
        case Op::Cancel:
            if (isRunning) Remove(t);
            return;
        case Op::Resume:
            // May hand the kept bytes over at once, from inside this call.
            if (isRunning) curl_easy_pause(t->easy(), CURLPAUSE_CONT);
            return;
    }
}

void NetworkThread::Remove(WebTransfer* t) {
    curl_multi_remove_handle(Multi(multi_), t->easy());
    auto it = std::find_if(running_.begin(), running_.end(), [t](const auto& p) { return p.get() == t; });
    if (it != running_.end()) running_.erase(it);
}

void NetworkThread::Reap() {
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(Multi(multi_), &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        WebTransfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        const CURLcode code = msg->data.result;
        if (!t) continue;
        t->End(code);
        Remove(t);  // msg is not used after this
    }
}

}  // namespace Engine
