#pragma once
// The database queue: statements the scripts hand over run one at a time, each on a job thread of
// the thread manager. A job starts on one frame and the next one no earlier than the frame after
// it finished. The SQL text comes from the scripts; values belong in the bound parameters.
#include <any>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/Base.h"
#include "app/SqliteDatabase.h"
#include "app/ThreadJob.h"
#include "engine/core/Waitable.h"

namespace HostFramework {

class ThreadManager;

class DatabaseJob : public Engine::Waitable {
public:
    DatabaseJob(std::shared_ptr<SqliteDatabase> database, std::string query, std::vector<SqlValue> params = {});
    ~DatabaseJob() override = default;

    // As an enumerator: go on while not started or not finished; the current value is the thread
    // job's (a DataTable for a query, nothing for a non-query).
    virtual bool MoveNext() const;
    virtual std::any Current() const;
    virtual void Reset() {}
    virtual void StartJob(ThreadManager& /*threads*/) {}

    bool IsDone() const override { return !MoveNext(); }
    const std::shared_ptr<ThreadJob>& threadJob() const { return threadJob_; }

    std::shared_ptr<SqliteDatabase> database;
    std::string query;
    std::vector<SqlValue> params;

protected:
    std::shared_ptr<ThreadJob> threadJob_;
};

class DatabaseQueryJob : public DatabaseJob {
public:
    using DatabaseJob::DatabaseJob;
    void StartJob(ThreadManager& threads) override;
};

class DatabaseNonQueryJob : public DatabaseJob {
public:
    using DatabaseJob::DatabaseJob;
    void StartJob(ThreadManager& threads) override;
};

class DatabaseManager : public Manager {
    ENGINE_TYPE_NAME("HostFramework.DatabaseManager")
public:
    std::shared_ptr<DatabaseQueryJob> StartExecuteQuery(std::shared_ptr<SqliteDatabase> database, std::string query,
                                                        std::vector<SqlValue> params = {});
    std::shared_ptr<DatabaseNonQueryJob> StartExecuteNonQuery(std::shared_ptr<SqliteDatabase> database, std::string query,
                                                              std::vector<SqlValue> params = {});

    void Update() override;

private:
    std::deque<std::shared_ptr<DatabaseJob>> queryJobs;
    std::shared_ptr<DatabaseJob> currentJob;
};

}  // namespace HostFramework
