#pragma once
// Axial hex coordinates (q, r; the third cube axis s = -q - r) with distance, length, placement on
// rings, addition and subtraction, and the rounding of fractional cube coordinates to a cell.
#include <cstdint>

namespace Engine {

struct Hex {
    // The cells every operation here is defined for: |q| and |r| at most 2^23. Then s = -q - r, the
    // difference of two cells and its length stay far inside 32 bits (at most 2^26), and q, r and s
    // (at most 2^24) hold exactly in a 32-bit float, which rounding and interpolation work in.
    static constexpr int32_t kCoordinateLimit = 1 << 23;
    static constexpr bool InDomain(int64_t q, int64_t r) {
        return q >= -kCoordinateLimit && q <= kCoordinateLimit && r >= -kCoordinateLimit && r <= kCoordinateLimit;
    }

    int32_t q = 0, r = 0;

    int32_t s() const { return -q - r; }
    // Steps from the origin.
    int32_t Length() const;
    static int32_t Distance(const Hex& a, const Hex& b) { return (a - b).Length(); }
    // Cell `index` of the ring of `radius` around the origin: 6 × radius cells, counter-clockwise from
    // (radius, 0); the index wraps around the ring. Radius 0 is the origin.
    static Hex Polar(int32_t radius, int32_t index);
    // The cell of fractional cube coordinates: each axis rounded to the nearest integer (halves to
    // the even neighbour), then the axis that moved most is set from the other two. A cube that
    // rounds to no cell within the coordinate limit (or holds a NaN) is an ArgumentError.
    static Hex Round(float q, float r, float s);

    friend Hex operator+(const Hex& a, const Hex& b) { return {a.q + b.q, a.r + b.r}; }
    friend Hex operator-(const Hex& a, const Hex& b) { return {a.q - b.q, a.r - b.r}; }
    friend bool operator==(const Hex&, const Hex&) = default;
};

}  // namespace Engine
