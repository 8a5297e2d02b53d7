#pragma once
// One web request's transfer as the network thread and the main thread share it. The network thread
// fills it from libcurl's callbacks: the response head, the body as a bounded queue of pooled
// chunks, and how the transfer ended. The main thread takes it in that order, so a handler sees the
// head before the data and the end after the last byte. The head is ready as soon as the final head
// has been read, before any body byte, so a running request shows its status while the body is still
// to come; an interim head (100-continue) or a redirect that libcurl follows is not the final head.
// A transfer whose final head never ended (a peer that broke off inside it) gives what it read at
// the first body byte or at the end. When the queue is full the transfer pauses
// (libcurl keeps the bytes) until the main thread has taken half of it.
#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/util/RingQueue.h"
#include "engine/web/CurlCommon.h"

namespace Engine {

// Receive buffers of one size, recycled, so a running download allocates none.
class ChunkPool {
public:
    static constexpr size_t kChunkSize = 1 << 20;

    struct Chunk {
        std::unique_ptr<uint8_t[]> bytes;
        size_t capacity = 0;
        size_t size = 0;
    };

    // A buffer of at least `need` bytes (kChunkSize unless more is needed), empty.
    Chunk Take(size_t need = kChunkSize);
    void Give(Chunk chunk);
    // Buffers taken and not given back: what all transfers hold queued or in delivery.
    size_t InUse() const { return inUse_.load(std::memory_order_relaxed); }

    static ChunkPool& Shared();

private:
    static constexpr size_t kMaxFree = 64;  // what a few large downloads hold at once
    std::mutex mutex_;
    std::vector<std::unique_ptr<uint8_t[]>> free_;
    std::atomic<size_t> inUse_{0};
};

struct ResponseHead {
    long status = 0;
    std::string statusLine;
    CurlCommon::Headers headers;
    uint64_t contentLength = 0;  // 0 when the response announced none
};

struct TransferEnd {
    CURLcode code = CURLE_OK;
    std::string detail;  // libcurl's error buffer
};

class WebTransfer {
public:
    // Chunks queued before the transfer pauses.
    static constexpr size_t kQueueChunks = 16;

    // Takes the handle, its request header list and the route its options point at. With
    // `followsRedirects` the handle follows redirects, so a redirect's head is not the answer's.
    WebTransfer(CURL* easy, curl_slist* headerList, std::unique_ptr<CurlCommon::Route> route,
                bool followsRedirects = false);
    ~WebTransfer();  // gives back every chunk it holds
    WebTransfer(const WebTransfer&) = delete;
    WebTransfer& operator=(const WebTransfer&) = delete;

    CURL* easy() const { return easy_; }

    // ---- network thread ----
    static size_t OnWrite(char* ptr, size_t size, size_t nmemb, void* user);
    static size_t OnHeader(char* ptr, size_t size, size_t nmemb, void* user);
    // libcurl is done with the transfer.
    void End(CURLcode code);

    // ---- main thread ----
    struct Event {
        enum class Kind { None, Head, Data, End } kind = Kind::None;
        ResponseHead head;
        ChunkPool::Chunk chunk;
        TransferEnd end;
    };
    // The next event in order into `out` (its storage is reused); false when nothing is ready.
    bool Next(Event& out);
    // Gives a data event's chunk back; true when the paused transfer should go on now.
    bool Release(ChunkPool::Chunk& chunk);
    // From now on the network side drops whatever arrives.
    void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }

    // Main thread only: the block being handed over in slices and how much of it went; the rest goes
    // first in the next pump.
    ChunkPool::Chunk handing;
    size_t handed = 0;

private:
    size_t Write(const uint8_t* data, size_t n);
    void HeadEnded();     // the blank line after a head
    void SnapshotHead();  // under mutex_

    CURL* easy_;
    curl_slist* headerList_;
    std::unique_ptr<CurlCommon::Route> route_;
    const bool followsRedirects_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    std::atomic<bool> cancelled_{false};

    // Network thread only: the head being read.
    long readStatus_ = 0;
    std::string readStatusLine_;
    CurlCommon::Headers readHeaders_;

    std::mutex mutex_;
    ResponseHead head_;
    bool headReady_ = false;
    bool headTaken_ = false;
    RingQueue<ChunkPool::Chunk> queue_;  // at most kQueueChunks
    bool paused_ = false;
    bool ended_ = false;
    TransferEnd end_;
};

}  // namespace Engine
