#pragma once
// A point in time on a timeline's marker track. Marker kinds register in TimelineKinds.
#include <nlohmann/json_fwd.hpp>

#include "engine/core/Object.h"

namespace Engine {

class Marker : public Object {
    ENGINE_TYPE_NAME("Engine.Timeline.Marker")
public:
    using Object::Object;
    double time = 0;
    virtual void Read(const nlohmann::json& data);
};

}  // namespace Engine
