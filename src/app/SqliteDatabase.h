#pragma once
// The SQLite kit the scripts use: an open database and its two statement runners. A statement runs
// on whichever thread calls it (the database queue runs it on a job thread); the connection is
// opened serialized, so the main thread may use it meanwhile. A statement run by a job that gets
// cancelled stops early with "interrupted".
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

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
    DataTable ExecuteQuery(const std::string& query, const std::vector<SqlValue>& params = {});
    int ExecuteNonQuery(const std::string& query, const std::vector<SqlValue>& params = {});  // changed rows

private:
    template <class OnRow>
    void Run(const std::string& query, const std::vector<SqlValue>& params, OnRow&& onRow, DataTable* table);
    sqlite3* db_ = nullptr;
};

}  // namespace HostFramework
