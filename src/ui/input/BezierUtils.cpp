#include "ui/input/BezierUtils.h"

#include "lua/Class.h"
#include "lua/ValueTypes.h"

namespace HostFramework {

namespace {
// Point i of n uses t = i / (n - 1). One point has no spacing to divide: it is the start (t = 0).
template <class Point>
std::vector<glm::vec3> Sample(int segmentNum, Point point) {
    std::vector<glm::vec3> out;
    if (segmentNum < 1) return out;
    out.reserve(size_t(segmentNum));
    for (int i = 0; i < segmentNum; ++i) out.push_back(point(segmentNum == 1 ? 0.f : float(i) / float(segmentNum - 1)));
    return out;
}
}  // namespace

std::vector<glm::vec3> BezierUtils::GetBeizerList(const glm::vec3& start, const glm::vec3& control, const glm::vec3& end,
                                                  int segmentNum) {
    return Sample(segmentNum, [&](float t) {
        const float u = 1.f - t;
        return u * u * start + 2.f * u * t * control + t * t * end;
    });
}

std::vector<glm::vec3> BezierUtils::GetBeizerList(const glm::vec3& start, const glm::vec3& control1,
                                                  const glm::vec3& control2, const glm::vec3& end, int segmentNum) {
    return Sample(segmentNum, [&](float t) {
        const float u = 1.f - t;
        return u * u * u * start + 3.f * u * u * t * control1 + 3.f * u * t * t * control2 + t * t * t * end;
    });
}

namespace {
Lua::Registration reg([] {
    using V = glm::vec3;
    Lua::StaticClass("HostFramework.BezierUtils")
        .Static("GetBeizerList", [](V s, V c, V e, int n) { return BezierUtils::GetBeizerList(s, c, e, n); })
        .Static("GetBeizerList", [](V s, V c1, V c2, V e, int n) { return BezierUtils::GetBeizerList(s, c1, c2, e, n); });
});
}  // namespace

}  // namespace HostFramework
