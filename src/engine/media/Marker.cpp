#include "engine/media/Marker.h"

#include <nlohmann/json.hpp>

#include "engine/media/TimelineKinds.h"

namespace Engine {

void Marker::Read(const nlohmann::json& data) { time = data.value("time", 0.0); }

namespace {
[[maybe_unused]] const bool registered = [] {
    TimelineKinds::AddMarker(std::string(Marker::StaticTypeName), [] { return std::make_shared<Marker>(); });
    return true;
}();
}  // namespace

}  // namespace Engine
