// The camera, follow and scene components on a manual clock: the screen-shape switches and field of
// view, the depth mode, the element that follows a world object, the billboard, the keep-alive
// flag, the editor mark and the two debug read-outs.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/AppFacade.h"
#include "app/LuaManager.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Types.h"
#include "engine/render/Gizmos.h"
#include "engine/render/Overlay.h"
#include "engine/scene/Camera.h"
#include "engine/scene/CameraRig.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "lua/Lua.h"
#include "ui/camera/CameraAdjust.h"
#include "ui/camera/CameraFovAdjust.h"
#include "ui/camera/CameraModeChange.h"
#include "ui/camera/GizmosHelper.h"
#include "ui/camera/LookAtCamera.h"
#include "ui/camera/UIFollow3DGo.h"
#include "ui/camera/UnDestroy.h"
#include "ui/debug/ShowFPS.h"
#include "ui/debug/ShowLuaMem.h"

namespace {

using namespace HostFramework;

// Every test gets its own runtime and log capture. The capture is declared after the runtime, so
// it is destroyed first.
class CameraComponentsTest : public ::testing::Test {
protected:
    // Call this before the component under test is created or woken: the shape switch and the
    // field of view read the size at that moment.
    void Screen(int w, int h) {
        rt.app().screenWidth = w;
        rt.app().screenHeight = h;
    }
    // The label that starts with `prefix`, drawn by an overlay pass now.
    const Engine::OverlayCommand* Label(const std::string& prefix) const {
        Engine::Overlay::Render();
        // rfind with position 0 can match only at the start, so this is a prefix test. The result
        // points into the overlay's commands, so callers use it before they ask for another pass.
        for (auto& c : Engine::Overlay::Commands())
            if (c.kind == Engine::OverlayCommand::Kind::Label && c.text.rfind(prefix, 0) == 0) return &c;
        return nullptr;
    }
    Engine::Runtime rt;
    Engine::LogCapture log;
};

// The flags are tried in the order 4:3, 16:9, wide, and the first one set settles the outcome even
// if a later one would match. So 2340x1080 with both 16:9 and wide set is off, and with wide alone
// it is on.
TEST_F(CameraComponentsTest, ScreenShapeSwitchKeepsObjectsOnlyOnTheirShapes) {
    struct Case {
        int w, h;
        bool is4x3, is16x9, isWide, active;
    } cases[] = {
        {1024, 768, false, true, false, false},   // 4:3 with only 16:9 set
        {1024, 768, true, false, false, true},
        {1340, 1000, true, false, false, true},   // 1.34 still counts as 4:3 here
        {1340, 1000, false, true, false, false},
        {1920, 1080, false, true, false, true},
        {1920, 1080, true, true, false, false},   // the first set flag decides
        {2340, 1080, false, true, false, false},
        {2340, 1080, false, true, true, false},
        {2340, 1080, false, false, true, true},
        {1920, 1080, false, false, true, false},
        {1920, 1080, false, false, false, false},  // no flag: off
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.is4x3 << c.is16x9 << c.isWide);
        Screen(c.w, c.h);
        // The flags travel in the description because the switch has already acted when
        // Instantiate returns: no frame is stepped before the check.
        auto* o = Engine::Types::Instantiate(nlohmann::json{
            {"name", "Shaped"},
            {"components",
             {{{"type", "HostFramework.CameraAdjust"},
               {"fields", {{"aspectType_4_3", c.is4x3}, {"aspectType_16_9", c.is16x9}, {"aspectType_iphoneX", c.isWide}}}}}}});
        EXPECT_EQ(o->activeSelf(), c.active);
    }
}

