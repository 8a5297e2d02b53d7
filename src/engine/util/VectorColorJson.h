#pragma once
// The one reader of vectors and colours in templates and data assets, and their writers for dumps.
// Vectors are arrays [x, y(, z, w)]; colours are arrays [r, g, b(, a)] or objects {"r", "g", "b", "a"}
// with floats 0..1; 8-bit colours take the same forms with integers 0..255.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "engine/util/Color.h"

namespace Engine {

glm::vec2 ReadVec2(const nlohmann::json& v);
glm::vec3 ReadVec3(const nlohmann::json& v);
glm::vec4 ReadVec4(const nlohmann::json& v);
Color ReadColor(const nlohmann::json& v);
Color32 ReadColor32(const nlohmann::json& v);

nlohmann::ordered_json WriteVec2(glm::vec2 v);
nlohmann::ordered_json WriteColor(const Color& c);
nlohmann::ordered_json WriteColor32(const Color32& c);

}  // namespace Engine
