// Texture scrolling along curves and particle effects advanced per rendered frame.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ParticleSystem.h"
#include "support/RuntimeFixture.h"
#include "ui/camera/ParticleSystemCtrl.h"
#include "ui/camera/UVAnimator.h"

namespace {

using HostFramework::UVAnimator;

// Steps a test runtime by whole frames and checks what two per-frame components leave behind:
// texture offsets on a renderer's materials, and Simulate calls recorded by particle systems. The
// tests build their objects from a JSON description through Types::Instantiate and then read the
// state back from the components. The last test drives Simulate by hand and steps no frames.
class SceneEffectsTest : public TestSupport::RuntimeFixture {};

TEST_F(SceneEffectsTest, UVAnimatorWrapsEachCurveAtItsLastKeyAndMovesOnlyTheRenderersOwnMaterials) {
    // Curve keys are {time, value}. Five frames are 0.5 s: u is 0.5 / 2 * 1 = 0.25 and v is 0.5 /
    // 1 * 2 = 1. At 2.5 s u wraps by its own 2 s and v by its own 1 s, so both are back at 0.5 s
    // and give the same offset.
    struct Case {
        const char* name;
        nlohmann::json u, v;
        int frames;  // of 0.1 s
        glm::vec2 offset;
    } cases[] = {
        {"inside the curves", {{0, 0}, {2, 1}}, {{0, 0}, {1, 2}}, 5, {0.25f, 1.f}},
        {"beyond the last key wraps", {{0, 0}, {2, 1}}, {{0, 0}, {1, 2}}, 25, {0.25f, 1.f}},
        {"a curve ending at time 0 reads from time 0", {{0, 0.75}}, {{0, 0}, {1, 2}}, 5, {0.75f, 1.f}},
        {"default curves are 0", nullptr, nullptr, 3, {0.f, 0.f}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json fields = nlohmann::json::object();
        // A null u marks the case that leaves both fields out, so the component runs on its
        // default curves.
        if (!c.u.is_null()) fields = {{"UCurve", c.u}, {"VCurve", c.v}};
        auto* o = Engine::Types::Instantiate(
            {{"name", "Water"},
             {"components",
              {{{"type", "Engine.Renderer"}, {"fields", {{"mesh", {{"plane", {1, 1}}}}, {"materials", {"Engine/Unlit"}}}}},
               {{"type", "HostFramework.UVAnimator"}, {"fields", fields}}}}});
        rt.StepFrames(c.frames, 0.1);
        auto* r = o->GetComponent<Engine::Renderer>();
        const glm::vec2 got = r->materials()[0]->mainTextureOffset;
        // A curve whose last key is at time 0 has length 0, and a floating-point remainder by 0
        // would give NaN.
        EXPECT_FALSE(std::isnan(got.x) || std::isnan(got.y));
        EXPECT_NEAR(got.x, c.offset.x, 1e-4f);
        EXPECT_NEAR(got.y, c.offset.y, 1e-4f);
        EXPECT_EQ(r->sharedMaterial()->mainTextureOffset, glm::vec2(0.f)) << "the shared material stays";
        Engine::DestroyImmediate(o);
    }
}

// Without a renderer every frame fails with a logged null reference; a curve without keys fails the
// creation step. Neither stops the frame loop or the animators beside them.
TEST_F(SceneEffectsTest, UVAnimatorFailuresAreLoggedByTheEngine) {
    auto renderer = nlohmann::json{{"type", "Engine.Renderer"}, {"fields", {{"mesh", {{"plane", {1, 1}}}}, {"materials", {"Engine/Unlit"}}}}};
    auto animator = [](nlohmann::json fields) { return nlohmann::json{{"type", "HostFramework.UVAnimator"}, {"fields", fields}}; };
    struct Case {
        const char* name;
        nlohmann::json components;
        const char* error;
        size_t errors;  // in three frames
    } cases[] = {
        {"no renderer", {animator(nlohmann::json::object())}, "Object reference not set to an instance of an object", 3},
        {"a U curve without keys", {renderer, animator({{"UCurve", nlohmann::json::array()}})}, "Index was outside the bounds of the array.", 1},
        {"a V curve without keys", {renderer, animator({{"VCurve", nlohmann::json::array()}})}, "Index was outside the bounds of the array.", 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::LogCapture log;
        auto* broken = Engine::Types::Instantiate({{"name", "Broken"}, {"components", c.components}});
        auto* fine = Engine::Types::Instantiate({{"name", "Fine"}, {"components", {renderer, animator({{"UCurve", {{0, 0}, {1, 1}}}})}}});
        rt.StepFrames(3, 0.1);
        EXPECT_EQ(log.Count(c.error, Engine::LogLevel::Exception), c.errors);
        EXPECT_NEAR(fine->GetComponent<Engine::Renderer>()->materials()[0]->mainTextureOffset.x, 0.3f, 1e-4f) << "the loop went on";
        Engine::DestroyImmediate(broken);
        Engine::DestroyImmediate(fine);
    }
}

TEST_F(SceneEffectsTest, ParticleSystemCtrlAdvancesTheActiveEffectsByAFixedStepWhateverTheTimeScale) {
    auto* o = Engine::Types::Instantiate(
        {{"name", "Fx"},
         {"children",
          {{{"name", "Sparks"}, {"components", {{{"type", "Engine.ParticleSystem"}}}}},
           {{"name", "Smoke"}, {"active", false}, {"components", {{{"type", "Engine.ParticleSystem"}}}}}}},
         {"components", {{{"type", "HostFramework.ParticleSystemCtrl"}, {"fields", {{"deltaTime", 0.05}}}}}}});
    auto* sparks = o->Find("Sparks")->GetComponent<Engine::ParticleSystem>();
    auto* smoke = o->Find("Smoke")->GetComponent<Engine::ParticleSystem>();
    rt.clock().timeScale = 0.5;
    // Three frames add 3 * 0.05 = 0.15 to the system's time. A step that followed the clock would
    // be halved by the time scale.
    rt.StepFrames(3);
    ASSERT_EQ(sparks->calls().size(), 3u);
    const auto& call = sparks->calls().back();
    EXPECT_FLOAT_EQ(call.t, 0.05f);
    EXPECT_TRUE(call.withChildren);
    EXPECT_FALSE(call.restart);
    EXPECT_FALSE(call.fixedTimeStep);
    EXPECT_FLOAT_EQ(sparks->time(), 0.15f);
    EXPECT_TRUE(smoke->calls().empty()) << "inactive at creation, so not in the list";
}

TEST_F(SceneEffectsTest, SimulateWithChildrenAdvancesEverySystemBelowInactiveOnesToo) {
    auto* o = Engine::Types::Instantiate(
        {{"name", "Fx"},
         {"components", {{{"type", "Engine.ParticleSystem"}}}},
         {"children",
          {{{"name", "Off"},
            {"active", false},
            {"components", {{{"type", "Engine.ParticleSystem"}}}},
            {"children", {{{"name", "Deep"}, {"components", {{{"type", "Engine.ParticleSystem"}}}}}}}}}}});
    auto* root = o->GetComponent<Engine::ParticleSystem>();
    root->Simulate(0.25f, true, true, true);
    for (const char* path : {"Off", "Off/Deep"}) {
        SCOPED_TRACE(path);
        auto* p = o->Find(path)->GetComponent<Engine::ParticleSystem>();
        // Exactly one call also shows that "Deep" is not advanced a second time by way of "Off".
        ASSERT_EQ(p->calls().size(), 1u);
        EXPECT_FLOAT_EQ(p->time(), 0.25f);
    }
    // Without a restart the time adds up: 0.25 + 0.25 = 0.5.
    root->Simulate(0.25f, false, false, true);
    EXPECT_FLOAT_EQ(root->time(), 0.5f);
    EXPECT_EQ(o->Find("Off/Deep")->GetComponent<Engine::ParticleSystem>()->calls().size(), 1u) << "without children";
}

}  // namespace
