#pragma once
// Axial hex coordinates (q, r; the third cube axis s = -q - r) with distance, length, placement on
// rings, addition and subtraction, and the rounding of fractional cube coordinates to a cell.
#include <cstdint>

namespace Engine {

struct Hex {
    int32_t q = 0, r = 0;

    int32_t s() const { return -q - r; }
    // Steps from the origin.
    int32_t Length() const;
    static int32_t Distance(const Hex& a, const Hex& b) { return (a - b).Length(); }
    // Cell `index` of the ring of `radius` around the origin: 6 × radius cells, counter-clockwise from
    // (radius, 0); the index wraps around the ring. Radius 0 is the origin.
    static Hex Polar(int32_t radius, int32_t index);
    // The cell of fractional cube coordinates: each axis rounded to the nearest integer (halves to
    // the even neighbour), then the axis that moved most is set from the other two.
    static Hex Round(float q, float r, float s);

    friend Hex operator+(const Hex& a, const Hex& b) { return {a.q + b.q, a.r + b.r}; }
    friend Hex operator-(const Hex& a, const Hex& b) { return {a.q - b.q, a.r - b.r}; }
    friend bool operator==(const Hex&, const Hex&) = default;
};

}  // namespace Engine