// With changeWithAspectRatio, n is the height that goes with a width of 1280: 1280 * 768 / 1024 =
// 960, so 15 * 960 / 720 = 20. A wide screen has n below 720 and keeps 15, unless fovScaleWidth is
// set: then m = 720 * 2340 / 1080 = 1560 and 15 * 1280 / 1560 = 12.3077. Without
// changeWithAspectRatio the value comes straight from the field of the aspect class.
TEST_F(CameraComponentsTest, FieldOfViewFollowsTheScreenShape) {
    struct Case {
        int w, h;
        bool change, scaleWidth;
        float fov;
    } cases[] = {
        {1024, 768, true, false, 20.f},          // n = 960: scale 960 / 720
        {1024, 768, true, true, 20.f},
        {1280, 720, true, true, 15.f},
        {2340, 1080, true, false, 15.f},         // wider keeps scale 1 ...
        {2340, 1080, true, true, 12.3076925f},   // ... unless it scales the width: m = 1560
        {1000, 1000, true, false, 15.f * (1280.f / 720.f)},  // n = 1280
        {1024, 768, false, false, 10.f},         // by aspect class: 4:3
        {1340, 1000, false, false, 15.f},        // 1.34 is 16:9 here
        {1920, 1080, false, true, 15.f},
        {2340, 1080, false, true, 25.f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " change " << c.change << " width " << c.scaleWidth);
        Screen(c.w, c.h);
        auto* o = Engine::SceneObject::Create("Cam");
        auto* cam = o->AddComponent<Engine::Camera>();
        auto* adjust = o->AddComponent<CameraFovAdjust>();  // Awake ran with the defaults: a virtual camera
        EXPECT_EQ(cam->fieldOfView, 60.f) << "not a virtual camera's object: untouched";
        adjust->isVirtualCamera = false;
        adjust->changeWithAspectRatio = c.change;
        adjust->fovScaleWidth = c.scaleWidth;
        adjust->fov_aspect_4_3 = 10;
        adjust->fov_aspect_16_9 = 15;
        adjust->fov_aspect_iphoneX = 25;
        // AddComponent ran Awake before these fields were set, so it is called again by hand to
        // apply them.
        adjust->Awake();
        EXPECT_EQ(cam->fieldOfView, c.fov);
    }
    // A virtual camera gets it as its lens; no camera at all is tolerated.
    Screen(1024, 768);
    // Only changeWithAspectRatio is given: the defaults of the other fields already lead to 15 *
    // 960 / 720 = 20 at this size.
    auto* v = Engine::Types::Instantiate(nlohmann::json{
        {"name", "Virtual"},
        {"components",
         {{{"type", "Engine.VirtualCamera"}}, {{"type", "HostFramework.CameraFovAdjust"}, {"fields", {{"changeWithAspectRatio", true}}}}}}});
    EXPECT_EQ(v->GetComponent<Engine::VirtualCamera>()->lens.fieldOfView, 20.f);
    Engine::SceneObject::Create("Bare")->AddComponent<CameraFovAdjust>();
    // An exception in a component callback ends up in the log and does not reach the test, so
    // tolerance is proved by finding no such entry since the test began.
    for (auto& e : log.Entries()) EXPECT_NE(e.level, Engine::LogLevel::Exception) << e.text;
}

TEST_F(CameraComponentsTest, DepthModeIsAddedWheneverEnabled) {
    auto* o = Engine::SceneObject::Create("Cam");
    auto* cam = o->AddComponent<Engine::Camera>();
    // Set before the component is added, because adding it enables it at once. The flag already
    // there has to survive, so the depth bit must be combined with it and not assigned over it.
    cam->depthTextureMode = Engine::DepthTextureMotionVectors;
    auto* mode = o->AddComponent<CameraModeChange>();
    EXPECT_EQ(cam->depthTextureMode, Engine::DepthTextureMotionVectors | Engine::DepthTextureDepth);
    // Going off and on runs the enable callback a second time. The mode is replaced in between, so
    // the result shows that the depth bit is added to the current value and that no remembered
    // one, such as the motion vectors, comes back.
    mode->setEnabled(false);
    cam->depthTextureMode = Engine::DepthTextureDepthNormals;
    mode->setEnabled(true);
    EXPECT_EQ(cam->depthTextureMode, Engine::DepthTextureDepthNormals | Engine::DepthTextureDepth);

    // Without a camera the callback fails and the engine logs it.
    Engine::Types::Instantiate(nlohmann::json{{"name", "NoCam"}, {"components", {{{"type", "HostFramework.CameraModeChange"}}}}});
    EXPECT_TRUE(log.Contains("CameraModeChange: no camera on NoCam"));
}

