#pragma once
// A marker that raises a named signal when playback passes it.
#include <string>

#include "engine/media/Marker.h"

namespace Engine {

class SignalEmitter : public Marker {
    ENGINE_TYPE_NAME("Engine.Timeline.SignalEmitter")
public:
    using Marker::Marker;
    std::string signal;
    void Read(const nlohmann::json& data) override;
};

}  // namespace Engine
