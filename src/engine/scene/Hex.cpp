#include "engine/scene/Hex.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/Object.h"
#include "engine/util/NumberText.h"

namespace Engine {

int32_t Hex::Length() const { return (std::abs(q) + std::abs(r) + std::abs(s())) / 2; }

Hex Hex::Polar(int32_t radius, int32_t index) {
    if (radius <= 0) return {};
    // Counter-clockwise directions; corner k is direction k × radius, and the side from corner k to
    // corner k + 1 runs along direction k + 2.
    static constexpr Hex kDirections[6] = {{1, 0}, {1, -1}, {0, -1}, {-1, 0}, {-1, 1}, {0, 1}};
    // Six times a radius above 2^31 / 6 does not fit 32 bits.
    const int64_t count = 6 * int64_t(radius);
    int64_t i = index % count;
    if (i < 0) i += count;
    const Hex corner = kDirections[i / radius];
    const Hex along = kDirections[(i / radius + 2) % 6];
    const int32_t step = int32_t(i % radius);
    return {corner.q * radius + along.q * step, corner.r * radius + along.r * step};
}

Hex Hex::Round(float q, float r, float s) {
    // nearbyint follows the default rounding mode: halves go to the even neighbour.
    float rq = std::nearbyint(q), rr = std::nearbyint(r), rs = std::nearbyint(s);
    const float dq = std::fabs(rq - q), dr = std::fabs(rr - r), ds = std::fabs(rs - s);
    if (dq > dr && dq > ds) rq = -rr - rs;
    else if (dr > ds) rr = -rq - rs;
    // Checked before the casts, which are undefined for what does not fit; NaN fails both tests.
    constexpr float limit = float(kCoordinateLimit);
    if (!(std::fabs(rq) <= limit && std::fabs(rr) <= limit))
        throw ArgumentError("the cube (" + FloatText(q) + ", " + FloatText(r) + ", " + FloatText(s) +
                            ") rounds to no cell within ±" + std::to_string(kCoordinateLimit));
    return {int32_t(rq), int32_t(rr)};
}

}  // namespace Engine
