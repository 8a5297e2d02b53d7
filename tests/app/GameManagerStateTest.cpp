#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppFacade.h"
#include "app/GameManager.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "support/RuntimeFixture.h"

using namespace HostFramework;

namespace {

// Kept apart from the states, so that the lines of a state remain readable after the manager has
// let go of it.
struct Journal {
    std::vector<std::string> lines;
};

class TestProc : public Proc {
public:
    // The type falls back to the name when none is given. Passing one allows two states with
    // different journal names and the same type, such as "A2" of type "A".
    TestProc(std::string name, Journal& j, std::optional<std::string> type = std::nullopt)
        : name_(std::move(name)), type_(type ? type : std::optional<std::string>(name_)), j_(j) {}
    std::optional<std::string> type() const override { return type_; }
    void process() override { j_.lines.push_back(name_ + ".process"); }
    void onBegin() override { j_.lines.push_back(name_ + ".onBegin"); }
    void onEnd() override { j_.lines.push_back(name_ + ".onEnd"); }

private:
    // Must stay declared before type_, whose initialisation reads name_; members are set in the
    // order of declaration.
    std::string name_;
    std::optional<std::string> type_;
    Journal& j_;
};

// The game manager reads the saved language at creation, so the key-value store lies in the test's folder.
class StateTest : public TestSupport::RuntimeFixture {
protected:
    void SetUp() override {
        // The scene object has to exist before AddManager, which puts the component on it.
        Engine::SceneObject::Create("GameManager");
        AppFacade::Instance().AddManager<GameManager>("GameManager");
        gm = AppFacade::gameManager();
        rt.Step(0.001);
    }
    int Count(const std::string& line) const { return static_cast<int>(std::count(j.lines.begin(), j.lines.end(), line)); }
    GameManager* gm = nullptr;
    Journal j;
};

}  // namespace

TEST_F(StateTest, SwitchSpansTwoFramesAndProcessMayRunBeforeOnBegin) {
    gm->ChangeState(std::make_shared<TestProc>("A", j), false);
    EXPECT_EQ(gm->CurrentStateName(), "A") << "current at once";
    EXPECT_TRUE(j.lines.empty());
    rt.Step(0.001);
    // process comes first in this frame because the state is already current while its onBegin is
    // still pending.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"A.process", "A.onBegin"}));
    rt.StepFrames(3, 0.001);
    EXPECT_EQ(Count("A.onBegin"), 1);
    // One call from the first step and three from the next, with none left out around onBegin.
    EXPECT_EQ(Count("A.process"), 4);

    j.lines.clear();
    gm->ChangeState(std::make_shared<TestProc>("B", j), false);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"A.onEnd"}));
    rt.Step(0.001);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"A.onEnd", "B.process", "B.onBegin"}));
}

TEST_F(StateTest, SameTypeIsIgnoredUnlessForcedAndMissingNamesCountAsEqual) {
    gm->ChangeState(std::make_shared<TestProc>("A", j), false);
    rt.StepFrames(2, 0.001);
    gm->ChangeState(std::make_shared<TestProc>("A2", j, "A"), false);
    rt.StepFrames(2, 0.001);
    EXPECT_EQ(Count("A2.onBegin"), 0);
    // Same type as before, but the force flag lets the switch through.
    gm->ChangeState(std::make_shared<TestProc>("A2", j, "A"), true);
    rt.StepFrames(2, 0.001);
    EXPECT_EQ(Count("A2.onBegin"), 1);

    // Overrides type() because the base constructor would replace a missing type with the name,
    // and U1 and U2 would then differ.
    struct Unnamed : TestProc {
        using TestProc::TestProc;
        std::optional<std::string> type() const override { return std::nullopt; }
    };
    gm->ChangeState(std::make_shared<Unnamed>("U1", j), false);
    rt.StepFrames(2, 0.001);
    gm->ChangeState(std::make_shared<Unnamed>("U2", j), false);
    rt.StepFrames(2, 0.001);
    EXPECT_EQ(Count("U1.onBegin"), 1);
    EXPECT_EQ(Count("U2.onBegin"), 0);
}

// Both switches happen before a frame passes, and the begin step of each falls to the state that
// is current by then. A is ended without ever having begun, and B begins twice.
TEST_F(StateTest, OverlappingSwitchesCallOnBeginTwiceOnTheSecondStateOnly) {
    gm->ChangeState(std::make_shared<TestProc>("A", j), false);
    gm->ChangeState(std::make_shared<TestProc>("B", j), false);
    rt.StepFrames(3, 0.001);
    EXPECT_EQ(Count("A.onBegin"), 0);
    EXPECT_EQ(Count("A.onEnd"), 1);
    EXPECT_EQ(Count("B.onBegin"), 2);
}

TEST_F(StateTest, FailingSceneLoadLeavesNoStateCurrent) {
    struct BadScene : TestProc {
        using TestProc::TestProc;
        std::optional<std::string> loadSceneName() override { throw std::runtime_error("no scene for you"); }
    };
    gm->ChangeState(std::make_shared<TestProc>("A", j), false);
    rt.StepFrames(2, 0.001);
    // The exception does not leave ChangeState. By then A has had its onEnd, and the failed state
    // is not kept, so no state is current even before the next frame.
    gm->ChangeState(std::make_shared<BadScene>("Bad", j), false);
    EXPECT_EQ(gm->CurrentState(), nullptr);
    EXPECT_EQ(Count("A.onEnd"), 1);
}
