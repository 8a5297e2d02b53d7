#include "engine/render/Gizmos.h"

namespace Engine {

namespace {
std::vector<Gizmos::WireCube>& Recorded() {
    static std::vector<Gizmos::WireCube> drawn;
    return drawn;
}
}  // namespace

void Gizmos::DrawWireCube(const glm::vec3& center, const glm::vec3& size) { Recorded().push_back({center, size, color}); }
const std::vector<Gizmos::WireCube>& Gizmos::Drawn() { return Recorded(); }
void Gizmos::Clear() { Recorded().clear(); }

}  // namespace Engine
