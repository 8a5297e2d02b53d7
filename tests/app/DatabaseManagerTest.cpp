#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/AppFacade.h"
#include "app/DatabaseManager.h"
#include "app/ThreadManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "support/PollUntil.h"
#include "support/TempDir.h"

using namespace HostFramework;
using namespace std::chrono_literals;

namespace {

class DatabaseManagerTest : public ::testing::Test {
protected:
    // Steps frames until the job is done, with a bounded deadline.
    bool RunUntilDone(const DatabaseJob& job) {
        // Each step advances the engine by a sixtieth of a second, while the five seconds are the
        // limit for the wait. A stuck job gives false instead of hanging the test.
        return TestSupport::PollUntil([&] { return job.IsDone(); }, [&] { rt.Step(1.0 / 60); }, 5s);
    }

    // Members are built in this order and destroyed in reverse, so the runtime exists before the
    // scene object and the managers, and the folder outlives the fixture's database handle.
    TestSupport::TempDir dir;
    Engine::Runtime rt;
    Engine::SceneObject* object = Engine::SceneObject::Create("GameManager");
    ThreadManager* threads = Register<ThreadManager>("ThreadManager");
    DatabaseManager* db = Register<DatabaseManager>("DatabaseManager");

    template <class T>
    static T* Register(const std::string& name) {
        AppFacade::Instance().AddManager<T>(name);
        return AppFacade::Instance().GetManager<T>(name);
    }
    std::shared_ptr<SqliteDatabase> database = std::make_shared<SqliteDatabase>((dir / "game.db").string());
};

}  // namespace

TEST_F(DatabaseManagerTest, BoundParametersWriteAndReadBackRows) {
    auto create = db->StartExecuteNonQuery(database, "CREATE TABLE players(id INTEGER, name TEXT, score REAL, pic BLOB)");
    // Spliced into the SQL, this text would close the string and drop the table; as a bound value
    // it is plain data.
    const std::string quoted = "O'Brien'); DROP TABLE players; --";
    auto insert = db->StartExecuteNonQuery(database, "INSERT INTO players VALUES (?, ?, ?, ?)",
                                           {int64_t{1}, quoted, 2.5, SqlBlob{{0, 1, 2}}});
    // Numbered and named placeholders both take their values by position: ?1 gets the 2, and :n,
    // the next index, gets "plain".
    auto insert2 = db->StartExecuteNonQuery(database, "INSERT INTO players VALUES (?1, :n, NULL, NULL)",
                                            {int64_t{2}, std::string("plain")});
    // The first condition finds row 1 by its quoted name and the second finds row 2 by its id;
    // ORDER BY fixes their order for the checks below.
    auto select = db->StartExecuteQuery(database, "SELECT id, name, score, pic FROM players WHERE name = ? OR id = ? ORDER BY id",
                                        {quoted, int64_t{2}});
    ASSERT_TRUE(RunUntilDone(*select));
    EXPECT_FALSE(create->MoveNext());
    EXPECT_FALSE(insert->threadJob()->error().has_value());
    EXPECT_FALSE(insert->Current().has_value()) << "a non-query gives nothing";

    auto table = std::any_cast<DataTable>(select->Current());
    EXPECT_EQ(table.columns, (std::vector<std::string>{"id", "name", "score", "pic"}));
    ASSERT_EQ(table.rows.size(), 2u) << "the quote neither broke the statement nor dropped the table";
    EXPECT_EQ(table.rows[0], (std::vector<SqlValue>{int64_t{1}, quoted, 2.5, SqlBlob{{0, 1, 2}}}));
    EXPECT_EQ(table.rows[1], (std::vector<SqlValue>{int64_t{2}, std::string("plain"), nullptr, nullptr}));
}

