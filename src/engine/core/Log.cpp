#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "engine/core/Guard.h"
#include "engine/core/MainThread.h"

namespace Engine {

namespace {

struct Registered {
    int id;
    Log::Listener fn;
};
struct RegisteredSink {
    int id;
    Log::Sink fn;
};

struct LogState {
    std::mutex mutex;
    std::atomic<bool> enabled{true};
    std::atomic<int> filter{static_cast<int>(LogLevel::Info)};
    std::vector<Registered> listeners;
    std::vector<Registered> threaded;
    std::vector<RegisteredSink> sinks;
    int nextId = 1;
};

LogState& State() {
    static LogState s;
    return s;
}

thread_local int t_depth = 0;  // a listener that logs must not recurse for ever

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Exception: return "exception";
        case LogLevel::Assert: return "assert";
    }
    return "?";
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
void Log::Exception(std::string_view text) { Write(LogLevel::Exception, text); }

void Log::SetEnabled(bool enabled) { State().enabled = enabled; }
bool Log::Enabled() { return State().enabled; }
void Log::SetFilter(LogLevel minimum) { State().filter = static_cast<int>(minimum); }
LogLevel Log::Filter() { return static_cast<LogLevel>(State().filter.load()); }
bool Log::Passes(LogLevel level) {
    auto& s = State();
    return s.enabled && static_cast<int>(level) >= s.filter;
}

void Log::Write(LogLevel level, std::string_view text, std::string_view stack) {
    auto& s = State();
    if (t_depth > 2) return;
    ++t_depth;
    LogEntry entry{std::string(text), std::string(stack), level, Passes(level)};
    std::vector<RegisteredSink> sinks;
    std::vector<Registered> listeners;
    {
        std::lock_guard lock(s.mutex);
        sinks = s.sinks;
        if (entry.passedFilter) {
            listeners = s.threaded;
            if (IsMainThread()) listeners.insert(listeners.end(), s.listeners.begin(), s.listeners.end());
        }
    }
    for (auto& sink : sinks) sink.fn(entry);
    // A failing listener must not turn a log call into a failure (nor log again).
    for (auto& l : listeners) Guard([&] { l.fn(entry.text, entry.stack, level); }, IgnoreError);
    --t_depth;
}

int Log::AddListener(Listener l) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.listeners.push_back({s.nextId, std::move(l)});
    return s.nextId++;
}

int Log::AddThreadedListener(Listener l) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.threaded.push_back({s.nextId, std::move(l)});
    return s.nextId++;
}

void Log::RemoveListener(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.listeners, [id](const Registered& r) { return r.id == id; });
    std::erase_if(s.threaded, [id](const Registered& r) { return r.id == id; });
}

int Log::AddSink(Sink sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back({s.nextId, std::move(sink)});
    return s.nextId++;
}

void Log::RemoveSink(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const RegisteredSink& r) { return r.id == id; });
}

void Log::Reset() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.enabled = true;
    s.filter = static_cast<int>(LogLevel::Info);
    s.listeners.clear();
    s.threaded.clear();
}

LogCapture::LogCapture() {
    id_ = Log::AddSink([entries = entries_](const LogEntry& e) {
        std::lock_guard lock(entries->mutex);
        entries->list.push_back(e);
    });
}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(entries_->mutex);
    return entries_->list;
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

size_t LogCapture::Count(std::string_view fragment) const {
    std::lock_guard lock(entries_->mutex);
    return static_cast<size_t>(std::count_if(entries_->list.begin(), entries_->list.end(), [&](const LogEntry& e) {
        return e.text.find(fragment) != std::string::npos;
    }));
}

size_t LogCapture::Count(std::string_view fragment, LogLevel level) const {
    std::lock_guard lock(entries_->mutex);
    return static_cast<size_t>(std::count_if(entries_->list.begin(), entries_->list.end(), [&](const LogEntry& e) {
        return e.level == level && e.text.find(fragment) != std::string::npos;
    }));
}

void LogCapture::Clear() {
    std::lock_guard lock(entries_->mutex);
    entries_->list.clear();
}

void InstallStderrSink(bool useThreshold, LogLevel threshold) {
    Log::AddSink([useThreshold, threshold](const LogEntry& e) {
        bool show = useThreshold ? static_cast<int>(e.level) >= static_cast<int>(threshold) : e.passedFilter;
        if (!show) return;
        std::string line = "[";
        line += LogLevelName(e.level);
        line += "] ";
        line += e.text;
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
    });
}

}  // namespace Engine
