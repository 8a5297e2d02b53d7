#pragma once
// A fixed set of worker threads for short pool work (inflating, hashing). Jobs that want a
// thread of their own use std::thread instead. Each item runs inside the exception barrier, so a
// throwing item is logged like any other callback and the worker goes on.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine {

class ThreadPool {
public:
    explicit ThreadPool(unsigned threads = 0);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void Enqueue(std::function<void()> work);
    // Blocks until every queued item has run (tests, shutdown).
    void Drain();

    // The process-wide pool.
    static ThreadPool& Shared();

private:
    void Run();
    std::mutex mutex_;
    std::condition_variable cv_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    size_t busy_ = 0;
    bool stop_ = false;
};

}  // namespace Engine