// A canvas holding one element that follows a target 10 units in front of a camera at the origin.
// The follow component sits on Element and hides its child Content, so it keeps running while
// hidden and can show the content again.
class FollowTest : public CameraComponentsTest {
protected:
    void SetUp() override {
        auto* canvas = Engine::SceneObject::Create("Canvas");
        canvas->AddComponent<Engine::UI::Canvas>();
        root = Engine::UI::RectOf(canvas);
        camObject = Engine::SceneObject::Create("WorldCamera");
        cam = camObject->AddComponent<Engine::Camera>();
        cam->fieldOfView = 90;
        target = Engine::SceneObject::Create("Target");
        target->localPosition = {0, 0, 10};
        auto* element = Engine::SceneObject::Create("Element");
        element->SetParent(canvas);
        content = Engine::SceneObject::Create("Content");
        content->SetParent(element);
        follow = element->AddComponent<UIFollow3DGo>();
        rtf = element->GetComponent<Engine::UI::RectTransform>();
        follow->worldCamera = Engine::Ref<Engine::Camera>(cam);
        follow->rootCanvasRtf = Engine::Ref<Engine::UI::RectTransform>(root);
        follow->content = Engine::Ref<Engine::SceneObject>(content);
        follow->setTargetTf(target);
    }
    // Where the element goes for a world point, from the camera's frustum alone (fov 90: half
    // height = depth), relative to the middle of the 1280 × 720 screen.
    static glm::vec2 Expected(glm::vec3 p) {
        // For {4, 2, 10} this gives 640 * 4 / (10 * 16 / 9) = 144 and 360 * 2 / 10 = 72. The point
        // must be relative to an unturned camera and have a positive depth.
        const float aspect = 1280.f / 720.f;
        return {640.f * p.x / (p.z * aspect), 360.f * p.y / p.z};
    }
    // The slack of a hundredth absorbs float rounding between the engine's projection and the
    // plain formula of Expected.
    void ExpectAt(glm::vec2 want) {
        EXPECT_NEAR(rtf->anchoredPosition.x, want.x, 1e-2f);
        EXPECT_NEAR(rtf->anchoredPosition.y, want.y, 1e-2f);
    }
    Engine::UI::RectTransform* root = nullptr;
    Engine::UI::RectTransform* rtf = nullptr;
    Engine::SceneObject* camObject = nullptr;
    Engine::SceneObject* target = nullptr;
    Engine::SceneObject* content = nullptr;
    Engine::Camera* cam = nullptr;
    UIFollow3DGo* follow = nullptr;
};

