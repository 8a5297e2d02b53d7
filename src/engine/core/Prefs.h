#pragma once
// The persistent key-value store: int, float and string values in SQLite (WAL), written through on
// every set. Ints are 32-bit; floats are 32-bit and kept exactly, NaN and the infinities included.
// Texts (keys and string values) are byte strings, embedded zeros included.
#include <cstddef>
#include <mutex>
#include <string>

struct sqlite3;

namespace Engine {

class Prefs {
public:
    // Longer keys or values are refused (Engine::ArgumentError), so a runaway script cannot grow a
    // row that every later start carries.
    static constexpr size_t MaxTextBytes = size_t(16) << 20;

    explicit Prefs(const std::string& file);
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    void SetInt(const std::string& key, int value);
    int GetInt(const std::string& key, int fallback = 0);
    void SetFloat(const std::string& key, float value);
    float GetFloat(const std::string& key, float fallback = 0.f);
    void SetString(const std::string& key, const std::string& value);
    std::string GetString(const std::string& key, const std::string& fallback = {});
    bool HasKey(const std::string& key);
    void DeleteKey(const std::string& key);
    void DeleteAll();
    void Save() {}  // every set is already written through

private:
    void Set(const std::string& key, int kind, const std::string& text);
    bool Get(const std::string& key, int kind, std::string& text);
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

// The store of the current runtime, opened at first use in the application's settings folder.
Prefs& GetPrefs();

}  // namespace Engine
