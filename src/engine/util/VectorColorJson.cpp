#include "engine/util/VectorColorJson.h"

#include <stdexcept>
#include <string>

namespace Engine {

namespace {

// Component i of an array of at least `need` numbers (later ones optional with a default).
float At(const nlohmann::json& v, size_t i, size_t need, float fallback) {
    if (!v.is_array() || v.size() < need) throw std::invalid_argument("expected an array of " + std::to_string(need) + " numbers");
    return i < v.size() ? v.at(i).get<float>() : fallback;
}

template <class C, class Get>
C ReadColorOf(const nlohmann::json& v, Get get, float one) {
    if (v.is_object()) return C{get(v.value("r", one)), get(v.value("g", one)), get(v.value("b", one)), get(v.value("a", one))};
    return C{get(At(v, 0, 3, one)), get(At(v, 1, 3, one)), get(At(v, 2, 3, one)), get(At(v, 3, 3, one))};
}

}  // namespace

glm::vec2 ReadVec2(const nlohmann::json& v) { return {At(v, 0, 2, 0), At(v, 1, 2, 0)}; }
glm::vec3 ReadVec3(const nlohmann::json& v) { return {At(v, 0, 2, 0), At(v, 1, 2, 0), At(v, 2, 2, 0)}; }
glm::vec4 ReadVec4(const nlohmann::json& v) { return {At(v, 0, 2, 0), At(v, 1, 2, 0), At(v, 2, 2, 0), At(v, 3, 2, 0)}; }

Color ReadColor(const nlohmann::json& v) {
    return ReadColorOf<Color>(v, [](float f) { return f; }, 1.f);
}

Color32 ReadColor32(const nlohmann::json& v) {
    return ReadColorOf<Color32>(
        v,
        [](float f) {
            if (f < 0 || f > 255) throw std::invalid_argument("8-bit colour channel out of range");
            return uint8_t(f);
        },
        255.f);
}

nlohmann::ordered_json WriteVec2(glm::vec2 v) { return {v.x, v.y}; }
nlohmann::ordered_json WriteColor(const Color& c) { return {c.r, c.g, c.b, c.a}; }
nlohmann::ordered_json WriteColor32(const Color32& c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace Engine
