#pragma once
// What the analytics stand-ins were told: every event in memory and, when a file is set, one JSON
// object per line (service, name, parameters, time) so a person can read what the shell sent.
// File writes happen on the thread pool, in the order the events were recorded.
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/EventParams.h"

namespace Sdk {

struct RecordedEvent {
    std::string service;  // "firebase", "appsflyer", "facebook"
    std::string name;
    EventParams parameters;
    std::string time;  // UTC, ISO 8601 with milliseconds
};

class EventRecord {
public:
    EventRecord() = default;
    ~EventRecord();
    EventRecord(const EventRecord&) = delete;
    EventRecord& operator=(const EventRecord&) = delete;

    // Starts a fresh file (an empty path: memory only). Pending lines of an earlier file are written first.
    void SetFile(const std::string& path);
    void Record(std::string service, std::string name, EventParams parameters);

    std::vector<RecordedEvent> Events() const;
    std::vector<RecordedEvent> Events(std::string_view service) const;
    void Clear();
    // Blocks until every recorded line is in the file.
    void Flush();

    static std::string ToJsonLine(const RecordedEvent& e);

private:
    void Drain();

    mutable std::mutex mutex_;
    std::vector<RecordedEvent> events_;

    std::mutex fileMutex_;
    std::condition_variable written_;
    std::deque<std::string> pending_;
    bool draining_ = false;
    bool fileOpen_ = false;
    std::mutex writeMutex_;  // guards file_; taken before fileMutex_ where both are held
    std::ofstream file_;
};

}  // namespace Sdk
