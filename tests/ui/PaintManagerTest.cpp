// Mask painting: points gathered in a frame are uploaded once and painted into every registered
// paintable's mask; the masks are read back texel by texel.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/render/Graphics.h"
#include "lua/Lua.h"
#include "support/RuntimeFixture.h"
#include "support/ScriptHost.h"
#include "ui/paint/MaskPaintShader.h"
#include "ui/paint/PaintManager.h"
#include "ui/paint/Paintable.h"

namespace {

using HostFramework::PaintManager;
using HostFramework::Paintable;

// kClear is what a texel holds that no stroke has reached: all four channels are zero, alpha
// included.
const glm::vec4 kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kClear{0.f};

// 2 × 2 planes on a 16 × 16 mask: texel (x, y) covers world x = (x + 0.5) / 8 - 1 on the plane.
class PaintManagerTest : public TestSupport::RuntimeFixture {
protected:
    // The manager is linked by object name. A name that no object has leaves the link empty, which
    // the tests further down use to build a paintable without a manager.
    static nlohmann::json PlaneNode(const char* name, float x, const char* manager = "Painter") {
        return {{"name", name},
                {"position", {x, 0, 0}},
                {"components",
                 {{{"type", "Engine.Renderer"}, {"fields", {{"mesh", {{"plane", {2, 2}}}}, {"materials", {"Engine/Unlit"}}}}},
                  {{"type", "HostFramework.Paintable"},
                   {"fields", {{"TEXTURE_SIZE", 16}, {"mgr", {{"ref", manager}, {"component", "HostFramework.PaintManager"}}}}}}}}};
    }
    // A manager (radius 0.3, green) and two planes; A at x = 0, B at x = `bX`.
    void Build(float bX = 0.f, const char* shader = HostFramework::MaskPaintShader::Name) {
        nlohmann::json painter = {
            {"name", "Painter"},
            {"components",
             {{{"type", "HostFramework.PaintManager"},
               {"fields", {{"texturePaint", shader}, {"maskRadius", 0.3}, {"maskColor", {0, 1, 0, 1}}}}}}}};
        root = Engine::Types::Instantiate({{"name", "Scene"}, {"children", {painter, PlaneNode("A", 0), PlaneNode("B", bX)}}});
        mgr = root->Find("Painter")->GetComponent<PaintManager>();
        a = root->Find("A")->GetComponent<Paintable>();
        b = root->Find("B")->GetComponent<Paintable>();
        // The paintables create their textures and register on this frame, so tests can rely on
        // both after Build. The counters are reset afterwards so that they count only what a test
        // itself paints.
        rt.StepFrames(1);  // the paintables' first frame
        Engine::Graphics::ResetCounters();
    }
    // The mask texel under a point of the plane, in the plane's own coordinates.
    static glm::vec4 MaskAt(const Paintable* p, float x, float y) {
        // Maps the range from -1 up to but not including 1 onto texels 0 to 15: -0.5 gives 4, 0
        // gives 8 and 0.5 gives 12. A coordinate of exactly 1 would give 16, one past the last
        // texel.
        return p->getMask()->GetPixel(int((x + 1) * 8), int((y + 1) * 8));
    }

