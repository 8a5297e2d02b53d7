#include "ui/input/Algorithm.h"

#include <cstdlib>
#include <string>

#include "engine/core/Object.h"
#include "lua/Class.h"
#include "ui/input/AlgorithmValues.h"

namespace HostFramework {

Engine::Hex Algorithm::hex_round(const Cube& c) { return Engine::Hex::Round(c.q, c.r, c.s); }

float Algorithm::lerp(float a, float b, float t) { return (b - a) * t + a; }

Cube Algorithm::hex_lerp(const Engine::Hex& a, const Engine::Hex& b, float t) {
    return {lerp(float(a.q), float(b.q), t), lerp(float(a.r), float(b.r), t), lerp(float(a.s()), float(b.s()), t)};
}

std::vector<Engine::Hex> Algorithm::HexLinedraw(const Engine::Hex& a, const Engine::Hex& b) {
    const int n = (a - b).Length();
    if (n >= kMaxCells)
        throw Engine::ArgumentError("HexLinedraw: a line of " + std::to_string(n + 1) + " cells is longer than " +
                                    std::to_string(kMaxCells) + " cells");
    const float step = n == 0 ? 0.f : 1.f / float(n);
    std::vector<Engine::Hex> line;
    line.reserve(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) line.push_back(hex_round(hex_lerp(a, b, float(i) * step)));
    return line;
}

std::vector<Engine::Hex> Algorithm::Ring(const Engine::Hex& middle, int radius) {
    std::vector<Engine::Hex> ring;
    if (radius <= 0) return ring;
    if (radius > kMaxCells / 6)
        throw Engine::ArgumentError("Ring: a radius of " + std::to_string(radius) + " gives more than " + std::to_string(kMaxCells) +
                                    " cells");
    if (!Engine::Hex::InDomain(std::abs(int64_t(middle.q)) + radius, std::abs(int64_t(middle.r)) + radius))
        throw Engine::ArgumentError("Ring: a radius of " + std::to_string(radius) + " around (" + std::to_string(middle.q) + ", " +
                                    std::to_string(middle.r) + ") reaches beyond ±" + std::to_string(Engine::Hex::kCoordinateLimit));
    ring.reserve(size_t(6 * radius));
    for (int i = 0; i < 6 * radius; ++i) ring.push_back(middle + Engine::Hex::Polar(radius, i));
    return ring;
}

bool Algorithm::InRange(const Engine::Hex& hex, const Engine::Hex& middle, int radius) {
    return Engine::Hex::Distance(hex, middle) <= radius;
}

}  // namespace HostFramework

namespace HostFramework {
namespace {
Lua::Registration reg([] {
    Lua::StaticClass("HostFramework.Algorithm")
        .Static("hex_round", &Algorithm::hex_round)
        .Static("lerp", &Algorithm::lerp)
        .Static("hex_lerp", &Algorithm::hex_lerp)
        .Static("HexLinedraw", &Algorithm::HexLinedraw)
        .Static("Ring", &Algorithm::Ring)
        .Static("InRange", &Algorithm::InRange);
});
}  // namespace
}  // namespace HostFramework