TEST_F(DatabaseManagerTest, JobsRunOneAtATimeAtLeastAFrameApart) {
    auto first = db->StartExecuteNonQuery(database, "CREATE TABLE t(x)");
    auto second = db->StartExecuteQuery(database, "SELECT count(*) AS n FROM t");
    // Before any frame has been stepped the job has no result, and MoveNext returns true because
    // it is still pending.
    EXPECT_EQ(first->Current().has_value(), false) << "nothing before it starts";
    EXPECT_TRUE(first->MoveNext());

    int64_t firstDoneFrame = -1, secondStartFrame = -1;
    auto end = std::chrono::steady_clock::now() + 5s;
    while (!second->IsDone() && std::chrono::steady_clock::now() < end) {
        rt.Step(1.0 / 60);
        // threadJob() is null until a job starts, so its first non-null value marks the starting
        // frame. Had the first job finished in that same step, both frame numbers would be equal
        // and the strict comparison below would fail.
        if (second->threadJob() && secondStartFrame < 0) {
            secondStartFrame = rt.clock().frameCount;
            ASSERT_TRUE(first->IsDone()) << "the second started while the first ran";
        }
        if (first->IsDone() && firstDoneFrame < 0) firstDoneFrame = rt.clock().frameCount;
    }
    ASSERT_TRUE(second->IsDone());
    EXPECT_GT(secondStartFrame, firstDoneFrame);
    auto table = std::any_cast<DataTable>(second->Current());
    // A count of 0, not an error, also proves that the table was created before the query ran.
    EXPECT_EQ(table.rows.at(0).at(0), SqlValue{int64_t{0}});
}

TEST_F(DatabaseManagerTest, AFailingStatementCarriesItsErrorAndTheQueueGoesOn) {
    Engine::LogCapture log;
    auto bad = db->StartExecuteQuery(database, "SELECT * FROM no_such_table");
    // One placeholder with no value supplied must end in an error too, so two failures in a row
    // precede the good job.
    auto wrongArgs = db->StartExecuteNonQuery(database, "SELECT ?", {});
    auto good = db->StartExecuteQuery(database, "SELECT 1 + ?", {int64_t{41}});
    ASSERT_TRUE(RunUntilDone(*good));
    EXPECT_TRUE(bad->threadJob()->error().value_or("").find("no such table") != std::string::npos);
    EXPECT_TRUE(wrongArgs->threadJob()->error().has_value());
    EXPECT_TRUE(log.Contains("Job Exception: "));
    EXPECT_EQ(std::any_cast<DataTable>(good->Current()).rows.at(0).at(0), SqlValue{int64_t{42}});
}

TEST_F(DatabaseManagerTest, TeardownStopsARunningStatement) {
    // A statement that would run for a very long time; cancelling interrupts it.
    auto slow = db->StartExecuteQuery(
        database, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c");
    // One frame is needed to start the job; before that there is no thread job to cancel.
    rt.Step(1.0 / 60);
    ASSERT_TRUE(slow->threadJob());
    // No frame is stepped after this, so the job must be both canceled and done by the time the
    // call returns.
    Engine::DestroyImmediate(object);
    EXPECT_TRUE(slow->threadJob()->canceled());
    EXPECT_TRUE(slow->IsDone());
}

TEST_F(DatabaseManagerTest, TeardownStopsAStatementWaitingForALockedDatabase) {
    db->StartExecuteNonQuery(database, "CREATE TABLE t(x)");
    ASSERT_TRUE(RunUntilDone(*db->StartExecuteQuery(database, "SELECT 1")));
    // Another connection holds the write lock; the statement waits for it (up to the busy time of
    // seconds), which a quit must not sit out.
    SqliteDatabase other((dir / "game.db").string());
    other.ExecuteNonQuery("BEGIN EXCLUSIVE");
    auto waiting = db->StartExecuteNonQuery(database, "INSERT INTO t VALUES (1)");
    ASSERT_TRUE(TestSupport::PollUntil([&] { return waiting->threadJob() != nullptr; }, [&] { rt.Step(1.0 / 60); }, 5s));
    const auto start = std::chrono::steady_clock::now();
    Engine::DestroyImmediate(object);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_TRUE(waiting->threadJob()->canceled());
    EXPECT_FALSE(waiting->threadJob()->error().has_value());
    other.ExecuteNonQuery("COMMIT");
    EXPECT_EQ(std::get<int64_t>(other.ExecuteQuery("SELECT count(*) FROM t").rows.at(0).at(0)), 0)
        << "the cancelled statement wrote nothing";
}
