#include "engine/web/WebTransfer.h"

#include <cstring>

namespace Engine {

ChunkPool::Chunk ChunkPool::Take(size_t need) {
    Chunk c;
    if (need <= kChunkSize) {
        std::lock_guard lock(mutex_);
        if (!free_.empty()) {
            c.bytes = std::move(free_.back());
            free_.pop_back();
        }
    }
    c.capacity = need <= kChunkSize ? kChunkSize : need;
    if (!c.bytes) c.bytes = std::make_unique_for_overwrite<uint8_t[]>(c.capacity);
    inUse_.fetch_add(1, std::memory_order_relaxed);
    return c;
}

void ChunkPool::Give(Chunk chunk) {
    if (!chunk.bytes) return;
    inUse_.fetch_sub(1, std::memory_order_relaxed);
    // Oversized buffers (one write larger than a whole queue) are not kept.
    if (chunk.capacity != kChunkSize) return;
    std::lock_guard lock(mutex_);
    if (free_.size() < kMaxFree) free_.push_back(std::move(chunk.bytes));
}

ChunkPool& ChunkPool::Shared() {
    // Never destroyed: transfers released by static owners give their chunks back at exit.
    static ChunkPool* pool = new ChunkPool;
    return *pool;
}

WebTransfer::WebTransfer(CURL* easy, curl_slist* headerList, std::unique_ptr<CurlCommon::Route> route,
                         bool followsRedirects)
    : easy_(easy), headerList_(headerList), route_(std::move(route)), followsRedirects_(followsRedirects) {
    CurlCommon::ConfigureEasy(easy_, errorBuffer_);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &WebTransfer::OnWrite);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &WebTransfer::OnHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
}

WebTransfer::~WebTransfer() {
    // The network thread has let go of the handle by now: it holds the transfer while it runs.
    curl_easy_cleanup(easy_);
    if (headerList_) curl_slist_free_all(headerList_);
    while (!queue_.empty()) ChunkPool::Shared().Give(queue_.take_front());
    ChunkPool::Shared().Give(std::move(handing));
}

size_t WebTransfer::OnWrite(char* ptr, size_t size, size_t nmemb, void* user) {
    return static_cast<WebTransfer*>(user)->Write(reinterpret_cast<const uint8_t*>(ptr), size * nmemb);
}

size_t WebTransfer::OnHeader(char* ptr, size_t size, size_t nmemb, void* user) {
    auto* t = static_cast<WebTransfer*>(user);
    const size_t n = size * nmemb;
    if (CurlCommon::ReadHeaderLine(std::string_view(ptr, n), t->readStatus_, t->readStatusLine_, t->readHeaders_))
        t->HeadEnded();
    return n;
}

void WebTransfer::HeadEnded() {
    // Without a status line of its own this is no head: the trailers after a chunked body.
    if (readStatusLine_.empty()) return;
    if (readStatus_ < 200) return;  // 100-continue and the like: the answer's head follows
    // libcurl follows a redirect that names its target; its body never reaches the write callback.
    if (followsRedirects_ && readStatus_ >= 300 && readStatus_ < 400 &&
        !CurlCommon::FindHeader(readHeaders_, "Location").empty())
        return;
    std::lock_guard lock(mutex_);
    SnapshotHead();
}

void WebTransfer::SnapshotHead() {
    long code = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &code);
    curl_off_t length = -1;
    curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    head_.status = code ? code : readStatus_;
    head_.statusLine = std::move(readStatusLine_);
    readStatusLine_.clear();
    head_.headers = std::move(readHeaders_);
    head_.contentLength = length > 0 ? static_cast<uint64_t>(length) : 0;
    headReady_ = true;
    headTaken_ = false;  // a later final head (should libcurl read one) replaces the one taken
}

size_t WebTransfer::Write(const uint8_t* data, size_t n) {
    if (cancelled_.load(std::memory_order_relaxed)) return 0;
    std::lock_guard lock(mutex_);
    if (!headReady_) SnapshotHead();
    if (n == 0) return 0;
    size_t tailRoom = 0;
    if (!queue_.empty()) {
        const auto& tail = queue_.back();
        tailRoom = tail.capacity - tail.size;
    }
    const size_t room = tailRoom + (kQueueChunks - queue_.size()) * ChunkPool::kChunkSize;
    if (n > room) {
        if (!queue_.empty()) {
            // libcurl keeps these bytes and hands them over again once the main thread has caught up.
            paused_ = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        // A single write larger than the whole queue: one buffer of its own.
        auto c = ChunkPool::Shared().Take(n);
        std::memcpy(c.bytes.get(), data, n);
        c.size = n;
        queue_.push_back(std::move(c));
        return n;
    }
    size_t done = 0;
    if (tailRoom > 0) {
        auto& tail = queue_.back();
        const size_t k = std::min(tailRoom, n);
        std::memcpy(tail.bytes.get() + tail.size, data, k);
        tail.size += k;
        done = k;
    }
    while (done < n) {
        auto c = ChunkPool::Shared().Take();
        const size_t k = std::min(c.capacity, n - done);
        std::memcpy(c.bytes.get(), data + done, k);
        c.size = k;
        queue_.push_back(std::move(c));
        done += k;
    }
    return n;
}

void WebTransfer::End(CURLcode code) {
    std::lock_guard lock(mutex_);
    if (!headReady_) SnapshotHead();
    end_.code = code;
    end_.detail = errorBuffer_;
    ended_ = true;
}

bool WebTransfer::Next(Event& out) {
    std::lock_guard lock(mutex_);
    if (headReady_ && !headTaken_) {
        headTaken_ = true;
        out.kind = Event::Kind::Head;
        out.head = std::move(head_);
        return true;
    }
    if (!queue_.empty()) {
        out.kind = Event::Kind::Data;
        out.chunk = queue_.take_front();
        return true;
    }
    if (ended_) {
        ended_ = false;  // once
        out.kind = Event::Kind::End;
        out.end = std::move(end_);
        return true;
    }
    out.kind = Event::Kind::None;
    return false;
}

bool WebTransfer::Release(ChunkPool::Chunk& chunk) {
    bool resume = false;
    {
        std::lock_guard lock(mutex_);
        if (paused_ && queue_.size() <= kQueueChunks / 2) {
            paused_ = false;
            resume = true;
        }
    }
    chunk.size = 0;
    ChunkPool::Shared().Give(std::move(chunk));
    return resume;
}

}  // namespace Engine
