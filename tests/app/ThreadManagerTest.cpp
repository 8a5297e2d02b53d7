#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include "app/ThreadManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "support/PollUntil.h"

using namespace HostFramework;
using namespace std::chrono_literals;

namespace {

// An empty component, so that a test can start routines on something other than the manager.
struct Host : Engine::Component {};

// Polls a condition another thread makes true, with a bounded deadline.
template <class Pred>
bool Eventually(Pred pred, std::chrono::milliseconds limit = 5000ms) {
    // No step callback is passed, so polling runs no frames and the caller alone decides when they
    // pass.
    return TestSupport::PollUntil(pred, nullptr, limit);
}

class ThreadManagerTest : public ::testing::Test {
protected:
    Engine::Runtime rt;
    Engine::SceneObject* object = Engine::SceneObject::Create("GameManager");
    ThreadManager* threads = object->AddComponent<ThreadManager>();
    Host* host = object->AddComponent<Host>();
};

}  // namespace

TEST_F(ThreadManagerTest, RoutineWaitingOnAJobReadsItsResult) {
    // Shared, so the flag lives as long as either the test or the worker's copy of the lambda
    // needs it.
    auto gate = std::make_shared<std::atomic<bool>>(false);
    auto job = threads->SetJob([gate] {
        while (!gate->load()) std::this_thread::yield();
        return 42;
    });
    int seen = -1;
    int64_t frameSeen = -1;
    // Everything comes in as a parameter and nothing is captured: parameters are kept in the
    // coroutine's own frame, while captures would sit in this temporary lambda, which is gone by
    // the time the routine resumes.
    host->StartRoutine([](std::shared_ptr<ThreadJob> j, int& out, int64_t& frame, Engine::Runtime& r) -> Engine::Routine<> {
        co_await Engine::WaitFor(std::shared_ptr<const Engine::Waitable>(j));
        out = std::any_cast<int>(j->Current());
        frame = r.clock().frameCount;
    }(job, seen, frameSeen, rt));

    rt.StepFrames(3);
    EXPECT_EQ(seen, -1) << "still running";
    EXPECT_TRUE(job->MoveNext());
    gate->store(true);
    ASSERT_TRUE(Eventually([&] { return job->finished(); }));
    // One frame after the job has finished is enough for the routine to resume and store 42.
    rt.Step(1.0 / 60);
    EXPECT_EQ(seen, 42);
    EXPECT_FALSE(job->canceled());
    EXPECT_FALSE(job->error().has_value());
}

TEST_F(ThreadManagerTest, IdsCountUpAcrossJobKindsAndFailuresCarryTheError) {
    Engine::LogCapture log;
    auto a = threads->SetJob([] {});
    auto b = threads->SetJob([]() -> int { throw std::runtime_error("disk on fire"); });
    auto c = threads->SetJob([] { return std::string("done"); });
    // Ids follow the order of the SetJob calls, whichever job ends first, and both actions and
    // jobs with results draw from the same count.
    EXPECT_EQ(a->JobID(), 0);
    EXPECT_EQ(b->JobID(), 1);
    EXPECT_EQ(c->JobID(), 2);
    ASSERT_TRUE(Eventually([&] { return a->finished() && b->finished() && c->finished(); }));

    EXPECT_FALSE(a->Current().has_value()) << "an action reports no result";
    EXPECT_EQ(b->error(), "disk on fire");
    EXPECT_FALSE(b->Current().has_value());
    EXPECT_EQ(std::any_cast<std::string>(c->Current()), "done");
    // Polled rather than checked at once, so the log line may arrive after the handle already
    // reads as finished.
    EXPECT_TRUE(Eventually([&] { return log.Contains("Job Exception: disk on fire"); }));

    c->Reset();
    EXPECT_FALSE(c->finished());
    EXPECT_FALSE(c->Current().has_value());
}

TEST_F(ThreadManagerTest, DestructionWithRunningJobsCancelsThemWithoutDeadlock) {
    // A job that stops when asked, one that reports while destruction is under way, and many
    // finished ones; destruction must end and leave every running handle finished and cancelled.
    auto started = std::make_shared<std::atomic<int>>(0);
    std::vector<std::shared_ptr<ThreadJob>> running;
    for (int i = 0; i < 4; ++i)
        running.push_back(threads->SetJob([started]() -> int {
            started->fetch_add(1);
            while (!ThreadJob::AbortRequested()) std::this_thread::yield();
            throw ThreadJob::Abort();
        }));
    running.push_back(threads->SetJob([started] {
        started->fetch_add(1);
        while (!ThreadJob::AbortRequested()) std::this_thread::yield();
        return 7;  // ends normally after the cancel: its result is ignored
    }));
    for (int i = 0; i < 20; ++i) threads->SetJob([] {});
    // Counts the four throwing jobs and the one that returns 7. All five must be inside their
    // loops before destruction starts; the twenty short jobs do not count themselves.
    ASSERT_TRUE(Eventually([&] { return started->load() == 5; }));

    // The five loops end only once an abort is requested, so waiting for the workers without
    // cancelling them first would hang here.
    Engine::DestroyImmediate(object);

    for (auto& j : running) {
        EXPECT_TRUE(j->finished());
        EXPECT_TRUE(j->canceled());
        EXPECT_FALSE(j->Current().has_value());
    }
}

TEST(ThreadJobTest, CancelIsSeenByTheJobBody) {
    ThreadJob job(3, std::this_thread::get_id());
    {
        // The static abort checks take no job argument; the scope is what ties them to this job,
        // until the closing brace.
        ThreadJob::Scope scope(job);
        EXPECT_FALSE(ThreadJob::AbortRequested());
        job.Cancel();
        EXPECT_TRUE(ThreadJob::AbortRequested());
        EXPECT_THROW(ThreadJob::ThrowIfAborted(), ThreadJob::Abort);
    }
    EXPECT_FALSE(ThreadJob::AbortRequested()) << "outside a job body nothing is cancelled";
    EXPECT_TRUE(job.IsDone());
    EXPECT_TRUE(job.canceled());
}

TEST_F(ThreadManagerTest, ABodyBlockedOnItsStopTokenEndsWhenDestructionCancelsIt) {
    // The body waits on nothing but its token, as a blocking transfer does: only the token can end it.
    auto waiting = std::make_shared<std::atomic<bool>>(false);
    auto job = threads->SetJob([waiting](std::stop_token stop) -> int {
        std::mutex m;
        std::condition_variable_any cv;
        std::unique_lock lock(m);
        waiting->store(true);
        cv.wait(lock, stop, [] { return false; });
        throw ThreadJob::Abort();
    });
    ASSERT_TRUE(Eventually([&] { return waiting->load(); }));
    const auto start = std::chrono::steady_clock::now();
    Engine::DestroyImmediate(object);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_TRUE(job->canceled());
    EXPECT_FALSE(job->error().has_value());
}

TEST_F(ThreadManagerTest, AJobAskedForAfterTeardownComesBackCancelledWithoutAThread) {
    Engine::DestroyImmediate(object);
    // The component stays in memory until the frame ends; a job asked of it now must not start a
    // thread that nothing would join.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    auto job = threads->SetJob([ran] { ran->store(true); });
    EXPECT_TRUE(job->finished());
    EXPECT_TRUE(job->canceled());
    rt.StepFrames(2);
    EXPECT_FALSE(ran->load());
}