// offset is added on the canvas after the projection, while targetTfOffset moves the world point
// before it. For {1, -2, 8} raised by 1 the point is {1, -1, 8}, which projects to (45, -45) and
// ends at (50, -48).
TEST_F(FollowTest, ElementSitsOverTheTargetPlusBothOffsets) {
    follow->offset = {5, -3};
    struct Case {
        glm::vec3 target, worldOffset;
    } cases[] = {
        {{0, 0, 10}, {0, 0, 0}},
        {{4, 2, 10}, {0, 0, 0}},
        {{-3, 1, 5}, {0, 0, 0}},
        {{1, -2, 8}, {0, 1, 0}},   // the world offset moves the projected point
        {{0, 0, 20}, {2, 0, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target.x << "," << c.target.y << "," << c.target.z);
        target->localPosition = c.target;
        follow->targetTfOffset = c.worldOffset;
        rt.StepFrames(1);
        ExpectAt(Expected(c.target + c.worldOffset) + glm::vec2(5, -3));
        EXPECT_TRUE(content->activeSelf());
    }
    // A camera that moved sees the target elsewhere.
    camObject->localPosition = {2, 0, 0};
    rt.StepFrames(1);
    // The last case left the target at {0, 0, 20} with a world offset of {2, 0, 0}. Seen from x =
    // 2 the two cancel out, so the element lands in the middle plus (5, -3).
    ExpectAt(Expected(glm::vec3(-2, 0, 20) + glm::vec3(2, 0, 0)) + glm::vec2(5, -3));
}

TEST_F(FollowTest, NothingMovesWhileTargetAndCameraStayEvenWhenTheCameraTurns) {
    rt.StepFrames(1);
    ExpectAt({0, 0});
    // A turn of 30 degrees would shift the projected point by about 208 units (360 * tan 30). The
    // element stays because a new placement depends on the positions of target and camera, not on
    // the rotation.
    camObject->localRotation = Engine::EulerDegrees({0, 30, 0});
    rt.StepFrames(1);
    ExpectAt({0, 0});
    // A value the projection would not give tells a skipped placement apart from one that was
    // computed again with the same result.
    rtf->anchoredPosition = {99, 99};  // an unmoved element is not placed again
    rt.StepFrames(1);
    ExpectAt({99, 99});
}

TEST_F(FollowTest, OnlyTheLastTargetIsFollowed) {
    auto* second = Engine::SceneObject::Create("Second");
    second->localPosition = {5, 0, 10};
    follow->setTargetTf(second);
    rt.StepFrames(1);
    ExpectAt(Expected({5, 0, 10}));
    // The first target would now put the element at x = -180. It stays at 180, so setTargetTf
    // replaces the target and a move of the old one has no effect.
    target->localPosition = {-5, 0, 10};
    rt.StepFrames(1);
    ExpectAt(Expected({5, 0, 10}));
    EXPECT_EQ(follow->targetTf(), second);
}

TEST_F(FollowTest, BehindTheCameraHidesAndShowsAgainWhereItWasPlaced) {
    target->localPosition = {3, 0, 10};
    rt.StepFrames(1);
    ExpectAt(Expected({3, 0, 10}));
    // Dividing by the negative depth would give x = -108, a point that is still on the screen, so
    // the element must be hidden on its depth and not on where it would land.
    target->localPosition = {3, 0, -10};
    rt.StepFrames(1);
    EXPECT_FALSE(content->activeSelf());
    ExpectAt(Expected({3, 0, 10}));  // the last placement stays
    // Back to the very place it was placed at: shown and placed again.
    target->localPosition = {3, 0, 10};
    // The target is where it was at the last placement, so comparing positions alone would see no
    // move and leave the content hidden. Coming back into view has to count as a reason to place
    // it.
    rt.StepFrames(1);
    EXPECT_TRUE(content->activeSelf());
    ExpectAt(Expected({3, 0, 10}));
}

TEST_F(FollowTest, AMissingCameraOrTargetStopsQuietlyAndAMissingCanvasFails) {
    // The fixture's target pointer dangles from here on; the test goes on with another object.
    Engine::DestroyImmediate(target);
    rt.StepFrames(1);
    for (auto& e : log.Entries()) EXPECT_NE(e.level, Engine::LogLevel::Exception) << e.text;
    auto* other = Engine::SceneObject::Create("Other");
    other->localPosition = {0, 0, 4};
    // A live target is needed to get as far as the canvas: with the target gone the update stops
    // before it complains about anything.
    follow->setTargetTf(other);
    follow->rootCanvasRtf = {};
    rt.StepFrames(1);
    EXPECT_TRUE(log.Contains("UIFollow3DGo: no rootCanvasRtf on Element"));
    // Contains looks through all the entries kept so far, so the message just checked has to go
    // before its absence can be tested.
    log.Clear();
    // The canvas is still missing here. Silence therefore shows that the camera is checked before
    // the canvas.
    follow->worldCamera = {};
    rt.StepFrames(1);
    EXPECT_FALSE(log.Contains("UIFollow3DGo"));
}

// The billboard takes over the camera's forward and up directions and does not aim at the camera's
// position. Its step of forwardDistance against that direction happens once, in its first frame.
TEST_F(CameraComponentsTest, BillboardFacesAlongTheCameraAndStepsTowardsIt) {
    auto* camObject = Engine::SceneObject::Create("Main");
    camObject->localPosition = {0, 0, -10};
    camObject->localRotation = Engine::EulerDegrees({20, 40, 0});
    auto* cam = camObject->AddComponent<Engine::Camera>();
    // This mark is what lets the billboard find the camera; taking it away further down is enough
    // to make a new one fail.
    cam->mainCamera = true;
    auto* flag = Engine::SceneObject::Create("Flag");
    flag->localPosition = {1, 2, 3};
    // Setting the distance after AddComponent is early enough, since the step waits for the first
    // frame.
    flag->AddComponent<LookAtCamera>()->forwardDistance = 2;
    rt.StepFrames(1);
    const glm::vec3 forward = Engine::Forward(*camObject);
    // The flag stands off the camera's axis, so aiming at the camera would give another forward.
    // Comparing up as well pins the roll.
    const glm::vec3 f = Engine::Forward(*flag), u = Engine::Up(*flag), camUp = Engine::Up(*camObject);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(f[i], forward[i], 1e-5f);
        EXPECT_NEAR(u[i], camUp[i], 1e-5f);
        EXPECT_NEAR(flag->position()[i], (glm::vec3(1, 2, 3) - forward * 2.f)[i], 1e-5f);
    }
    // It keeps turning with the camera, without stepping again.
    camObject->localRotation = Engine::EulerDegrees({0, -30, 0});
    // Taken after the first step, so the exact comparison below catches a second one.
    const glm::vec3 placed = flag->position();
    rt.StepFrames(1);
    EXPECT_NEAR(glm::dot(Engine::Forward(*flag), Engine::Forward(*camObject)), 1.f, 1e-5f);
    EXPECT_EQ(flag->position(), placed);

    // No camera anywhere: its first frame fails.
    cam->mainCamera = false;
    Engine::SceneObject::Create("Lonely")->AddComponent<LookAtCamera>();
    rt.StepFrames(1);
    EXPECT_TRUE(log.Contains("LookAtCamera: no camera for Lonely"));
}

