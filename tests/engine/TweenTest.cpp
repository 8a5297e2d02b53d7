// Tweens on the manual clock: values through the default ease, delays, the end and kill rules, and
// sequences of tweens inserted at their start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Tween.h"
#include "engine/ui/RectTransform.h"
#include "support/RuntimeFixture.h"

using namespace Engine;

namespace {

class TweenTest : public TestSupport::RuntimeFixture {};

// The setter must not be called while the delay runs, nor in the frame that ends at 0.2 s, so a
// single value has been seen by 0.3 s. That value is a quarter of the way through: OutQuad gives 1
// - 0.75 * 0.75 = 0.4375, hence 4.375 of 10.
TEST_F(TweenTest, AFloatRunsThroughOutQuadAfterItsDelayFromTheFrameAfterItsCreation) {
    std::vector<float> seen;
    std::string events;
    auto t = Tween::Float(0.f, 10.f, 0.4f, [&](float v) { seen.push_back(v); });
    t->SetDelay(0.2f).OnComplete([&] { events += "complete "; }).OnKill([&] { events += "kill "; });
    rt.StepFrames(1, 0.1);  // the frame that made it is not counted: a tween made between frames moves now
    // 0.1 s of 0.2 s delay: nothing yet.
    EXPECT_TRUE(seen.empty());
    rt.StepFrames(2, 0.1);  // 0.3 s: 0.1 s into 0.4 s
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen.back(), 10.f * Evaluate(Ease::OutQuad, 0.25f), 1e-4);
    EXPECT_NEAR(Evaluate(Ease::OutQuad, 0.25f), 0.4375f, 1e-6);
    rt.StepFrames(3, 0.1);  // 0.6 s: done
    EXPECT_FLOAT_EQ(seen.back(), 10.f);
    EXPECT_EQ(events, "complete ");
    EXPECT_TRUE(t->completed());
    // An ended tween has left the list of playing ones by the end of its last frame, though t
    // still holds it.
    EXPECT_EQ(rt.tweens().playingCount(), 0u);
    t->Kill();
    EXPECT_EQ(events, "complete ") << "killing an ended tween does nothing";
}

// Maker creates its tween inside Update, while the frame is running. The guard on "made" keeps it
// to one tween; without it every frame would start another.
TEST_F(TweenTest, ATweenMadeDuringAFrameWaitsForTheNextOne) {
    float value = -1;
    auto* host = SceneObject::Create("Host");
    struct Maker : Component {
        float* out = nullptr;
        std::shared_ptr<Tween> made;
        void Update() override {
            if (!made) made = Tween::Float(0.f, 1.f, 1.f, [this](float v) { *out = v; });
        }
    };
    auto* m = host->AddComponent<Maker>();
    m->out = &value;
    rt.StepFrames(1, 0.25);
    EXPECT_EQ(value, -1.f) << "not advanced in the frame that made it";
    rt.StepFrames(1, 0.25);
    EXPECT_NEAR(value, Evaluate(Ease::OutQuad, 0.25f), 1e-5);
}

