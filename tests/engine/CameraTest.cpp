// Camera projections, transforms, the hex grid's cells and screen-to-rectangle conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/Camera.h"
#include "engine/scene/TileGrid.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public ::testing::Test {
protected:
    Engine::Camera* MakeCamera(glm::vec3 position, glm::vec3 eulerDegrees) {
        auto* o = Engine::SceneObject::Create("Camera");
        o->localPosition = position;
        o->localRotation = Engine::EulerDegrees(eulerDegrees);
        return o->AddComponent<Engine::Camera>();
    }
    // Built anew with the fixture for every test, so cameras and objects of one test are absent in
    // the next; the check that no camera is marked depends on it.
    Engine::Runtime rt;
};

TEST_F(CameraTest, ViewportPointsFollowTheFieldOfViewAndAspect) {
    auto* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    cam->fieldOfView = 90;  // tan(45°) = 1: the view's half height at distance d is d
    // No screen size is set here, so this is the aspect of the runtime's default screen. The left
    // edge case follows from it: at depth 10 the half width is 10 * aspect, so x = -10 * aspect
    // gives 0, and y = -5 is half of the half height, giving 0.5 - 0.25 = 0.25.
    const float aspect = 1280.f / 720.f;
    struct Case {
        glm::vec3 world, viewport;
    } cases[] = {
        {{0, 0, 10}, {0.5f, 0.5f, 10}},
        {{0, 10, 10}, {0.5f, 1.f, 10}},                 // top edge
        {{-10 * aspect, -5, 10}, {0.f, 0.25f, 10}},     // left edge, a quarter up
        {{0, 0, -4}, {0.5f, 0.5f, -4}},                 // behind: negative depth
    };
    for (auto& c : cases) ExpectNear(cam->WorldToViewportPoint(c.world), c.viewport);

    // A moved and turned camera: the point straight ahead stays in the middle.
    auto* turned = MakeCamera({5, 2, 0}, {0, 90, 0});  // looks along +x
    ExpectNear(turned->WorldToViewportPoint({15, 2, 0}), {0.5f, 0.5f, 10});
    ExpectNear(Engine::Forward(*turned->gameObject()), {1, 0, 0});
}

TEST_F(CameraTest, ScreenToWorldIsTheInverseOfTheProjection) {
    rt.app().screenWidth = 1024;
    rt.app().screenHeight = 768;
    auto* cam = MakeCamera({1, 2, -3}, {20, 30, 0});
    cam->fieldOfView = 40;
    for (glm::vec3 screen : {glm::vec3(512, 384, 1), glm::vec3(0, 0, 0.3f), glm::vec3(1000, 700, 25)}) {
        const glm::vec3 world = cam->ScreenToWorldPoint(screen);
        const glm::vec3 viewport = cam->WorldToViewportPoint(world);
        // Viewport coordinates times the screen size are pixels again, while z stays the distance
        // in front of the camera. The tolerance is wider because values near 1000 leave a float
        // fewer decimals.
        ExpectNear({viewport.x * 1024.f, viewport.y * 768.f, viewport.z}, screen, 2e-3f);
    }
}

TEST_F(CameraTest, MainCameraIsTheFirstEnabledMarkedOneOnAnActiveObject) {
    auto* plain = MakeCamera({}, {});
    EXPECT_EQ(Engine::Camera::main(), nullptr) << "no camera is marked";
    auto* hidden = MakeCamera({}, {});
    hidden->mainCamera = true;
    hidden->gameObject()->SetActive(false);
    auto* shown = MakeCamera({}, {});
    shown->mainCamera = true;
    EXPECT_EQ(Engine::Camera::main(), shown);
    plain->mainCamera = true;
    // The camera plain was marked last but wins because it was created first: order of creation
    // decides, not order of marking. The older hidden was passed over in favour of shown because
    // its object is inactive.
    EXPECT_EQ(Engine::Camera::main(), plain);
}

TEST_F(CameraTest, LookRotationAndWorldPlacementUnderATurnedParent) {
    const glm::vec3 forward = glm::normalize(glm::vec3(1, -1, 2));
    const glm::quat q = Engine::LookRotation(forward, {0, 1, 0});
    ExpectNear(q * glm::vec3(0, 0, 1), forward);
    EXPECT_NEAR(glm::dot(q * glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)), 0.f, 1e-5f) << "no roll: right stays level";
    ExpectNear(Engine::LookRotation({0, 0, 0}) * glm::vec3(0, 0, 1), {0, 0, 1});
    ExpectNear(Engine::LookRotation({0, 3, 0}, {0, 1, 0}) * glm::vec3(0, 0, 1), {0, 1, 0});  // up along forward

    auto* parent = Engine::SceneObject::Create("Parent");
    parent->localPosition = {10, 0, 0};
    parent->localRotation = Engine::EulerDegrees({0, 90, 0});
    parent->localScale = glm::vec3(2.f);
    auto* child = Engine::SceneObject::Create("Child");
    child->SetParent(parent);
    // The setters must undo the parent's placement. (1, 2, 3) minus (10, 0, 0) is (-9, 2, 3);
    // turned back by 90 degrees about y it is (-3, 2, -9), and halved for the scale it gives the
    // local position (-1.5, 1, -4.5).
    Engine::SetWorldPosition(*child, {1, 2, 3});
    Engine::SetWorldRotation(*child, q);
    ExpectNear(child->position(), {1, 2, 3});
    ExpectNear(Engine::Forward(*child), forward);
}

