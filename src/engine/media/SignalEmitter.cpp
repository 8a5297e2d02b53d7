#include "engine/media/SignalEmitter.h"

#include <nlohmann/json.hpp>

#include "engine/media/TimelineKinds.h"

namespace Engine {

void SignalEmitter::Read(const nlohmann::json& data) {
    Marker::Read(data);
    signal = data.value("signal", std::string());
}

namespace {
[[maybe_unused]] const bool registered = [] {
    TimelineKinds::AddMarker(std::string(SignalEmitter::StaticTypeName), [] { return std::make_shared<SignalEmitter>(); });
    return true;
}();
}  // namespace

}  // namespace Engine
