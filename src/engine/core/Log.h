#pragma once
// The engine log: five levels, the engine filter, listeners for other parts of the program
// (the error reporter), a stderr sink for the product and a capture sink for tests.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Exception = 3, Assert = 4 };

const char* LogLevelName(LogLevel level);

struct LogEntry {
    std::string text;
    std::string stack;
    LogLevel level;
    bool passedFilter;  // whether the engine filter let it through
};

class Log {
public:
    using Listener = std::function<void(const std::string& text, const std::string& stack, LogLevel level)>;
    using Sink = std::function<void(const LogEntry&)>;

    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Exception(std::string_view text);
    static void Write(LogLevel level, std::string_view text, std::string_view stack = {});

    // The engine filter: when disabled nothing passes; otherwise an entry passes when its level is
    // at least the filter level (Error lets errors, exceptions and asserts through).
    static void SetEnabled(bool enabled);
    static bool Enabled();
    static void SetFilter(LogLevel minimum);
    static LogLevel Filter();
    static bool Passes(LogLevel level);

    // Listeners see entries that passed the filter. Main-thread listeners are called only for
    // entries written on the main thread; threaded listeners for every entry, on the writing thread.
    static int AddListener(Listener l);
    static int AddThreadedListener(Listener l);
    static void RemoveListener(int id);

    // Sinks see every entry, filtered or not, and decide themselves what to keep.
    static int AddSink(Sink s);
    static void RemoveSink(int id);

    // Back to the state of a new process (tests).
    static void Reset();
};

// Collects entries for assertions; removes itself when destroyed.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<LogEntry> Entries() const;
    bool Contains(std::string_view fragment) const;
    size_t Count(std::string_view fragment) const;
    // Entries at `level` whose text holds the fragment ("" counts every entry at that level).
    size_t Count(std::string_view fragment, LogLevel level) const;
    void Clear();

private:
    // Shared with the sink, which another thread may still be running when the capture goes away.
    struct Captured {
        std::mutex mutex;
        std::vector<LogEntry> list;
    };
    std::shared_ptr<Captured> entries_ = std::make_shared<Captured>();
    int id_;
};

// Prints to stderr. Without a threshold it prints what the engine filter passes; with one it prints
// every entry at or above it, filtered or not.
void InstallStderrSink(bool useThreshold, LogLevel threshold);

}  // namespace Engine
