#include "app/DatabaseManager.h"

#include "app/ScriptValue.h"
#include "app/ThreadManager.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "lua/Lua.h"

namespace HostFramework {

DatabaseJob::DatabaseJob(std::shared_ptr<SqliteDatabase> db, std::string q, std::vector<SqlValue> p)
    : database(std::move(db)), query(std::move(q)), params(std::move(p)) {}

// A job still waiting in the queue has no thread job yet and counts as unfinished, so IsDone stays
// false until the statement has actually run.
bool DatabaseJob::MoveNext() const { return !threadJob_ || !threadJob_->finished(); }

std::any DatabaseJob::Current() const { return threadJob_ ? threadJob_->Current() : std::any(); }

void DatabaseQueryJob::StartJob(ThreadManager& threads) {
    threadJob_ = threads.SetJob([db = database, sql = query, args = params](std::stop_token stop) -> std::any {
        if (!db) throw std::runtime_error("no database");
        return db->ExecuteQuery(sql, args, std::move(stop));
    });
}

void DatabaseNonQueryJob::StartJob(ThreadManager& threads) {
    threadJob_ = threads.SetJob([db = database, sql = query, args = params](std::stop_token stop) {
        if (!db) throw std::runtime_error("no database");
        db->ExecuteNonQuery(sql, args, std::move(stop));
    });
}

std::shared_ptr<DatabaseQueryJob> DatabaseManager::StartExecuteQuery(std::shared_ptr<SqliteDatabase> database,
                                                                     std::string query, std::vector<SqlValue> params) {
    auto job = std::make_shared<DatabaseQueryJob>(std::move(database), std::move(query), std::move(params));
    queryJobs.push_back(job);
    return job;
}

std::shared_ptr<DatabaseNonQueryJob> DatabaseManager::StartExecuteNonQuery(std::shared_ptr<SqliteDatabase> database,
                                                                           std::string query,
                                                                           std::vector<SqlValue> params) {
    auto job = std::make_shared<DatabaseNonQueryJob>(std::move(database), std::move(query), std::move(params));
    // Both kinds of job share one queue, so a query queued after an insert runs after it.
    queryJobs.push_back(job);
    return job;
}

void DatabaseManager::Update() {
    if (currentJob) {
        if (currentJob->threadJob() && currentJob->threadJob()->finished()) currentJob.reset();
        return;
    }
    if (queryJobs.empty()) return;
    // currentJob shares ownership, so the job lives on while it runs even if the caller has
    // dropped its pointer.
    currentJob = std::move(queryJobs.front());
    queryJobs.pop_front();
    // Inside the class, ThreadManager names the lookup template inherited from Base, so the type
    // itself has to be written with its namespace.
    if (auto* threads = ThreadManager<HostFramework::ThreadManager>()) currentJob->StartJob(*threads);
    else throw Engine::NullReference("ThreadManager is not registered");
}

}  // namespace HostFramework

namespace HostFramework {

static Lua::Registration reg([] {
    using Db = std::shared_ptr<SqliteDatabase>;
    Lua::Class<DatabaseJob>("HostFramework.DatabaseJob")
        .Method("MoveNext", &DatabaseJob::MoveNext)
        // The rows become a script table here, on the main thread, never on the job's thread.
        .Property("Current", [](DatabaseJob& j, lua_State* L) { return ScriptValue::ToScript(L, j.Current()); })
        .Method("Reset", &DatabaseJob::Reset);
    Lua::Class<DatabaseQueryJob>("HostFramework.DatabaseQueryJob").Base<DatabaseJob>();
    Lua::Class<DatabaseNonQueryJob>("HostFramework.DatabaseNonQueryJob").Base<DatabaseJob>();
    // Default arguments are not part of a function's type, so the form without parameters is
    // registered as an overload of its own beside the one taking a table.
    Lua::Class<DatabaseManager>("HostFramework.DatabaseManager")
        .Base<Manager>()
        .Method("StartExecuteQuery", [](DatabaseManager& m, Db db, std::string q) { return m.StartExecuteQuery(db, q); })
        .Method("StartExecuteQuery",
                [](DatabaseManager& m, Db db, std::string q, Lua::Table params) {
                    return m.StartExecuteQuery(db, q, ScriptValue::SqlParams(params));
                })
        .Method("StartExecuteNonQuery",
                [](DatabaseManager& m, Db db, std::string q) { return m.StartExecuteNonQuery(db, q); })
        .Method("StartExecuteNonQuery", [](DatabaseManager& m, Db db, std::string q, Lua::Table params) {
            return m.StartExecuteNonQuery(db, q, ScriptValue::SqlParams(params));
        });
});

}  // namespace HostFramework