TEST_F(TweenTest, KillStopsARunningTweenWithItsKillCallbackOrJumpsToTheEnd) {
    // "complete" is the argument handed to Kill, and "events" holds the callbacks expected in the
    // order of their calls. Completion and kill exclude each other: a tween that reached its end,
    // by itself or through Kill(true), reports no kill.
    struct Case {
        const char* name;
        double runFor;
        bool complete;
        float value;
        const char* events;
    };
    const Case cases[] = {
        {"killed at its start", 0.0, false, 0.f, "kill "},
        {"killed half way", 0.5, false, Evaluate(Ease::OutQuad, 0.5f), "kill "},
        {"completed half way", 0.5, true, 1.f, "complete "},
        {"killed after its end", 2.0, false, 1.f, "complete "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float value = -1;
        std::string events;
        auto t = Tween::Float(0.f, 1.f, 1.f, [&](float v) { value = v; });
        t->SetEase(Ease::OutQuad).OnComplete([&] { events += "complete "; }).OnKill([&] { events += "kill "; });
        // A frame of no length still writes the start value, so the case killed at its start
        // expects 0 and not the initial -1.
        rt.StepFrames(1, 0.0);  // past the frame that made it
        // Adding 0.5 rounds to the nearest whole number of quarter-second frames: 0.5 s gives
        // int(2.5) = 2 and 2.0 s gives 8.
        rt.StepFrames(int(c.runFor / 0.25 + 0.5), 0.25);
        t->Kill(c.complete);
        EXPECT_NEAR(value, c.value, 1e-5);
        EXPECT_EQ(events, c.events);
        EXPECT_FALSE(t->running());
        rt.StepFrames(1, 0.3);
        EXPECT_NEAR(value, c.value, 1e-5) << "a stopped tween stays where it stopped";
    }
}

TEST_F(TweenTest, ASequenceRunsItsTweensFromItsStartAndEndsWithTheLongest) {
    auto* item = SceneObject::Create("Item");
    auto* rect = UI::RectOf(item);
    rect->anchoredPosition.x = 20.f;
    float alpha = 0;
    std::string events;
    // The 100 is an offset from where the item stands: it jumps to 20 + 100 = 120 and runs back to
    // 20.
    auto move = Tween::LocalXFrom(item, 100.f, 0.2f);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 120.f) << "jumps to its start at once";
    auto fade = Tween::Float(0.f, 1.f, 0.5f, [&](float v) { alpha = v; });
    fade->SetDelay(0.1f);
    auto seq = Tween::Sequence();
    seq->Insert(0, move).Insert(0, fade);
    seq->OnComplete([&] { events += "complete "; });
    // The later of the two ends counts, with the delay included: 0.1 + 0.5 = 0.6 against 0.2 for
    // the move.
    EXPECT_FLOAT_EQ(seq->length(), 0.6f);
    rt.StepFrames(1, 0.0);
    rt.StepFrames(2, 0.1);  // 0.2 s: the move is done, the fade 0.1 s in
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 20.f);
    // The fade is 0.1 s into its 0.5 s, a fifth of the way, where OutQuad gives 1 - 0.8 * 0.8 =
    // 0.36.
    EXPECT_NEAR(alpha, Evaluate(Ease::OutQuad, 0.2f), 1e-5);
    EXPECT_EQ(events, "");
    EXPECT_EQ(rt.tweens().playingCount(), 1u) << "only the sequence plays at the top";
    rt.StepFrames(4, 0.1);
    EXPECT_FLOAT_EQ(alpha, 1.f);
    EXPECT_EQ(events, "complete ");

    // A plain object moves its local x.
    auto* plain = SceneObject::Create("Plain");
    plain->localPosition.x = 5.f;
    // A negative offset starts on the other side: 5 - 10 = -5, then back to 5.
    auto slide = Tween::LocalXFrom(plain, -10.f, 0.1f);
    EXPECT_FLOAT_EQ(plain->localPosition.x, -5.f);
    rt.StepFrames(3, 0.1);
    EXPECT_FLOAT_EQ(plain->localPosition.x, 5.f);
}

// After 0.2 s the quick tween of 0.1 s has ended and keeps its completion, while the slow one is
// still running. Kill then reports the running tween first and the sequence itself last.
TEST_F(TweenTest, KillingASequenceKillsItsRunningTweensOnly) {
    std::string events;
    auto quick = Tween::Float(0.f, 1.f, 0.1f, [](float) {});
    quick->OnComplete([&] { events += "quick-complete "; }).OnKill([&] { events += "quick-kill "; });
    auto slow = Tween::Float(0.f, 1.f, 1.f, [](float) {});
    slow->OnKill([&] { events += "slow-kill "; });
    auto seq = Tween::Sequence();
    seq->Insert(0, quick).Insert(0, slow);
    seq->OnKill([&] { events += "seq-kill "; });
    rt.StepFrames(1, 0.0);
    rt.StepFrames(1, 0.2);
    seq->Kill();
    EXPECT_EQ(events, "quick-complete slow-kill seq-kill ");
    // The killed sequence is still counted until the next frame takes it out of the list, so code
    // that reads the count right after a kill sees it.
    EXPECT_EQ(rt.tweens().playingCount(), 1u);
    rt.StepFrames(1, 0.1);
    EXPECT_EQ(rt.tweens().playingCount(), 0u);
}

}  // namespace