    Engine::SceneObject* root = nullptr;
    PaintManager* mgr = nullptr;
    Paintable* a = nullptr;
    Paintable* b = nullptr;
};

TEST_F(PaintManagerTest, FirstFrameMakesTheTexturesHandsOverTheMaskAndRegisters) {
    Build();
    EXPECT_EQ(mgr->command().name, "CommmandBuffer - Painter");
    ASSERT_EQ(mgr->paintables.size(), 2u);
    EXPECT_EQ(mgr->paintables[0].get(), a);
    EXPECT_EQ(a->getMask()->width(), 16);
    EXPECT_TRUE(a->getSupport()->IsCreated()) << "the preparation pass drew into the support texture";
    EXPECT_EQ(a->getRenderer()->material()->GetTexture(Engine::Shader::PropertyToID("_Mask")), a->getMask());
    EXPECT_EQ(a->getRenderer()->sharedMaterial()->GetTexture(Engine::Shader::PropertyToID("_Mask")), nullptr)
        << "the mask goes to the renderer's own material";
    // The preparation pass has already been carried out and its commands removed, so they cannot
    // run again with the first stroke.
    EXPECT_TRUE(mgr->command().commands().empty());
}

TEST_F(PaintManagerTest, TwoPointsInAFrameAreUploadedOnceAndPaintBothPaintables) {
    Build();  // A and B lie on top of each other
    // Calling paint only stores the point. Uploading and drawing happen in the manager's step at
    // the end of the frame, once for all points gathered so far.
    mgr->paint({-0.5f, 0, 0}, 1.f);
    mgr->paint({0.5f, 0.5f, 0}, 1.f);
    EXPECT_EQ(MaskAt(a, -0.5f, 0), kClear) << "nothing is drawn before the end of the frame";
    rt.StepFrames(1);
    EXPECT_EQ(Engine::Graphics::counters().uploads, 1u);
    // Two points at 16 bytes each, the size of four floats. The total stays the same with two
    // paintables, so the upload is shared and not repeated for each of them.
    EXPECT_EQ(Engine::Graphics::counters().uploadedBytes, 32u);
    EXPECT_EQ(mgr->cachedPoints(), 0u);
    for (const Paintable* p : {a, b}) {
        EXPECT_EQ(MaskAt(p, -0.5f, 0), kGreen);
        EXPECT_EQ(MaskAt(p, 0.5f, 0.5f), kGreen);
        // The strokes have a radius of 0.3, and (0.5, -0.5) is about 1 away from the nearer one.
        EXPECT_EQ(MaskAt(p, 0.5f, -0.5f), kClear);
        EXPECT_EQ(MaskAt(p, -0.9f, 0.9f), kClear);
        // Texel (4, 8) is the one MaskAt reads for (-0.5, 0), so both textures are compared at the
        // same place.
        EXPECT_EQ(p->getSupport()->GetPixel(4, 8), MaskAt(p, -0.5f, 0)) << "the support texture keeps the painted mask";
    }
    // Later strokes add to the mask.
    mgr->paint({0.5f, -0.5f, 0}, 1.f);
    rt.StepFrames(1);
    EXPECT_EQ(MaskAt(a, 0.5f, -0.5f), kGreen);
    // The earlier stroke has to survive a frame in which it was not sent again, which shows that
    // the mask accumulates and is not redrawn from nothing.
    EXPECT_EQ(MaskAt(a, -0.5f, 0), kGreen);
    rt.StepFrames(1);
    EXPECT_EQ(Engine::Graphics::counters().uploads, 2u) << "a frame without points uploads nothing";
}

TEST_F(PaintManagerTest, BrushStrengthAndBlendMixTheColourIntoTheMask) {
    Build(5.f);
    mgr->blend = 0.5f;
    mgr->paint({0, 0, 0}, 1.f);
    mgr->paint({5.5f, 0, 0}, 0.5f);
    rt.StepFrames(1);
    // The share of the brush colour is strength times blend, mixed over a clear mask. Strength 1
    // gives 0.5 in green and alpha, and strength 0.5 gives 0.25.
    EXPECT_EQ(MaskAt(a, 0, 0), glm::vec4(0, 0.5f, 0, 0.5f));
    // B stands at x = 5, so the world point 5.5 falls on 0.5 in its own coordinates.
    EXPECT_EQ(MaskAt(b, 0.5f, 0), glm::vec4(0, 0.25f, 0, 0.25f));
    EXPECT_EQ(MaskAt(b, 0, 0), kClear) << "each point paints where it is in the world";
}

TEST_F(PaintManagerTest, ActionPaintFromAScriptUsesThePointsSoFarAndPaintsRedWithoutAColour) {
    Build(5.f);
    mgr->paint({0, 0, 0}, 1.f);
    mgr->ActionPaint(a, 0.3f, std::nullopt);
    EXPECT_EQ(MaskAt(a, 0, 0), kRed);
    EXPECT_EQ(MaskAt(a, 0.5f, 0), kClear) << "with the radius given, not the manager's";
    EXPECT_EQ(MaskAt(b, 0.5f, 0), kClear);
    EXPECT_EQ(Engine::Graphics::counters().uploads, 1u);
    EXPECT_EQ(mgr->cachedPoints(), 1u) << "the frame's step still paints them";
    mgr->ActionPaint(b, 1.f, Engine::Color{0, 0, 1, 1});
    EXPECT_EQ(MaskAt(b, -0.5f, 0), kClear) << "the point is 5 away";
}

TEST_F(PaintManagerTest, AScriptPaintsThroughTheManagerAndReadsTheMaskBack) {
    Build(5.f);
    TestSupport::ScriptHost host(rt);
    Lua::State& state = *host.state;
    state.SetGlobal("painter", mgr);
    state.SetGlobal("board", root->Find("A"));
    // The colour argument is left out, which gives red just as nullopt does from C++. The script
    // then runs the manager's step itself, which repaints the same cached point in the new blue
    // and empties the cache. Texel (8, 8) is the one next to the plane's middle, well inside the
    // brush, and it is read after each of the two passes.
    auto result = state.DoString(R"(
        local paintable = board:GetComponent("HostFramework.Paintable")
        painter:paint({x = 0, y = 0, z = 0}, 1)
        painter:ActionPaint(paintable, 0.3)
        local red = board:GetComponent("Engine.Renderer").material:GetTexture("_Mask"):GetPixel(8, 8)
        painter.maskColor = {r = 0, g = 0, b = 1, a = 1}
        painter:LateUpdate()
        local blue = board:GetComponent("Engine.Renderer").material:GetTexture("_Mask"):GetPixel(8, 8)
        return red.r, red.g, red.b, red.a, blue.b, #painter.paintables, painter.texturePaint.name
    )");
    ASSERT_EQ(result.size(), 7u);
    EXPECT_EQ((glm::vec4(result[0].AsNumber(), result[1].AsNumber(), result[2].AsNumber(), result[3].AsNumber())), kRed);
    EXPECT_EQ(result[4].AsNumber(), 1) << "the step the script ran painted with the manager's colour";
    EXPECT_EQ(result[5].AsNumber(), 2);
    EXPECT_EQ(result[6].AsText(), HostFramework::MaskPaintShader::Name);
    EXPECT_EQ(mgr->cachedPoints(), 0u);
}

// A script replaces the list: only the paintables it names are painted, in its order; an element
// that is no paintable is refused and leaves the list as it was.
TEST_F(PaintManagerTest, AScriptAssignsThePaintables) {
    Build(5.f);
    TestSupport::ScriptHost host(rt);
    host.state->SetGlobal("painter", mgr);
    host.state->SetGlobal("a", a);
    host.state->SetGlobal("b", b);
    host.Eval("painter.paintables = {b}");
    ASSERT_EQ(mgr->paintables.size(), 1u);
    EXPECT_EQ(mgr->paintables[0].get(), b);
    mgr->paint({0, 0, 0}, 1.f);
    mgr->paint({5, 0, 0}, 1.f);
    rt.StepFrames(1);
    EXPECT_EQ(MaskAt(a, 0, 0), kClear) << "no longer in the list";
    EXPECT_EQ(MaskAt(b, 0, 0), kGreen);

    for (const char* bad : {"painter.paintables = {a, painter}", "painter.paintables = {a, 1}", "painter.paintables = nil",
                            "painter.paintables = a"}) {
        auto r = host.state->DoString(std::string("return pcall(function() ") + bad + " end)");
        ASSERT_EQ(r.size(), 2u);
        EXPECT_FALSE(r[0].AsBool()) << bad;
        EXPECT_NE(r[1].AsText().find("bad argument"), std::string::npos) << bad << ": " << r[1].AsText();
    }
    ASSERT_EQ(mgr->paintables.size(), 1u);
    EXPECT_EQ(mgr->paintables[0].get(), b);

    host.Eval("painter.paintables = {b, a}");
    EXPECT_EQ(host.Eval("return #painter.paintables").AsNumber(), 2);
    Engine::DestroyImmediate(b->gameObject());
    host.Eval("painter.paintables = {b, a}");  // the script's handle of b is dead by now
    ASSERT_EQ(mgr->paintables.size(), 1u);
    EXPECT_EQ(mgr->paintables[0].get(), a);
    host.Eval("painter.paintables = {}");
    EXPECT_TRUE(mgr->paintables.empty());
}

TEST_F(PaintManagerTest, DestroyedPaintablesLeaveTheListAndDeadEntriesAreSkipped) {
    Build(5.f);
    // A destroyed paintable takes itself off the list through its link to the manager, so the link
    // has to be intact at that moment.
    Engine::DestroyImmediate(root->Find("B"));
    EXPECT_EQ(mgr->paintables.size(), 1u);
    // One whose link to the manager was cut before it went: its entry stays behind, dead.
    Paintable* stray = Engine::Types::Instantiate(PlaneNode("D", 0, "Nowhere"), root)->GetComponent<Paintable>();
    // The link is set before the frame because a paintable registers on its first frame and would
    // fail there without a manager.
    stray->mgr = mgr;
    rt.StepFrames(1);
    ASSERT_EQ(mgr->paintables.size(), 2u);
    // With the link cut, the paintable cannot sign off when it is destroyed. The list keeps an
    // entry that refers to nothing, and painting has to step over it.
    stray->mgr = nullptr;
    Engine::DestroyImmediate(stray->gameObject());
    ASSERT_EQ(mgr->paintables.size(), 2u);
    Engine::LogCapture log;
    mgr->paint({0, 0, 0}, 1.f);
    rt.StepFrames(1);
    // An exception thrown during a frame ends up in the log and does not reach the test, so the
    // log is the place to look for one.
    for (auto& e : log.Entries()) EXPECT_NE(e.level, Engine::LogLevel::Exception) << e.text;
    EXPECT_EQ(MaskAt(a, 0, 0), kGreen);
    EXPECT_EQ(mgr->cachedPoints(), 0u);
}

TEST_F(PaintManagerTest, AFailingPaintStillReleasesTheBufferAndEmptiesTheCache) {
    // Fails only while painting. The preparation pass sets _PrepareUV and goes through, so Build
    // succeeds and the error comes with the first stroke.
    Engine::Shader::Register("Test/Failing", [](const Engine::DrawCall& call) {
        if (call.material.GetFloat(Engine::Shader::PropertyToID("_PrepareUV")) < 0.5f) throw std::runtime_error("device lost");
    });
    Build(0.f, "Test/Failing");
    Engine::LogCapture log;
    mgr->paint({0, 0, 0}, 1.f);
    rt.StepFrames(1);
    EXPECT_TRUE(log.Contains("device lost"));
    // The points are dropped even though nothing was painted. If they were kept, every later frame
    // would try them again and fail again.
    EXPECT_EQ(mgr->cachedPoints(), 0u);
    rt.StepFrames(1);
    // The one upload is from the failed frame, where it came before the draw that threw. The
    // second frame found an empty cache and added none.
    EXPECT_EQ(Engine::Graphics::counters().uploads, 1u) << "the failed frame's points are not painted again";
}

TEST_F(PaintManagerTest, ADisabledPaintableReleasesItsTexturesAndStaysRegistered) {
    Build();
    // Switching the object off frees its three textures at once, with no frame in between. The
    // texture objects themselves remain and can still be asked whether they are created.
    root->Find("B")->SetActive(false);
    EXPECT_FALSE(b->getMask()->IsCreated());
    EXPECT_FALSE(b->getSupport()->IsCreated());
    EXPECT_FALSE(b->getUVIslands()->IsCreated());
    // Only destruction takes a paintable off the list. While it is switched off, its entry stays.
    EXPECT_EQ(mgr->paintables.size(), 2u);
}

TEST_F(PaintManagerTest, APaintableWithoutAManagerFailsOnItsFirstFrame) {
    Engine::LogCapture log;
    // No object is called "Nowhere", so the link stays empty. Creating the paintable goes through,
    // and the error appears in the log once its first frame uses the manager.
    auto node = PlaneNode("Lonely", 0, "Nowhere");
    Engine::Types::Instantiate(node);
    rt.StepFrames(1);
    EXPECT_TRUE(log.Contains("Object reference not set to an instance of an object"));
}

// A manager on an object that was never active has not made its paint material: a paintable's first
// frame and a script's paint calls fail as null references, and the manager works once it is awake.
TEST_F(PaintManagerTest, AManagerThatHasNotAwokenRefusesToPaintUntilItHas) {
    nlohmann::json painter = {{"name", "Painter"},
                              {"active", false},
                              {"components", {{{"type", "HostFramework.PaintManager"},
                                               {"fields", {{"texturePaint", HostFramework::MaskPaintShader::Name}}}}}}};
    Engine::LogCapture log;
    root = Engine::Types::Instantiate({{"name", "Scene"}, {"children", {painter, PlaneNode("A", 0)}}});
    mgr = root->Find("Painter")->GetComponent<PaintManager>();
    a = root->Find("A")->GetComponent<Paintable>();
    rt.StepFrames(1);
    EXPECT_TRUE(log.Contains("Object reference not set to an instance of an object"));
    EXPECT_TRUE(mgr->paintables.empty());

    TestSupport::ScriptHost host(rt);
    host.state->SetGlobal("painter", mgr);
    host.state->SetGlobal("paintable", a);
    for (const char* call : {"painter:initTextures(paintable)", "painter:ActionPaint(paintable, 1)",
                             "painter:paint({x = 0, y = 0, z = 0}, 1); painter:Register(paintable); painter:LateUpdate()"}) {
        SCOPED_TRACE(call);
        auto r = host.state->DoString(std::string("return pcall(function() ") + call + " end)");
        ASSERT_EQ(r.size(), 2u);
        EXPECT_FALSE(r[0].AsBool());
        EXPECT_NE(r[1].AsText().find("Object reference not set"), std::string::npos) << r[1].AsText();
    }
    EXPECT_EQ(mgr->cachedPoints(), 0u) << "the failed step still empties the cache";

    root->Find("Painter")->SetActive(true);
    host.Eval("painter.maskColor = {r = 0, g = 1, b = 0, a = 1}; painter:initTextures(paintable)\n"
              "painter:paint({x = 0, y = 0, z = 0}, 1); painter:LateUpdate()");
    EXPECT_EQ(mgr->command().name, "CommmandBuffer - Painter");
    EXPECT_EQ(MaskAt(a, 0, 0), kGreen);
}

}  // namespace
