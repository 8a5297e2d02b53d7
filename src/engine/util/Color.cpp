#include "engine/util/Color.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
uint8_t Channel(float v) {
    // nearbyint follows the default rounding mode: to nearest, ties to even.
    return uint8_t(std::nearbyint(std::clamp(v, 0.f, 1.f) * 255.f));
}
}  // namespace

Color32 ToColor32(const Color& c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

Color ToColor(const Color32& c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; }

}  // namespace Engine
