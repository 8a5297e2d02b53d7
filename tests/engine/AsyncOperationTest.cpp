// Operations in flight belong to the runtime that started them: a second runtime in the same process
// (made after the first ended, after it shut down, or while it still runs) never steps them.
#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/AsyncOperation.h"
#include "engine/core/Runtime.h"

using namespace Engine;

namespace {

// Counts its steps and ends at the second.
class CountedOperation : public AsyncOperation {
public:
    static std::shared_ptr<CountedOperation> Started() {
        auto op = std::make_shared<CountedOperation>();
        AsyncOperation::Start(op);
        return op;
    }
    int steps = 0;

protected:
    void Step() override {
        if (++steps == 2) Complete();
    }
};

TEST(AsyncOperations, ASecondRuntimeNeverStepsTheFirstOnesOperations) {
    enum class First { Destroyed, ShutDown, StillRunning };
    struct Case {
        const char* name;
        First first;
    } cases[] = {
        {"destroyed", First::Destroyed},
        {"shut down", First::ShutDown},
        {"still running", First::StillRunning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = std::make_unique<Runtime>();
        auto early = CountedOperation::Started();
        first->Step(1.0 / 60);
        ASSERT_EQ(early->steps, 1);
        if (c.first == First::Destroyed) first.reset();
        if (c.first == First::ShutDown) first->Shutdown();
        {
            Runtime second;
            auto late = CountedOperation::Started();
            EXPECT_EQ(AsyncOperation::InFlightCount(), 1u) << "only its own";
            second.StepFrames(3);
            EXPECT_TRUE(late->isDone());
            EXPECT_EQ(late->steps, 2);
            EXPECT_EQ(early->steps, 1);
            EXPECT_FALSE(early->isDone());
        }
        if (c.first == First::StillRunning) {
            first->Step(1.0 / 60);
            EXPECT_TRUE(early->isDone()) << "its own runtime still steps it";
            EXPECT_EQ(early->steps, 2);
        }
    }
}

}  // namespace
