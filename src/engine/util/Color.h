#pragma once
// Colours of materials, gizmos and the user-interface toolkit: four floats nominally 0..1, and the
// 8-bit form that vertices carry.
#include <cstdint>

#include <glm/vec4.hpp>

namespace Engine {

struct Color {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    bool operator==(const Color&) const = default;
};

struct Color32 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Color32&) const = default;
};

// Each channel clamped to 0..1, times 255, rounded to the nearest integer with ties to even.
Color32 ToColor32(const Color& c);
Color ToColor(const Color32& c);

}  // namespace Engine
