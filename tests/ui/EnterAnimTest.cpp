// Entrance animations on the manual clock: where a killed entrance leaves its item, the stagger of a
// group, and the group's animation from its creation on.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "support/RuntimeFixture.h"
#include "ui/lists/EnterAnimDefault.h"
#include "ui/lists/EnterAnimFade.h"
#include "ui/lists/GroupAnim.h"

using namespace Engine;
using namespace Engine::UI;
using namespace HostFramework;

namespace {

class EnterAnimTest : public TestSupport::RuntimeFixture {
protected:
    // The y of 7 is there so that a test can see an entrance disturb the axis it does not animate.
    // No CanvasGroup is added here, and Alpha reads one without a null check, so call Alpha only
    // after an entrance has run on the item.
    SceneObject* Item(SceneObject* parent, float x) {
        auto* o = SceneObject::Create("Item");
        if (parent) o->SetParent(parent);
        RectOf(o)->anchoredPosition = {x, 7.f};
        return o;
    }
    static float Alpha(SceneObject* o) { return o->GetComponent<CanvasGroup>()->alpha; }
};

TEST_F(EnterAnimTest, SlideAndFadeMoveInAndFadeInAfterTheirDelay) {
    auto* anim = SceneObject::Create("Anim")->AddComponent<EnterAnimDefault>();
    auto* item = Item(nullptr, 30.f);
    auto seq = anim->RunAnim(item, 0.1f);
    EXPECT_FLOAT_EQ(RectOf(item)->anchoredPosition.x, 130.f);
    EXPECT_FLOAT_EQ(Alpha(item), 0.f);
    // The zero-length frame starts the sequence without using up any time. The next 0.2 s then
    // covers the 0.1 s delay and 0.1 s of movement, which is half of the slide but only a fifth of
    // the fade: x is 30 + 100 * (1 - 0.75) = 55 and alpha is 0.36.
    rt.StepFrames(1, 0.0);
    rt.StepFrames(1, 0.2);  // 0.1 s into both
    EXPECT_NEAR(RectOf(item)->anchoredPosition.x, 30.f + 100.f * (1.f - Evaluate(Ease::OutQuad, 0.5f)), 1e-3);
    EXPECT_NEAR(Alpha(item), Evaluate(Ease::OutQuad, 0.2f), 1e-5);
    rt.StepFrames(5, 0.1);
    EXPECT_FLOAT_EQ(RectOf(item)->anchoredPosition.x, 30.f);
    EXPECT_FLOAT_EQ(Alpha(item), 1.f);
    EXPECT_TRUE(seq->completed());
}

// A stopped entrance must not leave an item hidden or out of place.
TEST_F(EnterAnimTest, AKilledEntranceLeavesItsItemInPlaceAndVisible) {
    struct Case {
        const char* name;
        bool fade;
        // With the 0.2 s delay used below, 1 frame ends inside the delay, 4 or 5 frames end 0.2 or
        // 0.3 s after it, and 12 frames run past the end of either entrance.
        int frames;  // of 0.1 s before the kill
    };
    const Case cases[] = {
        {"slide, before its delay ends", false, 1},
        {"slide, half way", false, 4},
        {"slide, after it completed", false, 12},
        {"fade, before its delay ends", true, 1},
        {"fade, half way", true, 5},
        {"fade, after it completed", true, 12},
    };
    auto* host = SceneObject::Create("Anim");
    EnterAnim* slide = host->AddComponent<EnterAnimDefault>();
    EnterAnim* fade = host->AddComponent<EnterAnimFade>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* item = Item(nullptr, 30.f);
        auto seq = (c.fade ? fade : slide)->RunAnim(item, 0.2f);
        rt.StepFrames(1, 0.0);
        rt.StepFrames(c.frames, 0.1);
        // The kill itself has to put the item in its final state, because the checks follow with
        // no frame in between. The three later frames show that no leftover tween writes to the
        // item again.
        seq->Kill();
        EXPECT_FLOAT_EQ(RectOf(item)->anchoredPosition.x, 30.f);
        EXPECT_FLOAT_EQ(RectOf(item)->anchoredPosition.y, 7.f);
        EXPECT_FLOAT_EQ(Alpha(item), 1.f);
        rt.StepFrames(3, 0.1);
        EXPECT_FLOAT_EQ(Alpha(item), 1.f) << "nothing runs after the kill";
    }
}

TEST_F(EnterAnimTest, TheGroupStaggersItsChildrenByTheFrameTimeCappedAt30Milliseconds) {
    struct Case {
        double frameTime;
        float step;
    };
    // The step between children is the smaller of the frame time and 0.03 s: 1/60 s is kept, 1/20
    // s = 0.05 s is cut to 0.03, and 0.03 itself is the boundary. At that cap the fifth child's
    // sequence is 4 * 0.03 = 0.12 s longer than the first one's.
    for (const Case c : {Case{1.0 / 60.0, 1.f / 60.f}, Case{1.0 / 20.0, 0.03f}, Case{0.03, 0.03f}}) {
        SCOPED_TRACE(c.frameTime);
        auto* root = SceneObject::Create("Root");
        for (int i = 0; i < 5; ++i) Item(root, 0.f);
        auto* group = SceneObject::Create("Group")->AddComponent<GroupAnim>();
        // Automatic play is switched off before the frame is stepped. That frame is only there to
        // set the frame time from which RunAnim takes its stagger.
        group->initPlay = false;
        group->root = root;
        rt.StepFrames(1, c.frameTime);
        group->RunAnim();
        auto* fade = dynamic_cast<EnterAnimFade*>(group->anim.get());
        ASSERT_NE(fade, nullptr) << "an object without an entrance fades";
        ASSERT_EQ(group->tweeners().size(), 5u);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(group->tweeners()[i]->length(), fade->fadeTime + c.step * i, 1e-5) << i;
        // A new run kills the old sequences first.
        auto first = group->tweeners()[4];
        // The old sequence is held in a local because the second run replaces the group's list,
        // and its killed state could not be read from there any more.
        group->RunAnim();
        EXPECT_TRUE(first->killed());
        group->StopAllAnimation();
        EXPECT_TRUE(group->tweeners().empty());
    }
}

TEST_F(EnterAnimTest, TheGroupHasItsAnimationFromItsCreationAndPlaysOnItsFirstFrame) {
    auto* root = SceneObject::Create("Root");
    auto* a = Item(root, 0.f);
    Item(root, 0.f);
    auto* obj = SceneObject::Create("Group");
    auto* own = obj->AddComponent<EnterAnimDefault>();
    // The entrance is added before the group because the group picks its animation at creation.
    // The check on the next line runs without any frame having passed.
    auto* group = obj->AddComponent<GroupAnim>();
    EXPECT_EQ(group->anim.get(), own) << "the object's own entrance";
    group->root = root;
    group->initPlay = false;
    group->RunAnim();  // before any frame
    EXPECT_EQ(group->tweeners().size(), 2u);
    EXPECT_FLOAT_EQ(Alpha(a), 0.f);

    auto* autoPlay = SceneObject::Create("AutoPlay")->AddComponent<GroupAnim>();
    autoPlay->root = root;
    EXPECT_TRUE(autoPlay->tweeners().empty());
    rt.StepFrames(1);
    EXPECT_EQ(autoPlay->tweeners().size(), 2u) << "initPlay runs it on the first frame";

    // A missing root is reported by an exception from RunAnim, not treated as a group without
    // children.
    auto* rootless = SceneObject::Create("Rootless")->AddComponent<GroupAnim>();
    EXPECT_THROW(rootless->RunAnim(), NullReference);
}

}  // namespace
