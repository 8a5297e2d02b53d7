#pragma once
// The one thread that moves the bytes of every web request: it drives a libcurl multi handle and
// sleeps in its poll until a socket, a libcurl timer or a command from another thread wakes it.
// Other threads only post commands (start, cancel, go on after a pause); the handles belong to this
// thread from the moment they are started.
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine {

class WebTransfer;

class NetworkThread {
public:
    NetworkThread();
    ~NetworkThread();
    NetworkThread(const NetworkThread&) = delete;
    NetworkThread& operator=(const NetworkThread&) = delete;

    void Start(std::shared_ptr<WebTransfer> transfer);
    // Drops the transfer without a word; harmless when it has ended.
    void Cancel(std::shared_ptr<WebTransfer> transfer);
    // Takes up a transfer that paused because its queue was full.
    void Resume(std::shared_ptr<WebTransfer> transfer);

    // The process-wide thread, started on first use.
    static NetworkThread& Shared();

private:
    enum class Op { Start, Cancel, Resume };
    struct Command {
        Op op;
        std::shared_ptr<WebTransfer> transfer;
    };

    void Post(Op op, std::shared_ptr<WebTransfer> transfer);
    void Run();
    void Apply(Command& command);
    void Remove(WebTransfer* transfer);
    void Reap();

    void* multi_ = nullptr;  // CURLM*
    std::mutex mutex_;
    std::vector<Command> inbox_;
    bool stop_ = false;

    // The thread's own.
    std::vector<Command> work_;
    std::vector<std::shared_ptr<WebTransfer>> running_;
    std::thread thread_;
};

}  // namespace Engine
