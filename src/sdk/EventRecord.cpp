#include "sdk/EventRecord.h"

#include <chrono>
#include <ctime>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/ThreadPool.h"

namespace Sdk {

namespace {

std::string UtcNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    // The calendar time below has whole seconds only, so the milliseconds are taken separately; 7
    // ms is printed as ".007Z".
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(buf + n, sizeof buf - n, ".%03dZ", static_cast<int>(ms));
    return buf;
}

}  // namespace

// The drain task works on this object's members, so destruction waits for it to finish.
EventRecord::~EventRecord() { Flush(); }

std::string EventRecord::ToJsonLine(const RecordedEvent& e) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    // A repeated parameter name keeps its first position but takes the last value.
    for (const auto& [k, v] : e.parameters) params[k] = v;
    nlohmann::ordered_json line{{"service", e.service}, {"name", e.name}, {"parameters", params}, {"time", e.time}};
    // Texts from scripts may hold broken UTF-8; the line must still be written.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void EventRecord::SetFile(const std::string& path) {
    // Must run before writeMutex_ is taken: the drain needs that mutex to finish, so waiting for
    // it while holding the mutex would deadlock.
    Flush();
    std::lock_guard write(writeMutex_);
    if (file_.is_open()) file_.close();
    bool open = false;
    if (!path.empty()) {
        file_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
        open = file_.is_open();
        if (!open) Engine::Log::Error("analytics record: cannot open " + path);
    }
    std::lock_guard lock(fileMutex_);
    // Set only when the open succeeded; otherwise events are kept in memory alone.
    fileOpen_ = open;
}

void EventRecord::Record(std::string service, std::string name, EventParams parameters) {
    RecordedEvent e{std::move(service), std::move(name), std::move(parameters), UtcNow()};
    std::string line;
    bool toFile;
    {
        std::lock_guard lock(fileMutex_);
        toFile = fileOpen_;
    }
    // Built before the event is moved into the list, and outside the locks.
    if (toFile) line = ToJsonLine(e);
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(e));
    }
    if (!toFile) return;
    bool start = false;
    {
        std::lock_guard lock(fileMutex_);
        pending_.push_back(std::move(line));
        // Only the call that finds no drain running starts one; a running drain picks up the new
        // line on its next pass.
        if (!draining_) start = draining_ = true;
    }
    if (start) Engine::ThreadPool::Shared().Enqueue([this] { Drain(); });
}

// One drain at a time keeps the file in recording order; the writing itself holds no lock that
// the recording thread waits for.
void EventRecord::Drain() {
    for (;;) {
        std::deque<std::string> batch;
        {
            std::lock_guard lock(fileMutex_);
            if (pending_.empty()) {
                // Cleared under the same lock as the empty check, so a line queued afterwards
                // starts a new drain.
                draining_ = false;
                written_.notify_all();
                return;
            }
            // Taking the whole queue at once keeps the lock short and the order intact.
            batch.swap(pending_);
        }
        std::lock_guard write(writeMutex_);
        for (const auto& line : batch) file_ << line << '\n';
        file_.flush();
    }
}

void EventRecord::Flush() {
    std::unique_lock lock(fileMutex_);
    // An empty queue is not enough, since the drain may still be writing the batch it took;
    // draining_ stays true until that is done.
    written_.wait(lock, [this] { return !draining_ && pending_.empty(); });
}

std::vector<RecordedEvent> EventRecord::Events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<RecordedEvent> EventRecord::Events(std::string_view service) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedEvent> out;
    for (const auto& e : events_)
        if (e.service == service) out.push_back(e);
    return out;
}

void EventRecord::Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

}  // namespace Sdk
