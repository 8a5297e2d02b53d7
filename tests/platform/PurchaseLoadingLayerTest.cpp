// The store's spinner: it turns with the time stamp clock and goes away on its facade message.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "app/AppFacade.h"
#include "app/TimeUtils.h"
#include "engine/core/Runtime.h"
#include "engine/core/Types.h"
#include "platform/PurchaseLoadingLayer.h"

using namespace HostFramework;

namespace {

class PurchaseLoadingLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the layer is built, so that even its first reading comes from the
        // test's time and not from the real clock.
        TimeUtils::timestampClock = [this] { return now; };
        // The field's ref names the child object "Icon"; the same name is used by ZDegrees to find
        // what was turned.
        root = Engine::Types::Instantiate(nlohmann::json::parse(R"({"name": "PurchaseLoading",
            "components": [{"type": "HostFramework.PurchaseLoadingLayer", "fields": {"loadingIcon": {"ref": "Icon"}}}],
            "children": [{"name": "Icon"}]})"));
        // The Ref turns false once the component is destroyed, which lets a test check for removal
        // where a raw pointer would be left dangling.
        layer = Engine::Ref<PurchaseLoadingLayer>(root->GetComponent<PurchaseLoadingLayer>());
    }
    void TearDown() override { TimeUtils::timestampClock = nullptr; }

    // Reads the angle back from the rotation itself. The conversion rounds, so it is compared with
    // a tolerance, and it gives angles within ±180 degrees, which the steps used here do not
    // leave.
    double ZDegrees() { return glm::degrees(glm::eulerAngles(root->Find("Icon")->localRotation).z); }

    Engine::Runtime rt;
    // Milliseconds. At this size a double still holds fractions such as the 16.5 ms step exactly.
    double now = 1'700'000'000'000.0;
    Engine::SceneObject* root = nullptr;
    Engine::Ref<PurchaseLoadingLayer> layer;
};

TEST_F(PurchaseLoadingLayerTest, TheIconTurnsHalfADegreeBackPerMillisecond) {
    ASSERT_TRUE(layer);
    // The angle adds up at -0.5 degrees per millisecond: 100 ms gives -50, and 16.5 ms more gives
    // -8.25, in total -58.25. The last step passes a frame without moving the clock, so the turn
    // follows time and not the number of frames.
    struct Step {
        double ms;
        double angle;
    } steps[] = {{0, 0}, {100, -50}, {16.5, -58.25}, {0, -58.25}};
    for (const auto& s : steps) {
        now += s.ms;
        rt.StepFrames(1);
        EXPECT_DOUBLE_EQ(layer->angle(), s.angle) << s.ms;
        EXPECT_NEAR(ZDegrees(), s.angle, 1e-3) << s.ms;
    }
}

TEST_F(PurchaseLoadingLayerTest, OnlyTheInitFinishedMessageRemovesItsObject) {
    rt.StepFrames(1);
    Message other(NotiConst::PURCHASE_INIT_INPROGRESS);
    // Handed straight to the layer, while the next message goes through the facade; neither may
    // remove it.
    layer->OnMessage(other);
    AppFacade::Instance().SendMessageCommand(NotiConst::PURCHASE_NOT_INITIALIZED);
    rt.StepFrames(1);
    EXPECT_TRUE(layer);
    AppFacade::Instance().SendMessageCommand(NotiConst::PURCHASE_INIT_FINISHED);
    // The check comes after a frame, which gives the removal time to take effect.
    rt.StepFrames(1);
    EXPECT_FALSE(layer);
    EXPECT_EQ(rt.FindObjectOfType<PurchaseLoadingLayer>(), nullptr);
}

}  // namespace
