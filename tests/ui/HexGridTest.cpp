// Hex-grid maths, grid clicks and Bezier points, from C++ and from the scripts.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/Camera.h"
#include "engine/scene/TileGrid.h"
#include "engine/ui/InputModule.h"
#include "lua/Lua.h"
#include "lua/ValueTypes.h"
#include "support/ScriptHost.h"
#include "ui/camera/UIFollow3DGo.h"
#include "ui/input/Algorithm.h"
#include "ui/input/BezierUtils.h"
#include "ui/input/GridEventHandler.h"

namespace {

using Engine::Hex;
using HostFramework::Algorithm;
using HostFramework::BezierUtils;

// Turns cells into plain pairs, which compare in order against the literal lists in the tests and
// can be printed by a failing check.
std::vector<std::pair<int, int>> Cells(const std::vector<Hex>& hexes) {
    std::vector<std::pair<int, int>> out;
    for (auto& h : hexes) out.emplace_back(h.q, h.r);
    return out;
}

TEST(HexTest, LinesRunFromStartToEndOneStepAtATime) {
    using P = std::vector<std::pair<int, int>>;
    // A line holds one cell more than the distance between its ends. In the tie case the middle of
    // (0, 0) and (2, -1) is q = 1, r = -0.5, s = -0.5. Rounding gives 1, 0, 0, with r and s
    // equally far off, and the expected (1, 0) means that s is the one recomputed while q and r
    // stay.
    struct Case {
        Hex a, b;
        P line;
    } cases[] = {
        {{0, 0}, {3, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {{2, -1}, {2, -1}, {{2, -1}}},                        // a cell to itself
        {{0, 0}, {0, -2}, {{0, 0}, {0, -1}, {0, -2}}},
        {{1, 1}, {-1, 2}, {{1, 1}, {0, 2}, {-1, 2}}},
        {{0, 0}, {2, -1}, {{0, 0}, {1, 0}, {2, -1}}},         // a tie at the middle, settled by halves-to-even
        {{-2, 0}, {2, -4}, {{-2, 0}, {-1, -1}, {0, -2}, {1, -3}, {2, -4}}},
    };
    for (auto& c : cases) {
        auto line = Algorithm::HexLinedraw(c.a, c.b);
        EXPECT_EQ(Cells(line), c.line) << c.a.q << "," << c.a.r << " -> " << c.b.q << "," << c.b.r;
        // Starts at the second cell, so the line from a cell to itself passes without a
        // comparison.
        for (size_t i = 1; i < line.size(); ++i) EXPECT_EQ(Hex::Distance(line[i - 1], line[i]), 1) << "no gaps";
    }
}

TEST(HexTest, RingsHoldSixCellsPerStepOfRadiusAllAtThatDistance) {
    const Hex middle{3, -1};
    for (int radius : {-1, 0, 1, 2, 3}) {
        auto ring = Algorithm::Ring(middle, radius);
        ASSERT_EQ(ring.size(), size_t(radius > 0 ? 6 * radius : 0)) << radius;
        std::set<std::pair<int, int>> distinct;
        for (auto& h : ring) {
            EXPECT_EQ(Hex::Distance(h, middle), radius);
            distinct.emplace(h.q, h.r);
        }
        EXPECT_EQ(distinct.size(), ring.size()) << "no cell twice";
        for (size_t i = 1; i < ring.size(); ++i) EXPECT_EQ(Hex::Distance(ring[i - 1], ring[i]), 1) << "walks round in order";
    }
    EXPECT_EQ(Cells(Algorithm::Ring({0, 0}, 1)), (std::vector<std::pair<int, int>>{{1, 0}, {1, -1}, {0, -1}, {-1, 0}, {-1, 1}, {0, 1}}));
    EXPECT_EQ(Hex::Polar(2, 12), Hex::Polar(2, 0)) << "the index wraps round the ring";
    // Six times this radius does not fit 32 bits; the cell is still on its ring.
    EXPECT_EQ(Hex::Distance(Hex::Polar(400000000, 2000000001), {}), 400000000);
}

TEST(HexTest, RangeRoundingAndInterpolation) {
    EXPECT_TRUE(Algorithm::InRange({2, 0}, {0, 0}, 2)) << "exactly at the radius";
    // The third coordinate of (2, 1) is -3, so its distance from the origin is 3 and not 2.
    EXPECT_FALSE(Algorithm::InRange({2, 1}, {0, 0}, 2));
    EXPECT_TRUE(Algorithm::InRange({-1, 2}, {-1, 2}, 0));
    EXPECT_FALSE(Algorithm::InRange({0, 0}, {2, 0}, 1));

    struct Case {
        HostFramework::Cube c;
        Hex want;
    } cases[] = {
        {{0.5f, -0.5f, 0.f}, {0, 0}},       // halves go to the even neighbour
        {{1.5f, -1.5f, 0.f}, {2, -2}},
        {{0.6f, 0.1f, -0.7f}, {1, 0}},      // q moved most: set from r and s
        {{0.3f, 0.4f, -0.7f}, {0, 1}},      // r moved most: set from q and s
        {{-0.7f, 0.3f, 0.4f}, {-1, 0}},     // s moved most: q and r stay
    };
    // Each coordinate is rounded on its own, then the one that moved furthest is recomputed so
    // that the three add up to zero. For (0.3, 0.4, -0.7) rounding gives 0, 0, -1 with shifts of
    // 0.3, 0.4 and 0.3, so r becomes -(0 - 1) = 1 and the cell is (0, 1).
    for (auto& c : cases) EXPECT_EQ(Algorithm::hex_round(c.c), c.want) << c.c.q << "," << c.c.r << "," << c.c.s;

    EXPECT_EQ(Algorithm::lerp(2.f, 6.f, 0.25f), 3.f);
    // The result stays fractional in general and is not rounded to a cell. Here s runs from 0 to
    // -2, so halfway it is -1 and the three parts still add up to zero. The values are exact in
    // binary, which allows comparison without a tolerance.
    auto cube = Algorithm::hex_lerp({0, 0}, {4, -2}, 0.5f);
    EXPECT_EQ(cube.q, 2.f);
    EXPECT_EQ(cube.r, -1.f);
    EXPECT_EQ(cube.s, -1.f);
}

TEST(BezierTest, PointsRunFromStartToEndAlongTheCurve) {
    const glm::vec3 s{0, 0, 0}, c{1, 2, 0}, e{2, 0, 0}, c2{3, -2, 1};
    auto two = BezierUtils::GetBeizerList(s, c, e, 2);
    EXPECT_EQ(two, (std::vector<glm::vec3>{s, e}));
    auto three = BezierUtils::GetBeizerList(s, c, e, 3);
    // Three points sit at t = 0, 0.5 and 1, so the middle one tests the curve's weights and the
    // outer ones its ends.
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[1], glm::vec3(1, 1, 0)) << "0.25 s + 0.5 c + 0.25 e";
    auto cubic = BezierUtils::GetBeizerList(s, c, c2, e, 3);
    ASSERT_EQ(cubic.size(), 3u);
    EXPECT_EQ(cubic[0], s);
    // Traced by axis: x = (0 + 3 + 9 + 2) / 8 = 1.75, y = (0 + 6 - 6 + 0) / 8 = 0 and z = 3 / 8 =
    // 0.375.
    EXPECT_EQ(cubic[1], glm::vec3(1.75f, 0.f, 0.375f)) << "(s + 3 c1 + 3 c2 + e) / 8";
    EXPECT_EQ(cubic[2], e);
    // A count of zero or less gives an empty list for both the quadratic and the cubic overload.
    for (int n : {0, -3}) {
        EXPECT_TRUE(BezierUtils::GetBeizerList(s, c, e, n).empty());
        EXPECT_TRUE(BezierUtils::GetBeizerList(s, c, c2, e, n).empty());
    }
    // One point has no spacing to divide: it is the start, not a 0 ÷ 0 point.
    EXPECT_EQ(BezierUtils::GetBeizerList(s + 1.f, c, e, 1), (std::vector<glm::vec3>{s + 1.f}));
    // The start is moved to (1, 1, 1) so that a default point of zeros could not pass for it.
    EXPECT_EQ(BezierUtils::GetBeizerList(s + 1.f, c, c2, e, 1), (std::vector<glm::vec3>{s + 1.f}));
}

class GridClickTest : public ::testing::Test {
protected:
    // Builds a camera 10 units in front of a hexagonal grid and collects the clicked cells. The
    // handler's fields are set before the frame is stepped because its first frame already does
    // work: it logs the self-check that the first test reads.
    void SetUp() override {
        auto* camObject = Engine::SceneObject::Create("Camera");
        camObject->localPosition = {0, 0, -10};
        cam = camObject->AddComponent<Engine::Camera>();
        board = Engine::SceneObject::Create("Board");
        // The shift keeps the board's origin apart from the world's, so a click has to take the
        // board's transform into account to find the right cell.
        board->localPosition = {0.5f, 0, 0};
        grid = board->AddComponent<Engine::Grid>();
        grid->cellLayout = Engine::Grid::Hexagon;
        handler = board->AddComponent<HostFramework::GridEventHandler>();
        handler->cam = Engine::Ref<Engine::Camera>(cam);
        handler->clickHandler = [this](glm::ivec3 cell) { clicked.push_back(cell); };
        rt.StepFrames(1);
    }
    void MouseAt(glm::vec2 p) { Engine::UI::InputModule::Current().PointerMove(Engine::UI::InputModule::kMousePointer, p); }

    Engine::Runtime rt;
    // As a member the capture exists before SetUp runs, so it also holds what the handler logs on
    // its first frame.
    Engine::LogCapture log;
    Engine::Camera* cam = nullptr;
    Engine::SceneObject* board = nullptr;
    Engine::Grid* grid = nullptr;
    HostFramework::GridEventHandler* handler = nullptr;
    std::vector<glm::ivec3> clicked;
};

TEST_F(GridClickTest, FirstFrameLogsTheSelfCheckAndClicksGoToTheCellUnderTheMouse) {
    EXPECT_TRUE(log.Contains("HexLinedraw_ReturnsCorrectLine #1:False"));
    EXPECT_TRUE(log.Contains("HexLinedraw_ReturnsCorrectLine #2:True"));

    struct Case {
        glm::vec2 mouse;
    } cases[] = {{{640, 360}}, {{900, 200}}, {{10, 700}}, {{333, 444}}};
    for (auto& c : cases) {
        MouseAt(c.mouse);
        clicked.clear();
        // Cleared for each case, or the text of an earlier click could satisfy the checks below.
        log.Clear();
        handler->OnClick({-1, -1});  // the given point is not read
        // The ray through the mouse meets the board's plane z = 0 where the camera's frustum says.
        const glm::vec3 far = cam->ScreenToWorldPoint({c.mouse.x, c.mouse.y, 10});
        ASSERT_EQ(clicked.size(), 1u);
        // The expected point is taken at a depth of 10 because the camera stands at z = -10 and
        // the plane is at z = 0. It reaches the cell by another route than the handler, which
        // intersects a ray with the plane.
        EXPECT_EQ(clicked[0], grid->WorldToCell(far)) << c.mouse.x << "," << c.mouse.y;
        EXPECT_TRUE(log.Contains("OnClick:"));
        EXPECT_TRUE(log.Contains(HostFramework::GridEventHandler::CellText(clicked[0]))) << "the cell is logged too";
    }
}

TEST_F(GridClickTest, ARayAlongThePlaneGivesNoClickButAWarning) {
    // The middle ray points along z and the normal along x, so their dot product is 0 and there is
    // no single crossing point to turn into a cell.
    handler->tileMapNormal = {1, 0, 0};  // the board stands edge-on: the ray through the middle runs along it
    MouseAt({640, 360});
    handler->OnClick({});
    EXPECT_TRUE(clicked.empty());
    EXPECT_GE(log.Count("does not cross the grid's plane", Engine::LogLevel::Warning), 1u);
}

TEST_F(GridClickTest, AClickOnAPointBeyondTheHexRangeIsAnErrorNotACell) {
    cam->gameObject()->localPosition = {3e9f, 0, -10};
    MouseAt({640, 360});
    clicked.clear();
    EXPECT_THROW(handler->OnClick({}), Engine::ArgumentError);
    EXPECT_TRUE(clicked.empty());
}

TEST(SceneScriptTest, ScriptsReachTheHexMathsCurvesAndTheFollowAndGridFields) {
    Engine::Runtime rt;
    Engine::LogCapture log;
    TestSupport::ScriptHost host(rt);
    Lua::State& state = *host.state;
    auto* target = Engine::SceneObject::Create("Target");
    auto* element = Engine::SceneObject::Create("Element");
    auto* follow = element->AddComponent<HostFramework::UIFollow3DGo>();
    auto* board = Engine::SceneObject::Create("Board");
    board->AddComponent<Engine::Grid>();
    auto* handler = board->AddComponent<HostFramework::GridEventHandler>();
    // The script sees these objects only as globals, so they have to be set before DoString runs.
    state.SetGlobal("follow", follow);
    state.SetGlobal("target", target);
    state.SetGlobal("handler", handler);
    // The script passes hex cells and vectors both as tables with named keys and as plain lists,
    // and either form has to convert. Returned lists count from 1 in Lua, so line[4] is the end
    // cell and curve[2] the middle point. Its four return values are checked on the C++ side
    // together with the fields it wrote.
    auto r = state.DoString(R"(
        local A = HostFramework.Algorithm
        local line = A.HexLinedraw({q = 0, r = 0}, {q = 3, r = 0})
        assert(#line == 4 and line[4].q == 3 and line[4].r == 0)
        assert(#A.Ring({0, 0}, 2) == 12)
        assert(A.InRange({q = 1, r = 0}, {q = 0, r = 0}, 1))
        local h = A.hex_round({q = 0.5, r = -0.5, s = 0})
        assert(h.q == 0 and h.r == 0)
        local curve = HostFramework.BezierUtils.GetBeizerList({0, 0, 0}, {1, 2, 0}, {2, 0, 0}, 3)
        assert(#curve == 3 and curve[2].y == 1)
        assert(#HostFramework.BezierUtils.GetBeizerList({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, 4) == 4)
        follow.targetTf = target
        follow.offset = {x = 3, y = 4}
        follow.targetTfOffset = {0, 2, 0}
        handler.tileMapNormal = {0, 1, 0}
        handler.clickHandler = function(cell) seen = cell.x .. "," .. cell.y .. "," .. cell.z end
        return follow.targetTf == target, follow.offset.y, follow.targetTfOffset.y, handler.tileMapNormal.y
    )");
    ASSERT_EQ(r.size(), 4u);
    EXPECT_TRUE(r[0].AsBool());
    EXPECT_EQ(r[1].AsNumber(), 4);
    EXPECT_EQ(r[2].AsNumber(), 2) << "read back from the host side";
    EXPECT_EQ(r[3].AsNumber(), 1);
    EXPECT_EQ(follow->targetTf(), target);
    EXPECT_EQ(follow->targetTfOffset, glm::vec3(0, 2, 0));
    EXPECT_EQ(handler->tileMapNormal, glm::vec3(0, 1, 0));
    // Calls the Lua function through the C++ field it was assigned to. The function stores its
    // text in the global "seen", which a second DoString on the same state can still read.
    handler->clickHandler({2, -1, 0});
    EXPECT_EQ(state.DoString("return seen")[0].AsText(), "2,-1,0");
}

// Numbers a script hands over are checked before any hex arithmetic: coordinates beyond the hex
// range, radii and lines whose cells would leave it or fill megabytes, and cubes that round to no
// cell in range are script errors; everything up to those bounds still works.
TEST(SceneScriptTest, HexArgumentsOutOfRangeAreScriptErrors) {
    Engine::Runtime rt;
    TestSupport::ScriptHost host(rt);
    Lua::State& state = *host.state;
    state.DoString(R"(
        A = HostFramework.Algorithm
        L = 8388608  -- 2^23
        function fails(f, ...)
            local ok, err = pcall(f, ...)
            return not ok and type(err) == "string" and err or nil
        end
    )");
    struct Case {
        const char* call;
        const char* error;  // part of the message
    } refused[] = {
        {"A.HexLinedraw({q = 1.5e9, r = 0}, {q = -1.5e9, r = 0})", "hex"},
        {"A.HexLinedraw({q = 1.5e9, r = 1.5e9}, {q = 0, r = 0})", "hex"},
        {"A.HexLinedraw({q = 0, r = 0}, {q = 65536, r = 0})", "cells"},
        {"A.HexLinedraw({q = -L, r = 0}, {q = L, r = 0})", "cells"},
        {"A.Ring({0, 0}, 400000000)", "radius"},
        {"A.Ring({0, 0}, 10923)", "radius"},
        {"A.Ring({q = L, r = 0}, 1)", "radius"},
        {"A.Ring({q = 0, r = -L}, 1)", "radius"},
        {"A.InRange({q = 1e10, r = 0}, {0, 0}, 1)", "hex"},
        {"A.InRange({q = 0, r = 0}, {q = 0, r = -L - 1}, 1)", "hex"},
        {"A.InRange({q = 0/0, r = 0}, {0, 0}, 1)", "hex"},
        {"A.InRange({0, 0}, {0, 0}, 1e10)", "number in range"},
        {"A.hex_round({q = 1e30, r = 0, s = -1e30})", "rounds to no cell"},
        {"A.hex_round({q = 0, r = 1e300, s = 0})", "cube"},
        {"A.hex_round({q = 0/0, r = 0, s = 0})", "cube"},
        {"A.hex_round({q = L + 1, r = 0, s = -L - 1})", "rounds to no cell"},
        {"A.hex_round({q = 3e9, r = -3e9, s = 0})", "rounds to no cell"},
        {"A.hex_lerp({q = 2^31, r = 0}, {0, 0}, 0.5)", "hex"},
    };
    for (const Case& c : refused) {
        const std::string error = state.DoString(std::string("return fails(function() return ") + c.call + " end)")[0].AsText();
        EXPECT_NE(error.find(c.error), std::string::npos) << c.call << ": " << error;
    }
    auto r = state.DoString(R"(
        local far = A.InRange({q = L, r = -L}, {q = -L, r = L}, 2 * L)
        local near = A.InRange({q = L, r = -L}, {q = -L, r = L}, 2 * L - 1)
        local line = A.HexLinedraw({q = L, r = 0}, {q = L - 65535, r = 0})
        local ring = A.Ring({q = L - 10922, r = 10922 - L}, 10922)
        local h = A.hex_round({q = L, r = -L, s = 0})
        local cube = A.hex_lerp({q = L, r = -L}, {q = -L, r = L}, 0.25)
        return far, near, #line, line[#line].q, #ring, h.q, h.r, cube.q
    )");
    ASSERT_EQ(r.size(), 8u);
    EXPECT_TRUE(r[0].AsBool()) << "opposite corners of the range are 2^24 apart";
    EXPECT_FALSE(r[1].AsBool());
    EXPECT_EQ(r[2].AsNumber(), 65536);
    EXPECT_EQ(r[3].AsNumber(), 8388608 - 65535);
    EXPECT_EQ(r[4].AsNumber(), 6 * 10922);
    EXPECT_EQ(r[5].AsNumber(), 8388608);
    EXPECT_EQ(r[6].AsNumber(), -8388608);
    EXPECT_EQ(r[7].AsNumber(), 4194304);
}

}  // namespace
