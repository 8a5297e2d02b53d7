#pragma once
// Hex-grid maths over axial coordinates: rounding of fractional cube coordinates, interpolation,
// lines, rings and range tests.
#include <cstdint>
#include <vector>

#include "engine/scene/Hex.h"

namespace HostFramework {

// Fractional cube coordinates.
struct Cube {
    float q = 0, r = 0, s = 0;
};

class Algorithm {
public:
    // The most cells a line or a ring gives: a map is far smaller, and this keeps a result and its
    // script table within a few megabytes.
    static constexpr int32_t kMaxCells = 1 << 16;

    static Engine::Hex hex_round(const Cube& c);
    static float lerp(float a, float b, float t);
    static Cube hex_lerp(const Engine::Hex& a, const Engine::Hex& b, float t);
    // The cells from a to b in order, both included. More than kMaxCells is an ArgumentError.
    static std::vector<Engine::Hex> HexLinedraw(const Engine::Hex& a, const Engine::Hex& b);
    // The 6 × radius cells at that distance around the middle; none for a radius below 1. More
    // than kMaxCells, or cells beyond the hex coordinate limit, is an ArgumentError.
    static std::vector<Engine::Hex> Ring(const Engine::Hex& middle, int radius);
    static bool InRange(const Engine::Hex& hex, const Engine::Hex& middle, int radius);
};

}  // namespace HostFramework