TEST_F(CameraComponentsTest, KeptObjectSurvivesASceneLoadFromItsFirstFrame) {
    rt.scenes().RegisterBuiltIn("Next", [](Engine::Scene&) {});
    auto* kept = Engine::SceneObject::Create("Kept");
    kept->AddComponent<UnDestroy>();
    auto* dropped = Engine::SceneObject::Create("Dropped");
    // A Ref turns false once its object is destroyed, so it can be asked after the load, when the
    // raw pointer to the dropped object must not be used.
    Engine::Ref<Engine::SceneObject> keptRef(kept), droppedRef(dropped);
    // This frame has to come before the load: the object is kept from its first frame on.
    rt.StepFrames(1);
    rt.scenes().LoadScene("Next");
    rt.StepFrames(1);
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(droppedRef);
}

TEST_F(CameraComponentsTest, EditorMarkIsARedWireBoxOfTheRadii) {
    Engine::Gizmos::Clear();
    auto* o = Engine::SceneObject::Create("Mark");
    o->localPosition = {1, 2, 3};
    auto* g = o->AddComponent<GizmosHelper>();
    g->radiusX = 2;
    g->OnDrawGizmos();
    ASSERT_EQ(Engine::Gizmos::Drawn().size(), 1u);
    const auto& box = Engine::Gizmos::Drawn()[0];
    EXPECT_EQ(box.center, glm::vec3(1, 2, 3));
    EXPECT_EQ(box.size, glm::vec3(2, 0.2f, 0.5f));
    EXPECT_EQ(box.color, (Engine::Color{1, 0, 0, 1}));
    Engine::Gizmos::Clear();
}

