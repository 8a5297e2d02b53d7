#pragma once
// The SQLite kit the scripts use: an open database and its two statement runners. A statement runs
// on whichever thread calls it (the database queue runs it on a job thread); the connection is
// opened serialized, so the main thread may use it meanwhile. A statement given a stop token stops
// early with "interrupted" once the token is stopped, also while it waits for a locked database.
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "lua/HostClass.h"

struct sqlite3;

namespace HostFramework {

struct SqlBlob {
    std::vector<uint8_t> bytes;
    bool operator==(const SqlBlob&) const = default;
};

// A cell or a bound parameter: NULL, integer, real, text or blob.
using SqlValue = std::variant<std::nullptr_t, int64_t, double, std::string, SqlBlob>;

// Rows of a query as plain values; script tables are made from it on the main thread.
struct DataTable {
    std::vector<std::string> columns;
    std::vector<std::vector<SqlValue>> rows;
};

class SqliteDatabase {
public:
    // Opens (creating it when missing) the database file; throws std::runtime_error on failure.
    explicit SqliteDatabase(const std::string& path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Each runs every statement of `query`; the parameters bind to the placeholders of the
    // statement that has them ("?", "?NNN", ":name"), by position. Errors throw std::runtime_error.
    DataTable ExecuteQuery(const std::string& query, const std::vector<SqlValue>& params = {},
                           std::stop_token stop = {});
    int ExecuteNonQuery(const std::string& query, const std::vector<SqlValue>& params = {},
                        std::stop_token stop = {});  // changed rows

private:
    template <class OnRow>
    void Run(const std::string& query, const std::vector<SqlValue>& params, OnRow&& onRow, DataTable* table,
             const std::stop_token& stop);
    // Runs one call into the library with `stop` as the token its progress and busy handlers see.
    template <class Call>
    auto WithStop(const std::stop_token& stop, Call&& call);
    static int OnProgress(void* self);
    static int OnBusy(void* self, int tries);

    sqlite3* db_ = nullptr;
    // The handlers run inside the call on the calling thread; the lock keeps the calls of two
    // threads (the main thread and a job) from seeing each other's token. The connection's own
    // mutex serializes those calls anyway.
    std::mutex callLock_;
    const std::stop_token* callStop_ = nullptr;
};

}  // namespace HostFramework

LUA_HOST_CLASS(HostFramework::SqliteDatabase);
