#pragma once
// The base of the request events that do blocking work on the thread that runs them and hand
// their result to the main thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace HostFramework {

class AbstractThreadEvent {
public:
    virtual ~AbstractThreadEvent() = default;

    // The result JSON the scripts receive: {"errorCode", "response", "errorMessage"}.
    static std::string formatJson(int32_t errorCode, const std::string& response, const std::string& errorMessage);

    // The event's kind, one of ThreadEventType.
    std::string Key;

protected:
    explicit AbstractThreadEvent(std::string_view key) : Key(key) {}

    // Queues the action for the main thread (Loom); it must capture copies, never the event,
    // which may be gone by the time it runs.
    static void Deliver(std::function<void()> action);

    // Marks the event running for the scope of one operation; a second run of the same event while
    // the first is still going is refused (its fields and files would be shared).
    class Running {
    public:
        explicit Running(AbstractThreadEvent& event);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        explicit operator bool() const { return owns_; }

    private:
        AbstractThreadEvent& event_;
        bool owns_;
    };

private:
    std::atomic<bool> running_{false};
};

}  // namespace HostFramework