TEST_F(CameraComponentsTest, FrameRateReadOutAveragesRealFramesAndSkipsPausedOnes) {
    auto* o = Engine::SceneObject::Create("Debug");
    ShowFPS::Initialize(o);
    // A second call finds the read-out already there and adds nothing.
    ShowFPS::Initialize(o);
    ASSERT_EQ(o->GetComponents<ShowFPS>().size(), 1u) << "added once";
    ShowFPS* fps = ShowFPS::Current();
    ASSERT_NE(fps, nullptr);
    // Frames of 1/64 s keep the sums exact: 32 of them fill the half-second interval.
    rt.StepFrames(32, 1.0 / 64.0);
    EXPECT_EQ(fps->fps(), 64.f);
    const auto* label = Label("Fps: ");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Fps: 64.00");
    EXPECT_EQ(label->rect.x, 150);
    EXPECT_EQ(label->rect.y, 0);
    EXPECT_EQ(label->rect.width, 200);
    EXPECT_EQ(label->rect.height, 60);
    EXPECT_EQ(label->style.fontSize, 26);

    // At half speed the real rate still shows, averaged over a second of real time.
    rt.clock().timeScale = 0.5;
    // The interval runs on scaled time: at half speed a real frame of 1/32 s counts as 1/64 s.
    // After 31 frames 0.484 s have passed, and the 32nd completes the half second, which is one
    // second of real time.
    rt.StepFrames(31, 1.0 / 32.0);
    EXPECT_EQ(fps->fps(), 64.f) << "the half-speed interval is not over yet";
    rt.StepFrames(1, 1.0 / 32.0);
    EXPECT_EQ(fps->fps(), 32.f);

    // A paused clock gives frames of no length: they are left out rather than averaged in as 0 ÷ 0.
    rt.clock().timeScale = 0;
    rt.StepFrames(10, 1.0 / 32.0);
    rt.clock().timeScale = 1;
    // 16 frames of 1/32 s fill the half second by themselves, so the value below covers a complete
    // interval after the pause.
    rt.StepFrames(16, 1.0 / 32.0);
    EXPECT_EQ(fps->fps(), 32.f);
    EXPECT_EQ(Label("Fps: ")->text, "Fps: 32.00");

    Engine::DestroyImmediate(o);
    // Initialize is guarded against a second read-out. Destroying the first one has to lift that
    // guard, or this call would add nothing.
    ShowFPS::Initialize(Engine::SceneObject::Create("Again"));
    EXPECT_NE(ShowFPS::Current(), nullptr) << "the guard clears with the read-out";
}

TEST_F(CameraComponentsTest, ScriptMemoryReadOutReadsTheHostsCountEveryInterval) {
    auto& facade = AppFacade::Instance();
    // The facade is a singleton that outlives a test, so managers left from earlier are removed
    // here, and this test's own are removed at the end while its runtime still exists.
    facade.RemoveAllManger();
    Engine::SceneObject::Create("GameManager");
    facade.AddManager<LuaManager>("LuaManager");
    auto* host = facade.GetManager<LuaManager>("LuaManager");
    auto* o = Engine::SceneObject::Create("Debug");
    ShowLuaMem::Initialize(o);
    ShowLuaMem* mem = ShowLuaMem::Current();
    ASSERT_NE(mem, nullptr);
    rt.StepFrames(2);
    EXPECT_EQ(mem->memory(), 0.f) << "no script state yet";

    host->lua = std::make_unique<Lua::State>();
    rt.StepFrames(1);
    const float first = mem->memory();
    // The count is read again here, a moment after the component read it, hence the tolerance of 1
    // KB.
    EXPECT_NEAR(first, float(host->lua->MemoryKilobytes()), 1.f) << "read on the first frame with a state";
    EXPECT_GT(first, 0.f);
    // The global keeps the 512 KB string reachable, so a garbage collection cannot take it away
    // before the next reading.
    host->lua->DoString("big = string.rep('x', 512 * 1024)");
    // These 10 frames add 0.17 s, too little for a new reading. With the 25 that follow it is 0.58
    // s, enough for one.
    rt.StepFrames(10, 1.0 / 60.0);
    EXPECT_EQ(mem->memory(), first) << "not before the interval is over";
    rt.StepFrames(25, 1.0 / 60.0);
    // The string adds 512 KB; asking for 500 leaves room for other memory the collector may free
    // meanwhile.
    EXPECT_GT(mem->memory(), first + 500.f);
    char want[48];
    std::snprintf(want, sizeof want, "LuaMem: %.2f", double(mem->memory()));
    const auto* label = Label("LuaMem: ");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, want);
    EXPECT_EQ(label->rect.y, 30);
    Engine::DestroyImmediate(o);
    facade.RemoveAllManger();
}

}  // namespace
