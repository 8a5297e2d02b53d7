#include "engine/Hex.h"

#include <cmath>
#include <cstdlib>

namespace Engine {

int32_t Hex::Length() const { return (std::abs(q) + std::abs(r) + std::abs(s())) / 2; }

Hex Hex::Polar(int32_t radius, int32_t index) {
    if (radius <= 0) return {};
    // Counter-clockwise directions; corner k is direction k × radius, and the side from corner k to
    // corner k + 1 runs along direction k + 2.
    static constexpr Hex kDirections[6] = {{1, 0}, {1, -1}, {0, -1}, {-1, 0}, {-1, 1}, {0, 1}};
    const int32_t count = 6 * radius;
    int32_t i = index % count;
    if (i < 0) i += count;
    const Hex corner = kDirections[i / radius];
    const Hex along = kDirections[(i / radius + 2) % 6];
    const int32_t step = i % radius;
    return {corner.q * radius + along.q * step, corner.r * radius + along.r * step};
}

Hex Hex::Round(float q, float r, float s) {
    // nearbyint follows the default rounding mode: halves go to the even neighbour.
    float rq = std::nearbyint(q), rr = std::nearbyint(r), rs = std::nearbyint(s);
    const float dq = std::fabs(rq - q), dr = std::fabs(rr - r), ds = std::fabs(rs - s);
    if (dq > dr && dq > ds) rq = -rr - rs;
    else if (dr > ds) rr = -rq - rs;
    return {int32_t(rq), int32_t(rr)};
}

}  // namespace Engine
