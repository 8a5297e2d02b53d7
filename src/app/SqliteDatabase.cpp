#include "app/SqliteDatabase.h"

#include <sqlite3.h>

#include <stdexcept>

#include "app/ScriptValue.h"
#include "lua/Lua.h"

namespace HostFramework {

namespace {

// Finalizes through a unique_ptr, so a statement is also released when binding or stepping throws.
struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

// The index counts from 1, as SQLite's does. SQLITE_TRANSIENT makes SQLite copy texts and blobs,
// so the parameters need not outlive this call.
void Bind(sqlite3* db, sqlite3_stmt* stmt, int index, const SqlValue& v) {
    int rc = std::visit(
        [&](const auto& x) -> int {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) return sqlite3_bind_null(stmt, index);
            else if constexpr (std::is_same_v<T, int64_t>) return sqlite3_bind_int64(stmt, index, x);
            else if constexpr (std::is_same_v<T, double>) return sqlite3_bind_double(stmt, index, x);
            else if constexpr (std::is_same_v<T, std::string>)
                return sqlite3_bind_text64(stmt, index, x.data(), x.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            else return sqlite3_bind_blob64(stmt, index, x.bytes.data(), x.bytes.size(), SQLITE_TRANSIENT);
        },
        v);
    if (rc != SQLITE_OK) throw std::runtime_error(std::string("bind failed: ") + sqlite3_errmsg(db));
}

SqlValue Column(sqlite3_stmt* stmt, int i) {
    // The type is read before any value, because SQLite leaves it undefined once a column has been
    // converted.
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER: return static_cast<int64_t>(sqlite3_column_int64(stmt, i));
        case SQLITE_FLOAT: return sqlite3_column_double(stmt, i);
        case SQLITE_TEXT: {
            // The text is fetched before its byte count, so the count refers to the UTF-8 form.
            // Both must be copied before the next step, which invalidates the pointer.
            auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            return std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
        }
        case SQLITE_BLOB: {
            // An empty blob gives a null pointer and a size of 0, which assigns an empty range.
            auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, i));
            SqlBlob b;
            b.bytes.assign(p, p + sqlite3_column_bytes(stmt, i));
            return b;
        }
        default: return nullptr;
    }
}

}  // namespace

SqliteDatabase::SqliteDatabase(const std::string& path) {
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open database: " + msg);
    }
    // A waiting statement sleeps in short steps and looks at its token between them, so a stop
    // never waits out the busy time.
    sqlite3_busy_handler(db_, &SqliteDatabase::OnBusy, this);
    sqlite3_progress_handler(db_, 1000, &SqliteDatabase::OnProgress, this);
}

int SqliteDatabase::OnProgress(void* self) {
    const auto* stop = static_cast<SqliteDatabase*>(self)->callStop_;
    return stop && stop->stop_requested() ? 1 : 0;
}

int SqliteDatabase::OnBusy(void* self, int tries) {
    constexpr int kStepMs = 10;
    constexpr int kBusyMs = 5000;
    if (OnProgress(self) || tries >= kBusyMs / kStepMs) return 0;
    sqlite3_sleep(kStepMs);
    return 1;
}

template <class Call>
auto SqliteDatabase::WithStop(const std::stop_token& stop, Call&& call) {
    std::lock_guard<std::mutex> lock(callLock_);
    callStop_ = &stop;
    struct Clear {
        const std::stop_token*& slot;
        ~Clear() { slot = nullptr; }
    } clear{callStop_};
    return call();
}

SqliteDatabase::~SqliteDatabase() { sqlite3_close_v2(db_); }

template <class OnRow>
void SqliteDatabase::Run(const std::string& query, const std::vector<SqlValue>& params, OnRow&& onRow,
                         DataTable* table, const std::stop_token& stop) {
    const char* sql = query.c_str();
    const char* end = sql + query.size();
    bool bound = params.empty();
    while (sql < end) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        const int prepared =
            WithStop(stop, [&] { return sqlite3_prepare_v2(db_, sql, static_cast<int>(end - sql), &raw, &tail); });
        if (prepared != SQLITE_OK) {
            sqlite3_finalize(raw);
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
        std::unique_ptr<sqlite3_stmt, StmtDeleter> stmt(raw);
        sql = tail;
        if (!raw) continue;  // white space or a comment
        int count = sqlite3_bind_parameter_count(raw);
        if (count > 0) {
            if (bound || static_cast<size_t>(count) != params.size())
                throw std::runtime_error("statement expects " + std::to_string(count) + " parameters, got " +
                                         std::to_string(bound ? 0 : params.size()));
            for (int i = 0; i < count; ++i) Bind(db_, raw, i + 1, params[static_cast<size_t>(i)]);
            bound = true;
        }
        const int columns = sqlite3_column_count(raw);
        if (table && table->columns.empty() && columns > 0)
            for (int i = 0; i < columns; ++i) table->columns.emplace_back(sqlite3_column_name(raw, i));
        int rc;
        while ((rc = WithStop(stop, [&] { return sqlite3_step(raw); })) == SQLITE_ROW) onRow(raw, columns);
        if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    }
    if (!bound) throw std::runtime_error("parameters given but the statement has no placeholders");
}

DataTable SqliteDatabase::ExecuteQuery(const std::string& query, const std::vector<SqlValue>& params,
                                       std::stop_token stop) {
    DataTable table;
    Run(
        query, params,
        [&](sqlite3_stmt* stmt, int columns) {
            std::vector<SqlValue> row;
            row.reserve(static_cast<size_t>(columns));
            for (int i = 0; i < columns; ++i) row.push_back(Column(stmt, i));
            table.rows.push_back(std::move(row));
        },
        &table, stop);
    return table;
}

int SqliteDatabase::ExecuteNonQuery(const std::string& query, const std::vector<SqlValue>& params,
                                    std::stop_token stop) {
    int changed = 0;
    Run(query, params, [](sqlite3_stmt*, int) {}, nullptr, stop);
    changed = sqlite3_changes(db_);
    return changed;
}

}  // namespace HostFramework

namespace HostFramework {

// The kit the scripts open databases with; its direct runners work on the calling (main) thread.
static Lua::Registration reg([] {
    using Self = SqliteDatabase;
    // Each runner is registered with and without a parameter table. Scripts pass values in
    // placeholder order, and SqlParams rejects types that cannot be bound before the SQL starts.
    Lua::Class<SqliteDatabase>("HostFramework.SqliteDatabase")
        .Constructor<std::string>()
        .Method("ExecuteQuery", [](Self& d, lua_State* L, const std::string& q) { return ScriptValue::ToScript(L, d.ExecuteQuery(q)); })
        .Method("ExecuteQuery",
                [](Self& d, lua_State* L, const std::string& q, Lua::Table params) {
                    return ScriptValue::ToScript(L, d.ExecuteQuery(q, ScriptValue::SqlParams(params)));
                })
        .Method("ExecuteNonQuery", [](Self& d, const std::string& q) { return d.ExecuteNonQuery(q); })
        .Method("ExecuteNonQuery", [](Self& d, const std::string& q, Lua::Table params) {
            return d.ExecuteNonQuery(q, ScriptValue::SqlParams(params));
        });
});

}  // namespace HostFramework