TEST_F(CameraTest, HexGridCellsRoundTripThroughTheirCentresAndEdges) {
    auto* o = Engine::SceneObject::Create("Board");
    o->localPosition = {3, -2, 0};
    auto* grid = o->AddComponent<Engine::Grid>();
    grid->cellLayout = Engine::Grid::Hexagon;
    grid->cellSize = {2, 2, 0};
    for (glm::ivec3 cell : {glm::ivec3(0, 0, 0), glm::ivec3(1, 0, 0), glm::ivec3(0, 1, 0), glm::ivec3(-2, 3, 0),
                            glm::ivec3(4, -1, 0), glm::ivec3(-1, -1, 0), glm::ivec3(-3, -4, 0)}) {
        const glm::vec3 centre = grid->CellToLocal(cell) + o->localPosition;
        EXPECT_EQ(grid->WorldToCell(centre), cell) << cell.x << "," << cell.y;
        // Just inside the cell towards each neighbour's side still belongs to it.
        EXPECT_EQ(grid->WorldToCell(centre + glm::vec3(0.95f, 0, 0)), cell);
        EXPECT_EQ(grid->WorldToCell(centre + glm::vec3(0, 0.95f, 0)), cell);
        EXPECT_EQ(grid->WorldToCell(centre + glm::vec3(-0.45f, -0.7f, 0)), cell);
    }
    // Past the right side is the next cell in the row; odd rows sit half a cell to the right.
    EXPECT_EQ(grid->WorldToCell(grid->CellToLocal({0, 0, 0}) + o->localPosition + glm::vec3(1.05f, 0, 0)), glm::ivec3(1, 0, 0));
    EXPECT_EQ(grid->WorldToCell(glm::vec3(3 + 1, -2 + 1.5f, 0)), glm::ivec3(0, 1, 0));

    grid->cellLayout = Engine::Grid::Rectangle;
    EXPECT_EQ(grid->WorldToCell({3 - 0.5f, -2 + 4.5f, 0}), glm::ivec3(-1, 2, 0));
    // A point whose cell is no int, or a cell size of zero, is an error rather than a cast.
    EXPECT_THROW(grid->WorldToCell({1e30f, 0, 0}), Engine::ArgumentError);
    grid->cellSize = {0, 2, 0};
    EXPECT_THROW(grid->WorldToCell({1, 0, 0}), Engine::ArgumentError);
}

TEST_F(CameraTest, ScreenPointsBecomePointsOfARectangleInCanvasUnits) {
    auto* root = Engine::SceneObject::Create("Canvas");
    root->AddComponent<Engine::UI::Canvas>();  // 1280 × 720 units over the screen
    Engine::UI::RectOf(root);
    auto* panel = Engine::SceneObject::Create("Panel");
    panel->SetParent(root);
    auto* rect = Engine::UI::RectOf(panel);
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->sizeDelta = {200, 100};
    rect->anchoredPosition = {300, 200};  // pivot in the middle: its centre is at (300, 200)

    struct Case {
        int w, h;
        glm::vec2 screen, local;
    } cases[] = {
        {1280, 720, {300, 200}, {0, 0}},
        {1280, 720, {0, 0}, {-300, -200}},
        {2560, 1440, {600, 400}, {0, 0}},      // twice the pixels, the same canvas
        {1024, 768, {512, 384}, {340, 160}},   // the canvas spreads over any screen shape
    };
    // Each axis is scaled by itself. For 1024 by 768, 512 / 1024 * 1280 = 640 and 640 - 300 = 340,
    // while 384 / 768 * 720 = 360 and 360 - 200 = 160.
    for (auto& c : cases) {
        rt.app().screenWidth = c.w;
        rt.app().screenHeight = c.h;
        glm::vec2 local{-1.f};
        ASSERT_TRUE(Engine::UI::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, c.screen, nullptr, local));
        EXPECT_NEAR(local.x, c.local.x, 1e-3f);
        EXPECT_NEAR(local.y, c.local.y, 1e-3f);
    }
    glm::vec2 untouched{7.f};
    // A point that is not a number is refused, and the caller's output keeps its old value.
    EXPECT_FALSE(Engine::UI::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, {NAN, 0}, nullptr, untouched));
    EXPECT_EQ(untouched, glm::vec2(7.f));
}

}  // namespace
