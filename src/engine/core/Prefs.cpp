#include "engine/core/Prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/util/NumberText.h"

namespace Engine {

namespace {
enum Kind { kInt = 0, kFloat = 1, kString = 2 };

// The whole text as a number, or nothing. Locale-free and never throws, so a stored text that the
// standard parsers call out of range (a subnormal float) or one damaged outside reads as absent.
template <class T>
bool Parse(const std::string& text, T& out) {
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = v;
    return true;
}
}  // namespace

Prefs::Prefs(const std::string& file) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open the key-value store: " + msg);
    }
    sqlite3_busy_timeout(db_, 2000);
    const int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                                     "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value TEXT NOT NULL);",
                                nullptr, nullptr, nullptr);
    // A file that is no database, or one open only for reading, would drop every write that follows.
    if (rc != SQLITE_OK || sqlite3_db_readonly(db_, "main") == 1) {
        std::string msg = rc != SQLITE_OK ? sqlite3_errmsg(db_) : "the file is read-only";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open the key-value store: " + msg);
    }
}

Prefs::~Prefs() {
    if (db_) sqlite3_close(db_);
}

void Prefs::Set(const std::string& key, int kind, const std::string& text) {
    // Refused before SQLite sees it: an unbound key would be stored as NULL, a size past INT_MAX
    // would wrap in the bind.
    if (key.size() > MaxTextBytes || text.size() > MaxTextBytes)
        throw ArgumentError("the key-value store keeps keys and values of at most " + std::to_string(MaxTextBytes) +
                            " bytes, got " + std::to_string(std::max(key.size(), text.size())));
    std::lock_guard lock(mutex_);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1, &st, nullptr) != SQLITE_OK) {
        Log::Error(std::string("key-value store write failed: ") + sqlite3_errmsg(db_));
        return;
    }
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, kind);
    sqlite3_bind_text(st, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE) Log::Error(std::string("key-value store write failed: ") + sqlite3_errmsg(db_));
    sqlite3_finalize(st);
}

bool Prefs::Get(const std::string& key, int kind, std::string& text) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT kind, value FROM prefs WHERE key = ?1", -1, &st, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bool found = false;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == kind) {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        text.assign(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, 1)));
        found = true;
    }
    sqlite3_finalize(st);
    return found;
}

void Prefs::SetInt(const std::string& key, int value) { Set(key, kInt, std::to_string(value)); }
int Prefs::GetInt(const std::string& key, int fallback) {
    std::string t;
    int v = fallback;
    return Get(key, kInt, t) && Parse(t, v) ? v : fallback;
}
void Prefs::SetFloat(const std::string& key, float value) { Set(key, kFloat, FloatExactText(value)); }
float Prefs::GetFloat(const std::string& key, float fallback) {
    std::string t;
    float v = fallback;
    return Get(key, kFloat, t) && Parse(t, v) ? v : fallback;
}
void Prefs::SetString(const std::string& key, const std::string& value) { Set(key, kString, value); }
std::string Prefs::GetString(const std::string& key, const std::string& fallback) {
    std::string t;
    return Get(key, kString, t) ? t : fallback;
}

bool Prefs::HasKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT 1 FROM prefs WHERE key = ?1", -1, &st, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

void Prefs::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &st, nullptr) != SQLITE_OK) return;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE) Log::Error(std::string("key-value store delete failed: ") + sqlite3_errmsg(db_));
    sqlite3_finalize(st);
}

void Prefs::DeleteAll() {
    std::lock_guard lock(mutex_);
    if (sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr) != SQLITE_OK)
        Log::Error(std::string("key-value store delete failed: ") + sqlite3_errmsg(db_));
}

}  // namespace Engine
