// Background jobs and the database queue from the scripts: a script coroutine waits on the job
// handle and reads its result, query rows arrive as script tables.
#include <gtest/gtest.h>

#include <chrono>

#include "app/AppFacade.h"
#include "app/DatabaseManager.h"
#include "app/ThreadManager.h"
#include "engine/core/Log.h"
#include "support/PollUntil.h"
#include "support/ScriptHost.h"
#include "support/TempDir.h"

using namespace HostFramework;
using namespace std::chrono_literals;

namespace {

// Gives each test its own runtime, script host and temporary folder, with both managers registered
// before the body runs. A test starts a script coroutine, then steps frames until that coroutine
// sets the global `done`.
class ThreadJobScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppFacade::Instance().AddManager<ThreadManager>("ThreadManager");
        AppFacade::Instance().AddManager<DatabaseManager>("DatabaseManager");
        // Looked up by the name it was added under. The tests queue jobs through this raw pointer,
        // which the fixture never deletes.
        threads = AppFacade::Instance().GetManager<ThreadManager>("ThreadManager");
    }
    // Steps frames until the script global `done` is true, with a bounded deadline.
    bool FramesUntilDone() {
        // A `done` not yet set is nil, and comparing it with true turns that into a plain false.
        // The second callback runs a frame between checks, so that the waiting coroutine can move
        // on.
        return TestSupport::PollUntil([&] { return host.Eval("return done == true").AsBool(); }, [&] { rt.StepFrames(1); }, 5s);
    }

    // Declared before the script host, which takes it in its initializer; members are destroyed in
    // reverse order, so the host also goes first.
    Engine::Runtime rt;
    TestSupport::ScriptHost host{rt};
    TestSupport::TempDir dir;
    ThreadManager* threads = nullptr;
};

TEST_F(ThreadJobScriptTest, ACoroutineWaitsOnAJobAndReadsItsResultOrError) {
    Engine::LogCapture log;
    auto ok = threads->SetJob([]() -> std::string { return "unpacked"; });
    // The return type has to be written out: a body that only throws would deduce void, and this
    // would no longer be a job with a result.
    auto bad = threads->SetJob([]() -> int { throw std::runtime_error("disk full"); });
    host.state->SetGlobal("ok", ok);
    host.state->SetGlobal("bad", bad);
    host.Eval(R"(
        Wait.Start(function()
            Wait.Handle(ok)
            Wait.Handle(bad)
            got = { ok.JobID, ok.Current, ok.finished, ok.error, bad.JobID, bad.error, bad.Current, bad:MoveNext() }
            done = true
        end)
    )");
    // No frame has been stepped yet, so the coroutine must still be waiting even if both jobs have
    // already ended on their workers.
    EXPECT_FALSE(host.Eval("return done == true").AsBool());
    ASSERT_TRUE(FramesUntilDone());
    EXPECT_TRUE(log.Contains("Job Exception: disk full"));
    // ok.error and bad.Current are nil and leave holes in the table, so the bounds 1 to 8 are
    // explicit instead of relying on its length. Script slot 1 becomes got[0].
    auto got = host.state->DoString("return unpack(got, 1, 8)");
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[0].AsNumber(), 0);
    EXPECT_EQ(got[1].AsText(), "unpacked");
    EXPECT_TRUE(got[2].AsBool());
    EXPECT_TRUE(got[3].IsNil());
    EXPECT_EQ(got[4].AsNumber(), 1);
    EXPECT_EQ(got[5].AsText(), "disk full");
    EXPECT_TRUE(got[6].IsNil());
    EXPECT_FALSE(got[7].AsBool());
}

