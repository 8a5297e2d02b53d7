#pragma once
// The persistent key-value store: int, float and string values in SQLite (WAL), written through on
// every set.
#include <mutex>
#include <string>

struct sqlite3;

namespace Engine {

class Prefs {
public:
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
