#pragma once
// Points along quadratic and cubic Bezier curves.
#include <glm/vec3.hpp>
#include <vector>

namespace HostFramework {

class BezierUtils {
public:
    // segmentNum points from start to end, evenly spaced in the curve parameter; none below 1, and
    // one point (the start) for 1.
    static std::vector<glm::vec3> GetBeizerList(const glm::vec3& start, const glm::vec3& control, const glm::vec3& end,
                                                int segmentNum);
    static std::vector<glm::vec3> GetBeizerList(const glm::vec3& start, const glm::vec3& control1,
                                                const glm::vec3& control2, const glm::vec3& end, int segmentNum);
};

}  // namespace HostFramework