// These handles have no worker behind them: the script itself moves them from running to finished,
// back again through Reset, or to cancelled.
TEST_F(ThreadJobScriptTest, AJobMadeByTheScriptsIsFinishedByThem) {
    auto r = host.state->DoString(R"(
        local j = HostFramework.ThreadJob(5)
        local before = j:MoveNext()
        local t = { n = 1 }
        j:SetResult(t)
        local same = j.Current == t
        j:Reset()
        local reset = j.finished == false and j.Current == nil
        local c = HostFramework.ThreadJob(6, nil)
        c:Cancel()
        return before, same, reset, j.JobID, c.finished and c.canceled
    )");
    ASSERT_EQ(r.size(), 5u);
    EXPECT_TRUE(r[0].AsBool());
    // Lua compares tables by identity, so this holds only if Current hands back the very table
    // given to SetResult.
    EXPECT_TRUE(r[1].AsBool());
    EXPECT_TRUE(r[2].AsBool());
    // Reset clears the result and the finished flag, but the id given at construction stays.
    EXPECT_EQ(r[3].AsNumber(), 5);
    EXPECT_TRUE(r[4].AsBool());
}

TEST_F(ThreadJobScriptTest, DatabaseJobsBindParametersAndGiveRowsAsTables) {
    host.state->SetGlobal("path", (dir / "game.db").string());
    // The raw string needs its own delimiter, because the SQL contains a bracket followed by a
    // quote, as in `score REAL)"`, which would end a plain one. Only the SELECT is waited on: the
    // script counts on the queue running statements in the order they were queued, so the table
    // and both rows exist by then.
    host.Eval(R"lua(
        db = HostFramework.SqliteDatabase(path)
        local q = HostFramework.LuaHelper.GetDatabaseManager()
        quoted = "O'Brien'); DROP TABLE players; --"
        Wait.Start(function()
            q:StartExecuteNonQuery(db, "CREATE TABLE players(id INTEGER, name TEXT, score REAL)")
            q:StartExecuteNonQuery(db, "INSERT INTO players VALUES (?, ?, ?)", { 1, quoted, 2.5 })
            local nq = q:StartExecuteNonQuery(db, "INSERT INTO players VALUES (?, ?, NULL)", { 2, "plain" })
            local sel = q:StartExecuteQuery(db, "SELECT id, name, score FROM players ORDER BY id")
            Wait.Handle(sel)
            rows, nothing = sel.Current, nq.Current
            done = true
        end)
    )lua");
    ASSERT_TRUE(FramesUntilDone());
    EXPECT_TRUE(host.Eval("return nothing == nil").AsBool()) << "a non-query gives nothing";
    EXPECT_EQ(host.Eval("return #rows").AsNumber(), 2);
    EXPECT_EQ(host.Eval("return table.concat(rows.columns, ',')").AsText(), "id,name,score");
    // The name holds a quote, a bracket and a whole SQL statement. Reading it back unchanged shows
    // that it was bound as a value and not spliced into the text.
    EXPECT_TRUE(host.Eval("return rows[1].id == 1 and rows[1].name == quoted and rows[1].score == 2.5").AsBool());
    EXPECT_TRUE(host.Eval("return rows[2].name == 'plain' and rows[2].score == nil").AsBool()) << "NULL reads as nil";
    // The kit's own runners work on the main thread too; a bad statement is a script error.
    EXPECT_EQ(host.Eval("return db:ExecuteQuery('SELECT count(*) AS n FROM players WHERE name = ?', { quoted })[1].n").AsNumber(), 1);
    // A non-query run directly returns the number of rows it changed, here the one with id 2.
    EXPECT_EQ(host.Eval("return db:ExecuteNonQuery('DELETE FROM players WHERE id = ?', { 2 })").AsNumber(), 1);
    // pcall takes a plain function, so db is passed by hand as the self argument. The first result
    // is the success flag, the second the error message.
    auto bad = host.state->DoString("return pcall(db.ExecuteQuery, db, 'SELECT * FROM nowhere')");
    EXPECT_FALSE(bad[0].AsBool());
    EXPECT_NE(bad[1].AsText().find("no such table"), std::string::npos) << bad[1].AsText();
    EXPECT_FALSE(host.Eval("return pcall(db.ExecuteQuery, db, 'SELECT ?', { {} })").AsBool()) << "a table cannot be bound";
}

}  // namespace
